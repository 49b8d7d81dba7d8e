// Tab in every window and dialog: from the first control on, Tab visits the
// enabled controls in reading order (frame by frame, top to bottom, left to
// right; in a frame its boxes before its buttons), ends with the buttons that
// close the window and comes back round to the first. Each window is opened the
// way a user opens it, and Tab is pressed on whatever has the focus, so a
// control that keeps Tab for itself shows up too.

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/NumberFormatDialog.h"
#include "drifttest/DriftTestSetupDialog.h"
#include "drifttest/DriftTestWindow.h"
#include "meter/MeterRig.h"
#include "meter/SerialSetupDialog.h"
#include "meter/SerialTestDialog.h"
#include "profile/ProfileSetupDialog.h"
#include "profile/ProfileWindow.h"
#include "sample/AveragedMeasurementDialog.h"
#include "sample/BatchMeasureWindow.h"
#include "sample/BatchSetupDialog.h"
#include "support/BatchBench.h"
#include "support/DriftTestBench.h"
#include "support/ProfileBench.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// Opens a window, walks its Tab chain from the control named and returns the
// walk (see tabWalk).
using Walker = std::function<QStringList(const QString &first)>;

// A control as the expected lists name it: its objectName, or its class for a
// control that has none.
QString nameOf(const QWidget *w)
{
    if (!w)
        return QStringLiteral("(no focus)");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// Gives `first` in `window` the focus and presses Tab until the focus is back
// on it, stands still, or has moved 40 times: the names of the controls that
// had the focus, `first` at both ends when the chain closes.
QStringList tabWalk(QWidget *window, const QString &first)
{
    if (!window)
        return { QStringLiteral("(no window)") };
    auto *start = window->findChild<QWidget *>(first);
    if (!start)
        return { QStringLiteral("(no ") + first + QLatin1Char(')') };
    start->setFocus(Qt::TabFocusReason);
    QStringList names { nameOf(window->focusWidget()) };
    for (int i = 0; i < 40; ++i) {
        QWidget *focus = window->focusWidget();
        if (!focus)
            break;
        QTest::keyClick(focus, Qt::Key_Tab);
        QWidget *next = window->focusWidget();
        names.append(nameOf(next));
        if (next == start || next == focus)
            break;
    }
    return names;
}

void clickButton(QWidget &window, const char *name)
{
    auto *button = window.findChild<QPushButton *>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    button->click();
}

// The laboratory sensors on the fakes: 10 ml bottles of 1 g, values taken
// without confirmation; `mass` for mass-specific QM5D data sets, `container`
// with the container correction.
struct SampleBench : BatchBench {
    explicit SampleBench(bool mass = false, bool container = false)
    {
        state.AvgConfirm = false;
        state.Com = 3;
        state.ContainerVolume = 10;
        state.ContainerWeight = 1;
        state.Weight = mass ? 1 : 0;
        state.MeasureContainer = container ? 1 : 0;
        state.MeasureContainerG = container ? 1 : 0;
        makeWindow();
    }

    // New Data File for `code` to an open measurement window, the correction
    // dialogs running `steps`.
    BatchMeasureWindow *open(const QString &code, QList<DialogSteps> steps = {})
    {
        BatchSetupDialog *dialog = newDataFile(code);
        onCorrectionDialogs(std::move(steps));
        prompter.answer(PromptAnswer::Ok); // remove any sample (worded per sensor)
        clickButton(*dialog, "Command5");
        return measure();
    }
};

// A correction dialog step that presses the dialog's OK.
BatchBench::DialogSteps pressing(const char *ok)
{
    return [ok](QDialog &d) { clickButton(d, ok); };
}

// A correction dialog step that walks the dialog, then presses its OK.
BatchBench::DialogSteps walking(QStringList &walk, const QString &first, const char *ok)
{
    return [&walk, first, ok](QDialog &d) {
        walk = tabWalk(&d, first);
        clickButton(d, ok);
    };
}

Walker batchSetup(const QString &code)
{
    return [code](const QString &first) {
        SampleBench b;
        return tabWalk(b.newDataFile(code), first);
    };
}

Walker batchWindow(const QString &code, bool mass = false)
{
    return [code, mass](const QString &first) {
        SampleBench b(mass);
        QList<BatchBench::DialogSteps> steps;
        if (code == SensorCode::QM5D)
            steps.append(pressing("Command1"));
        return tabWalk(b.open(code, steps), first);
    };
}

// The QM5D's correction dialogs on the way to its window: the volume or mass
// dialog, then the container dialog; the one `walked` is walked before its OK.
enum class QM5DDialog { Amount, Container };
Walker qm5dCorrection(bool mass, QM5DDialog walked)
{
    return [mass, walked](const QString &first) {
        SampleBench b(mass, true);
        QStringList walk;
        const bool amount = walked == QM5DDialog::Amount;
        b.open(SensorCode::QM5D,
            { amount ? walking(walk, first, "Command1") : pressing("Command1"),
                amount ? pressing("Command5") : walking(walk, first, "Command5") });
        return walk;
    };
}

Walker qm5fContainer()
{
    return [](const QString &first) {
        SampleBench b(false, true);
        QStringList walk;
        b.open(SensorCode::QM5F, { walking(walk, first, "Command5") });
        return walk;
    };
}

Walker averagedMeasurement()
{
    return [](const QString &first) {
        SampleBench b;
        b.open(SensorCode::QM5T);
        QStringList walk;
        // The bench cancels the dialog once the walk is done.
        b.onAverageDialog(
            [&walk, first](AveragedMeasurementDialog &d) { walk = tabWalk(&d, first); });
        b.start(QStringLiteral("S1"));
        return walk;
    };
}

Walker profileSetup(const QString &code)
{
    return [code](const QString &first) {
        ProfileBench b;
        b.makeWindow();
        b.window->show();
        return tabWalk(b.newDataFile(code), first);
    };
}

Walker profileWindow(const QString &code)
{
    return [code](const QString &first) {
        ProfileBench b;
        b.makeWindow();
        b.window->show();
        return tabWalk(b.openDataSet(code, QStringLiteral("C1")), first);
    };
}

Walker driftTestSetup()
{
    return [](const QString &first) {
        DriftTestBench b;
        b.makeWindow();
        b.prompter.answer(PromptAnswer::Ok); // connect the meter
        b.window->menuItem(QStringLiteral("mnuDriftQM5D"))->trigger();
        return tabWalk(b.setup(), first);
    };
}

Walker driftTestWindow()
{
    return [](const QString &first) {
        DriftTestBench b;
        b.makeWindow();
        return tabWalk(b.openTest(), first);
    };
}

Walker serialSetup()
{
    return [](const QString &first) {
        MeterRig rig;
        SerialSetupDialog dialog(rig.context, { { QStringLiteral("/dev/ttyUSB0"), {} } });
        dialog.show();
        return tabWalk(&dialog, first);
    };
}

Walker serialTest()
{
    return [](const QString &first) {
        MeterRig rig;
        SerialTestDialog dialog(rig.context, *rig.meter);
        dialog.show();
        return tabWalk(&dialog, first);
    };
}

Walker numberFormat()
{
    return [](const QString &first) {
        AppState state;
        NumberFormatDialog dialog(state);
        dialog.show();
        return tabWalk(&dialog, first);
    };
}

} // namespace

Q_DECLARE_METATYPE(Walker)

class TabOrderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tabFollowsReadingOrder_data();
    void tabFollowsReadingOrder();
};

void TabOrderTest::tabFollowsReadingOrder_data()
{
    QTest::addColumn<Walker>("walker");
    // The controls Tab reaches from the first, as the window opens.
    QTest::addColumn<QStringList>("chain");
    const auto row = [](const char *name, const Walker &walker, const QStringList &chain) {
        QTest::newRow(name) << walker << chain;
    };

    const QStringList unitsFirst { "OptionU1", "OptionU2", "OptionR1", "OptionR2" };
    const QStringList rangeFirst { "OptionR1", "OptionR2", "OptionU1", "OptionU2" };
    const QStringList okCancel { "Command5", "Command3" };
    const QStringList batchBoxes { "Refer", "dwl" };
    row("QM5T setup", batchSetup(SensorCode::QM5T), batchBoxes + unitsFirst + okCancel);
    row("QM5D setup", batchSetup(SensorCode::QM5D),
        batchBoxes + QStringList { "OptionW1", "OptionW2", "OptionC1", "OptionC2" } + rangeFirst
            + okCancel);
    row("QM5F setup", batchSetup(SensorCode::QM5F),
        batchBoxes + QStringList { "OptionC1", "OptionC2" } + rangeFirst + okCancel);

    row("QM5D volume correction", qm5dCorrection(false, QM5DDialog::Amount),
        { "Option1", "Option2", "Option3", "Option4", "Option5", "Volume", "Command1" });
    row("QM5D mass correction", qm5dCorrection(true, QM5DDialog::Amount),
        { "Emptyweight", "Command1" });
    row("QM5D container correction", qm5dCorrection(false, QM5DDialog::Container),
        { "Container", "Command2", "Command5" });
    row("QM5F container correction", qm5fContainer(), { "Container", "Command2", "Command5" });

    // The batch windows: the sample's boxes, Start Measurement and Close in
    // the frames on the right, then round to the table on the left and the
    // meter frame above the boxes.
    row("QM5T window", batchWindow(SensorCode::QM5T),
        { "Reference", "Command2", "Command3", "DataTable", "OptionR1", "OptionR2" });
    row("QM5D window, volume specific", batchWindow(SensorCode::QM5D),
        { "Reference", "Command2", "Command3", "DataTable", "OptionR1", "OptionR2", "OptionF1",
            "OptionF2" });
    // Reference, Tab, weight, F9.
    row("QM5D window, mass specific", batchWindow(SensorCode::QM5D, true),
        { "Reference", "SWeight", "Command2", "Command3", "DataTable", "OptionR1", "OptionR2",
            "OptionF1", "OptionF2" });
    row("QM5F window", batchWindow(SensorCode::QM5F),
        { "Reference", "SFill", "Command2", "Command3", "DataTable", "OptionR1", "OptionR2" });

    // Last Air, Save and Clear All are off until there are readings.
    row("averaged measurement", averagedMeasurement(),
        { "Command6", "Command2", "Confirm", "Command1", "Command7" });

    const QStringList profileBoxes { "Refer", "dwl", "Text1", "Combo2" };
    row("QM5L setup", profileSetup(SensorCode::QM5L),
        profileBoxes + QStringList { "Text3", "Text2", "OptionD1", "OptionD2" } + unitsFirst
            + okCancel);
    row("QM5S setup", profileSetup(SensorCode::QM5S),
        profileBoxes + QStringList { "OptionA1", "OptionA2" } + unitsFirst + okCancel);
    row("QM5W setup", profileSetup(SensorCode::QM5W), profileBoxes + unitsFirst + okCancel);

    // Apply Corrections is off until there are readings.
    const QStringList profileChain { "Reference", "IntBox", "Command2", "Command1", "OptionR1",
        "OptionR2", "Command3", "DataTable", "MSChart1" };
    row("QM5L window", profileWindow(SensorCode::QM5L), profileChain);
    row("QM5S window", profileWindow(SensorCode::QM5S), profileChain);
    row("QM5W window", profileWindow(SensorCode::QM5W), profileChain);

    row("drift test setup", driftTestSetup(), unitsFirst + okCancel);
    // Stop is off until the test runs.
    row("drift test window", driftTestWindow(),
        { "DataTable", "MSChart1", "Command2", "Command3" });

    row("serial port setup", serialSetup(),
        { "OptionBR1", "OptionBR2", "OptionCP1", "OptionCP2", "OptionCP3", "OptionCP4",
            "PortDevice", "Command1", "Command2" });
    row("communications test", serialTest(),
        { "OptionR1", "OptionR2", "Command1", "Command2", "Command3" });
    row("number format", numberFormat(),
        { "radScreen0", "radScreen1", "radPrint0", "radPrint1", "radFileRead0", "radFileRead1",
            "radFileWrite0", "radFileWrite1", "btnOK", "btnCancel" });
}

void TabOrderTest::tabFollowsReadingOrder()
{
    QFETCH(Walker, walker);
    QFETCH(QStringList, chain);
    const QStringList walk = walker(chain.first());
    QCOMPARE(walk, chain + QStringList { chain.first() });
}

QTEST_MAIN(TabOrderTest)
#include "tst_taborder.moc"
