#pragma once

#include <QString>

#include <optional>

// The windows call this where a reference (batch, sample or drift-test reference)
// is typed. Data files store one Windows-1252 byte per character between double
// quotes, so a character outside that code page, or a double quote, cannot be
// saved and read back. `boxName` names the box in the message ("batch
// reference"). Returns the message to show (title "Error"), or nothing when the
// reference can be stored.
std::optional<QString> referenceProblem(const QString &reference, const QString &boxName);
