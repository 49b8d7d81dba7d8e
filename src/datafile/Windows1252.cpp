#include "datafile/Windows1252.h"

#include <QList>
#include <QStringView>

namespace {

// Characters of bytes 0x80 to 0x9F. Undefined bytes map to the C1 control
// character of the same number.
constexpr char16_t HighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// The byte of a code point, or -1.
int byteOf(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (int i = 0; i < 32; ++i)
        if (HighTable[i] == c)
            return 0x80 + i;
    return -1;
}

} // namespace

bool Windows1252::canEncode(char32_t codePoint)
{
    return byteOf(codePoint) >= 0;
}

QByteArray Windows1252::encode(const QString &text, char replacement)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // Walk code points, so a character outside the basic plane (two UTF-16
    // units) becomes one replacement byte.
    for (char32_t c : QStringView(text).toUcs4()) {
        const int b = byteOf(c);
        bytes.append(b >= 0 ? char(b) : replacement);
    }
    return bytes;
}

QString Windows1252::decode(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Outside 0x80-0x9F a byte is its own code point (as in Latin-1).
        text.append(b >= 0x80 && b < 0xA0 ? QChar(HighTable[b - 0x80]) : QChar(char16_t(b)));
    }
    return text;
}
