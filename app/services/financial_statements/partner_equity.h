#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One partner and his movements, as the equity allocation reads them.
struct PartnerEquityInput {
    QString partnerId;
    QString name;
    QString type; // "owner", "partner", "investor" or "mudarib"
    QDateTime createdAt;
    double profitShare = 0; // percent
    double lossShare = 0;   // percent
    bool profitShareCustom = false;
    std::optional<double> openingCapitalShare; // percent
    double contributedCash = 0;
    double capitalWithdrawn = 0;
    double profitWithdrawn = 0;
};

// One partner's part of the equity.
struct PartnerEquityLine {
    PartnerEquityInput input;
    double openingShare = 0; // fraction of the opening capital
    double capital = 0;
    double profitRatio = 0;
    double lossRatio = 0;
    double resultShare = 0;
    double remainingShare = 0; // resultShare less the profit withdrawn; may be negative
    double equity = 0;
};

struct PartnerEquityResult {
    QList<PartnerEquityLine> lines; // oldest partner first
    bool customProfitShares = false;
    bool openingSharesSet = false;
    double unallocated = 0; // equity to reconcile less the partners' equity
};

// Divides the equity among the partners: the opening capital by their opening shares (else all to the
// oldest partner who is not a mudarib), a profit by capital (or by the hand-set shares), a loss by
// capital (or, without positive capital, by the stored loss shares, none for a mudarib). Pure.
PartnerEquityResult allocatePartnerEquity(const QList<PartnerEquityInput> &partners, double openingCapital, double result,
                                          double equityToReconcile);
