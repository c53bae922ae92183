#include "LineCollector.h"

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
    m_sink(QString::fromLocal8Bit(line));
}
