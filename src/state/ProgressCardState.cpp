#include "ProgressCardState.h"

#include <QMetaEnum>

namespace ProgressCardState {

QString name(Value value) {
    return QString::fromLatin1(QMetaEnum::fromType<Value>().valueToKey(value));
}

} // namespace ProgressCardState
