/*
 * Prepares the folder that the file server serves, and opens the Flash page on that server.
 * PageOnServer goes step by step, server first, then trust, then page and card, and stops at the
 * first step that fails. The card is set last, so a non-null card proves that everything before it
 * worked. Waiting is done by running the event loop in short turns, which lets the page go on
 * working meanwhile.
 */
#include "ServedRun.h"

#include "BenchMeasures.h"
#include "PlatformDescription.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace ServedRun {

bool writeFile(const QString &path, const QByteArray &contents) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// The chain stops at the first failure, so files written before it stay in place. The tool is
// copied to the path that the current platform's description names, appended directly to the root.
bool layOut(const QString &root, const QString &toolProgram) {
    const QByteArray image(4096, '\x5a');
    QFile tool(toolProgram);
    if (writeFile(root + QStringLiteral("/firmware.bin"), image) &&
        writeFile(root + QStringLiteral("/bootloaders/boot_app0.bin"), image) &&
        writeFile(root + QStringLiteral("/bootloaders/bootloader_dio_40m.bin"), image) &&
        writeFile(root + QStringLiteral("/bootloaders/partitions.bin"), image) && tool.open(QIODevice::ReadOnly) &&
        writeFile(root + PlatformDescription::current().flasherServerPath(), tool.readAll()))
        return true;
    qCritical("could not lay out the served files under %s", qPrintable(root));
    return false;
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns without running
    // the loop, and one that comes true during the last turn still counts. The wait can overrun
    // the limit by about one 20 ms turn.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        BenchMeasures::settle(20);
    }
    return true;
}

QString findCurl() {
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty())
        qCritical("needs curl");
    return curl;
}

PageOnServer::PageOnServer(const QString &directory, const QStringList &generated) {
    m_server.emplace(directory, generated);
    // Also makes this process trust the server, which has to happen before the page makes its
    // first request.
    if (!m_server->usable())
        return;
    m_page.emplace(m_server->hostAndPort());
    if (!m_page->loaded()) {
        qCritical("the program's window did not load");
        return;
    }
    m_card = m_page->flashRun();
    if (!m_card)
        qCritical("no action card on the Flash page");
}

} // namespace ServedRun
