#pragma once

#include "app/AppContext.h"

#include <QDialog>

class MeterProtocol;
class QLabel;
class QPushButton;
class QRadioButton;

// The communications test: zero the meter and take single readings at a chosen
// range, to check meter, cable and port before a data set. Each command borrows
// the QM5D slot of the protocol (SI, range TestRange) and gives it back.
class SerialTestDialog : public QDialog {
    Q_OBJECT
public:
    SerialTestDialog(const AppContext &context, MeterProtocol &meter, QWidget *parent = nullptr);

    float testRange() const { return m_testRange; }
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void zero();
    void measure();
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
