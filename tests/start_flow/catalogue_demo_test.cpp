// The demo pharmacy's catalogue end to end: sign-in against the stand-in, the database phase with
// its first download and the search-index warm-up, then the live list and a folded search.
#include "start_fixture.h"

#include "services/organization_products/organization_products_service.h"
#include "services/products/product_search_index_service.h"
#include "services/sync/kavelo_power_sync_connector.h"

#include <syncdb/sync_client.h>

namespace {

qint64 countOf(const QString &sql)
{
    std::optional<qint64> out;
    QCoro::waitFor([](std::optional<qint64> *out, QString sql) -> QCoro::Task<void> {
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql);
        out->emplace(rows.isEmpty() ? 0 : rows.first().value("n").toLongLong());
    }(&out, sql));
    return *out;
}

} // namespace

TEST_F(StartFlowTest, DemoCatalogueShowsStockAndFindsAnArabicNameTypedWithoutHamzaOrDiacritics)
{
    ProductSearchIndexService::_freshness().resetForTests();
    std::unique_ptr<syncdb::SyncClient> client;
    PowerSyncManager::_connectBounded = [&client](QString organizationId, QString) -> QCoro::Task<void> {
        client = std::make_unique<syncdb::SyncClient>(&PowerSyncManager::db());
        QVariantMap parameters{{"organization_id", organizationId}};
        co_await client->connect(PowerSyncManager::connector, parameters);
    };
    AuthService &auth = registry->get<AuthService>();
    std::optional<Result<UserBaseResponse>> signedIn;
    QCoro::waitFor([](AuthService *auth, std::optional<Result<UserBaseResponse>> *out) -> QCoro::Task<void> {
        out->emplace(co_await auth->login(QString::fromLatin1(kDemoManager), QString::fromLatin1(kDemoPassword)));
    }(&auth, &signedIn));
    ASSERT_TRUE(signedIn && signedIn->isRight());
    const std::optional<User> user = auth.getCurrentUser();
    ASSERT_TRUE(user && user->roles);
    std::optional<Roles> demo;
    for (const Roles &role : *user->roles)
        if (role.organization && role.organization->name == QString("Kavelo Demo Pharmacy"))
            demo = role;
    ASSERT_TRUE(demo);
    const QString org = *demo->organization->id;
    QCoro::waitFor(auth.saveSelectedRole(*demo));
    PowerSyncManager::currentOrganizationId = [org] { return std::optional<QString>(org); };

    QCoro::waitFor(initPowerSync(true));
    ASSERT_TRUE(PowerSyncManager::isInitializedNotifier().get());
    const QString carried = "SELECT COUNT(*) AS n FROM organization_products WHERE organization_id = '" + org + "'";
    ASSERT_EVENTUALLY_WITHIN(countOf(carried) > 200 &&
                                 countOf("SELECT COUNT(*) AS n FROM organization_product_transactions") > 200 &&
                                 countOf("SELECT COUNT(*) AS n FROM products") == 300,
                             30000);
    // The warm-up (or the next refresh) indexes every downloaded product.
    QCoro::waitFor(ProductSearchIndexService::ensureFresh(true));
    EXPECT_EQ(countOf("SELECT COUNT(*) AS n FROM product_search_index"), 300);

    OrganizationProductsService &service = registry->get<OrganizationProductsService>();
    QObject owner;
    QList<OrganizationProductModel> list;
    OrganizationProductsWatch *watch = service.watchOrganizationProducts(org, true, "quantity", &owner);
    QObject::connect(watch, &OrganizationProductsWatch::results, &owner,
                     [&list](const QList<OrganizationProductModel> &l) { list = l; });
    ASSERT_EVENTUALLY(list.size() > 200);
    EXPECT_LT(*list.first().quantity, 0); // the one product left below zero
    EXPECT_GT(*list.last().quantity, 0);
    EXPECT_EQ(list.last().stockStatus() == "out_of_stock", false);

    // "أتورفاستاتين 100 مُعَلَّق" typed with a bare alef and without diacritics.
    std::optional<Result<QList<OrganizationProductModel>>> found;
    QCoro::waitFor([](OrganizationProductsService *s, QString org,
                      std::optional<Result<QList<OrganizationProductModel>>> *out) -> QCoro::Task<void> {
        out->emplace(co_await s->searchOrganizationProducts(
            org, QString::fromUtf8("\u0627\u062A\u0648\u0631\u0641\u0627\u0633\u062A\u0627\u062A\u064A\u0646 100 \u0645\u0639\u0644\u0642")));
    }(&service, org, &found));
    ASSERT_TRUE(found && found->isRight());
    ASSERT_EQ(found->value().size(), 1);
    EXPECT_TRUE(found->value().first().name.startsWith(QString::fromUtf8("\u0623\u062A\u0648\u0631")));
    EXPECT_GT(*found->value().first().quantity, 0);
    if (client)
        client->disconnect();
}
