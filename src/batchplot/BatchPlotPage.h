#pragma once

#include "batchplot/BatchPlotContent.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class BatchChart;
class QChartView;
class QPainter;
struct AppState;

// One page of a batch plot, for a PDF or an image: the chart, the statistics
// of each value column, and the batch reference with the date and time the
// page was made and the data file's path. It is never shown; render() draws it
// on any painter, the chart as vectors and the lines as text.
class BatchPlotPage {
public:
    // Numbers in the statistics with `separator`.
    BatchPlotPage(const BatchPlotContent &content, const AppState &state, const QDateTime &madeAt,
        const QString &separator);
    ~BatchPlotPage();

    // The page in pixels: 7.8 by 6.25 inches at 96 to the inch, as the plot
    // page of the profile sensors.
    static QSize pageSize();

    // Draws the page into `target`, scaled to fit with its proportions kept.
    void render(QPainter &painter, const QRectF &target);
    // The page as an image, `scale` times the page size.
    QImage image(double scale);

    // The lines under the chart, top to bottom.
    const QStringList &lines() const { return m_lines; }

private:
    QRect chartRect() const;

    std::unique_ptr<QChartView> m_view;
    BatchChart *m_chart = nullptr; // owned by m_view
    QStringList m_lines;
};

// Writes the page as a one-page PDF at `path`, replacing a file there only once
// the document is complete. Returns the reason of a failure, or nothing.
std::optional<QString> writeBatchPlotPdf(const QString &path, BatchPlotPage &page);
// Writes `image` as a PNG file the same way.
std::optional<QString> writePngFile(const QString &path, const QImage &image);
