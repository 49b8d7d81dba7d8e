#pragma once

#include <QObject>
#include <QString>

#include <functional>

class DataSetModel;
class DataSetWindow;
struct AppState;
struct DataFileContent;

// The open data set as the rest of the application sees it: the window that
// holds it, its sensor, whether it is saved and where. The file and print
// commands and the recovery keeper read the data set through it and follow its
// signals, so they need no window of their own.
//
// The sensor, path and saved flag live in the state record, which the setup
// dialogs and measurement windows also write; the session reads them there.
class DataSetSession : public QObject {
    Q_OBJECT
public:
    // `state` must outlive the session.
    explicit DataSetSession(AppState &state, QObject *parent = nullptr);

    AppState &state() const { return m_state; }
    // The window holding the open data set; null while none is open.
    DataSetWindow *window() const { return m_window; }
    bool isOpen() const { return m_window != nullptr; }
    // The open data set's rows; null while none is open.
    const DataSetModel *model() const;
    QString sensor() const;
    bool isSaved() const;
    // The file the data set was last saved to or read from; empty when none.
    QString path() const;

    // A measurement window now holds the data set (emits opened).
    void open(DataSetWindow *window);
    // The data set's rows or its saved state have changed: a reading accepted,
    // a correction pass, a zero that makes readings final, a range or frequency
    // change, a save (emits changed). Nothing that runs an event loop is
    // connected to it, so callers need no check afterwards.
    void markChanged();
    // The data set has been written to `path` (emits saved, then changed).
    void markSaved(const QString &path);
    // The data set has been closed through its window (emits closed).
    void close();
    // The window holding the data set is gone without closing it (it is being
    // destroyed with the application): nothing holds the data set any more.
    void forgetWindow() { m_window = nullptr; }
    // The application ends now, whatever is open (emits exiting).
    void exit();

    // Opens the windows of a data set read from a file or a recovery copy, whose
    // settings the caller has put into the state (DataFileContent::applyTo). The
    // windows take the rows from `content` while they open, and keep nothing of
    // it afterwards. Installed by the main window, which knows the windows;
    // false when no windows exist for the content's sensor.
    using WindowsOpener = std::function<bool(const DataFileContent &content)>;
    void setWindowsOpener(WindowsOpener opener) { m_opener = std::move(opener); }
    bool load(const DataFileContent &content);

Q_SIGNALS:
    void opened();
    void changed();
    void saved();
    void closed();
    void exiting();

private:
    AppState &m_state;
    DataSetWindow *m_window = nullptr;
    WindowsOpener m_opener;
};
