#pragma once

#include "ActionItem.h"
#include "StepServices.h"

#include <QString>

class QObject;
class StepList;

/// The provisioning steps and the two pages' lists of them. A list is built with the
/// services its steps need bound in; a run gets only the selected port and the page's
/// log. The downloads and tool runs a list starts belong to its StepRuns, a child of
/// the list, so that they end with it.
namespace ProvisioningSteps {

/// The glyph each step shows beside its name; the views' icon font is not ours to know.
struct StepIcons {
    QString downloadFiles;
    QString downloadTools;
    QString eraseChip;
    QString installFirmware;
};

/// "Download Files", "Download Tools", "Install Firmware".
StepList *makeFlashActions(const StepServices &services, const StepIcons &icons, QObject *parent);
/// As the flash list, with "Erase Chip" before "Install Firmware".
StepList *makeResetActions(const StepServices &services, const StepIcons &icons, QObject *parent);

} // namespace ProvisioningSteps
