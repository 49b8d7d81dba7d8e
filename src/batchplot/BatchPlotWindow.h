#pragma once

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>

class BatchChart;
class DataSetModel;
class MainWindow;
class QChartView;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The plot of the open laboratory batch (QM5T, QM5D or QM5F), beside its
// measurement window: the chart, the statistics of each value column under
// it, and Save as PNG and Export as PDF (buttons and the chart's context
// menu). A modeless window owned by the main window, resizable.
//
// It follows the data set's model: every change of a cell, a row added or
// removed, or a reset redraws it once the change is done (changes that come
// together are drawn once). It closes when the data set ends or its model goes.
class BatchPlotWindow : public QDialog {
    Q_OBJECT
public:
    // `now` gives the date and time a PDF carries (the clock by default).
    BatchPlotWindow(
        MainWindow &owner, const DataSetModel &model, std::function<QDateTime()> now = {});

    BatchChart *chart() const { return m_chart; }
    QTableWidget *statisticsTable() const { return m_statistics; }
    // Redraws from the model now rather than once the current change is done.
    void refresh();

public Q_SLOTS:
    void savePng();
    void exportPdf();

private:
    void buildWindow();
    void scheduleRefresh();
    void showStatistics();
    void hovered(const QPointF &point, bool state);
    void reportFailure(const QString &reason, const QString &path, const QString &status);

    MainWindow &m_owner;
    QPointer<const DataSetModel> m_model;
    std::function<QDateTime()> m_now;
    QTimer m_refreshTimer;
    QChartView *m_view = nullptr; // ChartView
    BatchChart *m_chart = nullptr; // owned by m_view
    QTableWidget *m_statistics = nullptr; // StatisticsTable
    QLabel *m_note = nullptr; // LeftOffNote
    QCheckBox *m_logarithmic = nullptr; // LogScale, QM5D only
    QPushButton *m_pngButton = nullptr; // SavePng
    QPushButton *m_pdfButton = nullptr; // ExportPdf
    QPushButton *m_closeButton = nullptr; // Close
};
