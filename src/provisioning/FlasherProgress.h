#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// How far one run of the flashing tool is, read from the lines it prints, as a whole
/// percentage of the run; none until the tool has printed a progress line.
///
/// Both generations of the tool write one image after another and, for each, a line
/// per block it sends: 4.x "Writing at 0x00010000... (42 %)", 5.x a bar,
/// "Writing at 0x00010000 [=====>     ]  42.3% 27648/65432 bytes...". Either may come
/// as carriage-return updates, and 5.x on a terminal wraps them in ANSI escapes. Before
/// writing, both announce every image's region ("Flash will be erased from 0x00001000
/// to 0x00005fff..."), and they end each image with "Wrote 17392 bytes ... at
/// 0x00001000 ...". With the regions known, an image counts by its region's size, and
/// the figure covers the whole run; without them, it is the current image's own figure.
class FlasherProgress {
public:
    /// Takes the tool's next line; true when percent() changed with it.
    bool take(const QString &line);
    std::optional<int> percent() const { return m_percent; }

    /// The figure after these lines, as take() leaves it after the last one.
    static std::optional<int> of(const QStringList &lines);

private:
    struct Region {
        quint64 start = 0;
        quint64 end = 0; ///< inclusive
        bool written = false;
        quint64 size() const { return end - start + 1; }
        bool holds(quint64 address) const { return address >= start && address <= end; }
    };

    /// The region that a progress line at `address` (none: the line names none) of a
    /// new image belongs to, or -1.
    qsizetype regionOfNewImage(std::optional<quint64> address) const;
    /// An image ended: its region, if it has one, is written.
    void endImage();
    std::optional<int> figure() const;

    QList<Region> m_regions;
    /// The image being written: whether one is, its region (-1: none known), and how
    /// far it is, in percent.
    bool m_writing = false;
    qsizetype m_current = -1;
    double m_imagePercent = 0;
    std::optional<int> m_percent;
};
