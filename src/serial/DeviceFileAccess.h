#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

/// Who the program runs as, as far as opening a device file goes.
struct UserIdentity {
    uint uid = 0;
    QString userName;
    /// The groups this process carries (its primary group included).
    QList<uint> groups;
    /// The groups the user database gives the user now; a group joined after this
    /// session began is here but not in `groups`.
    QList<uint> databaseGroups;
    /// True for the running process: then the system's own answer (which counts access
    /// control lists too) is asked first.
    bool isThisProcess = false;

    /// The running process's identity; on systems without user ids, root's.
    static UserIdentity current();
};

/// A device file's owner, group and permission bits, as stat() gives them.
struct DeviceFileFacts {
    QString path;
    uint owner = 0;
    uint group = 0;
    uint mode = 0;
};

/// Why `user` may not read and write the device file, with the group to join, or nothing
/// when they may. `groupName` and `userNameOf` give names for ids (the number when the
/// database has none). Decided from the permission bits alone; the port is not opened.
std::optional<QString> deviceFileAccessProblem(const DeviceFileFacts &file, const UserIdentity &user,
                                               const std::function<QString(uint)> &groupName,
                                               const std::function<QString(uint)> &userNameOf);

/// The facts of the device file at `path`, or nothing when it cannot be read (no such
/// file, or no stat() on this system).
std::optional<DeviceFileFacts> readDeviceFile(const QString &path);
/// The system's names for a group and a user id (the number when it has none).
QString systemGroupName(uint gid);
QString systemUserName(uint uid);
/// True when the running process may read and write `path`, as the system decides
/// (access control lists included); asked without opening the file.
bool systemGrantsReadWrite(const QString &path);
