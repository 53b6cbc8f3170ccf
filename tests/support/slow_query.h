#pragma once

#include "support/await_task.h"

#include <syncdb/database.h>

#include <QElapsedTimer>
#include <QString>

#include <algorithm>

// A read that keeps a reader busy for about `ms` milliseconds on this machine: a counting loop of
// SQLite's own, sized from how long a short one takes here.
inline QString slowQuery(syncdb::Database &db, int ms)
{
    const auto loop = [](qint64 n) {
        return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                              "SELECT count(*) AS n FROM c")
            .arg(n);
    };
    constexpr qint64 kProbe = 300000;
    QElapsedTimer t;
    t.start();
    awaitTask(db.getAll(loop(kProbe)));
    const double perRowMs = std::max(1e-6, double(t.nsecsElapsed()) / 1e6 / double(kProbe));
    return loop(qint64(double(ms) / perRowMs));
}
