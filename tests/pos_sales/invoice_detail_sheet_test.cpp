#include "views/invoices/invoice_detail_sheet.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/widgets/custom_btn_single_select_dropdown.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"
#include "support/eventually.h"
#include "support/ink_columns.h"
#include "support/language_scope.h"
#include "views/reports/widgets/report_export_busy.h"

#include <QCoroTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// The initializer list reads the current language before the body switches it, so the destructor
// can put it back. This also works when a failing ASSERT leaves the case early.
struct English {
    English() : before(activeLanguage()) { activeLanguageObs().set(AppLanguage::English); }
    ~English() { activeLanguageObs().set(before); }
    AppLanguage before;
};

// paid_amount is the sum of the three parts, so a case gives only the split: sale(100, 60, 0, 0)
// has 60 paid. The subtotal is text, the discount a number and the tax null, so the sheet has to
// cope with each form. The subtotal stays 100.5 whatever the total is.
QVariantMap sale(double total, double cash, double bank, double check, const QString &type = "sale")
{
    return {{"id", "ord-1"},       {"type", type},        {"customer_name", "Mona"}, {"employee_name", ""},
            {"created_at", "2026-03-05T14:07:00"},          {"notes", "Handle with care"},
            {"sub_total", "100.5"}, {"discount", 0},       {"tax", QVariant()},       {"tax_percentage", 16},
            {"total", total},       {"paid_cash", cash},   {"paid_bank", bank},       {"paid_check", check},
            {"paid_amount", cash + bank + check},            {"payment_rows", 1}};
}

// Takes the place of the sheet's date formatter. The "D:" prefix shows that a text went through
// the formatter and was not printed as stored.
QString date(const std::optional<QString> &t)
{
    return t ? "D:" + *t : QStringLiteral("—");
}

// Only the row itself may be missing; a row that is found must contain a "value" label. An empty
// value therefore stays distinct from an absent row.
QString row(const QWidget *sheet, const QString &key)
{
    const QWidget *w = sheet->findChild<QWidget *>("invoiceDetail_" + key);
    return w ? w->findChild<QLabel *>("value")->text() : QStringLiteral("<none>");
}

// Joins label and value, so one comparison covers both, as in "Total=100.00".
QString summary(const QWidget *sheet, const QString &key)
{
    const QWidget *w = sheet->findChild<QWidget *>("invoiceSummary_" + key);
    return w ? w->findChild<QLabel *>("label")->text() + "=" + w->findChild<QLabel *>("value")->text()
             : QStringLiteral("<none>");
}

} // namespace

TEST(InvoiceDetailSheetTest, PaymentSplitsAndTheirRows)
{
    English english;
    struct Case {
        double total, cash, bank, check;
        QString payment, paid, debit;
    };
    // A single method that covers the total is named without an amount. With 60 of 100 paid, the
    // method carries its amount, and the rows for 60.00 paid and 40.00 owed appear. A split of 30
    // and 70 covers the total, so both parts are listed but nothing is owed. Bank 50 and cheque 50
    // add up to the full 100 and read as one method. With nothing paid there is no method, only
    // the 100.00 owed.
    const QList<Case> cases{
        {100, 100, 0, 0, "cash", "<none>", "<none>"},
        {100, 60, 0, 0, "cash 60.00", "60.00", "40.00"},
        {100, 30, 70, 0, "cash 30.00 · Bank 70.00", "<none>", "<none>"},
        {100, 0, 50, 50, "Bank", "<none>", "<none>"}, // a cheque counts in the bank part
        {100, 0, 0, 0, "<none>", "<none>", "100.00"},
    };
    for (const Case &c : cases) {
        InvoiceDetailSheet sheet(sale(c.total, c.cash, c.bank, c.check), {}, date);
        EXPECT_EQ(row(&sheet, "payment"), c.payment) << c.cash << "/" << c.bank;
        EXPECT_EQ(row(&sheet, "paidAmount"), c.paid) << c.cash << "/" << c.bank;
        EXPECT_EQ(row(&sheet, "debit"), c.debit) << c.cash << "/" << c.bank;
    }
    InvoiceDetailSheet sheet(sale(100, 60, 0, 0), {}, date);
    EXPECT_EQ(sheet.findChild<QLabel *>("invoiceDetailTitle")->text(), "Invoice details");
    EXPECT_EQ(row(&sheet, "number"), "ord-1");
    EXPECT_EQ(row(&sheet, "customer"), "Mona");
    EXPECT_EQ(row(&sheet, "employee"), "<none>");
    EXPECT_EQ(row(&sheet, "date"), "D:2026-03-05T14:07:00");
    EXPECT_EQ(row(&sheet, "notes"), "Handle with care");
    // No source date was passed to this sheet; the return in the next case passes one and gets the
    // row.
    EXPECT_EQ(row(&sheet, "sourceDate"), "<none>");
    // Totals with two decimals, as every amount; a missing value shows 0.00.
    EXPECT_EQ(summary(&sheet, "subtotal"), "Subtotal=100.50");
    // The 16 in the label comes from tax_percentage. The amount is the null tax and is not worked
    // out from that percentage.
    EXPECT_EQ(summary(&sheet, "tax"), "Tax (16%)=0.00");
    EXPECT_EQ(summary(&sheet, "total"), "Total=100.00");
}

TEST(InvoiceDetailSheetTest, ReturnsCustomersAndLines)
{
    English english;
    // As a sale, 60 of 100 would show a paid row and 40.00 owed. A return shows neither, and its
    // payment row gets another label.
    QVariantMap ret = sale(100, 60, 0, 0, "return");
    ret["customer_name"] = QVariant();
    // The first line mixes numbers with numeric texts. The second has a null name, a quantity that
    // is no number and no total, and must still give a tile, with a substitute name and an amount
    // of 0.00.
    const QList<QVariantMap> lines{
        {{"product_name", "Amoxil"}, {"packs_quantity", 2}, {"strips_quantity", "0.5"}, {"total_quantity", 2.1234},
         {"unit_price", 12.5}, {"total", "25"}},
        {{"product_name", QVariant()}, {"pills_quantity", "x"}}};
    // The arguments go by position: after the date formatter come the export action, the resell
    // action, the bank transfer data and then the source date.
    InvoiceDetailSheet sheet(ret, lines, date, {}, {}, std::nullopt, QString("2026-01-01T10:00:00"));
    EXPECT_EQ(row(&sheet, "payment"), "cash 60.00");
    EXPECT_EQ(sheet.findChild<QWidget *>("invoiceDetail_payment")->findChild<QLabel *>("label")->text(),
              "Recovery method: ");
    EXPECT_EQ(row(&sheet, "paidAmount"), "<none>");
    EXPECT_EQ(row(&sheet, "debit"), "<none>");
    EXPECT_EQ(row(&sheet, "sourceDate"), "D:2026-01-01T10:00:00");
    EXPECT_EQ(row(&sheet, "customer"), "Pilot customer");
    const QList<QWidget *> tiles = sheet.findChildren<QWidget *>("invoiceItemTile");
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles[0]->findChild<QLabel *>("itemName")->text(), "Amoxil");
    QStringList infos;
    // The accessible name holds label and value as one string, so each info can be compared whole.
    for (const QLabel *l : tiles[0]->findChild<QWidget *>("itemInfos")->findChildren<QLabel *>())
        infos << l->accessibleName();
    // Quantities keep at most three decimals, so 2.1234 becomes 2.123, while the price has exactly
    // two. The pills are absent from the line and count as 0.
    EXPECT_EQ(infos, (QStringList{"cans: 2", "Tapes: 0.5", "pills: 0", "Total quantity: 2.123", "Unit Price: 12.50"}));
    EXPECT_EQ(tiles[0]->findChild<QLabel *>("itemAmount")->text(), "Amount: 25.00");
    EXPECT_EQ(tiles[1]->findChild<QLabel *>("itemName")->text(), "Unknown class");
    EXPECT_EQ(tiles[1]->findChild<QLabel *>("itemAmount")->text(), "Amount: 0.00");

    // An empty (not null) customer name stays empty.
    QVariantMap blank = sale(10, 10, 0, 0);
    blank["customer_name"] = "";
    InvoiceDetailSheet blankSheet(blank, {}, date);
    EXPECT_EQ(row(&blankSheet, "customer"), "");
    // A null quantity reads as 0, and trailing zeros are dropped, unlike in the amounts, which
    // keep two decimals.
    EXPECT_EQ(invoiceItemQty(QVariant()), "0");
    EXPECT_EQ(invoiceItemQty("1.50"), "1.5");
}

TEST(InvoiceDetailSheetTest, BankTransferDataDecodedUpToThreeTimes)
{
    English english;
    const QString inner = R"({"is_visa":"1","bank_number":"IL-77","transfer_bank":"Arab Bank","receiving_bank":"","transfer_date":"2026-03-05"})";
    // Dumping a string as JSON puts it in quotes and escapes it. The first decode then gives back
    // the inner text and not an object, so a second one is needed to reach the fields.
    const QString twice = QString::fromStdString(nlohmann::json(inner.toStdString()).dump());
    struct Case {
        std::optional<QString> data;
        bool visa;
        int rows;
    };
    // The visa flag holds for "1", true and 1, but not for the text "true". Text that does not
    // parse, an array and absent data are all treated as no transfer data: no flag, no rows and no
    // failure.
    const QList<Case> cases{{inner, true, 3},
                            {twice, true, 3},
                            {R"({"is_visa":true})", true, 0},
                            {R"({"is_visa":1,"bank_number":"9"})", true, 1},
                            {R"({"is_visa":"true"})", false, 0},
                            {"not json {", false, 0},
                            {R"(["a"])", false, 0},
                            {"", false, 0},
                            {std::nullopt, false, 0}};
    for (const Case &c : cases) {
        InvoiceDetailSheet sheet(sale(100, 0, 100, 0), {}, date, {}, {}, c.data);
        EXPECT_EQ(sheet.findChild<QWidget *>("invoiceDetailVisa") != nullptr, c.visa) << c.data.value_or("<none>").toStdString();
        int rows = 0;
        // Counts how many of the four fields got a row of their own.
        for (const char *key : {"bank_number", "transfer_bank", "receiving_bank", "transfer_date"})
            rows += sheet.findChild<QWidget *>(QString("invoiceDetail_") + key) ? 1 : 0;
        EXPECT_EQ(rows, c.rows) << c.data.value_or("<none>").toStdString();
    }
    InvoiceDetailSheet sheet(sale(100, 0, 100, 0), {}, date, {}, {}, twice);
    EXPECT_EQ(row(&sheet, "bank_number"), "IL-77");
    EXPECT_EQ(row(&sheet, "transfer_date"), "2026-03-05");
}

TEST(InvoiceDetailSheetTest, ActionsShowOnlyWhenGivenAndExportsRunOneAtATime)
{
    English english;
    QWidget window;
    window.resize(1300, 900);
    window.show();
    // Lives on the stack with the window as its parent. It is declared after the window and so
    // destroyed before it, which keeps the window from deleting it a second time. With neither
    // action passed, neither button exists.
    InvoiceDetailSheet bare(sale(10, 10, 0, 0), {}, date, {}, {}, std::nullopt, std::nullopt, false, &window);
    EXPECT_EQ(bare.findChild<QWidget *>("invoiceDetailResell"), nullptr);
    EXPECT_EQ(bare.findChild<QWidget *>("invoiceDetailExport"), nullptr);
    bare.hide();

    QStringList runs;
    int resold = 0;
    // Notes the kind at once and then stays busy for 150 ms, long enough for a second request to
    // arrive while the first is still running.
    auto exportAction = [&runs](QString kind) -> QCoro::Task<void> {
        runs << kind;
        QTimer timer;
        timer.start(150);
        co_await timer;
    };
    auto *sheet = new InvoiceDetailSheet(sale(10, 10, 0, 0), {}, date, exportAction, [&resold] { ++resold; },
                                         std::nullopt, std::nullopt, false, &window);
    sheet->show();
    auto *resell = sheet->findChild<QWidget *>("invoiceDetailResell");
    ASSERT_TRUE(resell);
    EXPECT_EQ(resell->toolTip(), "Resell");
    QTest::mouseClick(resell, Qt::LeftButton, {}, resell->rect().center());
    EXPECT_EQ(resold, 1);
    auto *menu = sheet->findChild<CustomBtnSingleSelectDropdown *>("invoiceDetailExport");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->trigger()->findChild<QWidget *>("AppActionChip")->toolTip(),
              "Export · PDF File · Excel File · Print");

    QWidget *chip = menu->trigger()->findChild<QWidget *>("AppActionChip");
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    EXPECT_TRUE(menu->isOpen());
    // The menu's left edge is expected 160 pixels in from the window's right edge, at x = 1140.
    EXPECT_EQ(menu->menu()->mapTo(&window, QPoint(0, 0)).x(), 1300 - 160);
    // Closed again because choose() toggles the menu too and would otherwise shut it.
    menu->toggleDropdown();

    // Choose "Print", then "PDF File" while the first export still runs: only the first runs.
    auto choose = [menu](int entry) {
        // Entries count from 0 in the order of the tool tip, so 1 is the Excel file and 2 is
        // Print. A failing ASSERT in here leaves only this lambda, not the whole case.
        menu->toggleDropdown();
        QWidget *item = menu->menu()->findChild<QWidget *>(QString("menu_entry_%1").arg(entry));
        ASSERT_TRUE(item);
        QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
    };
    choose(2);
    // The second request only tests something once the first export is under way, so this is
    // awaited first.
    ASSERT_EVENTUALLY(ReportExportBusy::isBusy());
    EXPECT_TRUE(window.findChild<QWidget *>("reportExportBusyOverlay"));
    // Called on the sheet itself while the print export is still waiting on its timer. The request
    // is dropped and not queued: after the busy state ends, the list still holds "print" alone.
    sheet->_runExport("pdf");
    ASSERT_EVENTUALLY(!ReportExportBusy::isBusy());
    EXPECT_EQ(runs, QStringList{"print"});
    // Shows that the block ends with the running export and that a later choice runs normally.
    choose(1);
    ASSERT_EVENTUALLY(runs.size() == 2);
    EXPECT_EQ(runs.last(), "excel");
    // Waits for the last export to end, so the busy state is not carried into the next case.
    ASSERT_EVENTUALLY(!ReportExportBusy::isBusy());
}

TEST(InvoiceDetailSheetTest, ADialogOnDesktopADraggableSheetBelowIt)
{
    English english;
    // One width on each side of the 1200 at which the expected form changes.
    for (const int width : {1300, 600}) {
        QWidget window;
        window.resize(width, 900);
        window.show();
        bool closed = false;
        // The wait on open() ends only when the sheet is closed, so the flag tells that the
        // closing reached the caller.
        auto shown = [&]() -> QCoro::Task<void> {
            co_await InvoiceDetailSheet::open(&window, sale(10, 10, 0, 0), {}, date);
            closed = true;
        };
        // Started without waiting for it, because the code below has to close the very sheet the
        // coroutine is waiting on.
        QCoro::connect(shown(), &window, [] {});
        InvoiceDetailSheet *sheet = nullptr;
        // Assigns inside the condition, so the pointer is set by the same check that finds the
        // sheet.
        ASSERT_EVENTUALLY((sheet = window.findChild<InvoiceDetailSheet *>()) != nullptr);
        auto *frame = window.findChild<DraggableSheetFrame *>();
        if (width >= 1200) {
            EXPECT_EQ(frame, nullptr);
            EXPECT_EQ(sheet->findChild<QWidget *>("dragHandle"), nullptr);
            ASSERT_EVENTUALLY(sheet->width() > 0);
            EXPECT_LE(sheet->window()->findChild<SheetCard *>()->width(), 700);
        } else {
            ASSERT_TRUE(frame);
            EXPECT_DOUBLE_EQ(frame->extent(), 0.85);
            EXPECT_DOUBLE_EQ(frame->sizes().minimum, 0.5);
            EXPECT_DOUBLE_EQ(frame->sizes().maximum, 0.95);
            EXPECT_TRUE(sheet->findChild<QWidget *>("dragHandle"));
        }
        // The coroutine refers to the window and the flag, both local to this round, so the round
        // must not end before open() has returned.
        ModalLayer::close(sheet);
        ASSERT_EVENTUALLY(closed);
    }
}

// With the pharmacy's currency, every amount of the sheet carries it after two decimals: a line's
// unit price and amount, the payment split and the totals, whatever form the invoice stored.
TEST(InvoiceDetailSheetTest, EveryAmountHasTwoDecimalsAndThePharmacysCurrency)
{
    English english;
    CurrencyHelper::setCountryResolver([] { return std::optional<CurrencySource>(CurrencySource{QStringLiteral("ILS"), QString::fromUtf8("₪")}); });
    const QList<QVariantMap> lines{{{"product_name", "Amoxil"}, {"packs_quantity", 2}, {"unit_price", 97.5}, {"total", "195"}}};
    // The line's price is a number and its total a text, yet both must come out with two decimals:
    // 97.5 as 97.50 and "195" as 195.00. Of 218, 200 is paid in cash, which leaves 18.00 owed.
    InvoiceDetailSheet sheet(sale(218, 200, 0, 0), lines, date);
    // The sheet has its texts by now, so the resolver can go before the checks, and later cases
    // format without this currency.
    CurrencyHelper::setCountryResolver({});
    const QString shekel = QString::fromUtf8(" ₪");
    QStringList infos;
    for (const QLabel *l : sheet.findChild<QWidget *>("itemInfos")->findChildren<QLabel *>())
        infos << l->accessibleName();
    EXPECT_EQ(infos.last(), "Unit Price: 97.50" + shekel);
    EXPECT_EQ(sheet.findChild<QLabel *>("itemAmount")->text(), "Amount: 195.00" + shekel);
    EXPECT_EQ(row(&sheet, "payment"), "cash 200.00" + shekel);
    EXPECT_EQ(row(&sheet, "debit"), "18.00" + shekel);
    EXPECT_EQ(summary(&sheet, "subtotal"), "Subtotal=100.50" + shekel);
    EXPECT_EQ(summary(&sheet, "total"), "Total=218.00" + shekel);
}

// Every value of the sheet stands at the row's trailing end, whatever its script: in right to left a
// Latin name or number at the left end as an Arabic word, in left to right an Arabic name at the right.
TEST(InvoiceDetailSheetTest, EachValueStandsAtTheTrailingEndWhateverItsScript)
{
    // The cases after this one find the language and the direction as they were.
    const LanguageAndDirectionScope restore(activeLanguage());
    // Both names are shown in both languages, so each script is seen once along and once against
    // the reading direction.
    for (const AppLanguage language : {AppLanguage::Arabic, AppLanguage::English}) {
        useLanguageAndDirection(language);
        for (const QString &customer : {QStringLiteral("Mona"), QStringLiteral("منى")}) {
            QVariantMap order = sale(100, 100, 0, 0);
            order.insert("customer_name", customer);
            InvoiceDetailSheet sheet(order, {}, date);
            // A fixed size and a pass of the event loop settle the layout before the labels are
            // grabbed.
            sheet.resize(700, 900);
            sheet.show();
            QCoreApplication::processEvents();
            for (const char *key : {"number", "customer", "payment"}) {
                auto *value = sheet.findChild<QWidget *>(QStringLiteral("invoiceDetail_") + key)->findChild<QLabel *>("value");
                // Looks at the drawn pixels and not at an alignment flag, so it catches text that
                // ends up at the wrong side whatever the flag says.
                const std::vector<int> inked = inkedColumns(value->grab().toImage(), 0, value->height() - 1);
                // Guards the front() and back() calls below, which are undefined on an empty
                // vector.
                ASSERT_FALSE(inked.empty()) << key;
                // Measures the blank columns between the ink and the trailing edge, which is the
                // left one in Arabic and the right one in English. In a label 200 wide whose last
                // inked column is 196, that is 200 - 1 - 196 = 3, within the 5 allowed.
                const int fromEnd = language == AppLanguage::Arabic ? inked.front() : value->width() - 1 - inked.back();
                EXPECT_LT(fromEnd, 6) << key << " \"" << value->text().toStdString() << "\" in "
                                      << (language == AppLanguage::Arabic ? "Arabic" : "English") << ": ink " << inked.front() << ".."
                                      << inked.back() << " of " << value->width();
            }
        }
    }
}
