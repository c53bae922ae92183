#pragma once

#include <QString>

#include <utility>
#include <variant>

/// A libserialport failure that the operating system reported: the library's last
/// error message and the non-zero system error code.
struct SerialError {
    QString message;
    int code = 0;

    /// The failure as a technician reads it, on the serial card, on standard output
    /// and in a flashing step's log: "Serial error: <message> (code N)".
    QString reason() const;

    friend bool operator==(const SerialError &, const SerialError &) = default;
};

/// Either the value of a port-source call or the error it raised. Errors travel as
/// values because nothing may throw through the QML engine's call stack.
template <typename T> class SerialResult {
public:
    SerialResult(T value)
        : m_data(std::in_place_index<0>, std::move(value)) {}
    SerialResult(SerialError error)
        : m_data(std::in_place_index<1>, std::move(error)) {}

    bool hasError() const { return m_data.index() == 1; }
    const T &value() const { return std::get<0>(m_data); }
    const SerialError &error() const { return std::get<1>(m_data); }

private:
    std::variant<T, SerialError> m_data;
};
