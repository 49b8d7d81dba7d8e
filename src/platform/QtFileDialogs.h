#pragma once

#include "platform/FileDialogs.h"

// File dialogs shown with QFileDialog. The read-only check box does not exist
// there; the save dialog confirms an existing file and adds no extension.
class QtFileDialogs : public FileDialogs {
public:
    std::optional<QString> openFileName(const QString &title, const QString &filter,
                                        int filterIndex) override;
    std::optional<QString> saveFileName(const QString &title, const QString &filter,
                                        int filterIndex) override;

    // The pipe-separated filter list as Qt filter entries. A label that ends with
    // its own pattern in parentheses is kept as it is; Qt matches without regard
    // to case, so "(*.SUS)" shows the .sus files.
    static QStringList qtFilters(const QString &filter);
};
