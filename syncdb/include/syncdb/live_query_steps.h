#pragma once

#include <syncdb/database.h>

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>

#include <exception>
#include <optional>

namespace syncdb {

// The steps every live query takes (the database's own watch and the app's live lists): a query's
// owner is a QObject with the signals results(…) and error(QString), and may be deleted by a slot of
// either or while a read is awaited.

// The tables the owner's statement reads, for its start; none when they cannot be told (the error
// emitted) or when the owner or the database is gone meanwhile.
template <typename Owner>
QCoro::Task<std::optional<QSet<QString>>> liveQueryTables(QPointer<Owner> owner, Database *db, QString sql)
{
    try {
        if (!db)
            co_return std::nullopt;
        QSet<QString> found = co_await db->tablesRead(sql);
        if (!owner)
            co_return std::nullopt;
        co_return found;
    } catch (const std::exception &e) {
        if (owner)
            emit owner->error(QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

// One run of the owner's read: its result emitted as results(…), or its failure as error(…). Whether
// the owner still stands afterwards (a slot may have deleted it).
template <typename Owner, typename Read>
QCoro::Task<bool> deliverLiveResult(QPointer<Owner> owner, Read read)
{
    try {
        auto result = co_await read();
        if (!owner)
            co_return false;
        emit owner->results(result);
    } catch (const std::exception &e) {
        if (!owner)
            co_return false;
        emit owner->error(QString::fromUtf8(e.what()));
    }
    co_return bool(owner);
}

} // namespace syncdb
