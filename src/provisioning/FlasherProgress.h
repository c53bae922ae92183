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
/// as carriage-return updates, and 5.x on a terminal wraps them in ANSI escapes. They
/// end each image with "Wrote 17392 bytes ... at 0x00001000 ..." and "Hash of data
/// verified.".
///
/// The images the run writes are known before the tool starts, so the figure covers the
/// whole run from its first line, each image weighted by the flash it takes. The tool's
/// own announcements ("Flash will be erased from … to …") are not needed and not used:
/// 4.x and early 5.x releases print them all before writing, later 5.x releases print
/// each just before its image, and a stand-in or a packed tool may print none.
///
/// The figure stays within 0 to 100 and never goes back, whatever the tool prints (a
/// retry of an image starts that image over; the figure waits until it is past the
/// point shown). It is 100 once every image is written.
class FlasherProgress {
public:
    /// One image of the run: where it goes in the flash and how many bytes it has.
    struct Image {
        quint64 offset = 0;
        quint64 size = 0;
    };

    /// A run that writes these images, in this order. A run without images (an erase)
    /// shows no figure.
    explicit FlasherProgress(const QList<Image> &images = {});

    /// Takes the tool's next line; true when percent() changed with it.
    bool take(const QString &line);
    std::optional<int> percent() const { return m_percent; }

private:
    /// The flash an image takes: the tool erases whole sectors of 4 KiB around it.
    struct Region {
        quint64 start = 0;
        quint64 end = 0; ///< inclusive
        bool written = false;
        double size() const { return double(end - start) + 1; }
        bool holds(quint64 address) const { return address >= start && address <= end; }
    };

    void takeProgress(double percent, std::optional<quint64> address);
    /// The image that a progress line at `address` starts (none: the line names none):
    /// the first region not yet written that holds it, or -1.
    qsizetype regionOfNewImage(std::optional<quint64> address) const;
    /// The image being written, if any, is written.
    void endImage();
    double figure() const;

    QList<Region> m_regions;
    /// The image being written: whether one is, its region (-1: none known), and how
    /// far it is, in percent.
    bool m_writing = false;
    qsizetype m_current = -1;
    double m_imagePercent = 0;
    std::optional<int> m_percent;
};
