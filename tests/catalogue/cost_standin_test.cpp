// Against the stand-in with the demo pharmacy: a cost correction uploads as an ordinary change of the
// movement, the server stamps it, and after the next download the layer's card says what it was
// corrected from.
#include "start_flow/start_fixture.h"

#include "catalogue_generator.h"
#include "core/helper/currency_helper.h"
#include "core/session/session_context.h"
#include "services/organization_products/organization_products_service.h"
#include "support/await_task.h"
#include "views/categories/widgets/cost_provenance_sheet.h"

#include <syncdb/database.h>

#include <QLabel>

namespace {

class CostStandinTest : public StartFlowTest {
protected:
    // The session is held statically and outlives the test, so it is emptied here; otherwise the
    // role published below would carry over into the next test.
    void TearDown() override
    {
        SessionContext::clear();
        StartFlowTest::TearDown();
    }
    // Blocks until the query finishes and reads the local database, so it sees a change made by
    // the server only once a download has brought it.
    syncdb::Rows rowsOf(const QString &sql, const QVariantList &params = {})
    {
        return awaitTask(PowerSyncManager::db().getAll(sql, params));
    }
};

} // namespace

TEST_F(CostStandinTest, ACorrectionIsStampedByTheServerAndShownAfterTheDownload)
{
    signInDemoManagerAndSync();
    // A fatal failure inside the sign-in helper only returns from that helper, so the test has to
    // stop itself here.
    ASSERT_FALSE(HasFatalFailure());
    activeLanguageObs().set(AppLanguage::English);
    // Copies the current session and changes only the role and the organisation, so the signed-in
    // user's other state stays as it was.
    if (!SessionContext::roleGrants("cost_price_correct")) {
        SessionState s = SessionContext::current();
        s.roleType = "manager";
        s.organizationId = demoOrganizationId;
        SessionContext::publish(s);
    }
    const QString productId = QString::fromStdString(standin::catalogueProductId(10));
    OrganizationProductsService service;
    const std::optional<CostProvenance> before = awaitTask(service.costProvenance(demoOrganizationId, productId, 16));
    ASSERT_TRUE(before && !before->loadFailed);
    std::optional<CostLayerProvenance> layer;
    for (const CostLayerProvenance &l : before->layers)
        if (l.description == QStringLiteral("Purchase invoice CD-102"))
            layer = l;
    ASSERT_TRUE(layer);
    EXPECT_FALSE(layer->wasRestated());
    EXPECT_TRUE(std::any_of(before->layers.begin(), before->layers.end(),
                            [](const CostLayerProvenance &l) { return l.source == CostLayerSource::supplierReturn; }));

    ASSERT_TRUE(awaitTask(service.restateLayerCost(*layer, 5.75)).isRight());
    // The layer's group key is the id of its movement row, the same on the server and in the local
    // database.
    const std::string movement = layer->groupKey.toStdString();
    ASSERT_EVENTUALLY_WITHIN(server->row("organization_product_transactions", movement)["cost_restated_at"].is_string(), 30000);
    EXPECT_EQ(server->row("organization_product_transactions", movement)["cost_price"], "5.75");
    // The stamp on the server is not enough: the sheet opened below reads the layer again, so the
    // test waits until the stamp has come down too.
    ASSERT_EVENTUALLY_WITHIN(!rowsOf("SELECT cost_restated_at FROM organization_product_transactions WHERE id = ?",
                                     {layer->groupKey})
                                  .first()
                                  .value("cost_restated_at")
                                  .isNull(),
                             30000);

    QWidget host;
    host.resize(1280, 720);
    host.show();
    // The task is given an empty continuation instead of being awaited, so the test goes on while
    // the sheet is open.
    QCoro::connect(CostProvenanceSheet::show(&host, demoOrganizationId, productId, "Demo", 16, [] {}), &host, [] {});
    auto *sheet = host.findChild<CostProvenanceSheet *>();
    ASSERT_TRUE(sheet);
    ASSERT_EVENTUALLY(!sheet->isLoading());
    QStringList restated;
    for (QLabel *l : sheet->findChildren<QLabel *>("layer_restated"))
        restated << l->text();
    // The label names the cost before the correction, 5.5, not the 5.75 just written.
    EXPECT_TRUE(restated.contains(QStringLiteral("⟲ Corrected from ") + CurrencyHelper::formatAmount(5.5))) << restated.join(" | ").toStdString();
    // Closed, and its pending events run, while the host on the stack still exists.
    ModalLayer::close(sheet);
    QCoreApplication::processEvents();
}
