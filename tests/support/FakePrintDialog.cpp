#include "support/FakePrintDialog.h"

#include <QPrinter>

PrintChoice FakePrintDialog::choosePrinter()
{
    ++calls;
    PrintChoice choice;
    if (m_answers.isEmpty()) {
        choice.error = QStringLiteral("The print dialog was cancelled");
        return choice;
    }
    const Answer answer = m_answers.dequeue();
    if (answer.path.isEmpty()) {
        choice.error = answer.error;
        return choice;
    }
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(answer.path);
    choice.printer = std::move(printer);
    choice.copies = answer.copies;
    return choice;
}

void FakePrintDialog::answerPdf(const QString &path, int copies)
{
    m_answers.enqueue({ path, copies, QString() });
}

void FakePrintDialog::answerCancel(const QString &error)
{
    m_answers.enqueue({ QString(), 0, error });
}
