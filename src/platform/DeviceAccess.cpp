#include "platform/DeviceAccess.h"

#include <QFile>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {
QString groupName(gid_t gid)
{
    if (const group *entry = ::getgrgid(gid))
        return QString::fromLocal8Bit(entry->gr_name);
    return QString::number(gid);
}

// The groups the group database gives `user` (primary group `primary` included).
std::vector<gid_t> listedGroups(const char *user, gid_t primary)
{
    int count = 32;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (::getgrouplist(user, primary, groups.data(), &count) < 0) {
        // Too few places: `count` now holds the number needed.
        groups.resize(size_t(count));
        if (::getgrouplist(user, primary, groups.data(), &count) < 0)
            return {};
    }
    groups.resize(size_t(count));
    return groups;
}

// Whether this process carries group `gid`.
bool processHasGroup(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[size_t(i)] == gid)
            return true;
    return false;
}
} // namespace

std::optional<DeviceAccessDenial> deviceAccessDenial(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    // AT_EACCESS: the effective ids decide, as they do for open().
    if (::faccessat(AT_FDCWD, file.constData(), R_OK | W_OK, AT_EACCESS) == 0 || errno != EACCES)
        return std::nullopt;

    DeviceAccessDenial denial;
    // Copied at once: the group look-ups below may reuse the entry's storage.
    QByteArray login;
    gid_t primary = 0;
    if (const passwd *user = ::getpwuid(::geteuid())) {
        login = user->pw_name;
        primary = user->pw_gid;
    }
    if (!login.isEmpty())
        denial.user = QString::fromLocal8Bit(login);
    else if (qEnvironmentVariableIsSet("USER"))
        denial.user = qEnvironmentVariable("USER");
    else
        denial.user = QStringLiteral("$USER"); // the shell fills it in

    struct stat info;
    if (::stat(file.constData(), &info) != 0)
        return denial;
    denial.group = groupName(info.st_gid);
    const mode_t groupReadWrite = S_IRGRP | S_IWGRP;
    denial.groupMayOpen = info.st_gid != 0 && (info.st_mode & groupReadWrite) == groupReadWrite;
    if (denial.groupMayOpen && !login.isEmpty() && !processHasGroup(info.st_gid)) {
        for (gid_t gid : listedGroups(login.constData(), primary))
            if (gid == info.st_gid)
                denial.joinedSinceLogin = true;
    }
    return denial;
}

#else

std::optional<DeviceAccessDenial> deviceAccessDenial(const QString &)
{
    // Elsewhere the serial port's own error says what went wrong.
    return std::nullopt;
}

#endif
