#pragma once

#include <QByteArray>
#include <QString>

// Runs one input as a meter's answer to a measure, in pieces with pauses
// between them, twice: through the reply rules alone (MeterRules: pieces added
// as they come, the reply read), and through the whole measure command on a
// scripted port and a fake clock, the first piece optionally stale input
// already waiting when the port opens.
//
// Input: one byte of flags (bit 7: the first piece is stale input; the low
// three bits: one less than the number of pieces), then per piece one byte of
// delay (in 0.1 s, after the previous piece) and, but for the last piece, one
// byte of length; the rest of the input is the last piece.
//
// What must hold: the reply reads the same however it was split; a reading
// comes only from a reply with a digit, is finite and no larger than six
// characters can write; the command ends, within its time-out, with the port
// closed, the busy pointer off and at most one message.
// Returns a description of the first broken rule, or an empty text.
QString checkMeterReplyInput(const QByteArray &bytes);
