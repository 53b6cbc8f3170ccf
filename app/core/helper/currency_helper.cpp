/*
 * Formats amounts and appends the currency symbol, which comes from a replaceable resolver. The
 * resolver is asked again at each symbol lookup and nothing is cached here.
 */
#include "core/helper/currency_helper.h"

#include <cmath>

namespace {
CurrencyHelper::CountryResolver &resolver()
{
    // Built on first use, so a resolver can be installed whatever the order of static
    // initialisation.
    static CurrencyHelper::CountryResolver instance;
    return instance;
}
} // namespace

void CurrencyHelper::setCountryResolver(CountryResolver r)
{
    resolver() = std::move(r);
}

std::optional<CurrencySource> CurrencyHelper::_resolveUser()
{
    if (!resolver())
        return std::nullopt;
    return resolver()();
}

QString CurrencyHelper::symbol()
{
    const std::optional<CurrencySource> country = _resolveUser();
    if (!country)
        return QString();
    const QString icon = country->icon.value_or(QString()).trimmed();
    // A blank icon counts as none, and the currency code stands in for it.
    if (!icon.isEmpty())
        return icon;
    return country->currency.value_or(QString()).trimmed();
}

QString CurrencyHelper::withSymbol(const QString &text)
{
    return withSymbol(text, symbol());
}

QString CurrencyHelper::withSymbol(const QString &text, const QString &sym)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || sym.isEmpty())
        return trimmed;
    return trimmed + QLatin1Char(' ') + sym;
}

std::optional<QString> CurrencyHelper::suffixText()
{
    const QString sym = symbol();
    if (sym.isEmpty())
        return std::nullopt;
    return sym;
}

QString CurrencyHelper::formatAmount(std::optional<double> value, bool trimWhole, bool withSymbol)
{
    double v = value.value_or(0.0);
    if (!std::isfinite(v))
        v = 0;
    QString text;
    // The bound keeps the conversion to qint64 in range; larger whole values keep their two
    // decimals.
    if (trimWhole && v == std::floor(v) && std::fabs(v) < 9.0e15)
        text = QString::number(qint64(v));
    else
        text = QString::number(v, 'f', 2);
    // A small negative such as -0.004 rounds to "-0.00", so its sign is dropped here.
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    // The bool parameter hides the function of the same name, hence the qualified call.
    return withSymbol ? CurrencyHelper::withSymbol(text) : text;
}
