/*
 * Drives the cost provenance sheet, its correction dialog and the product details sheet as real
 * widgets in a shown window, and checks what they display. A typical test writes stock movements
 * to the test database, opens a sheet, waits for its asynchronous load, then finds child widgets
 * by object name and compares their text, so renaming an object breaks tests here. Rows and
 * session must be in place before the sheet opens, because the load reads them. Language, slide
 * duration and snack bar timing are static settings shared beyond one test, so the fixture sets
 * them before each case.
 */
#include "cost_fixture.h"

#include "core/helper/currency_helper.h"
#include "core/styles/colors_manager.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "support/eventually.h"
#include "support/held_answers.h"
#include "views/categories/widgets/cost_provenance_sheet.h"
#include "views/categories/widgets/product_details_bottom_sheet.h"
#include "views/categories/widgets/sheet_parts.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace catalogue_test;

namespace {

// Owns the host window and records the two callbacks of a provenance sheet. The product details
// fixture further down derives from it and so gets the same setup and cleanup.
class CostSheetsTest : public CostLayersDbTest {
protected:
    QWidget window;
    // Counts calls of the sheet's correction callback; a test compares it with 1 to prove that a
    // save reported exactly once.
    int corrected = 0;
    // Turns true when the task returned by show() finishes. A test that opens a second sheet must
    // set it back to false first, or its next wait for closing would pass at once.
    bool closed = false;

    void SetUp() override
    {
        // The base goes first here and last in TearDown, so the database outlives the widgets that
        // read from it.
        CostLayersDbTest::SetUp();
        activeLanguageObs().set(AppLanguage::English);
        ModalLayer::slideDurationMs() = 0;
        AppSnackBar::setTiming({50, 0, 60});
        window.resize(1280, 720);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // Layers can be stacked, such as a dialog over a sheet, so they are closed from the top
        // down. No events run inside the loop, so it ends only because close() takes the layer out
        // of topmost() before it returns.
        while (ModalLayer::topmost(&window))
            ModalLayer::close(ModalLayer::topmost(&window)->findChild<QWidget *>());
        // Lets work queued by the closing run while the database is still up.
        QCoreApplication::processEvents();
        AppSnackBar::setTiming({});
        CostLayersDbTest::TearDown();
    }
    // Shows a sheet and returns it while it may still be loading. The lookup takes the first sheet
    // found under the window, so an earlier one must be gone before this is called again; tests
    // wait for closed to be sure of that. An empty quote stands for no FIFO price source.
    CostProvenanceSheet *open(double onHand, const QString &basis = "average", CostProvenanceSheet::QuoteFifo quote = {})
    {
        QCoro::connect(CostProvenanceSheet::show(&window, "org-1", "p-1", "Panadol 500", onHand, [this] { ++corrected; }, basis,
                                                 std::nullopt, std::move(quote)),
                       &window, [this] { closed = true; });
        CostProvenanceSheet *sheet = window.findChild<CostProvenanceSheet *>();
        // A gtest ASSERT needs a function returning void, so this one only records the failure and
        // can still return null.
        EXPECT_TRUE(sheet);
        return sheet;
    }
    static void waitLoaded(CostProvenanceSheet *sheet) { ASSERT_EVENTUALLY(!sheet->isLoading()); }
    QString text(QWidget *root, const char *name)
    {
        auto *l = root->findChild<QLabel *>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    // Replaced content leaves the sheet at once, so every card found is on it.
    QList<QFrame *> cards(QWidget *sheet) { return sheet->findChildren<QFrame *>("cps_layer_card"); }
};

// Expected amounts go through the same formatter as the app, so the tests do not depend on how a
// currency is written.
QString money(double v) { return CurrencyHelper::formatAmount(v); }

} // namespace

// The 12 on hand are filled from the newest receipt back. The return takes 4 off the receipt of 10
// at 6, leaving 6 there, and the other 6 come from the receipt at 5. That is 36 + 30 = 66 in
// value, and 66 / 12 = 5.5 on average.
TEST_F(CostSheetsTest, AverageModeHeaderAndCards)
{
    order("po-1", "purchase", "approved", "2026-02-02T10:00:00");
    order("ret-1", "return", "approved", "2026-02-10T10:00:00", "po-1", "R-1");
    item("i-1", "ret-1", 4, QVariant());
    move("m-new", "in", "10", "6", "2026-02-02T10:00:00");
    move("m-old", "in", "10", "5", "2026-02-01T10:00:00", {{"restated_at", "2026-02-05T00:00:00"}, {"restated_from", "4"}});

    CostProvenanceSheet *sheet = open(12);
    ASSERT_TRUE(sheet);
    waitLoaded(sheet);
    EXPECT_EQ(window.findChild<SheetCard *>()->corners(), BorderRadiusDirectional::all(24));
    EXPECT_EQ(text(sheet, "cps_title"), "Cost source");
    EXPECT_EQ(text(sheet, "cps_stat_primary_label"), "Average cost");
    EXPECT_EQ(text(sheet, "cps_stat_primary"), money(5.5));
    EXPECT_EQ(text(sheet, "cps_stat_quantity"), "12");
    EXPECT_EQ(text(sheet, "cps_stat_value"), money(66));
    // In average mode the label exists but is hidden, so it is safe to dereference here;
    // isVisibleTo() asks about the label relative to the sheet only.
    EXPECT_FALSE(sheet->findChild<QLabel *>("cps_shelf_average")->isVisibleTo(sheet));

    const QList<QFrame *> c = cards(sheet);
    ASSERT_EQ(c.size(), 3);
    EXPECT_EQ(text(c[0], "layer_source_label"), "Supplier return");
    EXPECT_EQ(text(c[0], "layer_main"), "Returned 4 to the supplier");
    EXPECT_EQ(text(c[0], "layer_status"), "Cancels the most recent receipt before it");
    // The card shows the day of the purchase and its receipt, not the 2026-02-10 given to the
    // return order.
    EXPECT_EQ(text(c[0], "layer_date"), "2026/02/02");
    EXPECT_EQ(text(c[0], "layer_doc"), "R-1");
    EXPECT_TRUE(c[0]->property("dimmed").toBool());
    EXPECT_FALSE(c[0]->findChild<QPushButton *>("layer_correct")); // never on a disposal, even for a manager
    EXPECT_EQ(text(c[1], "layer_main"), "Received 10 at " + money(6));
    EXPECT_EQ(text(c[1], "layer_status"), "6 still on the shelf");
    EXPECT_EQ(text(c[1], "layer_returned"), "4 of it went back to the supplier");
    EXPECT_TRUE(c[1]->findChild<QPushButton *>("layer_correct"));
    EXPECT_EQ(text(c[2], "layer_restated"), "⟲ Corrected from " + money(4));
    EXPECT_FALSE(sheet->findChild<QLabel *>("layer_next_pack"));
    EXPECT_TRUE(sheet->findChild<QWidget *>("cps_explainer"));

    QTest::mouseClick(sheet->findChild<QPushButton *>("cps_close"), Qt::LeftButton);
    ASSERT_EVENTUALLY(closed);
}

// With 8 on hand, the newest receipts cover the shelf: 3 at 7 and 5 at 6, while the 4 at 5 are
// sold through. FIFO sells the oldest remaining stock first, so the next pack comes from the
// middle card, b, and not from the top one.
TEST_F(CostSheetsTest, FifoModeMarksTheNextPackAndAFailingQuoteCountsAsNone)
{
    move("a", "in", "3", "7", "2026-03-03T10:00:00");
    move("b", "in", "5", "6", "2026-03-02T10:00:00");
    move("c", "in", "4", "5", "2026-03-01T10:00:00");
    // The sheet shows its spinner until the read and the quote are both in (the quote is held here, as the
    // read alone can answer before the sheet is even shown).
    Held<std::optional<double>> quote;
    CostProvenanceSheet *sheet = open(8, "fifo", [&quote]() { return quote.next(); });
    ASSERT_TRUE(sheet);
    ASSERT_EVENTUALLY(quote.answers.size() == 1);
    EXPECT_TRUE(sheet->isLoading());
    EXPECT_TRUE(sheet->findChild<QWidget *>("cps_loading"));
    EXPECT_TRUE(cards(sheet).isEmpty());
    quote.release(0, 6.0);
    waitLoaded(sheet);
    EXPECT_FALSE(sheet->findChild<QWidget *>("cps_loading"));
    EXPECT_EQ(text(sheet, "cps_stat_primary_label"), "Next pack cost");
    EXPECT_EQ(text(sheet, "cps_stat_primary"), money(6));
    // The average covers just the units still on the shelf: 3 × 7 + 5 × 6 = 51, over 8 units, is
    // 6.375.
    EXPECT_EQ(text(sheet, "cps_shelf_average"), "Shelf average: " + money((21 + 30) / 8.0));
    const QList<QFrame *> c = cards(sheet);
    ASSERT_EQ(c.size(), 3);
    EXPECT_FALSE(c[0]->findChild<QLabel *>("layer_next_pack"));
    EXPECT_TRUE(c[1]->findChild<QLabel *>("layer_next_pack"));
    EXPECT_EQ(text(c[2], "layer_status"), "Sold through — not part of the average");
    EXPECT_TRUE(c[2]->property("dimmed").toBool());
    ModalLayer::close(sheet);
    ASSERT_EVENTUALLY(closed);

    closed = false;
    sheet = open(8, "fifo", []() -> QCoro::Task<std::optional<double>> {
        throw std::runtime_error("quote failed");
        // Never reached, but its presence makes the lambda a coroutine. The exception is then kept
        // in the task and surfaces when that is awaited, rather than being thrown out of the call
        // itself.
        co_return std::nullopt;
    });
    waitLoaded(sheet);
    // The layers are the same as before and b still costs 6, yet the header shows a dash: in FIFO
    // mode this figure comes from the quote and is not worked out from the cards. The failure
    // leaves the cards untouched.
    EXPECT_EQ(text(sheet, "cps_stat_primary"), "—");
    EXPECT_EQ(cards(sheet).size(), 3);

    EXPECT_EQ(CostProvenanceSheet::nextUnitLayerIndex({}), -1);
    // onHandQty is not set, so neither layer has stock left and there is no index to return, just
    // as for an empty list.
    CostLayerProvenance sold;
    sold.layer = CostLayer{4, 20, "d", false};
    EXPECT_EQ(CostProvenanceSheet::nextUnitLayerIndex({sold, sold}), -1);
}

// A receipt exists, but with nothing on hand no card is drawn and the average is a dash, since
// there is no quantity to divide by. The value is still a plain zero.
TEST_F(CostSheetsTest, EmptyShelfNoRecordAndRetry)
{
    move("m-1", "in", "10", "5", "2026-03-01T10:00:00");
    CostProvenanceSheet *sheet = open(0);
    waitLoaded(sheet);
    EXPECT_TRUE(sheet->findChild<QWidget *>("cps_empty_shelf"));
    EXPECT_EQ(cards(sheet).size(), 0);
    EXPECT_EQ(text(sheet, "cps_stat_value"), money(0));
    EXPECT_EQ(text(sheet, "cps_stat_primary"), "—");
    ModalLayer::close(sheet);
    ASSERT_EVENTUALLY(closed);

    // A product without a row, on a database that has had its first download, has no cost record.
    // A read that fails offers a retry, which loads again.
    closed = false;
    // Taking the database manager down makes the next read fail. It must be up again before the
    // retry is clicked.
    awaitTask(PowerSyncManager::resetForTests());
    sheet = open(5);
    waitLoaded(sheet);
    ASSERT_TRUE(sheet->findChild<QWidget *>("cps_failed"));
    EXPECT_EQ(text(sheet, "cps_failed_text"), "Could not read the cost record. Try again.");
    awaitTask(PowerSyncManager::initialize());
    QTest::mouseClick(sheet->findChild<QPushButton *>("cps_failed_action"), Qt::LeftButton);
    waitLoaded(sheet);
    // The receipt written at the start of the test is still there after the restart, and its 10
    // units cover the 5 on hand with one card.
    EXPECT_EQ(cards(sheet).size(), 1);
}

TEST_F(CostSheetsTest, SiblingWarningAndNoCorrectionWithoutTheRight)
{
    // id[1] is the digit of the id, so s1 to s3 fall on 1 to 3 March and come before the February
    // receipt p in the newest-first list. Their shared description is what marks them as one
    // stocktaking.
    for (const char *id : {"s1", "s2", "s3"})
        move(id, "in", "2", "5", QString("2026-03-0%1T10:00:00").arg(id[1]), {{"description", "Stocktaking approval March"}});
    move("p", "in", "2", "5", "2026-02-01T10:00:00", {{"description", "Invoice 7"}});
    SessionState employee = SessionContext::current();
    employee.roleType = "employee";
    employee.permissions = {};
    // Published before the sheet opens, so its cards are built for an employee without
    // permissions.
    SessionContext::publish(employee);

    // Four receipts of 2 make 8, so every card is on the shelf and none is left out of the warning
    // for being sold through.
    CostProvenanceSheet *sheet = open(8);
    waitLoaded(sheet);
    const QList<QFrame *> c = cards(sheet);
    ASSERT_EQ(c.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(text(c[i], "layer_source_label"), "Stocktaking");
        EXPECT_EQ(text(c[i], "layer_siblings"),
                  "This stocktaking is recorded on 3 receipts for this product — correct them all to move the average fully");
    }
    EXPECT_FALSE(c[3]->findChild<QLabel *>("layer_siblings"));
    EXPECT_TRUE(sheet->findChildren<QPushButton *>("layer_correct").isEmpty());
}

// One layer of 3 units that cost 10 in total gives a unit cost of 3.333…, which the field can only
// show rounded. That makes the difference between the shown and the exact value testable.
TEST_F(CostSheetsTest, CorrectionDialogFieldPreviewAndExactValue)
{
    CostProvenance provenance;
    provenance.onHand = 3;
    CostLayerProvenance layer;
    layer.layer = CostLayer{3, 10, "2026-03-01T10:00:00", false};
    layer.groupKey = "m-1";
    layer.onHandQty = 3;
    provenance.layers = {layer};
    provenance.averageCost = 10.0 / 3;

    // Two levels of emptiness: no value means the dialog has not answered yet, while an invalid
    // QVariant inside means it was cancelled.
    std::optional<QVariant> result;
    QCoro::connect(CustomAlertMixin::showAlert(&window, new _CostCorrectionDialog(provenance, layer, 3)), &window,
                   [&](QVariant v) { result = v; });
    auto *dialog = window.findChild<_CostCorrectionDialog *>();
    ASSERT_TRUE(dialog);
    auto *field = dialog->findChild<QLineEdit *>("ccd_field");
    auto *save = dialog->findChild<QPushButton *>("ccd_save");
    EXPECT_EQ(field->text(), "3.33");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(text(dialog, "ccd_preview_average_old"), money(10.0 / 3));
    EXPECT_EQ(text(dialog, "ccd_preview_average"), money(10.0 / 3));

    struct Typed {
        QString text;
        bool saveEnabled;
        QString average;
    };
    // What was typed stays: a second point is no cost ("1.2.3" stays as typed and cannot be saved), nor
    // is a lone point.
    const QList<Typed> typed = {{".", false, "—"}, {"1.2.3", false, "—"}, {"0", false, "—"}, {"", false, "—"}, {"4.5", true, money(4.5)}};
    // The single layer holds the whole stock, so the previewed average equals whatever valid cost
    // is typed: 4.5 gives 4.5. Zero is refused like unreadable text.
    for (const Typed &t : typed) {
        field->clear();
        QTest::keyClicks(field, t.text);
        EXPECT_EQ(save->isEnabled(), t.saveEnabled) << t.text.toStdString();
        EXPECT_EQ(text(dialog, "ccd_preview_average"), t.average) << t.text.toStdString();
    }
    field->clear();
    QTest::keyClicks(field, "7a-b");
    EXPECT_EQ(field->text(), "7a-b"); // kept as typed, and no cost until it is mended
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(text(dialog, "ccd_preview_value"), QStringLiteral("—"));
    field->clear();
    QTest::keyClicks(field, "7");
    // The value preview is the typed cost times the units on hand, 7 × 3 = 21.
    EXPECT_EQ(text(dialog, "ccd_preview_value"), money(21));
    // 400 nines are all digits but exceed the largest double, about 1.8e308, so this must give no
    // cost rather than infinity.
    EXPECT_FALSE(_CostCorrectionDialog::readCost(QString(400, '9')).has_value());

    QTest::mouseClick(dialog->findChild<QPushButton *>("ccd_cancel"), Qt::LeftButton);
    ASSERT_EVENTUALLY(result.has_value());
    EXPECT_FALSE(result->isValid());

    // Saving the untouched field returns the exact unit cost, not the 3.33 it shows.
    result.reset();
    QCoro::connect(CustomAlertMixin::showAlert(&window, new _CostCorrectionDialog(provenance, layer, 3)), &window,
                   [&](QVariant v) { result = v; });
    ASSERT_EVENTUALLY(window.findChild<_CostCorrectionDialog *>());
    QTest::mouseClick(window.findChild<_CostCorrectionDialog *>()->findChild<QPushButton *>("ccd_save"), Qt::LeftButton);
    ASSERT_EVENTUALLY(result.has_value());
    // Compared without tolerance on purpose: parsing the field's text would give 3.33 and fail
    // here.
    EXPECT_EQ(result->toDouble(), 10.0 / 3);
}

// Follows a correction from 5 to 7 the whole way: card button, dialog, callback, snack bar,
// reloaded sheet and finally the stored row.
TEST_F(CostSheetsTest, ASavedCorrectionShowsItsSnackBarAndReloads)
{
    move("m-1", "in", "10", "5", "2026-03-01T10:00:00");
    CostProvenanceSheet *sheet = open(10);
    waitLoaded(sheet);
    QTest::mouseClick(sheet->findChild<QPushButton *>("layer_correct"), Qt::LeftButton);
    ASSERT_EVENTUALLY(window.findChild<_CostCorrectionDialog *>());
    auto *dialog = window.findChild<_CostCorrectionDialog *>();
    auto *field = dialog->findChild<QLineEdit *>("ccd_field");
    field->clear();
    QTest::keyClicks(field, "7");
    QTest::mouseClick(dialog->findChild<QPushButton *>("ccd_save"), Qt::LeftButton);
    ASSERT_EVENTUALLY(corrected == 1);
    ASSERT_TRUE(AppSnackBar::currentBar());
    EXPECT_EQ(AppSnackBar::currentBar()->title(), "Cost corrected");
    // The key also covers the bar's type and message, which the title alone would not check.
    EXPECT_EQ(AppSnackBar::currentKey(),
              AppSnackBar::keyFor(AppSnackBarType::success, "Cost corrected", QString("It reaches the reports and the balance sheet after syncing")));
    // The callback may come before the reload has finished, so not loading is no proof of fresh
    // figures; the new average is awaited too.
    ASSERT_EVENTUALLY(!sheet->isLoading() && text(sheet, "cps_stat_primary") == money(7));
    EXPECT_EQ(text(cards(sheet).first(), "layer_main"), "Received 10 at " + money(7));
    EXPECT_EQ(costOf("m-1"), "7.0");
}

// --- Product details sheet ---

namespace {

// Quantity equals the reorder limit, which puts the sample right on the low stock boundary. Tests
// change single fields from there.
OrganizationProduct sampleProduct()
{
    OrganizationProduct p;
    p.id = "op-1";
    p.organizationId = "org-1";
    p.productId = "p-1";
    p.name = "Panadol 500";
    p.quantity = 5;
    p.reorderLimit = 5;
    p.costPrice = 8;
    p.sellPrice = 10;
    return p;
}

} // namespace

// Adds the product details sheet to the cost fixture, keeping the opened one in a member so that
// value() can look up its labels.
class ProductDetailsTest : public CostSheetsTest {
protected:
    ProductDetailsBottomSheet *sheet = nullptr;
    void openDetails(const OrganizationProduct &p, std::function<void()> onEdit = {})
    {
        ProductDetailsBottomSheet::show(&window, p, std::move(onEdit));
        // A sheet closed earlier in the same test may still be a child of the window, so the
        // newest is taken from the end of the list.
        const QList<ProductDetailsBottomSheet *> all = window.findChildren<ProductDetailsBottomSheet *>();
        ASSERT_FALSE(all.isEmpty());
        sheet = all.last();
        // The sheet runs three loads of its own; checking sections before all have finished could
        // mistake a late one for one left out.
        ASSERT_EVENTUALLY(sheet->finishedLoads() == 3);
        QCoreApplication::processEvents();
    }
    QLabel *value(const char *name) { return sheet->findChild<QLabel *>(name); }
};

// An unrecognised status falls back to "Unknown" in grey instead of failing. Under Turkish,
// in_stock is expected in Arabic while expired has a Turkish text, so the two lookups differ on
// purpose in this table.
TEST(ProductDetailsStatusTest, StatusTextAndColourTable)
{
    activeLanguageObs().set(AppLanguage::English);
    const QList<std::tuple<QString, QString, QRgb>> table = {
        {"expired", "Expired", 0xFFF75555},        {"out_of_stock", "Out of Stock", 0xFFF75555},
        {"low_stock", "Low Stock", 0xFFFF5C00},    {"expiring_soon", "Expiring Soon", 0xFFFF5C00},
        {"in_stock", "In Stock", 0xFF07BD74},      {"whatever", "Unknown", ColorsManager::grayLight500().rgba()}};
    for (const auto &[status, text, color] : table) {
        const auto [t, c] = ProductDetailsBottomSheet::statusLook(status);
        EXPECT_EQ(t, text);
        EXPECT_EQ(c.rgba(), color);
    }
    activeLanguageObs().set(AppLanguage::Turkish);
    EXPECT_EQ(ProductDetailsBottomSheet::statusLook("in_stock").first, QString::fromUtf8("متوفر"));
    EXPECT_EQ(ProductDetailsBottomSheet::statusLook("expired").first, "Süresi dolmuş");
    // This test has no fixture to reset the language, so it leaves a fixed one behind.
    // CostSheetsTest sets English for itself.
    activeLanguageObs().set(AppLanguage::Arabic);
}

// Stock is low only strictly below the limit: 4 against 5 is low, 5 against 5 is in stock. The
// margin is taken on cost, (10 - 8) / 8 = 25%, so with a cost of zero there is nothing to divide
// by and the label is absent.
TEST_F(ProductDetailsTest, StockPricingAndSectionsLeftOut)
{
    OrganizationProduct p = sampleProduct();
    p.quantity = 4;
    openDetails(p);
    EXPECT_EQ(window.findChild<SheetCard *>()->corners(), BorderRadiusDirectional::all(24));
    EXPECT_EQ(value("pds_status")->text(), "Low Stock");
    EXPECT_EQ(SheetParts::colorOf(value("pds_quantity")).rgba(), 0xFFFF5C00);
    EXPECT_EQ(value("pds_margin")->text(), "25.0%");
    EXPECT_EQ(value("pds_cost_price")->text(), money(8));
    EXPECT_TRUE(sheet->findChild<QWidget *>("pds_details"));
    EXPECT_FALSE(sheet->findChild<QWidget *>("pds_codes"));
    EXPECT_FALSE(sheet->findChild<QWidget *>("pds_expiry"));
    EXPECT_TRUE(sheet->findChild<QLabel *>("pds_placeholder"));
    // No edit callback was passed, so no edit button is built.
    EXPECT_FALSE(sheet->findChild<QWidget *>("pds_edit"));
    ModalLayer::close(sheet);
    QCoreApplication::processEvents();

    p.quantity = 5;
    p.costPrice = 0;
    openDetails(p);
    EXPECT_EQ(value("pds_status")->text(), "In Stock");
    EXPECT_EQ(SheetParts::colorOf(value("pds_quantity")).rgba(), 0xFF07BD74);
    EXPECT_FALSE(value("pds_margin"));
}

TEST_F(ProductDetailsTest, CostFromTheLayersOpensTheProvenance)
{
    move("m-1", "in", "10", "5", "2026-03-01T10:00:00");
    OrganizationProduct p = sampleProduct();
    // With neither a cost price nor an average on the product, both figures have to come from the
    // receipt at 5.
    p.costPrice = 0;
    p.avgCostPrice = std::nullopt;
    openDetails(p);
    ASSERT_EVENTUALLY(value("pds_average_cost"));
    EXPECT_EQ(value("pds_cost_price")->text(), money(5));
    EXPECT_EQ(value("pds_average_cost")->text(), money(5));
    QTest::mouseClick(sheet->findChild<QWidget *>("pds_average_cost_row"), Qt::LeftButton);
    ASSERT_EVENTUALLY(window.findChild<CostProvenanceSheet *>());
    auto *provenance = window.findChild<CostProvenanceSheet *>();
    waitLoaded(provenance);
    EXPECT_EQ(text(provenance, "cps_stat_primary"), money(5));
}

// Covers which codes get a row and how it is labelled. The first alternative barcode is the first
// GTIN without its leading zero, and the second is blank; a single "Alternative barcodes" label is
// expected. The packaging note is trimmed, and the ndc identifier gets no label in this section.
TEST_F(ProductDetailsTest, CodesDeduplicatedAndCopied)
{
    sql("UPDATE products SET alternative_barcodes = ? WHERE id = 'p-1'", {R"(["5901234123457", " ", "ALT-9"])"});
    sql("INSERT INTO product_identifiers (id, product_id, type, value, packaging_note, is_primary) VALUES "
        "('g1', 'p-1', 'gtin', '05901234123457', ' Box of 10 ', 1), ('g2', 'p-1', 'gtin', '04006381333931', NULL, 0), "
        "('g3', 'p-1', 'ndc', '1234', NULL, 0)");
    OrganizationProduct p = sampleProduct();
    p.barCode = "6291234567890";
    p.expireDate = QDateTime::currentDateTime().addDays(-3);
    p.quantity = 0;
    bool edited = false;
    openDetails(p, [&] { edited = true; });
    ASSERT_EVENTUALLY(sheet->findChild<QWidget *>("pds_code_gtin"));

    QStringList labels;
    for (QLabel *l : sheet->findChild<QWidget *>("pds_codes")->findChildren<QLabel *>("code_label"))
        labels << l->text();
    EXPECT_EQ(labels, QStringList({"Barcode", "Alternative barcodes", "GTIN · Box of 10 · Primary", "GTIN"}));
    // Three days past its date but with no stock, the product reads as out of stock rather than
    // expired. The day count goes negative, and neither expiry warning is shown.
    EXPECT_EQ(value("pds_status")->text(), "Out of Stock");
    EXPECT_TRUE(value("pds_days")->text().startsWith("-"));
    EXPECT_FALSE(sheet->findChild<QWidget *>("pds_expiring_warning"));
    EXPECT_FALSE(sheet->findChild<QWidget *>("pds_expired_warning"));

    QTest::mouseClick(sheet->findChild<QWidget *>("pds_code_barcode")->findChild<QPushButton *>("code_copy"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "6291234567890");
    ASSERT_EVENTUALLY(AppSnackBar::currentBar());
    EXPECT_EQ(AppSnackBar::currentBar()->title(), "Copied");
    EXPECT_EQ(AppSnackBar::currentKey(), AppSnackBar::keyFor(AppSnackBarType::info, "Copied", QString("Barcode copied to clipboard")));

    QTest::mouseClick(sheet->findChild<QPushButton *>("pds_edit"), Qt::LeftButton);
    // Checked right after the click without waiting, so the callback has to run within the click
    // itself.
    EXPECT_TRUE(edited);
    ASSERT_EVENTUALLY(!window.findChild<ProductDetailsBottomSheet *>() || !ModalLayer::topmost(&window));
}

TEST_F(CostSheetsTest, LongListsGrowAPageAtATimeWithTheExplainerLast)
{
    // Minutes are padded to two digits, giving 10:00 to 10:44, so the timestamps are valid and
    // sort correctly as text.
    for (int i = 0; i < 45; ++i)
        move(QString("m-%1").arg(i), "in", "1", "5", QString("2026-01-01T10:%1:00").arg(i, 2, 10, QChar('0')));
    CostProvenanceSheet *sheet = open(45);
    waitLoaded(sheet);
    EXPECT_EQ(cards(sheet).size(), 20);
    EXPECT_FALSE(sheet->findChild<QWidget *>("cps_explainer"));
    auto *scroll = sheet->findChild<QScrollArea *>("cps_list");
    for (int expected : {40, 45}) {
        // A scroll bar reports a change only when its value really moves, so the layout must first
        // have made room below. After each new page the range has to grow again before the next
        // jump to the end.
        ASSERT_EVENTUALLY(scroll->verticalScrollBar()->maximum() > scroll->verticalScrollBar()->value());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // Pages hold 20 cards, so the counts go 20, 40, 45. There is no wait here: the next page
        // must be added while the scroll value is being set.
        EXPECT_EQ(cards(sheet).size(), expected);
    }
    EXPECT_TRUE(sheet->findChild<QWidget *>("cps_explainer"));
}
