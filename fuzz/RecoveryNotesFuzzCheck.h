#pragma once

#include <QByteArray>
#include <QString>

// Runs one input through what reads a recovery folder besides the data file:
// the notes parser on its own, and RecoveryFile::read with the input as the
// notes beside a fixed QM5L data file, which is then described as the restore
// question describes it. What must hold: notes that parse have their values in
// range and survive being written and parsed again; the rows reported as
// uncorrected lie in the data set, ascending, each once.
//
// A line "Checksum=MATCH" in the input stands for the data file's own checksum,
// so the fuzzer reaches the notes that belong to the data file as well as the
// stale ones. Returns a description of the first broken rule, or an empty text.
QString checkRecoveryNotesInput(const QByteArray &bytes);
