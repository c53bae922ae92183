#include "LineCollector.h"

#include <QStringDecoder>

LineCollector::LineCollector(LineSink sink)
    : m_sink(std::move(sink)) {}

void LineCollector::write(QByteArrayView bytes) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r')
            continue;
        if (m_tail.isEmpty()) {
            deliver(bytes.sliced(start, i - start));
        } else {
            m_tail.append(bytes.sliced(start, i - start));
            deliver(m_tail);
            m_tail.clear();
        }
        start = i + 1;
    }
    m_tail.append(bytes.sliced(start));
}

void LineCollector::close() {
    if (m_tail.isEmpty())
        return;
    const QByteArray last = std::exchange(m_tail, {});
    deliver(last);
}

void LineCollector::deliver(QByteArrayView line) {
    if (line.isEmpty() || !m_sink)
        return;
    m_sink(decodeToolText(line));
}

QString LineCollector::decodeToolText(QByteArrayView line) {
    // Tools write UTF-8 when they can; a Python tool on Windows writes its pipes in the
    // ANSI code page unless told otherwise, and those bytes are rarely valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(line);
    if (!utf8.hasError())
        return text;
    return QString::fromLocal8Bit(line);
}
