#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A named pipe for tests of code that must never open one. Should the code open
// it anyway and wait for the pipe's other end, the guard opens that end after a
// few seconds: the code goes on, and the test fails on unblocked() instead of
// hanging until the suite's time-out.
class FifoGuard {
public:
    explicit FifoGuard(const QString &path);
    ~FifoGuard();
    FifoGuard(const FifoGuard &) = delete;
    FifoGuard &operator=(const FifoGuard &) = delete;

    bool created() const { return m_created; }
    // True when the guard had to open the other end.
    bool unblocked() const { return m_unblocked; }

private:
    void watch();

    QString m_path;
    bool m_created = false;
    std::atomic<bool> m_unblocked { false };
    int m_readEnd = -1;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stopping = false;
    std::thread m_watchdog;
};
