#include "WholeFileWrite.h"

#include "Failure.h"

#include <QSaveFile>

namespace {
WholeFileWrite notWritten(const QSaveFile &file) {
    // Qt files a full disk under its own error kind; its text for it is the terse
    // system one, so it gets words of its own.
    QString cause = file.error() == QFileDevice::ResourceError ? QStringLiteral("no space left on the device")
                                                               : causeFromSystemText(file.errorString());
    if (cause.isEmpty())
        cause = QStringLiteral("the system gave no reason");
    return {file.error() == QFileDevice::RenameError ? WholeFileWrite::Status::ReplaceRefused
                                                     : WholeFileWrite::Status::Failed,
            cause};
}
} // namespace

WholeFileWrite writeWholeFile(const QString &path, const QByteArray &bytes, bool executable) {
    QSaveFile file(path);
    // Unbuffered, so that a full disk fails a write with the system's error; buffered,
    // it would fail only in commit(), which words it "Unknown error".
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return notWritten(file);
    // Set on the temporary file, so the tool is never in place with wider rights.
    if (executable &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        WholeFileWrite failed = notWritten(file);
        file.cancelWriting();
        return failed;
    }
    // A write that fills the disk comes back short without an error; only the next one
    // says why.
    for (qint64 written = 0; written < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            WholeFileWrite failed = notWritten(file);
            file.cancelWriting();
            return failed;
        }
        written += n;
    }
    if (file.commit())
        return {WholeFileWrite::Status::Written, {}};
    return notWritten(file);
}
