#include "PageTable.h"

#include "Glyphs.h"

namespace PageTable {

const QList<Row> &rows() {
    using enum ProvisioningSteps::StepId;
    static const QList<Row> table{
        {QStringLiteral("flash"), QStringLiteral("Flash"), Glyphs::flashPage(), Kind::Operation,
         QStringLiteral("Flashing"), {DownloadFiles, DownloadTools, InstallFirmware}},
        {QStringLiteral("reset"), QStringLiteral("Reset"), Glyphs::resetPage(), Kind::Operation,
         QStringLiteral("Resetting"), {DownloadFiles, DownloadTools, EraseChip, InstallFirmware}},
        {QStringLiteral("register"), QStringLiteral("Register"), Glyphs::registerPage(), Kind::ComingSoon, {}, {}},
        {QStringLiteral("test"), QStringLiteral("Test"), Glyphs::testPage(), Kind::ComingSoon, {}, {}},
    };
    return table;
}

const Row *find(const QString &id) {
    for (const Row &row : rows()) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

} // namespace PageTable
