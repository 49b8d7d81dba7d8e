/*
 * Tests the main window against fakes: FakePlatform supplies the state record, the settings store,
 * a scripted prompter and a busy pointer, and makeMainWindow builds a MainWindow on them whose
 * setup and drift-test openers produce FakeSetupDialog windows. The tests pick menu items with
 * trigger(), queue each prompt's answer on the prompter before the item that asks it, and read the
 * menu state back as the four-column string from menuRow(). Fake windows append their names to
 * m_closed in the order they close, so a test can check both which windows closed and in what
 * order. Settings written to a real INI file are read back through startupSection. init() gives
 * every test a fresh state, prompter and window, and cleanup() requires that no fake window is
 * still alive.
 */
#include "app/AboutBox.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/MenuRules.h"
#include "app/NumberFormatDialog.h"
#include "app/ProgressIndicator.h"
#include "app/Settings.h"
#include "platform/SettingsStore.h"
#include "support/FakePlatform.h"
#include "support/WindowChecks.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// Registered so that QTest::addColumn and QFETCH accept these two types as data-table columns.
Q_DECLARE_METATYPE(DataSetMenus)
Q_DECLARE_METATYPE(Command)

namespace {

// Stands in for a sensor setup dialog (or the drift-test setup dialog): locks the
// menus when it opens and ends the setup when it closes.
class FakeSetupDialog : public QWidget {
public:
    // A separate top-level window (Qt::Window) but still a child of the main window, so destroying
    // the main window destroys it too; both references must outlive it.
    FakeSetupDialog(MainWindow &main, QStringList &closed)
        : QWidget(&main, Qt::Window)
        , m_main(main)
        , m_closed(closed)
    {
        // Closing posts a deferred delete, so the QPointer m_setup goes null only after
        // processDeferredDeletes() or the main window's destruction.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("setup"));
        // Locking at construction, as a real setup does on opening, is why menuRow reads
        // "disabled|enabled|disabled|disabled" right after a sensor item is picked.
        m_main.LockMenusForDataSet();
    }

protected:
    // Always accepts and never asks: the question about unsaved data belongs to the measurement
    // window only.
    void closeEvent(QCloseEvent *event) override
    {
        // Recorded before EndSetup runs, so m_closed keeps the order in which the closes started.
        m_closed.append(QStringLiteral("setup"));
        m_main.EndSetup();
        event->accept();
    }

private:
    MainWindow &m_main;
    QStringList &m_closed;
};

// Stands in for a measurement window (or the drift-test window): enables the data
// menus when it opens, asks about unsaved data and ends the data set on close.
class FakeMeasurementWindow : public QWidget {
public:
    // Opening stands for the setup's OK: the window joins the main window's list and the data
    // columns switch on.
    FakeMeasurementWindow(MainWindow &main, QStringList &closed)
        : QWidget(&main, Qt::Window)
        , m_main(main)
        , m_closed(closed)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("measurement"));
        // Registered after the setup dialog, so openWindows() lists the setup first and the
        // measurement window second.
        m_main.registerWindow(this);
        // A fresh window has nothing unsaved; tests set DataSaved to false afterwards when they
        // want the question asked.
        m_main.context().state->DataSaved = true;
        m_main.EnableDataMenus();
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // When the user declines, the event is ignored and nothing is recorded, so m_closed stays
        // empty and the window stays open.
        if (!m_main.confirmDiscardUnsavedData()) {
            event->ignore();
            return;
        }
        m_closed.append(QStringLiteral("measurement"));
        // Per menuStateFollowsDataSet, this clears ActiveSensor, DataFilePath, UncorrectedReadings
        // and the instructions and sets DataSaved, while Close stays enabled until the setup ends.
        m_main.EndDataSet();
        event->accept();
    }

private:
    MainWindow &m_main;
    QStringList &m_closed;
};

// The four items that start a data set: menuRow's first column.
const char *const GroupA[] = { "mnuOpen", "mnuNew", "mnuSerialPort", "mnuCheck" };
// The items that save, export or print the data: menuRow's third column.
const char *const GroupData[] = { "mnuSave", "mnuSaveAs", "mnuExportCsv", "mnuPrint" };
// If any of these is disabled, menuRow returns "broken" instead of the columns.
const char *const AlwaysEnabled[] = { "mnuNumberFormat", "mnuHelp", "mnuExit" };

// The 47 settings with their default texts, as a first start must write them.
const QList<QPair<QString, QString>> &defaultTexts()
{
    // A function-local static, built once on first use; ctrlQWritesDefaultsOnFirstStart checks
    // both every entry and the count of 47.
    static const QList<QPair<QString, QString>> table = {
        { "DecimalSeparatorScreen", "." },
        { "DecimalSeparatorPrint", "." },
        { "DecimalSeparatorFileRead", "." },
        { "DecimalSeparatorFileWrite", "." },
        { "QM5DDriftLimit", "5" },
        { "QM5LDriftLimit", "5" },
        { "QM5SDriftLimit", "5" },
        { "QM5TDriftLimit", "5" },
        { "QM5WDriftLimit", "5" },
        { "QM5DUnits", "SI" },
        { "QM5LUnits", "SI" },
        { "QM5SUnits", "SI" },
        { "QM5TUnits", "SI" },
        { "QM5WUnits", "SI" },
        { "DTUnits", "SI" },
        { "QM5DRange", "1" },
        { "QM5LRange", "1" },
        { "QM5SRange", "1" },
        { "QM5TRange", "1" },
        { "QM5WRange", "1" },
        { "DTRange", "1" },
        { "Weight", "0" },
        { "MeasureContainer", "0" },
        { "Frequency", "LF" },
        { "ContainerWeight", "0" },
        { "ContainerMSSI", "0" },
        { "ContainerMSCGS", "0" },
        { "ContainerVolume", "10" },
        { "QM5LInterval", "25" },
        { "QM5LIntervalUnits", "mm" },
        { "DiameterCorrection", "0" },
        { "CoreDiameter", "100" },
        { "SensorDiameter", "125" },
        { "QM5SInterval", "25" },
        { "QM5SIntervalUnits", "mm" },
        { "Alignment", "Strata" },
        { "Baud", "1200" },
        { "Com", "2" },
        { "QM5FDriftLimit", "5" },
        { "QM5FUnits", "SI" },
        { "QM5FRange", "1" },
        { "MeasureContainerG", "0" },
        { "ContainerMSSIG", "-0.6908" },
        { "ContainerMSCGSG", "-0.55" },
        { "QM5WInterval", "25" },
        { "QM5WIntervalUnits", "mm" },
        { "AvgConfirm", "True" },
    };
    return table;
}

// The key=value lines of the [Startup] section of an INI file.
QMap<QString, QString> startupSection(const QString &path)
{
    // A missing or unreadable file gives an empty map, so a key never written reads back as an
    // empty string from value().
    QMap<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    bool inStartup = false;
    // Text mode turns CRLF into LF before the split, so values carry no stray carriage return.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            // Any other header ends the Startup section, so its keys are not picked up; trimming
            // lets a header with trailing spaces still match.
            inStartup = line.trimmed() == QLatin1String("[Startup]");
            continue;
        }
        // Only the first '=' splits the line, so a value may itself contain '='; for "a=b=c" the
        // key is "a" and the value is "b=c".
        const int eq = line.indexOf(QLatin1Char('='));
        // eq > 0 skips lines with no '=' and lines that start with '=' (no key); a repeated key
        // keeps its last value, since QMap::insert replaces.
        if (inStartup && eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

// Delivers the deferred deletes that WA_DeleteOnClose posted, without running the event loop, so
// the QPointers to closed fakes read null afterwards.
void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs init() before each test function (once per data row) and cleanup() after it.
    void init();
    void cleanup();

    void windowLooks();
    void menuBarAndFileMenuOrder();
    void menuItems_data();
    void menuItems();
    void sensorItemsInOrder();
    void menuStateFollowsDataSet();
    void operationChangesOnlyItsColumns_data();
    void operationChangesOnlyItsColumns();
    void printPlotPerSensor_data();
    void printPlotPerSensor();
    void dataSetMenuRules_data();
    void dataSetMenuRules();
    void connectPromptTexts_data();
    void connectPromptTexts();
    void cancelInConnectPromptOpensNothing_data();
    void cancelInConnectPromptOpensNothing();
    void commandsWithoutPromptRunAtOnce_data();
    void commandsWithoutPromptRunAtOnce();
    void everyCommandHasItsItem();
    void closeAnsweringNoKeepsDataSet();
    void closeAnsweringYesEndsDataSet();
    void closeSavedDataSetAsksNothing();
    void closeFromMeasurementWindowReturnsFocus_data();
    void closeFromMeasurementWindowReturnsFocus();
    void windowClosedByItselfIsNotClosedAgain();
    void exitAsksAboutUnsavedDataThenSavesEveryKey();
    void ctrlQWritesDefaultsOnFirstStart();
    void frameCloseAnsweringNoKeepsRunning();
    void frameCloseAnsweringYesSavesAndQuits();
    void dialogsChangeNoMenuState_data();
    void dialogsChangeNoMenuState();
    void numberFormatDialogOkAndCancel_data();
    void numberFormatDialogOkAndCancel();
    void dialogsAreOwnedByMainWindow_data();
    void dialogsAreOwnedByMainWindow();
    void statusLineReplacesText();
    void progressLevels_data();
    void progressLevels();

private:
    // "enabled" / "disabled" / "mixed" for each column of the menu-state table:
    // Open...+New+Serial Port+Check Drift | Close | Save+Save As+Print Data |
    // Print Plot. "broken" when an always-enabled item is disabled.
    QString menuRow() const;
    // Returns "enabled", "disabled" or "mixed" for the named items; for example, three of four
    // enabled gives "mixed".
    QString groupState(std::initializer_list<const char *> names) const;
    // A QVERIFY2 failure here returns from this helper only; the calling test goes on, already
    // marked as failed.
    void trigger(const char *name);
    // New Data File (or Check Drift) for a sensor with OK, then the setup's OK:
    // the setup hides and the measurement window opens.
    void openDataSet(const QString &menuItem);
    void makeMainWindow(SettingsStore *settings);
    // Replaces the memory store with an INI file at `path` and rebuilds the main window on it.
    void useIniStore(const QString &path);

    // init() gives every test a fresh state record, settings and prompter; the
    // names below are the parts of the fakes the tests reach.
    FakePlatform m_fakes;
    // These references bind to members of m_fakes, declared just above, so resetting those members
    // in init() also resets what the tests see through these names.
    AppState &m_state = m_fakes.state;
    MemorySettingsStore &m_memorySettings = m_fakes.settings;
    ScriptedPrompter *const m_prompter = &m_fakes.prompter;
    FakeBusyPointer &m_busy = m_fakes.busy;
    // Declared before m_main, so it is destroyed after m_main and the window never outlives its
    // INI store.
    std::unique_ptr<QtSettingsStore> m_iniSettings;
    std::unique_ptr<MainWindow> m_main;
    // Names of fake windows in the order their close events were accepted.
    QStringList m_closed;
    // One entry per opener call, such as "setup QM5L" or "drift setup DriftTest - QM5T".
    QStringList m_opened;
    // Counts calls to the quit function that replaces quitting the application.
    int m_quits = 0;
    // Null once the fake setup dialog is deleted; cleanup() checks this.
    QPointer<QWidget> m_setup;
    QPointer<QWidget> m_measurement;
};

void MainWindowTest::init()
{
    // Assigns through the reference, so the state inside m_fakes starts over.
    m_state = AppState();
    // Nothing unsaved to begin with: closing or exiting asks nothing unless a test sets this to
    // false.
    m_state.DataSaved = true;
    m_memorySettings.values.clear();
    m_iniSettings.reset();
    // A fresh prompter drops any answers and prompts left from the previous test.
    m_fakes.prompter = ScriptedPrompter();
    m_closed.clear();
    m_opened.clear();
    m_quits = 0;
    makeMainWindow(&m_memorySettings);
}

void MainWindowTest::makeMainWindow(SettingsStore *settings)
{
    // The old window and its child fakes go first; the fake dialogs hold a reference to *m_main,
    // so none of them may outlive it.
    m_main.reset();
    AppContext context = m_fakes.appContext();
    // The copied context keeps the fakes but takes either the memory store or the INI store.
    context.settings = settings;
    m_main = std::make_unique<MainWindow>(context);
    // Exit and Ctrl+Q count here instead of ending the test run.
    m_main->setQuitFunction([this] { ++m_quits; });
    for (const QString &code :
        { QStringLiteral("QM5D"), QStringLiteral("QM5L"), QStringLiteral("QM5S"),
            QStringLiteral("QM5T"), QStringLiteral("QM5F"), QStringLiteral("QM5W") }) {
        // `code` is captured by value, so each of the six openers records its own sensor code.
        m_main->setSetupOpener(code, [this, code]() -> QWidget * {
            m_opened.append(QStringLiteral("setup ") + code);
            auto *dialog = new FakeSetupDialog(*m_main, m_closed);
            dialog->show();
            m_setup = dialog;
            return dialog;
        });
    }
    // One opener serves every drift item; it records ActiveSensor as it stands when called, a
    // value openDataSet never writes for drift items.
    m_main->setDriftTestOpener([this]() -> QWidget * {
        m_opened.append(QStringLiteral("drift setup ") + m_state.ActiveSensor);
        auto *dialog = new FakeSetupDialog(*m_main, m_closed);
        dialog->show();
        m_setup = dialog;
        return dialog;
    });
}

void MainWindowTest::cleanup()
{
    // Destroying the main window deletes its child windows at once, after which both pointers must
    // read null.
    m_main.reset();
    QVERIFY(m_setup.isNull());
    QVERIFY(m_measurement.isNull());
    // The prompter must report nothing pending at the end of each test.
    QCOMPARE(m_prompter->pending(), 0);
}

QString MainWindowTest::groupState(std::initializer_list<const char *> names) const
{
    int on = 0;
    for (const char *name : names)
        on += m_main->menuItem(QString::fromLatin1(name))->isEnabled() ? 1 : 0;
    // With an empty list, 0 == 0 matches the first test, so no names read as "enabled".
    return on == int(names.size()) ? QStringLiteral("enabled")
        : on == 0                  ? QStringLiteral("disabled")
                                   : QStringLiteral("mixed");
}

QString MainWindowTest::menuRow() const
{
    // Checked first, so a disabled always-on item hides the four columns instead of showing beside
    // them.
    for (const char *name : AlwaysEnabled)
        if (!m_main->menuItem(QString::fromLatin1(name))->isEnabled())
            return QStringLiteral("broken");
    // Columns in order: start items | Close | data items | Print Plot; with no data set this gives
    // "enabled|disabled|disabled|disabled".
    return groupState({ GroupA[0], GroupA[1], GroupA[2], GroupA[3] }) + QLatin1Char('|')
        + groupState({ "mnuClose" }) + QLatin1Char('|')
        + groupState({ GroupData[0], GroupData[1], GroupData[2], GroupData[3] }) + QLatin1Char('|')
        + groupState({ "mnuPrintPlot" });
}

void MainWindowTest::trigger(const char *name)
{
    QAction *action = m_main->menuItem(QString::fromLatin1(name));
    QVERIFY2(action, name);
    action->trigger();
}

void MainWindowTest::openDataSet(const QString &menuItem)
{
    // The main window first asks the user to connect the meter; the prompter answers
    // synchronously, so the Ok has to be queued before the trigger.
    m_prompter->answer(PromptAnswer::Ok);
    trigger(qPrintable(menuItem));
    QVERIFY(m_setup);
    // The setup dialog's OK: it stores the sensor, hides and opens the window.
    if (!menuItem.startsWith(QLatin1String("mnuDrift")))
        m_state.ActiveSensor = menuItem.mid(3);
    // Hidden, not closed: the setup stays open and registered, so a later Close ends both windows,
    // the measurement window first.
    m_setup->hide();
    m_measurement = new FakeMeasurementWindow(*m_main, m_closed);
    m_measurement->show();
}

void MainWindowTest::useIniStore(const QString &path)
{
    // Assigned before makeMainWindow, whose reset() destroys the previous window before the new
    // one takes this store.
    m_iniSettings = std::make_unique<QtSettingsStore>(path);
    makeMainWindow(m_iniSettings.get());
}

void MainWindowTest::windowLooks()
{
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Kestrand Instruments Ferrodex"));
    const Qt::WindowFlags flags = m_main->windowFlags();
    // A minimize button but no maximize button, and minimum equal to maximum: the window has a
    // single fixed size.
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(m_main->minimumSize(), m_main->maximumSize());
    QCOMPARE(m_main->centralWidget()->palette().color(QPalette::Window), QColor(Qt::white));
    auto *instructions = m_main->findChild<QLabel *>(QStringLiteral("Instructions"));
    QVERIFY(instructions);
    QVERIFY(instructions->text().isEmpty());
    // The instructions label is at least three text lines high even while empty.
    QVERIFY(instructions->height() >= 3 * instructions->fontMetrics().lineSpacing());
    QCOMPARE(m_main->progressLevel(), 0);
    QVERIFY(m_main->findChild<QLabel *>(QStringLiteral("PictureStrip")));
    QVERIFY(m_main->findChild<QLabel *>(QStringLiteral("Logo")));
}

void MainWindowTest::menuBarAndFileMenuOrder()
{
    QStringList bar;
    for (QAction *a : m_main->menuBar()->actions())
        bar.append(a->text());
    QCOMPARE(bar,
        QStringList({ "&File", "Serial Port", "Check Drift", "Change Number Format", "Help" }));
    auto *file = m_main->menuBar()->findChild<QMenu *>(QStringLiteral("mnuFile"));
    QVERIFY(file);
    QStringList items;
    for (QAction *a : file->actions())
        items.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items,
        QStringList({ "&New Data File", "&Close", "Open...", "-", "&Save", "Save As...",
            "Export as CSV...", "-", "&Print Data", "&Print Plot", "Export Data as PDF...",
            "Export Plot as PDF...", "Show Batch Plot...", "-", "E&xit" }));
}

void MainWindowTest::menuItems_data()
{
    // The table holds each item's caption, shortcut and enabled state at start, before any data
    // set exists.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("enabled");
    const QKeySequence none;
    QTest::newRow("mnuNew") << "mnuNew"
                            << "&New Data File" << none << true;
    QTest::newRow("mnuClose") << "mnuClose"
                              << "&Close" << QKeySequence(Qt::CTRL | Qt::Key_W) << false;
    QTest::newRow("mnuOpen") << "mnuOpen"
                             << "Open..." << QKeySequence(Qt::CTRL | Qt::Key_O) << true;
    QTest::newRow("mnuSave") << "mnuSave"
                             << "&Save" << QKeySequence(Qt::CTRL | Qt::Key_S) << false;
    QTest::newRow("mnuSaveAs") << "mnuSaveAs"
                               << "Save As..." << none << false;
    QTest::newRow("mnuExportCsv") << "mnuExportCsv"
                                  << "Export as CSV..." << none << false;
    QTest::newRow("mnuPrint") << "mnuPrint"
                              << "&Print Data" << none << false;
    QTest::newRow("mnuPrintPlot") << "mnuPrintPlot"
                                  << "&Print Plot" << none << false;
    QTest::newRow("mnuExit") << "mnuExit"
                             << "E&xit" << QKeySequence(Qt::CTRL | Qt::Key_Q) << true;
    QTest::newRow("mnuSerialPort") << "mnuSerialPort"
                                   << "Serial Port" << none << true;
    QTest::newRow("mnuSerialSetup") << "mnuSerialSetup"
                                    << "Setup Baud Rate and Port..." << none << true;
    QTest::newRow("mnuSerialTest") << "mnuSerialTest"
                                   << "Test Communications..." << none << true;
    QTest::newRow("mnuCheck") << "mnuCheck"
                              << "Check Drift" << none << true;
    QTest::newRow("mnuNumberFormat") << "mnuNumberFormat"
                                     << "Change Number Format" << none << true;
    QTest::newRow("mnuHelp") << "mnuHelp"
                             << "Help" << none << true;
    QTest::newRow("mnuGuide") << "mnuGuide"
                              << "Ferrodex Guide" << QKeySequence(Qt::Key_F1) << true;
    QTest::newRow("mnuAbout") << "mnuAbout"
                              << "About Ferrodex..." << none << true;
}

void MainWindowTest::menuItems()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, enabled);
    QAction *action = m_main->menuItem(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
    QCOMPARE(action->isEnabled(), enabled);
}

void MainWindowTest::sensorItemsInOrder()
{
    const QStringList codes = { "QM5D", "QM5L", "QM5S", "QM5T", "QM5F", "QM5W" };
    const QStringList captions = { "QM5D Dual Frequency Sensor...", "QM5L Core Logging Sensor...",
        "QM5S Surface Scanning Sensor...", "QM5T Single Sample Sensor...",
        "QM5F Single Frequency Sensor...", "QM5W Down-hole Probe..." };
    // Both submenus list the six sensors in the same order with the same captions; only the object
    // names differ.
    for (const char *menuName : { "mnuNew", "mnuCheck" }) {
        QMenu *menu = m_main->menuItem(QString::fromLatin1(menuName))->menu();
        QVERIFY(menu);
        QStringList names, texts;
        for (QAction *a : menu->actions()) {
            names.append(a->objectName());
            texts.append(a->text());
        }
        // New names items "mnu" + code ("mnuQM5T"), Check Drift names them "mnuDrift" + code
        // ("mnuDriftQM5T").
        const QString prefix = QLatin1String(menuName) == QLatin1String("mnuNew")
            ? QStringLiteral("mnu")
            : QStringLiteral("mnuDrift");
        QStringList expectedNames;
        for (const QString &code : codes)
            expectedNames.append(prefix + code);
        QCOMPARE(names, expectedNames);
        QCOMPARE(texts, captions);
    }
}

void MainWindowTest::menuStateFollowsDataSet()
{
    QCOMPARE(menuRow(), QStringLiteral("enabled|disabled|disabled|disabled"));

    // Answers the connect prompt; the opener then shows the fake setup, which locks the menus.
    m_prompter->answer(PromptAnswer::Ok);
    trigger("mnuQM5L");
    QCOMPARE(m_opened, QStringList({ "setup QM5L" }));
    QCOMPARE(menuRow(), QStringLiteral("disabled|enabled|disabled|disabled"));

    // What the setup's OK would do: store the sensor, hide the dialog and open the measurement
    // window.
    m_state.ActiveSensor = QStringLiteral("QM5L");
    m_setup->hide();
    m_measurement = new FakeMeasurementWindow(*m_main, m_closed);
    m_measurement->show();
    QCOMPARE(menuRow(), QStringLiteral("disabled|enabled|enabled|enabled"));
    // The measurement window was registered after the setup dialog, so it comes second.
    QCOMPARE(m_main->openWindows(), QList<QWidget *>({ m_setup.data(), m_measurement.data() }));

    // The measurement window closes by itself: the data set ends.
    m_state.DataSaved = true;
    // Values the end of a data set must reset; DataSaved is true, so closing asks no question and
    // the prompter needs no answer.
    m_state.DataFilePath = QStringLiteral("/data/core.sus");
    m_state.UncorrectedReadings = true;
    m_main->setInstructions(QStringLiteral("Measurement completed"));
    QVERIFY(m_measurement->close());
    // Close stays enabled because the setup has not ended yet.
    QCOMPARE(menuRow(), QStringLiteral("disabled|enabled|disabled|disabled"));
    QVERIFY(m_state.ActiveSensor.isEmpty());
    QVERIFY(m_state.DataFilePath.isEmpty());
    QVERIFY(m_state.DataSaved);
    QVERIFY(!m_state.UncorrectedReadings);
    QVERIFY(m_main->instructions().isEmpty());
    QCOMPARE(m_main->openWindows(), QList<QWidget *>({ m_setup.data() }));

    // Then the setup dialog closes: the menus are back at their start.
    m_state.ActiveSensor = QStringLiteral("QM5L");
    // Set again, now with unsaved data, to show that the setup's close resets them without asking.
    m_state.DataFilePath = QStringLiteral("/data/core.sus");
    m_state.DataSaved = false;
    m_state.UncorrectedReadings = true;
    m_main->setInstructions(QStringLiteral("Setup"));
    QVERIFY(m_setup->close());
    QCOMPARE(menuRow(), QStringLiteral("enabled|disabled|disabled|disabled"));
    QVERIFY(m_state.ActiveSensor.isEmpty());
    QVERIFY(m_state.DataFilePath.isEmpty());
    QVERIFY(m_state.DataSaved);
    QVERIFY(!m_state.UncorrectedReadings);
    QVERIFY(m_main->instructions().isEmpty());
    QVERIFY(m_main->openWindows().isEmpty());
    // The measurement window closed first, then the setup dialog.
    QCOMPARE(m_closed, QStringList({ "measurement", "setup" }));
    // Deletes both closed fakes so cleanup() finds the pointers null.
    processDeferredDeletes();
}

void MainWindowTest::operationChangesOnlyItsColumns_data()
{
    // Each operation is run from both ends; a column whose expected value differs between the two
    // rows is one the operation leaves as it found it.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("fromAllEnabled");
    QTest::addColumn<QString>("fromAllDisabled");
    // For example, LockMenusForDataSet: start items go off and Close goes on in both rows, while
    // the data columns keep their starting state.
    QTest::newRow("LockMenusForDataSet") << "LockMenusForDataSet"
                                         << "disabled|enabled|enabled|enabled"
                                         << "disabled|enabled|disabled|disabled";
    QTest::newRow("EnableDataMenus") << "EnableDataMenus"
                                     << "enabled|enabled|enabled|enabled"
                                     << "disabled|disabled|enabled|enabled";
    QTest::newRow("EndDataSet") << "EndDataSet"
                                << "enabled|enabled|disabled|disabled"
                                << "disabled|disabled|disabled|disabled";
    QTest::newRow("EndSetup") << "EndSetup"
                              << "enabled|disabled|enabled|enabled"
                              << "enabled|disabled|disabled|disabled";
    QTest::newRow("holdDataSetForRun") << "holdDataSetForRun"
                                       << "enabled|disabled|disabled|disabled"
                                       << "disabled|disabled|disabled|disabled";
}

void MainWindowTest::operationChangesOnlyItsColumns()
{
    QFETCH(QString, operation);
    QFETCH(QString, fromAllEnabled);
    QFETCH(QString, fromAllDisabled);
    // The nine items of the four columns; the always-enabled items stay out so menuRow never reads
    // "broken".
    const char *const all[] = { "mnuOpen", "mnuNew", "mnuSerialPort", "mnuCheck", "mnuClose",
        "mnuSave", "mnuSaveAs", "mnuPrint", "mnuPrintPlot" };
    for (bool start : { true, false }) {
        for (const char *name : all)
            m_main->menuItem(QString::fromLatin1(name))->setEnabled(start);
        // A sensor with a printed plot, so EnableDataMenus from all disabled also turns Print Plot
        // on.
        m_state.ActiveSensor = QStringLiteral("QM5L");
        if (operation == QLatin1String("LockMenusForDataSet"))
            m_main->LockMenusForDataSet();
        else if (operation == QLatin1String("EnableDataMenus"))
            m_main->EnableDataMenus();
        else if (operation == QLatin1String("EndDataSet"))
            m_main->EndDataSet();
        else if (operation == QLatin1String("holdDataSetForRun"))
            m_main->holdDataSetForRun(true);
        else
            m_main->EndSetup();
        QCOMPARE(menuRow(), start ? fromAllEnabled : fromAllDisabled);
    }
}

void MainWindowTest::printPlotPerSensor_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("activeSensor");
    QTest::addColumn<bool>("printPlot");
    // QM5L, QM5S, QM5W and both drift tests have a printed plot; QM5D, QM5T and QM5F have the
    // batch plot window instead.
    QTest::newRow("QM5D") << "mnuQM5D"
                          << "QM5D" << false;
    QTest::newRow("QM5L") << "mnuQM5L"
                          << "QM5L" << true;
    QTest::newRow("QM5S") << "mnuQM5S"
                          << "QM5S" << true;
    QTest::newRow("QM5T") << "mnuQM5T"
                          << "QM5T" << false;
    QTest::newRow("QM5F") << "mnuQM5F"
                          << "QM5F" << false;
    QTest::newRow("QM5W") << "mnuQM5W"
                          << "QM5W" << true;
    QTest::newRow("drift test QM5T") << "mnuDriftQM5T"
                                     << "DriftTest - QM5T" << true;
    QTest::newRow("drift test QM5D") << "mnuDriftQM5D"
                                     << "DriftTest - QM5D" << true;
}

void MainWindowTest::printPlotPerSensor()
{
    QFETCH(QString, menuItem);
    QFETCH(QString, activeSensor);
    QFETCH(bool, printPlot);
    openDataSet(menuItem);
    QCOMPARE(m_state.ActiveSensor, activeSensor);
    QCOMPARE(menuRow(),
        QStringLiteral("disabled|enabled|enabled|")
            + (printPlot ? QStringLiteral("enabled") : QStringLiteral("disabled")));
    // The batches without a printed plot have the plot window instead.
    QAction *batchPlot = m_main->menuItem(QStringLiteral("mnuBatchPlot"));
    // Show Batch Plot is on exactly when Print Plot is off.
    QCOMPARE(batchPlot->isEnabled(), !printPlot);
    m_main->EndDataSet();
    // Ending the data set turns Show Batch Plot off for every sensor.
    QVERIFY(!batchPlot->isEnabled());
}

// The rules behind the window's menu state, for every stage of a data set: none,
// its setup, its data shown, closed through its window before its setup ended.
void MainWindowTest::dataSetMenuRules_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("dataShown");
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<bool>("runHolds");
    QTest::addColumn<DataSetMenus>("expected");
    // start items, Close, Save/Print, Print Plot, Show Batch Plot
    const auto menus
        = [](bool start, bool close, bool saveAndPrint, bool printPlot, bool batchPlot) {
              // Field order follows the comment above: start items, Close, Save/Print, Print Plot,
              // Show Batch Plot.
              return DataSetMenus { start, close, saveAndPrint, printPlot, batchPlot };
          };
    QTest::newRow("no data set") << false << false << QString() << false
                                 << menus(true, false, false, false, false);
    QTest::newRow("QM5L setup") << true << false << "QM5L" << false
                                << menus(false, true, false, false, false);
    QTest::newRow("QM5L shown") << true << true << "QM5L" << false
                                << menus(false, true, true, true, false);
    QTest::newRow("QM5W shown") << true << true << "QM5W" << false
                                << menus(false, true, true, true, false);
    QTest::newRow("drift test shown")
        << true << true << "DriftTest - QM5T" << false << menus(false, true, true, true, false);
    // The three batch sensors swap Print Plot for Show Batch Plot once their data is shown.
    for (const char *batch : { "QM5T", "QM5D", "QM5F" })
        QTest::newRow(qPrintable(QStringLiteral("%1 shown").arg(QLatin1String(batch))))
            << true << true << QString::fromLatin1(batch) << false
            << menus(false, true, true, false, true);
    QTest::newRow("QM5D setup") << true << false << "QM5D" << false
                                << menus(false, true, false, false, false);
    QTest::newRow("closed, setup not ended")
        << true << false << "QM5S" << false << menus(false, true, false, false, false);
    // A drift-test run holds its data set: nothing closes, saves or prints it.
    QTest::newRow("drift test running")
        << true << true << "DriftTest - QM5T" << true << menus(false, false, false, false, false);
    QTest::newRow("drift test running, nothing shown yet")
        << true << false << "DriftTest - QM5L" << true << menus(false, false, false, false, false);
}

void MainWindowTest::dataSetMenuRules()
{
    QFETCH(bool, locked);
    QFETCH(bool, dataShown);
    QFETCH(QString, sensor);
    QFETCH(bool, runHolds);
    QFETCH(DataSetMenus, expected);
    // A pure function of the four inputs, checked here without any window.
    const DataSetMenus menus = dataSetMenusFor(locked, dataShown, sensor, runHolds);
    QCOMPARE(menus.startItems, expected.startItems);
    QCOMPARE(menus.close, expected.close);
    QCOMPARE(menus.saveAndPrint, expected.saveAndPrint);
    QCOMPARE(menus.printPlot, expected.printPlot);
    QCOMPARE(menus.batchPlot, expected.batchPlot);
}

void MainWindowTest::connectPromptTexts_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // COM3's device as it is unless the user changes it.
    const QString standard = AppState().ComDevice3;
    QTest::newRow("New Data File") << "mnuQM5T" << standard << "Warning"
                                   << "Connect QM5 meter to port COM3 and switch meter on.";
    QTest::newRow("Check Drift") << "mnuDriftQM5W" << standard << "Communications"
                                 << "Connect QM5 meter to port COM3 and switch meter on.";
    // The Test Communications text ends without a full stop, unlike the other two.
    QTest::newRow("Test Communications") << "mnuSerialTest" << standard << "Communications Test"
                                         << "Connect QM5 meter to port COM3 and switch meter on";
    // A device the user chose for COM3 is the port the meter goes on.
    QTest::newRow("New Data File, chosen device")
        << "mnuQM5T"
        << "/dev/ttyUSB0"
        << "Warning"
        << "Connect QM5 meter to port /dev/ttyUSB0 and switch meter on.";
    QTest::newRow("Check Drift, chosen device")
        << "mnuDriftQM5W"
        << "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"
        << "Communications"
        << "Connect QM5 meter to port /dev/serial/by-id/usb-FTDI_FT232R-if00-port0 and switch "
           "meter on.";
    QTest::newRow("Test Communications, chosen device")
        << "mnuSerialTest"
        << "/dev/ttyUSB0"
        << "Communications Test"
        << "Connect QM5 meter to port /dev/ttyUSB0 and switch meter on";
    QTest::newRow("device named as the port")
        << "mnuQM5T"
        << "COM3"
        << "Warning"
        << "Connect QM5 meter to port COM3 and switch meter on.";
    QTest::newRow("another COM port") << "mnuQM5T"
                                      << "COM7"
                                      << "Warning"
                                      << "Connect QM5 meter to port COM7 and switch meter on.";
    // An empty device falls back to the port's name.
    QTest::newRow("no device") << "mnuQM5T"
                               << ""
                               << "Warning"
                               << "Connect QM5 meter to port COM3 and switch meter on.";
}

void MainWindowTest::connectPromptTexts()
{
    QFETCH(QString, menuItem);
    QFETCH(QString, device);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // Selects port 3, so the prompt names ComDevice3 or, failing a device, "COM3".
    m_state.Com = 3;
    m_state.ComDevice3 = device;
    // Cancel keeps anything from opening, so this test sees exactly one prompt and leaves no
    // window behind.
    m_prompter->answer(PromptAnswer::Cancel);
    trigger(qPrintable(menuItem));
    QCOMPARE(m_prompter->asked.size(), 1);
    const Prompt &prompt = m_prompter->asked.first();
    QCOMPARE(prompt.title, title);
    QCOMPARE(prompt.text, text);
    // OK and Cancel, with OK as the default button.
    QCOMPARE(prompt.buttons, PromptButtons::OkCancel);
    QCOMPARE(prompt.defaultButton, PromptAnswer::Ok);
}

void MainWindowTest::cancelInConnectPromptOpensNothing_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::newRow("New Data File") << "mnuQM5D";
    QTest::newRow("Check Drift") << "mnuDriftQM5L";
    QTest::newRow("Test Communications") << "mnuSerialTest";
}

void MainWindowTest::cancelInConnectPromptOpensNothing()
{
    QFETCH(QString, menuItem);
    int commands = 0;
    // Test Communications runs a command, while the other two items go through the openers into
    // m_opened.
    m_main->setCommand(Command::SerialTest, [&] { ++commands; });
    const QString before = menuRow();
    m_prompter->answer(PromptAnswer::Cancel);
    trigger(qPrintable(menuItem));
    QCOMPARE(m_prompter->asked.size(), 1);
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(commands, 0);
    QVERIFY(m_main->openWindows().isEmpty());
    QCOMPARE(menuRow(), before);
    QVERIFY(m_state.ActiveSensor.isEmpty());

    // OK runs what Cancel held back.
    m_prompter->answer(PromptAnswer::Ok);
    trigger(qPrintable(menuItem));
    // Exactly one of the two runs: the opener for the sensor items or the command for Test
    // Communications.
    QCOMPARE(m_opened.size() + commands, 1);
    // Only the sensor items leave a setup dialog; closing it and delivering its deferred delete
    // clears m_setup before cleanup().
    if (m_setup)
        m_setup->close();
    processDeferredDeletes();
}

void MainWindowTest::commandsWithoutPromptRunAtOnce_data()
{
    QTest::addColumn<Command>("command");
    // Test Communications is left out: it asks the connect prompt first.
    for (Command command : { Command::Open, Command::Save, Command::SaveAs, Command::ExportCsv,
             Command::PrintData, Command::PrintPlot, Command::ExportDataPdf, Command::ExportPlotPdf,
             Command::BatchPlot, Command::SerialSetup })
        QTest::newRow(qPrintable(commandName(command))) << command;
}

void MainWindowTest::commandsWithoutPromptRunAtOnce()
{
    QFETCH(Command, command);
    QStringList ran;
    // Every command gets a recorder, so an item wired to the wrong command shows up as the wrong
    // name in `ran`.
    for (Command each : AllCommands) {
        const QString name = commandName(each);
        m_main->setCommand(each, [&ran, name] { ran.append(name); });
    }
    // The item by its command is the item by its name.
    QAction *item = m_main->action(command);
    QVERIFY(item);
    QCOMPARE(m_main->menuItem(commandName(command)), item);
    QCOMPARE(item->objectName(), commandName(command));
    // Many of these items start disabled, and QAction::trigger does nothing on a disabled action.
    item->setEnabled(true);
    item->trigger();
    QCOMPARE(ran, QStringList({ commandName(command) }));
    QVERIFY(m_prompter->asked.isEmpty());
}

// Every command has its item, found by its object name too, and no two share one.
void MainWindowTest::everyCommandHasItsItem()
{
    QSet<QAction *> items;
    for (Command command : AllCommands) {
        QAction *item = m_main->action(command);
        QVERIFY2(item, qPrintable(commandName(command)));
        QCOMPARE(m_main->menuItem(commandName(command)), item);
        QCOMPARE(item->objectName(), commandName(command));
        items.insert(item);
    }
    // One action per command: a shared action would make the set smaller than the list.
    QCOMPARE(items.size(), int(std::size(AllCommands)));
}

void MainWindowTest::closeAnsweringNoKeepsDataSet()
{
    openDataSet(QStringLiteral("mnuQM5L"));
    m_state.DataSaved = false;
    const QString dataSetRow = menuRow();
    QCOMPARE(dataSetRow, QStringLiteral("disabled|enabled|enabled|enabled"));

    m_prompter->answer(PromptAnswer::No);
    trigger("mnuClose");
    // openDataSet's connect prompt is the first entry, the unsaved-data question the second.
    QCOMPARE(m_prompter->asked.size(), 2); // the connect prompt, then the question
    const Prompt &prompt = m_prompter->asked.last();
    QCOMPARE(prompt.title, QStringLiteral("Warning"));
    QCOMPARE(prompt.text,
        QStringLiteral("You have unsaved data.\n\nAre you sure you want to "
                       "close this and lose all unsaved changes?"));
    QCOMPARE(prompt.buttons, PromptButtons::YesNo);
    QCOMPARE(prompt.defaultButton, PromptAnswer::No);

    // Any close that had gone through would have deleted its window here; both pointers still
    // being set shows none did.
    processDeferredDeletes();
    QVERIFY(m_measurement);
    QVERIFY(m_setup);
    QVERIFY(m_measurement->isVisible());
    QVERIFY(m_closed.isEmpty());
    // The main window records that this Close was called off.
    QVERIFY(m_main->closeCancelled());
    QVERIFY(!m_state.DataSaved);
    QCOMPARE(m_state.ActiveSensor, QStringLiteral("QM5L"));
    QCOMPARE(menuRow(), dataSetRow);
    QCOMPARE(m_main->openWindows().size(), 2);

    // A second Close starts afresh and may end it all.
    m_prompter->answer(PromptAnswer::Yes);
    trigger("mnuClose");
    QCOMPARE(m_closed, QStringList({ "measurement", "setup" }));
    processDeferredDeletes();
}

void MainWindowTest::closeAnsweringYesEndsDataSet()
{
    openDataSet(QStringLiteral("mnuQM5T"));
    m_state.DataSaved = false;
    m_prompter->answer(PromptAnswer::Yes);
    trigger("mnuClose");
    QCOMPARE(m_prompter->asked.size(), 2); // the connect prompt, then the question
    // Newest first: the measurement window, then its hidden setup dialog.
    QCOMPARE(m_closed, QStringList({ "measurement", "setup" }));
    QVERIFY(!m_main->closeCancelled());
    QCOMPARE(menuRow(), QStringLiteral("enabled|disabled|disabled|disabled"));
    QVERIFY(m_state.ActiveSensor.isEmpty());
    QVERIFY(m_state.DataSaved);
    QVERIFY(m_main->openWindows().isEmpty());
    processDeferredDeletes();
    QVERIFY(!m_measurement);
    QVERIFY(!m_setup);
}

void MainWindowTest::closeSavedDataSetAsksNothing()
{
    openDataSet(QStringLiteral("mnuQM5D"));
    trigger("mnuClose");
    // With the data saved, Close asks nothing, so no answer is queued for it.
    QCOMPARE(m_prompter->asked.size(), 1); // only the connect prompt
    QCOMPARE(m_closed, QStringList({ "measurement", "setup" }));
    QCOMPARE(menuRow(), QStringLiteral("enabled|disabled|disabled|disabled"));
    processDeferredDeletes();
}

void MainWindowTest::closeFromMeasurementWindowReturnsFocus_data()
{
    QTest::addColumn<bool>("answerYes");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void MainWindowTest::closeFromMeasurementWindowReturnsFocus()
{
    QFETCH(bool, answerYes);
    // Shown so that the window system can make it the active window.
    m_main->show();
    openDataSet(QStringLiteral("mnuQM5S"));
    m_state.DataSaved = false;
    // Activation is delivered as a window-system event: one pass of the event
    // loop hands it over.
    m_main->activateWindow();
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), m_main.get());
    m_prompter->answer(answerYes ? PromptAnswer::Yes : PromptAnswer::No);
    // The measurement window's own Close button.
    m_main->CloseAllWindows(m_measurement);
    QCoreApplication::processEvents();
    if (answerYes) {
        QVERIFY(!m_measurement || !m_measurement->isVisible());
        QCOMPARE(QApplication::activeWindow(), m_main.get());
    } else {
        QCOMPARE(QApplication::activeWindow(), m_measurement.data());
        // Ends the data set so cleanup() finds no fake window left.
        m_prompter->answer(PromptAnswer::Yes);
        m_main->CloseAllWindows();
    }
    processDeferredDeletes();
}

void MainWindowTest::windowClosedByItselfIsNotClosedAgain()
{
    openDataSet(QStringLiteral("mnuQM5W"));
    // The window closes (its frame) and waits for its deferred deletion.
    QVERIFY(m_measurement->close());
    QVERIFY(m_measurement);
    // Already unregistered, so the main window no longer counts it as open.
    QCOMPARE(m_main->openWindows(), QList<QWidget *>({ m_setup.data() }));
    trigger("mnuClose");
    // "measurement" appears once: Close did not close the closed window again.
    QCOMPARE(m_closed, QStringList({ "measurement", "setup" }));
    processDeferredDeletes();
}

void MainWindowTest::exitAsksAboutUnsavedDataThenSavesEveryKey()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Ferrodex.ini"));
    // The INI file lives in a temporary directory that is removed at the end of the test.
    useIniStore(ini);
    openDataSet(QStringLiteral("mnuQM5T"));
    m_state.DataSaved = false;
    // Non-default values, so the written file shows the current state rather than the defaults.
    m_state.QM5TRange = 0.1f;
    m_state.DecimalSeparatorScreen = QStringLiteral(",");
    m_state.Com = 4;
    const Prompt unsaved { QStringLiteral("Warning"),
        QStringLiteral("You have unsaved data.\n\nAre you sure you want to close this and lose "
                       "all unsaved changes?"),
        PromptButtons::YesNo, PromptAnswer::No };
    // Passed with each answer, so the prompter checks that the prompt answered is the unsaved-data
    // question.
    const auto isUnsaved = [unsaved](const Prompt &p) {
        QCOMPARE(p.title, unsaved.title);
        QCOMPARE(p.text, unsaved.text);
        QCOMPARE(p.buttons, unsaved.buttons);
        QCOMPARE(p.defaultButton, unsaved.defaultButton);
    };

    // No: nothing ends, nothing is written.
    m_prompter->answer(PromptAnswer::No, isUnsaved);
    trigger("mnuExit");
    QCOMPARE(m_quits, 0);
    // On No nothing is written; a key that was never written reads back empty, which also differs
    // from "4".
    QVERIFY(startupSection(ini).value(QStringLiteral("Com")) != QLatin1String("4"));
    QCOMPARE(m_main->openWindows().size(), 2);
    QVERIFY(!m_state.DataSaved);

    m_prompter->answer(PromptAnswer::Yes, isUnsaved);
    trigger("mnuExit");
    QCOMPARE(m_quits, 1);
    QCOMPARE(m_prompter->asked.size(), 3); // the connect prompt and the two questions
    // Any busy pointer set during the save has been restored by the time Exit returns.
    QCOMPARE(m_busy.depth, 0);
    const QMap<QString, QString> saved = startupSection(ini);
    // Every key of the table, the 47 of the first start among them.
    QCOMPARE(saved.size(), int(settingKeys().size() + portDeviceKeys().size()));
    for (const auto &entry : defaultTexts())
        QVERIFY2(saved.contains(entry.first), qPrintable(entry.first));
    // The float 0.1f is written as "0.1".
    QCOMPARE(saved.value(QStringLiteral("QM5TRange")), QStringLiteral("0.1"));
    QCOMPARE(saved.value(QStringLiteral("Com")), QStringLiteral("4"));
    QCOMPARE(saved.value(QStringLiteral("AvgConfirm")), QStringLiteral("True"));
    // The unsaved data set was given up at the question.
    m_main.reset();
    QVERIFY(!m_measurement);
    QVERIFY(!m_setup);
}

void MainWindowTest::ctrlQWritesDefaultsOnFirstStart()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Ferrodex.ini"));
    useIniStore(ini);
    m_main->show();
    // Ctrl+Q reaches the menu shortcut only while the main window is active.
    m_main->activateWindow();
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), m_main.get());
    QTest::keyClick(m_main.get(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(m_quits, 1);
    const QMap<QString, QString> saved = startupSection(ini);
    for (const auto &[key, text] : defaultTexts())
        QCOMPARE(qPrintable(key + QLatin1Char('=') + saved.value(key, QStringLiteral("<none>"))),
            qPrintable(key + QLatin1Char('=') + text));
    QCOMPARE(defaultTexts().size(), 47);
}

void MainWindowTest::frameCloseAnsweringNoKeepsRunning()
{
    openDataSet(QStringLiteral("mnuQM5L"));
    m_state.DataSaved = false;
    m_main->show();
    m_prompter->answer(PromptAnswer::No);
    // close() returns false because the close event was ignored after the No.
    QVERIFY(!m_main->close());
    QVERIFY(m_main->isVisible());
    QCOMPARE(m_quits, 0);
    // Nothing reaches the store when quitting is called off.
    QVERIFY(m_memorySettings.values.isEmpty());
    QCOMPARE(m_main->openWindows().size(), 2);
    QCOMPARE(menuRow(), QStringLiteral("disabled|enabled|enabled|enabled"));
    // Destroys the window directly, taking the still-open fakes with it, so cleanup() finds them
    // gone.
    m_main.reset();
}

void MainWindowTest::frameCloseAnsweringYesSavesAndQuits()
{
    openDataSet(QStringLiteral("mnuQM5L"));
    m_state.DataSaved = false;
    m_main->show();
    m_prompter->answer(PromptAnswer::Yes);
    QVERIFY(m_main->close());
    QCOMPARE(m_quits, 1);
    QCOMPARE(m_closed, QStringList({ "measurement", "setup" }));
    // The same full set of keys as the INI test, here counted in the memory store.
    QCOMPARE(m_memorySettings.values.size(), int(settingKeys().size() + portDeviceKeys().size()));
    processDeferredDeletes();
}

void MainWindowTest::dialogsChangeNoMenuState_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<bool>("dataSetOpen");
    QTest::newRow("About, no data set") << "mnuAbout" << false;
    QTest::newRow("About, data set open") << "mnuAbout" << true;
    QTest::newRow("number format, no data set") << "mnuNumberFormat" << false;
    QTest::newRow("number format, data set open") << "mnuNumberFormat" << true;
}

void MainWindowTest::dialogsChangeNoMenuState()
{
    QFETCH(QString, menuItem);
    QFETCH(bool, dataSetOpen);
    if (dataSetOpen)
        openDataSet(QStringLiteral("mnuQM5L"));
    const QString before = menuRow();
    int shown = 0;
    // The real dialogs, shown without a nested event loop and closed by their
    // default (OK) and Escape buttons.
    m_main->setAboutOpener([&] {
        AboutBox box(m_main.get());
        QCOMPARE(box.windowTitle(), QStringLiteral("About Ferrodex"));
        QCOMPARE(box.findChild<QLabel *>(QStringLiteral("lblVersion"))->text(),
            QStringLiteral("Version 2.44 for Linux"));
        const Qt::WindowFlags flags = box.windowFlags();
        QVERIFY(!(flags
            & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
                | Qt::WindowMaximizeButtonHint)));
        bool bigName = false;
        for (QLabel *label : box.findChildren<QLabel *>())
            bigName = bigName
                || (label->text() == QLatin1String("Ferrodex") && label->font().bold()
                    && label->font().pointSize() == 18);
        QVERIFY(bigName);
        auto *ok = box.findChild<QPushButton *>(QStringLiteral("cmdOK"));
        QVERIFY(ok->isDefault());
        box.open();
        // Return activates the default button, cmdOK, and closes the box as accepted.
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.result(), int(QDialog::Accepted));
        QVERIFY(!box.isVisible());
        ++shown;
    });
    m_main->setNumberFormatOpener([&] {
        NumberFormatDialog dialog(m_state, m_main.get());
        dialog.open();
        // Button 1 is the comma (numberFormatDialogOkAndCancel maps ids 0 and 1 to "." and ",");
        // Escape must throw this choice away.
        dialog.group(QStringLiteral("radPrint"))->button(1)->click();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        ++shown;
    });
    trigger(qPrintable(menuItem));
    QCOMPARE(shown, 1);
    QCOMPARE(menuRow(), before);
    // Still "." in both cases, so neither dialog touched the print separator.
    QCOMPARE(m_state.DecimalSeparatorPrint, QStringLiteral("."));
    if (dataSetOpen) {
        QCOMPARE(m_state.ActiveSensor, QStringLiteral("QM5L"));
        // The data is saved, so Close asks nothing and ends the data set before cleanup().
        trigger("mnuClose");
        processDeferredDeletes();
    }
}

void MainWindowTest::numberFormatDialogOkAndCancel_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("byKey");
    QTest::newRow("OK") << true << false;
    QTest::newRow("Enter") << true << true;
    QTest::newRow("Cancel") << false << false;
    QTest::newRow("Escape") << false << true;
}

void MainWindowTest::numberFormatDialogOkAndCancel()
{
    QFETCH(bool, accept);
    QFETCH(bool, byKey);
    // Alternating separators, so every group starts on a different button from its neighbour.
    m_state.DecimalSeparatorScreen = QStringLiteral(".");
    m_state.DecimalSeparatorPrint = QStringLiteral(",");
    m_state.DecimalSeparatorFileRead = QStringLiteral(".");
    m_state.DecimalSeparatorFileWrite = QStringLiteral(",");
    NumberFormatDialog dialog(m_state, m_main.get());
    dialog.open();
    const QStringList groups = { "radScreen", "radPrint", "radFileRead", "radFileWrite" };
    QList<int> opened;
    for (const QString &name : groups)
        opened.append(dialog.group(name)->checkedId());
    // Id 0 stands for "." and id 1 for ",".
    QCOMPARE(opened, QList<int>({ 0, 1, 0, 1 }));
    // Choose the other separator in every group.
    for (const QString &name : groups) {
        // 1 - id swaps 0 and 1, so every group ends up on the other separator.
        QAbstractButton *other = dialog.group(name)->button(1 - dialog.group(name)->checkedId());
        QTest::mouseClick(other, Qt::LeftButton);
    }
    if (byKey)
        QTest::keyClick(&dialog, accept ? Qt::Key_Return : Qt::Key_Escape);
    else
        QTest::mouseClick(dialog.findChild<QPushButton *>(
                              accept ? QStringLiteral("btnOK") : QStringLiteral("btnCancel")),
            Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(accept ? QDialog::Accepted : QDialog::Rejected));
    const QStringList now = { m_state.DecimalSeparatorScreen, m_state.DecimalSeparatorPrint,
        m_state.DecimalSeparatorFileRead, m_state.DecimalSeparatorFileWrite };
    // OK takes all four flipped choices; Cancel or Escape leaves all four as they were.
    QCOMPARE(
        now, accept ? QStringList({ ",", ".", ",", "." }) : QStringList({ ".", ",", ".", "," }));
    // The choice reaches the store only with the next save of all settings.
    QVERIFY(m_memorySettings.values.isEmpty());
}

void MainWindowTest::dialogsAreOwnedByMainWindow_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("About") << QStringLiteral("mnuAbout") << QStringLiteral("frmAbout");
    QTest::newRow("number format")
        << QStringLiteral("mnuNumberFormat") << QStringLiteral("frmNumberFormat");
}

void MainWindowTest::dialogsAreOwnedByMainWindow()
{
    QFETCH(QString, menuItem);
    QFETCH(QString, dialog);
    m_main->show();
    bool seen = false;
    // A zero timer fires once the dialog's modal loop runs, so the dialog can be found as the
    // active modal widget.
    QTimer::singleShot(0, m_main.get(), [&] {
        auto *shown = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(shown);
        QCOMPARE(shown->objectName(), dialog);
        verifyOwnedDialog(*shown, *m_main);
        seen = true;
        // Rejecting ends the modal loop and lets trigger() return; `seen` shows the checks ran
        // before it did.
        shown->reject();
    });
    trigger(qPrintable(menuItem));
    QVERIFY(seen);
}

void MainWindowTest::statusLineReplacesText()
{
    auto *label = m_main->findChild<QLabel *>(QStringLiteral("Instructions"));
    m_main->setInstructions(QStringLiteral("Waiting 1.5 s for QM5 meter to zero"));
    QCOMPARE(label->text(), QStringLiteral("Waiting 1.5 s for QM5 meter to zero"));
    m_main->setInstructions(QStringLiteral("Done"));
    QCOMPARE(m_main->instructions(), QStringLiteral("Done"));
    m_main->setInstructions(QString());
    QVERIFY(label->text().isEmpty());
    // The meter trace is kept but never shown.
    m_main->setPortOut(QStringLiteral("MR"));
    m_main->setPortIn(QStringLiteral("  12.3"));
    QCOMPARE(m_main->portOut(), QStringLiteral("MR"));
    QCOMPARE(m_main->portIn(), QStringLiteral("  12.3"));
    QVERIFY(label->text().isEmpty());
}

void MainWindowTest::progressLevels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("blocks");
    QTest::newRow("idle") << 0 << 0;
    QTest::newRow("1") << 1 << 1;
    // Levels 10 to 100 light level / 10 + 1 blocks: 10 gives 2, 100 gives 11.
    for (int level = 10; level <= 100; level += 10)
        QTest::newRow(qPrintable(QString::number(level))) << level << level / 10 + 1;
    // 5 and 110 are not levels and light no block.
    QTest::newRow("not a level") << 5 << 0;
    QTest::newRow("above 100") << 110 << 0;
}

void MainWindowTest::progressLevels()
{
    QFETCH(int, level);
    QFETCH(int, blocks);
    QCOMPARE(ProgressIndicator::blocksForLevel(level), blocks);
    m_main->setProgressLevel(level);
    QCOMPARE(m_main->progressLevel(), level);
    auto *bar = m_main->findChild<ProgressIndicator *>();
    QVERIFY(bar);
    // Fixed at 179 by 15 pixels whatever the level.
    QCOMPARE(bar->size(), QSize(179, 15));

    // Count the red blocks painted along the middle row of the bar.
    QImage image(bar->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    bar->render(&image);
    const int y = image.height() / 2;
    int painted = 0;
    bool inBlock = false;
    bool anyBlack = false;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // Pixels count as red above 150 red with green and blue below 80.
        const bool red = c.red() > 150 && c.green() < 80 && c.blue() < 80;
        anyBlack = anyBlack || (c.red() < 60 && c.green() < 60 && c.blue() < 60);
        // Each run of red pixels counts once, so adjacent blocks must be separated by at least one
        // pixel that is not red.
        if (red && !inBlock)
            ++painted;
        inBlock = red;
    }
    QCOMPARE(painted, blocks);
    // The frame shows with the blocks; idle shows nothing at all.
    QCOMPARE(anyBlack, blocks > 0);
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
