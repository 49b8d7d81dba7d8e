#pragma once

#include "printing/PlotPageContent.h"

#include <QWidget>

class QChart;
class QChartView;
class QLabel;
class QPainter;

// The hidden, borderless page form of a plot printout: a white page of 11220 by
// 9000 twips holding the chart (`MSChart1`) in the frame "Collected Data" and the
// three footer lines (`Label1`, `Label3`, `Label2`), filled from a
// PlotPageContent. It is never shown; renderPage() draws it on any painter (a
// printer, a PDF, an image), with the chart as vectors and the labels as text.
class PlotPageForm : public QWidget {
    Q_OBJECT
public:
    explicit PlotPageForm(const PlotPageContent &content, QWidget *parent = nullptr);

    // Page size in pixels, 15 twips each.
    static QSize pageSize();

    // Draws the page into `target` (in the painter's coordinates), scaled to fit
    // it with the page's proportions kept, from its top left corner.
    void renderPage(QPainter &painter, const QRectF &target);

    QChart *chart() const { return m_chart; }

private:
    QChartView *m_chartView = nullptr;
    QChart *m_chart = nullptr;
    QLabel *m_footer1 = nullptr;
    QLabel *m_footer2 = nullptr;
    QLabel *m_footer3 = nullptr;
};
