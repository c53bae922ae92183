#include "ProgressCardState.h"

#include <QMetaEnum>

namespace ProgressCardState {

QString name(Value value) {
    return QString::fromLatin1(QMetaEnum::fromType<Value>().valueToKey(value));
}

QString spokenName(Value value) {
    switch (value) {
    case pending:
        return QStringLiteral("pending");
    case inProgress:
        return QStringLiteral("in progress");
    case done:
        return QStringLiteral("done");
    case fail:
        return QStringLiteral("failed");
    }
    return {};
}

} // namespace ProgressCardState
