#include "sample/QM5TMeasureWindow.h"

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/NumberText.h"
#include "app/Settings.h"
#include "app/WindowKind.h"
#include "app/WindowPlacement.h"
#include "datafile/ReferenceCheck.h"
#include "meter/Meter.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/DataGrid.h"
#include "sample/KeyPreview.h"
#include "sample/ReferenceBox.h"
#include "sample/SampleTable.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QM5TMeasureWindow::QM5TMeasureWindow(MainWindow &window)
    : QDialog(&window)
    , m_window(window)
{
    setObjectName(QStringLiteral("frmQM5TMeasure"));
    makeDataSetWindow(*this, window);
    setAttribute(Qt::WA_DeleteOnClose);
    buildWindow();
    new KeyPreview(this, [this](QKeyEvent *event) { return handleKey(event); });
    centreOnFirstShow(this);
    setWindowTitle(QStringLiteral("QM5T Batch ") + state().BatchReference);
}

QM5TMeasureWindow::~QM5TMeasureWindow()
{
    // The main window must not keep pointing at a window that is gone.
    if (m_window.dataSetWindow() == this)
        m_window.setDataSetWindow(nullptr);
}

AppState &QM5TMeasureWindow::state() const
{
    return *m_window.context().state;
}

void QM5TMeasureWindow::buildWindow()
{
    m_table = new DataGrid(2, 7, this);
    m_table->setObjectName(QStringLiteral("DataTable"));
    // Two columns of equal width, each showing a whole reference.
    m_table->fitColumnsTo(ReferenceBox::widest());
    connect(m_table, &DataGrid::rowClicked, this, &QM5TMeasureWindow::tableClicked);

    auto *meter = new QGroupBox(QStringLiteral("QM5 Meter"), this);
    m_unitsLabel = new QLabel(meter);
    m_unitsLabel->setObjectName(QStringLiteral("Label9"));
    m_range01 = new QRadioButton(QStringLiteral("0.1"), meter);
    m_range01->setObjectName(QStringLiteral("OptionR1"));
    m_range10 = new QRadioButton(QStringLiteral("1.0"), meter);
    m_range10->setObjectName(QStringLiteral("OptionR2"));
    auto *rangeGroup = new QButtonGroup(meter);
    rangeGroup->addButton(m_range01);
    rangeGroup->addButton(m_range10);
    auto *meterGrid = new QGridLayout(meter);
    meterGrid->setHorizontalSpacing(16);
    meterGrid->addWidget(new QLabel(QStringLiteral("Units"), meter), 0, 0);
    meterGrid->addWidget(m_unitsLabel, 0, 1, 1, 2);
    meterGrid->addWidget(new QLabel(QStringLiteral("Range"), meter), 1, 0);
    meterGrid->addWidget(m_range01, 1, 1);
    meterGrid->addWidget(m_range10, 1, 2);
    meterGrid->setColumnStretch(3, 1);
    connect(m_range01, &QRadioButton::clicked, this, [this] { rangeClicked(0.1f); });
    connect(m_range10, &QRadioButton::clicked, this, [this] { rangeClicked(1.0f); });

    auto *settings = new QGroupBox(QStringLiteral("Settings and Adjustments"), this);
    m_driftLevelLabel = new QLabel(settings);
    m_driftLevelLabel->setObjectName(QStringLiteral("Label8"));
    auto *settingsLayout = new QVBoxLayout(settings);
    settingsLayout->addWidget(m_driftLevelLabel);

    auto *control = new QGroupBox(QStringLiteral("Measurement Control"), this);
    m_reference = ReferenceBox::make(control);
    m_startButton = new QPushButton(QStringLiteral("Start &Measurement (F9)"), control);
    m_startButton->setObjectName(QStringLiteral("Command2"));
    m_startButton->setDefault(true);
    // The button below the box, which takes the width of a whole reference.
    auto *controlLayout = new QVBoxLayout(control);
    controlLayout->addWidget(new QLabel(QStringLiteral("Sample reference"), control));
    controlLayout->addWidget(m_reference);
    controlLayout->addWidget(m_startButton, 0, Qt::AlignRight);
    connect(m_startButton, &QPushButton::clicked, this, &QM5TMeasureWindow::startMeasurement);

    m_closeButton = new QPushButton(QStringLiteral("&Close"), this);
    m_closeButton->setObjectName(QStringLiteral("Command3"));
    m_closeButton->setAutoDefault(false);
    connect(m_closeButton, &QPushButton::clicked, this, &QM5TMeasureWindow::closeCommand);

    auto *right = new QVBoxLayout;
    right->addWidget(meter);
    right->addWidget(settings);
    right->addWidget(control);
    right->addStretch(1);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(m_closeButton);
    right->addLayout(closeRow);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_table, 0, Qt::AlignTop);
    layout->addSpacing(6);
    layout->addLayout(right);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool QM5TMeasureWindow::handleKey(QKeyEvent *event)
{
    if (event->key() != Qt::Key_F9)
        return false;
    if (m_startButton->isEnabled())
        startMeasurement();
    return true;
}

bool QM5TMeasureWindow::runMeterCommand(const std::function<void()> &command)
{
    QPointer<QM5TMeasureWindow> self(this);
    setEnabled(false);
    m_meterBusy = true;
    command();
    if (!self)
        return false;
    m_meterBusy = false;
    return true;
}

bool QM5TMeasureWindow::resetAndZero()
{
    AppState &s = state();
    Meter *meter = m_window.context().meter;
    if (!runMeterCommand([meter] {
            meter->ResetMeter();
            meter->ZeroMeter();
        }))
        return false;
    s.BaselineAir = 0;
    s.BaselineTime = m_window.context().clock->now();
    s.MeterZeroed = true;
    return true;
}

void QM5TMeasureWindow::openDataSet()
{
    AppState &s = state();
    s.ContainerMode = false;
    s.DataSaved = true;
    m_window.setDataSetWindow(this);
    // Everything but the data is shown before the meter is reset and zeroed,
    // which takes seconds.
    showSettings();
    if (s.OpeningFile) {
        const int count = qBound(0, int(s.MeasurementCount), MaxRows);
        s.MeasurementCount = qint16(count);
        m_table->setRows(SampleTable::rowsFor(count));
        for (int row = 1; row <= count; ++row) {
            const QString &reading = s.LoadedData[size_t(row)][1];
            m_table->setText(row, 0, s.LoadedData[size_t(row)][0]);
            m_table->setNumber(row, 1, reading, ToScreenText(s, reading));
        }
        s.OpeningFile = false;
        s.clearLoadedData();
        s.MeterZeroed = false;
    } else {
        SaveAllSettings(s, *m_window.context().settings, m_window.context().busy);
        s.MeasurementCount = 0;
        m_table->setRows(8);
        if (!s.MeterZeroed) {
            if (!resetAndZero())
                return;
            setEnabled(true);
        }
    }
    m_window.EnableDataMenus();
    m_window.setInstructions(QString());
    // A full data set read from a file takes no more samples.
    if (s.MeasurementCount >= MaxRows) {
        m_startButton->setEnabled(false);
        m_window.setInstructions(QStringLiteral("Maximum number of samples reached"));
    }
    m_reference->setFocus();
}

void QM5TMeasureWindow::showSettings()
{
    const AppState &s = state();
    m_table->setText(0, 0, QStringLiteral("Sample"));
    m_table->setText(0, 1, QStringLiteral("Sus"));
    m_driftLevelLabel->setText(
        QStringLiteral("Drift warning level set to ") + screenGeneral(s, s.QM5TDriftLimit));
    m_unitsLabel->setText(s.QM5TUnits);
    selectRange(s.QM5TRange);
    m_range01->setText(constantToScreen(s, QStringLiteral("0.1")));
    m_range10->setText(constantToScreen(s, QStringLiteral("1.0")));
}

void QM5TMeasureWindow::selectRange(float range)
{
    QButtonGroup *group = m_range01->group();
    group->setExclusive(false);
    m_range01->setChecked(range == 0.1f);
    m_range10->setChecked(range == 1.0f);
    group->setExclusive(true);
}

void QM5TMeasureWindow::startMeasurement()
{
    if (commandRunning() || !m_startButton->isEnabled())
        return;
    const AppContext &context = m_window.context();
    AppState &s = state();
    setEnabled(false);

    if (!s.MeterZeroed) {
        const Prompt offer { QStringLiteral("Warning"),
            QStringLiteral("The meter should be reset to zero before taking further "
                           "measurements.\r\rPlease remove any sample and select OK to zero the "
                           "meter\r\ror Cancel to continue without resetting zero."),
            PromptButtons::OkCancel, PromptAnswer::Ok };
        if (context.prompter->ask(offer) == PromptAnswer::Ok) {
            if (!resetAndZero())
                return;
            setEnabled(true);
            return;
        }
    }

    const QString reference = m_reference->text();
    if (reference.isEmpty()) {
        context.prompter->ask({ QStringLiteral("Error"),
            QStringLiteral("Enter sample reference before starting "
                           "measurements"),
            PromptButtons::Ok, PromptAnswer::Ok });
        setEnabled(true);
        m_reference->setFocus();
        return;
    }
    // A reference that a data file cannot carry is refused before a row is made
    // for it.
    if (const auto problem = referenceProblem(reference, QStringLiteral("sample reference"))) {
        context.prompter->ask(
            { QStringLiteral("Error"), *problem, PromptButtons::Ok, PromptAnswer::Ok });
        setEnabled(true);
        m_reference->setFocus();
        return;
    }

    m_startButton->setEnabled(false);
    const int row = SampleTable::SampleRowSearch(
        reference, s.MeasurementCount, [this](int r) { return m_table->text(r, 0); });
    if (row > s.MeasurementCount) {
        if (s.MeasurementCount >= MaxRows) {
            // Every row is taken, the last by a measurement that was cancelled:
            // a new reference has no row left. Its sample (and any other in the
            // table) can still be measured again.
            context.prompter->ask({ QStringLiteral("Warning"),
                QStringLiteral("Maximum number of samples (1500) reached.\r\r"
                               "Save your data and start a new file to continue."),
                PromptButtons::Ok, PromptAnswer::Ok });
            m_window.setInstructions(QStringLiteral("Maximum number of samples reached"));
            finishStart(true);
            return;
        }
        s.MeasurementCount = qint16(row);
        if (row > 6)
            m_table->setRows(SampleTable::rowsFor(row));
        m_table->setText(row, 0, reference);
        if (row > 6)
            m_table->setTopRow(SampleTable::topRowFor(row));
    } else {
        m_table->setTopRow(row);
        const Prompt overwrite { QStringLiteral("Warning"),
            QStringLiteral("Overwrite existing measurement for ") + reference + QLatin1Char('?'),
            PromptButtons::OkCancel, PromptAnswer::Cancel };
        if (context.prompter->ask(overwrite) != PromptAnswer::Ok) {
            finishStart(true);
            return;
        }
    }

    QPointer<QM5TMeasureWindow> self(this);
    QPointer<AveragedMeasurementDialog> dialog
        = new AveragedMeasurementDialog(context, { reference, {}, {} }, this);
    m_averaging = true;
    if (m_averageDialogHook)
        m_averageDialogHook(*dialog);
    dialog->exec();
    delete dialog.data();
    if (!self)
        return;
    m_averaging = false;

    if (s.AvgResult == NoAverage) {
        m_window.setInstructions(QStringLiteral("No measurement made"));
        finishStart(false);
        m_startButton->setFocus();
        return;
    }
    s.DataSaved = false;
    s.MeterZeroed = true;
    const QString reading = NumberText::format(s.AvgResult, ReadingFormat, s.LocaleSeparator);
    m_table->setNumber(row, 1, reading, ToScreenText(s, reading));
    m_reference->clear();
    setEnabled(true);
    m_startButton->setEnabled(true);

    if (s.MeasurementCount >= MaxRows) {
        context.prompter->ask({ QStringLiteral("Warning"),
            QStringLiteral("Maximum number of samples (1500) reached.\r\r"
                           "Save your data and start a new file to continue."),
            PromptButtons::Ok, PromptAnswer::Ok });
        m_startButton->setEnabled(false);
        m_window.setInstructions(QStringLiteral("Maximum number of samples reached"));
        return;
    }
    m_reference->setFocus();
}

void QM5TMeasureWindow::finishStart(bool focusReference)
{
    setEnabled(true);
    m_startButton->setEnabled(true);
    if (focusReference)
        m_reference->setFocus();
}

void QM5TMeasureWindow::tableClicked(int row)
{
    const int count = state().MeasurementCount;
    if (row > count) {
        m_table->setCurrentGridRow(count);
        m_reference->clear();
        m_reference->setFocus();
        return;
    }
    m_table->setCurrentGridRow(row);
    m_reference->setText(m_table->text(row, 0));
}

void QM5TMeasureWindow::rangeClicked(float range)
{
    AppState &s = state();
    if (s.QM5TRange == range)
        return;
    const AppContext &context = m_window.context();
    const bool toOne = range == 1.0f;
    setEnabled(false);
    const Prompt prompt { QStringLiteral("Warning"),
        QStringLiteral("Remove sample from sensor and set Range switch on meter to ")
            + (toOne ? QStringLiteral("1.0") : QStringLiteral("0.1"))
            + QStringLiteral("\r\nThen press OK.  Zero will be reset."),
        PromptButtons::OkCancel, PromptAnswer::Ok };
    if (context.prompter->ask(prompt) == PromptAnswer::Ok) {
        s.QM5TRange = range;
        Meter *meter = context.meter;
        if (!runMeterCommand([meter] { meter->ZeroMeter(); }))
            return;
        s.BaselineAir = 0;
        s.BaselineTime = context.clock->now();
        s.MeterZeroed = true;
        m_window.setInstructions(toOne ? QStringLiteral("Range now set to x1.0")
                                       : QStringLiteral("Range now set to x0.1"));
    } else {
        selectRange(s.QM5TRange);
        m_window.setInstructions(
            toOne ? QStringLiteral("Range still x0.1") : QStringLiteral("Range still x1.0"));
    }
    setEnabled(true);
    m_reference->setFocus();
}

void QM5TMeasureWindow::closeCommand()
{
    if (commandRunning())
        return;
    m_window.CloseAllWindows(this);
}

void QM5TMeasureWindow::reject()
{
    if (isEnabled() && m_closeButton->isEnabled())
        closeCommand();
}

void QM5TMeasureWindow::closeEvent(QCloseEvent *event)
{
    AppState &s = state();
    if (commandRunning()) {
        // A meter command or a measurement is in progress: the window stays,
        // and the close loop stops here (saying why, while the meter works).
        if (m_meterBusy)
            m_window.refuseCloseDuringMeterCommand();
        else
            s.CloseCancelled = true;
        event->ignore();
        return;
    }
    if (event->spontaneous()) {
        // Closed by the window system: take the Close command's way, so the
        // hidden setup dialog closes too and the menus end in their start state.
        event->ignore();
        QMetaObject::invokeMethod(this, &QM5TMeasureWindow::closeCommand, Qt::QueuedConnection);
        return;
    }
    if (!m_window.confirmDiscardUnsavedData()) {
        event->ignore();
        return;
    }
    m_window.EndDataSet();
    m_window.activateWindow();
    event->accept();
}

QString QM5TMeasureWindow::cellInNumberForm(int row, int column) const
{
    return m_table->numberForm(row, column);
}

void QM5TMeasureWindow::focusDataWindow()
{
    activateWindow();
    m_reference->setFocus();
}
