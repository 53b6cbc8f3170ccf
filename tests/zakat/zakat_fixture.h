/*
 * Writes zakat test rows straight into the local database with SQL, bypassing the controllers, so
 * a test decides exactly what a load will find. ZakatRows is a layer over a base fixture, which
 * lets controller tests and screen tests share the same helpers. Helpers that create a parent,
 * such as a product, customer or supplier, return its new id, and the helpers for movements and
 * ledger rows take that id, so the parent is made first. Rows belong to kOrg unless another
 * pharmacy is passed.
 */
#pragma once

// A fresh local database with the zakat figures of a pharmacy: products and their movements,
// customers and suppliers with their ledgers, saved calculations.

#include "money/money_fixture.h"

#include <QUuid>

// The row helpers over any fixture of a fresh local database (Base gives kOrg, kUser and exec).
template <typename Base>
class ZakatRows : public Base {
protected:
    using Base::exec;
    // Names from a base that depends on the template parameter are not found unqualified, so they
    // are brought in here. As a static member, kOrg can also serve as a default argument below.
    static inline const QString &kOrg = Base::kOrg;
    static inline const QString &kUser = Base::kUser;

    // A random id each time, so rows made in a loop do not clash.
    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    // One value fills both created_at and updated_at.
    static void organization(const QString &id, const QString &name, const QVariant &createdAt = "2020-01-01T00:00:00.000")
    {
        exec("INSERT INTO organizations (id, name, created_at, updated_at) VALUES (?, ?, ?, ?)", {id, name, createdAt, createdAt});
    }
    // The sell price is a QVariant, so an empty one stores null for a product without a price.
    static QString product(const QVariant &sellPrice, const QString &org = kOrg)
    {
        const QString id = newId();
        exec("INSERT INTO organization_products (id, organization_id, product_id, sell_price, created_at, updated_at) "
             "VALUES (?, ?, ?, ?, '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')",
             {id, org, newId(), sellPrice});
        // This is the id of the organization_products row, which movement() expects, and not the
        // product_id, which is thrown away.
        return id;
    }
    // The id is made inside the SQL and not returned, so a test cannot refer to a single movement
    // later. Without an expiry, expire_date is null.
    static void movement(const QString &productId, const QString &type, const QString &quantity, const QVariant &expiry = QVariant(),
                         const QString &org = kOrg)
    {
        exec("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, quantity, "
             "expire_date, created_at, updated_at) VALUES (uuid(), ?, ?, ?, ?, ?, '2025-01-02T00:00:00.000', '2025-01-02T00:00:00.000')",
             {org, productId, type, quantity, expiry});
    }
    // A customer takes two rows: the name and email live in users, and customers points to it. The
    // users row goes in first so that the link has its target.
    static QString customer(const QString &name, const QVariant &email = QVariant(), const QString &org = kOrg)
    {
        const QString userId = newId();
        exec("INSERT INTO users (id, name, email) VALUES (?, ?, ?)", {userId, name, email});
        const QString id = newId();
        exec("INSERT INTO customers (id, user_id, organization_id, created_at, updated_at) VALUES (?, ?, ?, "
             "'2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')",
             {id, userId, org});
        // The customers id, which customerRow() needs, not the users id.
        return id;
    }
    // The time is a parameter because the age of a debt is worked out from created_at.
    static void customerRow(const QString &customerId, const QString &type, const QString &amount, const QString &at,
                            const QVariant &discount = QVariant(), const QString &org = kOrg)
    {
        exec("INSERT INTO customer_transactions (id, organization_id, customer_id, amount, discount, transaction_type, created_at, "
             "updated_at) VALUES (uuid(), ?, ?, ?, ?, ?, ?, ?)",
             {org, customerId, amount, discount, type, at, at});
    }
    // Unlike a customer, a supplier gets no users row and therefore no name.
    static QString supplier(const QString &org = kOrg)
    {
        const QString id = newId();
        exec("INSERT INTO suppliers (id, organization_id, created_at, updated_at) VALUES (?, ?, '2025-01-01T00:00:00.000', "
             "'2025-01-01T00:00:00.000')",
             {id, org});
        return id;
    }
    // The date is fixed, so several rows of one supplier share the same created_at and cannot be
    // told apart by time.
    static void supplierRow(const QString &supplierId, const QString &type, const QString &amount, const QVariant &discount = QVariant(),
                            const QString &org = kOrg)
    {
        exec("INSERT INTO supplier_transactions (id, organization_id, supplier_id, amount, discount, transaction_type, created_at, "
             "updated_at) VALUES (uuid(), ?, ?, ?, ?, ?, '2025-02-01T00:00:00.000', '2025-02-01T00:00:00.000')",
             {org, supplierId, amount, discount, type});
    }
    // A saved calculation as another device or an earlier save left it.
    static QString snapshotRow(const QString &org, double branchAmount, const QString &calendar, const QString &hawl,
                               const QString &next, const QString &createdAt, const QVariant &zakatAmount = QVariant(),
                               const QVariant &goldPrice = QVariant(), const QString &id = newId())
    {
        // Nothing is worked out here: amounts and dates are stored as given, even if they
        // disagree. The SQL takes the gold price before the zakat amount, the reverse of the
        // parameters, so keep the bound list in step with the columns. The expense link is not
        // set, which leaves the row unpaid.
        exec("INSERT INTO zakat_calculations (id, organization_id, created_by, calendar, hawl_date, next_hawl_date, lines, "
             "branch_amount, gold_price, zakat_amount, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, '{}', ?, ?, ?, ?, ?)",
             {id, org, kUser, calendar, hawl, next, branchAmount, goldPrice, zakatAmount, createdAt, createdAt});
        return id;
    }
};

using ZakatTest = ZakatRows<MoneyTest>;
