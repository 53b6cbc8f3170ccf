#pragma once

#include "services/sync/pending_sync_dump.h"

// One rescued operation with only its source, verb, table and row id set.
inline PendingSyncOp pendingOp(const QString &source, const QString &op, const QString &table, const QString &id)
{
    PendingSyncOp out;
    out.source = source;
    out.op = op;
    out.table = table;
    out.id = id;
    return out;
}
