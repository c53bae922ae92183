#include "state/ProgressCardState.h"

#include <QMetaEnum>

namespace ProgressCardState {

QString name(Value value) {
    return QString::fromLatin1(QMetaEnum::fromType<Value>().valueToKey(value));
}

QString toString(Value value) {
    return QStringLiteral("ProgressCardState.") + name(value);
}

} // namespace ProgressCardState
