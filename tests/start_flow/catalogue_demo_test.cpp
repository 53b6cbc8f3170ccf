// The demo pharmacy's catalogue end to end: sign-in against the stand-in, the database phase with
// its first download and the search-index warm-up, then the live list and a folded search.
#include "controllers/pos/point_of_sales_screen_state.h"
#include "start_fixture.h"

#include "core/utils/clock.h"
#include "services/organization_products/organization_products_service.h"
#include "services/products/equivalence_service.h"
#include "services/products/product_code_index_service.h"
#include "services/products/product_search_index_service.h"
#include "services/purchasing_items/organization_products_mirror.h"
#include "services/storages/storages_service.h"
#include "services/sync/kavelo_power_sync_connector.h"

#include "catalogue_generator.h"
#include "server_state.h"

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

// Signs the demo manager in, selects the demo pharmacy and waits for the first download of its
// catalogue. Gives the pharmacy's id.
class DemoCatalogueTest : public StartFlowTest {
protected:
    std::unique_ptr<syncdb::SyncClient> client;
    // The generated catalogue, the scanning demo, the product the pharmacy created while purchasing and
    // the profit demo's products.
    static constexpr int kProducts = 300 + standin::kScanningDemoProducts + 1 + standin::kProfitDemoProducts;

    void TearDown() override
    {
        if (client)
            client->disconnect();
        StartFlowTest::TearDown();
    }
    QString downloadDemoCatalogue()
    {
        QString org;
        download(&org);
        return org;
    }

private:
    void download(QString *out)
    {
        ProductSearchIndexService::_freshness().resetForTests();
        ProductCodeIndexService::_freshness().resetForTests();
        PowerSyncManager::_connectBounded = [this](QString organizationId, QString) -> QCoro::Task<void> {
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
                                     countOf("SELECT COUNT(*) AS n FROM products") == kProducts,
                                 30000);
        ASSERT_EVENTUALLY_WITHIN(!isFirstSyncPending(), 30000);
        *out = org;
    }
};

} // namespace

TEST_F(DemoCatalogueTest, DemoCatalogueShowsStockAndFindsAnArabicNameTypedWithoutHamzaOrDiacritics)
{
    const QString org = downloadDemoCatalogue();
    ASSERT_FALSE(HasFatalFailure());
    // The warm-up (or the next refresh) indexes every downloaded product.
    QCoro::waitFor(ProductSearchIndexService::ensureFresh(true));
    EXPECT_EQ(countOf("SELECT COUNT(*) AS n FROM product_search_index"), kProducts);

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

    // The point of sale's typed search from the in-memory copies lists what the database lists.
    const auto posSearch = [&service, org](const QString &term, bool fromMemory) {
        OrganizationProductsMirror::servesSearches = fromMemory;
        std::optional<Result<QList<OrganizationProductModel>>> out;
        QCoro::waitFor([](OrganizationProductsService *s, QString org, QString term,
                          std::optional<Result<QList<OrganizationProductModel>>> *out) -> QCoro::Task<void> {
            out->emplace(co_await s->searchAllProductsForPos(org, term));
        }(&service, org, term, &out));
        OrganizationProductsMirror::servesSearches = true;
        QStringList rows;
        if (out && out->isRight())
            for (const OrganizationProductModel &p : out->value())
                rows << p.productId + "|" + p.id + "|" + QString::number(p.quantity.value_or(-1)) + "|" + p.name;
        return rows;
    };
    std::optional<QString> mainStorage;
    QCoro::waitFor([](QString org, std::optional<QString> *out) -> QCoro::Task<void> {
        out->emplace(co_await StoragesService::getMainStorageId(org));
    }(org, &mainStorage));
    posSearch("demo", true); // the database answers while the copies are read
    ASSERT_EVENTUALLY(OrganizationProductsMirror::readyForPos(org, *mainStorage));
    for (const QString &term : {QString::fromUtf8("\u0627\u062A\u0648\u0631"), QString("demo"), QString("6299990000")}) {
        const QStringList fromMemory = posSearch(term, true);
        EXPECT_FALSE(fromMemory.isEmpty()) << term.toStdString();
        EXPECT_EQ(fromMemory, posSearch(term, false)) << term.toStdString();
    }
}

TEST_F(DemoCatalogueTest, DemoPacksScannedInAnotherWrittenFormOrAsAGs1StringResolveWithTheirExpiry)
{
    const QString org = downloadDemoCatalogue();
    ASSERT_FALSE(HasFatalFailure());
    // No refresh is asked for here: the warm-up may have begun before the download ended, and the
    // refresh that the end of the first download starts is the one the first scan waits for.
    OrganizationProductsService &service = registry->get<OrganizationProductsService>();
    auto scan = [&service, org](const QString &code) {
        std::optional<Result<PosScanResolution>> out;
        QCoro::waitFor([](OrganizationProductsService *s, QString org, QString code,
                          std::optional<Result<PosScanResolution>> *out) -> QCoro::Task<void> {
            out->emplace(co_await s->resolveScannedCodeForPos(org, code));
        }(&service, org, code, &out));
        return *out;
    };
    auto expiry = [&service, org](const QString &productId, const QString &code) {
        std::optional<QDateTime> out;
        QCoro::waitFor([](OrganizationProductsService *s, QString org, QString productId, QString code,
                          std::optional<QDateTime> *out) -> QCoro::Task<void> {
            *out = co_await s->scannedCodeExpiry(org, productId, code);
        }(&service, org, productId, code, &out));
        return out;
    };
    // The stand-in seeds its batches relative to the day it applies the seed.
    const QDate today = QDate::currentDate();

    // The box's EAN-13 finds the product whose barcode was stored as GTIN-14.
    const Result<PosScanResolution> box = scan("6299990000020");
    ASSERT_TRUE(box.isRight());
    ASSERT_TRUE(box.value().matchedByCode);
    ASSERT_EQ(box.value().products.size(), 1);
    const OrganizationProductModel &stored = box.value().products.first();
    EXPECT_EQ(stored.name, "Kavelo Demo Box Stored as GTIN-14");
    EXPECT_EQ(*stored.quantity, 15);
    EXPECT_EQ(expiry(stored.productId, "6299990000020"), QDateTime(today.addDays(240), QTime(0, 0)));

    // Two batches of one GTIN, the earlier sold out: the later one; a GS1 string's own expiry wins.
    const Result<PosScanResolution> two = scan("06299990000044");
    ASSERT_TRUE(two.isRight() && two.value().products.size() == 1);
    const QString twoId = two.value().products.first().productId;
    EXPECT_EQ(expiry(twoId, "6299990000044"), QDateTime(today.addDays(200), QTime(0, 0)));
    const QString gs1 = "(01)06299990000044(17)281231(10)DEMO-two-batches";
    const Result<PosScanResolution> pack = scan(gs1);
    ASSERT_TRUE(pack.isRight() && pack.value().matchedByCode);
    ASSERT_EQ(pack.value().products.size(), 1);
    EXPECT_EQ(pack.value().products.first().productId, twoId);
    EXPECT_EQ(expiry(twoId, gs1), QDateTime(QDate(2028, 12, 31), QTime(0, 0)));

    // One main barcode, two products: the carried one with stock first; a linked GTIN only.
    const Result<PosScanResolution> shared = scan("6299990000013");
    ASSERT_TRUE(shared.isRight());
    ASSERT_EQ(shared.value().products.size(), 2);
    EXPECT_EQ(shared.value().products[0].name, "Kavelo Demo Shared Code Tablets (carried)");
    EXPECT_TRUE(shared.value().products[1].id.isEmpty());
    EXPECT_EQ(shared.value().codeTypes, (QList<int>{2, 2}));
    // Two carried products in stock on one barcode: equal for the point of sale, which asks.
    const Result<PosScanResolution> twins = scan("6299990000099");
    ASSERT_TRUE(twins.isRight());
    ASSERT_EQ(twins.value().products.size(), 2);
    EXPECT_FALSE(twins.value().products[0].id.isEmpty());
    EXPECT_FALSE(twins.value().products[1].id.isEmpty());
    EXPECT_EQ(PointOfSalesScreenState::_scanEligibilityRank(twins.value().products[0]),
              PointOfSalesScreenState::_scanEligibilityRank(twins.value().products[1]));
    const Result<PosScanResolution> alternative = scan("6299990000105");
    ASSERT_TRUE(alternative.isRight() && !alternative.value().products.isEmpty());
    EXPECT_EQ(alternative.value().products.first().name, "Kavelo Demo Alternative Code Only");
    const Result<PosScanResolution> linked = scan("6299990000037");
    ASSERT_TRUE(linked.isRight() && linked.value().products.size() == 1);
    EXPECT_EQ(linked.value().products.first().name, "Kavelo Demo Linked GTIN Only");

    // The ingredient set: one exact equivalent, two alternatives, the near expiries badged.
    const QString cold = scan("6299990000051").value().products.first().productId;
    std::optional<EquivalenceResult> equivalents;
    QCoro::waitFor([](QString id, std::optional<EquivalenceResult> *out) -> QCoro::Task<void> {
        EquivalenceService service;
        out->emplace(co_await service.getEquivalents(id));
    }(cold, &equivalents));
    ASSERT_TRUE(equivalents);
    ASSERT_EQ(equivalents->exact.size(), 1);
    EXPECT_EQ(equivalents->exact[0].productName, "Kavelo Demo Sinus Ease 200/30 Tablets");
    ASSERT_EQ(equivalents->alternatives.size(), 2);
    EXPECT_EQ(equivalents->alternatives[0].productName, "Kavelo Demo Cold Relief Forte 400/30 Tablets");
    EXPECT_TRUE(equivalents->alternatives[0].badges.contains(EquivalenceBadge::nearestExpiry));
    EXPECT_EQ(equivalents->alternatives[1].productName, "Kavelo Demo Cold Relief 200/30 Syrup");
}
