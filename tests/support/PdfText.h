#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The text of a PDF as pdftotext -layout reads it, one entry per page; empty when
// the file cannot be read.
QStringList pdfPages(const QString &path);

// The non-empty lines of a text, each with its runs of blanks made one space:
// texts laid out in zones compare by their words and order.
QStringList wordLines(const QString &text);

// A word of a PDF page as pdftotext -bbox places it, in points from the page's
// top left corner.
struct PdfWord {
    QString text;
    double left;
    double top;
};

// The words of a PDF, all pages in order; empty when the file cannot be read.
QList<PdfWord> pdfWords(const QString &path);
