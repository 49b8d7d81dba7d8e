#pragma once

#include <QString>

#include <optional>

// Why the user running the program may not open a device, as far as the system
// tells: who the user is and which group the device belongs to. A serial port
// usually belongs to a group (dialout on Debian and Ubuntu, uucp elsewhere)
// whose members may read and write it.
struct DeviceAccessDenial {
    // The user's login name.
    QString user;
    // The device's group by name (by number when the group database has no
    // name for it); empty when the device could not be examined.
    QString group;
    // The group may read and write the device and is not root's: joining it is
    // the remedy.
    bool groupMayOpen = false;
    // The group database lists the user in that group, but this session began
    // before: its processes do not carry the group until the user logs in again.
    bool joinedSinceLogin = false;
};

// Set when the user (the effective user and groups of this process) may not
// open `path` for reading and writing for lack of permission. Empty when the
// user may, and when `path` does not exist or cannot be checked for another
// reason.
std::optional<DeviceAccessDenial> deviceAccessDenial(const QString &path);
