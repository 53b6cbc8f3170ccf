// The balance sheet and income statement screens, driven through their widgets.
#include "money/cashbox_screens_fixture.h"

#include "views/financial_department/screens/statements/balance_sheet_v2_screen.h"
#include "views/financial_department/screens/statements/income_statement_screen.h"
#include "views/financial_department/screens/statements/statement_parts.h"
#include "views/reports/screens/profitability/profitability_reports_screen.h"
#include "views/reports/widgets/profit_texts.h"
#include "services/reports/figure_bases.h"
#include "services/reports/profitability_report_service.h"
#include "support/language_scope.h"
#include "support/shown_amount.h"
#include "core/styles/theme_manager.h"
#include <QApplication>

#include "core/utils/local_iso.h"
#include "services/financial_statements/income_statement_service.h"
#include "services/money/cashbox_service.h"
#include "core/routers/app_navigator.h"
#include "core/widgets/filter_pill_chip.h"
#include "core/widgets/modal_layer.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QScrollArea>

namespace {

// Adds lookups to the cash box fixture that find statement widgets by object name and by their
// "title" or "label" property. Tests therefore depend on those names and on the exact Arabic
// labels, not on the layout or the widget classes.
class StatementScreensTest : public CashboxScreensTest {
protected:
    // The labels of the statement rows under a section, in order.
    QStringList rowsOf(const QString &title)
    {
        for (QWidget *section : window.findChildren<QWidget *>("statement_section"))
            if (section->property("title").toString() == title) {
                QStringList labels;
                for (QWidget *row : section->findChildren<QWidget *>("statement_row"))
                    labels << row->property("label").toString();
                return labels;
            }
        return {QStringLiteral("<none>")};
    }
    QString amountOf(const QString &label)
    {
        for (QWidget *row : window.findChildren<QWidget *>("statement_row"))
            if (row->property("label").toString() == label)
                return labelText(row, "row_amount");
        return QStringLiteral("<none>");
    }
    void tapChip(const QString &label)
    {
        // A label that matches no chip clicks nothing and reports nothing; the test then fails
        // only at its next expectation.
        for (QWidget *chip : window.findChildren<QWidget *>("period_chip"))
            if (chip->property("label").toString() == label)
                QTest::mouseClick(chip, Qt::LeftButton);
    }
};

TEST(IncomeStatementPeriods, PresetsCoverWholeLocalDays)
{
    // From January the previous month has to step back over the year: 15 January 2027 gives 1 to
    // 31 December 2026.
    const auto dec = IncomeStatementScreen::lastMonth(QDate(2027, 1, 15));
    EXPECT_EQ(dec.first, QDateTime(QDate(2026, 12, 1), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(dec.second, QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999), Qt::LocalTime));
    // The month runs to its own last day, not to the day passed in. February 2028 is in a leap
    // year, so the 10th gives an end on the 29th.
    EXPECT_EQ(IncomeStatementScreen::thisMonth(QDate(2028, 2, 10)).second, QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59, 999), Qt::LocalTime));
    EXPECT_EQ(IncomeStatementScreen::thisYear(QDate(2026, 6, 1)).first, QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::LocalTime));
    const auto one = IncomeStatementScreen::days(QDate(2026, 3, 5), QDate(2026, 3, 5));
    // A single day runs from 00:00 to 23:59:59.999. secsTo drops the part of a second, hence 86399
    // and not 86400.
    EXPECT_EQ(one.first.secsTo(one.second), 86399);
}

// While a statement computes, its spinner stands in the middle of the page, in both directions.
TEST_F(StatementScreensTest, TheSpinnerStandsInTheMiddleOfThePageWhileItComputes)
{
    // A spinner aligned to the leading edge would move to the other side when the direction flips,
    // so both directions must give the same centre.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget page;
        page.setLayoutDirection(direction);
        auto *column = new QVBoxLayout(&page);
        // Without margins the column fills the page, so the expected centre is simply half of 900
        // by 600.
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(StatementParts::loading(&page));
        page.resize(900, 600);
        page.show();
        // The layout gets its geometry while events are handled; before that the spinner's
        // position would not be the final one.
        QCoreApplication::processEvents();
        auto *spinner = page.findChild<QProgressBar *>("statement_loading");
        ASSERT_NE(spinner, nullptr);
        // The spinner may be nested in other widgets, so its centre is mapped to the page's
        // coordinates. The tolerance of 3 pixels below takes up integer rounding.
        const QPoint centre = spinner->mapTo(&page, spinner->rect().center());
        EXPECT_NEAR(centre.x(), 450, 3) << int(direction);
        EXPECT_NEAR(centre.y(), 300, 3) << int(direction);
    }
}

TEST_F(StatementScreensTest, BalanceSheetShowsTheSectionsAndHidesImmaterialRows)
{
    signIn("manager", {});
    ledgerRow("cash", QVariant(), QVariant(), "in", 100, "2025-03-01T10:00:00.000", kOrg, "opening_balance");
    // An employee whose only transaction is a credit of 3 has a negative balance, which must not
    // bring up the row of advances.
    exec("INSERT INTO employees (id, organization_id, created_at) VALUES ('e-1', ?, '2025-01-01T00:00:00.000')", {kOrg});
    exec("INSERT INTO employee_transactions (id, organization_id, employee_id, amount, transaction_type, discount, created_at) "
         "VALUES ('t-1', ?, 'e-1', '3', 'credit', '0', '2025-02-01T00:00:00.000')",
         {kOrg});
    auto *screen = open(new BalanceSheetV2Screen);
    ASSERT_EVENTUALLY(!screen->loading() && screen->model().has_value());
    // The model is set and the body drawn as separate steps, so the state label is waited for on
    // its own before any row is read.
    ASSERT_EVENTUALLY(window.findChild<QWidget *>("balance_state") != nullptr);
    // no advances outstanding (a negative balance is not), no cheques: five current assets with the total
    EXPECT_EQ(rowsOf("الأصول المتداولة").size(), 5) << rowsOf("الأصول المتداولة").join(",").toStdString();
    EXPECT_EQ(rowsOf("الخصوم المتداولة").size(), 3);
    // Not every zero row is hidden: this one stays on the sheet with 0.00.
    EXPECT_EQ(amountOf("سحوبات أرباح"), "0.00");
    EXPECT_EQ(amountOf("النقد في الصندوق"), "100.00");
    // There are no partners, so the whole section is left out, and the helper answers with its
    // marker for a missing section.
    EXPECT_EQ(rowsOf("حسابات الشركاء"), QStringList{"<none>"});
    EXPECT_EQ(labelText(&window, "balance_state"), "متوازن");

    // This day lies before the opening balance of 1 March, so the cash must fall from 100.00 to
    // 0.00.
    screen->setAsOfDay(QDate(2025, 2, 1));
    // The model of the first read can still be in place, so the wait also compares its date;
    // having a model is not enough to show that the new day was read.
    ASSERT_EVENTUALLY(!screen->loading() && screen->model() && screen->model()->asOf.date() == QDate(2025, 2, 1));
    EXPECT_EQ(screen->asOf().time(), QTime(23, 59, 59, 999));
    ASSERT_EVENTUALLY(amountOf("النقد في الصندوق") == "0.00");
}

// "As of today" is the end of today on the sheet as on the cash box and the income statement: a sale
// stamped later today than the clock stands (a till whose clock runs ahead, a day's sales entered
// early) counts on each, and a sale of the last millisecond of the day too.
TEST_F(StatementScreensTest, TheSheetOfTodayReadsToTheEndOfTheDayAsTheCashBoxAndTheStatementDo)
{
    signIn("manager", {});
    // The clock stands at 04:45, before both sales of the day. Reading up to "now" would miss them
    // and give 100 in cash in place of 120.
    setNow(QDateTime(QDate(2027, 1, 2), QTime(4, 45), Qt::LocalTime));
    exec("UPDATE organizations SET created_at = '2026-12-01T00:00:00.000' WHERE id = ?", {kOrg});
    ledgerRow("cash", QVariant(), QVariant(), "in", 100, "2026-12-01T00:00:00.000", kOrg, "opening_balance");
    ledgerRow("cash", QVariant(), QVariant(), "in", 16.80, "2027-01-02T09:15:00.000", kOrg, "sale");
    ledgerRow("cash", QVariant(), QVariant(), "in", 3.20, "2027-01-02T23:59:59.999", kOrg, "sale");
    // Each sale is entered as an order as well as a ledger row, with the same amount and stamp.
    // That lets the cash (100 + 16.80 + 3.20 = 120) and the net sales (16.80 + 3.20 = 20) be
    // compared over the same moments.
    for (const auto &[total, when] : {std::pair{16.80, "2027-01-02T09:15:00.000"}, std::pair{3.20, "2027-01-02T23:59:59.999"}})
        exec("INSERT INTO orders (id, organization_id, total, type, created_at, updated_at) VALUES (uuid(), ?, ?, 'sale', ?, ?)",
             {kOrg, total, when, when});
    auto *screen = open(new BalanceSheetV2Screen);
    ASSERT_EVENTUALLY(!screen->loading() && screen->model().has_value());
    EXPECT_EQ(screen->asOf(), LocalIso::dayEnd(QDate(2027, 1, 2)));
    EXPECT_MONEY(screen->model()->cash, 120);
    // The cash box is asked without a date, so this holds only while its own idea of today ends
    // where the sheet's does.
    EXPECT_MONEY(awaitTask(CashboxService().walletBalances(kOrg)).cash, screen->model()->cash);
    // A period of one day must end at the very instant the sheet uses, or a sale in the last
    // millisecond would count on one and not on the other.
    const auto [from, to] = IncomeStatementScreen::days(QDate(2027, 1, 2), QDate(2027, 1, 2));
    EXPECT_EQ(to, screen->asOf());
    EXPECT_MONEY(awaitTask(IncomeStatementService().compute(kOrg, from, to)).netSales, 20);
    // The opening balance of 100 is in the cash but is not earned, so only the 20 of sales reaches
    // the retained earnings.
    EXPECT_MONEY(screen->model()->retainedEarnings, 20);
}

TEST_F(StatementScreensTest, IncomeStatementShowsThePeriodAndTheNetLoss)
{
    signIn("manager", {});
    setNow(QDateTime(QDate(2026, 4, 20), QTime(12, 0), Qt::LocalTime));
    // A return with no sale beside it makes the month's result negative, which turns the footer
    // label to a net loss.
    exec("INSERT INTO orders (id, organization_id, total, type, created_at) VALUES ('o-1', ?, 10, 'return', '2026-04-02T10:00:00.000')",
         {kOrg});
    auto *screen = open(new IncomeStatementScreen);
    ASSERT_EVENTUALLY(!screen->loading() && screen->model().has_value());
    EXPECT_EQ(screen->presetLabel(), "هذا الشهر");
    ASSERT_EVENTUALLY(window.findChild<QWidget *>("income_footer") != nullptr);
    // Negative amounts are written with the minus sign U+2212, not the keyboard hyphen. An
    // expected text typed with a hyphen would not match.
    EXPECT_EQ(amountOf("مرتجعات المبيعات"), "−10.00");
    EXPECT_EQ(labelText(&window, "income_footer_label"), "صافي الخسارة");
    // The preset covers the whole month, so the period ends on the 30th although the clock stands
    // at the 20th.
    EXPECT_EQ(labelText(&window, "income_summary_period"), "من 2026-04-01  إلى  2026-04-30");
    // Opening stock, net purchases, closing stock and the total. A fifth row joins them when the
    // model holds an opening capital stock, as the test of the body's edges shows.
    EXPECT_EQ(rowsOf("تكلفة البضاعة المباعة").size(), 4);

    // the selected chip loads the same period again
    exec("INSERT INTO orders (id, organization_id, total, type, created_at) VALUES ('o-2', ?, 40, 'sale', '2026-04-03T10:00:00.000')",
         {kOrg});
    // The new sale was inserted after the first read, so 40.00 can only appear if tapping the chip
    // that is already selected reads the period again.
    tapChip("هذا الشهر");
    ASSERT_EVENTUALLY(!screen->loading() && amountOf("إجمالي المبيعات") == "40.00");
    EXPECT_EQ(screen->periodFrom(), QDateTime(QDate(2026, 4, 1), QTime(0, 0), Qt::LocalTime));

    // The orders inserted here are all in April, so March comes to zero, and a result of zero
    // carries the profit label.
    tapChip("الشهر الماضي");
    ASSERT_EVENTUALLY(!screen->loading() && screen->model() && screen->model()->periodFrom.date() == QDate(2026, 3, 1));
    ASSERT_EVENTUALLY(labelText(&window, "income_footer_label") == "صافي الربح");
}

// Labels of the rows under a widget, in order, and the amount shown beside one.
QStringList rowLabels(QWidget *root, const QString &section = QString())
{
    QStringList labels;
    for (QWidget *s : root->findChildren<QWidget *>("statement_section")) {
        // An empty section name takes the rows of every section under the root. Unlike rowsOf, a
        // title that isn't there gives an empty list here, so callers can test isEmpty().
        if (!section.isEmpty() && s->property("title").toString() != section)
            continue;
        for (QWidget *row : s->findChildren<QWidget *>("statement_row"))
            labels << row->property("label").toString();
    }
    return labels;
}

// Gives the row widget itself, so a caller can click it or look inside it. It is null when no row
// has the label, and callers have to allow for that.
QWidget *rowNamed(QWidget *root, const QString &label)
{
    for (QWidget *row : root->findChildren<QWidget *>("statement_row"))
        if (row->property("label").toString() == label)
            return row;
    return nullptr;
}

QString rowAmount(QWidget *root, const QString &label)
{
    QWidget *row = rowNamed(root, label);
    return row ? labelText(row, "row_amount") : QStringLiteral("<none>");
}

// Accepts a null root, because it is handed the result of rowNamed directly. A missing row or
// label gives an invalid colour, which equals none of the expected ones, so the expectation fails
// without a crash.
QColor textColor(QWidget *root, const QString &name)
{
    auto *l = root ? root->findChild<QLabel *>(name) : nullptr;
    return l ? l->palette().color(QPalette::WindowText) : QColor();
}

TEST_F(StatementScreensTest, BalanceSheetBodyEdges)
{
    // One sheet to build and what it must show: the first fields go into the model, the rest are
    // the expected state, icon, colour and optional rows.
    struct Case {
        double difference, advances, unallocated;
        bool withLine;
        QString state, icon;
        QColor stateColor;
        bool advancesShown, unallocatedShown;
    };
    const QColor orange(0xF4, 0xA2, 0x61);
    // The cases sit on both sides of each limit. A difference of 0.009 still balances, while -0.01
    // is reported, without its sign. An unallocated share of 0.01 stays hidden and 0.011 shows. In
    // the last case even 5 stays hidden, because there is no partner line beside it.
    const QList<Case> cases{{0.009, 0, 0.01, true, "متوازن", "tick", StatementParts::green(), false, false},
                            {-0.01, -3, 0.011, true, "فرق 0.01", "warning-2", orange, true, true},
                            {0, 0, 5, false, "متوازن", "tick", StatementParts::green(), false, false}};
    for (const Case &c : cases) {
        BalanceSheetModel m;
        m.asOf = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::LocalTime);
        m.difference = c.difference;
        m.employeeAdvances = c.advances;
        m.partnerEquity.unallocated = c.unallocated;
        if (c.withLine) {
            PartnerEquityLine line;
            line.input.name = QStringLiteral("Salma");
            line.equity = 10;
            m.partnerEquity.lines << line;
        }
        // The body is built straight from a model, with no screen, session or database, so values
        // the service might never produce can be tried. It has no parent, so the unique_ptr owns
        // it.
        std::unique_ptr<QWidget> body(new BalanceSheetV2Screen::_Body(m, QStringLiteral("₪"), {}));
        EXPECT_EQ(static_cast<QScrollArea *>(body.get())->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(labelText(body.get(), "balance_state"), c.state);
        EXPECT_EQ(textColor(body.get(), "balance_state"), c.stateColor);
        EXPECT_EQ(body->findChild<QLabel *>("balance_state_icon")->property("icon").toString(), c.icon);
        EXPECT_EQ(labelText(body.get(), "balance_as_of"), "كما في 2026-03-05");
        EXPECT_EQ(rowLabels(body.get()).contains("سلف موظفين"), c.advancesShown);
        // The body itself shows advances of -3, in red and with a minus sign. Leaving out
        // employees with a negative balance is therefore not its work but happens before the model
        // reaches it.
        if (c.advancesShown) {
            EXPECT_EQ(rowAmount(body.get(), "سلف موظفين"), "−3.00");
            EXPECT_EQ(textColor(rowNamed(body.get(), "سلف موظفين"), "row_amount"), StatementParts::red());
        }
        EXPECT_EQ(rowLabels(body.get()).contains("غير موزّع على شريك"), c.unallocatedShown);
        // With no partner line the section is gone as a whole, so no rows are found under its
        // title.
        EXPECT_EQ(rowLabels(body.get(), "حسابات الشركاء").isEmpty(), !c.withLine);
    }
}

TEST_F(StatementScreensTest, IncomeStatementBodyEdges)
{
    IncomeStatementModel m;
    // A loss of 0.004 rounds to 0.00, so it must read as a profit throughout: label, green colour
    // and summary property, with no minus sign before the zero.
    m.netProfit = -0.004;
    // The cash surplus row appears only above half a cent: 0.005 leaves it out, and 0.006 further
    // down brings it in.
    m.cashOver = 0.005;
    std::unique_ptr<QWidget> body(new IncomeStatementScreen::_Body(m, QStringLiteral("₪")));
    EXPECT_EQ(static_cast<QScrollArea *>(body.get())->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(labelText(body.get(), "income_footer_label"), "صافي الربح");
    EXPECT_EQ(labelText(body.get(), "income_footer_amount"), "0.00");
    EXPECT_EQ(textColor(body.get(), "income_footer_amount"), StatementParts::green());
    EXPECT_TRUE(body->findChild<QWidget *>("income_summary")->property("profit").toBool());
    EXPECT_FALSE(rowLabels(body.get()).contains("+ فائض الصندوق"));
    m.cashOver = 0.006;
    m.netProfit = -250;
    // An opening capital stock other than zero adds its own row to the cost of goods section,
    // making five.
    m.openingCapitalStock = 1;
    // Putting in a new body deletes the first one, so no widget pointer taken from it may be used
    // after this.
    body.reset(new IncomeStatementScreen::_Body(m, QStringLiteral("₪")));
    EXPECT_TRUE(rowLabels(body.get()).contains("+ فائض الصندوق"));
    EXPECT_EQ(rowLabels(body.get(), "تكلفة البضاعة المباعة").size(), 5);
    EXPECT_EQ(labelText(body.get(), "income_footer_label"), "صافي الخسارة");
    EXPECT_EQ(labelText(body.get(), "income_footer_amount"), "−250.00");
    EXPECT_EQ(textColor(body.get(), "income_footer_amount"), StatementParts::red());
    EXPECT_FALSE(body->findChild<QWidget *>("income_summary")->property("profit").toBool());
    // The summary carries the currency symbol after the amount; the footer shows the same amount
    // without it.
    EXPECT_EQ(labelText(body.get(), "income_summary_amount"), "−250.00 ₪");
}

// Reads a grand total back as a number. An unknown label is recorded as a failure and gives 0, so
// the test runs on and the comparison using it may fail as well.
double grandAmount(QWidget *root, const QString &label)
{
    for (QWidget *total : root->findChildren<QWidget *>("grand_total"))
        if (total->property("label").toString() == label)
            return shownAmountOf(labelText(total, "grand_amount"));
    ADD_FAILURE() << label.toStdString();
    return 0;
}

TEST_F(StatementScreensTest, EveryTotalIsTheSumOfTheLinesShownToTheCent)
{
    // Each line ends in a half cent or more: its exact total lies a cent below the sum of the lines rounded.
    IncomeStatementModel m;
    // Sales of 100.006 show as 100.01 and returns of 0.004 as 0.00. The exact net of 100.002 would
    // round to 100.00, a cent less than the two lines above it add up to.
    m.grossSales = 100.006;
    m.salesReturns = 0.004;
    m.netSales = m.grossSales - m.salesReturns;
    m.grossPurchases = 50.006;
    m.purchaseReturns = 0;
    m.netPurchases = m.grossPurchases;
    m.openingInventory = 20.006;
    m.closingInventory = 30.004;
    // Exactly 20.006 + 50.006 - 30.004 = 40.008, which rounds to 40.01. The lines rounded give
    // 20.01 + 50.01 - 30.00 = 40.02, and that is what the total has to show.
    m.costOfGoodsSold = m.openingInventory + m.netPurchases - m.closingInventory;
    m.grossProfit = m.netSales - m.costOfGoodsSold;
    m.expenses = 10.004;
    m.netProfit = m.grossProfit - m.expenses;
    std::unique_ptr<QWidget> income(new IncomeStatementScreen::_Body(m, QStringLiteral("₪")));
    // Reads the amount back from the text on the row, so the sums below are made of what a reader
    // sees and not of the model's exact values.
    const auto at = [&](const char *label) { return shownAmountOf(rowAmount(income.get(), QString::fromUtf8(label))); };
    EXPECT_NEAR(at("إجمالي المبيعات") + at("مرتجعات المبيعات"), at("صافي المبيعات"), 1e-9);
    EXPECT_NEAR(at("إجمالي المشتريات") + at("مرتجعات المشتريات"), at("صافي المشتريات"), 1e-9);
    // Rows for deductions already show negative amounts, so they are added. The total cost is
    // shown as a positive amount, which is why the next check subtracts it.
    EXPECT_NEAR(at("مخزون أول الفترة") + at("+ صافي المشتريات") + at("− مخزون آخر الفترة"), at("إجمالي التكلفة"), 1e-9);
    EXPECT_NEAR(at("صافي المبيعات") - at("إجمالي التكلفة"), at("الربح الإجمالي"), 1e-9);
    EXPECT_NEAR(at("الربح الإجمالي") + at("− مصاريف"), shownAmountOf(labelText(income.get(), "income_footer_amount")), 1e-9);

    BalanceSheetModel b;
    // Cash of 0.006 and a bank balance of 1000.006 show as 0.01 and 1000.01, together 1000.02,
    // while the exact total of 1000.012 would round to 1000.01.
    b.cash = 0.006;
    b.bank = 1000.006;
    b.totalAssets = b.cash + b.bank;
    b.loans = 0.006;
    b.totalLiabilities = b.loans;
    b.retainedEarnings = b.totalAssets - b.totalLiabilities;
    b.totalEquity = b.retainedEarnings;
    for (const char *name : {"Salma", "Omar"}) {
        PartnerEquityLine line;
        line.input.name = QString::fromUtf8(name);
        // Half of 1000.006 is 500.003, so each partner alone would round to 500.00 and both to
        // 1000.00, while the equity rounds to 1000.01. The odd cent has to land on one of the
        // lines. The total must be set before this loop reads it.
        line.equity = b.totalEquity / 2;
        b.partnerEquity.lines << line;
    }
    std::unique_ptr<QWidget> sheet(new BalanceSheetV2Screen::_Body(b, QStringLiteral("₪"), {}));
    const auto line = [&](const QString &label) { return shownAmountOf(rowAmount(sheet.get(), label)); };
    const double assets = grandAmount(sheet.get(), "مجموع الأصول");
    EXPECT_NEAR(line("النقد في الصندوق") + line("أرصدة البنوك") + line("مستحقات من الزبائن") + line("قيمة المخزون") +
                    line("مجموع الأصول الثابتة"),
                assets, 1e-9);
    // Moving the assets to the sum of their lines obliges the other side to follow: 0.01 of
    // liabilities and 1000.01 of equity meet the 1000.02 of assets.
    EXPECT_NEAR(line("مجموع الخصوم المتداولة") + line("مجموع الخصوم غير المتداولة"), grandAmount(sheet.get(), "مجموع الخصوم"), 1e-9);
    // The sheet met before it was rounded and still meets, and the partners add up to the equity.
    EXPECT_NEAR(grandAmount(sheet.get(), "مجموع الخصوم وحقوق الملكية"), assets, 1e-9);
    EXPECT_NEAR(line("Salma") + line("Omar"), line("مجموع حقوق الملكية"), 1e-9);
    EXPECT_EQ(labelText(sheet.get(), "balance_state"), "متوازن");
}

// The sheet's Arabic note on the capital recorded without a cash movement reads right to left in each
// of the three languages: its information icon at the right, its text laid out from the right, so that
// its last line starts at the right and its full stop ends it at the left; in plain standard wording.
TEST_F(StatementScreensTest, TheDeclaredCapitalNoteReadsRightToLeftInEveryLanguage)
{
    // Capital recorded without a cash movement: a contribution with no ledger row.
    exec("INSERT INTO organization_partners (id, organization_id, name, type, profit_share, loss_share, created_at) VALUES "
         "('p-a', ?, 'A', 'owner', 100, 100, '2026-01-02T00:00:00.000')",
         {kOrg});
    exec("INSERT INTO organization_partner_contributions (id, organization_id, organization_partner_id, kind, amount, occurred_at, "
         "created_at) VALUES ('c-1', ?, 'p-a', 'contribution', 15000, '2026-01-02T09:20:00.000', '2026-01-02T09:20:00.000')",
         {kOrg});
    signIn("manager", {});
    // The width decides where the note wraps. The drawing check below needs a last line clearly
    // shorter than its box.
    window.resize(1280, 720);
    // The application's own look (its style sheet and fonts), in which the note is drawn.
    const QFont font = QApplication::font();
    // Style sheet, palette and font belong to the whole application and outlive this test, so they
    // are kept here and put back at the end.
    const QString sheet = qApp->styleSheet();
    const QPalette palette = QApplication::palette();
    ThemeManager::loadFonts();
    ThemeManager::applyToApplication(false);
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Arabic, AppLanguage::Turkish}) {
        SCOPED_TRACE(int(language));
        // Holds the language for one pass of the loop, so it must be in place before the screen is
        // opened and its texts are made.
        LanguageScope scope(language);
        // The page runs left to right in English and Turkish. There the note has to set its own
        // direction, since inheriting the page's would put the icon on the left.
        qApp->setLayoutDirection(language == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
        window.setLayoutDirection(qApp->layoutDirection());
        auto *screen = open(new BalanceSheetV2Screen);
        ASSERT_EVENTUALLY(!screen->loading() && screen->model().has_value());
        ASSERT_NEAR(screen->model()->declared, 15000, 1e-9);
        QWidget *note = nullptr;
        // The one shown (a body drawn before the read may still be going).
        const auto shownNote = [&] {
            for (QWidget *w : window.findChildren<QWidget *>("declared_note"))
                if (w->isVisible())
                    return w;
            return static_cast<QWidget *>(nullptr);
        };
        // The condition assigns as it tests, so when the wait ends the pointer holds the note
        // found visible in that last try.
        ASSERT_EVENTUALLY((note = shownNote()) != nullptr);
        QCoreApplication::processEvents();
        auto *text = note->findChild<QLabel *>("declared_note_text");
        auto *icon = note->findChild<QLabel *>("declared_note_icon");
        ASSERT_TRUE(text && icon);
        EXPECT_EQ(text->text(), BalanceSheetV2Screen::_declaredNote(15000));
        // The ending pins the formal wording, and the next line keeps out the colloquial form of
        // the same verb.
        EXPECT_TRUE(text->text().endsWith(QStringLiteral("ولا يُضاف هذا المبلغ إليه.")));
        EXPECT_FALSE(text->text().contains(QStringLiteral("بينضاف")));
        // The icon stands at the right of the text.
        EXPECT_GE(icon->mapTo(note, QPoint(0, 0)).x(), text->mapTo(note, QPoint(text->width(), 0)).x());
        // The last line of the drawn text starts at the right edge of the text's box.
        const QImage drawn = text->grab().toImage();
        // The grabbed image is measured in device pixels. Dividing by the ratio turns the
        // distances into logical pixels, so the limits of 6 and 40 hold on a scaled display too.
        const double dpr = drawn.devicePixelRatio();
        // The corner pixel stands for the background. A pixel counts as ink when its lightness
        // differs from it by more than 60, which leaves out the faint edges of smoothed letters.
        const QColor ground = drawn.pixelColor(0, 0);
        const auto ink = [&](int x, int y) { return std::abs(drawn.pixelColor(x, y).lightness() - ground.lightness()) > 60; };
        int bottom = drawn.height() - 1;
        const auto rowHasInk = [&](int y) {
            for (int x = 0; x < drawn.width(); ++x)
                if (ink(x, y))
                    return true;
            return false;
        };
        // Finds the last line of text in two steps: up from the bottom to the first row with ink,
        // then on up until a row without ink, which is the gap above that line.
        while (bottom > 0 && !rowHasInk(bottom))
            --bottom;
        int top = bottom;
        while (top > 0 && rowHasInk(top - 1))
            --top;
        // The starting values lie outside the image, so the first inked pixel replaces both. With
        // no ink at all last stays -1, which the assertion after the loop catches.
        int first = drawn.width(), last = -1;
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (ink(x, y)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        ASSERT_GE(last, 0);
        EXPECT_LE((drawn.width() - 1 - last) / dpr, 6) << "last line " << first << ".." << last << " of " << drawn.width();
        // A last line that filled the box would touch the right edge in either alignment and prove
        // nothing. It must leave more than 40 pixels free on the left for the check before it to
        // mean anything.
        EXPECT_GT(first / dpr, 40) << "the last line fills the box: widen the window";
        // Takes this pass's screen away before the next language opens its own.
        AppNavigator::pop();
        QCoreApplication::processEvents();
    }
    qApp->setLayoutDirection(Qt::LeftToRight);
    window.setLayoutDirection(Qt::LeftToRight);
    qApp->setStyleSheet(sheet);
    QApplication::setPalette(palette);
    QApplication::setFont(font);
}

TEST_F(StatementScreensTest, ARowWithARouteOpensItAndTheSheetReloadsOnReturn)
{
    signIn("manager", {});
    auto *screen = open(new BalanceSheetV2Screen);
    ASSERT_EVENTUALLY(!screen->loading() && rowNamed(&window, "قروض") != nullptr);
    EXPECT_EQ(amountOf("قروض"), "0.00");
    // a row without a route has no chevron; one with a route ends with the icon pointing left
    EXPECT_FALSE(rowNamed(&window, "النقد في الصندوق")->findChild<QWidget *>("row_chevron"));
    QWidget *chevron = rowNamed(&window, "قروض")->findChild<QWidget *>("row_chevron");
    ASSERT_TRUE(chevron);
    // The chevron holds no label, so it is drawn and not written as a character.
    EXPECT_EQ(chevron->findChildren<QLabel *>().size(), 0);
    const QImage drawn = chevron->grab().toImage();
    const QColor ground = drawn.pixelColor(0, 0);
    // The mean x of the inked pixels in one row of the image, or -1 when the row has none. The two
    // assertions below rule out -1 before the positions are compared.
    const auto inkAt = [&](int y) {
        double sum = 0;
        int n = 0;
        for (int x = 0; x < drawn.width(); ++x)
            if (std::abs(drawn.pixelColor(x, y).lightness() - ground.lightness()) > 60) {
                sum += x;
                ++n;
            }
        return n ? sum / n : -1.0;
    };
    const double tip = inkAt(drawn.height() / 2);
    // A row above the middle, where the arms of the chevron are apart. In an arrow pointing left
    // they lie further right than the tip in the middle row; the 2 pixels of margin keep a nearly
    // vertical stroke from passing.
    const double openEnd = inkAt(drawn.height() * 7 / 24);
    ASSERT_GE(tip, 0);
    ASSERT_GE(openEnd, 0);
    EXPECT_LT(tip + 2, openEnd) << "the tip stands left of the open ends";

    QWidget *loans = rowNamed(&window, "قروض");
    // The row may lie below the visible part of the scroll area, so it is brought into view before
    // the click.
    window.findChild<QScrollArea *>("statement_body")->ensureWidgetVisible(loans);
    QTest::mouseClick(loans, Qt::LeftButton);
    ASSERT_EVENTUALLY(AppNavigator::top() != screen);
    // The loan is added while the other screen is on top, so the sheet can only show it by reading
    // again after the pop. The amount expected is the 400 outstanding, not the principal of 1000.
    exec("INSERT INTO loans (id, organization_id, lender, principal, outstanding) VALUES ('l-1', ?, 'Bank', 1000, 400)", {kOrg});
    AppNavigator::pop();
    ASSERT_EVENTUALLY(!screen->loading() && amountOf("قروض") == "400.00");
}

// The prepaid expenses on the sheet open the entries that make them up: each paid expense with a part
// of its days after the date, its days and what the results count of it up to the date; their parts
// add to the figure. A fully counted, an unpaid and a later paid expense are none of them.
TEST_F(StatementScreensTest, ThePrepaidExpensesOpenTheEntriesThatAddToTheFigure)
{
    // The days of an entry are compared as English text further down, so the language is fixed for
    // the whole test.
    const LanguageScope english(AppLanguage::English);
    signIn("manager", {});
    exec("UPDATE organizations SET created_at = '2024-12-01T00:00:00.000' WHERE id = ?", {kOrg});
    // A null end date leaves the days to be worked out from the type and the start; a null posted
    // date makes the expense unpaid. The start date serves as the creation date as well.
    const auto expense = [](const char *id, const char *name, double total, const char *type, const char *from, QVariant to,
                            QVariant posted) {
        exec("INSERT INTO expenses (id, organization_id, name, total, type, from_date, to_date, posted_at, created_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {id, kOrg, name, total, type, from, to, posted, from});
    };
    // 3100 over the 31 days of March is 100 a day. On 15 March 15 days are counted and 16 lie
    // ahead, which leaves 1600.
    expense("x-rent", "Rent", 3100, "monthly", "2025-03-01T00:00:00.000", QVariant(), "2025-03-01T09:00:00.000");
    // 365 over a year of 365 days is 1 a day. Up to 15 March 31 + 28 + 15 = 74 days are counted,
    // which leaves 291.
    expense("x-insurance", "Insurance", 365, "yearly", "2025-01-01T00:00:00.000", QVariant(), "2025-01-02T09:00:00.000");
    // The ten days ended on 10 February, so by 15 March nothing of it lies ahead.
    expense("x-cleaning", "Cleaning", 100, "custom", "2025-02-01T00:00:00.000", "2025-02-10T00:00:00.000", "2025-02-01T09:00:00.000");
    expense("x-unpaid", "Unpaid", 500, "monthly", "2025-03-01T00:00:00.000", QVariant(), QVariant());
    // It covers the same days as the rent but is paid on 1 April, after the date of the sheet, so
    // it is not yet prepaid there.
    expense("x-later", "Later", 900, "monthly", "2025-03-01T00:00:00.000", QVariant(), "2025-04-01T09:00:00.000");
    auto *screen = open(new BalanceSheetV2Screen);
    screen->setAsOfDay(QDate(2025, 3, 15));
    ASSERT_EVENTUALLY(!screen->loading() && screen->model() && screen->model()->asOf.date() == QDate(2025, 3, 15) &&
                      rowNamed(&window, "مصاريف مدفوعة مقدماً") != nullptr);
    // Rent: 16 of March's 31 days ahead; insurance: 291 of its 365.
    const double figure = screen->model()->prepaidExpenses;
    EXPECT_MONEY(figure, 1600 + 291);
    QWidget *prepaid = rowNamed(&window, "مصاريف مدفوعة مقدماً");
    ASSERT_TRUE(prepaid->findChild<QWidget *>("row_chevron"));
    window.findChild<QScrollArea *>("statement_body")->ensureWidgetVisible(prepaid);
    QTest::mouseClick(prepaid, Qt::LeftButton);
    ASSERT_EVENTUALLY(ModalLayer::topmost(&window) != nullptr &&
                      ModalLayer::topmost(&window)->findChild<QWidget *>("prepaidExpensesSheet") != nullptr);
    QWidget *sheet = ModalLayer::topmost(&window)->findChild<QWidget *>("prepaidExpensesSheet");
    QStringList names;
    double sum = 0;
    // Adds the unrounded parts kept on the entries as a property, so the sum can be held against
    // the model's figure and not only against rounded texts.
    for (QWidget *entry : sheet->findChildren<QWidget *>("prepaid_entry")) {
        names << entry->property("name").toString();
        sum += entry->property("ahead").toDouble();
    }
    EXPECT_EQ(names, (QStringList{"Rent", "Insurance"}));
    EXPECT_NEAR(sum, figure, 1e-9);
    EXPECT_EQ(labelText(sheet, "prepaid_total_amount"), labelText(prepaid, "row_amount"));
    // The rent was stored without an end date, so 31-03-2025 and the 31 days shown here come from
    // its monthly type.
    EXPECT_EQ(labelText(sheet->findChildren<QWidget *>("prepaid_entry").first(), "prepaid_entry_window"),
              "Spread over: 01-03-2025 – 31-03-2025 (31 days)");
    // The sheet is closed and waited for, so no modal is left over the window when the test ends.
    ModalLayer::topmost(&window)->finish();
    ASSERT_EVENTUALLY(ModalLayer::topmost(&window) == nullptr);
}

TEST_F(StatementScreensTest, IncomeStatementKeepsUtcUntilThePharmacyHoldsItsOwnZone)
{
    signIn("manager", {});
    auto *first = open(new IncomeStatementScreen);
    // Asked twice, before and after the read, because an organization without a zone of its own
    // must leave the starting value as it is.
    EXPECT_EQ(first->timeZone(), "UTC");
    ASSERT_EVENTUALLY(!first->loading() && first->model().has_value());
    EXPECT_EQ(first->timeZone(), "UTC");
    AppNavigator::pop();

    exec("UPDATE organizations SET timezone = 'Asia/Hebron' WHERE id = ?", {kOrg});
    // The zone is changed after the first screen was popped, so a new screen is opened to read it.
    // It arrives with the read, hence the wait.
    auto *second = open(new IncomeStatementScreen);
    ASSERT_EVENTUALLY(second->timeZone() == "Asia/Hebron");
    // the periods stay in local time
    EXPECT_EQ(second->periodFrom().timeSpec(), Qt::LocalTime);
}

TEST_F(StatementScreensTest, ATappedPeriodChipCallsItsCallbackAndNothingElse)
{
    // One counter for each callback, in the order of the chips, so a click that reaches the wrong
    // one or fires twice shows in the comparison.
    QList<int> calls(4, 0);
    IncomeStatementScreen::_PeriodChips chips(
        "الشهر الماضي", [&] { ++calls[0]; }, [&] { ++calls[1]; }, [&] { ++calls[2]; }, [&] { ++calls[3]; }, nullptr);
    chips.resize(600, 60);
    chips.show();
    const QList<FilterPillChip *> shown = chips.findChildren<FilterPillChip *>("period_chip");
    ASSERT_EQ(shown.size(), 4);
    const QStringList labels{"هذا الشهر", "الشهر الماضي", "هذه السنة", "مخصص"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shown[i]->property("label").toString(), labels[i]);
        // The selected chip follows from the label handed to the constructor, here the second of
        // the four.
        EXPECT_EQ(shown[i]->isSelected(), i == 1);
    }
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(shown[i], Qt::LeftButton);
        // After the click on chip i the counters up to i stand at 1 and the rest at 0; after the
        // second click that is 1, 1, 0, 0. The chip already selected must call back too.
        QList<int> expected(4, 0);
        for (int j = 0; j <= i; ++j)
            expected[j] = 1;
        EXPECT_EQ(calls, expected) << i;
        // The clicks leave the selection where it was: the chips only report, and moving the
        // selection is left to whoever owns them.
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(shown[j]->isSelected(), j == 1);
    }
}

TEST_F(StatementScreensTest, WithoutAPharmacyNothingIsComputed)
{
    // This session has a user and a role but no organization. Loading must still come to an end,
    // with a notice in place of a model and not a spinner that stays.
    SessionState s;
    s.userId = kUser;
    s.roleType = QStringLiteral("manager");
    SessionContext::publish(s);
    auto *sheet = open(new BalanceSheetV2Screen);
    ASSERT_EVENTUALLY(!sheet->loading());
    EXPECT_FALSE(sheet->model().has_value());
    EXPECT_TRUE(window.findChild<QWidget *>("statement_no_pharmacy"));
}

} // namespace

// The cost of goods sold and the stock are reached one way on the statements and another on the
// profitability and item reports: each figure says how it is reached, in every language.
TEST_F(StatementScreensTest, TheCostOfGoodsAndTheStockSayHowEachScreenReachesThem)
{
    IncomeStatementModel m;
    m.openingInventory = 100;
    m.netPurchases = 50;
    m.closingInventory = 70;
    // Agrees with the figures above it: 100 + 50 - 70 = 80.
    m.costOfGoodsSold = 80;
    std::unique_ptr<QWidget> body(new IncomeStatementScreen::_Body(m, QStringLiteral("₪")));
    // Gathers the tooltips by row label, so the notes can be looked up without regard to the order
    // of the rows.
    QHash<QString, QString> tips;
    for (QWidget *row : body->findChildren<QWidget *>("statement_row"))
        tips.insert(row->property("label").toString(), row->toolTip());
    EXPECT_EQ(tips.value("إجمالي التكلفة"), IncomeStatementScreen::_costOfGoodsNote());
    EXPECT_EQ(tips.value("− مخزون آخر الفترة"), IncomeStatementScreen::_closingStockNote());
    // The balance sheet and the income statement have to describe the stock in the same words, so
    // changing one note means changing both.
    EXPECT_EQ(BalanceSheetV2Screen::_inventoryNote(), IncomeStatementScreen::_closingStockNote());

    ProfitabilityReportSummaryModel summary;
    summary.costOfGoods = 80;
    // Stays empty when no step carries the cost of goods label, so a step that is missing is told
    // apart from one with a different hint.
    std::optional<QString> hint;
    for (const ProfitStep &step : ProfitabilityReportsScreen::_summarySteps(summary, {}))
        if (step.label == ProfitTexts::costOfGoodsSold())
            hint = step.hint;
    ASSERT_TRUE(hint);
    EXPECT_EQ(*hint, FigureBases::label(_ProfitabilityReportService::kCostOfGoodsBasis));

    // For each language, a fragment that has to occur in each of four notes. Fragments leave the
    // rest of the wording free to change.
    const struct {
        AppLanguage language;
        const char *statement, *profitability, *shelf, *books;
    } languages[] = {
        {AppLanguage::English, "stock at the start", "cost stamped on each sale line", "today's average cost", "the cost it carried"},
        {AppLanguage::Arabic, "مخزون أول الفترة", "سطر بيع", "بمتوسط تكلفته اليوم", "بالتكلفة التي حملتها"},
        {AppLanguage::Turkish, "Dönem başı stok", "satıldığında yazılan maliyet", "bugünkü ortalama maliyet", "taşıdığı maliyetle"}};
    for (const auto &l : languages) {
        // The notes are fetched inside this scope, because their text depends on the language in
        // force at the time of the call.
        const LanguageScope language(l.language);
        EXPECT_TRUE(IncomeStatementScreen::_costOfGoodsNote().contains(QString::fromUtf8(l.statement))) << l.statement;
        EXPECT_TRUE(FigureBases::note(_ProfitabilityReportService::kCostOfGoodsBasis).contains(QString::fromUtf8(l.profitability)))
            << l.profitability;
        EXPECT_TRUE(FigureBases::note(StockValuation::todaysAverageCost).contains(QString::fromUtf8(l.shelf))) << l.shelf;
        EXPECT_TRUE(BalanceSheetV2Screen::_inventoryNote().contains(QString::fromUtf8(l.books))) << l.books;
    }
}
