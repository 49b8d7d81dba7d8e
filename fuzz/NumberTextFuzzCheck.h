#pragma once

#include <QByteArray>
#include <QString>

// Runs one input (as UTF-8) as a number typed on screen, with each screen and
// locale separator. What must hold: a text reads as a number only when it holds
// a digit and no exponent, and the number is finite; a number read prints back
// (in general form and in the reading format) as a text that reads again and
// prints the same; a text with neither separator reads the same in every
// set-up, and a text read with "." reads the same as its mirror image (every
// "." and "," exchanged) read with ",".
// Returns a description of the first broken rule, or an empty text.
QString checkNumberTextInput(const QByteArray &bytes);
