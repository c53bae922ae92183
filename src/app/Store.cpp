#include "Store.h"

#include "ProvisioningSteps.h"

namespace {

ViewStore::Parts build(const Services &services) {
    const StepServices steps{services.portSource(), services.supportDirectory(), services.platform(),
                             services.settings(), services.standardOutput()};
    return {
        [steps](const QList<ProvisioningSteps::StepId> &ids) {
            return ProvisioningSteps::makeSteps(steps, ids, nullptr);
        },
        new AccountProvider(services.settings(), services.standardOutput()),
        &services.portSource(),
        &services.adapterProbe(),
        &services.standardOutput(),
    };
}

} // namespace

Store::Store(const Services &services, QObject *parent)
    : ViewStore(build(services), parent) {}
