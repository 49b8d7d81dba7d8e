#pragma once

#include "platform/PrintDialog.h"

#include <QQueue>
#include <QString>

// A print dialog answered from a queue. A printer answer is a PDF printer writing
// into the given path (each job started on it rewrites the file); an empty queue
// answers as a cancellation.
class FakePrintDialog : public PrintDialog {
public:
    PrintChoice choosePrinter() override;

    void answerPdf(const QString &path, int copies = 1);
    void answerCancel(const QString &error = QStringLiteral("The print dialog was cancelled"));

    int calls = 0;

private:
    struct Answer {
        QString path; // empty: cancelled
        int copies;
        QString error;
    };
    QQueue<Answer> m_answers;
};
