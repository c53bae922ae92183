#include "WholeFileWrite.h"

#include <QSaveFile>

WholeFileWrite writeWholeFile(const QString &path, const QByteArray &bytes, bool executable) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return WholeFileWrite::Failed;
    // Set on the temporary file, so the tool is never in place with wider rights.
    if (executable &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return WholeFileWrite::Failed;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return WholeFileWrite::Failed;
    }
    if (file.commit())
        return WholeFileWrite::Written;
    return file.error() == QFileDevice::RenameError ? WholeFileWrite::ReplaceRefused : WholeFileWrite::Failed;
}
