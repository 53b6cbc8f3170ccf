#pragma once

#include <QString>

#include <optional>

// Display name and subtitle of a pharmacy bank account (title, label, account holder, account number).
class BankAccountLabel {
public:
    static std::optional<QString> accountName(const std::optional<QString> &holder, const std::optional<QString> &label);
    // Numbers longer than 9 characters show "****" and their last four.
    static std::optional<QString> maskAccountNumber(const std::optional<QString> &number);
    static QString displayName(const std::optional<QString> &holder, const std::optional<QString> &title,
                               const std::optional<QString> &label);
    static QString subtitle(const std::optional<QString> &holder, const std::optional<QString> &number,
                            const std::optional<QString> &label);
};
