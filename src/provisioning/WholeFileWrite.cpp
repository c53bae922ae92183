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

StreamedFileWrite::StreamedFileWrite(const QString &path, bool executable)
    : m_file(std::make_unique<QSaveFile>(path))
    , m_failure{WholeFileWrite::Status::Written, {}} {
    // Unbuffered, so that a full disk fails a write with the system's error; buffered,
    // it would fail only in commit(), which words it "Unknown error".
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        failWith(notWritten(*m_file));
        return;
    }
    // Set on the temporary file, so the tool is never in place with wider rights.
    if (executable &&
        !m_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        failWith(notWritten(*m_file));
}

StreamedFileWrite::~StreamedFileWrite() = default;

void StreamedFileWrite::failWith(WholeFileWrite failure) {
    m_failure = std::move(failure);
    // A QSaveFile that goes uncommitted removes its temporary file: the room a partial
    // file took on a full disk is given back now, not when the download ends.
    m_file.reset();
}

void StreamedFileWrite::append(const char *bytes, qint64 size) {
    // A write that fills the disk comes back short without an error; only the next one
    // says why.
    for (qint64 written = 0; m_file && written < size;) {
        const qint64 n = m_file->write(bytes + written, size - written);
        if (n <= 0) {
            failWith(notWritten(*m_file));
            return;
        }
        written += n;
    }
}

WholeFileWrite StreamedFileWrite::commit() {
    if (!m_file)
        return m_failure;
    const std::unique_ptr<QSaveFile> file = std::move(m_file);
    // A commit whose replace is refused removes the temporary file with it: a retry has
    // to write the bytes again.
    if (file->commit())
        return {WholeFileWrite::Status::Written, {}};
    m_failure = notWritten(*file);
    return m_failure;
}

WholeFileWrite writeWholeFile(const QString &path, const QByteArray &bytes, bool executable) {
    StreamedFileWrite file(path, executable);
    file.append(bytes.constData(), bytes.size());
    return file.commit();
}
