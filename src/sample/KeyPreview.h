#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

// Lets a window see key presses before its controls do: filters the key presses
// of the window and of every widget inside it, also those added after it was
// installed, and hands them to `handler`, which returns true for the keys it has
// dealt with.
class KeyPreview : public QObject {
public:
    KeyPreview(QWidget *window, std::function<bool(QKeyEvent *)> handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool(QKeyEvent *)> m_handler;
};
