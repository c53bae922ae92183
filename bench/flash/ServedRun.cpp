/*
 * Prepares the folder that the file server serves and waits for a run to end. layOut() writes the
 * images and the tool through writeFile(), and waitFor() polls a condition while the event loop
 * turns.
 */
#include "ServedRun.h"

#include "BenchMeasures.h"
#include "PlatformDescription.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace ServedRun {

bool writeFile(const QString &path, const QByteArray &contents) {
    // A failure here is not checked, but shows up when the file cannot be opened.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

bool layOut(const QString &root, const QString &toolProgram) {
    const QByteArray image(4096, '\x5a');
    QFile tool(toolProgram);
    // The chain stops at the first failure, leaving the files already written in place.
    return writeFile(root + QStringLiteral("/firmware.bin"), image) &&
           writeFile(root + QStringLiteral("/bootloaders/boot_app0.bin"), image) &&
           writeFile(root + QStringLiteral("/bootloaders/bootloader_dio_40m.bin"), image) &&
           writeFile(root + QStringLiteral("/bootloaders/partitions.bin"), image) &&
           tool.open(QIODevice::ReadOnly) &&
           writeFile(root + PlatformDescription::current().flasherServerPath(), tool.readAll());
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the time, so one that already holds succeeds at once.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        BenchMeasures::settle(20);
    }
    return true;
}

} // namespace ServedRun
