// The item movement lookup and the slow-moving items screens, through their widgets.

#include "stock_reports_fixture.h"

#include "controllers/reports/item_movement_report_controller.h"
#include "controllers/reports/stagnant_items_report_controller.h"
#include "core/api_helper/api_consumer.h"
#include "core/api_helper/network_info.h"
#include "core/cache/cache_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/json_qt.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/pagination_bar.h"
#include "core/widgets/pos_compact_table.h"
#include "services/auth/auth_service.h"
#include "services/report_export_service.h"
#include "services/reports/item_movement_report_service.h"
#include "services/reports_service.h"
#include "support/page_stack_window.h"
#include "views/reports/screens/item_movement_report_screen.h"
#include "views/reports/screens/item_report_screen_kit.h"
#include "views/reports/screens/item_sample_report_screens.h"
#include "views/reports/screens/reports_item_movement_screen.h"
#include "views/reports/widgets/charts/custom_stacked_bar_chart.h"
#include "views/reports/widgets/item_movement_widgets.h"
#include "views/reports/screens/slow_moving_items_report_screen.h"
#include "views/reports/widgets/charts/custom_bar_chart.h"

#include "core/utils/detach.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_filling_bar.h"
#include "views/reports/widgets/report_layout.h"

#include <QAction>
#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QTimer>

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Each method holds a co_return after its throw, which is never reached but makes the body a
// coroutine: the exception is stored in the task and rethrown where the task is awaited. Without
// it, the call itself would throw, before any task existed.
class NoServer : public ApiConsumer {
public:
    QCoro::Task<Json> get(QString, Json, HttpHeaders) override { throw std::runtime_error("offline"); co_return Json(); }
    QCoro::Task<Json> post(QString, std::optional<Json>, HttpHeaders, bool, QMap<QString, FormFile>) override
    {
        throw std::runtime_error("offline");
        co_return Json();
    }
    QCoro::Task<Json> put(QString, Json) override { throw std::runtime_error("offline"); co_return Json(); }
    QCoro::Task<Json> delete_(QString) override { throw std::runtime_error("offline"); co_return Json(); }
};

// Answers without suspending, so a connectivity check made through it completes within the calling
// turn.
class Offline : public NetworkInfo {
public:
    QCoro::Task<bool> isConnected() override { co_return false; }
};

// Compares keys, so the type and the exact text must both match what the snack bar shows. The
// expected text has to be in the language that is current when the message is raised, which is
// English under the fixture's scope.
bool warned(const QString &text)
{
    return AppSnackBar::currentKey() == AppSnackBar::keyFor(AppSnackBarType::warning, text, std::nullopt);
}

} // namespace

// Replaces the lookup screen's process-wide hooks with recorders and stubs, stores a manager role
// and gives each test a shown window to put screens in. Tests override single hooks in their own
// bodies; TearDown puts the saved set back.
class ItemMovementScreensTest : public StockReportsTest {
protected:
    // The report's chart days read once the gate opens.
    static std::function<QCoro::Task<ItemMovementReportController::DayQuantities>(ItemMovementReportController::When,
                                                                                  ItemMovementReportController::When)>
    movementsHeldBy(std::shared_ptr<QPromise<void>> gate)
    {
        // The gate is a shared pointer because the test and this loader both hold it. The capture
        // is read before the first suspension; afterwards only from and to are used, and these
        // live in the coroutine frame rather than in the lambda.
        return [gate](ItemMovementReportController::When from,
                      ItemMovementReportController::When to) -> QCoro::Task<ItemMovementReportController::DayQuantities> {
            QFuture<void> held = gate->future();
            co_await held;
            // The real service does the reading, so only the moment of the read is under the
            // test's control, not its result.
            co_return co_await _ItemMovementReportService::getItemMovementDays(from, to);
        };
    }
    NoServer api;
    Offline network;
    QWidget window;
    // A copy of the hooks taken before SetUp changes them, since platform() hands out one shared
    // object that later tests would otherwise inherit altered.
    ItemMovementReportScreen::Platform saved;
    QList<QStringList> opened; // org, product id, name
    // Built with the fixture, before SetUp runs, so texts produced while screens are set up are
    // English too. A test may open a further scope of its own on top.
    LanguageScope english{AppLanguage::English};

    void SetUp() override
    {
        StockReportsTest::SetUp();
        setRole(QStringLiteral("manager"), {});
        registry.lazy<CacheController>([](Registry &) { return std::make_unique<CacheController>(); });
        // The cache controller is fetched inside the factory, from the registry handed to it, so
        // the dependency is resolved when the factory runs and not while SetUp is registering it.
        registry.lazy<AuthService>([this](Registry &r) { return std::make_unique<AuthService>(api, r.get<CacheController>(), network); });
        saved = ItemMovementReportScreen::platform();
        ItemMovementReportScreen::platform().organizationId = [] { return kOrg; };
        // Stands in for the sheet: a tap or a scan leaves one entry of three strings, so tests can
        // check both that a sheet was asked for and with which arguments.
        ItemMovementReportScreen::platform().openSheet = [this](QWidget *, QString org, QString id, QString name) -> QCoro::Task<void> {
            opened.append({org, id, name});
            co_return;
        };
        AppSnackBar::setTiming({2000, 0, 2100});
        // With no slide time, tests need not wait for an animation before looking at a modal
        // layer.
        ModalLayer::slideDurationMs() = 0;
        showPageStackWindow(window);
        // Wide enough for the desktop layout, on which the sample screens' test relies when it
        // expects showsMobileLayout() to be false.
        window.resize(1280, 800);
    }
    void TearDown() override
    {
        // Also drops the hooks set inside a test body, some of which refer to locals that are gone
        // by now.
        ItemMovementReportScreen::platform() = saved;
        // Tests install exporters that capture their own locals by reference, so none may stay
        // behind after the body has returned.
        ItemReportScreenKit::exporter() = nullptr;
        CacheController().write(QStringLiteral("selectedRole"), std::nullopt); // later tests read no pharmacy from it
        // Lets work that is still queued run while the base fixture is in place, before its
        // TearDown takes that away.
        QCoreApplication::processEvents();
        StockReportsTest::TearDown();
    }
    // Writes the role under the cache key the app reads. A "manager" passes the report gates with
    // an empty permission list, while an "employee" needs each right listed. A screen that is
    // already built has to be told with readRoleGates() before its gates are checked again.
    static void setRole(const QString &type, const QStringList &permissions)
    {
        // Created as an array explicitly, so that a role without permissions is stored with an
        // empty list and not with a null.
        JsonQt::Json perms = JsonQt::Json::array();
        for (const QString &p : permissions)
            perms.push_back(p.toStdString());
        const JsonQt::Json role{{"id", "role-1"}, {"type", type.toStdString()}, {"permissions", perms},
                                {"organization", {{"id", kOrg.toStdString()}}}};
        CacheController().write(QStringLiteral("selectedRole"), role, true);
    }
    template <typename S>
    S *show(S *screen)
    {
        // Adding the screen to the layout makes the window its parent, so the window destroys it
        // unless the test deletes it first. The window must already have a layout here, which is
        // why SetUp shows it before any test calls this.
        window.layout()->addWidget(screen);
        screen->show();
        // One pass only: a screen that draws parts of itself at later turns needs more passes or a
        // polled condition in the test.
        QCoreApplication::processEvents();
        return screen;
    }
    // Aspirin takes in 5 and gives out 2, so its balance is 3; Brufen only takes in 1. The third
    // product and its movement belong to org-2 and must not show up for kOrg. The record "a" gets
    // the product id "p-a".
    void cards()
    {
        record("a", "Aspirin");
        record("b", "Brufen");
        record("c", "Other pharmacy's", {}, QStringLiteral("org-2"));
        move("m1", "a", "in", 5, "2024-03-01T09:00:00.000");
        move("m2", "a", "out", 2, "2024-03-02T09:00:00.000");
        move("m3", "b", "in", 1, "2024-03-01T09:00:00.000");
        move("m4", "c", "in", 9, "2024-03-01T09:00:00.000", {}, QStringLiteral("org-2"));
    }
    QStringList cardNames(QWidget *screen) const
    {
        QCoreApplication::processEvents();
        QStringList names;
        // findChildren also returns the labels of hidden cards, so the visibility check is what
        // leaves out cards filtered away by a search. isVisibleTo(screen) judges visibility inside
        // the screen, whatever the state of the window around it.
        for (QLabel *l : screen->findChildren<QLabel *>(QStringLiteral("item_movement_card_name")))
            if (l->isVisibleTo(screen))
                names << l->text();
        return names;
    }
};

TEST_F(ItemMovementScreensTest, TheLookupListsThisPharmacysCardsAndSearchesOnEveryKeystroke)
{
    cards();
    ItemReportMovementController controller;
    // Loaded before the screen is built, so its first draw already has the items.
    awaitTask(controller.loadItems());
    auto *screen = show(new ItemMovementReportScreen(&controller));
    EXPECT_EQ(cardNames(screen), (QStringList{"Aspirin", "Brufen"}));
    const QList<QLabel *> ins = screen->findChildren<QLabel *>(QStringLiteral("item_movement_card_in"));
    ASSERT_FALSE(ins.isEmpty());
    // Only the end of the text is compared, so whatever the label puts before the quantity is left
    // open.
    EXPECT_TRUE(ins.first()->text().endsWith("Incoming quantity: 5"));
    EXPECT_EQ(screen->findChildren<QLabel *>(QStringLiteral("item_movement_card_balance")).first()->text(), "3");
    auto *clear = screen->findChild<QToolButton *>(QStringLiteral("item_movement_clear"));
    EXPECT_FALSE(clear->isVisible());
    QLineEdit *search = screen->searchField();
    // The field's magnifier is drawn: an action of the field shows its icon, never its text.
    ASSERT_FALSE(search->actions().isEmpty());
    EXPECT_FALSE(search->actions().first()->icon().isNull());
    // The blanks and capitals are deliberate: the search trims its text and ignores case, so " ASP
    // " still finds Aspirin.
    search->setText(QStringLiteral(" ASP "));
    EXPECT_EQ(cardNames(screen), (QStringList{"Aspirin"}));
    EXPECT_TRUE(clear->isVisible());
    // Matches neither product, which brings up the empty state instead of a bare list.
    search->setText(QStringLiteral("zz"));
    auto *empty = screen->findChild<QLabel *>(QStringLiteral("item_movement_empty"));
    EXPECT_EQ(empty->text(), "No items found");
    clear->click();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_EQ(cardNames(screen).size(), 2);
    // The card's object name ends in its product id, and the same id is expected as the second
    // string handed to openSheet.
    QTest::mouseClick(screen->findChild<QWidget *>(QStringLiteral("item_movement_card_p-a")), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), (QStringList{kOrg, "p-a", "Aspirin"}));
}

TEST_F(ItemMovementScreensTest, AScannedCodeOpensTheSheetOfTheFirstCarriedOwner)
{
    // owners is what the barcode lookup returns and carried what the stock check returns; opens is
    // the product id whose sheet must be asked for.
    struct Case {
        QStringList owners;
        std::optional<QString> carried;
        bool warnsNotCarried;
        QString opens;
    };
    // With owners A and B and B in stock, the sheet of B opens quietly. With neither in stock, the
    // first owner A opens all the same, along with the warning. The quiet case goes first, before
    // this test has raised a warning that warned() could pick up.
    const QList<Case> cases{{{"A", "B"}, QString("B"), false, "B"}, {{"A", "B"}, std::nullopt, true, "A"}};
    ItemReportMovementController controller;
    awaitTask(controller.loadItems());
    auto *screen = show(new ItemMovementReportScreen(&controller));
    for (const Case &c : cases) {
        opened.clear();
        QStringList asked;
        // This hook and the next refer to c and asked of the current pass, so the scan has to
        // finish within it; awaitTask below sees to that.
        ItemMovementReportScreen::platform().productIdsForCode = [&c](QString) -> QCoro::Task<QStringList> { co_return c.owners; };
        ItemMovementReportScreen::platform().firstStockedProductId = [&c, &asked](QStringList ids, QString org)
            -> QCoro::Task<std::optional<QString>> {
            asked = ids;
            // The organization is appended to the ids so that one comparison covers both
            // arguments, as in {"A", "B", kOrg}.
            asked << org;
            co_return c.carried;
        };
        // The blanks around the code are there as a scanner or a paste might deliver them.
        awaitTask(screen->_handleScannedCode(QStringLiteral(" 869000 ")));
        ASSERT_EQ(opened.size(), 1);
        // A scan knows only the id, so the sheet is asked for with an empty name, unlike a tap on
        // a card, which passes the card's name.
        EXPECT_EQ(opened.first(), (QStringList{kOrg, c.opens, QString()}));
        EXPECT_EQ(asked, (QStringList{"A", "B", kOrg}));
        EXPECT_EQ(warned("This product is not carried by your pharmacy — it has no movement here"), c.warnsNotCarried);
    }

    opened.clear();
    // A code without an owner opens nothing. It is put into the search field and the controller's
    // search text instead, so the user can go on from there, and a warning says that no product
    // matched.
    ItemMovementReportScreen::platform().productIdsForCode = [](QString) -> QCoro::Task<QStringList> { co_return QStringList(); };
    awaitTask(screen->_handleScannedCode(QStringLiteral("unknown-1")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(screen->searchField()->text(), "unknown-1");
    EXPECT_EQ(controller.searchText.get(), "unknown-1");
    EXPECT_TRUE(warned("No product matches this barcode"));

    ItemMovementReportScreen::platform().productIdsForCode = [](QString) -> QCoro::Task<QStringList> {
        // Thrown inside a coroutine, so the failure reaches the screen at its co_await, the way a
        // failed lookup would. The screen must turn it into the general error message and not let
        // it escape to the caller.
        throw std::runtime_error("lookup broke");
        co_return QStringList();
    };
    awaitTask(screen->_handleScannedCode(QStringLiteral("x")));
    QCoreApplication::processEvents();
    EXPECT_EQ(AppSnackBar::currentKey(), AppSnackBar::keyFor(AppSnackBarType::danger, "Something went wrong", std::nullopt));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ItemMovementScreensTest, ClosingTheLookupMidScanShowsNothingAndOpensNothing)
{
    ItemReportMovementController controller;
    awaitTask(controller.loadItems());
    auto *screen = show(new ItemMovementReportScreen(&controller));
    // Left unfinished, this promise keeps the scan suspended in the lookup for as long as the test
    // wants.
    auto gate = std::make_shared<QPromise<QStringList>>();
    gate->start();
    ItemMovementReportScreen::platform().productIdsForCode = [gate](QString) -> QCoro::Task<QStringList> {
        QFuture<QStringList> f = gate->future();
        co_return co_await f;
    };
    // The sequence is compared rather than the current key, so that a new message counts whatever
    // its text is.
    const int before = AppSnackBar::sequence();
    // The window is passed here because it outlives the screen, which is deleted while the task is
    // still suspended.
    startDetached(screen->_handleScannedCode(QStringLiteral("869000")), &window);
    QCoreApplication::processEvents();
    delete screen;
    // An empty result is the telling one: on a living screen it would raise the "No product
    // matches this barcode" warning.
    gate->addResult(QStringList{});
    gate->finish();
    // Resuming the coroutine and whatever it posts in turn can take more than one pass of the
    // event loop.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(AppSnackBar::sequence(), before);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ItemMovementScreensTest, WithoutTheItemsReportRightBothScreensShowTheNoPermissionState)
{
    setRole(QStringLiteral("employee"), {});
    // No controller is passed: a refused screen shows its notice in place of the report and has no
    // search field to bind.
    auto *lookup = show(new ItemMovementReportScreen(nullptr));
    EXPECT_NE(lookup->findChild<QWidget *>(QStringLiteral("report_no_permission")), nullptr);
    EXPECT_EQ(lookup->searchField(), nullptr);
    auto *slow = show(new SlowMovingItemsReportScreen(nullptr));
    EXPECT_NE(slow->findChild<QWidget *>(QStringLiteral("report_no_permission")), nullptr);
    // The role is changed before a further screen is built, so this one finds both report rights
    // when it is made.
    setRole(QStringLiteral("employee"), {"reports", "reports_items"});
    auto *allowed = show(new SlowMovingItemsReportScreen(nullptr));
    EXPECT_EQ(allowed->findChild<QWidget *>(QStringLiteral("report_no_permission")), nullptr);
}

// ---- slow-moving items --------------------------------------------------------------------------

TEST(SlowMovingItemsTexts, LabelsTitlesAndTheChartTop)
{
    // This is a plain TEST without the fixture, so it has to set the language itself.
    LanguageScope english{AppLanguage::English};
    // A name of blanks only becomes "-", so its bar still has a label; other names are trimmed and
    // otherwise kept as they are.
    const QList<std::pair<QString, QString>> labels{{"Paracetamol", "Paracetamol"}, {"Amoxicilli", "Amoxicilli"}, {"  ", "-"},
                                                    {" Brufen ", "Brufen"}};
    for (const auto &[name, label] : labels)
        EXPECT_EQ(SlowMovingItemsReport::chartLabel(name), label) << name.toStdString();
    // Together with the 48 that another test gets for 40 days, these values fit a fifth of
    // headroom rounded up: 41 gives 49.2, hence 50. A zero maximum yields 10, so the axis keeps a
    // height.
    EXPECT_EQ(SlowMovingItemsReport::chartTop(41), 50);
    EXPECT_EQ(SlowMovingItemsReport::chartTop(0), 10);
    const QDateTime end(QDate(2025, 3, 31), QTime(0, 0));
    // Mind the argument order: windowLabel takes days, from, to, while exportTitle takes from, to,
    // days. With no start date its place stays blank, which leaves the text starting with " - ".
    EXPECT_EQ(SlowMovingItemsReport::windowLabel(std::nullopt, std::nullopt, end), " - 31/03/2025");
    EXPECT_EQ(SlowMovingItemsReport::exportTitle(std::nullopt, end, std::nullopt), "Slow Moving Items Report ( - 31/03/2025)");
    EXPECT_EQ(SlowMovingItemsReport::windowLabel(30, std::nullopt, std::nullopt), "30 days ago");
    // A preset follows the title after a dash, whereas a date range is put in brackets.
    EXPECT_EQ(SlowMovingItemsReport::exportTitle(std::nullopt, std::nullopt, 60), "Slow Moving Items Report - 60 days ago");
    EXPECT_EQ(SlowMovingItemsReport::windowLabel(std::nullopt, std::nullopt, std::nullopt), "All time (idle 30 days or more)");
    StagnantItemRowModel never{"Aspirin", "869", 3, 2, std::nullopt, end, 12, 1};
    // No last sale reads "Never sold", and the units follow the number: 12 gives "12 days" but 1
    // gives "1 day".
    EXPECT_EQ(SlowMovingItemsReport::cells(never), (QStringList{"Aspirin", "3", "Never sold", "12 days", "1 day"}));
    // Unknown idle days are shown as a dash, not as zero days.
    never.idleDays = std::nullopt;
    EXPECT_EQ(SlowMovingItemsReport::cells(never).at(3), "-");
    const StagnantItemsSummaryModel summary{2, 12.5};
    // The flag decides whether the stock value is shown: without it only one card is left, and
    // with it the value comes second.
    EXPECT_EQ(SlowMovingItemsReport::summaryCards(summary, false).size(), 1);
    EXPECT_EQ(SlowMovingItemsReport::summaryCards(summary, true).at(1).title, "Slow Stock Value");
}

// Drives the slow-moving items screen with generated rows in place of the service. The loader
// records the filter of each call, so tests can check what the screen asked for as well as what it
// drew.
class SlowMovingScreenTest : public ItemMovementScreensTest {
protected:
    StagnantItemsReportController controller;
    struct Call {
        std::optional<QDateTime> from, to;
        std::optional<int> days;
    };
    QList<Call> calls;
    // Read anew at every load, so a test can change it and load again to get another number of
    // rows.
    int rowCount = 12;

    void SetUp() override
    {
        ItemMovementScreensTest::SetUp();
        // Lets the controller load whatever role is stored. The screen's own gates, such as the
        // export right, still follow the role.
        controller.canViewReport = [] { return true; };
        controller.loader = [this](auto from, auto to, auto days) -> QCoro::Task<StagnantItemsReportData> {
            calls.append({from, to, days});
            StagnantItemsReportData data;
            // Idle days fall by one per row, longest first: with 12 rows, item 0 has 40 and item
            // 11 has 29.
            for (int i = 0; i < rowCount; ++i)
                data.rows.append({QStringLiteral("item %1").arg(i), QString(), 1, 2, std::nullopt, std::nullopt, 40 - i, 40 - i});
            // Derived from the same rows, so the count in the totals agrees with the table.
            data.summary = StagnantItemsSummaryModel::fromRows(data.rows);
            co_return data;
        };
    }
    // A redraw may queue further events, so a single pass is not enough. The number of passes is
    // fixed and nothing is waited for; results that need time are polled with ASSERT_EVENTUALLY
    // instead.
    static void turns()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(SlowMovingScreenTest, TheChartArrowsPointOutwardsInEitherDirection)
{
    awaitTask(controller.load());
    // The layout direction belongs to the whole application, so the earlier one is kept and put
    // back after the loop.
    const Qt::LayoutDirection before = QGuiApplication::layoutDirection();
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        // Set before the screen is made, so that it is built in this direction and not switched
        // over afterwards.
        QGuiApplication::setLayoutDirection(direction);
        auto *screen = show(new SlowMovingItemsReportScreen(&controller));
        turns();
        auto *previous = screen->findChild<QToolButton *>(QStringLiteral("stagnant-chart-previous"));
        auto *next = screen->findChild<QToolButton *>(QStringLiteral("stagnant-chart-next"));
        ASSERT_TRUE(previous && next);
        // Both buttons are mapped to the screen, which makes their positions comparable whichever
        // child widgets they sit in.
        const int previousX = previous->mapTo(screen, QPoint(0, 0)).x();
        const int nextX = next->mapTo(screen, QPoint(0, 0)).x();
        // The left arrow stands on the left and points left; the right one the other way.
        if (direction == Qt::LeftToRight) {
            EXPECT_LT(previousX, nextX);
            EXPECT_EQ(previous->text(), "←");
            EXPECT_EQ(next->text(), "→");
        } else {
            EXPECT_GT(previousX, nextX);
            EXPECT_EQ(previous->text(), "→");
            EXPECT_EQ(next->text(), "←");
        }
        // Takes the screen out of the window, so the next direction is laid out with one screen
        // only.
        delete screen;
    }
    QGuiApplication::setLayoutDirection(before);
}

TEST_F(SlowMovingScreenTest, TheChartPagesByFiveWithItsArrowsAndTheTableHasADashRowWhenEmpty)
{
    awaitTask(controller.load());
    auto *screen = show(new SlowMovingItemsReportScreen(&controller));
    turns();
    // The buttons are looked up at each call, since a page change may draw the chart section again
    // and leave old pointers stale.
    auto arrows = [screen] {
        auto *previous = screen->findChild<QToolButton *>(QStringLiteral("stagnant-chart-previous"));
        auto *next = screen->findChild<QToolButton *>(QStringLiteral("stagnant-chart-next"));
        return std::pair<bool, bool>{previous->isEnabled(), next->isEnabled()};
    };
    auto bars = [screen] { return screen->findChild<CustomBarChart *>(); };
    // Twelve rows in fives make three pages of 5, 5 and 2. On the first one, only the way forward
    // is open.
    EXPECT_EQ(arrows(), (std::pair<bool, bool>{false, true}));
    EXPECT_EQ(bars()->args().titles.size(), 5);
    // The longest idle time is 40 days, and a fifth of headroom brings the axis to 48.
    EXPECT_EQ(bars()->args().maxY, 48);
    // The object name ends in the page index, counted from zero, which lets a test see the page
    // without reading the bars.
    EXPECT_EQ(bars()->objectName(), "stagnant-chart-0");
    // Days since the last sale: whole ticks under the axis' title with its unit.
    EXPECT_TRUE(bars()->args().wholeValues);
    auto *unit = bars()->findChild<QLabel *>(QStringLiteral("chartValueTitle"));
    ASSERT_TRUE(unit);
    EXPECT_TRUE(unit->isVisible());
    EXPECT_EQ(unit->text(), "Days Since Last Sale");
    screen->findChild<QToolButton *>(QStringLiteral("stagnant-chart-next"))->click();
    turns();
    // The button is found again after the redraw. This second step reaches page index 2, the last,
    // with the two rows left over.
    screen->findChild<QToolButton *>(QStringLiteral("stagnant-chart-next"))->click();
    turns();
    EXPECT_EQ(arrows(), (std::pair<bool, bool>{true, false}));
    EXPECT_EQ(bars()->args().titles.size(), 2);
    EXPECT_EQ(bars()->objectName(), "stagnant-chart-2");

    // The reload happens while the last page is shown, so the screen also has to cope with a
    // chosen page that no longer exists. The chart goes, and the table section stays with its
    // placeholder row.
    rowCount = 0;
    awaitTask(controller.load());
    turns();
    EXPECT_EQ(bars(), nullptr);
    EXPECT_NE(screen->findChild<QLabel *>(QStringLiteral("stagnant_none")), nullptr);
    auto *section = screen->findChild<CustomReportMovementLowerSection *>(QStringLiteral("stagnant_table_section"));
    ASSERT_NE(section, nullptr);
}

TEST_F(SlowMovingScreenTest, TheFilterResultAppliesFromThenToThenThePresetThenReset)
{
    auto *screen = show(new SlowMovingItemsReportScreen(&controller));
    const QDateTime may1(QDate(2025, 5, 1), QTime(0, 0));
    const QDateTime may9(QDate(2025, 5, 9), QTime(0, 0));
    // Dates and a preset arrive together here: the dates win, and the loader is called without
    // days.
    awaitTask(screen->applyFilterResult({{"days", 60}, {"from", may1}, {"to", may9}, {"reset", false}}));
    EXPECT_TRUE(controller.isCustom());
    EXPECT_EQ(calls.last().from, may1);
    EXPECT_FALSE(calls.last().days);
    // The start date of the filter before is not carried over: the new result replaces the whole
    // range.
    awaitTask(screen->applyFilterResult({{"to", may9}, {"reset", false}}));
    EXPECT_FALSE(calls.last().from);
    EXPECT_EQ(calls.last().to, may9);
    // A preset clears the custom range, so the two kinds of filter do not hold at once.
    awaitTask(screen->applyFilterResult({{"days", 90}, {"reset", false}}));
    EXPECT_EQ(calls.last().days, 90);
    EXPECT_FALSE(controller.isCustom());
    // reset outranks the 90 days sent along with it.
    awaitTask(screen->applyFilterResult({{"days", 90}, {"reset", true}}));
    EXPECT_TRUE(controller.isUnfiltered());
}

TEST_F(SlowMovingScreenTest, ExportRunsOnlyWithTheExportRight)
{
    awaitTask(controller.load());
    QList<QStringList> exported;
    QString exportedTitle;
    // Captures the test's locals by reference; TearDown clears the exporter after the body has
    // ended.
    ItemReportScreenKit::exporter() = [&](QString kind, QString base, QStringList headers, QList<QStringList> rows,
                                          QString title) -> QCoro::Task<ExportResult> {
        exported = rows;
        // Joined into one string, so that a single comparison covers kind, file base, title and
        // headers with their order.
        exportedTitle = kind + "|" + base + "|" + title + "|" + headers.join(',');
        co_return ExportResult{true, false, std::nullopt};
    };
    setRole(QStringLiteral("employee"), {"reports", "reports_items"});
    auto *screen = show(new SlowMovingItemsReportScreen(&controller));
    EXPECT_FALSE(screen->exportGate());
    // Called directly, past any button, to show that the handler checks the right itself.
    awaitTask(screen->_handleExport("pdf"));
    EXPECT_TRUE(exported.isEmpty());
    setRole(QStringLiteral("employee"), {"reports", "reports_items", "item_reports_export"});
    // The role changed under a screen that was built without the right, so its gates are read
    // again before the second try.
    screen->readRoleGates();
    EXPECT_TRUE(screen->exportGate());
    awaitTask(screen->_handleExport("pdf"));
    // All 12 rows are written, not just the five on the chart's current page.
    EXPECT_EQ(exported.size(), 12);
    EXPECT_EQ(exportedTitle, "pdf|stagnant_items_report|Slow Moving Items Report - All time (idle 30 days or more)|Item Name,Available Quantity,Last Sale "
                             "Date,Days Since Last Sale,Storage Duration");
}

// ---- items movements chart screen and the sample screens -----------------------------------------

TEST_F(ItemMovementScreensTest, ALoadWhileTheMovementsScreenIsShownDrawsItsCardsInNameOrderOnceTheNamesAreRanked)
{
    // Names run against the order of the ids, so cards listed by id or by insertion would fail the
    // check.
    record("a", "zinc");
    record("b", "Aspirin");
    record("c", "Bisoprolol");
    for (const char *id : {"a", "b", "c"})
        move(QStringLiteral("m-") + id, id, "in", 1, "2024-03-01T09:00:00.000");
    ItemMovementReportController controller;
    // Shown before the load, so the cards arrive on a screen that is already up.
    auto *screen = show(new ReportsItemMovementScreen(&controller));
    const auto titles = [screen] {
        QStringList shown;
        auto *list = screen->findChild<ReportCardList *>(QStringLiteral("item_movements_cards"));
        // Until the list and its source exist the result is empty, which lets the lambda be polled
        // from the start.
        if (list && list->args().source)
            for (int i = 0; i < list->args().source->count; ++i)
                shown << list->args().source->card(i).title;
        return shown;
    };
    awaitTask(controller.loadAll());
    // Polled, because the order by name may reach the list only after loadAll() has finished.
    ASSERT_EVENTUALLY(titles() == QStringList({"Aspirin", "Bisoprolol", "zinc"}));
    // Renamed and loaded again over the shown cards: the new names, in their order.
    exec("UPDATE products SET name = 'Calcium' WHERE id = 'p-a'");
    awaitTask(controller.loadAll());
    // The product p-a stays last under its new name, as Calcium still sorts after Bisoprolol, so
    // only its title changes.
    ASSERT_EVENTUALLY(titles() == QStringList({"Aspirin", "Bisoprolol", "Calcium"}));
}

TEST_F(ItemMovementScreensTest, TheMovementsScreenShowsTotalsBarsAndSortedCardsAndExportsThemAll)
{
    record("a", "Zinc");
    record("b", "Aspirin");
    // Placed on the current day, so these movements fall into the present week and month whenever
    // the test runs. The 2024 movement lies outside both: it counts in the totals but not in the
    // chart.
    const QString today = QDateTime(QDate::currentDate(), QTime(10, 0)).toString("yyyy-MM-ddTHH:mm:ss.zzz");
    move("m1", "a", "in", 100, today);
    move("m2", "a", "out", 100, today);
    move("m3", "b", "in", 2.5, "2024-03-01T09:00:00.000");
    ItemMovementReportController controller;
    awaitTask(controller.loadAll());
    auto *screen = show(new ReportsItemMovementScreen(&controller));
    QCoreApplication::processEvents();
    auto *chart = screen->findChild<CustomStackedBarChart *>(QStringLiteral("item_movement_stacked_chart"));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->args().pages.first().size(), 7);
    // In and out are stacked on one bar: 100 + 100 = 200, and a fifth of headroom gives 240.
    EXPECT_EQ(chart->args().maxY, 240);
    // The week on the chart starts on Saturday.
    EXPECT_EQ(chart->args().bottomLabels.first(), "Sat");
    EXPECT_EQ(CustomQuantitiesWidget::chartTop({{{0, 0}, {0, 0}}}), 10);
    QStringList tiles;
    // Expected are 102.50 in, 100.00 out, 2.50 left and 3 movements. The labels are picked by text
    // from the whole screen, so each of these texts may occur only once.
    for (QLabel *l : screen->findChildren<QLabel *>())
        if (l->text() == "102.50" || l->text() == "100.00" || l->text() == "3" || l->text() == "2.50")
            tiles << l->text();
    // Sorted as text, not as numbers, which is why "100.00" comes before "2.50".
    tiles.sort();
    EXPECT_EQ(tiles, (QStringList{"100.00", "102.50", "2.50", "3"}));

    QList<QStringList> rows;
    ItemReportScreenKit::exporter() = [&](QString, QString base, QStringList headers, QList<QStringList> r, QString title)
        -> QCoro::Task<ExportResult> {
        rows = r;
        // Headers go in front first and the base name with the title after them, so the title ends
        // up at index 0, the headers at 1 and the data from 2 on.
        rows.prepend(headers);
        rows.prepend({base, title});
        co_return ExportResult{true, false, std::nullopt};
    };
    awaitTask(screen->_handleExport("pdf"));
    // Title, headers and two products.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0), (QStringList{"item_movement_report", "Items Movements Report"}));
    EXPECT_EQ(rows.at(1), ReportsItemMovementScreen::columns());
    EXPECT_EQ(rows.at(2).first(), "Aspirin");
    auto *cards = screen->findChild<ReportCardList *>(QStringLiteral("item_movements_cards"));
    ASSERT_NE(cards, nullptr);
    // By outgoing quantity Zinc leads with 100 against none for Aspirin, and the export follows
    // the order chosen on the screen.
    screen->setSort(ItemMovementSort(ItemMovementSort::outgoingHigh));
    awaitTask(screen->_handleExport("pdf"));
    EXPECT_EQ(rows.at(2).first(), "Zinc");
    // A sort reorders the cards in their list, and a period switch draws the chart alone again over
    // the movements loaded: neither builds the rest of the screen.
    ASSERT_TRUE(cards->args().source);
    ASSERT_EQ(cards->args().source->count, 2);
    EXPECT_EQ(cards->args().source->card(0).title, "Zinc");
    controller.setSelectedChartPeriod("monthly");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    CustomStackedBarChart *monthly = nullptr;
    // The weekly chart may still be a child of the screen while hidden, so the visible one is
    // picked.
    for (auto *c : screen->findChildren<CustomStackedBarChart *>(QStringLiteral("item_movement_stacked_chart")))
        if (c->isVisibleTo(screen))
            monthly = c;
    ASSERT_NE(monthly, nullptr);
    EXPECT_EQ(monthly->args().pages.first().size(), QDate::currentDate().daysInMonth());
    // Both of today's movements still share one bar, so the top is the same as in the weekly view.
    EXPECT_EQ(monthly->args().maxY, 240);
    EXPECT_EQ(screen->findChild<ReportCardList *>(QStringLiteral("item_movements_cards")), cards);
}

// The cards and the four totals are on screen while the movements are still being read (here held
// back): the UI thread keeps turning, a search typed meanwhile keeps its text and its cards when the
// movements arrive, and the chart and totals take them in place.
TEST_F(ItemMovementScreensTest, TheMovementsScreenShowsItsCardsBeforeTheMovementsAndKeepsASearchTypedMeanwhile)
{
    record("a", "Zinc");
    record("b", "Aspirin");
    record("c", "Amoxil");
    const QString today = QDateTime(QDate::currentDate(), QTime(10, 0)).toString("yyyy-MM-ddTHH:mm:ss.zzz");
    move("m1", "a", "in", 100, today);
    move("m2", "a", "out", 40, today);
    move("m3", "b", "in", 2.5, "2024-03-01T09:00:00.000");
    move("m4", "c", "in", 7, today);
    auto gate = std::make_shared<QPromise<void>>();
    gate->start();
    ItemMovementReportController controller;
    // Set before loadAll() is called, so that the first read of the chart days is already held
    // back.
    controller.chartDaysLoader = movementsHeldBy(gate);
    auto *screen = show(new ReportsItemMovementScreen(&controller));
    // The callback is tied to this object and is not run once it is gone, which keeps it off the
    // locals it refers to.
    QObject context;
    bool ended = false;
    QCoro::connect(controller.loadAll(), &context, [&ended] { ended = true; });
    const auto cardList = [screen] { return screen->findChild<ReportCardList *>(QStringLiteral("item_movements_cards")); };
    const auto tileTexts = [screen] {
        QStringList texts;
        auto *tiles = screen->findChild<QWidget *>(QStringLiteral("item_movements_tiles"));
        if (!tiles)
            return texts;
        // Tile titles and empty labels are dropped by their first character; a leading minus is
        // let through for negative values. In here is 100 + 2.5 + 7 = 109.50, out is 40.00, and
        // the difference is 69.50 over 4 movements.
        for (QLabel *l : tiles->findChildren<QLabel *>())
            if (l->isVisibleTo(screen) && !l->text().isEmpty() && (l->text().at(0).isDigit() || l->text().at(0) == '-'))
                texts << l->text();
        texts.sort();
        return texts;
    };
    const auto fillingBar = [screen] { return screen->findChild<ReportFillingBar *>(QStringLiteral("report_filling")); };
    // The first rows: the cards, the four totals and the filling bar, while the movements are held.
    ASSERT_EVENTUALLY(controller.isFilling.get() && cardList() && cardList()->args().source && cardList()->args().source->count == 3 &&
                      tileTexts() == QStringList({"109.50", "4", "40.00", "69.50"}) && fillingBar() &&
                      fillingBar()->isVisibleTo(screen));
    // Kept to compare by address later: equal pointers show that the list was updated and not
    // rebuilt.
    ReportCardList *cards = cardList();
    auto *bar = fillingBar();
    EXPECT_FALSE(ended);
    const auto shownChart = [screen]() -> CustomStackedBarChart * {
        for (auto *c : screen->findChildren<CustomStackedBarChart *>(QStringLiteral("item_movement_stacked_chart")))
            if (c->isVisibleTo(screen))
                return c;
        return nullptr;
    };
    ASSERT_NE(shownChart(), nullptr);
    EXPECT_EQ(shownChart()->args().maxY, 10); // no movement read yet

    // The UI thread turns while the rest is read: a timer fires, and keys reach the search box.
    bool ticked = false;
    QTimer::singleShot(1, &context, [&ticked] { ticked = true; });
    ASSERT_EVENTUALLY(ticked);
    QLineEdit *search = cards->searchBox();
    search->setFocus();
    QTest::keyClicks(search, "am");
    // Of Zinc, Aspirin and Amoxil only the last contains "am", so exactly one card matches.
    ASSERT_EVENTUALLY(cards->query() == "am" && cards->matches().size() == 1);
    EXPECT_FALSE(ended);

    gate->finish();
    ASSERT_EVENTUALLY(ended);
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller.isFilling.get());
    EXPECT_FALSE(bar->isVisibleTo(screen));
    qint64 placed = 0;
    for (const ItemMovementReportController::DayQuantity &day : controller.chartDays.get())
        placed += day.movements;
    // All four movements are placed on days, the one from 2024 included: the chart days reach
    // beyond the week being shown.
    EXPECT_EQ(placed, 4);
    // The same list, its search and its match kept; the chart and the totals drawn over the movements.
    EXPECT_EQ(cardList(), cards);
    EXPECT_EQ(cards->searchBox(), search);
    EXPECT_EQ(search->text(), "am");
    EXPECT_EQ(cards->matches().size(), 1);
    EXPECT_EQ(cards->args().source->card(cards->matches().first()).title, "Amoxil");
    ASSERT_NE(shownChart(), nullptr);
    // Before the gate opened the axis stood at the 10 of an empty chart, so anything above it
    // means that movements were drawn.
    EXPECT_GT(shownChart()->args().maxY, 10);
    EXPECT_EQ(tileTexts(), (QStringList{"109.50", "4", "40.00", "69.50"}));
}

// Over all time the first screen of cards comes first; every product's cards then take its place in
// the same list, a search typed over the first ones kept and run over all of them.
TEST_F(ItemMovementScreensTest, EveryProductsCardsReplaceTheFirstScreenOfThemInTheSameList)
{
    record("a", "Zinc");
    record("b", "Aspirin");
    record("c", "Amoxil");
    move("m1", "a", "in", 100, "2024-03-01T09:00:00.000");
    move("m2", "b", "in", 2.5, "2024-03-01T09:00:00.000");
    move("m3", "c", "in", 7, "2024-03-01T09:00:00.000");
    auto gate = std::make_shared<QPromise<void>>();
    gate->start();
    ItemMovementReportController controller;
    QList<int> asked;
    // The first screen is one card, and comes at once; the whole is read behind it.
    controller.firstSummariesLoader = [&asked](int count) -> QCoro::Task<QList<ItemMovementSummaryModel>> {
        // The requested count is noted, but only one product is read, so the first screen differs
        // visibly from the full three.
        asked.append(count);
        co_return co_await _ItemMovementReportService::getItemMovementFirstSummaries(1);
    };
    controller.chartDaysLoader = movementsHeldBy(gate);
    auto *screen = show(new ReportsItemMovementScreen(&controller));
    QObject context;
    bool ended = false;
    QCoro::connect(controller.loadAll(), &context, [&ended] { ended = true; });
    const auto cardList = [screen] { return screen->findChild<ReportCardList *>(QStringLiteral("item_movements_cards")); };
    ASSERT_EVENTUALLY(controller.isFilling.get() && cardList() && cardList()->args().source);
    ReportCardList *cards = cardList();
    QLineEdit *search = cards->searchBox();
    QTest::keyClicks(search, "a");
    // The "a" finds Aspirin and Amoxil but not Zinc, so two of the three cards match once the
    // whole is in.
    ASSERT_EVENTUALLY(controller.hasAllSummaries() && cards->args().source->count == 3 && cards->matches().size() == 2);
    // One entry means that the first screen was asked for once in this load.
    EXPECT_EQ(asked, QList<int>{ItemMovementReportController::kFirstSummaries});
    EXPECT_EQ(cardList(), cards);
    EXPECT_EQ(search->text(), "a");
    // The chart days are still held, so the load counts as filling even though every card is
    // there.
    EXPECT_TRUE(controller.isFilling.get());
    gate->finish();
    ASSERT_EVENTUALLY(ended);
    EXPECT_EQ(cardList(), cards);
    EXPECT_EQ(controller.summaries.get().size(), 3);
}

TEST_F(ItemMovementScreensTest, ThePeriodTextsMapBackByTheCurrentLanguage)
{
    // Opened on top of the fixture's English, for this test only.
    LanguageScope turkish{AppLanguage::Turkish};
    EXPECT_EQ(ReportsItemMovementScreen::_chartPeriodValueFromLabel("Aylık"), "monthly");
    // The English label is unknown while Turkish is current, and an unknown label falls back to
    // the weekly view. The same fallback serves unknown values in the last check.
    EXPECT_EQ(ReportsItemMovementScreen::_chartPeriodValueFromLabel("Monthly"), "weekly");
    EXPECT_EQ(ReportsItemMovementScreen::_selectedChartLabel("yearly"), "Yıllık");
    EXPECT_EQ(ReportsItemMovementScreen::_selectedChartLabel("other"), "Haftalık");
}

TEST_F(ItemMovementScreensTest, TheSampleScreensKeepTheirSingleRowOnEveryPage)
{
    // Restores the direction on every way out, including the early return of a failed ASSERT.
    const auto restore = qScopeGuard([before = QGuiApplication::layoutDirection()] { QGuiApplication::setLayoutDirection(before); });
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        QGuiApplication::setLayoutDirection(direction);
        // The window is the parent, but the pointer deletes the screen at the end of each pass and
        // thereby takes it out of the window before the next direction is set.
        std::unique_ptr<ItemTurnoverReportsScreen> turnover(show(new ItemTurnoverReportsScreen));
        std::unique_ptr<ProfitReportsItemsScreen> profit(show(new ProfitReportsItemsScreen));
        for (_ItemSampleScreen *screen : std::initializer_list<_ItemSampleScreen *>{turnover.get(), profit.get()}) {
            // Page 3 is kept although there is one row in all: the choice is not pulled back to
            // the pages that exist.
            screen->setPage(3);
            screen->setPageSize(QStringLiteral("50"));
            EXPECT_EQ(screen->currentPage(), 3);
            EXPECT_EQ(screen->pageSize(), 50);
            // Both choices draw the body again at a later turn, laid out for the desktop window the
            // screen now sits in: its pager reads them back.
            const auto pager = [screen] { return screen->findChild<PaginationBar *>(QStringLiteral("lowerSectionPager")); };
            ASSERT_EVENTUALLY(pager() && pager()->args().currentPage == 3 && pager()->args().pageSize == 50);
            EXPECT_EQ(pager()->args().totalItems, 1);
            auto *section = screen->findChild<CustomReportMovementLowerSection *>(QStringLiteral("sample_table_section"));
            ASSERT_NE(section, nullptr);
            // Default arguments still give a total of one.
            EXPECT_EQ(CustomReportMovementLowerSection::paginationTotal(CustomReportMovementLowerSection::Args{}), 1);
            EXPECT_NE(screen->findChild<CustomReportAnalysis *>(), nullptr);
        }
        EXPECT_EQ(turnover->timePeriodLabel(), "Item Name");
        EXPECT_EQ(profit->sortingLabel(), "Sorting");
        // The one row's margin pill is shown over its cell once the new body is shown, in either
        // direction.
        const auto pill = [&profit] { return profit->findChild<ContainerTable *>(); };
        ASSERT_EVENTUALLY(pill() && pill()->isVisible());
        auto *table = profit->findChild<POSCompactTable *>();
        ASSERT_NE(table, nullptr);
        EXPECT_FALSE(table->showsMobileLayout());
        // The pill has to be a child of the viewport, because visualRect() below is in viewport
        // coordinates and the two are compared directly.
        EXPECT_EQ(pill()->parentWidget(), table->view()->viewport());
        // Label columns start at firstLabelColumn(), so the offset of 3 means the fourth of them,
        // whatever columns come before.
        const QRect cell = table->view()->visualRect(table->model()->index(0, table->model()->firstLabelColumn() + 3));
        EXPECT_TRUE(cell.contains(pill()->geometry().center())) << cell.x() << " " << pill()->x();
        EXPECT_EQ(profit->findChildren<ContainerTable *>().size(), 1);
        // The pill of a body drawn over before it was ever shown went with that body.
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<ContainerTable *>(w), nullptr);
    }
}

// Over all time the screen shows the first rows' chart with the totals (count and stock value) not
// yet known and the filling bar, then the whole's totals; the chart page chosen meanwhile stays and an
// export asked meanwhile writes every row.
TEST_F(SlowMovingScreenTest, TheFirstRowsShowWithTheTotalsUnknownUntilTheWholeIsIn)
{
    controller.firstRowsLoader = [](int) -> QCoro::Task<QList<StagnantItemRowModel>> {
        QList<StagnantItemRowModel> rows;
        // Seven rows make chart pages of 5 and 2, so a second page can be chosen before the whole
        // is in.
        for (int i = 0; i < 7; ++i)
            rows.append({QStringLiteral("item %1").arg(i), QString(), 1, 2, std::nullopt, std::nullopt, 40 - i, 40 - i});
        co_return rows;
    };
    auto gate = std::make_shared<QPromise<void>>();
    gate->start();
    // Copied before the loader is replaced, so the held one below can pass on to the fixture's 12
    // rows.
    const auto whole = controller.loader;
    controller.loader = [gate, whole](auto from, auto to, auto days) -> QCoro::Task<StagnantItemsReportData> {
        QFuture<void> held = gate->future();
        co_await held;
        // whole is read from the closure after the wait, so the lambda must still exist when the
        // gate opens.
        co_return co_await whole(from, to, days);
    };
    auto *screen = show(new SlowMovingItemsReportScreen(&controller));
    QObject context;
    bool ended = false;
    QCoro::connect(controller.load(), &context, [&ended] { ended = true; });
    const auto values = [screen] {
        QStringList texts;
        for (QLabel *l : screen->findChildren<QLabel *>(QStringLiteral("kpiValue")))
            texts << l->text();
        return texts;
    };
    const auto bars = [screen] { return screen->findChild<CustomBarChart *>(); };
    const auto filling = [screen] {
        auto *bar = screen->findChild<ReportFillingBar *>();
        return bar && bar->isVisibleTo(screen);
    };
    // Both totals show an ellipsis while unknown, so a count of the first seven rows is not taken
    // for the final one.
    ASSERT_EVENTUALLY(controller.isFilling.get() && bars() && filling() && values() == QStringList({"…", "…"}));
    EXPECT_EQ(bars()->args().titles.size(), 5);
    screen->findChild<QToolButton *>(QStringLiteral("stagnant-chart-next"))->click();
    ASSERT_EVENTUALLY(bars() && bars()->args().titles.size() == 2);
    // An export asked meanwhile waits for the whole and writes every row.
    int exported = -1;
    ItemReportScreenKit::exporter() = [&exported](QString, QString, QStringList, QList<QStringList> rows,
                                                  QString) -> QCoro::Task<ExportResult> {
        exported = int(rows.size());
        co_return ExportResult{true, false, std::nullopt};
    };
    setRole(QStringLiteral("employee"), {"reports", "reports_items", "item_reports_export"});
    screen->readRoleGates();
    // Started without waiting for it: the export needs the whole load, and the gate for that is
    // opened only further down, so awaiting it here would not come to an end.
    QCoro::connect(screen->_handleExport("pdf"), &context, [] {});
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(exported, -1);
    gate->finish();
    ASSERT_EVENTUALLY(ended && !filling() && !values().isEmpty() && values().first() == "12");
    EXPECT_FALSE(values().contains("…"));
    ASSERT_EVENTUALLY(exported == 12);
    // Page index 1 is kept, and it now holds items 5 to 9, so it fills from two bars to five.
    EXPECT_EQ(bars()->objectName(), "stagnant-chart-1");
    EXPECT_EQ(bars()->args().titles.size(), 5);
}

TEST_F(SlowMovingScreenTest, APresetChosenDuringALoadShowsOnlyTheNewerResult)
{
    auto gate = std::make_shared<QPromise<StagnantItemsReportData>>();
    gate->start();
    controller.loader = [gate](auto, auto, auto days) -> QCoro::Task<StagnantItemsReportData> {
        StagnantItemsReportData data;
        // Only the unfiltered load waits on the gate. A preset passes days and gets its row at
        // once, so the later request finishes first.
        if (!days) {
            QFuture<StagnantItemsReportData> slow = gate->future();
            data = co_await slow;
        } else {
            data.rows.append({QStringLiteral("newer"), QString(), 1, 2, std::nullopt, std::nullopt, 5, 5});
            data.summary = StagnantItemsSummaryModel::fromRows(data.rows);
        }
        co_return data;
    };
    auto *screen = show(new SlowMovingItemsReportScreen(&controller));
    startDetached(controller.load(), &window);
    // Gives the first load time to reach its wait before the preset overtakes it.
    turns();
    awaitTask(controller.applyPreset(60));
    StagnantItemsReportData older;
    older.rows.append({QStringLiteral("older"), QString(), 1, 2, std::nullopt, std::nullopt, 9, 9});
    // The older answer arrives after the newer one is in place and has to be dropped, or it would
    // put rows without a filter under the "60 days ago" label.
    gate->addResult(older);
    gate->finish();
    turns();
    ASSERT_EQ(controller.rows.get().size(), 1);
    EXPECT_EQ(controller.rows.get().first().productName, "newer");
    const auto *bars = screen->findChild<CustomBarChart *>();
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->args().titles, QStringList{"newer"});
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("stagnant_window_label"))->text(), "60 days ago");
}
