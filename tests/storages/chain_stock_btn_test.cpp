/*
 * Pins the age chip and the quantity parser with plain tables, then clicks through the real
 * button, stock sheet and request field and reads back the rows they wrote. The fixture installs a
 * Registry that hands widgets the same auth, stock and transfer objects the base fixture holds.
 * Clicks start work that completes on the event loop, so a result is awaited before widgets or
 * tables are read. Language, installed registry and desktop override are global state: SetUp sets
 * them and TearDown puts them back or empties them.
 */
#include "bindings/registry.h"
#include "chain_transfer_fixture.h"
#include "core/localization/app_language.h"
#include "core/utils/clock.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "support/eventually.h"
#include "support/page_stack_window.h"
#include "views/pos/widgets/chain_stock_btn.h"
#include "views/shell/desktop_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace storages_test;

TEST(ChainStockFreshnessChip, AgeBoundariesGiveTextAndColour)
{
    activeLanguageObs().set(AppLanguage::English);
    // A fixed now keeps the ages exact; with the real clock the rows at 59 seconds and 59:59 could
    // tip over during the run.
    const QDateTime now(QDate(2026, 3, 5), QTime(12, 0));
    struct Case {
        // Seconds the update lies before now. The row with -20 puts it 20 seconds in the future,
        // and that must still read "just now" and not a negative age.
        qint64 secondsAgo;
        const char *label;
        quint32 colour;
        // Turns true together with red at 60 minutes; the orange band from 5 to 59 minutes is not
        // stale yet.
        bool stale;
    } cases[] = {
        {-20, "Last updated: just now", 0x07BD74, false},
        {59, "Last updated: just now", 0x07BD74, false},
        {4 * 60, "Last updated 4 min ago", 0x07BD74, false},
        {5 * 60, "Last updated 5 min ago", 0xF97316, false},
        {59 * 60 + 59, "Last updated 59 min ago", 0xF97316, false},
        {60 * 60, "Last updated 1 h ago", 0xF75555, true},
        {26 * 3600, "Last updated 1 d ago", 0xF75555, true},
    };
    for (const Case &c : cases) {
        // Part minutes are dropped: 59 * 60 + 59 = 3599 seconds gives 59 minutes, which keeps that
        // row orange, while 3600 gives 60 and turns it red.
        const qint64 age = ChainStockFreshness::ageMinutes(now.addSecs(-c.secondsAgo), now);
        EXPECT_EQ(ChainStockFreshness::label(age), QString::fromUtf8(c.label)) << c.secondsAgo;
        EXPECT_EQ(ChainStockFreshness::colour(age), QColor::fromRgb(c.colour)) << c.secondsAgo;
        EXPECT_EQ(ChainStockFreshness::stale(age), c.stale) << c.secondsAgo;
    }
    activeLanguageObs().set(AppLanguage::Arabic);
    // label() takes minutes, so 3 * 60 comes out as 3 hours; 26 * 3600 seconds above is 1560
    // minutes and is cut down to 1 day.
    EXPECT_EQ(ChainStockFreshness::label(3 * 60), QString::fromUtf8("آخر تحديث منذ 3 ساعة"));
}

TEST(ChainStockRequest, QuantityTakesAsciiDecimalsAboveZero)
{
    struct Case {
        const char *text;
        // No value means the text is refused. Outer spaces are tolerated, but an exponent, a
        // decimal comma, a non-ASCII digit and a zero written as "0.000" are not.
        std::optional<double> quantity;
    } cases[] = {{"1", 1.0},          {" 2.5 ", 2.5},    {"0", std::nullopt}, {"-1", std::nullopt},
                 {"abc", std::nullopt}, {"", std::nullopt}, {"١", std::nullopt}, {"1e3", std::nullopt},
                 {"0.000", std::nullopt}, {"3,5", std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(parseChainRequestQuantity(QString::fromUtf8(c.text)), c.quantity) << c.text;
    // The year is padded to four digits, 987 becoming 0987, and the time of day is left out.
    EXPECT_EQ(chainStockFormatDate(QDateTime(QDate(987, 3, 4), QTime(1, 0))), "0987-03-04");
}

namespace {

class ChainStockBtnTest : public ChainTransferTest {
protected:
    void SetUp() override
    {
        ChainTransferTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the setup would go on with services that may not exist.
        if (HasFatalFailure())
            return;
        activeLanguageObs().set(AppLanguage::English);
        registry = std::make_unique<Registry>();
        Registry::install(registry.get());
        // The factories capture this and return references to objects the fixture holds, so the
        // registry must be gone before the base TearDown runs.
        registry->lazyRef<AuthService>([this](Registry &) -> AuthService & { return *auth; });
        registry->lazyRef<ChainStockService>([this](Registry &) -> ChainStockService & { return *chainStock; });
        registry->lazyRef<ChainTransferService>([this](Registry &) -> ChainTransferService & { return *chain; });
        AppSnackBar::setTiming({2000, 0, 2100});
        ModalLayer::slideDurationMs() = 0;
        // The override has a third, unset state, which TearDown restores with reset().
        DesktopPageScaffold::desktopForTests() = true;
        showPageStackWindow(window);
    }
    void TearDown() override
    {
        // Closes stacked modals from the top down. The limit of five keeps a modal that does not
        // close from hanging the run.
        for (int i = 0; i < 5 && ModalLayer::topmost(&window); ++i) {
            ModalLayer::topmost(&window)->finish();
            QCoreApplication::processEvents();
            // processEvents() does not deliver DeferredDelete events, so without this call a
            // finished modal would live on and still be found by name.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The button goes while the registry is still installed, so its destruction cannot meet
        // missing services.
        delete button;
        QCoreApplication::processEvents();
        registry.reset();
        // install() was given a raw pointer, which must not stay behind once the registry is
        // destroyed.
        Registry::install(nullptr);
        activeLanguageObs().set(AppLanguage::Arabic);
        DesktopPageScaffold::desktopForTests().reset();
        ChainTransferTest::TearDown();
    }
    ChainStockBtn *place(const QString &productId)
    {
        delete button;
        button = new ChainStockBtn(productId, &window);
        window.layout()->addWidget(button);
        return button;
    }
    static bool snack(AppSnackBarType type, const QString &text)
    {
        // Compares against the snack bar showing now, so type and text must both match; the third
        // key part is left empty for messages without a detail.
        return AppSnackBar::currentKey() == AppSnackBar::keyFor(type, text, std::nullopt);
    }
    // Looked up afresh on each call and null when no sheet is open, which lets tests wait for
    // opening and for closing with the same helper.
    QWidget *sheet() { return window.findChild<QWidget *>("chain_stock_sheet"); }

    QWidget window;
    // Becomes null when the button is destroyed, so place() and TearDown can both delete it
    // without freeing it twice.
    QPointer<ChainStockBtn> button;
    std::unique_ptr<Registry> registry;
};

} // namespace

TEST_F(ChainStockBtnTest, SheetListsBranchesAndARequestIsWritten)
{
    ChainStockBtn *b = place("p-a");
    // org-1 and org-2 share manager mgr in the base fixture, so a sibling exists and the button
    // shows itself once its lookup is done.
    ASSERT_EVENTUALLY(b->available() && b->isVisibleTo(&window));
    EXPECT_EQ(b->toolTip(), "Stock at other branches of this pharmacy");

    // No sibling has any snapshot row yet: the branch shows "—" and the sync hint.
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_EVENTUALLY(sheet());
    EXPECT_EQ(sheet()->findChild<QLabel *>("chain_branch_qty")->text(), QString::fromUtf8("—"));
    EXPECT_TRUE(sheet()->findChild<QWidget *>("chain_stock_sync_hint"));
    EXPECT_FALSE(sheet()->findChild<QWidget *>("chain_stock_freshness"));
    ModalLayer::topmost(&window)->finish();
    QCoreApplication::processEvents();
    // The first sheet has to be really gone here, or sheet() could return it after the second
    // click and the checks would read its old "—".
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // 90 minutes falls in the one-hour band, so the chip reads "1 h ago" and the stale note
    // appears.
    const QString updated = Clock::now().addSecs(-90 * 60).toString(Qt::ISODate);
    // The negative quantity checks that the sheet shows -2 in red as stored and does not raise it
    // to zero.
    sql("INSERT INTO chain_stock_snapshot (id, chain_key, organization_id, product_id, available_qty, nearest_expiry, "
        "updated_at) VALUES (uuid(), 'mgr', 'org-2', 'p-a', -2, '2026-06-01', ?)",
        {updated});
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_EVENTUALLY(sheet() && sheet()->findChild<QLabel *>("chain_branch_qty"));
    auto *qty = sheet()->findChild<QLabel *>("chain_branch_qty");
    EXPECT_EQ(qty->text(), "-2");
    EXPECT_TRUE(qty->styleSheet().contains("#f75555"));
    EXPECT_FALSE(sheet()->findChild<QWidget *>("chain_stock_sync_hint"));
    EXPECT_EQ(sheet()->findChild<QLabel *>("chain_branch_expiry")->text(), "Nearest expiry: 2026-06-01");
    // mid(3) skips the three characters in front of the label text.
    EXPECT_EQ(sheet()->findChild<QLabel *>("chain_stock_freshness_label")->text().mid(3), "Last updated 1 h ago");
    EXPECT_TRUE(sheet()->findChild<QLabel *>("chain_stock_stale_note"));

    // A quantity of 0 is refused before anything is written.
    QTest::mouseClick(sheet()->findChild<QPushButton *>("chain_branch_request"), Qt::LeftButton);
    ASSERT_EVENTUALLY(window.findChild<QLineEdit *>("chain_request_quantity"));
    EXPECT_EQ(window.findChild<QLineEdit *>("chain_request_quantity")->text(), "1");
    window.findChild<QLineEdit *>("chain_request_quantity")->setText("0");
    QTest::mouseClick(window.findChild<QPushButton *>("chain_request_execute"), Qt::LeftButton);
    ASSERT_EVENTUALLY(snack(AppSnackBarType::danger, "Quantity must be greater than 0."));
    EXPECT_TRUE(query("SELECT id FROM chain_transfers").isEmpty());

    // Flushes pending deletes so that the quantity field found next belongs to the second dialog
    // and not to the one that held 0.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseClick(sheet()->findChild<QPushButton *>("chain_branch_request"), Qt::LeftButton);
    ASSERT_EVENTUALLY(window.findChild<QLineEdit *>("chain_request_quantity"));
    window.findChild<QLineEdit *>("chain_request_quantity")->setText("2.5");
    QTest::mouseClick(window.findChild<QPushButton *>("chain_request_execute"), Qt::LeftButton);
    ASSERT_EVENTUALLY(snack(AppSnackBarType::success, "Request sent"));
    const syncdb::Rows transfers = query("SELECT * FROM chain_transfers");
    ASSERT_EQ(transfers.size(), 1);
    // A request pulls goods, so the sibling is the sender and the asking branch org-1 the
    // receiver.
    EXPECT_EQ(transfers[0].value("from_organization_id").toString(), "org-2");
    EXPECT_EQ(transfers[0].value("to_organization_id").toString(), "org-1");
    EXPECT_EQ(transfers[0].value("status").toString(), "requested");
    const syncdb::Rows lines = items(transfers[0].value("id").toString());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].value("product_id").toString(), "p-a");
    // The requested amount is kept in qty_sent even though nothing has been sent at this stage.
    EXPECT_DOUBLE_EQ(lines[0].value("qty_sent").toDouble(), 2.5);
    ASSERT_EVENTUALLY(!sheet());
}

TEST_F(ChainStockBtnTest, NoSiblingsNoButton)
{
    // org-3 has a manager of its own, so it shares a chain with neither org-1 nor org-2.
    org("org-3", "mgr-3", "Alone");
    const Json alone = roleJson("org-3", "Alone", "mgr-3", "employee", Json::array({"chain_transfer_send"}));
    signIn("user-1", alone, Json::array({alone}));
    ChainStockBtn *b = place("p-a");
    // There is no event to wait for when nothing should happen, so ten rounds of the event loop
    // give a lookup the chance to show the button wrongly.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(b->available());
    EXPECT_FALSE(b->isVisibleTo(&window));
}
