#include "datafile/ReferenceCheck.h"

#include "datafile/Windows1252.h"

#include <QList>
#include <QStringView>

std::optional<QString> referenceProblem(const QString &reference)
{
    for (char32_t c : QStringView(reference).toUcs4()) {
        if (c == U'"')
            return QStringLiteral("A reference cannot contain a double quote (\").\n\n"
                                  "Please use another character.");
        // The code page's undefined bytes pass through files unchanged, but they
        // are control characters, not something a reference should hold.
        const bool undefinedByte = c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
        if (!Windows1252::canEncode(c) || undefinedByte) {
            const QString shown = QString::fromUcs4(&c, 1);
            return QStringLiteral("The character \"%1\" cannot be stored in a data file.\n\n"
                                  "Please use another character in the reference.")
                .arg(shown);
        }
    }
    return std::nullopt;
}
