#include "DeviceFileAccess.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>
#endif

namespace {
QString permissionText(uint mode) {
    QString text = QStringLiteral("rwxrwxrwx");
    for (int bit = 0; bit < 9; ++bit)
        if (!(mode & (1u << (8 - bit))))
            text[bit] = QLatin1Char('-');
    return text;
}
} // namespace

std::optional<QString> deviceFileAccessProblem(const DeviceFileFacts &file, const UserIdentity &user,
                                               const std::function<QString(uint)> &groupName,
                                               const std::function<QString(uint)> &userNameOf) {
    constexpr uint ownerReadWrite = 0600, groupReadWrite = 0060, othersReadWrite = 0006;
    if (user.uid == 0)
        return std::nullopt;
    if (file.owner == user.uid && (file.mode & ownerReadWrite) == ownerReadWrite)
        return std::nullopt;
    if (user.groups.contains(file.group) && (file.mode & groupReadWrite) == groupReadWrite)
        return std::nullopt;
    if ((file.mode & othersReadWrite) == othersReadWrite)
        return std::nullopt;

    const QString facts = QStringLiteral("%1 (owner %2, group %3, %4)")
                              .arg(file.path, userNameOf(file.owner), groupName(file.group), permissionText(file.mode));
    if ((file.mode & groupReadWrite) != groupReadWrite)
        return QStringLiteral("Only its owner may open %1: a device rule has to give it a group to join").arg(facts);
    const QString group = groupName(file.group);
    if (user.databaseGroups.contains(file.group))
        return QStringLiteral("This session may not open %1 yet: you joined the group %2 after logging in; "
                              "log out and back in")
            .arg(facts, group);
    return QStringLiteral("This user may not open %1: join the group %2 (sudo usermod -aG %2 %3), "
                          "then log out and back in")
        .arg(facts, group, user.userName.isEmpty() ? QStringLiteral("$USER") : user.userName);
}

#ifdef Q_OS_UNIX
UserIdentity UserIdentity::current() {
    UserIdentity identity;
    identity.uid = uint(getuid());
    identity.isThisProcess = true;
    identity.userName = systemUserName(identity.uid);
    const gid_t primary = getgid();
    identity.groups << uint(primary);
    const int count = getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(static_cast<size_t>(count));
        const int read = getgroups(count, groups.data());
        for (int i = 0; i < read; ++i)
            identity.groups << uint(groups[size_t(i)]);
    }
    if (const passwd *entry = getpwuid(identity.uid)) {
        int size = 64;
        std::vector<gid_t> groups;
        for (int attempt = 0; attempt < 4; ++attempt) {
            groups.resize(size_t(size));
            int n = size;
            if (getgrouplist(entry->pw_name, entry->pw_gid, groups.data(), &n) >= 0) {
                for (int i = 0; i < n; ++i)
                    identity.databaseGroups << uint(groups[size_t(i)]);
                break;
            }
            size = n > size ? n : size * 4;
        }
    }
    return identity;
}

std::optional<DeviceFileFacts> readDeviceFile(const QString &path) {
    struct stat facts {};
    if (stat(QFile::encodeName(path).constData(), &facts) != 0)
        return std::nullopt;
    return DeviceFileFacts{path, uint(facts.st_uid), uint(facts.st_gid), uint(facts.st_mode & 07777)};
}

QString systemGroupName(uint gid) {
    if (const group *entry = getgrgid(gid_t(gid)))
        return QString::fromLocal8Bit(entry->gr_name);
    return QString::number(gid);
}

QString systemUserName(uint uid) {
    if (const passwd *entry = getpwuid(uid_t(uid)))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(uid);
}

bool systemGrantsReadWrite(const QString &path) {
    return faccessat(AT_FDCWD, QFile::encodeName(path).constData(), R_OK | W_OK, AT_EACCESS) == 0;
}
#else
UserIdentity UserIdentity::current() {
    return UserIdentity{};
}

std::optional<DeviceFileFacts> readDeviceFile(const QString &) {
    return std::nullopt;
}

QString systemGroupName(uint gid) {
    return QString::number(gid);
}

QString systemUserName(uint uid) {
    return QString::number(uid);
}

bool systemGrantsReadWrite(const QString &) {
    return true;
}
#endif
