#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>

class CommandLog;

/// What a terminal would show of a tool's output, kept in a command log as it arrives.
///
/// Tools that believe they write to a terminal redraw in place: a carriage return goes
/// back to the start of the line, "ESC[K" erases to its end, "ESC[1A ESC[2K" goes up a
/// line and erases it, "ESC[F" goes to the start of the line above; colours come as
/// "ESC[...m". Printed as they are, these show as stray characters and every redraw as
/// a line of its own. This plays them on a small screen of the latest lines instead
/// (colours and every other control sequence are dropped) and keeps the log's last
/// lines equal to the screen's non-blank lines: a redraw replaces the log's last line,
/// lines the tool erases leave the log. The tool's raw lines go elsewhere untouched
/// (standard output, the step figure).
class ToolScreen {
public:
    /// Lines the tool can still reach with the cursor; older ones are settled.
    static constexpr int reachableLines = 64;

    /// Shows into `log`; without one it only keeps the screen (see lines()).
    explicit ToolScreen(CommandLog *log = nullptr);

    /// Plays the next chunk of output and brings the log up to date.
    void write(QByteArrayView bytes);
    /// The output has ended: text after the last control character is shown too.
    void close();

    /// The screen's non-blank lines that can still change (all of them for a short output).
    QStringList lines() const;

    /// What a terminal shows of a whole output, as lines: for a tool's standard error.
    static QStringList plainLines(QByteArrayView bytes);

private:
    enum class Parse { Text, Escape, Csi, Osc, OscEscape, Charset };

    void control(char c);
    void csi(char final);
    /// Puts the first `count` bytes of pending text on the screen (all of it: -1).
    void putText(qsizetype count = -1);
    /// How many of the pending bytes end with a whole UTF-8 character.
    qsizetype completeCharacters() const;
    void cursorUp(int count);
    void cursorDown(int count);
    int parameter(int index, int fallback) const;
    void trimSettled();
    /// Row `row` may differ from what the log shows.
    void changed(int row) { m_firstChanged = std::min(m_firstChanged, row); }
    /// Brings the log's last lines up to date; a long line still growing may wait.
    void showInLog(bool always = false);

    QPointer<CommandLog> m_log;
    QList<QString> m_rows{QString()};
    int m_row = 0;
    int m_column = 0;

    Parse m_parse = Parse::Text;
    QByteArray m_text;       ///< Text bytes not yet put on the screen.
    QByteArray m_parameters; ///< The parameters of the control sequence being read.

    /// What the log's last lines hold of the screen, and the log's state when they
    /// were written: anyone else's write (Clear, another line) settles the screen.
    QStringList m_shown;
    /// The first row changed since the log was brought up to date; the rows above it
    /// are shown as they are (comparing a line of megabytes on every read is not cheap).
    int m_firstChanged = 0;
    /// Above this length a line that grows is shown again only once it has doubled.
    static constexpr qsizetype longLine = 256 * 1024;
    qsizetype m_longLineShown = 0;
    qsizetype m_logSize = 0;
    quint64 m_logResets = 0;
};
