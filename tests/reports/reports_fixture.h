#pragma once

// A fresh local database of the signed-in pharmacy with the report data services' registry, and
// helpers that write orders, their lines and payments.

#include "money/money_fixture.h"

#include "bindings/registry.h"
#include "core/session/session_context.h"
#include "repositories/customers/customers_repository.h"
#include "repositories/employees/employees_repository.h"
#include "repositories/suppliers/suppliers_repository.h"
#include "services/money/banks_service.h"
#include "services/money/cashbox_service.h"
#include "support/eventually.h"
#include "support/language_scope.h"

#include <QStringList>
#include <QVariantMap>

class ReportsTest : public MoneyTest {
protected:
    Registry registry;

    void SetUp() override
    {
        MoneyTest::SetUp();
        SessionState session;
        session.organizationId = kOrg;
        SessionContext::publish(session);
        registry.lazy<SuppliersRepository>([](Registry &) { return std::make_unique<SuppliersRepository>(); });
        registry.lazy<CustomersRepository>([](Registry &) { return std::make_unique<CustomersRepository>(); });
        registry.lazy<EmployeesRepository>([](Registry &) { return std::make_unique<EmployeesRepository>(); });
        registry.lazy<CashboxService>([](Registry &) { return std::make_unique<CashboxService>(); });
        registry.lazy<BanksService>([](Registry &) { return std::make_unique<BanksService>(); });
        Registry::install(&registry);
    }
    void TearDown() override
    {
        QCoreApplication::processEvents();
        Registry::install(nullptr);
        SessionContext::clear();
        MoneyTest::TearDown();
    }

    // One row of a table from its columns.
    static void insert(const QString &table, const QVariantMap &columns)
    {
        QStringList names;
        QStringList marks;
        QVariantList values;
        for (auto it = columns.begin(); it != columns.end(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
            values << it.value();
        }
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(','), marks.join(',')), values);
    }
    // A row of the pharmacy (unless the columns name one), with the extra columns over the given ones.
    static void insertRow(const QString &table, QVariantMap columns, const QVariantMap &extra = {})
    {
        columns.insert(extra);
        if (!columns.contains(QStringLiteral("organization_id")))
            columns.insert(QStringLiteral("organization_id"), kOrg);
        insert(table, columns);
    }
    // An order of the pharmacy: type "purchase" (a sale) or "return"; more columns in extra.
    static void order(const QString &id, const QString &type, double total, const QString &createdAt,
                      QVariantMap extra = {})
    {
        extra.insert(QStringLiteral("id"), id);
        extra.insert(QStringLiteral("organization_id"), extra.value(QStringLiteral("organization_id"), kOrg));
        extra.insert(QStringLiteral("type"), type);
        extra.insert(QStringLiteral("total"), total);
        extra.insert(QStringLiteral("created_at"), createdAt);
        if (!extra.contains(QStringLiteral("status")))
            extra.insert(QStringLiteral("status"), QStringLiteral("completed"));
        insert(QStringLiteral("orders"), extra);
    }
    static void payment(const QString &id, const QString &orderId, const QString &paymentType, double amount,
                        const QString &direction = QStringLiteral("in"))
    {
        insert(QStringLiteral("payments"), {{"id", id}, {"organization_id", kOrg}, {"order_id", orderId},
                                            {"payment_type", paymentType}, {"amount", amount}, {"direction", direction},
                                            {"created_at", "2024-03-01T10:00:00.000"}});
    }
    // A pharmacy product with its catalogue product (name, barcode) and today's unit cost.
    static void product(const QString &id, const QString &name, double avgCost = 0)
    {
        insert(QStringLiteral("products"), {{"id", "p-" + id}, {"name", name}, {"bar_code", "bc-" + id}});
        insert(QStringLiteral("organization_products"),
               {{"id", id}, {"organization_id", kOrg}, {"product_id", "p-" + id}, {"avg_cost_price", avgCost}});
    }
    static void line(const QString &id, const QString &orderId, const QString &productId, double total, double quantity,
                     const QString &createdAt)
    {
        insert(QStringLiteral("order_items"), {{"id", id}, {"order_id", orderId}, {"organization_id", kOrg},
                                               {"organization_product_id", productId}, {"total", total},
                                               {"total_quantity", quantity}, {"created_at", createdAt}});
    }
    static void employee(const QString &id, const QString &name)
    {
        insert(QStringLiteral("users"), {{"id", "u-" + id}, {"name", name}});
        insert(QStringLiteral("employees"), {{"id", id}, {"organization_id", kOrg}, {"user_id", "u-" + id}});
    }

    // The sales of March 2024: A (100, cash 30), B (legacy cash 50), C (cancelled), D (reversal child
    // of A), E (return 20, cash back), F (60 by bank, its parent names no row), G (child of a deleted
    // order).
    static void marchSales()
    {
        order("A", "purchase", 100, "2024-03-01T09:00:00.000");
        payment("pay-a", "A", "cash", 30);
        order("B", "purchase", 50, "2024-03-06T12:00:00.000",
              {{"payment_status", "completed"}, {"payment_method", "cash"}});
        order("C", "purchase", 80, "2024-03-07T12:00:00.000", {{"status", "Cancelled"}});
        order("D", "purchase", 40, "2024-03-08T12:00:00.000", {{"parent_id", "A"}});
        order("E", "return", 20, "2024-03-10T12:00:00.000");
        payment("pay-e", "E", "cash", 20, "return");
        order("F", "purchase", 60, "2024-03-20T12:00:00.000", {{"parent_id", "nope"}});
        payment("pay-f", "F", "bank", 60);
        order("X", "purchase", 15, "2024-03-21T12:00:00.000", {{"deleted_at", "2024-03-22T00:00:00.000"}});
        order("G", "purchase", 15, "2024-03-22T12:00:00.000", {{"parent_id", "X"}});
    }
};
