#pragma once

#include "Services.h"
#include "ViewStore.h"

/// The composition root: builds the program's parts from the services made in main()
/// (or by a test): the pages' step lists with the services their steps need bound in,
/// and the account provider. QML sees it as the singleton `Store`.
class Store : public ViewStore {
public:
    /// The services must outlive the store.
    explicit Store(const Services &services, QObject *parent = nullptr);
};
