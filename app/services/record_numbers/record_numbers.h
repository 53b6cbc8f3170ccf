#pragma once

#include "core/session/session_context.h"

#include <syncdb/database.h>

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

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

    // The earliest and the latest creation time of some of the pharmacy's rows, and whether one of
    // them has none: where the run that numbers them begins and ends.
    struct Bounds {
        QString first, last;
        bool timed = false, untimed = false;
    };
    // The bounds of rows whose creation times are `times`, as a read gave them (a null or "" for a row
    // without one); none where a time is not a text that the database and this program order alike
    // (a number, a text beyond ASCII): `of` reads those from the database.
    static std::optional<Bounds> boundsOf(const QList<QVariant> &times);
    // The numbers of `of` for ids of the pharmacy's rows whose bounds are known (boundsOf of the same
    // rows' times): without the read of the bounds. On the lane given (the lookup lane for the few
    // rows a screen shows first).
    static QCoro::Task<QHash<QString, QString>> within(Kind kind, QString organizationId, QStringList ids, Bounds bounds,
                                                       syncdb::ReadLane lane = syncdb::ReadLane::general);

    // The rows (keyed "id") with their "number" written in where they have one.
    static QCoro::Task<QList<QVariantMap>> attach(Kind kind, QString organizationId, QList<QVariantMap> rows);

    // The records with the number of the row `idOf(record)` names put in by `put(record, number)`,
    // where that row is one of the pharmacy's (a record naming no row, "" for its id, gets none).
    // The reads of `of`, once for all the records.
    // With the records' `bounds` (boundsOf their rows' times), the run is read without them.
    template <typename Record, typename IdOf, typename Put>
    static QCoro::Task<QList<Record>> numbered(Kind kind, QString organizationId, QList<Record> records, IdOf idOf, Put put,
                                               std::optional<Bounds> bounds = std::nullopt,
                                               syncdb::ReadLane lane = syncdb::ReadLane::general)
    {
        QStringList ids;
        ids.reserve(records.size());
        for (const Record &record : std::as_const(records))
            ids << idOf(record);
        QHash<QString, QString> numbers;
        if (bounds)
            numbers = co_await within(kind, organizationId, std::move(ids), *bounds, lane);
        else
            numbers = co_await of(kind, organizationId, std::move(ids));
        for (Record &record : records) {
            const auto found = numbers.constFind(idOf(record));
            if (found != numbers.constEnd())
                put(record, *found);
        }
        co_return records;
    }

    // The same in the selected pharmacy; without one, the records as they are.
    template <typename Record, typename IdOf, typename Put>
    static QCoro::Task<QList<Record>> numberedInSelectedPharmacy(Kind kind, QList<Record> records, IdOf idOf, Put put,
                                                                 std::optional<Bounds> bounds = std::nullopt,
                                                                 syncdb::ReadLane lane = syncdb::ReadLane::general)
    {
        const std::optional<QString> organizationId = currentOrganizationIdFromCache();
        if (!organizationId || records.isEmpty())
            co_return records;
        co_return co_await numbered(kind, *organizationId, std::move(records), std::move(idOf), std::move(put), std::move(bounds),
                                    lane);
    }

    // The id of the pharmacy's row a number a reader quotes stands for ("12", "#12"); none when the
    // text is no such number or the pharmacy has no row of it. One read, over the creation-time index.
    static QCoro::Task<std::optional<QString>> idOf(Kind kind, QString organizationId, QString quoted);
    // That read: the id of the row at a place (bound: the pharmacy, the place less one), as a
    // statement that can stand inside another.
    static QString idSql(Kind kind);
    // The positive number a quoted text reads as ("12", "#12", " 12 "); none for any other text.
    static std::optional<qint64> quotedNumber(const QString &quoted);
};
