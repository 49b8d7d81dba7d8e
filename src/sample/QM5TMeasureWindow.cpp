/*
 * Builds the QM5T batch window, which records only the drift-corrected reading in column 1 and
 * shows a drift warning line. It overrides the base window's prompts: it always asks before
 * overwriting, and supplies its own zero, maximum and range texts.
 */
#include "sample/QM5TMeasureWindow.h"

#include "app/AppState.h"
#include "app/NumberText.h"
#include "sample/DataGrid.h"

#include <QLabel>

QM5TMeasureWindow::QM5TMeasureWindow(MainWindow &window)
    : BatchMeasureWindow(window,
        { QStringLiteral("frmQM5TMeasure"), QStringLiteral("QM5T Batch "), SensorCode::QM5T })
{
    m_driftLevelLabel = addSettingsLine(QStringLiteral("Label8"));
}

void QM5TMeasureWindow::showSensorSettings()
{
    showColumnHeadings();
    m_driftLevelLabel->setText(driftLevelText());
}

std::optional<QString> QM5TMeasureWindow::overwriteQuestion(int row, const QString &reference) const
{
    // Also a row whose measurement was cancelled: its reference is listed.
    Q_UNUSED(row)
    return QStringLiteral("Overwrite existing measurement for ") + reference + QLatin1Char('?');
}

bool QM5TMeasureWindow::recordReading(int row, float value, const ReadingSpread &spread)
{
    const QString reading = NumberText::format(value, ReadingFormat, state().LocaleSeparator);
    // The same reading is passed in number form with the locale separator and as screen text, and
    // its spread is kept for the same cell.
    table()->setNumber(row, 1, reading, ToScreenText(state(), reading));
    dataModel().setReadingSpread(row, 1, spread);
    return true;
}

QString QM5TMeasureWindow::zeroOfferText() const
{
    // Each pair of \r characters breaks the message into paragraphs.
    return QStringLiteral("The meter should be reset to zero before taking further "
                          "measurements.\r\rPlease remove any sample and select OK to zero the "
                          "meter\r\ror Cancel to continue without resetting zero.");
}

QString QM5TMeasureWindow::maximumText() const
{
    return QStringLiteral("Maximum number of samples (1500) reached.\r\r"
                          "Save your data and start a new file to continue.");
}

QString QM5TMeasureWindow::rangeText(const QString &constant) const
{
    // The QM5T's range question and status line keep the period.
    return constant;
}
