/*
 * Works out zakat from plain figures. branchAmount forms one branch's amount, ownerTotal adds the
 * branches and outside wealth, and verdict holds that total against the nisab. partnerSplit then
 * divides a base amount, and the zakat if there is one, by percentages that sharesFromProfitShares
 * can prepare. The date functions move a hawl date by one year in either calendar and derive the
 * paid window from it. No state is kept between calls, and a figure that is missing is passed on
 * as an empty optional where zero would mislead.
 */
#include "core/utils/zakat_calculator.h"

#include "core/error/state_errors.h"
#include "core/utils/json_qt.h"
#include "core/utils/money.h"
#include "core/utils/umm_al_qura.h"

#include <cmath>
#include <stdexcept>

namespace {
double orZero(std::optional<double> value)
{
    return value.value_or(0.0);
}

// Halves away from zero, to two decimals.
double roundPercent(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// Midnight UTC exists on every date, while a local midnight can be skipped by a daylight saving
// change.
QDateTime utcMidnight(const QDate &date)
{
    return QDateTime(date, QTime(0, 0), Qt::UTC);
}
} // namespace

QString zakatCalendarName(ZakatCalendar calendar)
{
    return calendar == ZakatCalendar::gregorian ? QStringLiteral("gregorian") : QStringLiteral("hijri");
}

// The match is exact and case-sensitive, so "Hijri" throws. The two names must stay the same as
// those zakatCalendarName writes, or saved calculations could no longer be read.
ZakatCalendar zakatCalendarByName(const QString &name)
{
    if (name == QLatin1String("hijri"))
        return ZakatCalendar::hijri;
    if (name == QLatin1String("gregorian"))
        return ZakatCalendar::gregorian;
    throw ArgumentError(QStringLiteral("calendar"), QStringLiteral("not a zakat calendar"), name);
}

// On a total of 10000 the Hijri rate gives 250 and the Gregorian rate 257.70.
double zakatRate(ZakatCalendar calendar)
{
    return calendar == ZakatCalendar::gregorian ? ZakatCalculator::kGregorianRate : ZakatCalculator::kHijriRate;
}

nlohmann::ordered_json ZakatPartnerShare::toJson() const
{
    nlohmann::ordered_json j;
    j["partner_id"] = partnerId;
    j["share_percent"] = sharePercent;
    j["amount"] = amount;
    // The key is written even without a zakat, so a reader finds null and not a gap.
    j["zakat"] = zakat ? nlohmann::ordered_json(*zakat) : nlohmann::ordered_json(nullptr);
    return j;
}

// Stagnant stock and supplier dues are the two deductions; absent optional figures count as 0.
// Stock 1000, stagnant 200, cash 300 and dues 150 give 950. The result may be negative, as nothing
// is clamped.
double ZakatCalculator::branchAmount(const ZakatBranchInputs &in)
{
    double amount = in.stockAtPublicPrice;
    amount += orZero(in.expiredCounted);
    amount -= orZero(in.stagnantStock);
    amount += in.cash;
    amount += in.bank;
    amount += in.collectibleDebts;
    amount += orZero(in.uncollectibleReceived);
    amount -= in.supplierDues;
    amount += in.supplierDebits;
    return amount;
}

// One branch without an amount makes the whole total unknown, since a partial sum would look like
// a real one. Absent outside wealth is simply 0, but it cannot stand alone: an empty branch list
// also gives no total.
std::optional<double> ZakatCalculator::ownerTotal(const ZakatBranchAmounts &branches, std::optional<double> outsideWealth)
{
    if (branches.isEmpty())
        return std::nullopt;
    double total = orZero(outsideWealth);
    for (const auto &[id, amount] : branches) {
        if (!amount)
            return std::nullopt;
        total += *amount;
    }
    return total;
}

// At a gold price of 100 the nisab is 8500; a Hijri total of 10000 reaches it and owes 250, on the
// whole total and not just the part above. A price of zero or below counts as missing. With a
// valid price and an empty branch list the refusal names neither gold nor a branch.
ZakatVerdict ZakatCalculator::verdict(ZakatCalendar calendar, std::optional<double> goldGramPrice, const ZakatBranchAmounts &branches,
                                      std::optional<double> outsideWealth)
{
    const std::optional<double> total = ownerTotal(branches, outsideWealth);
    const bool priced = goldGramPrice && *goldGramPrice > 0;
    if (total && priced) {
        ZakatJudged judged;
        judged.goldGramPrice = *goldGramPrice;
        judged.ownerTotal = *total;
        judged.nisab = kNisabGrams * *goldGramPrice;
        // within the money tolerance below the nisab still counts as reached
        judged.reached = Money::compare(*total, judged.nisab) >= 0;
        judged.rate = zakatRate(calendar);
        judged.zakatAmount = judged.reached ? judged.rate * *total : 0.0;
        return judged;
    }
    ZakatCannotJudge cannot;
    cannot.goldMissing = !priced;
    for (const auto &[id, amount] : branches)
        if (!amount)
            cannot.missingBranches << id;
    return cannot;
}

double ZakatCalculator::collectibleDebts(const QList<ZakatCustomerDebt> &debts, const QSet<QString> &unticked)
{
    double sum = 0;
    for (const ZakatCustomerDebt &debt : debts)
        if (debt.balance > 0 && !unticked.contains(debt.customerId))
            sum += debt.balance;
    return sum;
}

// The bound is strict: 99.995 passes, 99.9 does not. An empty list sums to 0 and fails, so
// partnerSplit refuses it too.
bool ZakatCalculator::sharesBalanced(const QList<double> &percentages)
{
    double sum = 0;
    for (double p : percentages)
        sum += p;
    return std::fabs(sum - 100.0) < kShareTolerance;
}

// With a base of 10000 and a zakat of 250, a 25 % partner gets 2500 and 62.5. Nothing is rounded
// here. Without a zakat the amounts are still split and each share's zakat stays empty.
std::optional<QList<ZakatPartnerShare>> ZakatCalculator::partnerSplit(std::optional<double> zakat, const ZakatShareMap &shares,
                                                                      double baseAmount)
{
    QList<double> percentages;
    for (const auto &[id, percent] : shares)
        percentages << percent;
    if (!sharesBalanced(percentages))
        return std::nullopt;
    QList<ZakatPartnerShare> split;
    for (const auto &[id, percent] : shares) {
        ZakatPartnerShare share;
        share.partnerId = id;
        share.sharePercent = percent;
        share.amount = baseAmount * percent / 100.0;
        if (zakat)
            share.zakat = *zakat * percent / 100.0;
        split << share;
    }
    return split;
}

// Three fractions of 1/3 become 33.33 each and sum to 99.99; the missing 0.01 is within 3 × 0.005,
// so the first becomes 33.34.
ZakatShareMap ZakatCalculator::sharesFromProfitShares(const ZakatShareMap &fractions)
{
    ZakatShareMap percents;
    for (const auto &[id, fraction] : fractions)
        percents.append({id, std::round(fraction * 10000.0) / 100.0});
    if (percents.isEmpty())
        return percents;
    double sum = 0;
    qsizetype largest = 0;
    for (qsizetype i = 0; i < percents.size(); ++i) {
        sum += percents.at(i).second;
        // The strict comparison gives a tie to the earlier partner, so the same input puts the
        // remainder on the same one.
        if (percents.at(i).second > percents.at(largest).second)
            largest = i;
    }
    const double remainder = 100.0 - sum;
    // A larger gap is no rounding error: fractions adding up to 0.9 stay at 90 %, and
    // sharesBalanced then rejects them.
    if (std::fabs(remainder) <= kRoundingTolerancePerPartner * static_cast<double>(percents.size()))
        percents[largest].second = roundPercent(percents.at(largest).second + remainder);
    return percents;
}

QDateTime ZakatCalculator::_shiftYear(const QDateTime &date, ZakatCalendar calendar, int years)
{
    const QDate day = expenseDateOnly(date).date();
    if (calendar == ZakatCalendar::gregorian) {
        QDate target(day.year() + years, day.month(), day.day());
        // 29 February 2024 plus one year has no such day and becomes 28 February 2025. Going back
        // from there gives 28 February 2024, so the next and previous dates don't always undo each
        // other.
        if (!target.isValid())
            target = QDate(day.year() + years, day.month(), 28);
        return utcMidnight(target);
    }
    const std::optional<UmmAlQura::HijriDate> hijri = UmmAlQura::fromGregorian(day);
    if (!hijri)
        throw ArgumentError(QStringLiteral("hawl"), QStringLiteral("outside the Umm al-Qura table"), date);
    UmmAlQura::HijriDate target = *hijri;
    target.year += years;
    // Hijri months have 29 or 30 days and the same month can differ between years, so a day 30 may
    // have to become 29.
    target.day = std::min(hijri->day, UmmAlQura::daysInMonth(target.year, target.month));
    const std::optional<QDate> gregorian = UmmAlQura::toGregorian(target);
    if (!gregorian)
        throw std::out_of_range("Hijri date outside the Umm al-Qura table");
    return utcMidnight(*gregorian);
}

QDateTime ZakatCalculator::nextHawlDate(const QDateTime &date, ZakatCalendar calendar)
{
    return _shiftYear(date, calendar, 1);
}

QDateTime ZakatCalculator::previousHawlDate(const QDateTime &date, ZakatCalendar calendar)
{
    return _shiftYear(date, calendar, -1);
}

// The window ends the day before the hawl, so a Gregorian hawl on 10 March 2025 covers 10 March
// 2024 to 9 March 2025. An organization created inside it moves the start forward. One created on
// or after the hawl gives a window of the single creation day, never an end before the start.
ExpenseAccrualWindow ZakatCalculator::paidYearWindow(const QDateTime &hawlDate, ZakatCalendar calendar,
                                                     const std::optional<QDateTime> &organizationCreatedAt)
{
    QDateTime start = previousHawlDate(hawlDate, calendar);
    QDateTime end = expenseDateOnly(hawlDate).addDays(-1);
    if (organizationCreatedAt) {
        const QDateTime created = expenseDateOnly(*organizationCreatedAt);
        if (start < created)
            start = created;
        if (end < start)
            end = start;
    }
    return {start, end};
}

// Day 7 after the hawl is still in time: for 1 March, 8 March is not late and 9 March is.
bool ZakatCalculator::isLate(const QDateTime &hawlDate, const QDateTime &today)
{
    return expenseDateOnly(hawlDate).date().daysTo(expenseDateOnly(today).date()) > kLateAfterDays;
}

// A date outside the table gives an empty result here, where _shiftYear throws.
std::optional<ZakatCalculator::HijriReading> ZakatCalculator::hijriReading(const QDateTime &date)
{
    const std::optional<UmmAlQura::HijriDate> hijri = UmmAlQura::fromGregorian(expenseDateOnly(date).date());
    if (!hijri)
        return std::nullopt;
    return HijriReading{hijri->day, hijri->month, hijri->year};
}
