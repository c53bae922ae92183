#include "TestStore.h"

TestStore::TestStore(const std::function<void(Services &)> &customize) {
    m_output.open(QIODevice::ReadWrite);
    m_services.standardOutput = &m_output;
    m_services.portSource = &m_ports;
    m_services.settings = &m_settings;
    m_services.platform = &m_platform;
    m_services.supportDirectory = &m_supportDirectory;
    if (customize)
        customize(m_services);
    m_store = std::make_unique<Store>(m_services);
}

QStringList TestStore::printedLines() const {
    QString text = QString::fromLocal8Bit(m_output.data());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
}
