#pragma once

#include "AdapterProbe.h"
#include "PortSource.h"

#include <QList>
#include <QString>

namespace PortDiagnosis {

/// The one line that says why no port of the board's adapter is offered, from the
/// library's listing of this enumeration and the adapters the system shows without a
/// port: a stranded adapter first (its driver is the fault), else the serial adapters
/// of other vendors, else nothing attached at all. Empty when the listing failed and no
/// adapter is stranded: the listing's own error already says why.
QString whyNoPort(const QList<ListedPort> &listed, bool listingFailed, const QList<StrandedAdapter> &stranded);

} // namespace PortDiagnosis
