#pragma once

#include <QByteArray>
#include <QString>

// Runs one input through the reading of the settings, twice: as the texts of
// every key in a store (the input split at each zero byte, the pieces handed
// out to the keys in turn), and as the store's INI file itself, read through
// QtSettingsStore. What must hold: the state read holds only values the program
// can use (decimal separators "." or ","; finite numbers), and saving it and
// reading it back gives the same texts, through the INI file too.
// Returns a description of the first broken rule, or an empty text.
QString checkSettingsInput(const QByteArray &bytes);
