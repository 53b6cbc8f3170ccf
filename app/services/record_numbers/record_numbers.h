#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The number a pharmacist reads out for a sale, a return or an expense, which carry no number of
// their own: the record's place in the pharmacy's records of its kind, oldest first (by creation
// time, then id), counting every row the pharmacy ever wrote, removed ones included, so that a
// deletion never moves another record's number. Every computer of the pharmacy holds the same rows
// and so gives the same numbers; two records never share one. The rows carry it as "number";
// DisplayNumber::ofRow shows it (the id's short form where a row has none, such as a sale parked
// before the server took it).
class RecordNumbers {
public:
    enum class Kind { Invoice, Expense };

    // The numbers of those of the ids that are rows of the pharmacy, as text ("1", "2", ...).
    // Two reads whatever the count: the rows before the earliest asked, and the run from it on.
    static QCoro::Task<QHash<QString, QString>> of(Kind kind, QString organizationId, QStringList ids);

    // The rows (keyed "id") with their "number" written in where they have one.
    static QCoro::Task<QList<QVariantMap>> attach(Kind kind, QString organizationId, QList<QVariantMap> rows);
};
