#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <utility>

// Statements on the local users table.
class UserQueries {
public:
    UserQueries() = delete;
    // "INSERT INTO users (k1, k2, …) VALUES (?, ?, …)" with the values in the row's key order.
    // Column names come from the code that built the row, never from outside input.
    static std::pair<QString, QVariantList> buildInsertFromMap(const QVariantMap &row);
};
