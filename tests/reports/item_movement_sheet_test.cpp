// The movement sheet of one product: its texts and rules, and the sheet through its widgets over
// pages of rows the test hands it.

#include "stock_reports_fixture.h"

#include "core/api_helper/api_consumer.h"
#include "core/api_helper/network_info.h"
#include "core/cache/cache_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/json_qt.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/infinite_paginated_list_view.h"
#include "services/auth/auth_service.h"
#include "views/reports/item_movement_sheet.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// U+2212 is the typographic minus, not the ASCII hyphen. Quantities are compared character by
// character, so typing "-" in an expected text would fail.
const QString kMinus = QString::fromUtf8("\u2212");

// The co_return after each throw is what makes the body a coroutine. The exception is then kept in
// the returned task and reaches whoever awaits it, instead of escaping from the call itself.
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

class Offline : public NetworkInfo {
public:
    QCoro::Task<bool> isConnected() override { co_return false; }
};

// Price is fixed at 2, so the total is twice the quantity: 3 gives 6. A "-" stands for a value
// that is not there, and the default document relies on that to produce a row without a number.
ItemMovementTransactionDetailModel row(const QString &id, const QString &kind, std::optional<QDateTime> at, double quantity,
                                       const QString &document = QStringLiteral("-"))
{
    ItemMovementTransactionDetailModel m;
    m.transactionId = id;
    m.transactionKind = kind;
    m.transactionDate = at;
    m.quantity = quantity;
    m.invoiceNumber = document;
    m.unitPrice = 2;
    m.totalAmount = 2 * quantity;
    m.customerName = QStringLiteral("-");
    m.employeeName = QStringLiteral("Omar");
    return m;
}

// Counted from the real current date, because a sheet opened by the tests labels rows "Today" and
// "Yesterday" by the clock. Fixed dates would change their label as time passes.
QDateTime daysAgo(int days, int hour = 10) { return QDateTime(QDate::currentDate().addDays(-days), QTime(hour, 0)); }

QString labelOf(QWidget *w, const QString &name)
{
    auto *l = w->findChild<QLabel *>(name);
    return l ? l->text() : QStringLiteral("<none>");
}

} // namespace

TEST(ItemMovementSheetTexts, DocumentsDaysAndValues)
{
    LanguageScope english{AppLanguage::English};
    struct DocumentCase {
        QString invoice, shown;
    };
    // A full UUID, in either letter case, is cut to its first group of eight characters. Other
    // numbers are trimmed and kept whole, and "-" or blanks give an empty text rather than a lone
    // "#".
    for (const DocumentCase &c : {DocumentCase{"3f2a9c1e-1b2d-4c3e-9f10-ABCDEF123456", "#3f2a9c1e"},
                                  DocumentCase{" INV-77 ", "#INV-77"}, DocumentCase{"-", ""}, DocumentCase{"  ", ""},
                                  // Not a UUID: one digit short, or with more around it.
                                  DocumentCase{"3f2a9c1e-1b2d-4c3e-9f10-ABCDEF12345", "#3f2a9c1e-1b2d-4c3e-9f10-ABCDEF12345"},
                                  DocumentCase{"x3f2a9c1e-1b2d-4c3e-9f10-abcdef123456", "#x3f2a9c1e-1b2d-4c3e-9f10-abcdef123456"}})
        EXPECT_EQ(ItemMovementSheet::_shortDocument(c.invoice), c.shown) << c.invoice.toStdString();

    const QDate today(2026, 3, 29); // the night the clocks go forward in much of Europe
    struct DayCase {
        std::optional<QDateTime> at;
        QString label;
    };
    // The day is passed in, so these cases don't depend on the clock. Labels go by calendar date
    // and not by elapsed hours: 00:00 and 23:59 are both "Today". A date in the future is written
    // out like an old one, and a missing one gives "-".
    for (const DayCase &c : {DayCase{QDateTime(today, QTime(23, 59)), "Today"}, DayCase{QDateTime(today, QTime(0, 0)), "Today"},
                             DayCase{QDateTime(today.addDays(-1), QTime(0, 30)), "Yesterday"},
                             DayCase{QDateTime(today.addDays(-3), QTime(12, 0)), "26/03/2026"},
                             DayCase{QDateTime(today.addDays(2), QTime(12, 0)), "31/03/2026"}, DayCase{std::nullopt, "-"}})
        EXPECT_EQ(ItemMovementSheet::_dayLabel(c.at, today), c.label);

    const QDateTime morning(today, QTime(1, 0));
    EXPECT_TRUE(ItemMovementSheet::_isSameDay(morning, QDateTime(today, QTime(23, 0))));
    EXPECT_FALSE(ItemMovementSheet::_isSameDay(morning, QDateTime(today.addDays(-1), QTime(23, 0))));
    // Two missing dates count as the same day, which lets undated rows share one "-" header. A
    // missing date never matches a real one, as the next check shows.
    EXPECT_TRUE(ItemMovementSheet::_isSameDay(std::nullopt, std::nullopt));
    EXPECT_FALSE(ItemMovementSheet::_isSameDay(morning, std::nullopt));

    EXPECT_EQ(ItemMovementSheet::_cleanValue(" - "), "");
    EXPECT_EQ(ItemMovementSheet::_cleanValue(" Huda "), "Huda");
    // An unknown kind is labelled "Purchase" and yet, as checked below, counts as outgoing. The
    // two fallbacks are independent of each other.
    EXPECT_EQ(ItemMovementSheet::_localizedTransactionType("something_else"), "Purchase");
    // A sales return counts as incoming; every kind not marked so is outgoing.
    EXPECT_TRUE(ItemMovementSheet::_isIncoming("sales_return"));
    EXPECT_FALSE(ItemMovementSheet::_isIncoming("something_else"));
    const auto labels = ItemMovementSheet::_kindLabels();
    ASSERT_EQ(labels.size(), 11);
    // The "all" entry carries an empty kind. That same empty string reaches the page read as "no
    // filter".
    EXPECT_EQ(labels.first(), (std::pair<QString, QString>{QString(), "all"}));
    EXPECT_EQ(labels.at(2).second, "Sales");
    // Opened while the English scope is still alive. The same function now answers in Turkish, so
    // the text is looked up at each call and not kept from the first one.
    LanguageScope turkish{AppLanguage::Turkish};
    EXPECT_EQ(ItemMovementSheet::_localizedTransactionType("stocktaking_out"), QString::fromUtf8("Sayım — azalış"));
}

// Runs the real sheet with its two reads, detail and page, replaced by functions that answer from
// the members below. A test fills all and detail, calls open(), and then checks the widgets by
// object name.
class ItemMovementSheetTest : public StockReportsTest {
protected:
    NoServer api;
    Offline network;
    LanguageScope english{AppLanguage::English};
    // The functions that reads() held before the test. They are shared by all sheets, so TearDown
    // has to put them back.
    ItemMovementSheet::Reads saved;
    // The page read hands these out in the given order without sorting, so a test must list them
    // newest first itself.
    QList<ItemMovementTransactionDetailModel> all;   // the product's rows, newest first
    std::optional<CurrentItemReportModel> detail;
    bool detailFails = false;
    QStringList pageCalls;                            // "kind@offset"
    std::unique_ptr<ItemMovementSheet> sheet;

    void SetUp() override
    {
        StockReportsTest::SetUp();
        registry.lazy<CacheController>([](Registry &) { return std::make_unique<CacheController>(); });
        registry.lazy<AuthService>([this](Registry &r) { return std::make_unique<AuthService>(api, r.get<CacheController>(), network); });
        setRole("manager", {});
        // Must come before the two assignments below, or the replacements would be saved as the
        // originals.
        saved = ItemMovementSheet::reads();
        // Looks at detailFails and detail at each call, so a test can change them between two
        // open() calls. The throw arrives at the sheet when it awaits the task.
        ItemMovementSheet::reads().detail = [this](QString, QString) -> QCoro::Task<std::optional<CurrentItemReportModel>> {
            if (detailFails)
                throw std::runtime_error("disk gone");
            co_return detail;
        };
        ItemMovementSheet::reads().page = [this](QString, QString, QString kind, int limit,
                                                 int offset) -> QCoro::Task<QList<ItemMovementTransactionDetailModel>> {
            // Noted before any row is picked, so a request that finds nothing is recorded too.
            // Without a filter the entry is just "@0".
            pageCalls << kind + "@" + QString::number(offset);
            QList<ItemMovementTransactionDetailModel> page;
            int skipped = 0;
            for (const auto &m : std::as_const(all)) {
                if (!kind.isEmpty() && m.transactionKind != kind)
                    continue;
                // The offset counts only rows that passed the kind filter. With s1 (sales), p1
                // (purchase), s2 (sales), kind "sales" and offset 1, s1 is skipped, p1 is never
                // counted and s2 opens the page.
                if (skipped++ < offset)
                    continue;
                if (page.size() == limit)
                    break;
                page << m;
            }
            co_return page;
        };
    }
    void TearDown() override
    {
        // The sheet goes first, while the replaced reads and the fixture members they use are
        // still in place.
        sheet.reset();
        ItemMovementSheet::reads() = saved;
        CacheController().write(QStringLiteral("selectedRole"), std::nullopt);
        QCoreApplication::processEvents();
        StockReportsTest::TearDown();
    }
    // Sheets opened after this call follow the new role. The organization is the same kOrg the
    // sheets are opened with.
    static void setRole(const QString &type, const QStringList &permissions)
    {
        JsonQt::Json perms = JsonQt::Json::array();
        for (const QString &p : permissions)
            perms.push_back(p.toStdString());
        const JsonQt::Json role{{"id", "role-1"}, {"type", type.toStdString()}, {"permissions", perms},
                                {"organization", {{"id", kOrg.toStdString()}}}};
        CacheController().write(QStringLiteral("selectedRole"), role, true);
    }
    void open(const QString &name = QStringLiteral(" Amoxil "))
    {
        // The new sheet is constructed before the assignment destroys the previous one. Widget
        // pointers taken from the earlier sheet are dangling after this.
        sheet = std::make_unique<ItemMovementSheet>(kOrg, "p-a", name, true);
        sheet->resize(600, 700);
        sheet->QWidget::show();
        // list() stays null until the detail read has ended, hence the null test in front. After
        // that the first page must have arrived as well.
        ASSERT_EVENTUALLY(sheet->list() && sheet->list()->loadedOnce() && !sheet->list()->isLoading());
        QCoreApplication::processEvents();
    }
    QList<QWidget *> tiles() const { return sheet->findChildren<QWidget *>(QStringLiteral("item_movement_row")); }
    // Null when no loaded row has this id, for instance because the kind filter left it out.
    QWidget *tile(const QString &id) const
    {
        for (QWidget *t : tiles())
            if (t->property("transactionId").toString() == id)
                return t;
        return nullptr;
    }
    // Each day header as "label chips…".
    QStringList days() const
    {
        // A chip that was not built adds nothing, so a day with only outgoing rows reads
        // "Yesterday −1", and a day whose totals are not known yet is the bare label.
        QStringList out;
        for (QWidget *d : sheet->findChildren<QWidget *>(QStringLiteral("item_movement_day"))) {
            QString line = labelOf(d, "item_movement_day_label");
            for (const char *chip : {"item_movement_day_in", "item_movement_day_out"})
                if (auto *l = d->findChild<QLabel *>(chip))
                    line += " " + l->text();
            out << line;
        }
        return out;
    }
    QMap<QString, QString> details(QWidget *t) const
    {
        QMap<QString, QString> out;
        // Visibility is judged relative to the tile. A collapsed tile therefore gives an empty
        // map, even if its value labels still exist as children.
        for (QLabel *v : t->findChildren<QLabel *>(QStringLiteral("item_movement_detail_value")))
            if (v->isVisibleTo(t))
                out.insert(v->property("label").toString(), v->text());
        return out;
    }
    void nextPage()
    {
        const int before = int(sheet->list()->items().size());
        // Asks for the page directly instead of scrolling to the end, which makes the moment of
        // loading independent of the window's height.
        sheet->list()->_loadNext();
        ASSERT_EVENTUALLY(!sheet->list()->isLoading());
        QCoreApplication::processEvents();
        // Equal sizes are accepted, since a page may turn out empty. Loaded rows must not
        // disappear.
        ASSERT_GE(sheet->list()->items().size(), before);
    }
    void choose(const QString &label)
    {
        // Fatal gtest assertions return from the enclosing function and need it to be void. They
        // end this helper only, not the test that called it.
        auto *dropdown = sheet->findChild<CustomOneSelectDropdown *>(QStringLiteral("item_movement_kind_filter"));
        ASSERT_TRUE(dropdown);
        dropdown->_showDropdown();
        ASSERT_TRUE(dropdown->body());
        const QStringList labels = [] {
            QStringList l;
            for (const auto &[kind, text] : ItemMovementSheet::_kindLabels())
                l << text;
            return l;
        }();
        // The row is found by its position in _kindLabels(), so the dropdown must list its entries
        // in that same order.
        QTest::mouseClick(dropdown->body()->row(int(labels.indexOf(label))), Qt::LeftButton);
        ASSERT_EVENTUALLY(!sheet->list()->isLoading());
        QCoreApplication::processEvents();
        // Widgets released with deleteLater() remain children until this event is delivered, and
        // tiles() would still count them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the rows of before

    }
};

TEST_F(ItemMovementSheetTest, RowsShowTheirKindDocumentSignAndDetails)
{
    all = {row("s1", "sales", daysAgo(0, 11), 3, "3f2a9c1e-1b2d-4c3e-9f10-abcdef123456"),
           row("p1", "purchase", daysAgo(0, 9), 12, "INV-77"), row("t1", "transfer_out", daysAgo(0, 8), 2.5)};
    all[1].customerName = "Tiryaki Ecza";
    all[1].bonusQuantity = 2;
    open();
    ASSERT_EQ(tiles().size(), 3);
    QWidget *sale = tile("s1");
    EXPECT_EQ(labelOf(sale, "item_movement_kind"), "Sales");
    EXPECT_EQ(labelOf(sale, "item_movement_document"), "#3f2a9c1e");
    EXPECT_EQ(labelOf(sale, "item_movement_qty"), kMinus + "3");
    EXPECT_EQ(labelOf(sale, "item_movement_caption"), "Omar · 11:00");
    EXPECT_EQ(labelOf(tile("p1"), "item_movement_document"), "#INV-77");
    EXPECT_EQ(labelOf(tile("p1"), "item_movement_qty"), "+12");
    // A row whose document is "-" has no document label at all. Its opened details further down do
    // show "-".
    EXPECT_EQ(labelOf(tile("t1"), "item_movement_document"), "<none>");

    QTest::mouseClick(sale, Qt::LeftButton);
    QTest::mouseClick(tile("t1"), Qt::LeftButton);
    // Rows open independently: opening the second leaves the first open.
    EXPECT_EQ(sheet->expandedIds(), (QSet<QString>{"s1", "t1"}));
    const QMap<QString, QString> saleDetails = details(sale);
    EXPECT_EQ(saleDetails.value("Invoice Number"), "3f2a9c1e"); // the short form, as the tile and the sales reports show it
    EXPECT_EQ(saleDetails.value("Transaction Date"), daysAgo(0, 11).toString("dd/MM/yyyy HH:mm"));
    EXPECT_EQ(saleDetails.value("Customer Name"), "-");
    EXPECT_EQ(saleDetails.value("Employee Name"), "Omar");
    EXPECT_TRUE(saleDetails.contains("Total"));
    EXPECT_FALSE(saleDetails.contains("Bonus"));
    EXPECT_EQ(details(tile("t1")).value("Invoice Number"), "-");
    QTest::mouseClick(sale, Qt::LeftButton); // closes again
    EXPECT_EQ(sheet->expandedIds(), QSet<QString>{"t1"});
    EXPECT_TRUE(details(sale).isEmpty());
    QTest::mouseClick(tile("p1"), Qt::LeftButton);
    // The name comes from customerName, but a purchase captions it as the supplier, while the sale
    // above uses "Customer Name".
    EXPECT_EQ(details(tile("p1")).value("Supplier Name"), "Tiryaki Ecza");
    EXPECT_EQ(details(tile("p1")).value("Bonus"), "2");
}

TEST_F(ItemMovementSheetTest, WithoutTheCostViewOnlySalesAndTheirReturnsShowAmounts)
{
    all = {row("s1", "sales", daysAgo(0), 3), row("r1", "sales_return", daysAgo(0), 1), row("p1", "purchase", daysAgo(0), 12),
           row("k1", "stocktaking_in", daysAgo(0), 1)};
    struct Case {
        QString role;
        QStringList permissions;
        QStringList withAmounts;
    };
    // The expected ids follow the order of the tiles. The manager sees amounts on every row; with
    // hide_cost_prices the purchase and the stocktaking row lose them.
    for (const Case &c : {Case{"manager", {}, {"s1", "r1", "p1", "k1"}}, Case{"employee", {"hide_cost_prices"}, {"s1", "r1"}}}) {
        setRole(c.role, c.permissions);
        open();
        QStringList withAmounts;
        for (QWidget *t : tiles()) {
            QTest::mouseClick(t, Qt::LeftButton);
            const bool amount = t->findChild<QLabel *>("item_movement_amount") != nullptr;
            // Unit price and discount must appear exactly when the amount does, so that an opened
            // row can't reveal what its closed tile leaves out.
            EXPECT_EQ(details(t).contains("Unit Price"), amount) << c.role.toStdString();
            EXPECT_EQ(details(t).contains("Discount"), amount);
            if (amount)
                withAmounts << t->property("transactionId").toString();
        }
        EXPECT_EQ(withAmounts, c.withAmounts) << c.role.toStdString();
    }
}

TEST_F(ItemMovementSheetTest, DaysGatherTheirRowsAndShowTotalsOnceComplete)
{
    all = {row("a", "purchase", daysAgo(0, 12), 5), row("b", "sales", daysAgo(0, 11), 2.5), row("c", "sales", daysAgo(1), 1),
           row("d", "sales_return", daysAgo(3), 1), row("e", "sales", std::nullopt, 1), row("f", "sales", std::nullopt, 4)};
    open();
    // Today adds up to 5 in and 2.5 out, and the undated rows to 1 + 4 = 5 out. Six rows don't
    // fill a page, so even the last group is known to be complete.
    EXPECT_EQ(days(), (QStringList{"Today +5 " + kMinus + "2.5", "Yesterday " + kMinus + "1",
                                   daysAgo(3).toString("dd/MM/yyyy") + " +1", "- " + kMinus + "5"}));
}

TEST_F(ItemMovementSheetTest, ADayRunningPastAFullPageGainsItsTotalsWithTheNextPage)
{
    // 25 rows three days ago, then 10 two weeks ago of which 5 fit the first page.
    for (int i = 0; i < 25; ++i)
        all << row(QString("a%1").arg(i), "sales", daysAgo(3), 1);
    for (int i = 0; i < 10; ++i)
        all << row(QString("b%1").arg(i), "purchase", daysAgo(14), 2);
    open();
    ASSERT_EQ(tiles().size(), 30);
    const QString older = daysAgo(14).toString("dd/MM/yyyy");
    // The newer day has its total because a row of another day follows it. The older day runs to
    // the end of a full page, more of it may follow, and so its header stays without chips.
    EXPECT_EQ(days(), (QStringList{daysAgo(3).toString("dd/MM/yyyy") + " " + kMinus + "25", older}));
    // The argument is a row index: 25 is the first row of the older day. Its five loaded rows
    // already sum to 5 × 2 = 10, but the group is not marked complete.
    const ItemMovementSheet::_DayGroupTotals open = sheet->_dayGroup(25);
    EXPECT_FALSE(open.complete);
    EXPECT_EQ(open.incoming, 10);
    QWidget *first = tile("a0");
    QWidget *day = sheet->findChildren<QWidget *>(QStringLiteral("item_movement_day")).last();

    nextPage();
    ASSERT_EQ(tiles().size(), 35);
    // The five remaining rows bring the older day to 10 × 2 = 20, and with no more pages to come
    // its total can be shown.
    EXPECT_EQ(days(), (QStringList{daysAgo(3).toString("dd/MM/yyyy") + " " + kMinus + "25", older + " +20"}));
    // The rows and the header above them were kept, not built again.
    EXPECT_EQ(tile("a0"), first);
    EXPECT_EQ(sheet->findChildren<QWidget *>(QStringLiteral("item_movement_day")).last(), day);
    EXPECT_FALSE(sheet->list()->hasMore());
    EXPECT_FALSE(sheet->_dayGroup(40).complete); // no row there
}

TEST_F(ItemMovementSheetTest, TheKindFilterReloadsOnceAndKeepsTheExpandedRows)
{
    all = {row("s1", "sales", daysAgo(0), 3), row("p1", "purchase", daysAgo(1), 12), row("s2", "sales", daysAgo(2), 1)};
    open();
    QTest::mouseClick(tile("p1"), Qt::LeftButton);
    QTest::mouseClick(tile("s2"), Qt::LeftButton);
    choose("Sales");
    EXPECT_EQ(sheet->selectedKind(), "sales");
    ASSERT_EQ(tiles().size(), 2);
    // Expansion is remembered by transaction id, so s2 is open again in the reloaded list.
    EXPECT_TRUE(tile("s2")->findChild<QWidget *>("item_movement_details"));
    // Choosing the kind already in force must not read again: the calls recorded are still the
    // first load and one for sales.
    choose("Sales");
    EXPECT_EQ(pageCalls, (QStringList{"@0", "sales@0"}));
    choose("all");
    EXPECT_EQ(pageCalls, (QStringList{"@0", "sales@0", "@0"}));
    ASSERT_EQ(tiles().size(), 3);
    // p1 was not among the sales rows, yet its id was kept and it comes back open.
    EXPECT_EQ(sheet->expandedIds(), (QSet<QString>{"p1", "s2"}));
    EXPECT_FALSE(details(tile("p1")).isEmpty());
    EXPECT_TRUE(details(tile("s1")).isEmpty());
}

TEST_F(ItemMovementSheetTest, TheProductCardShowsThePresentDetailsAndAFailureKeepsTheGivenName)
{
    CurrentItemReportModel d;
    d.name = "Amoxil 500";
    d.quantity = 12.5;
    d.categoryName = "Antibiotics";
    d.dosageForm = "-";
    d.activeIngredientName = "Amoxicillin\nClavulanic acid";
    detail = d;
    open();
    EXPECT_EQ(labelOf(sheet.get(), "item_movement_product"), "Amoxil 500");
    EXPECT_EQ(labelOf(sheet.get(), "item_movement_quantity_pill"), "Quantity: 12.5");
    QStringList chips;
    for (QLabel *l : sheet->findChildren<QLabel *>("item_movement_detail_chip_text"))
        chips << l->text();
    // The "-" dosage form gets no chip, and the line break between the ingredients becomes a
    // space.
    EXPECT_EQ(chips, (QStringList{"Antibiotics", "Amoxicillin Clavulanic acid"}));
    EXPECT_TRUE(sheet->findChild<QWidget *>("item_movement_empty")->isVisible());
    EXPECT_EQ(labelOf(sheet.get(), "item_movement_empty_text"), "No items found");

    // The failed read must not stop the sheet: open() still waits for the list to load. The
    // heading falls back to the trimmed name given by the caller, and the detail card is left out.
    detailFails = true;
    open(" Amoxil ");
    EXPECT_EQ(labelOf(sheet.get(), "item_movement_product"), "Amoxil");
    EXPECT_FALSE(sheet->findChild<QWidget *>("item_movement_detail_card"));
    // With a blank name and no detail there is nothing to show, so the product label is not built.
    open("  ");
    EXPECT_EQ(labelOf(sheet.get(), "item_movement_product"), "<none>");
}

TEST_F(ItemMovementSheetTest, ASheetClosedBeforeItsDetailArrivesChangesNothing)
{
    // Holds the detail read unanswered until the test completes it by hand, which lets the sheet
    // be destroyed in between.
    GatedLoader<std::optional<CurrentItemReportModel>> gate;
    auto wait = gate.fn();
    ItemMovementSheet::reads().detail = [wait](QString, QString) { return wait(); };
    // The constructor itself starts the read, so the sheet need not be shown.
    sheet = std::make_unique<ItemMovementSheet>(kOrg, "p-a", "Amoxil", true);
    EXPECT_TRUE(sheet->detailLoading());
    EXPECT_TRUE(sheet->findChild<QWidget *>("item_movement_loading"));
    EXPECT_FALSE(sheet->list());
    EXPECT_TRUE(pageCalls.isEmpty()); // the list waits for the detail
    sheet.reset();
    ASSERT_EQ(gate.pending.size(), 1);
    // The answer arrives after the sheet is gone. Whatever was waiting for it must not touch the
    // destroyed widget or go on to ask for the first page.
    gate.pending.first()->addResult(std::nullopt);
    gate.pending.first()->finish();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(pageCalls.isEmpty());
}
