#pragma once

#include "platform/FileDialogs.h"

#include <functional>

class QFileDialog;

// File dialogs shown with QFileDialog. The read-only check box does not exist
// there; the save dialog confirms an existing file and adds no extension. The
// first dialog opens in the user's documents folder, later ones in the folder of
// the last file opened or written (rememberFolder), at a size that shows whole
// file names and dates. A file's icon and type are found from its name alone:
// Qt's own would read the start of every file listed, in the window's thread,
// and a file such as /proc/kmsg never ends a read.
class QtFileDialogs : public FileDialogs {
public:
    // Runs a prepared dialog modally and returns its result (QDialog::exec by
    // default); tests pass their own to look at the dialog and answer it.
    using Runner = std::function<int(QFileDialog &)>;
    explicit QtFileDialogs(Runner run = {});

    std::optional<QString> openFileName(
        const QString &title, const QString &filter, int filterIndex) override;
    std::optional<QString> saveFileName(
        const QString &title, const QString &filter, int filterIndex) override;
    std::optional<QString> exportFileName(
        const QString &title, const QString &filter, const QString &suffix) override;
    void rememberFolder(const QString &path) override;

    // The folder the next dialog opens in: the folder last remembered while it
    // is still there, else the documents folder, else the home folder.
    QString startFolder() const;

    // The pipe-separated filter list as Qt filter entries. A label that ends with
    // its own pattern in parentheses is kept as it is; Qt matches without regard
    // to case, so "(*.SUS)" shows the .sus files.
    static QStringList qtFilters(const QString &filter);

private:
    std::optional<QString> run(int acceptMode, const QString &title, const QString &filter,
        int filterIndex, const QString &defaultSuffix = QString());

    Runner m_run;
    QString m_lastFolder;
};
