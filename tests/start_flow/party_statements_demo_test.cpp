// The demo manager's party statements after the first download: each supplier's balance in the
// general report and each statement's closing balance match the balance the party screens show; the
// seeded notes and invoice lines are on the statements; the cashier's employee statement lists every
// row the cashier recorded in the pharmacy.
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "models/reports/party_statement.h"
#include "services/money/transactions_service.h"
#include "support/eventually.h"
#include "services/reports_service.h"
#include "start_fixture.h"
#include "views/reports/screens/statement/party_statement_screen.h"
#include "views/reports/screens/statement/widgets/statement_detailed_table.h"
#include "support/await_task.h"

#include <syncdb/sync_client.h>

#include "crypto.h"

#include <cmath>

namespace {
class PartyStatementsDemo : public StartFlowTest {};

QString seeded(const std::string &name)
{
    return QString::fromStdString(standin::stableUuid(name));
}

template <typename Data>
QStringList notesOf(const Data &data)
{
    QStringList notes;
    for (const auto &row : data.rows)
        if (!row.note.isEmpty())
            notes << row.note;
    return notes;
}

template <typename Data>
int rowsWithItems(const Data &data)
{
    int n = 0;
    for (const auto &row : data.rows)
        n += row.items.isEmpty() ? 0 : 1;
    return n;
}
} // namespace

TEST_F(PartyStatementsDemo, StatementsAgreeWithThePartyBalancesAndCarryTheSeededNotesAndLines)
{
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;
    const QString org = registry->get<AuthService>().getCurrentRole()->organization->id.value_or(QString());

    const QList<SupplierListItemModel> suppliers =
        awaitTask(ReportsService::getAllSuppliersWithTotals(QDate(2000, 1, 1), QDate::currentDate()));
    ASSERT_GE(suppliers.size(), 9);
    for (const SupplierListItemModel &s : suppliers) {
        const double screen = awaitTask(TransactionsService::getSupplierBalance(s.supplierId, org));
        EXPECT_LT(std::fabs(s.balance - screen), 0.005) << s.supplierName.toStdString();
        const SupplierStatementData all = awaitTask(ReportsService::getSupplierStatement(s.supplierId, s.supplierName, {}, {}, false));
        EXPECT_LT(std::fabs(all.closingBalance - screen), 0.005) << s.supplierName.toStdString();
    }

    const QString customer = seeded("customer:2");
    const CustomerStatementData statement = awaitTask(ReportsService::getCustomerStatement(customer, "C3", {}, {}, true));
    EXPECT_LT(std::fabs(statement.closingBalance - awaitTask(TransactionsService::getCustomerBalance(customer, org))), 0.005);
    const QStringList customerNotes = notesOf(statement);
    // The payment on account written a second before its ledger row keeps its note.
    EXPECT_TRUE(customerNotes.contains(QStringLiteral(u"دفعة على الحساب من الابن")));
    EXPECT_TRUE(customerNotes.contains("Paid at the counter"));
    EXPECT_GT(rowsWithItems(statement), 0);
    // One of the customer's payments was made by card.
    EXPECT_TRUE(std::any_of(statement.rows.begin(), statement.rows.end(), [](const auto &r) { return r.isVisa; }));

    const SupplierStatementData nour = awaitTask(ReportsService::getSupplierStatement(seeded("supplier:4"), "Nour", {}, {}, true));
    EXPECT_TRUE(notesOf(nour).contains(QStringLiteral(u"دفعة نقدية مع المندوب")));
    const SupplierStatementData amal = awaitTask(ReportsService::getSupplierStatement(seeded("supplier:3"), "Amal", {}, {}, true));
    EXPECT_TRUE(notesOf(amal).contains(QStringLiteral(u"وصلت البضاعة ناقصة كرتونة واحدة")));
    EXPECT_GT(rowsWithItems(amal), 0);
    // The two invoices under one number are found by the second they were written in; the return too.
    const SupplierStatementData gulf = awaitTask(ReportsService::getSupplierStatement(seeded("supplier:5"), "Gulf", {}, {}, true));
    int shared = 0;
    for (const SupplierStatementRowModel &row : gulf.rows)
        if (row.description == "PO-2001" && !row.items.isEmpty())
            ++shared;
    EXPECT_EQ(shared, 2);

    // Every row the cashier recorded in this pharmacy, and nothing else.
    const QString cashier = seeded("employee:" + standin::stableUuid("user:employee"));
    const AccountStatementData recorded = awaitTask(ReportsService::getAccountStatement(cashier, QString(), {}, {}));
    const QVariantList params{org, cashier};
    const syncdb::Rows counted = awaitTask(PowerSyncManager::db().getAll(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM customer_transactions WHERE organization_id = ?1 AND employee_id = ?2 "
                       "AND deleted_at IS NULL) AS customers, (SELECT COUNT(*) FROM supplier_transactions "
                       "WHERE organization_id = ?1 AND employee_id = ?2 AND deleted_at IS NULL) AS suppliers"),
        params));
    const int customerRows = counted.first().value("customers").toInt();
    const int supplierRows = counted.first().value("suppliers").toInt();
    EXPECT_GT(customerRows, 0);
    EXPECT_GE(supplierRows, 4);
    EXPECT_EQ(recorded.rows.size(), customerRows + supplierRows);
}

TEST_F(PartyStatementsDemo, ADemoCustomersStatementOpensWithItsCardPaymentAndInvoiceLines)
{
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;
    activeLanguageObs().set(AppLanguage::English);
    auto *screen = PartyStatementScreen::customer(seeded("customer:2"), QStringLiteral("C3"));
    screen->resize(1280, 700);
    screen->show();
    ASSERT_EVENTUALLY_WITHIN(screen->table() != nullptr, 10000);
    StatementTableFrame *table = screen->table();
    bool card = false;
    for (int i = 1; i < table->itemCount(); ++i)
        card = card || table->lineTexts(i).description.startsWith(QStringLiteral("💳 "));
    EXPECT_TRUE(card);
    screen->tapToggle(true);
    ASSERT_EVENTUALLY_WITHIN(screen->table() && screen->table()->objectName() == "statement_detailed_table" &&
                                 !static_cast<StatementDetailedTable *>(screen->table())->extents().isEmpty(), 10000);
    const auto *detailed = static_cast<StatementDetailedTable *>(screen->table());
    ASSERT_EVENTUALLY_WITHIN(std::any_of(detailed->extents().begin(), detailed->extents().end(),
                                         [](double h) { return h > 40; }), 10000);
    delete screen;
}

// In English every demo customer's statement words what the program wrote in English: no movement
// carries an opening note, and none begins with an Arabic word (a sale, a payment, a return, an
// opening balance all read in the language shown; what a person typed after them may stay as typed).
TEST_F(PartyStatementsDemo, InEnglishEveryCustomersStatementWordsItsMovementsInEnglish)
{
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;
    const QString org = registry->get<AuthService>().getCurrentRole()->organization->id.value_or(QString());
    const QVariantList params{org};
    const syncdb::Rows customers = awaitTask(PowerSyncManager::db().getAll(
        QStringLiteral("SELECT DISTINCT customer_id FROM customer_transactions WHERE organization_id = ? AND deleted_at IS NULL"),
        params));
    ASSERT_GT(customers.size(), 5);
    const AppLanguage before = activeLanguage();
    activeLanguageObs().set(AppLanguage::English);
    QStringList wrong;
    int rows = 0;
    for (const syncdb::Row &c : customers) {
        const QString id = c.value("customer_id").toString();
        const CustomerStatementData data = awaitTask(ReportsService::getCustomerStatement(id, "C", {}, {}, false));
        const PartyStatement statement = PartyStatement::fromCustomer(data, AppLocalizations::forActiveLanguage());
        for (const PartyStatementRow &row : statement.rows) {
            ++rows;
            const QChar first = row.description.isEmpty() ? QChar() : row.description.front();
            const bool arabic = first.script() == QChar::Script_Arabic;
            if (arabic || row.description.contains(QLatin1Char('[')))
                wrong << row.description;
        }
    }
    activeLanguageObs().set(before);
    EXPECT_GT(rows, 50);
    wrong.removeDuplicates();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(" | ").toStdString();
}
