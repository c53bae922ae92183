#include "PortDiagnosis.h"

#include <QStringList>

namespace PortDiagnosis {

QString whyNoPort(const QList<ListedPort> &listed, bool listingFailed, const QList<StrandedAdapter> &stranded) {
    if (!stranded.isEmpty()) {
        const StrandedAdapter &first = stranded.constFirst();
        QString line = first.device + QStringLiteral(" is attached but ") + first.cause + QStringLiteral(": ") +
                       first.remedy;
        if (stranded.size() > 1)
            line += QStringLiteral(" (%1 more adapter(s) of its kind like it)").arg(stranded.size() - 1);
        return line;
    }
    if (listingFailed)
        return {};
    // Only USB adapters count: a port with no vendor id is a built-in or Bluetooth port,
    // never the cable a technician plugged in by mistake.
    QStringList others;
    for (const ListedPort &port : listed) {
        if (!port.vendorId.ok() || !port.vendorId.value() || *port.vendorId.value() == boardAdapterVendorId)
            continue;
        others << QStringLiteral("%1 (%2)").arg(port.description.value_or(QStringLiteral("no description")), port.name);
    }
    if (!others.isEmpty())
        return QStringLiteral("No adapter of the board's kind (vendor 1A86); found %1 other serial adapter(s): %2")
            .arg(others.size())
            .arg(others.join(QStringLiteral(", ")));
    return QStringLiteral("No USB serial adapter is attached: check the cable (a charge-only cable carries no data) "
                          "and the USB port");
}

} // namespace PortDiagnosis
