#pragma once

#include "core/utils/supplier_purchase_gap.h"
#include "core/utils/supplier_settlement.h"

#include <QString>
#include <QWidget>

// How much of a supplier's invoices of the chosen window the pharmacy has paid: paid, outstanding and
// owed for goods already sold, a bar of the paid share, and, when the report's purchases and the
// ledger disagree, a line with the difference that opens the sheet explaining it.
class SupplierPaymentsStrip : public QWidget {
    Q_OBJECT
public:
    SupplierPaymentsStrip(SupplierSettlement settlement, SupplierPurchaseGap gap, QString paidPercentText, QWidget *parent = nullptr);

    // The filled share of the bar: paid ÷ purchases within 0 … 1, 0 without purchases.
    static double paidRatio(const SupplierSettlement &settlement);

    const SupplierSettlement &settlement() const { return settlement_; }
    const SupplierPurchaseGap &gap() const { return gap_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_figure(const QString &label, bool large, double value);
    QWidget *_gapLine();

    SupplierSettlement settlement_;
    SupplierPurchaseGap gap_;
    QString paidPercentText_;
};
