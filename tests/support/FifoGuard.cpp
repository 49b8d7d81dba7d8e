#include "support/FifoGuard.h"

#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FifoGuard::FifoGuard(const QString &path)
    : m_path(path)
{
    m_created = ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0;
    if (m_created)
        m_watchdog = std::thread([this] { watch(); });
}

FifoGuard::~FifoGuard()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_done.notify_all();
    if (m_watchdog.joinable())
        m_watchdog.join();
    if (m_readEnd >= 0)
        ::close(m_readEnd);
}

void FifoGuard::watch()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_done.wait_for(lock, std::chrono::seconds(5), [this] { return m_stopping; }))
        return;
    m_unblocked = true;
    const QByteArray name = QFile::encodeName(m_path);
    // A reader lets a waiting writer go on; it stays open to the end, so what
    // the writer writes lands in the pipe's buffer rather than raising SIGPIPE.
    m_readEnd = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
    // A writer that comes and goes lets a waiting reader go on to an end of file.
    const int writeEnd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
    if (writeEnd >= 0)
        ::close(writeEnd);
}
