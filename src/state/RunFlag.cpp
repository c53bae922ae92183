#include "RunFlag.h"

void RunFlag::setInProgress(bool inProgress) {
    if (m_inProgress == inProgress)
        return;
    m_inProgress = inProgress;
    emit inProgressChanged();
}
