#include "FlasherProgress.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

/// The line without the terminal escapes (colours, cursor moves, line clears) that
/// 5.x writes around its bar when it believes it writes to a terminal.
QString withoutEscapes(const QString &line) {
    if (!line.contains(QChar(0x1b)))
        return line;
    static const QRegularExpression escape(QStringLiteral("\\x1b(?:\\[[0-?]*[ -/]*[@-~]|[@-Z\\\\-_])"));
    QString plain = line;
    plain.remove(escape);
    return plain;
}

std::optional<quint64> hexNumber(const QString &digits) {
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok, 16);
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

struct ProgressLine {
    double percent;
    std::optional<quint64> address;
};

/// "... (42 %)" at the end (4.x), or a bar followed by "42.3%" (5.x).
std::optional<ProgressLine> progressLine(const QString &line) {
    if (!line.contains(QLatin1Char('%')))
        return std::nullopt;
    static const QRegularExpression bar(QStringLiteral("\\[[=> ]*\\] *(\\d{1,3}(?:\\.\\d+)?) ?%"));
    static const QRegularExpression parenthesised(QStringLiteral("\\((\\d{1,3}(?:\\.\\d+)?) ?%\\)\\s*$"));
    QRegularExpressionMatch match = parenthesised.match(line);
    if (!match.hasMatch())
        match = bar.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const double percent = match.captured(1).toDouble();
    if (percent > 100)
        return std::nullopt;
    static const QRegularExpression at(QStringLiteral("\\bat 0x([0-9a-fA-F]{1,16})\\b"));
    const QRegularExpressionMatch address = at.match(line);
    return ProgressLine{percent, address.hasMatch() ? hexNumber(address.captured(1)) : std::nullopt};
}

} // namespace

FlasherProgress::FlasherProgress(const QList<Image> &images) {
    constexpr quint64 sector = 0x1000;
    for (const Image &image : images) {
        // The tool skips an empty file.
        if (image.size == 0)
            continue;
        // The sectors from the one that holds the image's first byte to the one that
        // holds its last.
        const quint64 lastByte = image.offset + std::min(image.size - 1, ~quint64(0) - image.offset);
        m_regions.append({image.offset / sector * sector, lastByte / sector * sector + (sector - 1), false});
    }
}

bool FlasherProgress::take(const QString &rawLine) {
    if (m_regions.isEmpty())
        return false;
    const QString line = withoutEscapes(rawLine).trimmed();
    if (line.startsWith(QLatin1String("Wrote "))) {
        // "Wrote 17392 bytes (11187 compressed) at 0x00001000 in 0.1 seconds...": the
        // image at that address is written, whether or not it showed progress.
        static const QRegularExpression at(QStringLiteral(" at 0x([0-9a-fA-F]{1,16})\\b"));
        const QRegularExpressionMatch match = at.match(line);
        const std::optional<quint64> address = match.hasMatch() ? hexNumber(match.captured(1)) : std::nullopt;
        if (address && (!m_writing || m_current < 0)) {
            endImage();
            m_writing = true;
            m_current = regionOfNewImage(address);
        }
        endImage();
    } else {
        const std::optional<ProgressLine> progress = progressLine(line);
        if (!progress)
            return false;
        takeProgress(progress->percent, progress->address);
    }
    // A whole percentage is only reached, never rounded up to (41.999... is 42 here),
    // and the figure shown never goes back.
    int now = std::clamp(int(std::floor(figure() + 1e-9)), 0, 100);
    if (m_percent)
        now = std::max(now, *m_percent);
    if (now == m_percent)
        return false;
    m_percent = now;
    return true;
}

void FlasherProgress::takeProgress(double percent, std::optional<quint64> address) {
    if (m_writing) {
        // A tool that does not end its images in words starts the next one at another
        // image's address, or, where it names none, at a lower figure. A retry of the
        // same image starts over inside its region. 5.x shows an image's last block at
        // the address after it, which is where the next image starts when the image
        // fills its last sector: that line still belongs to the image, unless its
        // figure went back.
        bool nextImage;
        if (!address) {
            nextImage = percent < m_imagePercent;
        } else if (m_current < 0) {
            nextImage = regionOfNewImage(address) >= 0 || percent < m_imagePercent;
        } else {
            const Region &region = m_regions.at(m_current);
            if (region.holds(*address))
                nextImage = false;
            else if (region.end != ~quint64(0) && *address == region.end + 1)
                nextImage = percent < m_imagePercent && regionOfNewImage(address) >= 0;
            else
                nextImage = true;
        }
        if (nextImage)
            endImage();
    }
    if (!m_writing) {
        m_writing = true;
        m_current = regionOfNewImage(address);
    }
    m_imagePercent = percent;
}

qsizetype FlasherProgress::regionOfNewImage(std::optional<quint64> address) const {
    for (qsizetype i = 0; i < m_regions.size(); ++i) {
        const Region &region = m_regions.at(i);
        if (i != m_current && !region.written && (!address || region.holds(*address)))
            return i;
    }
    return -1;
}

void FlasherProgress::endImage() {
    if (m_current >= 0)
        m_regions[m_current].written = true;
    m_writing = false;
    m_current = -1;
    m_imagePercent = 100;
}

double FlasherProgress::figure() const {
    double total = 0;
    double written = 0;
    for (qsizetype i = 0; i < m_regions.size(); ++i) {
        const Region &region = m_regions.at(i);
        total += region.size();
        if (region.written)
            written += region.size();
        else if (m_writing && i == m_current)
            written += region.size() * m_imagePercent / 100;
    }
    return 100 * written / total;
}
