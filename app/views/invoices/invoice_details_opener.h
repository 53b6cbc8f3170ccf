#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

// Shows the detail sheet of one sale or return of the selected pharmacy, given its id, without
// return or resale actions; completes when it is closed, or at once when there is nothing to show.
// Fails when the local database is not open.
QCoro::Task<void> showInvoiceDetailsForOrderId(QWidget *context, QString orderId);
