#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

/// How far a download step is, as a whole percentage: the bytes received over the
/// lengths the server announced. The files of a step count as one whole, in order; a
/// file whose length is not known (not announced, or not asked for yet) counts by what
/// has arrived of it. While the current file has no announced length there is no
/// figure, and within a step the figure never goes back.
class DownloadProgress {
public:
    struct File {
        std::optional<qint64> announced; ///< the body's length as the server announced it
        qint64 received = 0;
    };

    /// The answer for the file at `index` (from 0, in the step's order) has begun.
    /// Each returns whether percent() changed.
    bool begin(qsizetype index, std::optional<qint64> announcedLength);
    /// All that has arrived so far of the file at `index`.
    bool receive(qsizetype index, qint64 bytes);

    /// The figure to show now; none while the current file's length is unknown.
    std::optional<int> percent() const { return m_percent; }

    /// The figure for these files, the last being the current one, before it is held
    /// from going back.
    static std::optional<int> figure(const QList<File> &files);

private:
    bool update();

    QList<File> m_files;
    std::optional<int> m_percent;
    /// The highest figure shown in this step.
    int m_highest = 0;
};
