#pragma once

#include <QDateTime>
#include <QString>

// A period of the party reports and statements: its first and last day and the key it was built
// from ("allTime", "today", "thisWeek", "thisMonth" or "custom"). Replaced, never changed.
struct PartyDateRange {
    QDateTime start;
    QDateTime end;
    QString key;

    bool isAllTime() const { return key == QLatin1String("allTime"); }
    bool operator==(const PartyDateRange &) const = default;

    // 1 January 2000 to now, key "allTime".
    static PartyDateRange allTime();
    // "today", "thisWeek" (weeks start on Saturday), "thisMonth"; any other key gives all time.
    static PartyDateRange preset(const QString &key);
};

using SupplierDateRange = PartyDateRange;
using CustomerDateRange = PartyDateRange;
