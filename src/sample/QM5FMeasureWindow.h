#pragma once

#include "sample/BatchMeasureWindow.h"

// The QM5F batch window, for samples in containers that may be only partly
// filled. Each sample's fill height is typed in `SFill` (1 to 25 mm) and kept,
// as typed, in column 1; the value corrected for the fill height and, when
// chosen, the container goes to column 2.
class QM5FMeasureWindow : public BatchMeasureWindow {
    Q_OBJECT
public:
    explicit QM5FMeasureWindow(MainWindow &window);

protected:
    void showSensorSettings() override;
    std::optional<Refusal> refuseSampleEntry() override;
    std::optional<QString> overwriteQuestion(int row, const QString &reference) const override;
    bool scrollsToListedSample() const override { return false; }
    AvgMeasureInput averageInput(const QString &reference) const override;
    bool recordReading(int row, float value, const ReadingSpread &spread) override;
    void rowClicked(int row) override;
    void referenceMatched(int row) override;

private:
    QLineEdit *m_fill = nullptr; // SFill
    QLabel *m_containerLine = nullptr; // Label1
    QLabel *m_driftLine = nullptr; // Label10
};
