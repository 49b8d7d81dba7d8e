/*
 * Builds the QM5F batch window: a fill-height box, two settings lines and a fill-height drawing
 * under the table. The base window calls its overrides to check entries, record readings and keep
 * the box in step with the table rows. The fill height lives in three places: the SFill box,
 * AppState::FillHeight and column 1 of the table. Typing in the box updates the state at once, and
 * clicking or matching a row copies that row's height back into the box, which updates the state
 * in turn.
 */
#include "sample/QM5FMeasureWindow.h"

#include "app/AppState.h"
#include "app/NumberText.h"
#include "sample/CorrectionInputs.h"
#include "sample/DataGrid.h"
#include "sample/FillHeightGuide.h"
#include "sample/ReferenceBox.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Column 0 holds the reference; these are the two further columns recorded for each sample.
constexpr int FillColumn = 1;
constexpr int SusColumn = 2;
} // namespace

QM5FMeasureWindow::QM5FMeasureWindow(MainWindow &window)
    : BatchMeasureWindow(window,
        { QStringLiteral("frmQM5FMeasure"), QStringLiteral("QM5F Batch "), SensorCode::QM5F })
{
    // Three columns as wide as a whole reference would fill a screen: the
    // reference column takes a whole reference, the other two a long number.
    const QString number = QStringLiteral("-00000.00");
    table()->fitColumnsTo(QStringList { ReferenceBox::widest(), number, number });

    m_fill = addEntryRow(
        QStringLiteral("Fill height"), QStringLiteral("SFill"), QStringLiteral("mm"), nullptr);
    // Set before the handler below is connected, so this default reaches FillHeight only when the
    // box is edited or a sample entry is checked.
    m_fill->setText(QStringLiteral("25"));
    // The dialog reads the fill height from the state as the box holds it.
    connect(m_fill, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Empty or unparsable text leaves FillHeight at its last value; the 1 to 25 mm range is
        // not checked here, only at sample entry.
        if (text.isEmpty())
            return;
        if (const std::optional<double> height = screenToNumber(state(), text))
            state().FillHeight = float(*height);
    });
    m_containerLine = addSettingsLine(QStringLiteral("Label1"));
    m_driftLine = addSettingsLine(QStringLiteral("Label10"));

    auto *guide = new QGroupBox(this);
    guide->setObjectName(QStringLiteral("FillHeightGuide"));
    auto *caption = new QLabel(QStringLiteral("Fill Height:"), guide);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    auto *advice = new QLabel(QStringLiteral("Always measure from the internal  container base "
                                             "to the bottom of the fluid meniscus."),
        guide);
    advice->setWordWrap(true);
    advice->setFixedWidth(advice->fontMetrics().averageCharWidth() * 30);
    auto *words = new QVBoxLayout;
    words->addWidget(caption);
    words->addWidget(advice);
    words->addStretch(1);
    auto *guideLayout = new QHBoxLayout(guide);
    guideLayout->addWidget(new FillHeightGuide(guide));
    guideLayout->addLayout(words);
    addBelowTable(guide);
    orderTabChain({}, { m_fill });
}

void QM5FMeasureWindow::showSensorSettings()
{
    showColumnHeadings();
    m_containerLine->setText(containerText());
    m_driftLine->setText(driftLevelText());
}

std::optional<BatchMeasureWindow::Refusal> QM5FMeasureWindow::refuseSampleEntry()
{
    double height = qQNaN();
    // An Empty entry is refused before anything is stored. Otherwise any parsed height is kept in
    // FillHeight, even an out-of-range one that is then refused, so the state follows the box.
    const CorrectionInputs::Entry entry
        = CorrectionInputs::fillHeight(state(), m_fill->text(), &height);
    if (entry == CorrectionInputs::Entry::Empty)
        return Refusal { QStringLiteral("Enter sample fill height before starting measurements"),
            m_fill };
    if (!std::isnan(height))
        state().FillHeight = float(height);
    if (entry == CorrectionInputs::Entry::Invalid)
        return Refusal { QStringLiteral("Sample fill height must be between 1 and 25mm"), m_fill };
    return std::nullopt;
}

std::optional<QString> QM5FMeasureWindow::overwriteQuestion(int row, const QString &reference) const
{
    // A row whose measurement was cancelled holds no value to lose.
    if (table()->text(row, SusColumn).isEmpty())
        return std::nullopt;
    return QStringLiteral("Overwrite existing measurement for ") + reference + QLatin1Char('?');
}

AvgMeasureInput QM5FMeasureWindow::averageInput(const QString &reference) const
{
    return { reference, {}, m_fill->text() };
}

bool QM5FMeasureWindow::recordReading(int row, float value, const ReadingSpread &spread)
{
    const AppState &s = state();
    // setNumber gets the number form first and the screen form second: the reading is formatted
    // with the locale separator, then turned into screen text.
    const QString reading = NumberText::format(value, ReadingFormat, s.LocaleSeparator);
    table()->setNumber(row, SusColumn, reading, ToScreenText(s, reading));
    dataModel().setReadingSpread(row, SusColumn, spread);
    // The fill height as typed; the file writer formats its number form.
    const QString typed = m_fill->text();
    table()->setNumber(row, FillColumn, FromScreenText(s, typed), typed);
    return true;
}

void QM5FMeasureWindow::rowClicked(int row)
{
    // setText fires textChanged, so clicking a row also moves that row's height into FillHeight.
    m_fill->setText(table()->text(row, FillColumn));
}

void QM5FMeasureWindow::referenceMatched(int row)
{
    // Row 0 is the heading row, so only a matched sample row replaces the typed height.
    if (row > 0)
        m_fill->setText(table()->text(row, FillColumn));
}
