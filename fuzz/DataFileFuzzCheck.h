#pragma once

#include <QByteArray>
#include <QString>

// Runs one input through the data-file reader with each combination of the
// file-read and locale separators, and checks what holds for every input:
// reading never fails but by its outcome, and a file that reads can be written
// and read again. Writing normalises the layout (quotes every field, formats the
// numbers); numbers with more digits than a double holds settle on the second
// writing, so from there on reading and writing must give the same bytes.
// Returns a description of the first broken rule, or an empty text.
QString checkDataFileInput(const QByteArray &bytes);
