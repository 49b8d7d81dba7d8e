/*
 * Builds a hidden, frameless widget laid out as the plot page, with the chart in a frame and three
 * footer labels under it, all from a PlotPageContent. renderPage then paints that layout onto any
 * painter, scaled into a target rectangle; it reads the sizes and geometry the constructor set, so
 * it is called only after construction.
 */
#include "printing/PlotPageForm.h"

#include "app/ChartAxis.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QFrame>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>

namespace {

// Page layout lengths are given in twips, 15 to the pixel.
QRect twips(int x, int y, int width, int height)
{
    // Integer division truncates: 11220 by 9000 twips makes 748 by 600 pixels.
    return QRect(x / 15, y / 15, width / 15, height / 15);
}

QLabel *footerLabel(QWidget *page, const char *name, const QRect &geometry, const QString &text)
{
    auto *label = new QLabel(text, page);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QValueAxis *makeAxis(const QString &title, const AxisScale &scale)
{
    auto *axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setTitleVisible(true);
    axis->setTitleFont(pixelFont(12));
    axis->setLabelsFont(pixelFont(10));
    setAxisScale(*axis, scale);
    return axis;
}

} // namespace

QSize PlotPageForm::pageSize()
{
    return twips(0, 0, 11220, 9000).size();
}

PlotPageForm::PlotPageForm(const PlotPageContent &content, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(content.formName);
    setWindowTitle(content.caption);
    setFont(pixelFont(12));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    // The fixed size is the reference renderPage scales from.
    setFixedSize(pageSize());

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("CollectedDataFrame"));
    frame->setAccessibleName(QStringLiteral("Collected Data"));
    frame->setFrameShape(QFrame::NoFrame);
    // The frame starts 72 pixels down and is 745 by 457 pixels.
    frame->setGeometry(twips(0, 1080, 11175, 6855));

    m_chart = new QChart;
    m_chart->setTitle(content.chartTitle);
    m_chart->setTitleFont(pixelFont(16, true));
    m_chart->legend()->hide();
    m_chart->setBackgroundBrush(Qt::white);
    m_chart->setBackgroundRoundness(0);
    const QColor ink(0, 0, 160);
    QXYSeries *series = nullptr;
    // Joined points become a line with visible markers; otherwise unconnected dots in the same
    // ink.
    if (content.joined) {
        auto *line = new QLineSeries;
        line->setPointsVisible(true);
        line->setMarkerSize(5);
        QPen pen(ink);
        pen.setWidthF(1.2);
        line->setPen(pen);
        series = line;
    } else {
        auto *dots = new QScatterSeries;
        dots->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        dots->setMarkerSize(6);
        dots->setColor(ink);
        dots->setBorderColor(ink);
        series = dots;
    }
    series->replace(content.points);
    m_chart->addSeries(series);
    QValueAxis *x = makeAxis(content.horizontalTitle, content.horizontal);
    QValueAxis *y = makeAxis(content.verticalTitle, content.vertical);
    // The axes go on the chart before the series attaches to them.
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);

    m_chartView = new QChartView(m_chart, frame);
    m_chartView->setObjectName(QStringLiteral("MSChart1"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setFrameShape(QFrame::NoFrame);
    m_chartView->setBackgroundBrush(Qt::white);
    // The view is never shown, so the chart is sized to it here; renderPage takes the chart's size
    // as the source rectangle.
    m_chartView->setGeometry(frame->rect());
    m_chart->resize(m_chartView->size());

    // At x 40 pixels and y 536, 552 and 568; the third, which holds the path, is 657 pixels wide
    // against 265 for the others.
    m_footer1 = footerLabel(this, "Label1", twips(600, 8040, 3975, 255), content.footer1);
    m_footer2 = footerLabel(this, "Label3", twips(600, 8280, 3975, 255), content.footer2);
    m_footer3 = footerLabel(this, "Label2", twips(600, 8520, 9855, 255), content.footer3);
}

void PlotPageForm::renderPage(QPainter &painter, const QRectF &target)
{
    // The chart lays itself out when its layout request is handled; the page is
    // never shown, so that is done here.
    QCoreApplication::sendPostedEvents(m_chart, QEvent::LayoutRequest);
    if (QGraphicsLayout *layout = m_chart->layout())
        layout->activate();

    // The smaller ratio keeps the page's proportions: a 1496 by 1000 target gives min(2, 1.667),
    // so the page fills the height.
    const qreal scale = qMin(target.width() / width(), target.height() / height());
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Paints the whole page white in page coordinates, since the scale and translation are already
    // applied.
    painter.fillRect(rect(), Qt::white);
    // Drawn element by element rather than as a widget, which Qt paints on a
    // printer through a pixmap: so the chart and the texts stay vectors and text.
    const QRect chartArea(m_chartView->mapTo(this, QPoint(0, 0)), m_chartView->size());
    m_chart->scene()->render(
        &painter, chartArea, QRectF(QPointF(0, 0), m_chart->size()), Qt::IgnoreAspectRatio);
    painter.setPen(Qt::black);
    for (const QLabel *label : { m_footer1, m_footer2, m_footer3 }) {
        // A long path is set smaller rather than cut off at the label's end.
        QFont font = label->font();
        const qreal width = QFontMetricsF(font).horizontalAdvance(label->text());
        // The font shrinks in proportion: a 530-pixel text in a 265-pixel label at 12 pixels drops
        // to 6, and never below 5.
        if (width > label->width())
            font.setPixelSize(qMax(5, int(font.pixelSize() * label->width() / width)));
        painter.setFont(font);
        // Drawn in the label's own rectangle with its alignment, so the text matches where the
        // label sits.
        painter.drawText(label->geometry(), int(label->alignment()), label->text());
    }
    // Undoes the translation and scale, leaving the painter as the caller gave it.
    painter.restore();
}
