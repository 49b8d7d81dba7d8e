#include "platform/FileAccess.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
QString kindText(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("Not a regular file: a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("Not a regular file: a named pipe (FIFO)");
    if (S_ISCHR(mode))
        return QStringLiteral("Not a regular file: a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("Not a regular file: a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("Not a regular file: a socket");
    return QStringLiteral("Not a regular file");
}

int openRetrying(const QByteArray &path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path.constData(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}
#endif

} // namespace

std::optional<QString> FileAccess::notRegularFile(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info { };
    // A path that cannot be looked up is left to the open that follows, which
    // reports it in the system's words.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    if (S_ISREG(info.st_mode))
        return std::nullopt;
    return kindText(info.st_mode);
#else
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return std::nullopt;
    return info.isDir() ? QStringLiteral("Not a regular file: a folder")
                        : QStringLiteral("Not a regular file");
#endif
}

std::optional<QString> FileAccess::open(QFile &file, QIODevice::OpenMode mode)
{
    const QString path = file.fileName();
    if (const auto problem = notRegularFile(path))
        return problem;
#ifdef Q_OS_UNIX
    const bool reading = mode.testFlag(QIODevice::ReadOnly);
    const bool writing = mode.testFlag(QIODevice::WriteOnly);
    const bool appending = mode.testFlag(QIODevice::Append);
    // O_NONBLOCK: should the path have become a pipe since the check, the open
    // returns at once instead of waiting for the other end; the check below
    // then refuses it. The file is emptied only once it is known to be regular.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    flags |= reading && writing ? O_RDWR : writing ? O_WRONLY : O_RDONLY;
    if (writing)
        flags |= O_CREAT;
    if (appending)
        flags |= O_APPEND;
    const int fd = openRetrying(QFile::encodeName(path), flags, 0666);
    if (fd < 0)
        return qt_error_string(errno);
    struct stat info { };
    std::optional<QString> failure;
    if (::fstat(fd, &info) != 0)
        failure = qt_error_string(errno);
    else if (!S_ISREG(info.st_mode))
        failure = kindText(info.st_mode);
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        failure = qt_error_string(errno);
    else if (writing && !appending && !reading && ::ftruncate(fd, 0) != 0)
        failure = qt_error_string(errno);
    if (failure) {
        ::close(fd);
        return failure;
    }
    if (!file.open(fd, mode & ~QIODevice::Truncate, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return std::nullopt;
#else
    if (!file.open(mode))
        return file.errorString();
    return std::nullopt;
#endif
}

std::optional<QString> FileAccess::syncFile(QFile &file)
{
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0)
        return qt_error_string(errno);
#else
    Q_UNUSED(file);
#endif
    return std::nullopt;
}

void FileAccess::syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd = openRetrying(QFile::encodeName(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Some file systems cannot sync a folder; the file itself is on disk then.
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(folder);
#endif
}

bool FileAccess::cannotCreateBeside(const QString &path)
{
#ifdef Q_OS_UNIX
    // The temporary file goes beside the file a symbolic link points to.
    const QFileInfo info(path);
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
    QByteArray probe = QFile::encodeName(target) + ".XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.constData());
        return false;
    }
    return errno == EACCES || errno == EPERM || errno == EROFS || errno == ENAMETOOLONG;
#else
    Q_UNUSED(path);
    return false;
#endif
}

void FileAccess::ignoreFileSizeSignal()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}
