#pragma once

#include <QString>

#include <optional>

// The largest amount a party's opening balance, credit limit or payment may carry.
class PartyAmountLimit {
public:
    static constexpr double maxAmount = 99999999.99;

    static bool fits(double amount);
    // Empty, non-numeric or fitting texts fit.
    static bool textFits(const std::optional<QString> &text);
    // None when the text fits, else the message in the active language.
    static std::optional<QString> validate(const std::optional<QString> &text);
    // "#,##0.00" with English grouping: 99,999,999.99.
    static QString formatGrouped(double amount);
};
