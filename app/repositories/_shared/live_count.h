#pragma once

#include <syncdb/database.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

// A live count: the integer column `cnt` of a watched statement, emitted at once and again after each
// committed change of the given tables, at most once per throttle time. Query errors are printed under
// the label and become 0.
class LiveCount : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Throws what the database throws when it is not open, before anything exists.
    static LiveCount *watch(syncdb::Database &db, QString sql, QVariantList params, QStringList tables, QString label,
                            QObject *parent, int throttleMs = syncdb::WatchOptions{}.throttleMs);
    // A stream that emits one 0 and nothing more.
    static LiveCount *zero(QObject *parent);

signals:
    void count(int value);
};
