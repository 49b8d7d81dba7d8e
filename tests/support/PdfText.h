#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The text of a PDF as pdftotext -layout reads it, one entry per page; empty when
// the file cannot be read.
QStringList pdfPages(const QString &path);

// The non-empty lines of a text, each with its runs of blanks made one space:
// texts laid out in zones compare by their words and order.
QStringList wordLines(const QString &text);

// A word of a PDF page as pdftotext -bbox places it, in points from the page's
// top left corner; `page` counts from 0.
struct PdfWord {
    QString text;
    double left;
    double top;
    double right = 0;
    double bottom = 0;
    int page = 0;
};

// The words of a PDF, all pages in order; empty when the file cannot be read.
QList<PdfWord> pdfWords(const QString &path);

// What pdfinfo tells of a PDF: its number of pages and the size of its first
// page in points; no pages when the file cannot be read.
struct PdfInfo {
    int pages = 0;
    QSizeF pageSize;
};
PdfInfo pdfInfo(const QString &path);
