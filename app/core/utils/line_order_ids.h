#pragma once

#include <QStringList>
#include <QUuid>

// Time-ordered (version 7) UUIDs.
class UuidV7 {
public:
    static QUuid create(qint64 unixMs);
    static qint64 timestampMs(const QUuid &id);
};

// Ids for the lines of an invoice or purchase that sort, as text, in the order the lines were entered.
class LineOrderIds {
public:
    // n ids whose timestamps are now + 0, 1, … n−1 ms.
    static QStringList ascending(int n);
};
