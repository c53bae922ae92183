/*
 * Turns the list of present USB devices into the adapters that give no usable COM port, each with
 * a cause and a remedy. strandedAdapters() fetches the records through the function given at
 * construction and hands them to read(), which keeps no state and so gives the same answer for the
 * same records. There a record must pass the vendor, interface class and port checks in turn; what
 * remains is explained by its problem code or, without one, by the service that drives it.
 */
#include "WindowsAdapterProbe.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Device Manager's problem codes, with what it says and what to do.
struct Problem {
    QString cause;
    QString remedy;
};

// The cause ends up before "(Code N)" and the remedy stands alone, so neither text ends with a
// full stop. A code without its own case gets the general driver failure.
Problem problemFor(unsigned long code) {
    const QString reinstall = QStringLiteral("install the CH340 serial driver again, then plug the adapter in again");
    switch (code) {
    case 28: // CM_PROB_FAILED_INSTALL
        return {QStringLiteral("its driver is not installed"),
                QStringLiteral("install the CH340 serial driver, then press refresh")};
    case 22: // CM_PROB_DISABLED
        return {QStringLiteral("it is disabled"), QStringLiteral("enable it in Device Manager")};
    case 10: // CM_PROB_FAILED_START
        return {QStringLiteral("it cannot start"), reinstall};
    case 43: // CM_PROB_FAILED_POST_START
        return {QStringLiteral("Windows stopped it because it reported problems"),
                QStringLiteral("try another cable or USB port; if it stays, ") + reinstall};
    case 52: // CM_PROB_UNSIGNED_DRIVER
        return {QStringLiteral("Windows cannot verify the signature of its driver"),
                QStringLiteral("install a signed CH340 serial driver")};
    default: // 18 reinstall, 31 failed add, 39 failed load, 48 blocked, ...
        return {QStringLiteral("its driver failed to load"), reinstall};
    }
}

QString text(const std::wstring &wide) {
    return QString::fromStdWString(wide);
}

// A prefix is enough because compatible ids go from specific to general:
// "USB\Class_ff&SubClass_01&Prot_02" matches "USB\Class_ff". A device without compatible ids
// matches nothing and is passed over.
bool anyStartsWith(const std::vector<std::wstring> &ids, const QStringList &prefixes) {
    for (const std::wstring &id : ids)
        for (const QString &prefix : prefixes)
            if (text(id).startsWith(prefix, Qt::CaseInsensitive))
                return true;
    return false;
}

} // namespace

WindowsAdapterProbe::WindowsAdapterProbe(DeviceList list)
    : m_list(std::move(list)) {}

QList<StrandedAdapter> WindowsAdapterProbe::strandedAdapters() {
    // Calling an empty std::function would throw, so a probe without a list function reports no
    // adapters.
    return m_list ? read(m_list()) : QList<StrandedAdapter>{};
}

QList<StrandedAdapter> WindowsAdapterProbe::read(const std::vector<UsbDeviceRecord> &records) {
    static const QRegularExpression ids(QStringLiteral("VID_([0-9A-F]{4})&PID_([0-9A-F]{4})"),
                                        QRegularExpression::CaseInsensitiveOption);
    // Four lower-case hex digits with leading zeros, the form the captured id is brought to below:
    // 0x0403 would give "0403", not "403".
    const QString vendor = QStringLiteral("%1").arg(boardAdapterVendorId, 4, 16, QLatin1Char('0'));
    // Serial adapters are of the vendor-specific class (the CH340 family) or the
    // communications class; a composite parent, a hub or a keyboard of the vendor is not one.
    const QStringList serialClasses{QStringLiteral("USB\\Class_ff"), QStringLiteral("USB\\Class_02"),
                                    QStringLiteral("USB\\Class_0a")};
    QList<StrandedAdapter> stranded;
    for (const UsbDeviceRecord &record : records) {
        // Both kinds of id carry the VID and PID pair, so the instance id can stand in when the
        // hardware ids are missing.
        const QString id = record.hardwareIds.empty() ? text(record.instanceId) : text(record.hardwareIds.front());
        const QRegularExpressionMatch match = ids.match(id);
        if (!match.hasMatch() || match.captured(1).toLower() != vendor)
            continue;
        if (!anyStartsWith(record.compatibleIds, serialClasses))
            continue;
        const bool isPort = text(record.setupClass).compare(QLatin1String("Ports"), Qt::CaseInsensitive) == 0;
        // Being in the Ports class is not enough: a port with code 10 has its class but cannot
        // start, so it is still reported.
        if (isPort && !record.hasProblem)
            continue;
        QString name = text(record.description);
        if (name.isEmpty())
            name = QStringLiteral("USB device");
        // One arg() call fills in all three texts together, so a "%2" within a device name is not
        // taken for a placeholder.
        const QString device =
            QStringLiteral("%1 (%2:%3)").arg(name, vendor, match.captured(2).toLower());
        if (record.hasProblem) {
            const Problem problem = problemFor(record.problemCode);
            stranded.append({device, QStringLiteral("%1 (Code %2)").arg(problem.cause).arg(record.problemCode),
                             problem.remedy});
        } else {
            // Reached only without a problem code and outside the Ports class: a device bound to
            // WinUSB, for example, works but has no COM port. Without a service name the sentence
            // reads "its driver is another".
            const QString service = record.service.empty() ? QStringLiteral("another") : text(record.service);
            stranded.append({device, QStringLiteral("its driver is %1, which gives it no COM port").arg(service),
                             QStringLiteral("in Device Manager, update its driver to the CH340 serial driver")});
        }
    }
    return stranded;
}
