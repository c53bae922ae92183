#include "Store.h"

#include "Glyphs.h"
#include "ProvisioningSteps.h"

namespace {

ViewStore::Parts build(const Services &services) {
    const StepServices steps{services.portSource(), services.supportDirectory(), services.platform(),
                             services.settings(), services.standardOutput()};
    const ProvisioningSteps::StepIcons icons{Glyphs::downloadFiles(), Glyphs::downloadTool(), Glyphs::erase(),
                                             Glyphs::install()};
    return {
        ProvisioningSteps::makeFlashActions(steps, icons, nullptr),
        ProvisioningSteps::makeResetActions(steps, icons, nullptr),
        new AccountProvider(services.settings(), services.standardOutput()),
        &services.portSource(),
        &services.adapterProbe(),
        &services.standardOutput(),
    };
}

} // namespace

Store::Store(const Services &services, QObject *parent)
    : ViewStore(build(services), parent) {}
