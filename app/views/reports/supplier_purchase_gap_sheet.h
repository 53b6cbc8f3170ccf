#pragma once

#include "core/utils/supplier_purchase_gap.h"

#include <QCoroTask>
#include <QWidget>

// The amount text of a line of the purchase-gap sheet: "+" before a positive amount when signed, the
// amount without symbol kept left to right, then the currency symbol.
QString supplierGapAmount(double amount, bool isSigned = false);

// The sheet that explains the difference between a supplier's purchases and its invoices: title,
// the two definitions, one line per visible part and the total. The close button (desktop widths)
// closes the window that hosts the sheet.
class SupplierPurchaseGapSheet : public QWidget {
    Q_OBJECT
public:
    explicit SupplierPurchaseGapSheet(SupplierPurchaseGap gap, QWidget *parent = nullptr);

    const SupplierPurchaseGap &gap() const { return gap_; }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render();

    SupplierPurchaseGap gap_;
};

// Shows the sheet for the gap: a dialog at most 520 wide on desktop, a bottom sheet otherwise; ends
// when it closes.
QCoro::Task<void> showSupplierPurchaseGapSheet(QWidget *context, SupplierPurchaseGap gap);
