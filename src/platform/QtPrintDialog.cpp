#include "platform/QtPrintDialog.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

PrintChoice QtPrintDialog::choosePrinter()
{
    PrintChoice choice;
    // Without a printer Qt would offer nothing to choose, or fall back to a PDF
    // printer with no file that fails only when drawing starts.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        choice.error = PrintChoice::noPrinterInstalled();
        return choice;
    }
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setCopyCount(1);
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    QPrintDialog dialog(printer.get(), parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted) {
        choice.error = QStringLiteral("The print dialog was cancelled");
        return choice;
    }
    // The caller repeats the job once per copy.
    choice.copies = qMax(1, printer->copyCount());
    printer->setCopyCount(1);
    choice.printer = std::move(printer);
    return choice;
}
