/*
 * Splits equity in two passes over the partners, oldest first. The first pass settles every
 * capital and sums the positive ones; the second needs that finished sum to turn capitals into
 * ratios and share out the result. Whatever the partners' equities do not cover is returned as a
 * remainder, not spread among them.
 */
#include "services/financial_statements/partner_equity.h"

#include <algorithm>

namespace {
constexpr double kPositiveThreshold = 0.005;
const QString kMudarib = QStringLiteral("mudarib");

double positiveCapital(const PartnerEquityLine &line)
{
    return line.capital > kPositiveThreshold ? line.capital : 0.0;
}
} // namespace

PartnerEquityResult allocatePartnerEquity(const QList<PartnerEquityInput> &partners, double openingCapital, double result,
                                          double equityToReconcile)
{
    QList<PartnerEquityInput> sorted = partners;
    // Stable, so partners created at the same moment keep their given order, which can decide who
    // holds the opening capital.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const PartnerEquityInput &a, const PartnerEquityInput &b) { return a.createdAt < b.createdAt; });

    PartnerEquityResult out;
    for (const PartnerEquityInput &p : sorted) {
        out.customProfitShares = out.customProfitShares || p.profitShareCustom;
        out.openingSharesSet = out.openingSharesSet || p.openingCapitalShare.has_value();
    }

    bool openingHolderFound = false;
    double totalPositive = 0;
    for (const PartnerEquityInput &p : sorted) {
        PartnerEquityLine line;
        line.input = p;
        // One set share switches everyone to set shares: a partner without one then gets 0.
        if (out.openingSharesSet) {
            line.openingShare = p.openingCapitalShare.value_or(0.0) / 100.0;
        } else if (!openingHolderFound && p.type != kMudarib) {
            line.openingShare = 1;
            openingHolderFound = true;
        }
        line.capital = line.openingShare * openingCapital + p.contributedCash - p.capitalWithdrawn;
        totalPositive += positiveCapital(line);
        out.lines << line;
    }

    const bool byCapital = totalPositive > kPositiveThreshold;
    double allocated = 0;
    for (PartnerEquityLine &line : out.lines) {
        const PartnerEquityInput &p = line.input;
        // Capitals of 300, 100 and -50 sum to 400 here, giving ratios 0.75, 0.25 and 0; a loss of
        // 80 is then borne as 60, 20 and 0.
        line.profitRatio = (!out.customProfitShares && byCapital) ? positiveCapital(line) / totalPositive : p.profitShare / 100.0;
        if (byCapital)
            line.lossRatio = positiveCapital(line) / totalPositive;
        else
            line.lossRatio = p.type == kMudarib ? 0.0 : p.lossShare / 100.0;
        line.resultShare = result >= 0 ? result * line.profitRatio : result * line.lossRatio;
        line.remainingShare = line.resultShare - p.profitWithdrawn;
        line.equity = line.capital + line.remainingShare;
        allocated += line.equity;
    }
    out.unallocated = equityToReconcile - allocated;
    return out;
}
