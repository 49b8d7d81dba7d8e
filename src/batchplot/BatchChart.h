#pragma once

#include "batchplot/BatchPlotContent.h"

#include <QChart>

class QAbstractAxis;
class QScatterSeries;

// The chart of a laboratory batch, drawn from a BatchPlotContent.
//
// QM5T and QM5F: the values as dots and their mean as a line. QM5D: the four
// fd% bands shaded across the plot and named in it and in the legend, the
// samples as dots, those whose fd% uncertainty is above 1 percentage point
// in the colour that marks their table cell, and the uncertainty of each as an
// error bar. Qt Charts has no error bars: one item over the plot draws them,
// and the band names, from the chart's own mapping of values to positions, so
// they follow every resize.
class BatchChart : public QChart {
    Q_OBJECT
public:
    explicit BatchChart(const BatchPlotContent &content);

    const BatchPlotContent &content() const { return m_content; }
    // The sample reference of a plotted point, for the hover text; empty when
    // no point is there.
    QString referenceAt(const QPointF &value) const;
    // The dots of the samples (certain ones only, for QM5D) and of the uncertain
    // QM5D samples (null for the other sensors).
    QScatterSeries *samples() const { return m_samples; }
    QScatterSeries *uncertainSamples() const { return m_uncertain; }

    // The colour of an uncertain sample's dot.
    static QColor uncertainColour();

private:
    void addBands(QAbstractAxis *x, QAbstractAxis *y);

    BatchPlotContent m_content;
    QScatterSeries *m_samples = nullptr;
    QScatterSeries *m_uncertain = nullptr;
};
