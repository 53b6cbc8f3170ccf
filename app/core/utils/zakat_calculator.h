#pragma once

#include "core/expense_accrual/expense_accrual.h"
#include "core/utils/customer_debt_aging.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>

// The kind of the zakat year; its name is what a saved calculation stores.
enum class ZakatCalendar { hijri, gregorian };

QString zakatCalendarName(ZakatCalendar calendar);
// Throws std::invalid_argument for a name that is neither "hijri" nor "gregorian".
ZakatCalendar zakatCalendarByName(const QString &name);
double zakatRate(ZakatCalendar calendar);

// The figures of one branch from which its zakatable amount is formed.
struct ZakatBranchInputs {
    double stockAtPublicPrice = 0;
    std::optional<double> stagnantStock;
    double cash = 0;
    double bank = 0;
    double collectibleDebts = 0;
    std::optional<double> uncollectibleReceived;
    double supplierDues = 0;
    std::optional<double> expiredCounted;
    double supplierDebits = 0;
};

// One customer who owes the pharmacy (positive balance = owes).
struct ZakatCustomerDebt {
    QString customerId;
    QString name;
    double balance = 0;
    CustomerDebtAging aging;
};

struct ZakatJudged {
    double goldGramPrice = 0;
    double ownerTotal = 0;
    double nisab = 0;
    double rate = 0;
    bool reached = false;
    double zakatAmount = 0;
};

struct ZakatCannotJudge {
    bool goldMissing = false;
    QStringList missingBranches;
};

using ZakatVerdict = std::variant<ZakatJudged, ZakatCannotJudge>;

struct ZakatPartnerShare {
    QString partnerId;
    double sharePercent = 0;
    double amount = 0;
    std::optional<double> zakat;

    // {"partner_id", "share_percent", "amount", "zakat" (null when absent)} in that order.
    nlohmann::ordered_json toJson() const;
};

// Branch id to its amount, in the order in which the branches are listed (absent: nothing saved yet).
using ZakatBranchAmounts = QList<std::pair<QString, std::optional<double>>>;
// Partner id to a share, in the partners' order.
using ZakatShareMap = QList<std::pair<QString, double>>;

// The arithmetic of the zakat: pure, without the database or the clock. Dates are taken as their
// calendar day (midnight UTC of the date's own year, month and day).
class ZakatCalculator {
public:
    ZakatCalculator() = delete;

    static constexpr double kNisabGrams = 85;
    static constexpr double kHijriRate = 0.025;
    static constexpr double kGregorianRate = 0.02577;
    static constexpr double kShareTolerance = 0.01;
    static constexpr double kRoundingTolerancePerPartner = 0.005;
    static constexpr int kLateAfterDays = 7;

    struct HijriReading {
        int day = 0;
        int month = 0;
        int year = 0;
    };

    static double branchAmount(const ZakatBranchInputs &inputs);
    static std::optional<double> ownerTotal(const ZakatBranchAmounts &branches, std::optional<double> outsideWealth);
    static ZakatVerdict verdict(ZakatCalendar calendar, std::optional<double> goldGramPrice, const ZakatBranchAmounts &branches,
                                std::optional<double> outsideWealth);
    static double collectibleDebts(const QList<ZakatCustomerDebt> &debts, const QSet<QString> &unticked);
    static bool sharesBalanced(const QList<double> &percentages);
    static std::optional<QList<ZakatPartnerShare>> partnerSplit(std::optional<double> zakat, const ZakatShareMap &shares,
                                                                double baseAmount);
    static ZakatShareMap sharesFromProfitShares(const ZakatShareMap &fractions);

    // Hijri dates outside the Umm al-Qura table throw ArgumentError ("hawl"); a target year beyond
    // the table throws std::out_of_range.
    static QDateTime nextHawlDate(const QDateTime &date, ZakatCalendar calendar);
    static QDateTime previousHawlDate(const QDateTime &date, ZakatCalendar calendar);
    static ExpenseAccrualWindow paidYearWindow(const QDateTime &hawlDate, ZakatCalendar calendar,
                                               const std::optional<QDateTime> &organizationCreatedAt);
    static bool isLate(const QDateTime &hawlDate, const QDateTime &today);
    static std::optional<HijriReading> hijriReading(const QDateTime &date);

private:
    static QDateTime _shiftYear(const QDateTime &date, ZakatCalendar calendar, int years);
};
