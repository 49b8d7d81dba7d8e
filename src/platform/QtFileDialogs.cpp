#include "platform/QtFileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QMimeDatabase>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeView>

QStringList QtFileDialogs::qtFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString &label = parts.at(i);
        const QString &pattern = parts.at(i + 1);
        // A label that already shows its pattern is used as it stands.
        if (label.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')'), Qt::CaseInsensitive))
            entries.append(label);
        else
            entries.append(label + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return entries;
}

QtFileDialogs::QtFileDialogs(Runner run)
    : m_run(std::move(run))
{
    if (!m_run)
        m_run = [](QFileDialog &dialog) { return dialog.exec(); };
}

QString QtFileDialogs::startFolder() const
{
    // The folder of the last choice, while it is still there. Otherwise never
    // the process's working folder, which may be anywhere (the program's own
    // build folder when started from there).
    if (!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir())
        return m_lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

namespace {

// Icons and type names of the files listed, by their names: never opens a file.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QFileIconProvider::icon(QAbstractFileIconProvider::Folder);
        if (!info.isFile())
            return QFileIconProvider::icon(QAbstractFileIconProvider::File);
        const QMimeType mime = typeByName(info);
        return QIcon::fromTheme(mime.iconName(),
            QIcon::fromTheme(
                mime.genericIconName(), QFileIconProvider::icon(QAbstractFileIconProvider::File)));
    }

    QString type(const QFileInfo &info) const override
    {
        // Folders, drives and links need no file read.
        if (!info.isFile())
            return QFileIconProvider::type(info);
        const QMimeType mime = typeByName(info);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    static QMimeType typeByName(const QFileInfo &info)
    {
        return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }
};

// Big enough for the folder list, whole file names and their dates, within the
// screen.
void sizeDialog(QFileDialog &dialog)
{
    QSize size(880, 540);
    if (const QScreen *screen = dialog.screen()) {
        const QSize room = screen->availableGeometry().size() * 9 / 10;
        size = size.boundedTo(room);
    }
    dialog.resize(size);
    // Qt's own dialog lists files in a tree view whose columns would otherwise
    // be cut at widths that hide most of a name and its type. Name, size, type;
    // the date takes the rest.
    if (auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = tree->header();
        const int character = dialog.fontMetrics().averageCharWidth();
        const int widths[] = { 50 * character, 11 * character, 22 * character };
        for (int section = 0; section < 3 && section < header->count(); ++section)
            header->resizeSection(section, widths[section]);
        header->setStretchLastSection(true);
    }
}

} // namespace

std::optional<QString> QtFileDialogs::run(int acceptMode, const QString &title,
    const QString &filter, int filterIndex, const QString &defaultSuffix)
{
    // Declared first: the dialog's file list may use it until the dialog goes.
    NameOnlyIconProvider icons;
    QFileDialog dialog(QApplication::activeWindow(), title, startFolder());
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(QFileDialog::AcceptMode(acceptMode));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setOption(QFileDialog::ReadOnly, false);
    const QStringList filters = qtFilters(filter);
    dialog.setNameFilters(filters);
    if (filterIndex >= 0 && filterIndex < filters.size())
        dialog.selectNameFilter(filters.at(filterIndex));
    // A data file's typed name is used as it is; an export gets its extension
    // added here, before the dialog asks about an existing file of that name.
    dialog.setDefaultSuffix(defaultSuffix);
    sizeDialog(dialog);
    if (m_run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtFileDialogs::exportFileName(
    const QString &title, const QString &filter, const QString &suffix)
{
    return run(QFileDialog::AcceptSave, title, filter, 0, suffix);
}

void QtFileDialogs::rememberFolder(const QString &path)
{
    m_lastFolder = QFileInfo(path).absolutePath();
}

std::optional<QString> QtFileDialogs::openFileName(
    const QString &title, const QString &filter, int filterIndex)
{
    return run(QFileDialog::AcceptOpen, title, filter, filterIndex);
}

std::optional<QString> QtFileDialogs::saveFileName(
    const QString &title, const QString &filter, int filterIndex)
{
    return run(QFileDialog::AcceptSave, title, filter, filterIndex);
}
