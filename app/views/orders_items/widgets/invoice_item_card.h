#pragma once

#include "core/widgets/app_compact_list_card.h"
#include "models/order_request/order_request_model.h"

#include <functional>

// One line of an order request: the product, its quantity, expiry and total, the Edit and Delete
// chips when given; a tap opens the line's details.
class InvoiceItemCard : public AppCompactListCard {
    Q_OBJECT
public:
    InvoiceItemCard(InvoiceItemViewModel line, std::function<void()> onEdit, std::function<void()> onDelete,
                    QWidget *parent = nullptr);

    // quantity × unit price − discount (an amount), with two decimals.
    static QString _totalStr(const InvoiceItemViewModel &line);
    // "yyyy-MM-dd", or "--" without an expiry date.
    static QString _expireDateStr(const InvoiceItemViewModel &line);
    void _openDetails();

private:
    InvoiceItemViewModel line_;
};

// The details of one line: eight rows.
class _InvoiceItemDetailsSheet {
public:
    static QWidget *build(bool inSheet, const InvoiceItemViewModel &line, const QString &expireDate, const QString &total);
};
