#include "WholeFileWrite.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <utility>

#ifdef Q_OS_WIN
#include "WindowsFiles.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
QString wordedCause(QString cause) {
    cause = causeFromSystemText(cause);
    return cause.isEmpty() ? QStringLiteral("the system gave no reason") : cause;
}

WriteFailure notWritten(const QFileDevice &file) {
    // Qt files a full disk under its own error kind; its text for it is the terse
    // system one, so it gets words of its own.
    if (file.error() == QFileDevice::ResourceError)
        return {QStringLiteral("no space left on the device")};
    return {wordedCause(file.errorString())};
}

#ifndef Q_OS_WIN
WriteFailure failedWithErrno(int error) {
    if (error == ENOSPC)
        return {QStringLiteral("no space left on the device")};
    return {wordedCause(qt_error_string(error))};
}
#endif

/// A name beside `path` that nothing has, hidden from a casual look at the folder.
QString temporaryPathBeside(const QString &path) {
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.%1.%2.part")
                                     .arg(info.fileName())
                                     .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

constexpr QFileDevice::Permissions ownerOnlyExecutable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
} // namespace

StreamedFileWrite::StreamedFileWrite(const QString &path, bool executable)
    : m_path(path) {
    // Unbuffered, so that a full disk fails a write with the system's error; buffered,
    // it would fail only in commit(), which words it "Unknown error".
    constexpr QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
#ifdef Q_OS_LINUX
    // Without a name until it is whole: a crash midway leaves nothing in the folder.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, executable ? 0700 : 0666);
    if (fd >= 0) {
        if (!m_file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            failWith(notWritten(m_file));
            return;
        }
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        // Those three say only that this file system makes no unnamed files; the named
        // file below is for them.
        failWith(failedWithErrno(errno));
        return;
    }
#endif
    if (!m_file.isOpen()) {
        // Made new under a name nothing has, so never through a link someone put there.
        m_temporaryPath = temporaryPathBeside(path);
        m_file.setFileName(m_temporaryPath);
        if (!m_file.open(mode | QIODevice::NewOnly)) {
            m_temporaryPath.clear(); // not ours to remove
            failWith(notWritten(m_file));
            return;
        }
    }
    // Set on the new file, so the tool is never in place with wider rights. An image
    // keeps the rights the old file had; those of what a link points to count for nothing.
    const QFileInfo old(path);
    const QFileDevice::Permissions permissions =
        executable ? ownerOnlyExecutable
                   : (old.exists() && !old.isSymLink() ? old.permissions() : QFileDevice::Permissions());
    if (permissions && !m_file.setPermissions(permissions))
        failWith(notWritten(m_file));
}

StreamedFileWrite::~StreamedFileWrite() {
    discard();
}

void StreamedFileWrite::failWith(WriteFailure failure) {
    m_failure = std::move(failure);
    // The room a partial file took on a full disk is given back now, not when the
    // download ends.
    discard();
}

void StreamedFileWrite::discard() {
    m_file.close();
    if (!m_temporaryPath.isEmpty())
        QFile::remove(m_temporaryPath);
    m_temporaryPath.clear();
}

void StreamedFileWrite::append(const char *bytes, qint64 size) {
    // A write that fills the disk comes back short without an error; only the next one
    // says why.
    for (qint64 written = 0; m_file.isOpen() && written < size;) {
        const qint64 n = m_file.write(bytes + written, size - written);
        if (n <= 0) {
            failWith(notWritten(m_file));
            return;
        }
        written += n;
    }
}

bool StreamedFileWrite::nameTheFile() {
#ifdef Q_OS_LINUX
    if (!m_temporaryPath.isEmpty())
        return true;
    const QString name = temporaryPathBeside(m_path);
    const QByteArray openFile = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(m_file.handle());
    if (::linkat(AT_FDCWD, openFile.constData(), AT_FDCWD, QFile::encodeName(name).constData(),
                 AT_SYMLINK_FOLLOW) != 0) {
        failWith(failedWithErrno(errno));
        return false;
    }
    m_temporaryPath = name;
#endif
    return true;
}

Result<void, WriteFailure> StreamedFileWrite::commit() {
    if (m_file.isOpen())
        putInPlace();
    if (m_failure)
        return *m_failure;
    return {};
}

void StreamedFileWrite::putInPlace() {
    // On the disk before it takes the old file's place, so that a power cut never
    // leaves a file that is in place but empty.
#ifdef Q_OS_WIN
    if (const unsigned long error = flushToDisk(m_file.handle())) {
        failWith({wordedCause(qt_error_string(int(error)))});
        return;
    }
#else
    if (::fsync(m_file.handle()) != 0) {
        failWith(failedWithErrno(errno));
        return;
    }
#endif
    if (!nameTheFile())
        return;
    m_file.close();
    // The rename replaces the folder's entry itself: a symbolic link there is replaced,
    // not followed.
    const QString from = std::exchange(m_temporaryPath, {});
#ifdef Q_OS_WIN
    if (const unsigned long error = renameReplacing(reinterpret_cast<const wchar_t *>(from.utf16()),
                                                    reinterpret_cast<const wchar_t *>(m_path.utf16()))) {
        QFile::remove(from);
        failWith({wordedCause(qt_error_string(int(error))), meansHeldByAnotherProgram(error)});
    }
#else
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(m_path).constData()) != 0) {
        const int error = errno;
        QFile::remove(from);
        failWith(failedWithErrno(error));
    }
#endif
}

Result<void, WriteFailure> writeWholeFile(const QString &path, const QByteArray &bytes, bool executable) {
    StreamedFileWrite file(path, executable);
    file.append(bytes.constData(), bytes.size());
    return file.commit();
}
