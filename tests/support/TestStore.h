#pragma once

#include "app/Services.h"
#include "state/Store.h"

#include <QBuffer>
#include <QStringList>

#include <functional>
#include <memory>

/// A Store whose standard output is captured, for tests that check diagnostic lines.
class TestStore {
public:
    /// `customize` may put stand-in services in before the Store is made.
    explicit TestStore(const std::function<void(Services &)> &customize = {});

    Store &store() { return *m_store; }
    Services &services() { return m_services; }
    /// Lines printed to the store's standard output so far.
    QStringList printedLines() const;

private:
    QBuffer m_output;
    Services m_services;
    std::unique_ptr<Store> m_store;
};
