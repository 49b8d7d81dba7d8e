/*
 * Holds the guide's table of pages and answers every lookup from it: the contents list, the page
 * for a window's objectName, all window names, the start page and a page's resource address. All
 * of them walk the same Sections array, so its order is the contents order and its first row is
 * the start page.
 */
#include "app/GuideSections.h"

namespace {

// One row per page: its file, its title, and the windows it explains (by
// objectName). This table is the only place that ties windows to pages.
struct Section {
    const char *file;
    const char *title;
    // At most six windows per page; a longer list does not compile. Unused slots are null through
    // aggregate initialisation, and the loops skip them.
    const char *windows[6];
};

const Section Sections[] = {
    { "index.md", "Ferrodex Guide", { "frmMain", "frmAbout" } },
    { "getting-started.md", "Getting started", { "frmSerialSetup", "frmSerialTest" } },
    { "qm5t.md", "QM5T single sample sensor", { "frmQM5TSetup", "frmQM5TMeasure" } },
    { "qm5d.md", "QM5D dual frequency sensor",
        { "frmQM5DSetup", "frmQM5DMeasure", "frmQM5DVolume", "frmQM5DWeight",
            "frmQM5DContainer" } },
    { "qm5f.md", "QM5F single frequency sensor",
        { "frmQM5FSetup", "frmQM5FMeasure", "frmQM5FContainer" } },
    { "averaged-measurement.md", "The averaged measurement", { "frmAvgMeasure" } },
    { "batch-plot.md", "The batch plot", { "frmBatchPlot" } },
    { "qm5l.md", "QM5L core logging sensor", { "frmQM5LSetup", "frmQM5LMeasure" } },
    { "qm5s.md", "QM5S surface scanning sensor", { "frmQM5SSetup", "frmQM5SMeasure" } },
    { "qm5w.md", "QM5W down-hole probe", { "frmQM5WSetup", "frmQM5WMeasure" } },
    { "profile-window.md", "The profile window", {} },
    { "drift-correction.md", "How the drift correction works", {} },
    { "drift-test.md", "Checking the drift", { "frmDriftTestSetup", "frmDriftTest" } },
    { "files.md", "Data files and number formats", { "frmNumberFormat" } },
    { "printing.md", "Printing and PDF", {} },
    { "recovery.md", "Crash recovery", {} },
    { "troubleshooting.md", "Troubleshooting", {} },
};

} // namespace

const QList<GuideSections::Page> &GuideSections::pages()
{
    // Built on the first call and kept for the rest of the run; a function-local static is
    // initialised once, even across threads.
    static const QList<Page> list = [] {
        QList<Page> pages;
        for (const Section &section : Sections)
            pages.append({ QString::fromLatin1(section.file), QString::fromLatin1(section.title) });
        return pages;
    }();
    return list;
}

QString GuideSections::pageForWindow(const QString &objectName)
{
    // An unnamed window matches no page at once.
    if (objectName.isEmpty())
        return {};
    // The first row naming a window wins, should a name appear in two rows.
    for (const Section &section : Sections)
        for (const char *window : section.windows)
            if (window && objectName == QLatin1String(window))
                return QString::fromLatin1(section.file);
    return {};
}

QStringList GuideSections::windowNames()
{
    QStringList names;
    for (const Section &section : Sections)
        for (const char *window : section.windows)
            if (window)
                names.append(QString::fromLatin1(window));
    return names;
}

QString GuideSections::startPage()
{
    // The first row ("index.md") is the start page.
    return QString::fromLatin1(Sections[0].file);
}

QUrl GuideSections::pageUrl(const QString &file)
{
    // For example, "qm5t.md" gives qrc:/guide/qm5t.md; the file is not checked to exist.
    return QUrl(QStringLiteral("qrc:/guide/") + file);
}
