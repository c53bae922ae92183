#pragma once

#include "AdapterProbe.h"

#include <QList>
#include <QMap>
#include <QString>

/// What the system shows of the adapter, as a table: the stranded adapters and the
/// ports this user may not open. It counts how often it is asked for the stranded ones.
class TableAdapterProbe : public AdapterProbe {
public:
    QList<StrandedAdapter> stranded;
    QMap<QString, QString> accessProblems;
    int strandedAsked = 0;

    QList<StrandedAdapter> strandedAdapters() override {
        ++strandedAsked;
        return stranded;
    }
    std::optional<QString> accessProblem(const QString &portName) override {
        if (!accessProblems.contains(portName))
            return std::nullopt;
        return accessProblems.value(portName);
    }
};
