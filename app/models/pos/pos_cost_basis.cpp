/*
 * Stores the chosen cost basis in the app storage box and turns a product's optional costs into
 * cost field texts. No state is kept between calls: read() goes to the box again each time, and
 * the cost methods work only from their arguments. Where no cost qualifies they give an empty or
 * absent result, and applyPrefilledQuotes alone changes its caller's data, editing cart rows in
 * place.
 */
#include "models/pos/pos_cost_basis.h"

#include "core/cache/app_storage.h"
#include "core/localization/app_language.h"
#include "core/utils/decimal_text.h"
#include "core/utils/display_cost.h"
#include "core/utils/money.h"

namespace {
bool positive(std::optional<double> v) { return v && *v > 0; }
QString twoDecimals(double v) { return Money::centsText(v); }
} // namespace

QString PosCostBasis::read()
{
    const std::optional<StorageBox::Json> stored = AppStorage::box().read(kSettingKey);
    // The type is tested first because get<std::string>() throws on a JSON value that is not a
    // string; such a value falls through to FIFO, as an unknown text does.
    if (stored && stored->is_string()) {
        const QString value = QString::fromStdString(stored->get<std::string>());
        if (isValid(value))
            return value;
    }
    return kFifo;
}

void PosCostBasis::write(const QString &basis)
{
    AppStorage::box().write(kSettingKey, (isValid(basis) ? basis : kFifo).toStdString());
}

bool PosCostBasis::isValid(const QString &text)
{
    return text == kFifo || text == kAverage;
}

QString PosCostBasis::other(const QString &basis)
{
    return basis == kFifo ? kAverage : kFifo;
}

// An absent quote stays absent: the quote of the other basis is not used in its place.
std::optional<double> PosCostBasis::activeQuote(const QString &basis, std::optional<double> fifoQuote,
                                                std::optional<double> averageQuote)
{
    return basis == kAverage ? averageQuote : fifoQuote;
}

std::optional<double> PosCostBasis::displayCost(std::optional<double> activeCost, std::optional<double> avgCostPrice,
                                                std::optional<double> costPrice, std::optional<double> lastPurchaseCost)
{
    return firstPositiveCost({activeCost, avgCostPrice, costPrice, lastPurchaseCost});
}

// The second argument wins over the first: last known 4 with preferred 5 gives the text of 5, and
// last known 4 with preferred 0 gives that of 4.
QString PosCostBasis::writtenCostText(std::optional<double> lastKnownCost, std::optional<double> preferredCost)
{
    if (positive(preferredCost))
        return twoDecimals(*preferredCost);
    if (positive(lastKnownCost))
        return twoDecimals(*lastKnownCost);
    return QString();
}

QString PosCostBasis::lastPurchaseText(std::optional<double> costPrice, std::optional<double> lastPurchaseCost)
{
    if (const std::optional<double> cost = firstPositiveCost({costPrice, lastPurchaseCost}))
        return DecimalText::shortest(*cost);
    return QString();
}

std::optional<QString> PosCostBasis::lastPurchaseFallback(std::optional<double> cost)
{
    if (positive(cost))
        return twoDecimals(*cost);
    return std::nullopt;
}

// Text already in the field wins unless it is blank, then the product's own costs, then the
// fallback; the result is empty when none of them gives a text.
QString PosCostBasis::lastPurchaseDisplay(std::optional<double> costPrice, std::optional<double> lastPurchaseCost,
                                          const std::optional<QString> &fallback, const QString &current)
{
    if (!isBlankCostText(current))
        return current;
    const QString text = lastPurchaseText(costPrice, lastPurchaseCost);
    if (!text.isEmpty())
        return text;
    return fallback.value_or(QString());
}

// Tests presence, not sign, unlike lastPurchaseFallback: a cost price of 0 is written as a zero,
// and lastPurchaseCost is then not looked at.
QString PosCostBasis::writtenLastPurchaseText(std::optional<double> costPrice, std::optional<double> lastPurchaseCost)
{
    if (costPrice)
        return DecimalText::withPoint(*costPrice);
    if (lastPurchaseCost)
        return DecimalText::withPoint(*lastPurchaseCost);
    return QString();
}

bool PosCostBasis::noCostRecorded(const QString &averageCostText, const QString &lastPurchaseText)
{
    return isBlankCostText(averageCostText) && isBlankCostText(lastPurchaseText);
}

QString PosCostBasis::labelFor(const QString &basis)
{
    if (basis == kAverage)
        return tx(u"متوسط الرف", u"Shelf average", u"Raf ortalaması");
    return tx(u"تكلفة العلبة القادمة", u"Next pack cost", u"Sıradaki kutu maliyeti");
}

bool PosCostBasis::applyPrefilledQuotes(const QHash<QString, double> &quotes, QList<CartRow> &rows)
{
    bool changed = false;
    for (CartRow &row : rows) {
        const QString id = PosCartRow::hidden(row, PosCartRow::kOrgProductId).trimmed();
        const auto quote = quotes.constFind(id);
        // A row that already names a basis keeps its cost, so once its basis cell is filled, a
        // second run with the same quotes passes it over.
        if (quote == quotes.constEnd() || !PosCartRow::hidden(row, PosCartRow::kCostBasis).trimmed().isEmpty())
            continue;
        for (CartCell &cell : row) {
            if (cell.label == PosCartRow::kAvgCostPrice)
                cell.value = DecimalText::shortest(*quote);
            else if (cell.label == PosCartRow::kCostBasis)
                cell.value = kFifo;
        }
        changed = true;
    }
    return changed;
}
