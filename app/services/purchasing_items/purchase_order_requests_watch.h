#pragma once

#include "models/purchasing_items/purchasing_order_request_model.h"

#include <syncdb/database.h>

#include <QList>
#include <QObject>
#include <QPointer>

// The live list of a pharmacy's purchase invoices and returns, newest first. Never reports an
// error to its listener: errors are reported and dropped (the last list stays), and a closed
// database gives one empty list.
class PurchaseOrderRequestsWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QPointer<syncdb::Watch> source;
signals:
    void results(const QList<PurchasingOrderRequestModel> &orders);
};
