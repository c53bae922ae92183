#include "Selection.h"

void Selection::setPortName(const QString &portName) {
    if (m_portName == portName)
        return;
    m_portName = portName;
    emit portNameChanged();
}
