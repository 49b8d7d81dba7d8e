#pragma once

#include "app/AppContext.h"

#include <QDialog>

#include <functional>
#include <optional>

class MeterProtocol;
class QLabel;
class QPushButton;
class QRadioButton;

// The communications test: zero the meter and take single readings at a chosen
// range, to check meter, cable and port before a data set. Each command borrows
// the QM5D slot of the protocol (SI, range TestRange) and gives it back. The
// commands run as meter jobs: the dialog stays disabled from the click until
// the job's end, and one deleted meanwhile gives the slot back at once.
class SerialTestDialog : public QDialog {
    Q_OBJECT
public:
    SerialTestDialog(const AppContext &context, MeterProtocol &meter, QWidget *parent = nullptr);
    ~SerialTestDialog() override;

    float testRange() const { return m_testRange; }
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Resets and zeroes the meter; `then` runs once the zero has ended.
    void zero(const std::function<void()> &then = {});
    void zeroEnded(bool zeroed);
    void measure();
    void measureEnded(const std::optional<double> &reading);
    void rangeClicked(float range);
    void borrowSlot();
    void returnSlot();
    void setRunning(bool running);
    QString waitingText() const;

    AppContext m_context;
    MeterProtocol &m_meter;
    // The range the test uses: 1.0 or 0.1; 1.0 whenever the window opens.
    float m_testRange = 1.0f;
    QString m_savedUnits;
    float m_savedRange = 1.0f;
    bool m_running = false;
    QLabel *m_reading;
    QRadioButton *m_range01;
    QRadioButton *m_range1;
    QPushButton *m_zero;
    QPushButton *m_measure;
    QPushButton *m_close;
};
