#pragma once

#include "app/AppContext.h"
#include "app/Command.h"
#include "app/StatusLine.h"
#include "dataset/DataSetSession.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>

class DataSetWindow;
struct DataFileContent;
class QAction;
class QLabel;
class QMenu;
class ProgressIndicator;

// The application's main window: menus, the status line `Instructions`, the
// progress indicator, the menu-state rules of a data set and the loop that closes
// all windows. Other subsystems plug their windows in through the opener hooks,
// so this folder does not depend on them.
class MainWindow : public QMainWindow, public StatusLine {
    Q_OBJECT
public:
    explicit MainWindow(const AppContext &context, QWidget *parent = nullptr);
    ~MainWindow() override;

    // StatusLine
    void setInstructions(const QString &text) override;
    QString instructions() const override;
    void setProgressLevel(int level) override;
    int progressLevel() const override;
    void setPortOut(const QString &text) override;
    void setPortIn(const QString &text) override;
    QString portOut() const { return m_portOut; }
    QString portIn() const { return m_portIn; }

    // Menu-state operations of a data set.
    void LockMenusForDataSet();
    void EnableDataMenus();
    void EndDataSet();
    void EndSetup();

    // Closes the registered windows, newest first, until one is kept open (its
    // unsaved-data question answered No, or a meter command still running).
    // Returns false when one was kept. When `origin` is given and the loop was
    // cancelled, the focus returns to it; otherwise to the main window.
    bool CloseAllWindows(QWidget *origin = nullptr);
    // Whether the last CloseAllWindows was stopped by a window kept open.
    bool closeCancelled() const { return m_closeCancelled; }
    // Asks the unsaved-data question when DataSaved is false. Returns true when
    // the window may close; on No it stops the close loop and returns false.
    bool confirmDiscardUnsavedData();
    // A window whose meter command is running refuses to close: the close loop
    // stops and the status line says why, below the command's own progress
    // text, which the command replaces when it goes on.
    void refuseCloseDuringMeterCommand();
    // A window that stays open for a reason it shows itself stops the close loop.
    void stopClosing() { m_closeCancelled = true; }

    // Windows that belong to a data set (setup dialogs, measurement windows)
    // register when they open, so CloseAllWindows finds them in opening order.
    // They set Qt::WA_DeleteOnClose: a window is open until it has been closed
    // (hidden is still open). Registered windows still alive when the main window
    // is destroyed are deleted first, while the main window can still be called.
    void registerWindow(QWidget *window);
    // The registered windows that are still open, oldest first.
    QList<QWidget *> openWindows() const;

    // Opens the setup dialog of a sensor after the New Data File connect prompt;
    // returns the window opened (registered by the main window), or null.
    using WindowOpener = std::function<QWidget *()>;
    void setSetupOpener(const QString &sensorCode, WindowOpener opener);
    // Opens the windows of a data set read from a file: the setup dialog loaded
    // hidden and the measurement window shown, filled from the content.
    // `sensorCode` is a sensor code; the drift test has its own opener.
    using FileOpener = std::function<void(const DataFileContent &content)>;
    void setFileOpener(const QString &sensorCode, FileOpener opener);
    void setDriftTestFileOpener(FileOpener opener);
    // Runs the file opener for the content's sensor (any text that is not a
    // sensor code is a drift test); false when none is installed.
    bool openDataSetWindows(const DataFileContent &content);

    // The open data set, which the file and print commands and the recovery
    // keeper follow.
    DataSetSession &session() { return m_session; }
    // The windows of a data set call this after each change of its data: see
    // DataSetSession::markChanged.
    void dataSetChanged();

    // The window holding the open data set; measurement windows set it when they
    // open, EndDataSet clears it.
    void setDataSetWindow(DataSetWindow *window);
    DataSetWindow *dataSetWindow() const;

    // Opens the drift-test setup dialog after the Check Drift prompt.
    void setDriftTestOpener(WindowOpener opener);
    // Runs a command of another subsystem when its menu item is chosen (after the
    // main window's own prompt, where the item has one): Open, Save, SaveAs,
    // ExportCsv, PrintData, PrintPlot, ExportDataPdf, ExportPlotPdf, BatchPlot,
    // SerialSetup, SerialTest. The CSV export follows the enabled state of Save,
    // the two PDF exports those of Print Data and Print Plot; Show Batch Plot is
    // enabled while a QM5T, QM5D or QM5F data set is open.
    void setCommand(Command command, std::function<void()> run);

    // The menu item of a command.
    QAction *action(Command command) const;
    // Any menu item by its object name (mnuSave, mnuQM5T, mnuDriftQM5T, ...),
    // for scripts and tests.
    QAction *menuItem(const QString &name) const;

    // While a drift-test run is under way it holds its data set: Close, Save,
    // Save As, Print Data and Print Plot are not offered until it ends.
    void holdDataSetForRun(bool held);
    // The menu items that have a keyboard shortcut (Close, Open..., Save, Exit,
    // Ferrodex Guide), which the windows of a data set take on (makeDataSetWindow).
    QList<QAction *> menuShortcutActions() const;

    // The context the windows of a data set use: the one given, with this window
    // as the status line and the meter set by setMeter.
    const AppContext &context() const { return m_context; }
    void setMeter(Meter *meter) { m_context.meter = meter; }

    // Called by Exit after saving the settings; quits the application by default.
    void setQuitFunction(std::function<void()> quit) { m_quit = std::move(quit); }

    // Replaces the Change Number Format and About dialogs (tests script them).
    void setNumberFormatOpener(std::function<void()> opener)
    {
        m_numberFormatOpener = std::move(opener);
    }
    void setAboutOpener(std::function<void()> opener) { m_aboutOpener = std::move(opener); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    // Sets the data-set items of `groups` as dataSetMenusFor gives them for the
    // state below. Each menu operation sets only the items it is about: the
    // setup items (New, Open, Serial Port, Check Drift, Close) or the data items
    // (Save, Save As, Print Data, Print Plot, Show Batch Plot).
    // A drift-test run holding its data set sets Close and the data items but
    // Show Batch Plot.
    enum MenuGroup { SetupItems = 1, DataItems = 2, RunItems = 4 };
    using MenuGroups = int;
    void applyDataSetMenus(MenuGroups groups);
    void buildContents();
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption,
        const QKeySequence &shortcut = {});
    QAction *addItem(
        QMenu *menu, Command command, const QString &caption, const QKeySequence &shortcut = {});
    // An item whose command another subsystem sets (setCommand).
    QAction *addExternalItem(
        QMenu *menu, Command command, const QString &caption, const QKeySequence &shortcut = {});
    void addMenuAction(QMenu *menu, Command command);
    void newDataFile(const QString &sensorCode);
    void checkDrift(const QString &sensorCode);
    void serialTest();
    void runCommand(Command command);
    void exitApplication();
    void showAbout();
    void showNumberFormat();
    QString connectPromptText(bool finalPeriod) const;
    bool isOpenWindow(QWidget *window) const;
    void forgetClosedWindows();

    AppContext m_context;
    DataSetSession m_session;
    QLabel *m_instructions = nullptr;
    ProgressIndicator *m_progress = nullptr;
    QString m_portOut = QStringLiteral("---");
    QString m_portIn = QStringLiteral("---");
    QHash<QString, QAction *> m_items;
    std::map<Command, QAction *> m_actions;
    QMenu *m_newMenu = nullptr;
    QMenu *m_serialMenu = nullptr;
    QMenu *m_checkMenu = nullptr;
    struct RegisteredWindow {
        QPointer<QWidget> window;
        // Qt clears WA_DeleteOnClose when it accepts the close of such a window,
        // which then waits for its deferred deletion: closed, though not yet gone.
        bool deleteOnClose;
        bool isOpen() const;
    };
    QList<RegisteredWindow> m_windows;
    QHash<QString, WindowOpener> m_setupOpeners;
    WindowOpener m_driftTestOpener;
    QHash<QString, FileOpener> m_fileOpeners;
    FileOpener m_driftTestFileOpener;
    std::map<Command, std::function<void()>> m_commands;
    std::function<void()> m_quit;
    std::function<void()> m_numberFormatOpener;
    std::function<void()> m_aboutOpener;
    bool m_exiting = false;
    // From a data set's setup until it is closed; and while its data is shown.
    bool m_menusLocked = false;
    bool m_dataShown = false;
    bool m_runHoldsDataSet = false;
    bool m_closeCancelled = false;
};
