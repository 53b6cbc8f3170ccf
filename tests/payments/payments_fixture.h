/*
 * Seeds one pharmacy with its people and banks on top of the money fixture, then lets tests write
 * a payment and look at what it left behind. write() sends a PaymentInsert through createPayment,
 * row() and ledgerOf() read the stored rows, and queued() parses the upload queue that the two
 * queue helpers search. The selected role and the session are shared state outside the test
 * object, so set-up and tear-down both deal with them.
 */
#pragma once

// The money fixture with a selected pharmacy, an employee, a customer, a supplier and banks, and
// helpers that write payments and read the upload queue.

#include "money/money_fixture.h"

#include "core/cache/cache_controller.h"
#include "core/session/session_context.h"
#include "core/utils/json_qt.h"
#include "services/payments/payments_service.h"

#include <QSet>

class PaymentsTest : public MoneyTest {
protected:
    static inline const QString kEmployee = QStringLiteral("emp-1");
    static inline const QString kCustomer = QStringLiteral("cust-1");
    static inline const QString kSupplier = QStringLiteral("sup-1");

    void SetUp() override
    {
        MoneyTest::SetUp();
        selectPharmacy(kOrg);
        // A session left by an earlier test could supply a ledger actor, so each test starts
        // without one.
        SessionContext::clear();
        exec("INSERT INTO employees (id, organization_id, user_id) VALUES (?, ?, ?)", {kEmployee, kOrg, kUser});
        // Customers and suppliers are stored without a name of their own here; "Mona" and "Pharma
        // Co" are reached through their user_id.
        exec("INSERT INTO users (id, name) VALUES ('user-c', 'Mona'), ('user-s', 'Pharma Co')");
        exec("INSERT INTO customers (id, organization_id, user_id) VALUES (?, ?, 'user-c')", {kCustomer, kOrg});
        exec("INSERT INTO suppliers (id, organization_id, user_id) VALUES (?, ?, 'user-s')", {kSupplier, kOrg});
        bank("bank-a", "Arab Bank");
        bank("bank-q", "Quds Bank");
        // This is the one account added here, at Arab Bank. Tests that find an account by the
        // bank's title alone rely on it.
        account("acc-a1", "bank-a");
    }
    void TearDown() override
    {
        SessionContext::clear();
        CacheController().write(QStringLiteral("selectedRole"), std::nullopt);
        MoneyTest::TearDown();
    }

    static void selectPharmacy(const QString &org)
    {
        // The pharmacy id sits nested under "organization" in the cached role.
        CacheController().write(QStringLiteral("selectedRole"),
                                JsonQt::Json{{"id", "role-1"}, {"organization", {{"id", org.toStdString()}}}});
    }

    // One write transaction of its own around createPayment.
    static Payment write(PaymentInsert p)
    {
        auto out = std::make_shared<std::optional<Payment>>();
        awaitTask(PowerSyncManager::db().writeTransaction([p, out](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            *out = co_await PaymentsService::createPayment(p, tx);
        }));
        // The outer dereference is the shared pointer, the inner one the optional. A failed
        // transaction throws out of awaitTask, so this line runs only after the payment was stored
        // in `out`.
        return **out;
    }
    static PaymentInsert customerCash(double amount = 100)
    {
        PaymentInsert p;
        p.customerId = kCustomer;
        p.employeeId = kEmployee;
        p.notes = QStringLiteral("March");
        p.organizationId = kOrg;
        p.amount = amount;
        p.paymentType = QStringLiteral("cash");
        return p;
    }

    static syncdb::Row row(const QString &sql, const QVariantList &params = {})
    {
        const syncdb::Rows r = rows(sql, params);
        // No match gives an empty Row, so first() is not called on an empty list.
        return r.isEmpty() ? syncdb::Row() : r.first();
    }
    static syncdb::Row ledgerOf(const QString &paymentId)
    {
        return row("SELECT * FROM ledger_entries WHERE source_id = ?", {paymentId});
    }

    // The queued operations as (transaction, table, id), parsed from their JSON.
    struct Queued {
        qint64 tx;
        QString op, table, id;
    };
    static QList<Queued> queued()
    {
        QList<Queued> out;
        // The order by id makes the last element belong to the newest transaction, which
        // lastTransactionTables depends on.
        for (const syncdb::Row &r : rows("SELECT tx_id, data FROM ps_crud ORDER BY id")) {
            const auto j = JsonQt::parse(r.value("data").toString());
            out.push_back({r.value("tx_id").toLongLong(), QString::fromStdString(j->value("op", std::string())),
                           QString::fromStdString(j->value("type", std::string())),
                           QString::fromStdString(j->value("id", std::string()))});
        }
        return out;
    }
    // The tables of the last upload transaction, and whether every operation of it shares its id.
    static QSet<QString> lastTransactionTables()
    {
        const QList<Queued> all = queued();
        QSet<QString> tables;
        if (all.isEmpty())
            return tables;
        // Keeps the operations whose transaction id equals the last one's. A table written twice
        // appears once in the set.
        for (const Queued &q : all)
            if (q.tx == all.last().tx)
                tables.insert(q.table);
        return tables;
    }
    static bool queuedOnce(const QString &table, const QString &id)
    {
        int n = 0;
        for (const Queued &q : queued())
            n += q.table == table && q.id == id;
        // Fails for a missing operation and also for a repeated one.
        return n == 1;
    }
};
