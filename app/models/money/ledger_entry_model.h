/*
 * Carries one ledger entry as plain values, where just the source and the description can be
 * absent.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// A money-ledger row as the movement views read it.
struct LedgerEntryModel {
    QString id;
    // The time of reading when the row has none.
    QDateTime occurredAt;
    QString kind;
    QString walletKind;
    QString direction;
    double amount = 0;
    std::optional<QString> sourceType;
    std::optional<QString> sourceId;
    std::optional<QString> description;
    bool isReversal = false;

    static LedgerEntryModel fromMap(const QVariantMap &row);
};
