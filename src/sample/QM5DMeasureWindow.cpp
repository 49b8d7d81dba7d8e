/*
 * Runs the QM5D batch measurement on top of BatchMeasureWindow, adding the LF/HF buttons, the
 * sample weight entry and three settings lines. Each reading goes into the column of the frequency
 * in Frequency. showFrequencyDependence then works out the fd% from both columns as shown, and
 * noteUncertainty attaches its tooltip and trust mark; opening a data set repeats the notes for
 * every row. Changing frequency asks the user to turn the sensor's switch, then zeroes the meter
 * before announcing the new frequency.
 */
#include "sample/QM5DMeasureWindow.h"

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/NumberText.h"
#include "app/OptionPair.h"
#include "dataset/FrequencyDependence.h"
#include "sample/CorrectionInputs.h"
#include "sample/DataGrid.h"
#include "sample/ReferenceBox.h"
#include "sample/SampleCorrections.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>

namespace {
const QString LF = QStringLiteral("LF");
const QString HF = QStringLiteral("HF");
using FrequencyDependence::HFColumn;
using FrequencyDependence::LFColumn;
using FrequencyDependence::WeightColumn;
constexpr int FDColumn = FrequencyDependence::PercentColumn;
} // namespace

QM5DMeasureWindow::QM5DMeasureWindow(MainWindow &window)
    : BatchMeasureWindow(window,
        { QStringLiteral("frmQM5DMeasure"), QStringLiteral("QM5D Batch "), SensorCode::QM5D })
{
    // Five columns as wide as a whole reference would not fit on a screen: the
    // reference column takes a whole reference, the number columns a long
    // number.
    const QString number = QStringLiteral("-00000.00");
    table()->fitColumnsTo(QStringList { ReferenceBox::widest(), number, number, number, number });

    QWidget *meter = meterGrid()->parentWidget();
    m_highFrequency = new QRadioButton(HF, meter);
    m_highFrequency->setObjectName(QStringLiteral("OptionF1"));
    m_lowFrequency = new QRadioButton(LF, meter);
    m_lowFrequency->setObjectName(QStringLiteral("OptionF2"));
    auto *frequencies = new QButtonGroup(meter);
    frequencies->addButton(m_highFrequency);
    frequencies->addButton(m_lowFrequency);
    // Row 2 of the meter grid holds the frequency buttons; the group lets at most one be checked.
    meterGrid()->addWidget(new QLabel(QStringLiteral("Frequency"), meter), 2, 0);
    meterGrid()->addWidget(m_highFrequency, 2, 1);
    meterGrid()->addWidget(m_lowFrequency, 2, 2);
    connect(m_highFrequency, &QRadioButton::clicked, this, [this] { frequencyClicked(HF); });
    connect(m_lowFrequency, &QRadioButton::clicked, this, [this] { frequencyClicked(LF); });

    // addEntryRow fills m_weightLabels with the row's two labels so showSensorSettings can hide
    // them together with the box.
    m_weight = addEntryRow(QStringLiteral("Sample weight"), QStringLiteral("SWeight"),
        QStringLiteral("g"), m_weightLabels);
    m_typeLine = addSettingsLine(QStringLiteral("Label1"));
    m_containerLine = addSettingsLine(QStringLiteral("Label10"));
    m_driftLine = addSettingsLine(QStringLiteral("Label8"));
    orderTabChain({ m_highFrequency, m_lowFrequency }, { m_weight });
}

bool QM5DMeasureWindow::massSpecific() const
{
    // Any Weight other than 1 counts as volume specific.
    return state().Weight == 1;
}

int QM5DMeasureWindow::frequencyColumn() const
{
    // Any Frequency other than "HF" maps to the LF column.
    return state().Frequency == HF ? HFColumn : LFColumn;
}

void QM5DMeasureWindow::showSensorSettings()
{
    AppState &s = state();
    const bool mass = massSpecific();
    showColumnHeadings();

    if (mass)
        m_typeLine->setText(QStringLiteral("Mass specific (Container weight is ")
            + screenGeneral(s, s.ContainerWeight) + QStringLiteral(" g)"));
    else
        m_typeLine->setText(QStringLiteral("Volume specific (Container volume is ")
            + screenGeneral(s, s.ContainerVolume) + QStringLiteral(" ml)"));
    // In volume-specific mode the weight box and its labels are hidden, so column 1 stays empty.
    m_weight->setVisible(mass);
    m_weightLabels[0]->setVisible(mass);
    m_weightLabels[1]->setVisible(mass);
    m_containerLine->setText(containerText());
    m_driftLine->setText(driftLevelText());

    // Every window starts at the low frequency, also one opened from a file
    // that was saved at the high one.
    s.Frequency = LF;
    // Checks LF and unchecks HF to match the state just set.
    selectOption(m_highFrequency, m_lowFrequency, false, true);
}

std::optional<BatchMeasureWindow::Refusal> QM5DMeasureWindow::refuseSampleEntry()
{
    const AppState &s = state();
    if (massSpecific()) {
        // The weight is checked against the container weight; an empty or invalid entry points the
        // refusal at the weight box.
        switch (CorrectionInputs::sampleWeight(s, m_weight->text())) {
        case CorrectionInputs::Entry::Valid:
            return std::nullopt;
        case CorrectionInputs::Entry::Empty:
            return Refusal { QStringLiteral("Enter sample weight before starting measurements"),
                m_weight };
        case CorrectionInputs::Entry::Invalid:
            return Refusal { QStringLiteral("Sample weight must be greater than container weight"),
                m_weight };
        }
    }
    // A volume of 0 or less can come only from a damaged settings store or
    // data file: no volume-specific value can be worked out with it.
    if (!(s.ContainerVolume > 0 && std::isfinite(s.ContainerVolume)))
        return Refusal { QStringLiteral("The container volume must be greater than 0 ml.\r\n"
                                        "Start a new data set and enter the sample volume."),
            referenceBox() };
    return std::nullopt;
}

std::optional<QString> QM5DMeasureWindow::overwriteQuestion(int row, const QString &reference) const
{
    // A sample measured at the other frequency only gets its second value
    // without a question.
    if (table()->text(row, frequencyColumn()).isEmpty())
        return std::nullopt;
    // For example: Overwrite existing LF measurement for S1?
    return QStringLiteral("Overwrite existing ") + state().Frequency
        + QStringLiteral(" measurement for ") + reference + QLatin1Char('?');
}

AvgMeasureInput QM5DMeasureWindow::averageInput(const QString &reference) const
{
    return { reference, m_weight->text(), {} };
}

bool QM5DMeasureWindow::recordReading(int row, float value, const ReadingSpread &spread)
{
    const AppState &s = state();
    const QString reading = NumberText::format(value, ReadingFormat, s.LocaleSeparator);
    // The reading is kept in ReadingFormat with the locale's separator, next to the text shown on
    // screen.
    table()->setNumber(row, frequencyColumn(), reading, ToScreenText(s, reading));
    // Before the fd% below, whose uncertainty it enters.
    dataModel().setReadingSpread(row, frequencyColumn(), spread);
    if (massSpecific()) {
        // Checked before the measurement started.
        const double weight = screenToNumber(s, m_weight->text()).value_or(0.0);
        const QString mass = NumberText::format(weight, MassFormat, s.LocaleSeparator);
        table()->setNumber(row, WeightColumn, mass, ToScreenText(s, mass));
    }
    // Column 0 holds the sample reference, which the zero-LF message names.
    return showFrequencyDependence(row, table()->text(row, 0));
}

bool QM5DMeasureWindow::showFrequencyDependence(int row, const QString &reference)
{
    const AppState &s = state();
    const QString lfText = table()->numberForm(row, LFColumn);
    const QString hfText = table()->numberForm(row, HFColumn);
    // Until both frequencies are measured there is nothing to compute; true means the window is
    // still there.
    if (lfText.isEmpty() || hfText.isEmpty())
        return true;
    const std::optional<double> lf = NumberText::toNumber(lfText, s.LocaleSeparator);
    const std::optional<double> hf = NumberText::toNumber(hfText, s.LocaleSeparator);
    // Empty when either text fails to parse or frequencyDependence gives no value for the pair.
    const std::optional<double> percent
        = lf && hf ? SampleCorrections::frequencyDependence(*lf, *hf) : std::nullopt;
    if (percent) {
        const QString fd
            = NumberText::format(*percent, FrequencyDependenceFormat, s.LocaleSeparator);
        table()->setNumber(row, FDColumn, fd, ToScreenText(s, fd));
        noteUncertainty(row);
        return true;
    }
    // An fd% left from earlier values of the sample would not belong to the
    // values now in the row.
    table()->setText(row, FDColumn, QString());
    // Only an LF value read as exactly zero gets the warning; an unreadable value or any other
    // failed case just leaves the cell empty.
    if (!lf || *lf != 0)
        return true;
    // The reading is kept for recovery before the message, during which the
    // program may end.
    mainWindow().dataSetChanged();
    // ask gives no answer when the window went away during the message, which becomes false for
    // the caller.
    return bool(ask({ QStringLiteral("Warning"),
        QStringLiteral("Susceptibility at low frequency was zero\r\nCannot compute frequency "
                       "dependence\r\nSample ")
            + reference + QStringLiteral(" should be re-measured"),
        PromptButtons::Ok, PromptAnswer::Ok }));
}

void QM5DMeasureWindow::noteUncertainty(int row)
{
    const AppState &s = state();
    // Rows without an fd% value, or for which ofRow finds no result, keep their note unchanged.
    if (model().numberForm(row, FDColumn).isEmpty())
        return;
    const std::optional<FrequencyDependence::Result> result
        = FrequencyDependence::ofRow(model(), row, s.LocaleSeparator);
    if (!result)
        return;
    dataModel().setNote(row, FDColumn,
        { ToScreenText(s, FrequencyDependence::toolTip(*result, s.LocaleSeparator)),
            result->uncertain() });
}

void QM5DMeasureWindow::dataSetOpened()
{
    // Sample rows run from 1 to MeasurementCount.
    for (int row = 1; row <= state().MeasurementCount; ++row)
        noteUncertainty(row);
}

void QM5DMeasureWindow::clearEntry()
{
    m_weight->clear();
    BatchMeasureWindow::clearEntry();
}

void QM5DMeasureWindow::rowClicked(int row)
{
    // Copies the row's weight cell into the box in either mode; in volume-specific mode that cell
    // is empty and the box hidden.
    m_weight->setText(table()->text(row, WeightColumn));
}

void QM5DMeasureWindow::referenceMatched(int row)
{
    // A row of 0 or less means no existing row matched the reference; the weight is taken over
    // only in mass-specific mode.
    if (row > 0 && massSpecific())
        m_weight->setText(table()->text(row, WeightColumn));
}

void QM5DMeasureWindow::frequencyClicked(const QString &frequency)
{
    AppState &s = state();
    if (s.Frequency == frequency)
        return;
    const QString before = s.Frequency;
    // The window stays disabled through the prompt and the zero; the Cancel path re-enables it
    // below.
    setEnabled(false);
    const std::optional<PromptAnswer> answer = ask({ QStringLiteral("Warning"),
        QStringLiteral("Remove sample from sensor and set LF/HF switch on sensor to ") + frequency
            + QStringLiteral(".\r\nThen press OK.  Zero will be reset."),
        PromptButtons::OkCancel, PromptAnswer::Ok });
    // No answer means the window went away during the prompt, so nothing of it is touched.
    if (!answer)
        return;
    if (*answer == PromptAnswer::Ok) {
        // The switch has been turned, so the new frequency holds whether or not
        // the zero works; a failed zero has been reported by the meter and its
        // text stays in the status line.
        s.Frequency = frequency;
        // The callback runs once the zero has finished: it marks the data set changed, announces
        // the frequency only after a working zero, and returns the focus to the reference box.
        zeroMeter(BatchCommand::Phase::FrequencyZero, false, [this, frequency](bool zeroed) {
            mainWindow().dataSetChanged();
            if (zeroed)
                mainWindow().setInstructions(frequency + QStringLiteral(" now set"));
            referenceBox()->setFocus();
        });
        return;
    }
    // The click has already moved the radio buttons, so they are set back to the frequency still
    // in the state.
    selectOption(m_highFrequency, m_lowFrequency, before == HF, before == LF);
    mainWindow().setInstructions(before + QStringLiteral(" still set"));
    setEnabled(true);
    referenceBox()->setFocus();
}
