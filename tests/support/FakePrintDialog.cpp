#include "support/FakePrintDialog.h"

#include <QPrinter>

namespace {

// A PDF printer that starts each job in a file of its own. QPainter::begin asks
// the device for its engine once per job, before the engine opens the output
// file, so the name is switched there.
class JobFilePrinter : public QPrinter {
public:
    explicit JobFilePrinter(QString pattern)
        : QPrinter(QPrinter::HighResolution)
        , m_pattern(std::move(pattern))
    {
        setOutputFormat(QPrinter::PdfFormat);
        setOutputFileName(m_pattern.arg(1));
    }

    QPaintEngine *paintEngine() const override
    {
        if (!paintingActive())
            const_cast<JobFilePrinter *>(this)->setOutputFileName(m_pattern.arg(++m_jobs));
        return QPrinter::paintEngine();
    }

private:
    QString m_pattern;
    mutable int m_jobs = 0;
};

} // namespace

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
    if (answer.perJob) {
        choice.printer = std::make_shared<JobFilePrinter>(answer.path);
    } else {
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(answer.path);
        choice.printer = std::move(printer);
    }
    choice.copies = answer.copies;
    return choice;
}

void FakePrintDialog::answerPdf(const QString &path, int copies)
{
    m_answers.enqueue({ path, copies, QString() });
}

void FakePrintDialog::answerPdfJobs(const QString &pattern, int copies)
{
    m_answers.enqueue({ pattern, copies, QString(), true });
}

void FakePrintDialog::answerCancel(const QString &error)
{
    m_answers.enqueue({ QString(), 0, error });
}
