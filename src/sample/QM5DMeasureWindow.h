#pragma once

#include "sample/BatchMeasureWindow.h"

// The QM5D batch window. Each sample is measured at the low and at the high
// frequency, the sensor's switch deciding which: column 2 holds the LF value,
// column 3 the HF value, and column 4 the frequency dependence once both are
// there. In mass-specific mode each sample's weight is typed and kept in
// column 1; in volume-specific mode the weight controls are hidden and column 1
// stays empty.
class QM5DMeasureWindow : public BatchMeasureWindow {
    Q_OBJECT
public:
    explicit QM5DMeasureWindow(MainWindow &window);

    // The opening steps, then the notes of the fd% values read from a file.
    void openDataSet(const DataFileContent *content) override;

protected:
    void showSensorSettings() override;
    std::optional<Refusal> refuseSampleEntry() override;
    std::optional<QString> overwriteQuestion(int row, const QString &reference) const override;
    AvgMeasureInput averageInput(const QString &reference) const override;
    bool recordReading(int row, float value, const ReadingSpread &spread) override;
    void clearEntry() override;
    void rowClicked(int row) override;
    void referenceMatched(int row) override;

private:
    bool massSpecific() const;
    // The table column of the frequency the switch is at.
    int frequencyColumn() const;
    void frequencyClicked(const QString &frequency);
    // Column 4 from the row's LF and HF values as shown. False when the window
    // went away during the message about a zero LF value.
    bool showFrequencyDependence(int row, const QString &reference);
    // The fd% cell's note: its value and uncertainty as a tooltip, and the
    // mark of a value that cannot be trusted.
    void noteUncertainty(int row);

    QLineEdit *m_weight = nullptr; // SWeight
    QLabel *m_weightLabels[2] = {}; // "Sample weight" and "g"
    QRadioButton *m_highFrequency = nullptr; // OptionF1
    QRadioButton *m_lowFrequency = nullptr; // OptionF2
    QLabel *m_typeLine = nullptr; // Label1
    QLabel *m_containerLine = nullptr; // Label10
    QLabel *m_driftLine = nullptr; // Label8
};
