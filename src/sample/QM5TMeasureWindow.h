#pragma once

#include "sample/BatchMeasureWindow.h"

class QLabel;

// The QM5T batch window: the reference in column 0 and the drift-corrected
// susceptibility in column 1. Only drift correction applies to this sensor.
class QM5TMeasureWindow : public BatchMeasureWindow {
    Q_OBJECT
public:
    explicit QM5TMeasureWindow(MainWindow &window);

protected:
    void showSensorSettings() override;
    std::optional<QString> overwriteQuestion(int row, const QString &reference) const override;
    bool recordReading(int row, float value, const ReadingSpread &spread) override;
    QString zeroOfferText() const override;
    QString maximumText() const override;
    QString rangeText(const QString &constant) const override;

private:
    QLabel *m_driftLevelLabel = nullptr; // Label8
};
