#include "datafile/ReferenceCheck.h"

#include "datafile/Windows1252.h"

#include <QList>
#include <QStringView>

std::optional<QString> referenceProblem(const QString &reference, const QString &boxName)
{
    for (char32_t c : QStringView(reference).toUcs4()) {
        if (c == U'"')
            return QStringLiteral("The %1 cannot contain a double quote (\"): data files "
                                  "cannot store it.\n\nPlease use another character.")
                .arg(boxName);
        // The code page's undefined bytes pass through files unchanged, but they
        // are control characters, not something a reference should hold.
        const bool undefinedByte = c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
        if (!Windows1252::canEncode(c) || undefinedByte) {
            // The code point too: the character may be invisible or look like
            // one that can be stored.
            const QString shown = QString::fromUcs4(&c, 1);
            const QString codePoint
                = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
            return QStringLiteral("The %1 holds the character \"%2\" (%3), which data files "
                                  "cannot store.\n\nPlease use another character.")
                .arg(boxName, shown, codePoint);
        }
    }
    return std::nullopt;
}
