#pragma once

#include <QString>

#include <optional>

// Modal file-open and file-save dialogs. `filter` is the pipe-separated list
// ("Ferrodex Files (*.SUS)|*.sus|All Files (*.*)|*.*"), `filterIndex` the entry
// selected at opening (0-based). Empty result: cancelled or failed.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual std::optional<QString> openFileName(
        const QString &title, const QString &filter, int filterIndex)
        = 0;
    // Asks for confirmation when the chosen file exists; adds no extension.
    virtual std::optional<QString> saveFileName(
        const QString &title, const QString &filter, int filterIndex)
        = 0;
    // A save dialog for an export (a PDF, a CSV or an image file): a name typed
    // without an extension gets `suffix` ("pdf"), and the existing-file question
    // asks about the name that will be written. Dialogs that cannot add it
    // behave as saveFileName.
    virtual std::optional<QString> exportFileName(
        const QString &title, const QString &filter, const QString & /*suffix*/)
    {
        return saveFileName(title, filter, 0);
    }
    // The next dialog opens in the folder of `path`. Called once a file chosen
    // in a dialog has been opened or written; a folder where that failed (one
    // that cannot be written, or a system folder such as /proc) is not offered
    // again.
    virtual void rememberFolder(const QString &path) = 0;
};
