/*
 * Puts a manager's session and selected role on top of MoneyTest's setup, and gives tests SQL
 * helpers that fill the tables with people, customers and ledger rows. SetUp runs the base first
 * because its own insert needs the database, and TearDown clears the session and the role before
 * the base winds up. The helpers write straight to the tables, past the services, so a test can
 * also store a customer whose users row is absent.
 */
#pragma once

// A local database with a selected pharmacy and helpers that write customers, people and ledger rows.

#include "money/money_fixture.h"

#include "core/cache/cache_controller.h"
#include "core/session/session_context.h"
#include "core/utils/json_qt.h"

class CustomersTest : public MoneyTest {
protected:
    void SetUp() override
    {
        MoneyTest::SetUp();
        CacheController().write(QStringLiteral("selectedRole"),
                                JsonQt::Json{{"id", "role-1"}, {"organization", {{"id", kOrg.toStdString()}}}});
        SessionState s;
        s.userId = kUser;
        s.roleType = QStringLiteral("manager");
        s.organizationId = kOrg;
        SessionContext::publish(s);
        exec("INSERT INTO organizations (id, name, customer_user_edit_enabled) VALUES (?, 'Demo', 1)", {kOrg});
    }
    void TearDown() override
    {
        SessionContext::clear();
        CacheController().write(QStringLiteral("selectedRole"), std::nullopt);
        MoneyTest::TearDown();
    }

    static void person(const QString &id, const QVariant &name, const QString &email = {})
    {
        // An empty e-mail is stored as NULL, not as empty text.
        exec("INSERT INTO users (id, name, email) VALUES (?, ?, ?)", {id, name, email.isEmpty() ? QVariant() : email});
    }
    static void customer(const QString &id, const QString &userId, const QString &org = kOrg,
                         const QString &createdBy = kUser, const QString &phone = {}, const QString &lastTx = {})
    {
        // Both times are the same fixed moment, so updated_at > created_at holds only after a
        // later write.
        exec("INSERT INTO customers (id, user_id, organization_id, type, nickname, is_active, created_by, phone_num_1, "
             "last_transaction_at, created_at, updated_at) VALUES (?, ?, ?, 'personal', ?, 1, ?, ?, ?, "
             "'2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')",
             {id, userId, org, QStringLiteral("nick-") + id, createdBy, phone.isEmpty() ? QVariant() : phone,
              lastTx.isEmpty() ? QVariant() : lastTx});
    }
    static void ledger(const QString &customerId, const QString &type, const QString &amount,
                       const QVariant &discount = QVariant(), bool deleted = false)
    {
        // Amounts are bound as text. With deleted set the row gets a deletion time, which takes it
        // out of the balance.
        exec("INSERT INTO customer_transactions (id, organization_id, customer_id, amount, discount, transaction_type, "
             "created_at, deleted_at) VALUES (uuid(), ?, ?, ?, ?, ?, '2025-02-01T00:00:00.000', ?)",
             {kOrg, customerId, amount, discount, type, deleted ? QVariant(QStringLiteral("2025-02-02T00:00:00.000")) : QVariant()});
    }
};
