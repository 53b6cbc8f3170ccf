// The item search of a manual-invoice line over the local database.
#include "manual_invoices_fixture.h"
#include "money/money_fixture.h"

#include "services/manual_invoices/manual_invoices_service.h"

namespace {

// Writes rows straight into the local products tables, so a product, its link to an organization
// and the delete mark of either can be set up independently.
class ManualInvoicesSearchTest : public MoneyTest {
protected:
    ScriptedApi api; // the search never calls it
    ManualInvoicesService service{api};

    static void product(const QString &id, const QVariant &name, const QString &barcode, const QString &price,
                        bool productDeleted = false, bool rowDeleted = false, const QString &org = kOrg)
    {
        // OR IGNORE skips a products row that breaks a uniqueness rule, while the
        // organization_products row below is still inserted under its own uuid().
        exec("INSERT OR IGNORE INTO products (id, name, bar_code, created_at, updated_at, deleted_at) VALUES (?, ?, ?, "
             "'2026-01-01T00:00:00.000', '2026-01-01T00:00:00.000', ?)",
             {id, name, barcode, productDeleted ? QVariant(QStringLiteral("2026-01-02T00:00:00.000")) : QVariant()});
        exec("INSERT INTO organization_products (id, organization_id, product_id, sell_price, created_at, deleted_at) "
             "VALUES (uuid(), ?, ?, ?, '2026-01-01T00:00:00.000', ?)",
             {org, id, price, rowDeleted ? QVariant(QStringLiteral("2026-01-02T00:00:00.000")) : QVariant()});
    }
    QStringList names(const QString &query)
    {
        QStringList out;
        for (const ManualInvoiceItemOption &o : awaitTask(service.searchItems(kOrg, query)))
            out << o.name;
        return out;
    }
};

} // namespace

TEST_F(ManualInvoicesSearchTest, FindsThePharmacysLiveNamedProductsByNameAndCode)
{
    product("p-b", "Panadol Extra", "6221000000011", "14.5");
    product("p-a", "Panadol 500", "6221000000028", "12");
    product("p-none", QVariant(), "6221000000035", "1");
    product("p-gone", "Panadol Gone", "x", "1", true);
    product("p-row-gone", "Panadol Row", "y", "1", false, true);
    product("p-other", "Panadol Other", "z", "1", false, false, "org-2");
    product("p-pct", "Cream 50% off", "w", "3");
    // "Panadol Extra" was inserted first, so this order shows sorting by name. The deleted
    // product, the deleted link and the row of org-2 also contain "pana" and must stay out.
    EXPECT_EQ(names("pana"), (QStringList{"Panadol 500", "Panadol Extra"}));
    const QList<ManualInvoiceItemOption> found = awaitTask(service.searchItems(kOrg, "PANADOL 500"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().productId, "p-a");
    EXPECT_DOUBLE_EQ(found.first().price, 12);
    EXPECT_EQ(names("6221000000011"), QStringList{"Panadol Extra"});
    // "%" and "_" are matched as they are typed.
    EXPECT_EQ(names("50%"), QStringList{"Cream 50% off"});
    // As a LIKE wildcard "_" would match any non-empty name; taken literally it matches none of
    // these rows.
    EXPECT_TRUE(names("_").isEmpty());
    EXPECT_TRUE(names("   ").isEmpty());
    EXPECT_TRUE(awaitTask(service.searchItems("", "pana")).isEmpty());

    // Forty matches show the cap only while kSearchLimit is below 40, so raise this count if the
    // limit grows.
    for (int i = 0; i < 40; ++i)
        product(QString("p-many-%1").arg(i, 2, 10, QChar('0')), QString("Vitamin %1").arg(i, 2, 10, QChar('0')), "", "2");
    EXPECT_EQ(names("vitamin").size(), ManualInvoicesService::kSearchLimit);
    // An empty call list shows that every search above was answered without the REST client.
    EXPECT_TRUE(api.calls.isEmpty());
}
