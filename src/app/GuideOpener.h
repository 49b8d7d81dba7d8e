#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class GuideWindow;
class QWidget;

// Opens the user's guide: from the Help menu, and from F1 in any window of the
// application, at the page that explains that window (GuideSections). There
// is one guide window, made the first time it is asked for and kept; it is no
// window of a data set, so closing the data set leaves it open.
//
// F1 acts once per press: a held key (auto-repeat) opens nothing more. The
// menu item carries F1 as its shortcut, which reaches it in the main window
// and in the windows of a data set (they take on the main window's shortcuts);
// in a modal dialog or a message box, which no menu shortcut reaches, this
// object sees the key itself (an event filter on the application).
//
// A modal dialog (the averaged measurement, a message box) blocks every other
// window, a guide opened beside it included. So while one is up the guide is
// made a transient window of it, which Qt does not block and a window manager
// keeps above it; when that dialog goes the guide moves on to the modal dialog
// below it, if any, or stands alone again.
class GuideOpener : public QObject {
    Q_OBJECT
public:
    explicit GuideOpener(QObject *parent = nullptr);
    ~GuideOpener() override;

    // Opens the guide at the page of the active window (the start page for a
    // window the guide does not explain). The Help menu item calls this.
    void openForActiveWindow();
    // Opens the guide at the page of `window`: the first window, from `window`
    // through the windows that own it, that the guide explains.
    void openFor(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show(const QString &page);
    void attachTo(QWidget *modal);
    void hostGone();

    std::unique_ptr<GuideWindow> m_window;
    // The modal dialog the guide is a transient window of, if any.
    QPointer<QWidget> m_host;
};
