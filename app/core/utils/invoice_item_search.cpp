/*
 * Finds the orders whose lines name a matching product, for sales and for purchases. Both public
 * searches only supply a table and an order column to one shared coroutine. That coroutine checks
 * the term, builds the pattern, awaits the caller's read function and collects the ids into a set.
 */
#include "core/utils/invoice_item_search.h"

#include "core/utils/row_values.h"

bool InvoiceItemSearch::isSearchable(const QString &term) { return term.trimmed().size() > 1; }

QString InvoiceItemSearch::likePattern(const QString &term)
{
    QString escaped;
    const QString trimmed = term.trimmed();
    escaped.reserve(trimmed.size() + 4);
    for (const QChar c : trimmed) {
        // The backslash is escaped too, or a typed one would act as the escape sign: the term
        // 50%_a becomes %50\%\_a%.
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// The parameters are taken by value because the coroutine suspends at the read; the copies in its
// frame, the read function included, outlive the caller's own.
QCoro::Task<QSet<QString>> InvoiceItemSearch::_idsOf(ReadRows db, QString itemsTable, QString orderColumn,
                                                     QString organizationId, QString term)
{
    // Returns before any read, so a one-character term yields an empty set, not every order.
    if (organizationId.isEmpty() || !isSearchable(term))
        co_return QSet<QString>{};
    // Table and column names come from this file only; every value is bound.
    const QString sql = QStringLiteral("SELECT DISTINCT it.%2 AS id FROM %1 it "
                                       "JOIN organization_products op ON op.id = it.organization_product_id "
                                       "JOIN products p ON p.id = op.product_id "
                                       "WHERE it.deleted_at IS NULL AND it.organization_id = ? AND op.organization_id = ? "
                                       "AND p.name LIKE ? ESCAPE '\\'")
                            .arg(itemsTable, orderColumn);
    QVariantList args;
    // The order follows the placeholders: the line's organization, the product's organization,
    // then the name pattern.
    args << organizationId << organizationId << likePattern(term);
    const QList<QVariantMap> rows = co_await db(sql, args);
    QSet<QString> ids;
    for (const QVariantMap &row : rows) {
        const QString id = RowValues::toText(row.value(QStringLiteral("id"))).trimmed();
        // Lines without an order id are left out, so the set never holds an empty id.
        if (!id.isEmpty())
            ids.insert(id);
    }
    co_return ids;
}

QCoro::Task<QSet<QString>> InvoiceItemSearch::salesOrderIds(ReadRows db, QString organizationId, QString term)
{
    co_return co_await _idsOf(std::move(db), QStringLiteral("order_items"), QStringLiteral("order_id"),
                              std::move(organizationId), std::move(term));
}

QCoro::Task<QSet<QString>> InvoiceItemSearch::purchaseOrderIds(ReadRows db, QString organizationId, QString term)
{
    co_return co_await _idsOf(std::move(db), QStringLiteral("order_request_items"), QStringLiteral("order_request_id"),
                              std::move(organizationId), std::move(term));
}
