#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// One row of the supplier and customer pickers: the display text (never empty), the e-mail and a
// folded search text; customers also carry their balance and maximum balance limit.
struct PartyOption {
    QString id;
    QString label;
    QString email;
    QString searchText;
    std::optional<double> balance;
    std::optional<double> maxBalanceLimit;

    // Reads "id", "name", "nickname", "email", "id_number", "phone_num_1", "phone_num_2", "balance"
    // and "max_balance_limit", each optional. Never fails.
    static PartyOption fromRow(const QVariantMap &row);
    // The options matching the term, in their order; a term that folds to nothing gives the given
    // list itself back (shared, not copied).
    static QList<PartyOption> filter(const QList<PartyOption> &options, const QString &term);
    // The label of the option with this id, if the options hold it.
    static std::optional<QString> labelOf(const QList<PartyOption> &options, const QString &id);
    bool matchesFolded(const QString &foldedTerm) const;

    static QString _displayName(const QString &name, const QString &nickname, const QString &email, const QString &id);

    bool operator==(const PartyOption &) const = default;
};
