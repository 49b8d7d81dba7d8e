#pragma once

#include "app/DataSetWindow.h"

#include <QDialog>

#include <functional>

class DataGrid;
class MainWindow;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class AveragedMeasurementDialog;
struct AppState;

// The QM5T batch window. Its table is the data set: one row per sample, the
// reference in column 0 and the drift-corrected susceptibility in column 1.
// Each sample is measured in the averaged-measurement dialog.
class QM5TMeasureWindow : public QDialog, public DataSetWindow {
    Q_OBJECT
public:
    explicit QM5TMeasureWindow(MainWindow &window);
    ~QM5TMeasureWindow() override;

    // The opening steps, run once the window is shown: the table from
    // LoadedData when a file is being opened, otherwise a new data set on a
    // freshly reset and zeroed meter; then the labels and the data menus.
    void openDataSet();

    // DataSetWindow
    QString cellInNumberForm(int row, int column) const override;
    void focusDataWindow() override;

    DataGrid *table() const { return m_table; }
    // True while a meter command or the averaged-measurement dialog runs.
    bool commandRunning() const { return m_meterBusy || m_averaging; }

    // Called with the averaged-measurement dialog right before it runs modally.
    using AverageDialogHook = std::function<void(AveragedMeasurementDialog &)>;
    void setAverageDialogHook(AverageDialogHook hook) { m_averageDialogHook = std::move(hook); }

public Q_SLOTS:
    void startMeasurement();
    void closeCommand();
    // Escape answers Close.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    // Headings, settings lines and range options, from the state.
    void showSettings();
    bool handleKey(QKeyEvent *event);
    void tableClicked(int row);
    void rangeClicked(float range);
    void selectRange(float range);
    // Runs a meter operation with the window disabled; false when the window
    // went away meanwhile. The window stays disabled.
    bool runMeterCommand(const std::function<void()> &command);
    // Reset and zero of a new start: the baseline becomes 0 at the current time.
    bool resetAndZero();
    void finishStart(bool focusReference);
    AppState &state() const;

    MainWindow &m_window;
    bool m_meterBusy = false;
    bool m_averaging = false;
    AverageDialogHook m_averageDialogHook;

    DataGrid *m_table = nullptr;
    QLabel *m_driftLevelLabel = nullptr;
    QLabel *m_unitsLabel = nullptr;
    QRadioButton *m_range01 = nullptr;
    QRadioButton *m_range10 = nullptr;
    QLineEdit *m_reference = nullptr;
    QPushButton *m_startButton = nullptr; // Command2
    QPushButton *m_closeButton = nullptr; // Command3
};
