#include "platform/QtFileDialogs.h"

#include <QApplication>
#include <QFileDialog>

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

namespace {
std::optional<QString> runDialog(QFileDialog::AcceptMode mode, const QString &title,
                                 const QString &filter, int filterIndex)
{
    QFileDialog dialog(QApplication::activeWindow(), title);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    const QStringList filters = QtFileDialogs::qtFilters(filter);
    dialog.setNameFilters(filters);
    if (filterIndex >= 0 && filterIndex < filters.size())
        dialog.selectNameFilter(filters.at(filterIndex));
    // The typed name is used as it is: no default suffix.
    dialog.setDefaultSuffix(QString());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
} // namespace

std::optional<QString> QtFileDialogs::openFileName(const QString &title, const QString &filter,
                                                   int filterIndex)
{
    return runDialog(QFileDialog::AcceptOpen, title, filter, filterIndex);
}

std::optional<QString> QtFileDialogs::saveFileName(const QString &title, const QString &filter,
                                                   int filterIndex)
{
    return runDialog(QFileDialog::AcceptSave, title, filter, filterIndex);
}
