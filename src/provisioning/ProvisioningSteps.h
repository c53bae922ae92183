#pragma once

#include "ActionItem.h"
#include "StepServices.h"

#include <QList>
#include <QString>

class QObject;
class StepList;

/// The provisioning steps and the pages' lists of them. A list is built with the
/// services its steps need bound in; a run gets only the selected port and the page's
/// log. The downloads and tool runs a list starts belong to its StepRuns, a child of
/// the list, so that they end with it.
namespace ProvisioningSteps {

/// The steps a page can run.
enum class StepId {
    DownloadFiles,    ///< "Download Files": the four firmware images
    DownloadTools,    ///< "Download Tools": the flashing tool for this platform
    EraseChip,        ///< "Erase Chip": the whole flash, with the tool
    InstallFirmware,  ///< "Install Firmware": the four images, with the tool
};

/// A list of those steps, in that order, with one StepRuns of its own. Each item's key
/// (ActionItem::key) is the step's: "downloadFiles", "downloadTools", "eraseChip",
/// "installFirmware"; the views pick its glyph by it.
StepList *makeSteps(const StepServices &services, const QList<StepId> &steps, QObject *parent);

} // namespace ProvisioningSteps
