#include "FlasherProgress.h"

#include <QRegularExpression>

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

bool FlasherProgress::take(const QString &rawLine) {
    const QString line = withoutEscapes(rawLine).trimmed();
    static const QLatin1String planned("Flash will be erased from ");
    if (line.startsWith(planned)) {
        // Only the announcement before the writing is a plan of the whole run.
        static const QRegularExpression region(
            QStringLiteral("^Flash will be erased from 0x([0-9a-fA-F]{1,16}) to 0x([0-9a-fA-F]{1,16})"));
        const QRegularExpressionMatch match = region.match(line);
        if (m_percent || !match.hasMatch())
            return false;
        const std::optional<quint64> start = hexNumber(match.captured(1));
        const std::optional<quint64> end = hexNumber(match.captured(2));
        if (start && end && *end >= *start)
            m_regions.append({*start, *end, false});
        return false;
    }
    if (line.startsWith(QLatin1String("Wrote "))) {
        // "Wrote 17392 bytes (11187 compressed) at 0x00001000 in 0.1 seconds...": the
        // image at that address is written, whether or not it showed progress.
        static const QRegularExpression at(QStringLiteral(" at 0x([0-9a-fA-F]{1,16})\\b"));
        const QRegularExpressionMatch match = at.match(line);
        const std::optional<quint64> address = match.hasMatch() ? hexNumber(match.captured(1)) : std::nullopt;
        if (address && (!m_writing || m_current < 0))
            m_current = regionOfNewImage(address);
        endImage();
        // Without a progress line before it, the run has shown no figure, and this
        // line starts none.
        if (!m_percent)
            return false;
    } else {
        const std::optional<ProgressLine> progress = progressLine(line);
        if (!progress)
            return false;
        if (m_writing) {
            // A tool that does not end its images in words starts the next one at a
            // lower figure or at an address outside the image's region. A retry of
            // the same image starts over inside its region.
            bool nextImage;
            if (m_current >= 0 && progress->address) {
                const Region &region = m_regions.at(m_current);
                nextImage = *progress->address < region.start || *progress->address > region.end + 1;
            } else {
                nextImage = progress->percent < m_imagePercent;
            }
            if (nextImage)
                endImage();
        }
        if (!m_writing) {
            m_writing = true;
            m_current = regionOfNewImage(progress->address);
        }
        m_imagePercent = progress->percent;
    }
    const std::optional<int> now = figure();
    if (now == m_percent)
        return false;
    m_percent = now;
    return true;
}

qsizetype FlasherProgress::regionOfNewImage(std::optional<quint64> address) const {
    for (qsizetype i = 0; i < m_regions.size(); ++i) {
        const Region &region = m_regions.at(i);
        if (!region.written && (!address || region.holds(*address)))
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

std::optional<int> FlasherProgress::figure() const {
    // An image outside the announced regions (or a tool that announced none) shows
    // the current image's own figure.
    const bool wholeRun = !m_regions.isEmpty() && (!m_writing || m_current >= 0);
    double percent = m_imagePercent;
    if (wholeRun) {
        double total = 0;
        double written = 0;
        for (qsizetype i = 0; i < m_regions.size(); ++i) {
            const Region &region = m_regions.at(i);
            total += double(region.size());
            if (region.written)
                written += double(region.size());
            else if (m_writing && i == m_current)
                written += double(region.size()) * m_imagePercent / 100;
        }
        percent = 100 * written / total;
    }
    // 41.999... is 42 here; a whole percentage is only reached, never rounded up to.
    return int(std::floor(percent + 1e-9));
}

std::optional<int> FlasherProgress::of(const QStringList &lines) {
    FlasherProgress progress;
    for (const QString &line : lines)
        progress.take(line);
    return progress.percent();
}
