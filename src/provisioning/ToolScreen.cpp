#include "ToolScreen.h"

#include "CommandLog.h"
#include "LineCollector.h"

#include <algorithm>

namespace {
constexpr char escape = '\x1b';
constexpr char bell = '\x07';
} // namespace

ToolScreen::ToolScreen(CommandLog *log)
    : m_log(log) {
    if (m_log) {
        m_logSize = m_log->lines().size();
        m_logResets = m_log->resets();
    }
}

void ToolScreen::write(QByteArrayView bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (m_parse) {
        case Parse::Text:
            if (byte >= 0x20 && byte != 0x7f) {
                m_text.append(c);
            } else if (c == '\t') {
                m_text.append(c);
            } else {
                putText();
                control(c);
            }
            break;
        case Parse::Escape:
            if (c == '[') {
                m_parameters.clear();
                m_parse = Parse::Csi;
            } else if (c == ']') {
                m_parse = Parse::Osc;
            } else if (c == '(' || c == ')' || c == '*' || c == '+') {
                m_parse = Parse::Charset;
            } else {
                m_parse = Parse::Text; // a two-character sequence: nothing a line shows
            }
            break;
        case Parse::Csi:
            if (byte >= 0x40 && byte <= 0x7e) {
                m_parse = Parse::Text;
                csi(c);
            } else if (byte < 0x20) {
                // A control character inside a sequence acts and the sequence goes on.
                control(c);
            } else if (m_parameters.size() < 32) {
                m_parameters.append(c);
            }
            break;
        case Parse::Osc:
            // A window title and the like, to a bell or ESC \. A line feed ends one that
            // was never ended, so that a stray ESC ] cannot hide the rest of the output.
            if (c == bell) {
                m_parse = Parse::Text;
            } else if (c == escape) {
                m_parse = Parse::OscEscape;
            } else if (c == '\n') {
                m_parse = Parse::Text;
                control(c);
            }
            break;
        case Parse::OscEscape:
            m_parse = c == '\\' ? Parse::Text : Parse::Osc;
            break;
        case Parse::Charset:
            m_parse = Parse::Text;
            break;
        }
    }
    // What has come of the line so far shows now; only a character cut between two
    // reads waits for its other bytes.
    putText(completeCharacters());
    showInLog();
    trimSettled();
}

void ToolScreen::close() {
    putText();
    showInLog(true);
}

QStringList ToolScreen::lines() const {
    QStringList shown;
    for (const QString &row : m_rows)
        if (!row.trimmed().isEmpty())
            shown.append(row);
    return shown;
}

QStringList ToolScreen::plainLines(QByteArrayView bytes) {
    ToolScreen screen;
    screen.write(bytes);
    screen.close();
    return screen.lines();
}

void ToolScreen::control(char c) {
    switch (c) {
    case '\r':
        m_column = 0;
        break;
    case '\n':
        // A terminal's line discipline turns a line feed into a new line's start.
        m_column = 0;
        cursorDown(1);
        break;
    case '\b':
        m_column = std::max(0, m_column - 1);
        break;
    case escape:
        m_parse = Parse::Escape;
        break;
    default:
        break; // bell and the other controls show nothing
    }
}

void ToolScreen::cursorUp(int count) {
    m_row = std::max(0, m_row - count);
}

void ToolScreen::cursorDown(int count) {
    for (int i = 0; i < count; ++i) {
        if (m_row == m_rows.size() - 1)
            m_rows.append(QString());
        ++m_row;
    }
}

int ToolScreen::parameter(int index, int fallback) const {
    const QList<QByteArray> parts = m_parameters.split(';');
    if (index >= parts.size())
        return fallback;
    bool ok = false;
    const int value = parts[index].toInt(&ok);
    return ok ? std::min(value, 10'000) : fallback;
}

void ToolScreen::csi(char final) {
    if (m_parameters.startsWith('?') || m_parameters.startsWith('>'))
        return; // private modes (cursor shown or hidden, ...): nothing a line shows
    QString &line = m_rows[m_row];
    if (final == 'K' || final == 'J')
        changed(m_row);
    switch (final) {
    case 'A': // cursor up
        cursorUp(std::max(1, parameter(0, 1)));
        break;
    case 'B': // cursor down, within the lines written so far
        m_row = std::min(int(m_rows.size()) - 1, m_row + std::max(1, parameter(0, 1)));
        break;
    case 'C':
        m_column += std::max(1, parameter(0, 1));
        break;
    case 'D':
        m_column = std::max(0, m_column - std::max(1, parameter(0, 1)));
        break;
    case 'E': // start of a line below
        m_row = std::min(int(m_rows.size()) - 1, m_row + std::max(1, parameter(0, 1)));
        m_column = 0;
        break;
    case 'F': // start of a line above
        cursorUp(std::max(1, parameter(0, 1)));
        m_column = 0;
        break;
    case 'G':
        m_column = std::max(1, parameter(0, 1)) - 1;
        break;
    case 'K': // erase in line: to its end, to the cursor, or all of it
        switch (parameter(0, 0)) {
        case 0:
            line.truncate(m_column);
            break;
        case 1:
            line.replace(0, std::min<qsizetype>(m_column + 1, line.size()),
                         QString(std::min<qsizetype>(m_column + 1, line.size()), QLatin1Char(' ')));
            break;
        default:
            line.clear();
            break;
        }
        break;
    case 'J': // erase in display: below the cursor, or all
        if (parameter(0, 0) == 0) {
            line.truncate(m_column);
            m_rows.erase(m_rows.begin() + m_row + 1, m_rows.end());
        } else if (parameter(0, 0) >= 2) {
            for (QString &row : m_rows)
                row.clear();
            changed(0);
        }
        break;
    default:
        break; // colours ('m') and everything else change nothing a line holds
    }
}

qsizetype ToolScreen::completeCharacters() const {
    // A UTF-8 lead byte says how many bytes its character has; look at the last three.
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, m_text.size()); ++back) {
        const auto byte = static_cast<unsigned char>(m_text[m_text.size() - back]);
        if ((byte & 0xc0) == 0x80)
            continue; // a continuation byte: its lead is further back
        const int length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
        return length > back ? m_text.size() - back : m_text.size();
    }
    return m_text.size();
}

void ToolScreen::putText(qsizetype count) {
    if (count < 0)
        count = m_text.size();
    if (count == 0)
        return;
    const QString text = LineCollector::decodeToolText(QByteArrayView(m_text).first(count));
    m_text.remove(0, count);
    changed(m_row);
    QString &line = m_rows[m_row];
    if (line.size() < m_column)
        line.append(QString(m_column - line.size(), QLatin1Char(' ')));
    if (m_column == line.size())
        line.append(text);
    else
        line.replace(m_column, std::min(text.size(), line.size() - m_column), text);
    m_column += int(text.size());
}

void ToolScreen::trimSettled() {
    // Rows the cursor can no longer reach do not change again: they stay in the log
    // as they are and leave the screen.
    const int excess = int(m_rows.size()) - reachableLines;
    if (excess <= 0 || m_row < excess)
        return;
    int settledShown = 0;
    for (int i = 0; i < excess; ++i)
        if (!m_rows[i].trimmed().isEmpty())
            ++settledShown;
    m_rows.erase(m_rows.begin(), m_rows.begin() + excess);
    m_row -= excess;
    m_firstChanged = std::max(0, m_firstChanged - excess);
    m_shown.erase(m_shown.begin(), m_shown.begin() + std::min<qsizetype>(settledShown, m_shown.size()));
}

void ToolScreen::showInLog(bool always) {
    if (!m_log)
        return;
    if (m_log->resets() != m_logResets || m_log->lines().size() != m_logSize) {
        // Someone else wrote (the console's Clear, another line): what the screen showed
        // is no longer the log's end. The tool goes on from the line it is on.
        m_rows = {m_rows[m_row]};
        m_row = 0;
        m_shown.clear();
        m_firstChanged = 0;
    }
    // A line of megabytes that only grows is shown again each time it has doubled: the
    // log shares its text, so each showing copies all of it.
    const qsizetype growing = m_rows[m_row].size();
    if (!always && m_firstChanged == m_row && growing > longLine && growing < 2 * m_longLineShown)
        return;
    m_longLineShown = growing > longLine ? growing : 0;
    if (m_firstChanged < int(m_rows.size())) {
        // The shown lines of the rows above the first changed one stay as they are.
        qsizetype same = 0;
        for (int row = 0; row < m_firstChanged; ++row)
            if (!m_rows[row].trimmed().isEmpty())
                ++same;
        same = std::min(same, m_shown.size());
        QStringList below;
        for (int row = m_firstChanged; row < int(m_rows.size()); ++row)
            if (!m_rows[row].trimmed().isEmpty())
                below.append(m_rows[row]);
        // A redraw that changes nothing (the same bar state again) is no new value.
        const QStringList before = m_shown.mid(same);
        if (below != before) {
            m_log->rewriteTail(int(before.size()), below);
            m_shown = m_shown.first(same) + below;
        }
    }
    m_firstChanged = int(m_rows.size());
    m_logSize = m_log->lines().size();
    m_logResets = m_log->resets();
}
