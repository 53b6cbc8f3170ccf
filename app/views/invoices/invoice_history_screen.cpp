#include "views/invoices/invoice_history_screen.h"

#include "core/routers/route_table.h"

#include <QVBoxLayout>

InvoiceHistoryScreen::InvoiceHistoryScreen(QStringList initialMethods, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InvoiceHistoryScreen"));
    for (const QString &m : initialMethods)
        if (m == QLatin1String("cash") || m == QLatin1String("bank") || m == QLatin1String("debt"))
            selected_ << m;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new _UnknownRouteScreen(QStringLiteral("InvoiceHistoryScreen"), this));
}
