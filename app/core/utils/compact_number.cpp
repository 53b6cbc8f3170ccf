/*
 * Shortens a number by picking the largest step it reaches, scaling and rounding it, then adding
 * the suffix of the language. The work is done on the magnitude, and the sign is put back at the
 * end. Values below a thousand skip the steps, and non-finite ones read as "0".
 */
#include "core/utils/compact_number.h"

#include "core/utils/decimal_text.h"

#include <cmath>

namespace {

// Rounded to the decimals, then in its shortest form ("1.2", "12").
QString trimmed(double value, int decimals)
{
    const double scale = std::pow(10, decimals);
    const double rounded = std::round(value * scale) / scale;
    // Replaces a negative zero, so -0.001 does not show as "-0".
    return DecimalText::shortest(rounded == 0 ? 0.0 : rounded);
}

struct Step {
    double size;
    const char16_t *ar, *en, *tr;
};

// The order must stay descending: format takes the first step the value reaches and treats the
// first entry as the one with nothing above it.
constexpr Step kSteps[] = {
    {1e12, u"ترليون", u"T", u"Tn"},
    {1e9, u"مليار", u"B", u"Mr"},
    {1e6, u"مليون", u"M", u"Mn"},
    {1e3, u"ألف", u"K", u"B"},
};

} // namespace

QString CompactNumber::format(double value, std::optional<AppLanguage> language)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const AppLanguage lang = language.value_or(activeLanguage());
    const double magnitude = std::fabs(value);
    for (const Step &step : kSteps) {
        if (magnitude < step.size)
            continue;
        double scaled = magnitude / step.size;
        // Three significant digits: 1.23, 12.3, 123.
        int decimals = scaled >= 100 ? 0 : scaled >= 10 ? 1 : 2;
        // Rounding may carry into the next order (999.6K is 1M).
        const double rounded = std::round(scaled * std::pow(10, decimals)) / std::pow(10, decimals);
        // 999600 scales to 999.6 and rounds to 1000, so it is formatted again as 1000000 and gives
        // "1M" in English. The top step has no successor and keeps counting: 1e15 is "1000T".
        if (rounded >= 1000 && &step != &kSteps[0])
            return format(value < 0 ? -step.size * 1000 : step.size * 1000, lang);
        QString number = trimmed(rounded, decimals);
        if (value < 0)
            number.prepend(QLatin1Char('-'));
        switch (lang) {
        case AppLanguage::Arabic:
            return number + QLatin1Char(' ') + QString::fromUtf16(step.ar);
        case AppLanguage::Turkish:
            return number + QString::fromUtf16(step.tr);
        default:
            return number + QString::fromUtf16(step.en);
        }
    }
    return trimmed(value, 2);
}

QString CompactNumber::currency(double value, const QString &symbol, std::optional<AppLanguage> language)
{
    const QString number = format(value, language);
    return symbol.isEmpty() ? number : number + QLatin1Char(' ') + symbol;
}
