#pragma once

#include <QObject>
#include <QPointer>

// Setting a controller's input (a cell or service its view hands it). Each returns
// whether the input changed, for the caller's change signal.

/// Holds `value` as the input.
template <typename T> bool setInput(QPointer<T> &input, T *value) {
    if (input == value)
        return false;
    input = value;
    return true;
}

/// Holds `value` as the input and follows its `signal` with `slot` instead of the old
/// input's.
template <typename T, typename Signal, typename Receiver, typename Slot>
bool setInput(QPointer<T> &input, T *value, Signal signal, Receiver *receiver, Slot slot) {
    if (input == value)
        return false;
    if (input)
        QObject::disconnect(input, signal, receiver, slot);
    input = value;
    if (input)
        QObject::connect(input, signal, receiver, slot);
    return true;
}
