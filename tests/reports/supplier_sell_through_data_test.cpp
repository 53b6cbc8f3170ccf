// The supplier sell-through: its records, sorts and search, the event statement's reading of stock
// movements, and the whole report from the ledger to the folded rows.

#include "reports_fixture.h"

#include "services/reports/supplier_sell_through_report_service.h"
#include "services/reports_service.h"
#include "repositories/_shared/sql_fragments.h"

#include <QRandomGenerator>

namespace {

using Service = _SupplierSellThroughReportService;
using Row = SupplierSellThroughRowModel;

// Ids of 36 characters, as the movements' descriptions end with them.
QString uid(int n)
{
    return QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

const QString kS = QStringLiteral("sup-s");
const QString kS2 = QStringLiteral("sup-t");

class SellThroughTest : public ReportsTest {
protected:
    static void request(const QString &id, const QString &supplierId, const QString &type, const QString &status,
                        const QString &at, const QVariantMap &extra = {})
    {
        insertRow("order_requests", {{"id", id}, {"supplier_id", supplierId}, {"type", type}, {"status", status}, {"created_at", at}},
                  extra);
    }
    static void requestLine(const QString &id, const QString &requestId, const QString &productId, const QString &at)
    {
        insertRow("order_request_items",
                  {{"id", id}, {"order_request_id", requestId}, {"organization_product_id", productId}, {"quantity", 1}, {"created_at", at}});
    }
    static void movement(const QString &id, const QString &productId, const QString &type, const QString &quantity,
                         const QString &cost, const QString &at, const QString &description, const QVariantMap &extra = {})
    {
        insertRow("organization_product_transactions",
                  {{"id", id}, {"organization_product_id", productId}, {"type", type}, {"quantity", quantity}, {"cost_price", cost},
                   {"created_at", at}, {"description", description}},
                  extra);
    }
    // Supplier S delivers 10 of P at 2 (the request line written in the same second as the movement),
    // 4 are sold, 1 goes back to S and a stocktaking finds 2 fewer.
    static void deliveredSoldReturnedCounted()
    {
        product("P", "Panadol 500", 2);
        request("req-1", kS, "purchase", "completed", "2024-03-01T09:00:00.100");
        requestLine("ri-1", "req-1", "P", "2024-03-01T09:00:00.300");
        movement("m-in", "P", "in", "10", "2", "2024-03-01T09:00:00.500", "Purchase invoice");
        order(uid(1), "purchase", 40, "2024-03-02T10:00:00.000");
        movement("m-sale", "P", "out", "4", "2", "2024-03-02T10:00:00.000", "Sale of order " + uid(1));
        request("req-2", kS, "return", "completed", "2024-03-03T09:00:00.000");
        requestLine("ri-2", "req-2", "P", "2024-03-03T09:00:00.000");
        movement("m-back", "P", "out", "1", "2", "2024-03-03T09:00:00.200", "Return to supplier");
        movement("m-count-in", "P", "in", "1", "2", "2024-03-04T09:00:00.000", "Stocktaking", {{"stocktaking_id", "stk-1"}});
        movement("m-count-out", "P", "out", "3", "2", "2024-03-04T09:10:00.000", "Stocktaking", {{"stocktaking_id", "stk-1"}});
    }
    // The rows of a part of the products, as the report reads them.
    static syncdb::RowGrid partRows(const QStringList &ids)
    {
        return awaitTask(PowerSyncManager::db().getGrid(SupplierSellThroughQueries::buildEvents(int(ids.size())),
                                                        SupplierSellThroughQueries::eventParams(kOrg, ids)));
    }
    // The events of the products, one after the other in the order given.
    static QList<SellThroughEvent> events(const QStringList &ids)
    {
        const QHash<QString, QList<SellThroughEvent>> byProduct = Service::_events(partRows(ids));
        QList<SellThroughEvent> out;
        for (const QString &id : ids)
            out += byProduct.value(id);
        return out;
    }
    static QStringList eventTexts(const QList<SellThroughEvent> &events)
    {
        QStringList out;
        for (const SellThroughEvent &e : events)
            out << QStringLiteral("%1 %2 %3 %4").arg(kindText(e.kind), QString::number(e.quantity), e.source,
                                                   e.unitCost ? QString::number(*e.unitCost) : QString());
        return out;
    }
    static QString kindText(SellThroughKind kind)
    {
        // In the order of the kinds.
        static const char *const texts[] = {"acquisition", "sale", "sale_return", "supplier_return", "other_issue"};
        return QString::fromLatin1(texts[int(kind)]);
    }
};

Row row(const QString &name, double bought, double sold, double remaining, const QString &barcode = QString())
{
    Row r;
    r.itemName = name;
    r.barcode = barcode;
    r.bought = bought;
    r.sold = sold;
    r.remaining = remaining;
    return r;
}

// The events as a single statement reads them: every movement classified, paired with its request
// lines and ordered in SQL. The report's part reads must give the same events in the same order.
QString secondOf(const QString &column)
{
    return QStringLiteral("REPLACE(substr(COALESCE(%1, ''), 1, 19), 'T', ' ')").arg(column);
}

QString wholeEventStatement(int count)
{
    // The pharmacy is parameter 1 and the ids parameters 2 onwards, each bound once and read by the
    // movements and the request lines alike.
    QStringList numbered;
    numbered.reserve(count);
    for (int i = 0; i < count; ++i)
        numbered << QStringLiteral("?%1").arg(i + 2);
    const QString ids = numbered.join(QLatin1Char(','));
    // The movements and request lines are read through their product index: the pharmacy's index
    // ("+" keeps it out) would walk every movement of the pharmacy for each batch. A movement's real
    // order is joined once per row. Deliveries, refunds and departures are classified in one pass
    // over the movements (one pairing with the request lines), stocktakings netted per count apart;
    // the rows carry only what the replay reads: the time of acquisitions alone (the order keys stay
    // inside), no blank source or batch.
    return QStringLiteral(
               "WITH mv AS (SELECT opt.id AS id, opt.organization_product_id AS op_id, opt.type AS type, "
               "COALESCE(opt.transfer_id, '') AS transfer_id, COALESCE(opt.stocktaking_id, '') AS stocktaking_id, "
               "COALESCE(opt.description, '') AS description, COALESCE(opt.batch_id, '') AS batch_id, "
               "CAST(COALESCE(opt.quantity, 0) AS REAL) AS qty, CAST(COALESCE(opt.cost_price, 0) AS REAL) AS cost, "
               "opt.created_at AS created_at, %1 AS at, "
               "CASE WHEN o.id IS NULL THEN NULL ELSE LOWER(COALESCE(o.type, '')) END AS order_type "
               "FROM organization_product_transactions opt LEFT JOIN orders o ON o.id = substr(opt.description, -36) "
               "AND o.deleted_at IS NULL AND o.organization_id = ?1%2 "
               "WHERE opt.deleted_at IS NULL AND +opt.organization_id = ?1 "
               "AND opt.organization_product_id IN (%3)), "
               "pair AS (SELECT op_id, sec, dir, MIN(tag) AS source, COUNT(DISTINCT tag) AS n FROM ("
               "SELECT i.organization_product_id AS op_id, %4 AS sec, "
               "CASE WHEN LOWER(COALESCE(r.type, '')) = 'return' THEN 'out' ELSE 'in' END AS dir, "
               "CASE WHEN LOWER(COALESCE(r.status, '')) IN ('cancelled', 'rejected') THEN 'void:' || r.id "
               "ELSE COALESCE(r.supplier_id, '') END AS tag "
               "FROM order_request_items i JOIN order_requests r ON r.id = i.order_request_id "
               "WHERE i.deleted_at IS NULL AND r.deleted_at IS NULL AND +r.organization_id = ?1 "
               "AND i.organization_product_id IN (%3) "
               "AND NOT (LOWER(COALESCE(r.type, '')) = 'return' AND EXISTS (SELECT 1 FROM order_requests pr "
               "WHERE pr.id = r.parent_id AND LOWER(COALESCE(pr.status, '')) = 'cancelled'))) "
               "GROUP BY op_id, sec, dir), "
               // The counts read the movements apart, without their orders, in the creation index: it
               // holds the count's id, so that only a count's movements are read from the table.
               "counted AS (SELECT s.organization_product_id AS op_id, s.stocktaking_id AS stocktaking_id, MAX(s.created_at) AS last_at, "
               "SUM(CASE WHEN s.type = 'in' THEN CAST(COALESCE(s.quantity, 0) AS REAL) "
               "WHEN s.type = 'out' THEN -CAST(COALESCE(s.quantity, 0) AS REAL) ELSE 0 END) AS net_qty, "
               "SUM(CASE WHEN s.type = 'in' THEN CAST(COALESCE(s.quantity, 0) AS REAL) * CAST(COALESCE(s.cost_price, 0) AS REAL) "
               "WHEN s.type = 'out' THEN -CAST(COALESCE(s.quantity, 0) AS REAL) * CAST(COALESCE(s.cost_price, 0) AS REAL) ELSE 0 END) AS net_value "
               "FROM organization_product_transactions s INDEXED BY opt_op_created WHERE s.organization_product_id IN (%3) "
               "AND COALESCE(s.stocktaking_id, '') != '' AND s.deleted_at IS NULL AND +s.organization_id = ?1 "
               "GROUP BY s.organization_product_id, s.stocktaking_id), "
               "ev AS ("
               // Intake: deliveries, and sale refunds whose description ends with a real return order.
               // Departures: cancelled purchases, sales, returns to a supplier, anything else.
               "SELECT m.op_id AS op_id, m.at AS at, "
               "CASE WHEN m.type = 'in' AND m.order_type = 'return' THEN 1 WHEN m.type = 'in' THEN 0 ELSE 1 END AS sort_kind, "
               "CASE WHEN m.type = 'in' THEN (CASE WHEN m.order_type = 'return' THEN 'sale_return' ELSE 'acquisition' END) "
               "WHEN m.description LIKE 'Cancel of order request %' THEN 'supplier_return' "
               "WHEN m.order_type IS NOT NULL AND m.order_type != 'return' THEN 'sale' "
               "WHEN p.n = 1 THEN 'supplier_return' ELSE 'other_issue' END AS kind, m.qty AS qty, "
               "CASE WHEN m.type != 'in' OR m.order_type = 'return' THEN NULL WHEN m.cost > 0 THEN m.cost ELSE NULL END AS unit_cost, "
               "CASE WHEN m.type = 'in' THEN (CASE WHEN m.order_type = 'return' THEN '' WHEN p.n = 1 THEN p.source ELSE '' END) "
               "WHEN m.description LIKE 'Cancel of order request %' THEN 'void:' || substr(m.description, 25, 36) "
               "WHEN m.order_type IS NOT NULL AND m.order_type != 'return' THEN '' "
               "WHEN p.n = 1 THEN p.source ELSE '' END AS source, m.id AS opt_id, m.batch_id AS batch_id "
               "FROM mv m LEFT JOIN pair p ON p.op_id = m.op_id AND p.sec = m.at AND p.dir = m.type "
               "WHERE m.type IN ('in', 'out') AND m.transfer_id = '' AND m.stocktaking_id = '' AND m.qty > 0 "
               "UNION ALL "
               // Stocktakings, netted per count: a surplus comes in, a loss goes out.
               "SELECT c.op_id, %5, CASE WHEN c.net_qty > 0 THEN 0 ELSE 1 END, "
               "CASE WHEN c.net_qty > 0 THEN 'acquisition' ELSE 'other_issue' END, ABS(c.net_qty), "
               "CASE WHEN c.net_qty > 0 AND c.net_value > 0 THEN c.net_value / c.net_qty ELSE NULL END, '', "
               "c.stocktaking_id, '' FROM counted c WHERE ABS(c.net_qty) > 0.000001) "
               "SELECT op_id, CASE WHEN kind = 'acquisition' THEN at END AS at, kind, qty, unit_cost, "
               "NULLIF(source, '') AS source, NULLIF(batch_id, '') AS batch_id FROM ev "
               "ORDER BY op_id, ev.at, sort_kind, opt_id")
        .arg(secondOf(QStringLiteral("opt.created_at")), ReportRowGuards::realOrders(QStringLiteral("o")),
             ids, secondOf(QStringLiteral("i.created_at")), secondOf(QStringLiteral("c.last_at")));
}

// An event as text, every field of it.
QString eventText(const SellThroughEvent &e)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(e.at, QString::number(int(e.kind)), QString::number(e.quantity, 'g', 17), e.unitCost ? QString::number(*e.unitCost, 'g', 17) : QStringLiteral("-"),
             e.source, e.batchId);
}

QString lineText(const SellThroughLine &l)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(l.receivedQty, 0, 'g', 17)
        .arg(l.costedReceivedQty, 0, 'g', 17)
        .arg(l.receivedCost, 0, 'g', 17)
        .arg(l.soldQty, 0, 'g', 17)
        .arg(l.soldCost, 0, 'g', 17)
        .arg(l.returnedToSupplierQty, 0, 'g', 17)
        .arg(l.otherOutQty, 0, 'g', 17);
}

QStringList names(const QList<Row> &rows)
{
    QStringList out;
    for (const Row &r : rows)
        out << r.itemName + "/" + QString::number(r.remaining);
    return out;
}

} // namespace

TEST_F(SellThroughTest, SortsBreakTiesByRemainingThenCaseBlindName)
{
    const QList<Row> rows{row("alpha", 10, 5, 1), row("Alpha", 10, 5, 1), row("beta", 4, 2, 2), row("zero", 0, 0, 0),
                          row("gamma", 10, 9, 1)};
    struct Case {
        SupplierSellThroughSort sort;
        QStringList expected;
    };
    const Case cases[] = {
        // Two rows at 0.5: the larger remaining first, then "Alpha" before "alpha"; nothing bought is a share of 0.
        {SupplierSellThroughSort::soldShareLow, {"zero/0", "beta/2", "Alpha/1", "alpha/1", "gamma/1"}},
        {SupplierSellThroughSort::soldShareHigh, {"gamma/1", "Alpha/1", "alpha/1", "beta/2", "zero/0"}},
        {SupplierSellThroughSort::remainingHigh, {"beta/2", "Alpha/1", "alpha/1", "gamma/1", "zero/0"}},
        {SupplierSellThroughSort::nameAsc, {"Alpha/1", "alpha/1", "beta/2", "gamma/1", "zero/0"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(SupplierSellThroughSorts::apply(c.sort, rows)), c.expected) << SupplierSellThroughSorts::toText(c.sort).toStdString();
    EXPECT_EQ(names(SupplierSellThroughSorts::apply(SupplierSellThroughSort::nameAsc, {row("beta", 0, 0, 0), row("Alpha", 0, 0, 0),
                                                                                      row("alpha", 0, 0, 0)})),
              (QStringList{"Alpha/0", "alpha/0", "beta/0"}));
    // Negative zero sorts before zero.
    EXPECT_EQ(names(SupplierSellThroughSorts::apply(SupplierSellThroughSort::remainingHigh, {row("a", 0, 0, -0.0), row("b", 0, 0, 0.0)})),
              (QStringList{"b/0", "a/0"}));

    const LanguageScope turkish(AppLanguage::Turkish);
    EXPECT_EQ(SupplierSellThroughSorts::label(SupplierSellThroughSort::nameAsc), "Ad: A'dan Z'ye");
    const LanguageScope english(AppLanguage::English);
    EXPECT_EQ(SupplierSellThroughSorts::label(SupplierSellThroughSort::soldShareLow), "Sold %: lowest first");
}

TEST_F(SellThroughTest, SearchTieBreakAndSummary)
{
    const Row r = row("Cold Relief", 10, 4, 0, "6290622001");
    EXPECT_TRUE(matchesSellThroughSearch(r, " 622 "));
    EXPECT_TRUE(matchesSellThroughSearch(r, "  "));
    EXPECT_TRUE(matchesSellThroughSearch(r, "RELIEF"));
    EXPECT_FALSE(matchesSellThroughSearch(r, "623"));
    EXPECT_EQ(_then(0, 0, row("b", 0, 0, 0), row("a", 0, 0, 0)), 1);
    EXPECT_EQ(_then(0, -1, row("b", 0, 0, 0), row("a", 0, 0, 0)), -1);
    EXPECT_EQ(_then(2, -1, row("a", 0, 0, 0), row("b", 0, 0, 0)), 2);

    Row a = row("a", 10, 4, 0);
    a.boughtValue = 20;
    a.soldValue = 8;
    Row b = row("b", 1, 1, 0);
    b.boughtValue = 5;
    EXPECT_EQ(SupplierSellThroughSummaryModel::fromRows({a, b}), (SupplierSellThroughSummaryModel{25, 8, 2}));
    EXPECT_EQ(SupplierSellThroughSummaryModel::fromRows({}), SupplierSellThroughSummaryModel::zero);
    EXPECT_EQ(Service::_day(QDate(987, 3, 4)), "0987-03-04");
}

TEST_F(SellThroughTest, FoldComputesRemainingAndShare)
{
    QHash<QString, SellThroughLine> lines;
    SellThroughLine l;
    l.receivedQty = 10;
    l.soldQty = 4;
    l.returnedToSupplierQty = 1;
    l.otherOutQty = 5;
    l.receivedCost = 20;
    l.soldCost = 8;
    lines.insert("op-1", l);
    l.receivedQty = 1.0000005;
    l.soldQty = 1;
    l.returnedToSupplierQty = l.otherOutQty = 0;
    lines.insert("op-2", l);
    const SupplierSellThroughData data = Service::fold(lines, {{"op-1", {"622", "Cold Relief"}}});
    ASSERT_EQ(data.rows.size(), 2);
    const Row &first = data.rows.at(0);
    EXPECT_EQ(first.itemName, "Cold Relief");
    EXPECT_EQ(first.barcode, "622");
    EXPECT_EQ(first.remaining, 0.0);
    EXPECT_DOUBLE_EQ(first.soldShare(), 0.4);
    EXPECT_EQ(data.rows.at(1).itemName, ""); // no name known
    EXPECT_EQ(data.rows.at(1).remaining, 0.0); // 0.0000005 left shows 0
    EXPECT_EQ(data.summary, (SupplierSellThroughSummaryModel{40, 16, 2}));
}

TEST_F(SellThroughTest, ReportReplaysTheSuppliersDeliveredProducts)
{
    deliveredSoldReturnedCounted();
    insert("supplier_transactions", {{"id", "st-1"}, {"organization_id", kOrg}, {"supplier_id", kS}, {"transaction_type", "credit"},
                                     {"amount", "20"}, {"discount", "0"}, {"created_at", "2024-03-01T09:00:00.000"}});
    insert("supplier_transactions", {{"id", "st-2"}, {"organization_id", kOrg}, {"supplier_id", kS}, {"transaction_type", "debit"},
                                     {"amount", "5"}, {"discount", "0"}, {"created_at", "2024-03-05T09:00:00.000"}});

    const SupplierSellThroughData data = awaitTask(ReportsService::getSupplierSellThrough(std::nullopt, " " + kS + " ", std::nullopt));
    ASSERT_EQ(data.rows.size(), 1);
    const Row &r = data.rows.first();
    EXPECT_EQ(r.itemName, "Panadol 500");
    EXPECT_EQ(r.barcode, "bc-P");
    EXPECT_DOUBLE_EQ(r.bought, 10);
    EXPECT_DOUBLE_EQ(r.boughtValue, 20);
    EXPECT_DOUBLE_EQ(r.sold, 4);
    EXPECT_DOUBLE_EQ(r.soldValue, 8);
    EXPECT_DOUBLE_EQ(r.returnedToSupplier, 1);
    EXPECT_DOUBLE_EQ(r.otherOut, 2);
    EXPECT_DOUBLE_EQ(r.remaining, 3);
    EXPECT_EQ(data.summary, (SupplierSellThroughSummaryModel{20, 8, 1}));
    EXPECT_MONEY(data.settlement.windowPurchases, 20);
    EXPECT_MONEY(data.settlement.appliedPayments, 5);

    // Deliveries before the period are not the period's.
    EXPECT_TRUE(awaitTask(ReportsService::getSupplierSellThrough(QDate(2024, 3, 2), kS, std::nullopt)).rows.isEmpty());
    // Another supplier delivered nothing of P: no rows, still its (empty) settlement.
    EXPECT_TRUE(awaitTask(ReportsService::getSupplierSellThrough(std::nullopt, kS2, std::nullopt)).rows.isEmpty());
}

TEST_F(SellThroughTest, SupplierWithLedgerButNoPurchaseLinesStillSettles)
{
    insert("supplier_transactions", {{"id", "st-1"}, {"organization_id", kOrg}, {"supplier_id", kS}, {"transaction_type", "credit"},
                                     {"amount", "30"}, {"discount", "0"}, {"created_at", "2024-03-01T09:00:00.000"}});
    const SupplierSellThroughData data = awaitTask(ReportsService::getSupplierSellThrough(std::nullopt, kS, std::nullopt));
    EXPECT_TRUE(data.rows.isEmpty());
    EXPECT_EQ(data.summary, SupplierSellThroughSummaryModel::zero);
    EXPECT_MONEY(data.settlement.windowPurchases, 30);
}

TEST_F(SellThroughTest, EventsClassifyMovementsAndPairThemWithRequestLines)
{
    deliveredSoldReturnedCounted();
    EXPECT_EQ(eventTexts(events({"P"})),
              (QStringList{"acquisition 10 sup-s 2", "sale 4  ", "supplier_return 1 sup-s ", "other_issue 2  "}));

    // A cancelled purchase: its intake (same second as the request line) and its cancellation carry the request.
    product("Q", "Quinine");
    const QString cancelled = uid(7);
    request(cancelled, kS, "purchase", "cancelled", "2024-03-05T09:00:00.000");
    requestLine("ri-q", cancelled, "Q", "2024-03-05T09:00:00.000");
    movement("q-in", "Q", "in", "6", "3", "2024-03-05T09:00:00.900", "Purchase invoice");
    movement("q-out", "Q", "out", "6", "3", "2024-03-06T09:00:00.000", "Cancel of order request " + cancelled);
    // A sale refund whose description ends with a live return order is a sale return.
    order(uid(8), "return", 3, "2024-03-07T09:00:00.000");
    movement("q-refund", "Q", "in", "1", "3", "2024-03-07T09:00:00.000", "Refund of order " + uid(8));
    // A stocktaking that found 3 more, and one whose counts cancel out.
    movement("q-st1", "Q", "in", "3", "3", "2024-03-08T09:00:00.000", "Stocktaking", {{"stocktaking_id", "stk-a"}});
    movement("q-st2a", "Q", "in", "2", "3", "2024-03-09T09:00:00.000", "Stocktaking", {{"stocktaking_id", "stk-b"}});
    movement("q-st2b", "Q", "out", "2", "3", "2024-03-09T09:00:00.000", "Stocktaking", {{"stocktaking_id", "stk-b"}});
    // A transfer is no event.
    movement("q-tr", "Q", "out", "1", "3", "2024-03-09T10:00:00.000", "Transfer", {{"transfer_id", "tr-1"}});
    EXPECT_EQ(eventTexts(events({"Q"})), (QStringList{"acquisition 6 void:" + cancelled + " 3", "supplier_return 6 void:" + cancelled + " ",
                                                       "sale_return 1  ", "acquisition 3  3"}));

    // Two suppliers' lines in the same second for the same product: attributed to neither.
    product("R", "Rennie");
    request("req-r1", kS, "purchase", "completed", "2024-03-10T09:00:00.000");
    request("req-r2", kS2, "purchase", "completed", "2024-03-10T09:00:00.000");
    requestLine("ri-r1", "req-r1", "R", "2024-03-10T09:00:00.000");
    requestLine("ri-r2", "req-r2", "R", "2024-03-10T09:00:00.000");
    movement("r-in", "R", "in", "5", "1", "2024-03-10T09:00:00.400", "Purchase invoice");
    EXPECT_EQ(eventTexts(events({"R"})), (QStringList{"acquisition 5  1"}));
}

TEST_F(SellThroughTest, ManyProductsGoInEvenBatchesOfAtMost400)
{
    QStringList ids;
    for (int i = 0; i < 401; ++i)
        ids << QString::number(i);
    // Two statements of even size, the ids in order.
    const QList<QStringList> batches = Service::_batches(ids);
    ASSERT_EQ(batches.size(), 2);
    EXPECT_EQ(batches.at(0), ids.mid(0, 201));
    EXPECT_EQ(batches.at(1), ids.mid(201));
    EXPECT_TRUE(Service::_batches({}).isEmpty());
    EXPECT_EQ(Service::_batches(ids.mid(0, 400)).size(), 1);
    // 1,200 ids: three of 400.
    QStringList many;
    for (int i = 0; i < 1200; ++i)
        many << QString::number(i);
    const QList<QStringList> three = Service::_batches(many);
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three.at(2), many.mid(800));
    // On two readers, four of 300: each reader reads two.
    const QList<QStringList> four = Service::_batches(many, 2);
    ASSERT_EQ(four.size(), 4);
    EXPECT_EQ(four.at(3), many.mid(900));
    EXPECT_EQ(Service::_batches(ids.mid(0, 400), 2).size(), 1);

    request("req-1", kS, "purchase", "completed", "2024-03-01T09:00:00.000");
    // 401 products, each with a purchase line and its delivery of 2 at 1.
    const QString numbers = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 400) ";
    const QString id = "printf('op-%03d', i)";
    exec(numbers + "INSERT INTO products (id, name, bar_code) SELECT 'p-' || " + id + ", 'Item ' || " + id + ", 'bc' FROM n");
    exec(numbers + "INSERT INTO organization_products (id, organization_id, product_id) SELECT " + id + ", 'org-1', 'p-' || " +
         id + " FROM n");
    exec(numbers + "INSERT INTO order_request_items (id, organization_id, order_request_id, organization_product_id, quantity, "
                   "created_at) SELECT 'ri-' || " + id + ", 'org-1', 'req-1', " + id + ", 2, '2024-03-01T09:00:00.000' FROM n");
    exec(numbers + "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, quantity, "
                   "cost_price, created_at, description) SELECT 'm-' || " + id + ", 'org-1', " + id +
         ", 'in', '2', '1', '2024-03-01T09:00:00.000', 'Purchase invoice' FROM n");
    // The first rows come first, named, and the answer holds every product.
    QList<SupplierSellThroughData> firsts;
    const SupplierSellThroughData data = awaitTask(ReportsService::getSupplierSellThrough(
        std::nullopt, kS, std::nullopt, [&firsts](const SupplierSellThroughData &d) { firsts.append(d); }));
    ASSERT_EQ(firsts.size(), 1);
    ASSERT_EQ(firsts.first().rows.size(), Service::kFirstRowsProducts);
    EXPECT_EQ(firsts.first().rows.first().itemName.left(5), "Item ");
    ASSERT_EQ(data.rows.size(), 401);
    EXPECT_EQ(data.summary.purchasesValue, 802.0);
    for (const Row &r : data.rows)
        ASSERT_FALSE(r.itemName.isEmpty());
}

TEST_F(SellThroughTest, BlankSupplierOrNoPharmacyGivesTheEmptyResultWithoutAQuery)
{
    awaitTask(PowerSyncManager::resetForTests());
    const SupplierSellThroughData blank = awaitTask(ReportsService::getSupplierSellThrough(std::nullopt, "   ", std::nullopt));
    EXPECT_TRUE(blank.rows.isEmpty());
    EXPECT_EQ(blank.summary, SupplierSellThroughSummaryModel::zero);
    EXPECT_EQ(blank.settlement.windowPurchases, 0.0);
    EXPECT_FALSE(blank.purchaseGap.isShown());
    EXPECT_ANY_THROW(awaitTask(ReportsService::getSupplierSellThrough(std::nullopt, kS, std::nullopt)));
    SessionContext::clear();
    EXPECT_TRUE(awaitTask(ReportsService::getSupplierSellThrough(std::nullopt, kS, std::nullopt)).rows.isEmpty());
}

// The demo's "Sold 0" on every row of a supplier: sales take a product's oldest stock first, so a
// delivery behind older stock counts as sold only once that stock is gone.
TEST_F(SellThroughTest, ADeliveryBehindOlderStockCountsAsSoldOnlyOnceThatStockIsGone)
{
    product("P", "Brufen 100", 2);
    movement("m-opening", "P", "in", "11", "2", "2024-01-01T09:00:00.000", "[Opening stock]");
    request("req-1", kS, "purchase", "completed", "2024-03-01T09:00:00.100");
    requestLine("ri-1", "req-1", "P", "2024-03-01T09:00:00.300");
    movement("m-in", "P", "in", "7", "3", "2024-03-01T09:00:00.500", "Purchase invoice");
    order(uid(1), "purchase", 40, "2024-03-02T10:00:00.000");
    movement("m-sale-1", "P", "out", "4", "2", "2024-03-02T10:00:00.000", "Sale of order " + uid(1));

    const auto sold = [] {
        const SupplierSellThroughData data = awaitTask(ReportsService::getSupplierSellThrough(std::nullopt, kS, std::nullopt));
        return data.rows.size() == 1 ? data.rows.first().sold : -1.0;
    };
    EXPECT_DOUBLE_EQ(sold(), 0); // the 4 came from the opening 11
    order(uid(2), "purchase", 90, "2024-03-05T10:00:00.000");
    movement("m-sale-2", "P", "out", "9", "2", "2024-03-05T10:00:00.000", "Sale of order " + uid(2));
    EXPECT_DOUBLE_EQ(sold(), 2); // 13 sold: the opening 11, then 2 of the delivery
}

// Random movements of a few products in few seconds (ties within a second, "T" or blank times, text
// beyond the first plane), of every kind the reads tell apart: deliveries paired with one, two or no
// suppliers' lines, cancelled and rejected requests, returns of a cancelled purchase, sales of live,
// cancelled, deleted, child and other pharmacies' orders, refunds, cancellations, counts, transfers,
// deleted rows, zero and tiny quantities, batches. Each product's events and its line for each
// supplier are those of the single statement.
TEST_F(SellThroughTest, PartReadsGiveTheSingleStatementsEventsOverRandomMovements)
{
    const QStringList suppliers{kS, kS2, QString()};
    const QStringList seconds{"2024-03-01T09:00:00", "2024-03-01 09:00:00", "2024-03-01T09:00:01", "2024-03-02T10:00:00",
                              "2024-03-0\U0001F600T10:00:00", "2024-03-0\uFF21T10:00:00"};
    for (int seed = 1; seed <= 12; ++seed) {
        QRandomGenerator dice(static_cast<quint32>(seed));
        const auto pick = [&dice](const QStringList &from) { return from.at(int(dice.bounded(quint32(from.size())))); };
        const auto at = [&] {
            return pick(seconds) + QStringLiteral(".%1").arg(dice.bounded(1000), 3, 10, QLatin1Char('0'));
        };
        QStringList ids;
        for (int p = 0; p < 4; ++p)
            ids << QStringLiteral("r%1-p%2").arg(seed).arg(p);
        // Orders: sales and refunds, some cancelled, deleted, of another pharmacy or the child of another.
        QStringList orders;
        for (int k = 0; k < 6; ++k) {
            const QString id = uid(seed * 100 + k);
            orders << id;
            QVariantMap extra;
            const int shape = int(dice.bounded(6));
            if (shape == 1)
                extra.insert("status", "cancelled");
            else if (shape == 2)
                extra.insert("deleted_at", "2024-04-01T00:00:00.000");
            else if (shape == 3)
                extra.insert("organization_id", "org-other");
            else if (shape == 4 && k > 0)
                extra.insert("parent_id", orders.first());
            order(id, dice.bounded(3) == 0 ? (dice.bounded(2) ? "return" : "RETURN") : "purchase", 10, at(), extra);
        }
        // Requests of the suppliers: purchases and returns, some cancelled or rejected, a return whose
        // parent purchase was cancelled.
        QStringList requests;
        for (int k = 0; k < 5; ++k) {
            const QString id = uid(seed * 100 + 50 + k);
            requests << id;
            const QString status = pick({"completed", "completed", "cancelled", "Rejected"});
            QVariantMap extra;
            if (k > 0 && dice.bounded(4) == 0)
                extra.insert("parent_id", requests.first());
            request(id, pick(suppliers), dice.bounded(3) == 0 ? "return" : "purchase", status, at(), extra);
        }
        int n = 0;
        for (const QString &product : ids) {
            for (int k = 0; k < 8; ++k)
                requestLine(QStringLiteral("%1-l%2").arg(product).arg(k), pick(requests), product, at());
            for (int k = 0; k < 24; ++k) {
                const QString type = pick({"in", "in", "out", "out", "out", "IN", "adjust"});
                const QString quantity = pick({"1", "2", "3.5", "0", "-1", "0.0000001", "12"});
                QString description = pick({"Purchase invoice", "Sale of order ", "Refund of order ", "Cancel of order request ",
                                            "cancel OF ORDER request ", "x"});
                // Now and then a bare cancellation, no request id after it.
                if (description.endsWith(' ') && dice.bounded(6) != 0)
                    description += description.startsWith("Sale") || description.startsWith("Refund") ? pick(orders) : pick(requests);
                QVariantMap extra;
                const int shape = int(dice.bounded(12));
                if (shape == 0)
                    extra.insert("transfer_id", "tr-1");
                else if (shape <= 2)
                    extra.insert("stocktaking_id", pick({"stk-a", "stk-b"}));
                else if (shape == 3)
                    extra.insert("deleted_at", "2024-04-01T00:00:00.000");
                else if (shape == 4)
                    extra.insert("organization_id", "org-other");
                if (dice.bounded(3) == 0)
                    extra.insert("batch_id", pick({"b-1", "b-2"}));
                if (dice.bounded(8) == 0)
                    description = QString();
                movement(QStringLiteral("%1-m%2").arg(product).arg(n++, 3, 10, QLatin1Char('0')), product, type, quantity,
                         pick({"0", "2", "2.5", ""}), at(), description, extra);
            }
        }

        const syncdb::Rows whole = awaitTask(PowerSyncManager::db().getAll(wholeEventStatement(int(ids.size())),
                                                                            SupplierSellThroughQueries::eventParams(kOrg, ids)));
        QHash<QString, QStringList> expected;
        for (const syncdb::Row &row : whole)
            if (const std::optional<SellThroughEvent> e = SellThroughEvent::fromRow(row))
                expected[row.value("op_id").toString()] << eventText(*e);
        const syncdb::RowGrid rows = partRows(ids);
        const QHash<QString, QList<SellThroughEvent>> byProduct = Service::_events(rows);
        for (const QString &product : ids) {
            QStringList got;
            for (const SellThroughEvent &e : byProduct.value(product))
                got << eventText(e);
            EXPECT_EQ(got, expected.value(product)) << qPrintable(product);
        }
        for (const QString &supplier : suppliers) {
            const QHash<QString, SellThroughLine> before = FifoSellThrough::replayRows(whole, std::nullopt, supplier, std::nullopt);
            const QHash<QString, SellThroughLine> after = Service::_replayPart(rows, std::nullopt, supplier, std::nullopt);
            EXPECT_EQ(after.keys().size(), before.keys().size());
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                EXPECT_EQ(lineText(after.value(it.key())), lineText(it.value())) << qPrintable(it.key());
        }
    }
}
