// The statement export: the spreadsheet and print rows, the PDF payload, and the one-export-at-a-
// time flag cleared on every path.

#include "controllers/reports/general_customer_report_controller.h"
#include "core/localization/app_localizations.h"
#include "support/language_scope.h"
#include "views/reports/screens/statement/party_statement_binding.h"
#include "views/reports/screens/statement/statement_texts.h"
#include "core/utils/bidi_safe_text.h"
#include "core/widgets/app_snack_bar.h"
#include "support/eventually.h"

#include <QCoroTask>
#include <QCoro/QCoroTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Runs the event loop until the export has ended and drops its result, so the tests judge an
// export by what the engine captured and by the controller's flag. An exception that escaped the
// task would be rethrown here.
template <typename T>
void run(QCoro::Task<T> task)
{
    QCoro::waitFor(std::move(task));
}

// The customer of 1–31 March 2024: 100 owed on 28 Feb ("Sale A"), paid 30 on 2 Mar ("Payment 1"),
// bought 50 less 5 on 10 Mar ("Sale B"); "Sale C" of 1 Apr lies after the period.
CustomerStatementData march()
{
    // The figures are written by hand and must agree with each other: 100 − 30 = 70 after the
    // payment, 70 + 45 = 115 after the sale, and 100 + 45 − 30 = 115 at the close.
    CustomerStatementData d;
    d.accountName = QStringLiteral("Huda");
    d.openingBalance = 100;
    CustomerStatementRowModel payment;
    payment.date = QDateTime(QDate(2024, 3, 2), QTime(9, 0));
    payment.description = QStringLiteral("Payment 1");
    payment.credit = 30;
    payment.running = 70;
    CustomerStatementRowModel sale;
    sale.date = QDateTime(QDate(2024, 3, 10), QTime(9, 0));
    sale.description = QStringLiteral("Sale B");
    sale.debit = 45;
    sale.running = 115;
    d.rows = {payment, sale};
    d.totalDebit = 45;
    d.totalCredit = 30;
    d.closingBalance = 115;
    return d;
}

// Holds what the engines were last handed. Nothing resets it between two exports of one test, so
// calls adds up over all three engines and a field keeps its old value until an engine overwrites
// it.
struct Captured {
    QString base;
    QStringList headers;
    QList<QStringList> rows;
    QStringList numberFormats;
    // Filled by the PDF engine alone, so an empty value means that no PDF was asked for.
    std::optional<StatementPdfPayload> payload;
    int calls = 0;
};

// Swaps the shared export engine for three recorders, so that exports run through the real binding
// but no file is written and nothing is printed.
class StatementExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy has to be taken before the first recorder is assigned, because TearDown puts it
        // back for the tests that follow.
        saved = _ExportPlumbing::engine();
        _ExportPlumbing::engine().excel = [this](QString base, QStringList headers, QList<QStringList> rows,
                                                 QStringList numberFormats) {
            ++captured.calls;
            captured.base = base;
            captured.headers = headers;
            captured.rows = rows;
            captured.numberFormats = numberFormats;
            return answer();
        };
        _ExportPlumbing::engine().pdf = [this](StatementPdfPayload payload) {
            ++captured.calls;
            captured.payload = payload;
            return answer();
        };
        // The print engine gets a title where the spreadsheet gets a file base; both land in base.
        _ExportPlumbing::engine().print = [this](QStringList headers, QList<QStringList> rows, QString title) {
            ++captured.calls;
            captured.headers = headers;
            captured.rows = rows;
            captured.base = title;
            return answer();
        };
    }
    void TearDown() override { _ExportPlumbing::engine() = saved; }

    // The common reply of the three engines. The delay comes first, so with both switches on the
    // failure would arrive only after the caller had been suspended.
    QCoro::Task<ExportResult> answer()
    {
        if (slowEngine) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(30);
            // Suspends the export here and hands control back to the test, which can then act
            // while the export is still under way.
            co_await timer;
        }
        if (throwInEngine)
            throw std::runtime_error("disk full");
        co_return reply;
    }

    // Fills the controller directly, without a query. The data is taken by value, so a test can
    // change its own copy and load it again.
    void load(CustomerStatementData data, PartyDateRange range)
    {
        controller.statementRange.set(range);
        controller.statementData.set(std::make_shared<const CustomerStatementData>(std::move(data)));
    }

    _ExportPlumbing::Engine saved;
    Captured captured;
    bool throwInEngine = false;
    bool slowEngine = false;
    ExportResult reply{true, false, std::nullopt};
    GeneralCustomerReportController controller;
    // Must stay declared after the controller: it is built from it, and members are destroyed in
    // reverse order, so the binding goes first.
    CustomerStatementBinding binding{controller};
    AppLocalizationsEn en;
};

PartyDateRange marchRange()
{
    return {QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 31), QTime(0, 0)), QStringLiteral("custom")};
}

} // namespace

TEST_F(StatementExportTest, SpreadsheetOfACustomerInEnglish)
{
    LanguageScope english(AppLanguage::English);
    load(march(), marchRange());
    run(binding.exportStatement(QStringLiteral("excel"), en));
    EXPECT_EQ(captured.base, QStringLiteral("customer_statement"));
    EXPECT_EQ(captured.headers, (QStringList{"Entry Number", "Date", "Description", "Debit", "Credit", "Balance"}));
    // The period line fills its first cell and pads the rest. Only movements are numbered, and a
    // side without an amount stays blank instead of showing 0.00.
    const QList<QStringList> expected{
        {"From Date 01/03/2024 To Date 31/03/2024", "", "", "", "", ""},
        {"", "", "Opening Balance (01/03/2024)", "", "", "100.00"},
        {"1", "02/03/2024", "Payment 1", "", "30.00", "70.00"},
        {"2", "10/03/2024", "Sale B", "45.00", "", "115.00"},
        {"", "", "Closing Balance", "45.00", "30.00", "115.00"},
    };
    EXPECT_EQ(captured.rows, expected);
    EXPECT_FALSE(controller.statementExporting.get());
}

TEST_F(StatementExportTest, DetailedWithNotesHasTwelveColumns)
{
    LanguageScope english(AppLanguage::English);
    CustomerStatementData data = march();
    // A single note on one row is enough to bring in the Note column for the whole sheet.
    data.rows[1].note = QStringLiteral("deliver");
    GeneralCustomerInvoiceItemModel item;
    item.itemName = QStringLiteral("Panadol");
    // The item agrees with its sale: 2 × 25 = 50, less 5, gives the row's debit of 45.
    item.packsQuantity = 2;
    item.unitPrice = 25;
    item.lineAmount = 50;
    item.discount = 5;
    data.rows[1].items = {item};
    data.rows[0].isVisa = true;
    load(data, PartyDateRange::allTime());
    controller.statementDetailed.set(true);
    run(binding.exportStatement(QStringLiteral("excel"), en));
    // Three leading columns, the note, five for the item (name, unit, quantity, price, amount),
    // then debit, credit and balance: 3 + 1 + 5 + 3 = 12.
    ASSERT_EQ(captured.headers.size(), 12);
    EXPECT_EQ(captured.headers[3], QStringLiteral("Note"));
    // The period line takes index 0, so the opening is row 1, the payment 2, the sale 3, its item
    // 4 and the closing 5.
    EXPECT_EQ(captured.rows[0][0], QStringLiteral("All time"));
    // The opening, two movements, one item line under its sale, the closing.
    ASSERT_EQ(captured.rows.size(), 6);
    for (const QStringList &r : captured.rows)
        EXPECT_EQ(r.size(), 12);
    // With no start date in the range, the label carries no date in brackets.
    EXPECT_EQ(captured.rows[1][2], QStringLiteral("Opening Balance"));
    EXPECT_EQ(captured.rows[2][2], QStringLiteral("Payment 1")); // no card sign in the sheet
    // The item shows its amount before discount, 50.00, in its own column. Debit, credit and
    // balance stay blank, since the sale's row above already carries the 45.
    EXPECT_EQ(captured.rows[4], (QStringList{"", "", "", "", "Panadol", "Box", "2", "25.00", "50.00", "", "", ""}));

    run(binding.exportStatement(QStringLiteral("pdf"), en));
    ASSERT_TRUE(captured.payload);
    const StatementPdfPayload &p = *captured.payload;
    EXPECT_TRUE(p.detailed);
    EXPECT_TRUE(p.hasNotes);
    EXPECT_EQ(p.title, QStringLiteral("Detailed Account Statement - Huda"));
    // The same payment has the card sign here, though the sheet left it out.
    EXPECT_EQ(p.rows[0].description, QStringLiteral("💳 Payment 1"));
    EXPECT_FALSE(p.rows[0].subtotal);
    // Only a row with items gets a subtotal; it leads from 50 over the discount of 5 to the net
    // 45.
    ASSERT_TRUE(p.rows[1].subtotal);
    EXPECT_EQ(p.rows[1].subtotal->discount, std::optional<QString>(QStringLiteral("5.00")));
    EXPECT_EQ(p.rows[1].subtotal->net, QStringLiteral("45.00"));
    EXPECT_EQ(p.labels.accountName, QStringLiteral("Customer Name"));
    // The placeholders travel unfilled in the payload, because page numbers are not known when it
    // is built.
    EXPECT_EQ(p.labels.page, QStringLiteral("Page {current} of {total}"));
    EXPECT_EQ(p.fileBase, QStringLiteral("customer_statement"));
}

TEST_F(StatementExportTest, ClosingSideAndASimplePdfWithoutItems)
{
    LanguageScope english(AppLanguage::English);
    CustomerStatementData data = march();
    GeneralCustomerInvoiceItemModel item;
    item.itemName = QStringLiteral("Panadol");
    // The item stays in the data while the detailed switch is left alone, which shows that the
    // switch, and not the presence of items, decides what the PDF carries.
    data.rows[1].items = {item};
    // Set apart from the rows, to show that side and amount follow the closing balance: −250
    // becomes a credit of 250.00, while closingBalance keeps its sign.
    data.closingBalance = -250;
    load(data, PartyDateRange::allTime());
    run(binding.exportStatement(QStringLiteral("pdf"), en));
    ASSERT_TRUE(captured.payload);
    EXPECT_EQ(captured.payload->closingSide, QStringLiteral("Credit balance"));
    EXPECT_EQ(captured.payload->closingAmount, QStringLiteral("250.00"));
    EXPECT_EQ(captured.payload->closingBalance, QStringLiteral("-250.00"));
    EXPECT_FALSE(captured.payload->closingIsDebit);
    for (const StatementPdfRow &r : captured.payload->rows) {
        EXPECT_TRUE(r.items.isEmpty());
        EXPECT_FALSE(r.subtotal);
    }
    // Zero falls on the debit side, so only a balance below zero reads as credit.
    data.closingBalance = 0;
    load(data, PartyDateRange::allTime());
    run(binding.exportStatement(QStringLiteral("pdf"), en));
    EXPECT_EQ(captured.payload->closingSide, QStringLiteral("Debit balance"));
}

TEST_F(StatementExportTest, TheFlagClearsOnEveryPathAndBlocksASecondExport)
{
    LanguageScope english(AppLanguage::English);
    load(march(), marchRange());
    int changes = 0;
    QObject::connect(&controller.statementExporting, &ObservableBase::changed, &controller, [&] { ++changes; });
    // A kind with no engine still passes through the flag, so it must be cleared there as well.
    run(binding.exportStatement(QStringLiteral("json"), en));
    EXPECT_EQ(captured.calls, 0);
    EXPECT_EQ(changes, 2); // set, then cleared
    EXPECT_FALSE(controller.statementExporting.get());

    throwInEngine = true;
    run(binding.exportStatement(QStringLiteral("excel"), en));
    // The recorder counts before the reply throws, hence one call. That run returns normally shows
    // that the export itself caught the exception.
    EXPECT_EQ(captured.calls, 1);
    EXPECT_FALSE(controller.statementExporting.get());

    // Plays an export already under way. The second one must reach no engine, so the count stays
    // at 1, and must leave the flag set, because it belongs to the first.
    controller.statementExporting.set(true);
    run(binding.exportStatement(QStringLiteral("excel"), en));
    EXPECT_EQ(captured.calls, 1);
    EXPECT_TRUE(controller.statementExporting.get());
}

TEST_F(StatementExportTest, PrintTitleCarriesThePeriod)
{
    LanguageScope english(AppLanguage::English);
    load(march(), marchRange());
    run(binding.exportStatement(QStringLiteral("print"), en));
    EXPECT_EQ(captured.base, QStringLiteral("Account Statement - Huda — From Date 01/03/2024 To Date 31/03/2024"));
    // The opening, two movements and the closing; the period stands in the title and takes no row
    // of its own.
    EXPECT_EQ(captured.rows.size(), 4);
}

TEST_F(StatementExportTest, TheFlagClearsWhenTheScreenWentAwayMeanwhile)
{
    LanguageScope english(AppLanguage::English);
    load(march(), marchRange());
    slowEngine = true;
    // Uses a binding of its own on the heap, so it can be destroyed in mid-export while the
    // controller lives on.
    auto gone = std::make_unique<CustomerStatementBinding>(controller);
    bool finished = false;
    QCoro::connect(gone->exportStatement(QStringLiteral("excel"), en), &controller, [&] { finished = true; });
    // The task runs at once up to its first suspension, so the flag is already set when the call
    // returns and the export is waiting on the engine's timer.
    EXPECT_TRUE(controller.statementExporting.get());
    // From here on the export may rely only on what outlives the binding; the flag it has to clear
    // sits in the controller.
    gone.reset();
    ASSERT_EVENTUALLY_WITHIN(finished, 2000);
    EXPECT_FALSE(controller.statementExporting.get());
}

TEST_F(StatementExportTest, SpreadsheetFiguresAreNumberColumns)
{
    LanguageScope english(AppLanguage::English);
    load(march(), marchRange());
    run(binding.exportStatement(QStringLiteral("excel"), en));
    const QString amount = ReportExportService::amountCellFormat;
    // Entry number, date and description stay text; debit, credit and balance are figures.
    EXPECT_EQ(captured.numberFormats, (QStringList{QString(), QString(), QString(), amount, amount, amount}));
    // Six text columns up to the unit, then the quantity with a format of its own, then five
    // amounts from the unit price to the balance.
    EXPECT_EQ(_ExportPlumbing::exportNumberFormats(true, true),
              (QStringList{QString(), QString(), QString(), QString(), QString(), QString(),
                           ReportExportService::quantityCellFormat, amount, amount, amount, amount, amount}));
    // Formats and headers are matched by position, so a column added to one list has to be added
    // to the other.
    EXPECT_EQ(_ExportPlumbing::exportNumberFormats(true, true).size(), _ExportPlumbing::exportHeaders(StatementTexts::of(en), true, true).size());
}

TEST_F(StatementExportTest, AWrittenFileIsAnnouncedAsSavedAndAFolderThatDoesNotOpenIsToldApart)
{
    LanguageScope english(AppLanguage::English);
    const AppSnackBar::Timing timing = AppSnackBar::timing();
    // The timing is shared by the whole class, so the value saved above is put back after the last
    // case.
    AppSnackBar::setTiming({60000, 0, 60000});
    QWidget host;
    host.resize(800, 600);
    host.show();
    load(march(), marchRange());
    const QString path = QStringLiteral("/home/pharmacist/Documents/customer_statement.pdf");
    // The title names the file without its folder and wraps it as isolatedText does, so the
    // expected key has to be built with the same call.
    const QString saved = QStringLiteral("File saved: ") + isolatedText(QStringLiteral("customer_statement.pdf"));
    // A folder that did not open still counts as a success with the same title, and the message
    // then gives the folder instead of the reason. A failed write puts its reason in the title and
    // has no message.
    const struct {
        const char *name;
        ExportResult reply;
        AppSnackBarType type;
        QString title;
        std::optional<QString> message;
    } cases[] = {
        {"opened", ExportResult{true, false, std::nullopt, path}, AppSnackBarType::success, saved, std::nullopt},
        {"folder did not open", ExportResult{true, false, std::nullopt, path, QStringLiteral("No file manager could be opened.")},
         AppSnackBarType::success, saved,
         QStringLiteral("The folder could not be opened. The file is in: ") + isolatedText(QStringLiteral("/home/pharmacist/Documents"))},
        {"nothing written", ExportResult{false, false, QStringLiteral("disk full")}, AppSnackBarType::danger,
         QStringLiteral("Export failed: disk full"), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The engine copies the reply when it answers, so it has to be in place before the export
        // starts.
        reply = c.reply;
        run(binding.exportStatement(QStringLiteral("pdf"), en, &host));
        // The key is made from type, title and message, which differ in each case, so a message
        // left over from the case before cannot satisfy the wait.
        const QString expected = AppSnackBar::keyFor(c.type, c.title, c.message);
        ASSERT_EVENTUALLY(AppSnackBar::currentKey() == expected);
    }
    AppSnackBar::setTiming(timing);
}
