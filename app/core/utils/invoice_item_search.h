#pragma once

#include <QCoro/QCoroTask>

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

// Invoices that contain a product whose catalogue name matches a search term.
class InvoiceItemSearch {
public:
    // A read on the local database: SQL with "?" placeholders and its arguments, giving the rows.
    using ReadRows = std::function<QCoro::Task<QList<QVariantMap>>(QString sql, QVariantList args)>;

    // The trimmed term has more than one character.
    static bool isSearchable(const QString &term);
    // The trimmed term with "\", "%" and "_" escaped by "\" and wrapped in "%".
    static QString likePattern(const QString &term);
    // Ids of the sale (or return) orders with a matching live line of the organization.
    static QCoro::Task<QSet<QString>> salesOrderIds(ReadRows db, QString organizationId, QString term);
    // Ids of the purchase order requests with a matching live line of the organization.
    static QCoro::Task<QSet<QString>> purchaseOrderIds(ReadRows db, QString organizationId, QString term);

private:
    static QCoro::Task<QSet<QString>> _idsOf(ReadRows db, QString itemsTable, QString orderColumn, QString organizationId,
                                             QString term);
};
