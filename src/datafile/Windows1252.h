#pragma once

#include <QByteArray>
#include <QString>

// The Western Windows code page, one byte per character, used for data files on
// every platform so that a file moves between machines unchanged. Our own table:
// the system's codecs differ between platforms and builds.
namespace Windows1252 {

// True when the code point has a byte of its own in the code page. The five
// bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to
// the control characters of the same number and encode back, so every byte
// sequence reads and writes unchanged; they count as encodable here.
bool canEncode(char32_t codePoint);

// Each character to its byte; a character without one becomes `replacement`.
QByteArray encode(const QString &text, char replacement = '?');

// Each byte to its character.
QString decode(const QByteArray &bytes);

} // namespace Windows1252
