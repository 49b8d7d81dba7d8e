/*
 * Reads PDFs back through the pdftotext and pdfinfo tools, so tests can check printed output as
 * page texts, as placed words, or as a page count and size. Each function runs its tool, waits up
 * to thirty seconds, and returns an empty result if the tool times out, crashes or exits non-zero.
 */
#include "support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>

QStringList pdfPages(const QString &path)
{
    QProcess process;
    process.start(
        QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {};
    // Each page ends with a form feed.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    // The form feed after the last page leaves one blank piece, which is dropped so the list
    // length equals the page count.
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QStringList wordLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Example: "  S1     12.3 " becomes "S1 12.3"; blank lines are dropped.
        const QString simplified = line.simplified();
        if (!simplified.isEmpty())
            lines.append(simplified);
    }
    return lines;
}

QList<PdfWord> pdfWords(const QString &path)
{
    QProcess process;
    process.start(
        QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), path, QStringLiteral("-") });
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {};
    // <page width="595.000000" height="842.000000">
    // <word xMin="72.000000" yMin="80.1" xMax="110.2" yMax="92.0">Sample</word>
    static const QRegularExpression item(QStringLiteral(
        R"re(<page |<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    // The alternation matches page starts and words in document order. A page start has no
    // captures, so a null first capture moves to the next page, from -1 to 0 at the first page.
    int page = -1;
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).isNull()) {
            ++page;
            continue;
        }
        // qMax puts a word that comes before any page start on page 0.
        words.append({ m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
            m.captured(3).toDouble(), m.captured(4).toDouble(), qMax(page, 0) });
    }
    return words;
}

PdfInfo pdfInfo(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), { path });
    PdfInfo info;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return info;
    // Pages:           3
    // Page size:       595 x 842 pts (A4)
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // MultilineOption lets ^ and $ match at each line, so these lines are found anywhere in the
    // output.
    static const QRegularExpression pages(
        QStringLiteral(R"(^Pages:\s+(\d+)$)"), QRegularExpression::MultilineOption);
    static const QRegularExpression size(QStringLiteral(R"(^Page size:\s+([\d.]+) x ([\d.]+) pts)"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch p = pages.match(text);
    const QRegularExpressionMatch s = size.match(text);
    // Both lines must match; otherwise info keeps 0 pages and an empty size. match() takes the
    // first "Page size" line, which is the first page's size.
    if (p.hasMatch() && s.hasMatch()) {
        info.pages = p.captured(1).toInt();
        info.pageSize = QSizeF(s.captured(1).toDouble(), s.captured(2).toDouble());
    }
    return info;
}
