#pragma once

#include <QObject>

#include <memory>
#include <vector>

class Clock;
class QEventLoop;

// How long-running code waits for time to pass or for the serial port: in the
// event loop, never in a spinning loop. Deadlines are times of the monotonic
// Clock. The application uses QtWaiter; tests use a fake that moves a fake clock,
// so a wait of many seconds takes no real time.
class Waiter {
public:
    virtual ~Waiter() = default;
    // Handles events, user input included, until the clock reaches `deadline` or
    // wake() is called.
    virtual void waitUntil(double deadline) = 0;
    // Lets time pass until `deadline` without handling user input: windows still
    // repaint and the port still receives, while clicks, key presses and wheel
    // turns made meanwhile are held back and delivered, in order, once the
    // pause is over (other input, such as shortcuts, is thrown away).
    virtual void pauseUntil(double deadline) = 0;
    // Handles the events already pending, without waiting for more.
    virtual void processPendingEvents() = 0;
    // Ends the innermost waitUntil() early (a reply arrived, the link failed).
    // Does nothing to a pause.
    virtual void wake() = 0;
    // True once the application has begun to quit: from then on waits return at
    // once, and a command in progress gives up without a word.
    virtual bool stopping() const = 0;
};

// Waits in a nested QEventLoop with a precise single-shot timer; the clock decides
// when a deadline has passed, so an early timer only means one more turn.
class QtWaiter : public Waiter {
public:
    explicit QtWaiter(const Clock &clock);
    ~QtWaiter() override;

    void waitUntil(double deadline) override;
    void pauseUntil(double deadline) override;
    void processPendingEvents() override;
    void wake() override;
    bool stopping() const override { return m_stopping; }

private:
    struct Frame {
        QEventLoop *loop;
        bool wakeable;
        bool woken;
    };
    void run(double deadline, bool wakeable);

    class InputHolder;

    const Clock &m_clock;
    std::vector<Frame *> m_frames;
    std::unique_ptr<InputHolder> m_inputHolder;
    int m_pauseDepth = 0;
    bool m_stopping = false;
};
