#pragma once

#include "Result.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

/// Why a file was not put in place, in plain words ("no space left on the device");
/// in every case nothing changed at the path.
struct WriteFailure {
    QString cause;
    /// The new file was complete, but the old one could not be replaced because
    /// another program holds it open (on Windows, where an open file cannot be
    /// replaced; a virus scanner holds a new one for a moment): trying again may succeed.
    bool replaceRefused = false;

    friend bool operator==(const WriteFailure &, const WriteFailure &) = default;
};

/// A file written piece by piece while its bytes still come, next to `path`, and put in
/// place only by commit(), once it is whole, so that a failure at any point leaves the
/// old file as it was. Whatever is at `path` is replaced, never written through: a
/// symbolic link there is replaced by the file, and what it points to stays as it was.
/// An executable file is runnable by its owner only, from the moment it is in place.
/// Nothing of it is left behind unless committed: dropping the object removes what was
/// written (on Linux the file has no name until commit(), so not even a crash leaves it).
class StreamedFileWrite {
public:
    StreamedFileWrite(const QString &path, bool executable);
    ~StreamedFileWrite();
    StreamedFileWrite(const StreamedFileWrite &) = delete;
    StreamedFileWrite &operator=(const StreamedFileWrite &) = delete;

    /// Adds bytes at the end. After the first failure it writes nothing more (what was
    /// written is dropped at once); commit() tells why.
    void append(const char *bytes, qint64 size);
    /// Puts the file in place, or says why it was not: the first failure of the open or
    /// a write, else that of the sync and the replace. The object is spent after it.
    Result<void, WriteFailure> commit();

private:
    /// Syncs the open file, names it and renames it over the old one.
    void putInPlace();
    void failWith(WriteFailure failure);
    /// Closes the file and removes it if it has a name; the object is spent.
    void discard();
    /// Gives the open file a name of its own beside `m_path` (on Linux it has none while
    /// it is written); false with m_failure set if it cannot have one.
    bool nameTheFile();

    QString m_path;
    QFile m_file;
    /// The name the new file has in the folder while it is not in place yet; empty
    /// while it has none.
    QString m_temporaryPath;
    /// The first failure; while there is none, m_file is open.
    std::optional<WriteFailure> m_failure;
};

/// Writes `bytes` next to `path` and puts the file in place only once it is whole (one
/// StreamedFileWrite given all of it).
Result<void, WriteFailure> writeWholeFile(const QString &path, const QByteArray &bytes, bool executable);
