/*
 * Builds the main window: a menu bar, a fixed-size picture area and a status panel that shows
 * instruction text and a progress indicator. Menu items reach their work in three ways: handlers
 * set from outside with setCommand, setSetupOpener, setFileOpener and the drift-test openers, or
 * handlers of this class for Close, Exit, Test Communications, Number Format and About. Which
 * items are enabled is worked out by dataSetMenusFor from four flags: menus locked, data shown,
 * the active sensor and a run holding the data set. The windows the class opens are kept in a
 * registry, which CloseAllWindows walks newest first, asking each to close. The shared AppState
 * comes through the context, and it also backs the data-set session.
 */
#include "app/MainWindow.h"

#include "app/AboutBox.h"
#include "app/ActivityLog.h"
#include "app/AppState.h"
#include "app/GuideOpener.h"
#include "app/MenuRules.h"
#include "app/NumberFormatDialog.h"
#include "app/ProgressIndicator.h"
#include "app/Settings.h"
#include "app/WindowPlacement.h"
#include "datafile/DataFileFormat.h"
#include "dataset/DataSetSession.h"
#include "platform/Prompter.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A sensor code and its menu caption. The code is added to the object names "mnu"+code and
// "mnuDrift"+code, and it is the argument that newDataFile and checkDrift receive.
struct SensorItem {
    const char *code;
    const char *caption;
};
// One table feeds both the New Data File submenu and the Check Drift submenu, so its order is the
// item order in both.
const SensorItem SensorItems[] = {
    { "QM5D", "QM5D Dual Frequency Sensor..." },
    { "QM5L", "QM5L Core Logging Sensor..." },
    { "QM5S", "QM5S Surface Scanning Sensor..." },
    { "QM5T", "QM5T Single Sample Sensor..." },
    { "QM5F", "QM5F Single Frequency Sensor..." },
    { "QM5W", "QM5W Down-hole Probe..." },
};
} // namespace

// m_session is built on *context.state, so the context must carry a state. buildMenus must run
// before anything calls applyDataSetMenus, and buildContents must run before setInstructions,
// because that is where m_instructions is created.
MainWindow::MainWindow(const AppContext &context, QWidget *parent)
    : QMainWindow(parent)
    , m_context(context)
    , m_session(*context.state)
{
    // The session opens the windows of a loaded file through openDataSetWindows, which returns
    // false when no opener exists for the file's sensor.
    m_session.setWindowsOpener(
        [this](const DataFileContent &content) { return openDataSetWindows(content); });
    // exit(), not quit(): a widgets application's quit() first tries to close
    // every window and is ignored when one refuses, as a measurement window does
    // while its meter command runs. Exit ends the application whatever is open.
    m_quit = [] { QCoreApplication::exit(0); };
    m_context.status = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Kestrand Instruments Ferrodex"));
    // Can be minimised, not maximised.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    buildMenus();
    buildContents();
    centreOnFirstShow(this);
}

MainWindow::~MainWindow()
{
    // Exit leaves the data-set windows open; they go now, without questions, and
    // before this window's parts, since their destructors may still call it.
    m_exiting = true;
    // An entry whose window has already been deleted holds a null QPointer, and deleting null does
    // nothing.
    for (const RegisteredWindow &entry : m_windows)
        delete entry.window.data();
    m_windows.clear();
}

// Every item is stored in m_items under its object name so that menuItem(name) can find it; a
// second item with the same name replaces the first in the hash. An empty sequence leaves the item
// without a shortcut.
QAction *MainWindow::addItem(
    QMenu *menu, const QString &name, const QString &caption, const QKeySequence &shortcut)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    m_items.insert(name, action);
    return action;
}

// The command's entry in m_actions is what applyDataSetMenus and action() use. Nothing is
// connected to triggered here, so the caller must connect it.
QAction *MainWindow::addItem(
    QMenu *menu, Command command, const QString &caption, const QKeySequence &shortcut)
{
    QAction *action = addItem(menu, commandName(command), caption, shortcut);
    m_actions[command] = action;
    return action;
}

// Triggering runs whatever handler setCommand registered for the command at that moment, and does
// nothing if no handler is registered.
QAction *MainWindow::addExternalItem(
    QMenu *menu, Command command, const QString &caption, const QKeySequence &shortcut)
{
    QAction *action = addItem(menu, command, caption, shortcut);
    connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
    return action;
}

// The submenu's own menu action stands for the command, so disabling the command greys out the
// whole submenu.
void MainWindow::addMenuAction(QMenu *menu, Command command)
{
    menu->setObjectName(commandName(command));
    menu->menuAction()->setObjectName(commandName(command));
    m_items.insert(commandName(command), menu->menuAction());
    m_actions[command] = menu->menuAction();
}

void MainWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    m_newMenu = file->addMenu(QStringLiteral("&New Data File"));
    addMenuAction(m_newMenu, Command::NewDataFile);
    for (const SensorItem &item : SensorItems) {
        const QString code = QString::fromLatin1(item.code);
        QAction *a
            = addItem(m_newMenu, QStringLiteral("mnu") + code, QString::fromLatin1(item.caption));
        connect(a, &QAction::triggered, this, [this, code] { newDataFile(code); });
    }
    QAction *close = addItem(
        file, Command::Close, QStringLiteral("&Close"), QKeySequence(Qt::CTRL | Qt::Key_W));
    // No origin is passed, so the main window is the one activated afterwards, whether or not a
    // window refused to close.
    connect(close, &QAction::triggered, this, [this] { CloseAllWindows(); });
    addExternalItem(
        file, Command::Open, QStringLiteral("Open..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    file->addSeparator();
    QAction *save = addExternalItem(
        file, Command::Save, QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    addExternalItem(file, Command::SaveAs, QStringLiteral("Save As..."));
    // The export writes the data set's table, so it is available exactly when
    // saving is.
    QAction *exportCsv
        = addExternalItem(file, Command::ExportCsv, QStringLiteral("Export as CSV..."));
    // enabledChanged only fires when the state changes. This is consistent because both actions
    // start enabled, and from then on the export follows every change to Save.
    connect(save, &QAction::enabledChanged, exportCsv, &QAction::setEnabled);
    file->addSeparator();
    QAction *print = addExternalItem(file, Command::PrintData, QStringLiteral("&Print Data"));
    QAction *printPlot = addExternalItem(file, Command::PrintPlot, QStringLiteral("&Print Plot"));
    // The exports write the pages the printer gets, so they are available
    // exactly when printing is.
    QAction *exportPdf
        = addExternalItem(file, Command::ExportDataPdf, QStringLiteral("Export Data as PDF..."));
    connect(print, &QAction::enabledChanged, exportPdf, &QAction::setEnabled);
    QAction *exportPlotPdf
        = addExternalItem(file, Command::ExportPlotPdf, QStringLiteral("Export Plot as PDF..."));
    connect(printPlot, &QAction::enabledChanged, exportPlotPdf, &QAction::setEnabled);
    // The laboratory batches have no printed plot; they have a window with one.
    addExternalItem(file, Command::BatchPlot, QStringLiteral("Show Batch Plot..."),
        QKeySequence(Qt::CTRL | Qt::Key_B));
    file->addSeparator();
    QAction *exit
        = addItem(file, Command::Exit, QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Exit runs this class's own handler directly, not through runCommand, so setCommand cannot
    // replace it.
    connect(exit, &QAction::triggered, this, &MainWindow::exitApplication);

    m_serialMenu = menuBar()->addMenu(QStringLiteral("Serial Port"));
    addMenuAction(m_serialMenu, Command::SerialPort);
    addExternalItem(
        m_serialMenu, Command::SerialSetup, QStringLiteral("Setup Baud Rate and Port..."));
    QAction *test
        = addItem(m_serialMenu, Command::SerialTest, QStringLiteral("Test Communications..."));
    // Test Communications first asks the connect question in serialTest, and only then runs the
    // handler registered for SerialTest.
    connect(test, &QAction::triggered, this, &MainWindow::serialTest);

    m_checkMenu = menuBar()->addMenu(QStringLiteral("Check Drift"));
    addMenuAction(m_checkMenu, Command::CheckDrift);
    for (const SensorItem &item : SensorItems) {
        const QString code = QString::fromLatin1(item.code);
        QAction *a = addItem(
            m_checkMenu, QStringLiteral("mnuDrift") + code, QString::fromLatin1(item.caption));
        connect(a, &QAction::triggered, this, [this, code] { checkDrift(code); });
    }

    // Number Format is an action directly on the menu bar, not in a menu, so it is registered by
    // hand, because addItem needs a QMenu.
    QAction *numberFormat = menuBar()->addAction(QStringLiteral("Change Number Format"));
    numberFormat->setObjectName(commandName(Command::NumberFormat));
    m_items.insert(commandName(Command::NumberFormat), numberFormat);
    m_actions[Command::NumberFormat] = numberFormat;
    connect(numberFormat, &QAction::triggered, this, &MainWindow::showNumberFormat);

    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    addMenuAction(help, Command::Help);
    // The user's guide, at the page of the window F1 is pressed in (GuideOpener).
    auto *guideOpener = new GuideOpener(this);
    QAction *guide
        = addItem(help, Command::Guide, QStringLiteral("Ferrodex Guide"), QKeySequence(Qt::Key_F1));
    // Holding F1 down opens the guide once instead of repeating.
    guide->setAutoRepeat(false);
    connect(guide, &QAction::triggered, guideOpener, &GuideOpener::openForActiveWindow);
    QAction *about = addItem(help, Command::About, QStringLiteral("About Ferrodex..."));
    connect(about, &QAction::triggered, this, &MainWindow::showAbout);

    // Start state of the menus: no data set.
    applyDataSetMenus(SetupItems | DataItems);
}

void MainWindow::buildContents()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("MainContents"));
    central->setAutoFillBackground(true);
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, Qt::white);
    central->setPalette(pal);

    // Strata down the left edge, stretched to the height the logo leaves.
    auto *strip = new QLabel(central);
    strip->setObjectName(QStringLiteral("PictureStrip"));
    strip->setPixmap(MainArtwork::strip());
    strip->setScaledContents(true);
    strip->setFixedWidth(MainArtwork::strip().width());
    // The Ignored vertical policy, together with scaled contents, makes the strip fill its row at
    // whatever height the row has, not at the pixmap's own height.
    strip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    auto *logo = new QLabel(central);
    logo->setObjectName(QStringLiteral("Logo"));
    logo->setPixmap(MainArtwork::logo());
    auto *product = new QLabel(central);
    product->setObjectName(QStringLiteral("ProductPicture"));
    product->setPixmap(MainArtwork::product(1.5));

    auto *panel = new QFrame(central);
    panel->setObjectName(QStringLiteral("StatusPanel"));
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    QPalette panelPal = pal;
    // The grey set here is the frame's line colour; the instruction label gets its own palette
    // below.
    panelPal.setColor(QPalette::WindowText, QColor(150, 150, 150));
    panel->setPalette(panelPal);
    m_instructions = new QLabel(panel);
    m_instructions->setObjectName(QStringLiteral("Instructions"));
    m_instructions->setWordWrap(true);
    m_instructions->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Black text on white, whatever the panel's light-grey border colour.
    QPalette textPal = pal;
    textPal.setColor(QPalette::WindowText, Qt::black);
    m_instructions->setPalette(textPal);
    // The height is three text lines plus 2 pixels and never changes with the text. For example, a
    // line spacing of 16 gives 50 pixels; text beyond three lines has no room.
    m_instructions->setFixedHeight(3 * m_instructions->fontMetrics().lineSpacing() + 2);
    m_progress = new ProgressIndicator(panel);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(8, 6, 8, 6);
    panelLayout->setSpacing(4);
    panelLayout->addWidget(m_instructions);
    panelLayout->addWidget(m_progress, 0, Qt::AlignLeft);
    panel->setFixedWidth(440);

    // Row 0 holds the strip and the product picture, and row 1 holds the logo and the panel. Only
    // row 0 and column 1 stretch, so spare space goes to the product's cell, while the panel stays
    // at the bottom-right corner.
    auto *layout = new QGridLayout(central);
    // The left and top margins are 0 so the strip touches the window's edge.
    layout->setContentsMargins(0, 0, 12, 12);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(0);
    layout->addWidget(strip, 0, 0);
    layout->addWidget(logo, 1, 0, Qt::AlignLeft | Qt::AlignBottom);
    layout->addWidget(product, 0, 1, Qt::AlignCenter);
    layout->addWidget(panel, 1, 1, Qt::AlignRight | Qt::AlignBottom);
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(1, 1);
    setCentralWidget(central);
    // A fixed size: the window can be minimised, not maximised or resized. The
    // windows of a data set open where they leave the status panel at its foot
    // in sight (centreOnFirstShow).
    setFixedSize(720, 640);
}

// repaint() draws the text straight away instead of waiting for the event loop, so the new text is
// on screen even while a long command keeps the loop busy. The text is written to the activity log
// when a log exists.
void MainWindow::setInstructions(const QString &text)
{
    m_instructions->setText(text);
    m_instructions->repaint();
    if (m_context.log)
        m_context.log->append(QStringLiteral("status"), text);
}

QString MainWindow::instructions() const
{
    return m_instructions->text();
}

void MainWindow::setProgressLevel(int level)
{
    m_progress->setLevel(level);
}

int MainWindow::progressLevel() const
{
    return m_progress->level();
}

// The text is only stored and logged, not shown. setPortIn does the same for incoming text.
void MainWindow::setPortOut(const QString &text)
{
    m_portOut = text;
    if (m_context.log)
        m_context.log->append(QStringLiteral("portOut"), text);
}

void MainWindow::setPortIn(const QString &text)
{
    m_portIn = text;
    if (m_context.log)
        m_context.log->append(QStringLiteral("portIn"), text);
}

// The menu state is computed in full from the flags each time, but only the commands in the
// requested groups are touched. Close belongs to both Setup and Run, and the save and print items
// belong to both Data and Run. For example, holdDataSetForRun passes RunItems, which changes only
// Close, Save, Save As, Print Data and Print Plot. at() throws for a command that was never
// registered, and buildMenus registers all of these before its first call.
void MainWindow::applyDataSetMenus(MenuGroups groups)
{
    const DataSetMenus menus = dataSetMenusFor(
        m_menusLocked, m_dataShown, m_context.state->ActiveSensor, m_runHoldsDataSet);
    const auto set
        = [this](Command command, bool enabled) { m_actions.at(command)->setEnabled(enabled); };
    if (groups & SetupItems) {
        for (Command command :
            { Command::Open, Command::NewDataFile, Command::SerialPort, Command::CheckDrift })
            set(command, menus.startItems);
    }
    if (groups & (SetupItems | RunItems))
        set(Command::Close, menus.close);
    if (groups & (DataItems | RunItems)) {
        for (Command command : { Command::PrintData, Command::Save, Command::SaveAs })
            set(command, menus.saveAndPrint);
        set(Command::PrintPlot, menus.printPlot);
    }
    if (groups & DataItems)
        set(Command::BatchPlot, menus.batchPlot);
}

void MainWindow::holdDataSetForRun(bool held)
{
    m_runHoldsDataSet = held;
    applyDataSetMenus(RunItems);
}

void MainWindow::LockMenusForDataSet()
{
    m_menusLocked = true;
    applyDataSetMenus(SetupItems);
}

void MainWindow::EnableDataMenus()
{
    m_dataShown = true;
    applyDataSetMenus(DataItems);
}

// Clears the data flag and the shared state, then closes the session. The setup lock
// (m_menusLocked) is left as it is; EndSetup releases it.
void MainWindow::EndDataSet()
{
    m_dataShown = false;
    applyDataSetMenus(DataItems);
    setInstructions(QString());
    AppState &state = *m_context.state;
    state.ActiveSensor.clear();
    state.DataFilePath.clear();
    state.DataSaved = true;
    state.UncorrectedReadings = false;
    m_session.close();
}

void MainWindow::dataSetChanged()
{
    m_session.markChanged();
}

void MainWindow::setDataSetWindow(DataSetWindow *window)
{
    if (window)
        m_session.open(window);
    else
        m_session.forgetWindow();
}

DataSetWindow *MainWindow::dataSetWindow() const
{
    return m_session.window();
}

// Same reset of the shared state as EndDataSet, but it releases the setup lock instead, and it
// leaves the session and m_dataShown untouched.
void MainWindow::EndSetup()
{
    m_menusLocked = false;
    applyDataSetMenus(SetupItems);
    setInstructions(QString());
    AppState &state = *m_context.state;
    state.ActiveSensor.clear();
    state.DataFilePath.clear();
    state.DataSaved = true;
    state.UncorrectedReadings = false;
}

// An entry counts as open while its window exists and, if the window had WA_DeleteOnClose when it
// was registered, while it still has that attribute. A window registered without the attribute
// counts as open for as long as it exists.
bool MainWindow::RegisteredWindow::isOpen() const
{
    return window && (!deleteOnClose || window->testAttribute(Qt::WA_DeleteOnClose));
}

// Entries for deleted windows are removed first. After that, a window already in the list is not
// added a second time, and a null window is ignored. The delete-on-close flag is recorded as it
// stands at registration.
void MainWindow::registerWindow(QWidget *window)
{
    if (!window)
        return;
    forgetClosedWindows();
    for (const RegisteredWindow &entry : m_windows)
        if (entry.window == window)
            return;
    m_windows.append({ window, window->testAttribute(Qt::WA_DeleteOnClose) });
}

QList<QWidget *> MainWindow::openWindows() const
{
    QList<QWidget *> open;
    for (const RegisteredWindow &entry : m_windows)
        if (entry.isOpen())
            open.append(entry.window);
    return open;
}

// Returns true without asking while exiting or when the data is saved. The default button is No.
// Any answer other than Yes sets m_closeCancelled, which stops the loop in CloseAllWindows.
bool MainWindow::confirmDiscardUnsavedData()
{
    if (m_exiting || m_context.state->DataSaved)
        return true;
    Prompt prompt;
    prompt.title = QStringLiteral("Warning");
    prompt.text = QStringLiteral("You have unsaved data.\n\nAre you sure you want to close this "
                                 "and lose all unsaved changes?");
    prompt.buttons = PromptButtons::YesNo;
    prompt.defaultButton = PromptAnswer::No;
    if (m_context.prompter->ask(prompt) == PromptAnswer::Yes)
        return true;
    m_closeCancelled = true;
    return false;
}

// The reason is added once, as a new line. For example, "Measuring..." becomes "Measuring...\nThe
// data set cannot be closed until the meter has finished.", and a second refusal leaves it
// unchanged because the text already ends with the reason.
void MainWindow::refuseCloseDuringMeterCommand()
{
    m_closeCancelled = true;
    const QString reason
        = QStringLiteral("The data set cannot be closed until the meter has finished.");
    const QString shown = instructions();
    if (shown.endsWith(reason))
        return;
    setInstructions(shown.isEmpty() ? reason : shown + QLatin1Char('\n') + reason);
}

// The QPointer copies become null when closing one window deletes another, so the loop skips that
// window instead of touching freed memory. The first refusal ends the loop, and older windows stay
// open. Returns true only when no window refused. After a refusal the origin window gets the focus
// back; otherwise the main window is activated.
bool MainWindow::CloseAllWindows(QWidget *origin)
{
    m_closeCancelled = false;
    // Newest first; a window already closed (by itself, or by the close of
    // another) is skipped, so nothing is asked or ended twice.
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : openWindows())
        windows.append(w);
    for (int i = windows.size() - 1; i >= 0 && !m_closeCancelled; --i) {
        QWidget *w = windows.at(i);
        if (!w || !isOpenWindow(w))
            continue;
        w->close();
    }
    forgetClosedWindows();
    if (origin && m_closeCancelled) {
        origin->activateWindow();
        origin->setFocus();
    } else {
        activateWindow();
    }
    return !m_closeCancelled;
}

// A window that was never registered counts as not open.
bool MainWindow::isOpenWindow(QWidget *window) const
{
    for (const RegisteredWindow &entry : m_windows)
        if (entry.window == window)
            return entry.isOpen();
    return false;
}

// Removes only entries whose QPointer has gone null, that is, windows already deleted.
void MainWindow::forgetClosedWindows()
{
    m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(),
                        [](const RegisteredWindow &e) { return !e.window; }),
        m_windows.end());
}

// One opener per sensor code; setting it again replaces the earlier one.
void MainWindow::setSetupOpener(const QString &sensorCode, WindowOpener opener)
{
    m_setupOpeners.insert(sensorCode, std::move(opener));
}

void MainWindow::setFileOpener(const QString &sensorCode, FileOpener opener)
{
    m_fileOpeners.insert(sensorCode, std::move(opener));
}

void MainWindow::setDriftTestFileOpener(FileOpener opener)
{
    m_driftTestFileOpener = std::move(opener);
}

// A sensor code picks that sensor's file opener. Any other code goes to the drift-test file
// opener. Returns false only when there is no opener; whether the opener succeeds is not checked.
bool MainWindow::openDataSetWindows(const DataFileContent &content)
{
    const QString &sensorCode = content.activeSensor;
    const FileOpener opener = SensorCode::isSensor(sensorCode) ? m_fileOpeners.value(sensorCode)
                                                               : m_driftTestFileOpener;
    if (!opener)
        return false;
    opener(content);
    return true;
}

void MainWindow::setDriftTestOpener(WindowOpener opener)
{
    m_driftTestOpener = std::move(opener);
}

void MainWindow::setCommand(Command command, std::function<void()> run)
{
    m_commands[command] = std::move(run);
}

// Returns nullptr for a command that was never registered, unlike the at() call in
// applyDataSetMenus.
QAction *MainWindow::action(Command command) const
{
    const auto found = m_actions.find(command);
    return found == m_actions.end() ? nullptr : found->second;
}

QAction *MainWindow::menuItem(const QString &name) const
{
    return m_items.value(name);
}

// Only items with a shortcut are returned, taken from m_items, so they come in the hash's order
// and not the menu's order.
QList<QAction *> MainWindow::menuShortcutActions() const
{
    QList<QAction *> actions;
    for (QAction *item : m_items)
        if (!item->shortcut().isEmpty())
            actions.append(item);
    return actions;
}

// For example, true gives "Connect QM5 meter to port <port> and switch meter on.", and false gives
// the same text without the full stop.
QString MainWindow::connectPromptText(bool finalPeriod) const
{
    return QStringLiteral("Connect QM5 meter to port ") + portName(*m_context.state)
        + (finalPeriod ? QStringLiteral(" and switch meter on.")
                       : QStringLiteral(" and switch meter on"));
}

// Only Ok goes on. If no opener is set for the code, nothing happens after the question; a null
// window returned by the opener is ignored by registerWindow.
void MainWindow::newDataFile(const QString &sensorCode)
{
    Prompt prompt { QStringLiteral("Warning"), connectPromptText(true), PromptButtons::OkCancel,
        PromptAnswer::Ok };
    if (m_context.prompter->ask(prompt) != PromptAnswer::Ok)
        return;
    if (auto opener = m_setupOpeners.value(sensorCode))
        registerWindow(opener());
}

void MainWindow::checkDrift(const QString &sensorCode)
{
    Prompt prompt { QStringLiteral("Communications"), connectPromptText(true),
        PromptButtons::OkCancel, PromptAnswer::Ok };
    if (m_context.prompter->ask(prompt) != PromptAnswer::Ok)
        return;
    // The active sensor is set before the drift window opens so that the window can read it, and
    // it is set even when no opener exists. For example, "QM5T" becomes DriftTestPrefix followed
    // by "QM5T".
    m_context.state->ActiveSensor = SensorCode::DriftTestPrefix + sensorCode;
    if (m_driftTestOpener)
        registerWindow(m_driftTestOpener());
}

void MainWindow::serialTest()
{
    Prompt prompt { QStringLiteral("Communications Test"), connectPromptText(false),
        PromptButtons::OkCancel, PromptAnswer::Ok };
    if (m_context.prompter->ask(prompt) != PromptAnswer::Ok)
        return;
    runCommand(Command::SerialTest);
}

// Does nothing when no handler was registered or the stored function is empty.
void MainWindow::runCommand(Command command)
{
    const auto found = m_commands.find(command);
    if (found != m_commands.end() && found->second)
        found->second();
}

void MainWindow::exitApplication()
{
    // Unsaved readings are not dropped without the question Close asks. Past it,
    // Exit ends at once, whatever is open (a meter command included); the data
    // set's recovery copy stays as it is (the session's exiting).
    if (!confirmDiscardUnsavedData())
        return;
    // Once m_exiting is set, confirmDiscardUnsavedData passes without asking and closeEvent
    // accepts at once. Settings are saved before the quit.
    m_exiting = true;
    m_session.exit();
    SaveAllSettings(*m_context.state, *m_context.settings, m_context.busy);
    m_quit();
}

// When the application is already exiting, the close is accepted at once. Otherwise a refusal from
// any data-set window keeps the application running, with nothing saved. m_exiting is set before
// m_quit, so a later close event skips straight to accept.
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_exiting) {
        // Closing by the frame closes the data set's windows with their questions
        // first, so unsaved measurements are never lost without asking.
        if (!CloseAllWindows()) {
            event->ignore();
            return;
        }
        SaveAllSettings(*m_context.state, *m_context.settings, m_context.busy);
        m_exiting = true;
        m_quit();
    }
    event->accept();
}

// An about opener, when set, replaces the modal box. After the box closes, the main window is made
// active again; showNumberFormat follows the same pattern.
void MainWindow::showAbout()
{
    if (m_aboutOpener) {
        m_aboutOpener();
        return;
    }
    AboutBox box(this);
    box.exec();
    activateWindow();
}

void MainWindow::showNumberFormat()
{
    if (m_numberFormatOpener) {
        m_numberFormatOpener();
        return;
    }
    NumberFormatDialog dialog(*m_context.state, this);
    dialog.exec();
    activateWindow();
}
