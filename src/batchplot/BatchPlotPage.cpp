/*
 * Builds the batch plot page that is never shown, draws it, and writes it as a PDF or PNG. The
 * constructor fills the text lines first, because chartRect() takes the chart's height from how
 * many lines there are; only then is the chart view sized to that rectangle. render() makes the
 * hidden chart lay itself out, scales the fixed page into the target and paints the chart scene
 * above the lines. image() and writeBatchPlotPdf() both draw through render(), and writePngFile()
 * encodes an image in memory before handing the bytes to writeFileSafely.
 */
#include "batchplot/BatchPlotPage.h"

#include "app/AppState.h"
#include "batchplot/BatchChart.h"
#include "datafile/DataFileIO.h"
#include "printing/PrintJobs.h"

#include <QBuffer>
#include <QChartView>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QPrinter>

namespace {

// Each line under the chart gets this many pixels of height. Margin is the space kept around the
// lines: half of it above them, and all of it at both their left and right.
constexpr int LineHeight = 16;
constexpr int Margin = 24;

QFont lineFont()
{
    QFont font;
    font.setPixelSize(12);
    // Letters not joined into ligatures, so that a text is found in a PDF as
    // it is written.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

} // namespace

BatchPlotPage::BatchPlotPage(const BatchPlotContent &content, const AppState &state,
    const QDateTime &madeAt, const QString &separator)
{
    // The heading line, which render() alone sets in bold. With three value columns and no
    // left-off note the page has 7 lines: this one, three statistics lines, the blank line, the
    // batch reference and the date with the path.
    m_lines.append(QStringLiteral("Statistics"));
    for (const BatchPlotContent::Statistics &s : content.statistics)
        m_lines.append(statisticsLine(s, separator));
    // The note appears only when a logarithmic QM5D plot left points out.
    if (content.leftOff > 0)
        m_lines.append(QString::number(content.leftOff)
            + QStringLiteral(
                " samples with \u03C7lf of 0 or less are not on the logarithmic axis"));
    m_lines.append(QString());
    m_lines.append(QStringLiteral("Batch reference: ") + state.BatchReference);
    m_lines.append(madeAt.toString(QStringLiteral("dd-MM-yyyy hh:mm")) + QLatin1Char(' ')
        + state.DataFilePath);

    // This must come after every line is appended: chartRect() counts m_lines, so a line added
    // later would overlap the chart.
    m_chart = new BatchChart(content);
    m_view = std::make_unique<QChartView>(m_chart);
    m_view->setRenderHint(QPainter::Antialiasing);
    // The view is never shown, so the chart does not follow it on its own and is resized to match
    // here.
    m_view->resize(chartRect().size());
    m_chart->resize(m_view->size());
}

BatchPlotPage::~BatchPlotPage() = default;

QSize BatchPlotPage::pageSize()
{
    return QSize(748, 600);
}

QRect BatchPlotPage::chartRect() const
{
    // Worked example: 7 lines give 7 × 16 + 24 = 136, so the chart gets 600 − 136 = 464 pixels of
    // height.
    const int below = int(m_lines.size()) * LineHeight + Margin;
    return QRect(0, 0, pageSize().width(), pageSize().height() - below);
}

void BatchPlotPage::render(QPainter &painter, const QRectF &target)
{
    // The chart lays itself out when its layout request is handled; it is never
    // shown, so that is done here.
    QCoreApplication::sendPostedEvents(m_chart, QEvent::LayoutRequest);
    if (QGraphicsLayout *layout = m_chart->layout())
        layout->activate();
    const QSize page = pageSize();
    // The smaller ratio keeps the page's proportions. A 1496 × 1200 target gives a scale of 2. A
    // 748 × 1200 target gives 1, and the page is drawn at the top with the space below it left
    // empty.
    const qreal scale = qMin(target.width() / page.width(), target.height() / page.height());
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The page background is painted, so a PDF gets white behind the chart and the text.
    painter.fillRect(QRect(QPoint(0, 0), page), Qt::white);
    m_chart->scene()->render(
        &painter, chartRect(), QRectF(QPointF(0, 0), m_chart->size()), Qt::IgnoreAspectRatio);
    painter.setPen(Qt::black);
    const QFont font = lineFont();
    int y = chartRect().bottom() + Margin / 2;
    for (int i = 0; i < m_lines.size(); ++i) {
        QFont lineFont = font;
        lineFont.setBold(i == 0);
        // A long line (a long path) is set smaller rather than cut off.
        const qreal width = QFontMetricsF(lineFont).horizontalAdvance(m_lines.at(i));
        const int room = page.width() - 2 * Margin;
        if (width > room)
            lineFont.setPixelSize(qMax(5, int(lineFont.pixelSize() * room / width)));
        painter.setFont(lineFont);
        painter.drawText(
            QRect(Margin, y, room, LineHeight), Qt::AlignLeft | Qt::AlignVCenter, m_lines.at(i));
        y += LineHeight;
    }
    painter.restore();
}

QImage BatchPlotPage::image(double scale)
{
    // The image is filled white first, since the format has no alpha and its pixels start
    // undefined.
    QImage image(pageSize() * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    render(painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    painter.end();
    return image;
}

std::optional<QString> writeBatchPlotPdf(const QString &path, BatchPlotPage &page)
{
    // The callback's text becomes the failure writeBatchPlotPdf returns, and nullopt means
    // success.
    return writePdf(path, [&page](QPrinter &printer) -> std::optional<QString> {
        QPainter painter;
        if (!painter.begin(&printer))
            return QStringLiteral("The printer could not start the job");
        page.render(painter, QRectF(0, 0, printer.width(), printer.height()));
        // A failure is checked both in end() and in the printer's state, because either one can
        // signal it.
        if (!painter.end() || printer.printerState() == QPrinter::Error)
            return QStringLiteral("The printer reported an error while printing");
        return std::nullopt;
    });
}

std::optional<QString> writePngFile(const QString &path, const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The image is encoded into memory, so a failed encoding never touches the file at `path`.
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return QStringLiteral("The image could not be made");
    return writeFileSafely(path, bytes);
}
