#include "DownloadProgress.h"

#include <algorithm>

bool DownloadProgress::begin(qsizetype index, std::optional<qint64> announcedLength) {
    if (index < 0)
        return false;
    if (m_files.size() <= index)
        m_files.resize(index + 1);
    m_files[index].announced = announcedLength && *announcedLength >= 0 ? announcedLength : std::nullopt;
    return update();
}

bool DownloadProgress::receive(qsizetype index, qint64 bytes) {
    if (index < 0 || index >= m_files.size() || m_files[index].received == bytes)
        return false;
    m_files[index].received = bytes;
    return update();
}

std::optional<int> DownloadProgress::figure(const QList<File> &files) {
    if (files.isEmpty() || !files.constLast().announced)
        return std::nullopt;
    qint64 received = 0;
    qint64 whole = 0;
    for (const File &file : files) {
        // A server that sends more than it announced has sent the announced length.
        const qint64 length = file.announced ? *file.announced : file.received;
        received += std::min(file.received, length);
        whole += length;
    }
    if (whole <= 0)
        return std::nullopt;
    return int(received * 100 / whole);
}

bool DownloadProgress::update() {
    const std::optional<int> before = m_percent;
    const std::optional<int> now = figure(m_files);
    if (now)
        m_highest = std::max(m_highest, *now);
    m_percent = now ? std::optional<int>(m_highest) : std::nullopt;
    return m_percent != before;
}
