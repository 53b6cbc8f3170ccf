#pragma once

#include <syncdb/connection.h>

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

// The notes that users wrote on the documents behind statement rows: by order id (customer sales) and
// by created key (the document's creation time to the second, "YYYY-MM-DD HH:MM:SS").
struct StatementNotes {
    QHash<QString, QString> byOrder;
    QHash<QString, QString> byKey;

    // From rows with the columns "order_id" (may be missing), "created_key" and "notes"; blank notes
    // are skipped, a later row replaces an earlier one of the same id or key.
    static StatementNotes fromRows(const syncdb::Rows &rows);
    // With an order id, that order's note only. Otherwise the note of the key, else of the key one
    // second earlier, else one second later.
    QString noteFor(const QString &createdKey, const std::optional<QString> &orderId = std::nullopt) const;
    bool isEmpty() const { return byOrder.isEmpty() && byKey.isEmpty(); }

    // The bounds of a notes query, one day wider than the period on each side; compared as text with
    // the stored creation times. No start gives "", no end "9999".
    static QString fromBound(const std::optional<QDateTime> &start);
    static QString toBound(const std::optional<QDateTime> &exclusiveEnd);
};

// The created key of a stored ISO-8601 creation time: its first 19 characters, "T" made a blank.
QString statementCreatedKey(const QString &createdAt);
