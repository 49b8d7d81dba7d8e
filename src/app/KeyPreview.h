#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <initializer_list>
#include <utility>
#include <vector>

class QAbstractButton;
class QKeyEvent;
class QWidget;

// A window's function keys: each presses its button from any control of the
// window, while the button is enabled. Sees the key presses of the window and of
// every widget inside it, also those added after it was installed, before the
// controls do; a key of the table is never handed on to the control with the
// focus.
//
// A key acts once per press: never on auto-repeat (a held key, whether Qt marks
// the repeats or not), never while the press it started is still running (a
// command with its meter waits and prompts), and never from another window,
// such as the window's own message box, whose keys pass through its children's
// filters too.
class KeyPreview : public QObject {
public:
    using KeyButton = std::pair<int, QAbstractButton *>;
    KeyPreview(QWidget *window, std::initializer_list<KeyButton> keys);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOwnKey(QObject *watched) const;
    bool mayAct(const QKeyEvent *event) const;

    QWidget *m_window;
    std::vector<std::pair<int, QPointer<QAbstractButton>>> m_keys;
    bool m_pressing = false;
    // When each key was last released (the event's time stamp).
    QHash<int, quint64> m_releasedAt;
};
