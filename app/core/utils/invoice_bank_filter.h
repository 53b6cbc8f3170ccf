#pragma once

#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Which bank accounts an invoice's bank and cheque legs went to.
class InvoiceBankFilter {
public:
    // The comma list of bank keys of the order's bank and cheque legs (orders alias "o").
    static QString bankKeysSql();
    static QSet<QString> keysOf(const QVariant &value);
    static bool matchesRow(const QVariantMap &row, const std::optional<QString> &selectedKey,
                           const std::optional<QString> &alternativeKey, bool alternativeCounts);

    static inline const QStringList _bankishTypes{QStringLiteral("bank"), QStringLiteral("bank_transfer"),
                                                  QStringLiteral("check"), QStringLiteral("bank_check")};
};
