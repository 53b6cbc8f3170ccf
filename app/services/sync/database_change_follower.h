#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

namespace syncdb {
class Database;
}

// Follows the committed changes of the open database for an in-memory copy of some of its tables:
// `changed` hears the tables of each commit, and `dropped` is called when another database is
// followed or the database is opened again (the copy is then of no use). On the UI thread.
class DatabaseChangeFollower {
public:
    // Follows db when it is not already the one followed.
    void follow(syncdb::Database &db, std::function<void(const QSet<QString> &)> changed, std::function<void()> dropped);
    // Stops following; the next follow starts afresh.
    void stop();
    syncdb::Database *database() const { return db_; }

private:
    QPointer<syncdb::Database> db_;
    QMetaObject::Connection notices_;
    QMetaObject::Connection openings_;
};
