#pragma once

#include <QString>
#include <QStringList>

// The text of a PDF as pdftotext -layout reads it, one entry per page; empty when
// the file cannot be read.
QStringList pdfPages(const QString &path);

// The non-empty lines of a text, each with its runs of blanks made one space:
// texts laid out in zones compare by their words and order.
QStringList wordLines(const QString &text);
