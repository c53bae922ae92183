#pragma once

#include "Failure.h"

#include <optional>
#include <utility>
#include <variant>

/// Either what an operation gives or why it did not: a Failure, or a failure type of
/// the operation's own where a caller needs more than the reason line (SerialError's
/// code, WriteFailure's "try again", StepFailure's way into the log). One spelling
/// everywhere: ok(), then value() when it is, failure() when it is not. Errors travel
/// as values: nothing may throw through the QML engine's call stack.
template <typename T, typename E = Failure> class Result {
public:
    Result(T value)
        : m_data(std::in_place_index<0>, std::move(value)) {}
    Result(E failure)
        : m_data(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_data.index() == 0; }
    const T &value() const { return std::get<0>(m_data); }
    const E &failure() const { return std::get<1>(m_data); }

    friend bool operator==(const Result &, const Result &) = default;

private:
    std::variant<T, E> m_data;
};

/// For operations that give nothing but success: `return {};` succeeds.
template <typename E> class Result<void, E> {
public:
    Result() = default;
    Result(E failure)
        : m_failure(std::move(failure)) {}

    bool ok() const { return !m_failure; }
    const E &failure() const { return *m_failure; }

    friend bool operator==(const Result &, const Result &) = default;

private:
    std::optional<E> m_failure;
};
