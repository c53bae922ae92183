#pragma once

#include <QString>

#include <utility>
#include <variant>

/// Why something did not work, as one line a technician can read: what failed and
/// the cause in plain words ("Could not download /firmware.bin: connection refused").
/// Every layer hands it up unchanged, so the cause the system gave is never lost on
/// the way to the console.
struct Failure {
    QString reason;

    friend bool operator==(const Failure &, const Failure &) = default;
};

/// Either what an operation gives or the Failure that stopped it. Result<> is for
/// operations that give nothing but success: `return {};`.
template <typename T = std::monostate> class Result {
public:
    Result(T value = T{})
        : m_data(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure)
        : m_data(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_data.index() == 0; }
    const T &value() const { return std::get<0>(m_data); }
    const Failure &failure() const { return std::get<1>(m_data); }

private:
    std::variant<T, Failure> m_data;
};

/// The system's wording of a cause ("No space left on device.") as the tail of a
/// reason line: first letter in lower case, no closing full stop.
QString causeFromSystemText(QString text);
