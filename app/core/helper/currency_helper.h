#pragma once

#include <QString>

#include <functional>
#include <optional>

// The currency of the signed-in user's pharmacy, as the user's country record carries it.
struct CurrencySource {
    std::optional<QString> currency; // the currency code
    std::optional<QString> icon;     // the symbol shown beside amounts
};

// Amounts with the pharmacy's currency symbol; the symbol always follows the number.
class CurrencyHelper {
public:
    static QString symbol();
    static QString withSymbol(const QString &text);
    // The same with a symbol read before (a list of thousands of amounts reads it once, and may be
    // written off the UI thread).
    static QString withSymbol(const QString &text, const QString &symbol);
    static std::optional<QString> suffixText();
    // Two decimals (none for a whole value with trimWhole), no grouping, then the symbol unless switched off.
    static QString formatAmount(std::optional<double> value, bool trimWhole = false, bool withSymbol = true);

    // Where the signed-in user's country comes from. The accounts layer installs it at start-up;
    // without one (and in tests that set none) there is no symbol.
    using CountryResolver = std::function<std::optional<CurrencySource>()>;
    static void setCountryResolver(CountryResolver resolver);

private:
    static std::optional<CurrencySource> _resolveUser();
};
