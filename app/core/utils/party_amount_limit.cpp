#include "core/utils/party_amount_limit.h"

#include "core/localization/app_language.h"
#include "core/utils/business_math.h"

#include <QLocale>

#include <cmath>

bool PartyAmountLimit::fits(double amount)
{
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
    const QString max = formatGrouped(maxAmount);
    if (activeLanguage() == AppLanguage::Arabic)
        return QStringLiteral(u"المبلغ أكبر من الحد الأقصى المسموح (") + max + QLatin1Char(')');
    return QStringLiteral("The amount is above the maximum allowed (") + max + QLatin1Char(')');
}

QString PartyAmountLimit::formatGrouped(double amount)
{
    QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(amount, 'f', 2);
}
