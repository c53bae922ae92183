#pragma once

#include "state/ActionItem.h"

class QObject;
class StepList;

/// The provisioning steps and the two pages' lists of them. Each run function reads
/// what it needs (settings, platform, support directory, port source) from the
/// store's services, so the lists are the same for every store.
namespace ProvisioningSteps {

/// Fetches the four firmware images into the support directory.
void downloadFiles(const StepContext &context, ActionItem::Completion done);
/// Fetches the flashing tool for this platform into the support directory.
void downloadTools(const StepContext &context, ActionItem::Completion done);
/// Erases the whole flash with the flashing tool.
void eraseChip(const StepContext &context, ActionItem::Completion done);
/// Writes the four images with the flashing tool.
void installFirmware(const StepContext &context, ActionItem::Completion done);

/// "Download Files", "Download Tools", "Install Firmware".
StepList *makeFlashActions(QObject *parent);
/// As the flash list, with "Erase Chip" before "Install Firmware".
StepList *makeResetActions(QObject *parent);

} // namespace ProvisioningSteps
