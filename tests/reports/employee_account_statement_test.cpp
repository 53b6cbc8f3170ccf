// The employee account statement on a database: the controller under the employee's tag, the table
// rows with the opening and totals rows, the summary cards, the filter and the exports.

#include "reports_fixture.h"

#include "controllers/reports/account_statement_controller.h"
#include "core/helper/currency_helper.h"
#include "services/reports_service.h"
#include "support/await_task.h"
#include "views/reports/screens/account_statement/account_statement_screen.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/widgets/report_layout.h"
#include "core/widgets/pos_compact_table.h"

#include <QLabel>

#include "core/widgets/modal_layer.h"

#include <QPushButton>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr AppLanguage kEn = AppLanguage::English;

// Expected amounts go through the app's own formatter, so the checks depend on the values and not
// on how money is written.
QString money(double v)
{
    return CurrencyHelper::formatAmount(v);
}

QCoro::Task<ExportResult> answer(ExportResult r)
{
    co_return r;
}

} // namespace

// Runs the real screen and controller against a seeded database and stops only at the exporters,
// which record what they are handed instead of writing files.
class EmployeeStatementTest : public ReportsTest {
protected:
    // As a member it is in force before SetUp runs and until the fixture is destroyed, so the
    // texts on screen match the English ones the tests expect.
    LanguageScope english{AppLanguage::English};
    QList<QStringList> excelHeaders;
    QList<AccountStatementInputs> pdfs;
    ExportResult pdfResult{true, false, std::nullopt};

    void SetUp() override
    {
        // The base fixture is set up first; the session published after it is an employee whose
        // one listed right is the export.
        ReportsTest::SetUp();
        SessionState session;
        session.organizationId = kOrg;
        session.roleType = QStringLiteral("employee");
        session.permissions = {QStringLiteral("item_reports_export")};
        SessionContext::publish(session);
        // Only the headers are kept, because the choice of columns is what the spreadsheet test
        // looks at.
        SalesPeriodReportParts::exporterForTests() = [this](QString, QString base, QStringList headers, QList<QStringList>,
                                                           QString) {
            EXPECT_EQ(base, "account_statement");
            excelHeaders.append(headers);
            return answer(ExportResult{true, false, std::nullopt});
        };
        AccountStatementScreen::pdfExporterForTests() = [this](AccountStatementInputs inputs) {
            pdfs.append(inputs);
            return answer(pdfResult);
        };
    }
    void TearDown() override
    {
        // Both hooks capture this fixture, so they are removed before the rest is torn down.
        SalesPeriodReportParts::exporterForTests() = nullptr;
        AccountStatementScreen::pdfExporterForTests() = nullptr;
        ReportsTest::TearDown();
    }
    // The table name decides whether the party goes into customer_id or supplier_id. Employee may
    // be the employee's id or the user's id, since rows are recorded under either. Ids are random,
    // so a test can add as many rows as it likes.
    static void ledger(const QString &table, const QString &type, double amount, double discount, const QString &at,
                       const QString &employee, const QString &org = kOrg)
    {
        QVariantMap row{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                        {"organization_id", org},
                        {table == "customer_transactions" ? "customer_id" : "supplier_id", "P"},
                        {"transaction_type", type},
                        {"amount", QString::number(amount)},
                        {"discount", QString::number(discount)},
                        {"created_at", at},
                        {"employee_id", employee}};
        insert(table, row);
    }
    // The March example: the rows the cashier E (user U) recorded around March 2024.
    static void march()
    {
        // Customer debits and supplier credits raise the balance; customer credits and supplier
        // debits lower it. From the top it runs 100 − 10 = 90, then 50, 250, 190 and 195. The last
        // row belongs to the other pharmacy and must never count.
        ledger("customer_transactions", "debit", 100, 10, "2024-02-20T10:00:00.000", "E");
        ledger("customer_transactions", "credit", 40, 0, "2024-03-05T10:00:00.000", "U");
        ledger("supplier_transactions", "credit", 200, 0, "2024-03-10T10:00:00.000", "E");
        ledger("supplier_transactions", "debit", 60, 0, "2024-03-31T23:59:59.000", "U");
        ledger("customer_transactions", "debit", 5, 0, "2024-04-01T00:00:00.000", "E");
        ledger("customer_transactions", "debit", 70, 0, "2024-03-06T10:00:00.000", "E", kOtherOrg);
    }
    static QStringList texts(const TableRow &row) { return AccountStatementScreen::_rowMaps(row); }
};

TEST_F(EmployeeStatementTest, MarchOpensWithFebruaryAndListsOnlyThisPharmacysRowsUpToTheLastSecond)
{
    march();
    // The screen has no parent here, so the test deletes it itself at the end.
    auto *screen = new AccountStatementScreen(AccountStatementEntityType::employee, "E", "Cashier", "U");
    AccountStatementController *c = screen->controller();
    ASSERT_TRUE(c);
    EXPECT_EQ(screen->tag(), "employee_E");
    EXPECT_EQ(registry.findTagged<AccountStatementController>("employee_E"), c);
    // The first fetch, without dates, runs at registration.
    ASSERT_EVENTUALLY(!c->isLoading.get() && c->data.get().rows.size() == 5);
    awaitTask(c->applyDateFilter(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    const AccountStatementData &data = c->data.get();
    // The February row lies before the start and is folded into the opening balance: 100 − 10 =
    // 90.
    EXPECT_MONEY(data.openingBalance, 90);

    const TableRows rows = AccountStatementScreen::_tableData(kEn, data, c->startDate.get());
    // One opening row, three transactions and one totals row. The row of 1 April at midnight is
    // out, while the one at 23:59:59 on 31 March is in.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(AccountStatementScreen::_columns(kEn), (QStringList{"#", "Date", "Credit", "Debit", "Balance", "Description"}));
    // The opening row has no number, takes the start of the filter as its date, and shows its
    // amount only under Balance.
    EXPECT_EQ(texts(rows.at(0)),
              (QStringList{"", "2024/03/01", money(0), money(0), money(90), "Opening Balance (2024/03/01)"}));
    // Numbering starts at the first transaction, and the balance carries on from the opening: 90 −
    // 40 = 50.
    EXPECT_EQ(texts(rows.at(1)), (QStringList{"1", "2024/03/05", money(40), money(0), money(50), "-"}));
    // A supplier credit is shown under Debit, since it raises the balance here: 50 + 200 = 250.
    EXPECT_EQ(texts(rows.at(2)), (QStringList{"2", "2024/03/10", money(0), money(200), money(250), "-"}));
    // A supplier debit is shown under Credit for the opposite reason: 250 − 60 = 190.
    EXPECT_EQ(texts(rows.at(3)), (QStringList{"3", "2024/03/31", money(60), money(0), money(190), "-"}));
    // The totals cover the listed transactions alone, 40 + 60 = 100 and 200. The opening 90 is in
    // neither column, and the balance cell stays blank.
    EXPECT_EQ(texts(rows.at(4)), (QStringList{"", "", money(100), money(200), "", "Total"}));
    // The screen's table draws the same rows, made as it asks for them.
    ASSERT_EVENTUALLY(screen->findChild<CustomReportMovementLowerSection *>("statementTableSection")
                      && screen->findChild<CustomReportMovementLowerSection *>("statementTableSection")->table()->table()->model()->totalRows() == 5);
    const CompactTableModel *shown = screen->findChild<CustomReportMovementLowerSection *>("statementTableSection")->table()->table()->model();
    // The model knows its count of five but stores no rows; rowData builds each one when asked, so
    // a reader of rows() would see an empty table.
    ASSERT_EQ(shown->rows().size(), 0);
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(texts(shown->rowData(i)), texts(rows.at(i))) << i;

    const QList<Report> cards = AccountStatementScreen::_summaryCards(kEn, data);
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(cards.at(3).title, "Total (Owed by you)");
    // The closing balance, opening included: 90 + 200 − 100 = 190.
    EXPECT_EQ(cards.at(3).value, money(190));
    EXPECT_EQ(cards.at(1).value, money(200)); // debit
    EXPECT_EQ(cards.at(2).value, money(100)); // credit

    // Closing the screen drops its controller.
    delete screen;
    EXPECT_EQ(registry.findTagged<AccountStatementController>("employee_E"), nullptr);
}

TEST_F(EmployeeStatementTest, CardsAndMobileLinesOfANegativeClosingAndOfACardPayment)
{
    AccountStatementData data;
    data.openingBalance = 0;
    // A single card payment of 75 with no description, which takes the balance from zero to −75.
    data.rows = {AccountStatementRow{QDateTime(QDate(2024, 3, 2), QTime(9, 0)), "", 0, 75, -75, true}};
    data.totalCredit = 75;
    data.closingBalance = -75;
    const QList<Report> cards = AccountStatementScreen::_summaryCards(kEn, data);
    // The sign moves into the title and the value is shown positive: −75 becomes 75 owed to the
    // employee. A balance of exactly zero keeps the "Owed by you" title.
    EXPECT_EQ(cards.at(3).title, "Total (Owed to you)");
    EXPECT_EQ(cards.at(3).value, money(75));
    EXPECT_EQ(AccountStatementScreen::_summaryCards(kEn, AccountStatementData::empty).at(3).title, "Total (Owed by you)");

    const QList<ReportCardData> mobile = AccountStatementScreen::_mobileCards(kEn, data);
    ASSERT_EQ(mobile.size(), 1);
    // The blank description turns into a dash, and a card payment gets the symbol in front of it
    // as well as a last field saying so.
    EXPECT_EQ(mobile.first().title, "💳 -");
    EXPECT_EQ(mobile.first().fields.last().value("label"), "Paid via Visa card");
    EXPECT_EQ(mobile.first().fields.last().value("value"), "Yes");
    EXPECT_EQ(mobile.first().accentColor, QColor::fromRgba(0xFF6FD195));
    // Without transactions: the opening and totals rows alone, no cards.
    const TableRows empty = AccountStatementScreen::_tableData(kEn, AccountStatementData::empty, std::nullopt);
    ASSERT_EQ(empty.size(), 2);
    // Without a start date the opening row shows a dash for its date, and its label leaves the
    // date out.
    EXPECT_EQ(texts(empty.first()), (QStringList{"", "-", money(0), money(0), money(0), "Opening Balance"}));
    EXPECT_TRUE(AccountStatementScreen::_mobileCards(kEn, AccountStatementData::empty).isEmpty());
}

TEST_F(EmployeeStatementTest, TheSpreadsheetTakesTheChosenColumnsAndThePdfAllSix)
{
    march();
    QWidget window;
    // The window owns the screen, so nothing is deleted by hand in this test.
    auto *screen = new AccountStatementScreen(AccountStatementEntityType::employee, "E", "Cashier", "U", &window);
    ASSERT_EVENTUALLY(!screen->controller()->isLoading.get());
    EXPECT_TRUE(screen->canExport());
    // Balance is left out of the selection, so the two exports must differ: five headers for the
    // spreadsheet, six for the PDF.
    screen->setSelectedColumns({"#", "Date", "Credit", "Debit", "Description"});
    awaitTask(screen->_handleExport("excel"));
    ASSERT_EQ(excelHeaders.size(), 1);
    EXPECT_EQ(excelHeaders.first(), (QStringList{"#", "Date", "Credit", "Debit", "Description"}));
    awaitTask(screen->_handleExport("pdf"));
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_EQ(pdfs.first().headers.size(), 6);
    EXPECT_EQ(pdfs.first().entityLine, "Employee Name: Cashier");
    EXPECT_EQ(pdfs.first().periodLine, "All time");
    // The five transactions since the beginning. The opening and totals rows that the on-screen
    // table adds are not among them, or the count would be 7.
    EXPECT_EQ(pdfs.first().rows.size(), 5);

    // The print line keeps Latin digits and the AM/PM marker in Arabic too.
    const AccountStatementInputs ar = AccountStatementScreen::_pdfInputs(
        AppLanguage::Arabic, AccountStatementData::empty, "Cashier", QDate(2024, 3, 1), std::nullopt,
        QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9)));
    EXPECT_EQ(ar.printDate, "2024/03/05");
    EXPECT_EQ(ar.printTime, "02:05:09 PM");
    EXPECT_EQ(ar.periodLine, "من تاريخ 2024/03/01 إلى تاريخ -");
}

TEST_F(EmployeeStatementTest, TheTeardownDropsAStatementStillRegistered)
{
    auto *screen = new AccountStatementScreen(AccountStatementEntityType::employee, "E", "Cashier", "U");
    // The guarded pointer turns null when the controller is destroyed, so the test can check for
    // that without touching freed memory.
    QPointer<AccountStatementController> c = screen->controller();
    ASSERT_TRUE(AccountStatementController::registeredTags().contains("employee_E"));
    // The controller is dropped while its screen still exists, so the screen's own destruction
    // afterwards has to cope with a controller that is already gone.
    AccountStatementController::dropRegistered(registry);
    EXPECT_TRUE(c.isNull());
    EXPECT_TRUE(AccountStatementController::registeredTags().isEmpty());
    delete screen; // its controller is gone already
}

TEST_F(EmployeeStatementTest, TheScreenSaysItListsTheTransactionsTheEmployeeRecorded)
{
    auto *screen = new AccountStatementScreen(AccountStatementEntityType::employee, "E", "Cashier", "U");
    auto *scope = screen->findChild<QLabel *>("statementScope");
    ASSERT_TRUE(scope);
    // The label follows the active language, while the next check asks for the English wording
    // directly.
    EXPECT_EQ(scope->text(), AccountStatementScreen::_scopeText(activeLanguage()));
    EXPECT_TRUE(AccountStatementScreen::_scopeText(kEn).contains("this employee recorded"));
    delete screen;
}

TEST_F(EmployeeStatementTest, TheFilterSwapsReversedDaysAndResetClearsThem)
{
    march();
    // Without the slide the dialog opens and closes at once, so the waits below depend on the
    // fetch and not on an animation.
    ModalLayer::slideDurationMs() = 0;
    QWidget window;
    window.resize(1280, 720);
    auto *layout = new QVBoxLayout(&window);
    auto *screen = new AccountStatementScreen(AccountStatementEntityType::employee, "E", "Cashier", "U", &window);
    layout->addWidget(screen);
    window.show();
    AccountStatementController *c = screen->controller();
    ASSERT_EVENTUALLY(!c->isLoading.get());
    screen->_openFilterDialog();
    QPushButton *apply = nullptr;
    ASSERT_EVENTUALLY((apply = window.findChild<QPushButton *>("filterApply")) != nullptr);
    // The fields hold plain text. The days are given in reverse, and the second one has spaces
    // around it that must be trimmed before it is read.
    screen->fromDateController.set("2024-03-31");
    screen->toDateController.set(" 2024-03-01 ");
    QTest::mouseClick(apply, Qt::LeftButton);
    // Waits for the swapped days and for the load to end, because the row count checked next
    // belongs to the new range.
    ASSERT_EVENTUALLY(c->startDate.get() == QDate(2024, 3, 1) && c->endDate.get() == QDate(2024, 3, 31) && !c->isLoading.get());
    EXPECT_EQ(c->data.get().rows.size(), 3);
    ASSERT_EVENTUALLY(window.findChild<QPushButton *>("filterApply") == nullptr); // closed after the fetch

    // The fields start from the controller's days; an unparsable one gives no bound.
    screen->_openFilterDialog();
    ASSERT_EVENTUALLY(window.findChild<QPushButton *>("filterApply") != nullptr);
    EXPECT_EQ(screen->fromDateController.get(), "2024-03-01");
    // The fields expect year-month-day, so this text gives no end at all, and the start stays at 1
    // March.
    screen->toDateController.set("31.03.2024");
    // Looked up again because the first dialog is closed and its button gone; the earlier pointer
    // must not be used here.
    QTest::mouseClick(window.findChild<QPushButton *>("filterApply"), Qt::LeftButton);
    ASSERT_EVENTUALLY(!c->endDate.get().has_value() && c->startDate.get() == QDate(2024, 3, 1) && !c->isLoading.get());
    ASSERT_EVENTUALLY(window.findChild<QPushButton *>("filterApply") == nullptr);

    screen->_openFilterDialog();
    QPushButton *reset = nullptr;
    ASSERT_EVENTUALLY((reset = window.findChild<QPushButton *>("filterReset")) != nullptr);
    QTest::mouseClick(reset, Qt::LeftButton);
    // Reset also loads again: without bounds the statement is back to the five rows of this
    // pharmacy.
    ASSERT_EVENTUALLY(!c->startDate.get() && !c->endDate.get() && c->data.get().rows.size() == 5);
}

// The employee list and the statement opened from it read one person's rows by the same two ids:
// the rows recorded under the employee id and under the user id alike, so that the statement closes
// on the balance the list shows.
TEST_F(EmployeeStatementTest, TheStatementClosesOnTheBalanceTheEmployeeListShows)
{
    march();
    // This row ties employee E to user U. Without it, the list could not bring the rows recorded
    // under the two ids together for one person.
    insertRow("employees", {{"id", "E"}, {"user_id", "U"}, {"type", "employee"}, {"is_active", 1}});
    insert("users", {{"id", "U"}, {"name", "Cashier"}});
    const QList<GeneralEmployeeReportModel> listed = awaitTask(ReportsService::getGeneralEmployeeReports());
    ASSERT_EQ(listed.size(), 1);
    const GeneralEmployeeReportModel &row = listed.first();
    EXPECT_EQ(row.employeeId, "E");
    EXPECT_EQ(row.userId, "U");
    // The ids come from the list's own row, as they do when a statement is opened from it. Passing
    // only one would lose the rows stored under the other: E has three of the five and U has two.
    const AccountStatementData data = awaitTask(ReportsService::getAccountStatement(row.employeeId, row.userId, std::nullopt, std::nullopt));
    EXPECT_EQ(data.rows.size(), 5);
    EXPECT_MONEY(data.closingBalance, 195); // 90 − 40 + 200 − 60 + 5
    // The list and the statement reach this figure by separate service calls, so a change to the
    // signs or the id matching in one has to be made in the other.
    EXPECT_MONEY(row.totalBalance, data.closingBalance);
}
