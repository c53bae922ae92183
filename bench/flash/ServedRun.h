#pragma once

#include "FileServerProcess.h"
#include "FlashPageWindow.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class OperationRun;

/// What a run of the "Flash" page's card needs from the bench's file server: the four
/// images and a flashing tool, laid out under one folder as the server serves them, and
/// the page itself opened on that server.
namespace ServedRun {

/// Writes the file (and the folders above it).
bool writeFile(const QString &path, const QByteArray &contents);
/// Lays out small images and a copy of the given program as the tool under `root`;
/// says why not when it cannot.
bool layOut(const QString &root, const QString &toolProgram);
/// Runs the event loop until the condition holds; false after timeoutMs without it.
bool waitFor(const std::function<bool()> &condition, int timeoutMs);
/// curl's path, for the floors measured against it; empty, and said so, without it.
QString findCurl();

/// The bench's file server over a folder and the real "Flash" page fetching from it,
/// with the page's action card: what a bench has in place before its first round.
/// The page is opened only once the server listens and is trusted.
class PageOnServer {
public:
    /// Serves `directory` (and `generated`, see FileServerProcess).
    explicit PageOnServer(const QString &directory, const QStringList &generated = {});

    /// Whether the server, the page and its card are there; why not was said already.
    bool ready() const { return m_card != nullptr; }
    FileServerProcess &server() { return *m_server; }
    FlashPageWindow &page() { return *m_page; }
    OperationRun *card() const { return m_card; }

private:
    std::optional<FileServerProcess> m_server;
    // After the server, so the page is gone before the server it fetches from.
    std::optional<FlashPageWindow> m_page;
    OperationRun *m_card = nullptr;
};

} // namespace ServedRun
