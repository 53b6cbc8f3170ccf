#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

// Limits a query to the acting user's own figures when the user may not see the whole pharmacy's.
class OwnFiguresScope {
public:
    // The scope for a user who holds (or lacks) "view_all_pharmacy_figures", acting as the given user id
    // (the signed-in user, or the terminal operator on a shared terminal). Without an acting id the scope
    // matches no row, so that an unidentified user sees no figures rather than all of them.
    static OwnFiguresScope current(bool hasViewAllPermission, const std::optional<QString> &actingUserId);
    static const OwnFiguresScope &unrestricted();

    static inline const QString kPermission = QStringLiteral("view_all_pharmacy_figures");

    bool isRestricted() const { return userId_.has_value(); }
    const std::optional<QString> &userId() const { return userId_; }

    // " AND (…employee_id…)" for rows of the user's employee records, or the empty text.
    QString employeeSql(const QString &alias) const;
    QVariantList employeeArgs() const;
    // " AND ledger_entries.user_id = ?" (or the given table's user_id), or the empty text.
    QString ledgerSql(const QString &table = QStringLiteral("ledger_entries")) const;
    QVariantList args() const;

private:
    explicit OwnFiguresScope(std::optional<QString> userId) : userId_(std::move(userId)) {}
    std::optional<QString> userId_;
};
