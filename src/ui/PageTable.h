#pragma once

#include "ProvisioningSteps.h"

#include <QList>
#include <QString>

/// Every page the menu offers, in menu order: the one place a page is added. An
/// operation page runs its steps (the store makes its log, its steps and its run from
/// the row); a coming-soon page only says so.
namespace PageTable {

enum class Kind {
    Operation,
    ComingSoon,
};

struct Row {
    /// The page's key for selection and lookups; never shown.
    QString id;
    /// The menu entry's name, and the serial card's title on an operation page.
    QString title;
    /// The menu entry's glyph.
    QString glyph;
    Kind kind;
    /// An operation page's start button: "Start " followed by it.
    QString verb;
    /// An operation page's steps, in order.
    QList<ProvisioningSteps::StepId> steps;
};

const QList<Row> &rows();
/// The row of that id, or null.
const Row *find(const QString &id);

} // namespace PageTable
