// The client side of a soak run, started by the driver as a child process on the driver's home:
//   SOAK_MODE=work   signs in, downloads (the first download of a fresh sign-in when the file is new),
//                    then works at the counter until killed
//   SOAK_MODE=drain  signs in, waits until its upload queue is empty, writes its snapshot to
//                    SOAK_SNAPSHOT and ends; with SOAK_WIPE=1 it then removes its database file, as
//                    a sign-out that leaves a clean machine for the next sign-in
// SOAK_ACCOUNT signs in (the demo manager by default) for the pharmacy SOAK_PHARMACY; SOAK_OTHER_PHARMACY
// is the other account's pharmacy, whose rows a drain counts in the file. With SOAK_SIGN_OUT=1 a drain
// ends with the application's own sign-out.
// SOAK_SEED seeds its choices; SOAK_KILL_AT_SAVE=n kills it by SIGKILL in the n-th save, right
// after the save has committed. SOAK_PLANT plants faults (comma-separated) that the run's end check
// must find: "throwing-saves" (every save throws), "double-sale" (a cash sale saved twice under two
// order ids), "foreign-file-row" (a row of local figures of the other pharmacy, id "!planted-soak-row",
// written in the file by each life).
#include "soak_client.h"

#include "start_flow/start_fixture.h"
#include "support/await_task.h"

#include "controllers/payment/payment_controller.h"
#include "services/chain_transfer/chain_transfer_service.h"
#include "core/helper/financial_summary_bus.h"
#include "services/money/cashbox_counts_service.h"
#include "services/money/expenses_service.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/stocktaking/stocktaking_service.h"
#include "services/pos/pos_order_service.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

using Json = nlohmann::ordered_json;

// The tables whose rows a day at the counter writes and whose every row must reach the server.
const char *const kRecordTables[] = {"orders",           "order_items",         "payments",
                                     "organization_product_transactions",     "product_batches",
                                     "order_requests",   "order_request_items", "expenses",
                                     "customer_transactions", "supplier_transactions", "ledger_entries",
                                     "cashbox_counts",   "cashbox_count_lines", "stocktakings",
                                     "stocktaking_products", "stocktaking_employees"};

// Keyed sums: the first column the key, the second the value; one value per key.
Json keyedSums(const SoakQuery &query, const QString &sql, const QString &organizationId)
{
    Json out = Json::object();
    for (const Json &r : query(sql, organizationId)) {
        const auto v = r.find("v");
        out[r.value("k", std::string())] = v != r.end() && v->is_number() ? v->get<double>() : 0.0;
    }
    return out;
}

bool planted(const char *fault) { return qEnvironmentVariable("SOAK_PLANT").split(',').contains(QLatin1String(fault)); }

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString org() { return SessionContext::organizationId().value_or(QString()); }

void note(const QString &event, const QString &kind, const QString &id, const QString &detail = {})
{
    QFile journal(soakJournalPath());
    if (!journal.open(QIODevice::Append | QIODevice::Text))
        return;
    QString line = event + ' ' + kind + ' ' + id + ' ' + org();
    if (!detail.isEmpty())
        line += ' ' + QString(detail).replace('\n', ' ');
    journal.write((line + '\n').toUtf8());
    journal.flush();
    ::fsync(journal.handle());
}

syncdb::Rows local(const QString &sql, const QVariantList &params = {})
{
    return awaitTask(PowerSyncManager::db().getAll(sql, params));
}

// What the counter sells from and to whom, read once the pharmacy is downloaded.
struct Counter {
    struct Product {
        QString id;
        QString productId;
        double price = 0;
        double cost = 0;
    };
    QList<Product> products;
    QString guest;
    QStringList customers;
    QStringList suppliers;
    QString employee;
    QString bankAccount;
    QStringList cashSales;  // saved cash sales of the run not yet returned
    QString stocktaking;    // the run's open stocktaking, or none
    QSet<QString> counted;  // the pharmacy products counted in it
    QString sibling;        // a branch of the pharmacy's chain, or none
};

// The run's latest stocktaking and what it has counted.
void readStocktaking(Counter &c)
{
    c.stocktaking = local("SELECT id FROM stocktakings WHERE organization_id = ? AND title LIKE 'soak %' AND deleted_at IS NULL "
                          "ORDER BY created_at DESC, id LIMIT 1",
                          {org()})
                        .value(0)
                        .value("id")
                        .toString();
    c.counted.clear();
    for (const syncdb::Row &r : local("SELECT organization_product_id FROM stocktaking_products WHERE stocktaking_id = ? AND "
                                      "deleted_at IS NULL",
                                      {c.stocktaking}))
        c.counted.insert(r.value("organization_product_id").toString());
}

Counter readCounter()
{
    Counter c;
    for (const syncdb::Row &r : local("SELECT id, product_id, CAST(sell_price AS REAL) AS price, CAST(COALESCE(avg_cost_price, cost_price, 0) AS REAL) "
                                      "AS cost FROM organization_products WHERE organization_id = ? AND deleted_at IS NULL AND "
                                      "CAST(sell_price AS REAL) > 0 ORDER BY id LIMIT 300",
                                      {org()}))
        c.products << Counter::Product{r.value("id").toString(), r.value("product_id").toString(), r.value("price").toDouble(),
                                       r.value("cost").toDouble()};
    c.guest = awaitTask(PosOrderService::getGuestCustomerId(org())).value_or(QString());
    for (const syncdb::Row &r : local("SELECT id FROM customers WHERE organization_id = ? AND deleted_at IS NULL AND id <> ? "
                                      "ORDER BY id LIMIT 20",
                                      {org(), c.guest}))
        c.customers << r.value("id").toString();
    for (const syncdb::Row &r :
         local("SELECT id FROM suppliers WHERE organization_id = ? AND deleted_at IS NULL ORDER BY id LIMIT 20", {org()}))
        c.suppliers << r.value("id").toString();
    c.employee = local("SELECT id FROM employees WHERE organization_id = ? AND user_id = ? AND deleted_at IS NULL LIMIT 1",
                       {org(), SessionContext::userId().value_or(QString())})
                     .value(0)
                     .value("id")
                     .toString();
    c.bankAccount = local("SELECT id FROM organization_banks WHERE organization_id = ? AND deleted_at IS NULL ORDER BY id LIMIT 1",
                          {org()})
                        .value(0)
                        .value("id")
                        .toString();
    // The pharmacy's cash sales saved by earlier lives, less those already returned.
    QFile journal(soakJournalPath());
    QStringList returned;
    if (journal.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QString &line : QString::fromUtf8(journal.readAll()).split('\n')) {
            const QStringList f = line.split(' ');
            if (f.size() < 4 || f[3] != org())
                continue;
            if (f[0] == "saved" && f[1] == "cash_sale")
                c.cashSales << f[2];
            if (f.size() >= 5 && f[0] == "attempt" && f[1] == "return")
                returned << f[4].mid(5); // "sale=<id>"
        }
    }
    for (const QString &id : returned)
        c.cashSales.removeAll(id);
    readStocktaking(c);
    return c;
}

PosInvoiceSave saleOf(const Counter &c, QRandomGenerator &rng, const QString &id)
{
    PosInvoiceSave s;
    s.orderId = id;
    s.notes = QStringLiteral("soak ") + id;
    s.organizationId = org();
    s.customerId = c.guest;
    if (!c.employee.isEmpty())
        s.employeeId = c.employee;
    const int lines = 1 + static_cast<int>(rng.bounded(20));
    QSet<int> taken;
    for (int i = 0; i < lines && taken.size() < c.products.size(); ++i) {
        int at = static_cast<int>(rng.bounded(c.products.size()));
        while (taken.contains(at))
            at = (at + 1) % c.products.size();
        taken.insert(at);
        const Counter::Product &p = c.products[at];
        PosInvoiceItem item;
        item.organizationProductId = p.id;
        item.boxes = item.totalQuantity = 1 + rng.bounded(3);
        item.unitPrice = p.price;
        item.amount = std::round(p.price * item.totalQuantity * 100) / 100;
        item.costPrice = p.cost;
        s.subTotal += item.amount;
        s.items << item;
    }
    s.subTotal = std::round(s.subTotal * 100) / 100;
    s.total = s.subTotal;
    s.paymentAmount = s.total;
    return s;
}

// The return of a saved sale, line for line, paid back in cash.
PosInvoiceSave returnOf(const QString &saleId, const QString &id)
{
    const syncdb::Row sale = local("SELECT * FROM orders WHERE id = ?", {saleId}).value(0);
    PosInvoiceSave s;
    s.orderId = id;
    s.notes = QStringLiteral("soak ") + id;
    s.organizationId = org();
    s.customerId = sale.value("customer_id").toString();
    s.employeeId = sale.value("employee_id").toString();
    for (const syncdb::Row &r : local("SELECT * FROM order_items WHERE order_id = ? ORDER BY rowid", {saleId})) {
        PosInvoiceItem item;
        item.organizationProductId = r.value("organization_product_id").toString();
        item.boxes = item.totalQuantity = r.value("total_quantity").toDouble();
        item.unitPrice = r.value("unit_price").toDouble();
        item.amount = r.value("total").toDouble();
        item.costPrice = r.value("unit_cost").toDouble();
        s.items << item;
    }
    s.subTotal = s.total = s.paymentAmount = sale.value("total").toDouble();
    return s;
}

// A purchase of a few products, each with a batch of a new expiry date, from a supplier.
PurchaseDraftSlot purchaseOf(const Counter &c, QRandomGenerator &rng, const QString &mark)
{
    PurchaseDraftSlot slot;
    slot.header.supplierId = c.suppliers[static_cast<int>(rng.bounded(c.suppliers.size()))];
    slot.header.invoiceNumber = mark;
    const int lines = 1 + static_cast<int>(rng.bounded(5));
    for (int i = 0; i < lines; ++i) {
        const Counter::Product &p = c.products[static_cast<int>(rng.bounded(c.products.size()))];
        PurchaseDraftItem item;
        item.localItemId = newId();
        item.productId = p.productId;
        item.organizationProductId = p.id;
        item.productName = p.productId;
        item.packsQuantity = item.quantity = item.totalQuantity = 5 + rng.bounded(20);
        item.unitPrice = item.costPrice = std::max(0.5, std::round(p.price * 60) / 100);
        item.lineTotal = item.quantity * item.unitPrice;
        item.sellPrice = p.price;
        item.expireDate = QDate::currentDate().addDays(200 + static_cast<int>(rng.bounded(900))).toString("dd/MM/yyyy");
        slot.items << item;
    }
    return slot;
}

enum class Kind {
    cashSale,
    cardSale,
    creditSale,
    saleReturn,
    customerPayment,
    supplierPayment,
    expense,
    purchase,
    cashCount,
    stockCount,
    chainTransfer
};
struct KindInfo {
    Kind kind;
    const char *name;
    int weight;
};
const KindInfo kKinds[] = {{Kind::cashSale, "cash_sale", 30},         {Kind::cardSale, "card_sale", 10},
                           {Kind::creditSale, "credit_sale", 15},     {Kind::saleReturn, "return", 10},
                           {Kind::customerPayment, "customer_payment", 12}, {Kind::supplierPayment, "supplier_payment", 12},
                           {Kind::expense, "expense", 6},             {Kind::purchase, "purchase", 6},
                           {Kind::cashCount, "cash_count", 4},        {Kind::stockCount, "stock_count", 8},
                           {Kind::chainTransfer, "chain_transfer", 6}};

// The opening of a stocktaking, done by a stock count when the run has none open.
const KindInfo kStocktakingOpened{Kind::stockCount, "stocktaking", 0};

const KindInfo &pickKind(QRandomGenerator &rng)
{
    int total = 0;
    for (const KindInfo &k : kKinds)
        total += k.weight;
    int at = static_cast<int>(rng.bounded(total));
    for (const KindInfo &k : kKinds) {
        if (at < k.weight)
            return k;
        at -= k.weight;
    }
    return kKinds[0];
}

double amountOf(QRandomGenerator &rng, int upTo) { return 1 + static_cast<double>(rng.bounded(upTo * 100)) / 100; }

// One operation, noted before its save; none when it could not be tried (nothing to return, no
// customer). Its id is set before the save.
struct Desk {
    PaymentController &payments;
    ChainTransferService &chain;
};

const KindInfo *work(Counter &c, QRandomGenerator &rng, Desk &desk, QString &id)
{
    PaymentController &payments = desk.payments;
    const KindInfo &k = pickKind(rng);
    id = newId();
    const QString mark = QStringLiteral("soak ") + id;
    if (planted("throwing-saves")) {
        note("attempt", k.name, id);
        throw std::runtime_error("a planted save that throws");
    }
    switch (k.kind) {
    case Kind::cashSale:
    case Kind::cardSale:
    case Kind::creditSale: {
        if (c.products.isEmpty() || c.guest.isEmpty() || (k.kind == Kind::cardSale && c.bankAccount.isEmpty()) ||
            (k.kind == Kind::creditSale && c.customers.isEmpty()))
            return nullptr;
        PosInvoiceSave s = saleOf(c, rng, id);
        if (k.kind == Kind::cardSale) {
            s.paymentMethod = PosPaymentMethod::bank;
            s.isVisa = true;
            s.bankName = QStringLiteral("Card");
            s.bankNumber = QStringLiteral("4111");
            s.bankTransferDate = QDate::currentDate().toString(Qt::ISODate);
            s.receivingOrganizationBankId = c.bankAccount;
        } else if (k.kind == Kind::creditSale) {
            s.customerId = c.customers[static_cast<int>(rng.bounded(c.customers.size()))];
            s.paymentMethod = PosPaymentMethod::customer;
            s.paymentAmount = std::round(s.total * rng.bounded(100)) / 100;
            s.paymentType = QStringLiteral("cash");
        }
        note("attempt", k.name, id, QStringLiteral("lines=%1 total=%2").arg(s.items.size()).arg(s.total, 0, 'f', 2));
        if (planted("double-sale") && k.kind == Kind::cashSale) { // the same sale again, under an order id of its own
            PosInvoiceSave again = s;
            again.orderId = newId();
            awaitTask(PosOrderService::saveInvoice(std::move(again)));
        }
        awaitTask(PosOrderService::saveInvoice(std::move(s)));
        break;
    }
    case Kind::saleReturn: {
        if (c.cashSales.isEmpty())
            return nullptr;
        const QString saleId = c.cashSales.takeAt(static_cast<int>(rng.bounded(c.cashSales.size())));
        PosInvoiceSave refund = returnOf(saleId, id);
        note("attempt", k.name, id,
             QStringLiteral("sale=%1 lines=%2 total=%3").arg(saleId).arg(refund.items.size()).arg(refund.total, 0, 'f', 2));
        awaitTask(PosOrderService::saveRefundInvoice(std::move(refund), saleId));
        break;
    }
    case Kind::customerPayment:
    case Kind::supplierPayment: {
        const QStringList &parties = k.kind == Kind::customerPayment ? c.customers : c.suppliers;
        if (parties.isEmpty())
            return nullptr;
        const QString party = parties[static_cast<int>(rng.bounded(parties.size()))];
        const double amount = amountOf(rng, 200);
        note("attempt", k.name, id, QStringLiteral("total=%1").arg(amount, 0, 'f', 2));
        const std::optional<Payment> written = awaitTask(payments.createCashPayment(
            mark, std::nullopt, amount, 0, k.kind == Kind::customerPayment ? std::optional(party) : std::nullopt,
            k.kind == Kind::supplierPayment ? std::optional(party) : std::nullopt));
        if (!written)
            throw std::runtime_error(payments.errorMessage.get().toStdString());
        break;
    }
    case Kind::expense: {
        ExpensesService expenses;
        ExpensesService::AddOptions options;
        options.description = mark;
        const double total = amountOf(rng, 80);
        note("attempt", k.name, id, QStringLiteral("total=%1").arg(total, 0, 'f', 2));
        const Result<Unit> r = awaitTask(expenses.addExpense(std::nullopt, QStringLiteral("Soak expense"), org(), QStringLiteral("fixed"),
                                                             SessionContext::userId().value_or(QString()), 0, total,
                                                             QStringLiteral("cash"), options));
        if (!r.isRight())
            throw std::runtime_error(r.failure().message().toStdString());
        break;
    }
    case Kind::purchase: {
        if (c.suppliers.isEmpty() || c.products.isEmpty())
            return nullptr;
        const PurchaseDraftSlot slot = purchaseOf(c, rng, mark);
        double total = 0;
        for (const PurchaseDraftItem &item : slot.items)
            total += item.lineTotal;
        note("attempt", k.name, id, QStringLiteral("total=%1").arg(total, 0, 'f', 2));
        const Result<Unit> r =
            awaitTask(PurchasingItemsService().saveDraftOrderRequest(slot, c.employee, std::nullopt, false, org()));
        if (!r.isRight())
            throw std::runtime_error(r.failure().message().toStdString());
        break;
    }
    case Kind::cashCount: {
        CashboxCountsService counts;
        const QList<CashboxBox> boxes = awaitTask(counts.resolveBoxes(org()));
        CashboxAmounts counted;
        for (const CashboxBox &box : boxes) // what is there, give or take a few coins
            counted.insert(box.key(), std::round((box.expected + (static_cast<int>(rng.bounded(5)) - 2)) * 100) / 100);
        note("attempt", k.name, id);
        awaitTask(counts.saveSession(boxes, counted, false, mark, org(), SessionContext::userId().value_or(QString())));
        break;
    }
    case Kind::stockCount: {
        // A product counted into the run's stocktaking (opened first, and again once it holds 40).
        StocktakingService stocktaking;
        if (c.stocktaking.isEmpty() || c.counted.size() >= 40) {
            NewStocktaking input;
            input.organizationId = org();
            input.date = QDateTime::currentDateTime();
            if (!c.employee.isEmpty())
                input.employeeIds << c.employee;
            input.isPartial = true;
            input.title = mark;
            input.type = QStringLiteral("seasonal");
            note("attempt", "stocktaking", id);
            const Result<QString> opened = awaitTask(stocktaking.addStocktaking(input));
            if (!opened.isRight())
                throw std::runtime_error(opened.failure().message().toStdString());
            readStocktaking(c);
            return &kStocktakingOpened;
        }
        const Counter::Product *p = nullptr;
        for (int tries = 0; tries < 20 && !p; ++tries) {
            const Counter::Product &candidate = c.products[static_cast<int>(rng.bounded(c.products.size()))];
            if (!c.counted.contains(candidate.id))
                p = &candidate;
        }
        if (!p)
            return nullptr;
        id = c.stocktaking + '/' + p->id;
        StocktakingProductCount count;
        count.employeeId = c.employee;
        count.organizationId = org();
        count.organizationProductId = p->id;
        count.productId = p->productId;
        count.costPrice = p->cost;
        count.systemQuantity = local("SELECT COALESCE(SUM(CASE WHEN type = 'in' THEN CAST(quantity AS REAL) WHEN type = 'out' THEN "
                                     "-CAST(quantity AS REAL) ELSE 0 END), 0) AS n FROM organization_product_transactions WHERE "
                                     "organization_product_id = ? AND deleted_at IS NULL",
                                     {p->id})
                                   .value(0)
                                   .value("n")
                                   .toDouble();
        count.countedQuantity = count.boxes = std::max(0, static_cast<int>(count.systemQuantity) + static_cast<int>(rng.bounded(5)) - 2);
        count.stocktakingId = c.stocktaking;
        note("attempt", k.name, id);
        const Result<QString> line = awaitTask(stocktaking.addStocktakingProduct(count));
        if (!line.isRight())
            throw std::runtime_error(line.failure().message().toStdString());
        c.counted.insert(p->id);
        break;
    }
    case Kind::chainTransfer: {
        // A few units of up to three products sent to the chain's other branch ("no-chain-transfer"
        // planted: none, for the floor of the kind to find).
        if (c.sibling.isEmpty() || c.products.isEmpty() || planted("no-chain-transfer"))
            return nullptr;
        QList<ChainSendItem> items;
        QSet<QString> taken;
        for (int i = 0, n = 1 + static_cast<int>(rng.bounded(3)); i < n; ++i) {
            const Counter::Product &p = c.products[static_cast<int>(rng.bounded(c.products.size()))];
            if (!taken.contains(p.id) && awaitTask(ChainTransferService::onHandForOrgProduct(p.id)) >= 2) {
                taken.insert(p.id);
                items << ChainSendItem{p.id, 1};
            }
        }
        if (items.isEmpty())
            return nullptr;
        note("attempt", k.name, id, QStringLiteral("lines=%1").arg(items.size()));
        awaitTask(desk.chain.executeSend(c.sibling, items, mark));
        break;
    }
    }
    return &k;
}

bool killArmed = false;

[[noreturn]] void dieNow()
{
    std::printf("killed in a save\n");
    std::fflush(stdout);
    ::kill(::getpid(), SIGKILL);
    std::abort();
}

qint64 pendingUploads()
{
    return local("SELECT COUNT(*) AS n FROM ps_crud").value(0).value("n").toLongLong();
}

} // namespace

QString soakJournalPath() { return QDir::home().filePath(QStringLiteral("soak-journal.txt")); }

SoakQuery soakQueryOf(syncdb::Database &db)
{
    return [&db](const QString &sql, const QString &organizationId) {
        std::vector<Json> out;
        for (const syncdb::Row &r : awaitTask(db.getAll(sql, {organizationId}))) {
            Json row = Json::object();
            for (auto it = r.begin(); it != r.end(); ++it) {
                const QVariant &v = it.value();
                if (v.isNull())
                    row[it.key().toStdString()] = nullptr;
                else if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
                    row[it.key().toStdString()] = v.toString().toStdString();
                else
                    row[it.key().toStdString()] = v.toDouble();
            }
            out.push_back(std::move(row));
        }
        return out;
    };
}

Json soakForeignRows(syncdb::Database &db, const QString &otherPharmacy)
{
    Json out = Json::object();
    if (otherPharmacy.isEmpty())
        return out;
    for (const syncdb::Table &table : syncdb::kaveloSchema()) {
        if (!table.hasColumn("organization_id"))
            continue;
        // Also how many of its rows hold a figure other than 0.
        QStringList figures;
        for (const syncdb::Column &c : table.columns)
            if (c.type != syncdb::ColumnType::Text)
                figures << QStringLiteral("COALESCE(%1, 0) <> 0").arg(QLatin1String(c.name));
        const QString holdsFigure = figures.isEmpty() ? QStringLiteral("0") : figures.join(QStringLiteral(" OR "));
        const syncdb::Row r =
            awaitTask(db.getAll(QStringLiteral("SELECT COUNT(*) AS n, COALESCE(SUM(CASE WHEN %2 THEN 1 ELSE 0 END), 0) AS live FROM %1 "
                                               "WHERE organization_id = ?")
                                    .arg(QLatin1String(table.name), holdsFigure),
                                {otherPharmacy}))
                .value(0);
        if (r.value("n").toLongLong() == 0)
            continue;
        QStringList first;
        for (const syncdb::Row &row : awaitTask(db.getAll(
                 QStringLiteral("SELECT id FROM %1 WHERE organization_id = ? ORDER BY id LIMIT 3").arg(QLatin1String(table.name)),
                 {otherPharmacy})))
            first << row.value("id").toString();
        out[table.name] = {{"rows", r.value("n").toLongLong()},
                           {"with figures", r.value("live").toLongLong()},
                           {"first ids", first.join(QStringLiteral(", ")).toStdString()}};
    }
    return out;
}

Json soakIds(const SoakQuery &query, const QString &organizationId)
{
    Json ids = Json::object();
    for (const char *table : kRecordTables) {
        Json list = Json::array();
        for (const Json &r : query(QStringLiteral("SELECT id FROM %1 WHERE organization_id = ?1 ORDER BY id").arg(QLatin1String(table)),
                                   organizationId))
            list.push_back(r.value("id", std::string()));
        ids[table] = list;
    }
    return ids;
}

Json soakSnapshot(const SoakQuery &query, const QString &organizationId)
{
    Json s = Json::object();
    s["ids"] = soakIds(query, organizationId);
    s["stock"] = keyedSums(query,
                           "SELECT organization_product_id || '/' || COALESCE(batch_id, '-') AS k, SUM(CASE WHEN type = 'in' THEN "
                           "CAST(quantity AS REAL) WHEN type = 'out' THEN -CAST(quantity AS REAL) ELSE 0 END) AS v FROM "
                           "organization_product_transactions WHERE organization_id = ?1 AND deleted_at IS NULL GROUP BY 1",
                           organizationId);
    for (const char *party : {"customer", "supplier"})
        s[std::string(party) + "s"] = keyedSums(
            query,
            QStringLiteral("SELECT %1_id AS k, SUM(CASE WHEN transaction_type = 'debit' THEN CAST(amount AS REAL) - "
                           "CAST(COALESCE(discount, 0) AS REAL) ELSE -(CAST(amount AS REAL) + CAST(COALESCE(discount, 0) AS REAL)) "
                           "END) AS v FROM %1_transactions WHERE organization_id = ?1 AND deleted_at IS NULL GROUP BY 1")
                .arg(QLatin1String(party)),
            organizationId);
    s["cash_box"] = keyedSums(query,
                              "SELECT 'cash' AS k, COALESCE(SUM(CASE WHEN direction = 'in' THEN CAST(amount AS REAL) ELSE "
                              "-CAST(amount AS REAL) END), 0) AS v FROM ledger_entries WHERE organization_id = ?1 AND deleted_at IS NULL "
                              "AND wallet_kind = 'cash'",
                              organizationId);
    // How often each operation of the run stands, by what it was saved with: the mark ("soak <id>")
    // in a sale's or return's notes (its payments carry the same notes and count with it), a
    // payment's notes, an expense's description, a purchase's invoice number, a count's notes, a
    // stocktaking's title, a chain transfer's notes; a product counted into a stocktaking by the two.
    s["marks"] = keyedSums(query,
                           "SELECT substr(notes, 6) AS k, COUNT(*) AS v FROM orders WHERE organization_id = ?1 AND notes LIKE 'soak %' "
                           "GROUP BY notes UNION ALL SELECT substr(notes, 6), COUNT(*) FROM payments WHERE organization_id = ?1 AND "
                           "order_id IS NULL AND notes LIKE 'soak %' GROUP BY notes UNION ALL SELECT substr(description, 6), COUNT(*) "
                           "FROM expenses WHERE organization_id = ?1 AND description LIKE 'soak %' GROUP BY description UNION ALL "
                           "SELECT substr(invoice_number, 6), COUNT(*) FROM order_requests WHERE organization_id = ?1 AND "
                           "invoice_number LIKE 'soak %' GROUP BY invoice_number UNION ALL SELECT substr(notes, 6), COUNT(*) FROM "
                           "cashbox_counts WHERE organization_id = ?1 AND notes LIKE 'soak %' GROUP BY notes UNION ALL SELECT "
                           "substr(title, 6), COUNT(*) FROM stocktakings WHERE organization_id = ?1 AND title LIKE 'soak %' GROUP BY "
                           "title UNION ALL SELECT substr(notes, 6), COUNT(*) FROM chain_transfers WHERE from_organization_id = ?1 "
                           "AND notes LIKE 'soak %' GROUP BY notes UNION ALL SELECT stocktaking_id || '/' || organization_product_id, "
                           "COUNT(*) FROM stocktaking_products WHERE organization_id = ?1 AND deleted_at IS NULL GROUP BY 1",
                           organizationId);
    // The amount each operation of the run was stored with, by its mark: a sale's or return's total, a
    // payment's amount, an expense's total, a purchase's total.
    s["amounts"] = keyedSums(query,
                             "SELECT substr(notes, 6) AS k, CAST(total AS REAL) AS v FROM orders WHERE organization_id = ?1 AND notes "
                             "LIKE 'soak %' UNION ALL SELECT substr(notes, 6), CAST(amount AS REAL) FROM payments WHERE "
                             "organization_id = ?1 AND order_id IS NULL AND notes LIKE 'soak %' UNION ALL SELECT substr(description, 6), "
                             "CAST(total AS REAL) FROM expenses WHERE organization_id = ?1 AND description LIKE 'soak %' UNION ALL "
                             "SELECT substr(invoice_number, 6), CAST(total AS REAL) FROM order_requests WHERE organization_id = ?1 AND "
                             "invoice_number LIKE 'soak %'",
                             organizationId);
    // The lines of the run's sales, returns and chain transfers, by their marks.
    s["lines"] = keyedSums(query,
                           "SELECT substr(o.notes, 6) AS k, COUNT(i.id) AS v FROM orders o LEFT JOIN order_items i ON i.order_id = o.id "
                           "AND i.deleted_at IS NULL WHERE o.organization_id = ?1 AND o.notes LIKE 'soak %' GROUP BY o.notes UNION ALL "
                           "SELECT substr(t.notes, 6), COUNT(i.id) FROM chain_transfers t LEFT JOIN chain_transfer_items i ON "
                           "i.chain_transfer_id = t.id AND i.deleted_at IS NULL WHERE t.from_organization_id = ?1 AND t.notes LIKE "
                           "'soak %' GROUP BY t.notes",
                           organizationId);
    return s;
}

TEST(SoakClient, DISABLED_WorksAtTheCounter)
{
    kaveloCaseDeadline() = QDeadlineTimer(QDeadlineTimer::Forever); // a life lasts until it is killed
    const QString mode = qEnvironmentVariable("SOAK_MODE", QStringLiteral("work"));
    QRandomGenerator rng(qEnvironmentVariable("SOAK_SEED").toUInt());
    const int killAtSave = qEnvironmentVariableIntValue("SOAK_KILL_AT_SAVE");
    // No secret service on this machine: the token and the database key live in the application's
    // own fallback files, which a killed process leaves on the disk.
    FakeSecureStorage secrets;
    secrets.available = false;
    EnvConfig::loadFile(QDir::home().filePath(QStringLiteral(".env.test")));
    activeLanguageObs().set(AppLanguage::English);
    awaitTask(AppStorage::init(QStringLiteral("dev")));
    Registry registry;
    Registry::install(&registry);
    registerCoreServices(registry);
    registerControllers(registry, SettingsAccess::cache());
    bool online = true;
    registry.lazy<NetworkInfo>([&online](Registry &) { return std::make_unique<SwitchableNetwork>(&online); });
    putStartupControllers(registry);
    wireStartRoad(registry);

    // Signs in as the life's account for its pharmacy, again while the server fails.
    AuthController &auth = registry.get<AuthController>();
    const QString account = qEnvironmentVariable("SOAK_ACCOUNT", QString::fromLatin1(kDemoManager));
    const QString pharmacy = qEnvironmentVariable("SOAK_PHARMACY");
    while (!awaitTask(auth.login(account, kDemoPassword)))
        QTest::qWait(300);
    const std::optional<User> user = registry.get<AuthService>().getCurrentUser();
    ASSERT_TRUE(user && user->roles && !user->roles->isEmpty());
    auto role = user->roles->begin();
    while (role != user->roles->end() && !pharmacy.isEmpty() &&
           !(role->organization && role->organization->id.value_or(QString()) == pharmacy))
        ++role;
    ASSERT_NE(role, user->roles->end()) << "no role of " << account.toStdString() << " for " << pharmacy.toStdString();
    awaitTask(registry.get<CacheController>().setter(CacheKeys::selectedRole, role->toJson(), true));
    SessionState session;
    session.userId = user->id.value_or(QString());
    session.organizationId = registry.get<AuthService>().getCurrentRole()->organization->id.value_or(QString());
    session.roleType = QStringLiteral("manager");
    SessionContext::publish(session);
    std::printf("signed in\n");
    std::fflush(stdout);
    // This life's own first sync, not one a former life of the file completed: a checkpoint applied
    // since this life began (to the second, as the time of the last sync is kept).
    QDateTime began = QDateTime::currentDateTimeUtc();
    began.setTime(QTime(began.time().hour(), began.time().minute(), began.time().second()));
    awaitTask(initPowerSync()); // the database phase of the application, with its parked-upload store
    const auto synced = [began] {
        const std::optional<syncdb::SyncStatus> st = PowerSyncManager::syncStatus();
        return st && st->hasSynced.value_or(false) && st->lastSyncedAt && st->lastSyncedAt->toUTC() >= began;
    };
    // While it waits, the state of its sync every 10 s, for the run's output when it waits too long.
    for (QElapsedTimer waited; !synced(); QTest::qWait(50)) {
        if (!waited.isValid() || waited.elapsed() >= 10000) {
            waited.start();
            const std::optional<syncdb::SyncStatus> st = PowerSyncManager::syncStatus();
            std::printf("sync: %s\n", !st ? "no database"
                                          : QStringLiteral("connected=%1 connecting=%2 downloading=%3 %4/%5 error=%6")
                                                .arg(st->connected)
                                                .arg(st->connecting)
                                                .arg(st->downloading)
                                                .arg(st->downloadProgress ? st->downloadProgress->downloadedOperations : -1)
                                                .arg(st->downloadProgress ? st->downloadProgress->totalOperations : -1)
                                                .arg(st->downloadError.value_or(QStringLiteral("-")))
                                                .toUtf8()
                                                .constData());
            std::fflush(stdout);
        }
    }
    // What the file holds once the first sync is done, for the driver to hold against what the server
    // held at the end of this account's former life.
    if (qEnvironmentVariableIsSet("SOAK_READY_IDS")) {
        QFile ids(qEnvironmentVariable("SOAK_READY_IDS"));
        Json held = soakIds(soakQueryOf(PowerSyncManager::db()), session.organizationId.value_or(QString()));
        if (planted("file-misses-a-row") && !held["orders"].empty()) // a file that lacks a row the server holds
            held["orders"].erase(held["orders"].begin());
        if (ids.open(QIODevice::WriteOnly))
            ids.write(QByteArray::fromStdString(held.dump()));
    }
    std::printf("ready\n");
    std::fflush(stdout);

    if (mode == QLatin1String("drain")) {
        // Drained: nothing left to send or to receive, and the rows of a bucket no longer streamed
        // (the other pharmacy's, after a switch) are gone: they go in steps after the download.
        const auto drained = [] {
            const std::optional<syncdb::SyncStatus> st = PowerSyncManager::syncStatus();
            return st && st->connected && !st->uploading && !st->downloading && pendingUploads() == 0
                   && local(QStringLiteral("SELECT 1 FROM ks_dropping LIMIT 1")).isEmpty();
        };
        QDeadlineTimer deadline(qEnvironmentVariableIntValue("SOAK_DRAIN_MS"));
        while (!drained() && !deadline.hasExpired())
            QTest::qWait(100);
        // The download after the last upload: the rows the server answered with are in.
        QTest::qWait(1500);
        Json snapshot = soakSnapshot(soakQueryOf(PowerSyncManager::db()), session.organizationId.value_or(QString()));
        snapshot["foreign_rows"] = soakForeignRows(PowerSyncManager::db(), qEnvironmentVariable("SOAK_OTHER_PHARMACY"));
        snapshot["pending_uploads"] = pendingUploads();
        snapshot["integrity"] = local("PRAGMA integrity_check").value(0).values().value(0).toString().toStdString();
        snapshot["organization_id"] = session.organizationId.value_or(QString()).toStdString();
        QFile out(qEnvironmentVariable("SOAK_SNAPSHOT"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(snapshot.dump(1)));
        out.close();
        if (qEnvironmentVariableIntValue("SOAK_WIPE") == 1 && snapshot["pending_uploads"] == 0) {
            const QString path = PowerSyncManager::_getDatabasePath();
            awaitTask(PowerSyncManager::disconnect());
            awaitTask(PowerSyncManager::db().close());
            for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
                QFile::remove(path + suffix);
        } else if (qEnvironmentVariableIntValue("SOAK_SIGN_OUT") == 1) {
            // The application's own sign-out, as the next user of this computer finds it.
            std::printf("signed out: %s\n", awaitTask(auth.logout()) ? "yes" : "no");
        }
        std::printf("drained\n");
        std::fflush(stdout);
        std::_Exit(0); // what stays of the session is not this run's concern
    }

    QObject::connect(&FinancialSummaryBus::tick(), &ObservableBase::changed, [] {
        if (killArmed)
            dieNow();
    });
    Counter counter = readCounter();
    Desk desk{registry.get<PaymentController>(), registry.get<ChainTransferService>()};
    for (const ChainSiblingBranch &branch : awaitTask(desk.chain.siblingBranchesResolved()))
        if (branch.organizationId != org() && counter.sibling.isEmpty())
            counter.sibling = branch.organizationId;
    if (planted("foreign-file-row"))
        awaitTask(PowerSyncManager::db().execute(
            QStringLiteral("INSERT OR REPLACE INTO product_last_sale_days (id, organization_id, organization_product_id, day) "
                           "VALUES ('!planted-soak-row', ?, 'planted', '1999-01-01')"),
            {qEnvironmentVariable("SOAK_OTHER_PHARMACY")}));
    for (int n = 1;; ++n) {
        killArmed = n == killAtSave;
        QString id;
        const KindInfo *done = nullptr;
        try {
            done = work(counter, rng, desk, id);
            if (!done) {
                --n;
                continue;
            }
        } catch (const std::exception &e) {
            note("failed", QStringLiteral("-"), id, QString::fromUtf8(e.what()));
            QTest::qWait(20 + static_cast<int>(rng.bounded(200)));
            continue;
        }
        if (killArmed)
            dieNow();
        note("saved", QString::fromLatin1(done->name), id);
        if (done->kind == Kind::cashSale)
            counter.cashSales << id;
        QTest::qWait(20 + static_cast<int>(rng.bounded(200)));
    }
}
