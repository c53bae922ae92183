#include "TestStore.h"

TestStore::TestStore(const std::function<Services(const Services &)> &customize) {
    m_output.open(QIODevice::ReadWrite);
    const Services standIns(m_output, m_ports, m_adapterProbe, m_settings, m_platform, m_supportDirectory);
    m_store = std::make_unique<Store>(customize ? customize(standIns) : standIns);
}

QStringList TestStore::printedLines() const {
    QString text = QString::fromLocal8Bit(m_output.data());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
}
