#pragma once

#include "platform/PrintDialog.h"

#include <QQueue>
#include <QString>

// A print dialog answered from a queue. A printer answer is a PDF printer; an
// empty queue answers as a cancellation.
class FakePrintDialog : public PrintDialog {
public:
    PrintChoice choosePrinter() override;

    // A printer writing every job into `path` (each job rewrites the file).
    void answerPdf(const QString &path, int copies = 1);
    // A printer writing job n into `pattern` with "%1" replaced by n (1, 2, ...),
    // so each job started on it leaves a document of its own.
    void answerPdfJobs(const QString &pattern, int copies);
    void answerCancel(const QString &error = QStringLiteral("The print dialog was cancelled"));

    int calls = 0;

private:
    struct Answer {
        QString path; // empty: cancelled
        int copies;
        QString error;
        bool perJob = false;
    };
    QQueue<Answer> m_answers;
};
