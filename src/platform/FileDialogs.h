#pragma once

#include <QString>

#include <optional>

// Modal file-open and file-save dialogs. `filter` is the pipe-separated list
// ("Ferrodex Files (*.SUS)|*.sus|All Files (*.*)|*.*"), `filterIndex` the entry
// selected at opening (0-based). Empty result: cancelled or failed.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual std::optional<QString> openFileName(const QString &title, const QString &filter,
                                                int filterIndex) = 0;
    // Asks for confirmation when the chosen file exists; adds no extension.
    virtual std::optional<QString> saveFileName(const QString &title, const QString &filter,
                                                int filterIndex) = 0;
};
