#pragma once

#include "platform/PrintDialog.h"

// The print dialog shown with QPrintDialog over the active window.
class QtPrintDialog : public PrintDialog {
public:
    PrintChoice choosePrinter() override;
};
