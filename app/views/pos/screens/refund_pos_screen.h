#pragma once

#include <QList>
#include <QVariantMap>
#include <QWidget>

class PointOfSalesScreen;

// The sales-return entry: the point-of-sale screen in return mode with green accents, optionally
// holding the rows and map of the invoice being returned.
class RefundPosScreen : public QWidget {
    Q_OBJECT
public:
    explicit RefundPosScreen(QList<QVariantMap> sourceRows = {}, QVariantMap sourceInvoice = {}, QWidget *parent = nullptr);
    PointOfSalesScreen *pos() const { return pos_; }

private:
    PointOfSalesScreen *pos_;
};
