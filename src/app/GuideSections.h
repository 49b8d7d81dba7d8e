#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The user's guide: Markdown pages in docs/guide, built into the application's
// resources under :/guide (the pictures they show under :/screenshots, so the
// pages' relative links work both there and in the source tree). Each page is
// one section; F1 in a window opens the page that explains that window.
namespace GuideSections {

struct Page {
    QString file; // "qm5t.md"
    QString title; // the page's first heading, shown in the contents list
};

// Every page, in the order of the contents list; the first is the start page.
const QList<Page> &pages();

// The page of the window named `objectName` ("frmQM5TMeasure"), or an empty
// text for a window the guide does not explain.
QString pageForWindow(const QString &objectName);

// The window names the guide explains, in the order of the table.
QStringList windowNames();

// The start page ("index.md"), opened by the Help menu.
QString startPage();

// The address of a page in the resources: qrc:/guide/<file>.
QUrl pageUrl(const QString &file);

} // namespace GuideSections
