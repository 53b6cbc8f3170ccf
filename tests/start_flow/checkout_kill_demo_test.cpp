// The main road of the point of sale on the demo pharmacy, with a crash at its worst moment: a child
// process scans a code with the wedge, takes Enter to the checkout and Enter to save, and dies by
// SIGKILL the instant the sale is committed. The application started again finds the sale once,
// does not offer its cart again, uploads it, and the stand-in holds it exactly once. A return of
// that sale, prefilled from its rows, goes the same road.
#include "second_device.h"
#include "start_fixture.h"

#include "core/helper/financial_summary_bus.h"
#include "core/utils/clock.h"
#include "views/pos/screens/point_of_sales_screen.h"
#include "views/pos/screens/refund_pos_screen.h"
#include "views/pos/widgets/custom_payment_way.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

using Json = nlohmann::ordered_json;

QString secretsFile() { return QDir::home().filePath(QStringLiteral("secrets.json")); }

syncdb::Rows localRows(const QString &sql, const QVariantList &params = {})
{
    return awaitTask(PowerSyncManager::db().getAll(sql, params));
}

qint64 localCount(const QString &sql, const QVariantList &params = {})
{
    const syncdb::Rows rows = localRows(sql, params);
    return rows.isEmpty() ? 0 : rows.first().value("n").toLongLong();
}

// One key through the window, as the platform delivers it.
void key(QWidget &window, int k, const QString &text = QString())
{
    QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(window.windowHandle(), &down);
    QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(window.windowHandle(), &up);
}

CustomPaymentWay *openCheckout(QWidget &window)
{
    for (CustomPaymentWay *d : window.findChildren<CustomPaymentWay *>("pos_payment_dialog"))
        if (ModalLayer *layer = ModalLayer::of(d); layer && !layer->isClosed())
            return d;
    return nullptr;
}

} // namespace

// Run in a child process by the test below, in its home: the application opened offline on the
// synced database; one sale (or, with KAVELO_KILL_RETURN_OF, the return of that sale) made with the
// keyboard; the process kills itself the moment the save has committed.
TEST(CheckoutKillChild, DISABLED_SavesAndDiesAtTheCommit)
{
    const QString org = qEnvironmentVariable("KAVELO_KILL_ORG");
    const QString user = qEnvironmentVariable("KAVELO_KILL_USER");
    ASSERT_FALSE(org.isEmpty());
    FakeSecureStorage secrets;
    QFile stored(secretsFile());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QVariantMap values = QJsonDocument::fromJson(stored.readAll()).object().toVariantMap();
    for (auto it = values.begin(); it != values.end(); ++it)
        secrets.values.insert(it.key(), it.value().toString());
    EnvConfig::loadFile(QDir::home().filePath(QStringLiteral(".env.test")));
    activeLanguageObs().set(AppLanguage::English);
    ModalLayer::slideDurationMs() = 0;
    awaitTask(AppStorage::init(QStringLiteral("dev")));
    AppStorage::box().write(QStringLiteral("pos_auto_add_on_scan"), true);
    PowerSyncManager::currentOrganizationId = [org] { return std::optional<QString>(org); };
    PowerSyncManager::_connectBounded = [](QString, QString) -> QCoro::Task<void> { co_return; }; // offline
    awaitTask(PowerSyncManager::initialize());
    ASSERT_TRUE(PowerSyncManager::isInitializedNotifier().get());
    SessionState session;
    session.userId = user;
    session.organizationId = org;
    session.roleType = QStringLiteral("manager");
    SessionContext::publish(session);
    // A stepping clock: scanner keys come 5 ms apart, a cashier's keys 300 ms apart, whatever the load.
    static qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    static qint64 stepMs = 300;
    Clock::setNowForTesting([] {
        nowMs += stepMs;
        return QDateTime::fromMSecsSinceEpoch(nowMs);
    });
    QObject::connect(&FinancialSummaryBus::tick(), &ObservableBase::changed, [] {
        std::printf("committed\n");
        std::fflush(stdout);
        ::kill(::getpid(), SIGKILL);
    });

    QWidget window;
    showPageStackWindow(window);
    QApplication::setActiveWindow(&window);
    PointOfSalesScreen *pos = nullptr;
    const QString returnOf = qEnvironmentVariable("KAVELO_KILL_RETURN_OF");
    if (returnOf.isEmpty()) {
        pos = new PointOfSalesScreen();
        AppNavigator::push(QStringLiteral("/point_of_sales_screen"), pos);
        QCoreApplication::processEvents();
        stepMs = 5;
        for (const QChar c : qEnvironmentVariable("KAVELO_KILL_CODE"))
            key(window, Qt::Key_0 + (c.unicode() - '0'), QString(c));
        key(window, Qt::Key_Return, QStringLiteral("\r"));
        stepMs = 300;
    } else {
        QList<QVariantMap> lines;
        for (const syncdb::Row &row : localRows(
                 "SELECT oi.*, p.name AS product_name FROM order_items oi JOIN organization_products op ON "
                 "op.id = oi.organization_product_id JOIN products p ON p.id = op.product_id WHERE oi.order_id = ?",
                 {returnOf}))
            lines << row;
        ASSERT_FALSE(lines.isEmpty());
        const syncdb::Row sale = localRows("SELECT * FROM orders WHERE id = ?", {returnOf}).value(0);
        const QVariantMap invoice{{"customer_id", sale.value("customer_id")}, {"is_guest_customer", true},
                                  {"payment_method", "cash"},                  {"source_order_id", returnOf},
                                  {"source_total", sale.value("total")},       {"source_paid_cash", sale.value("total")}};
        auto *refund = new RefundPosScreen(lines, invoice);
        AppNavigator::push(QStringLiteral("/refund_pos_screen"), refund);
        pos = refund->pos();
    }
    ASSERT_EVENTUALLY_WITHIN(pos->state().cart.size() == 1, 30000);
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    key(window, Qt::Key_Return);
    ASSERT_EVENTUALLY_WITHIN(openCheckout(window) != nullptr, 30000);
    key(window, Qt::Key_Return);
    // The commit ends the process; reaching the end of this wait is a failure.
    ASSERT_EVENTUALLY_WITHIN(false, 60000);
}

namespace {

class CheckoutKillDemo : public StartFlowTest {
protected:
    // Runs the child to its death; gives its output.
    QString runChild(const QString &org, const QString &user, const QString &code, const QString &returnOf = {})
    {
        QFile out(secretsFile());
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        QVariantMap values;
        for (auto it = secrets.values.begin(); it != secrets.values.end(); ++it)
            values.insert(it.key(), it.value());
        out.write(QJsonDocument(QJsonObject::fromVariantMap(values)).toJson());
        out.close();
        StorageBox::flushAll();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment(); // this test's home
        env.insert("KAVELO_KILL_ORG", org);
        env.insert("KAVELO_KILL_USER", user);
        env.insert("KAVELO_KILL_CODE", code);
        env.insert("KAVELO_KILL_RETURN_OF", returnOf);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=CheckoutKillChild.DISABLED_SavesAndDiesAtTheCommit"});
        EXPECT_TRUE(child.waitForStarted(30000));
        EXPECT_TRUE(child.waitForFinished(120000 * kaveloTimeScale()));
        const QString text = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << text.toStdString();
        EXPECT_TRUE(text.contains("committed\n")) << text.toStdString();
        return text;
    }
    // The application started again on the same home: the settings the child left in the file
    // read back, the cashier signed in, the database opened and connected (which uploads what is
    // queued).
    void restart()
    {
        QFile file(AppStorage::box().filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const Json stored = Json::parse(file.readAll().toStdString());
        for (auto it = stored.begin(); it != stored.end(); ++it)
            AppStorage::box().write(QString::fromStdString(it.key()), it.value());
        DatabaseKeyManager::resetCacheForTests();
        signInPublishAndSync(kDemoManager);
    }
    void stopApp() { awaitTask(PowerSyncManager::resetForTests()); }
    // The pharmacy's orders as a fresh device downloads them from the stand-in.
    QStringList serverOrderIds(const QString &org, const QString &name)
    {
        syncdb::Database device;
        syncdb::SyncClient client(&device);
        const QString path = QDir(home.path()).filePath(name);
        syncSecondDevice(device, client, path, server->syncUrl(), server->restPort(), org);
        QStringList ids;
        for (const syncdb::Row &r : awaitTask(device.getAll("SELECT id FROM orders WHERE organization_id = ? ORDER BY id", {org})))
            ids << r.value("id").toString();
        client.disconnect();
        awaitTask(device.close());
        return ids;
    }
    // The first digits-only barcode of the pharmacy's products that names one product with a sell price.
    QString scannableCode(const QString &org)
    {
        const syncdb::Rows rows = localRows(
            "SELECT p.bar_code AS code FROM organization_products op JOIN products p ON p.id = op.product_id "
            "WHERE op.organization_id = ? AND op.deleted_at IS NULL AND CAST(op.sell_price AS REAL) > 0 "
            "AND length(p.bar_code) >= 8 AND p.bar_code NOT GLOB '*[^0-9]*' "
            "GROUP BY p.bar_code HAVING COUNT(*) = 1 ORDER BY p.bar_code LIMIT 1",
            {org});
        return rows.isEmpty() ? QString() : rows.first().value("code").toString();
    }
};

} // namespace

TEST_F(CheckoutKillDemo, ASaleKilledAtItsCommitIsUploadedOnceAndItsReturnToo)
{
    activeLanguageObs().set(AppLanguage::English);
    const QString org = signInPublishAndSync(kDemoManager);
    ASSERT_FALSE(org.isEmpty());
    const QString user = SessionContext::userId().value_or(QString());
    const QString code = scannableCode(org);
    ASSERT_FALSE(code.isEmpty());
    const QString idsSql = QStringLiteral("SELECT id FROM orders WHERE organization_id = ? ORDER BY id");
    QSet<QString> known;
    for (const syncdb::Row &r : localRows(idsSql, {org}))
        known.insert(r.value("id").toString());
    ASSERT_EQ(localCount("SELECT COUNT(*) AS n FROM ps_crud"), 0);
    stopApp();

    // The sale: the child dies at its commit, before its tab is emptied.
    runChild(org, user, code);
    if (HasFailure())
        return;
    restart();
    QStringList added;
    for (const syncdb::Row &r : localRows(idsSql, {org}))
        if (!known.contains(r.value("id").toString()))
            added << r.value("id").toString();
    ASSERT_EQ(added.size(), 1);
    const QString saleId = added.first();
    known.insert(saleId);
    const syncdb::Row sale = localRows("SELECT * FROM orders WHERE id = ?", {saleId}).first();
    EXPECT_EQ(sale.value("type"), "purchase");
    EXPECT_EQ(sale.value("payment_method"), "cash");

    // Its cart is not offered again: the tab of a committed sale comes back empty.
    {
        auto *pos = new PointOfSalesScreen();
        AppNavigator::push(QStringLiteral("/point_of_sales_screen"), pos);
        const auto anyTabWithData = [pos] {
            for (const InvoiceTabData &tab : pos->state().tabs)
                if (tab.hasData())
                    return true;
            return false;
        };
        ASSERT_EVENTUALLY(pos->isVisible() && pos->state().cart.isEmpty() && !anyTabWithData());
        AppNavigator::stack()->removeWidget(pos);
        delete pos;
    }

    // Uploaded by the connection of the restarted application, and held once by the stand-in.
    ASSERT_EVENTUALLY_WITHIN(localCount("SELECT COUNT(*) AS n FROM ps_crud") == 0 && !server->row("orders", saleId.toStdString()).is_null(),
                             30000);
    const Json order = server->row("orders", saleId.toStdString());
    EXPECT_EQ(order["type"], "purchase");
    EXPECT_TRUE(order["total"].is_number()) << order.dump();
    EXPECT_EQ(order["payment_status"], "completed");
    const syncdb::Rows lines = localRows("SELECT id FROM order_items WHERE order_id = ?", {saleId});
    ASSERT_EQ(lines.size(), 1);
    const Json line = server->row("order_items", lines.first().value("id").toString().toStdString());
    EXPECT_TRUE(line["packs_quantity"].is_number()) << line.dump();
    EXPECT_EQ(line["total_quantity"].get<double>(), 1.0);
    EXPECT_TRUE(line["unit_price"].is_number()) << line.dump();
    const syncdb::Rows stock = localRows("SELECT id FROM organization_product_transactions WHERE description LIKE ?",
                                         {QStringLiteral("%") + saleId});
    ASSERT_FALSE(stock.isEmpty());
    for (const syncdb::Row &r : stock) {
        const Json row = server->row("organization_product_transactions", r.value("id").toString().toStdString());
        EXPECT_EQ(row["type"], "out");
        EXPECT_EQ(row["quantity"], "1") << row.dump(); // a whole quantity as text without decimals
        ASSERT_TRUE(row["cost_price"].is_string()) << row.dump();
        EXPECT_TRUE(QString::fromStdString(row["cost_price"].get<std::string>()).contains('.')) << row.dump();
    }
    const syncdb::Rows payments = localRows("SELECT id FROM payments WHERE order_id = ?", {saleId});
    ASSERT_EQ(payments.size(), 1);
    const Json payment = server->row("payments", payments.first().value("id").toString().toStdString());
    EXPECT_EQ(payment["payment_type"], "cash");
    EXPECT_TRUE(payment["amount"].is_number()) << payment.dump();
    QStringList expected(known.begin(), known.end());
    expected.sort();
    EXPECT_EQ(serverOrderIds(org, "device-1.db"), expected);
    stopApp();

    // The return of that sale, prefilled from its line, the same road.
    runChild(org, user, QString(), saleId);
    if (HasFailure())
        return;
    restart();
    added.clear();
    for (const syncdb::Row &r : localRows(idsSql, {org}))
        if (!known.contains(r.value("id").toString()))
            added << r.value("id").toString();
    ASSERT_EQ(added.size(), 1);
    const QString returnId = added.first();
    known.insert(returnId);
    ASSERT_EVENTUALLY_WITHIN(localCount("SELECT COUNT(*) AS n FROM ps_crud") == 0 &&
                                 !server->row("orders", returnId.toStdString()).is_null(),
                             30000);
    const Json back = server->row("orders", returnId.toStdString());
    EXPECT_EQ(back["type"], "return");
    EXPECT_EQ(back["source_order_id"], saleId.toStdString());
    EXPECT_EQ(back["total"], order["total"]);
    const syncdb::Rows returned = localRows("SELECT id FROM organization_product_transactions WHERE description LIKE ?",
                                            {QStringLiteral("%") + returnId});
    ASSERT_EQ(returned.size(), 1);
    const Json in = server->row("organization_product_transactions", returned.first().value("id").toString().toStdString());
    EXPECT_EQ(in["type"], "in");
    EXPECT_EQ(in["quantity"], "1.0") << in.dump(); // a return's quantity keeps its decimal point
    expected = QStringList(known.begin(), known.end());
    expected.sort();
    EXPECT_EQ(serverOrderIds(org, "device-2.db"), expected);
}
