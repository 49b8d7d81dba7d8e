#pragma once

#include <QString>

#include <memory>

class QPrinter;

// What the print dialog gave back: the printer to draw on and the number of copies,
// or no printer when the user cancelled or no printer could be offered. The
// printer prints one copy per job, so a caller that wants each copy as its own job
// begins and ends the printer once per copy.
struct PrintChoice {
    std::shared_ptr<QPrinter> printer;
    int copies = 1;
    // Why there is no printer: the cancellation or the failure, for the user.
    QString error;

    bool cancelled() const { return !printer; }

    // The reason given when the machine has no printer at all; it points to the
    // PDF exports, which write the same pages to a file.
    static QString noPrinterInstalled()
    {
        return QStringLiteral("No printer is installed. File > Export Data as PDF... "
                              "and Export Plot as PDF... write the same pages to a file.");
    }
};

// The system's modal print dialog: choose a printer and the number of copies
// (preset to 1; printing a selection and printing to a file are not offered).
class PrintDialog {
public:
    virtual ~PrintDialog() = default;
    virtual PrintChoice choosePrinter() = 0;
};
