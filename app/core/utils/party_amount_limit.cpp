/*
 * Checks amounts against one limit and words the refusal: validate asks textFits, which parses the
 * text and hands the number to fits.
 */
#include "core/utils/party_amount_limit.h"

#include "core/localization/app_language.h"
#include "core/utils/business_math.h"

#include <QLocale>

#include <cmath>

bool PartyAmountLimit::fits(double amount)
{
    // The limit holds for the magnitude, so -100000000 is refused like 100000000; infinities and
    // NaN are refused as well.
    return std::isfinite(amount) && std::fabs(amount) <= maxAmount;
}

bool PartyAmountLimit::textFits(const std::optional<QString> &text)
{
    const std::optional<double> value = parseDecimalText(text.value_or(QString()));
    return !value || fits(*value);
}

std::optional<QString> PartyAmountLimit::validate(const std::optional<QString> &text)
{
    if (textFits(text))
        return std::nullopt;
    // Turkish shows the English text.
    return tx(u"المبلغ أكبر من الحد الأقصى المسموح (%1)", u"The amount is above the maximum allowed (%1)",
              u"The amount is above the maximum allowed (%1)")
        .arg(formatGrouped(maxAmount));
}

QString PartyAmountLimit::formatGrouped(double amount)
{
    // A fixed locale keeps digits and separators the same whatever the system's language.
    QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(amount, 'f', 2);
}
