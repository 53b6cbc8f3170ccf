#pragma once

#include <QDateTime>
#include <QString>

// Row timestamps: the local time as ISO-8601 text without a zone ("2026-03-05T14:02:11.123").
class LocalTimestamp {
public:
    static QString now();
    static QString of(const QDateTime &time);
};
