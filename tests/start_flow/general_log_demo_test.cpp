// The demo manager opens the cashbox movements from the cash box's history button, sees the seeded
// movements and opens their sources: a payment, an expense, a count and a transfer.
#include "core/routers/navigation_routes.h"
#include "core/utils/detach.h"
#include "services/money/money_db.h"
#include "start_fixture.h"
#include "views/financial_department/screens/cashbox/cashbox_screen.h"
#include "views/financial_department/screens/general_log/general_log_screen.h"
#include "views/financial_department/screens/general_log/ledger_movement_detail.h"
#include "views/payment/widgets/payment_details_sheet.h"
#include "core/widgets/modal_layer.h"

#include <syncdb/sync_client.h>

#include "crypto.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>

namespace {
// Opens the movements from the cash box's history button, then goes from single ledger rows to the
// detail sheet of their source. Six rows are addressed by seed key and checked by sheet title; an
// expense and a debt collection are picked from the loaded log and followed one step further, to
// the expense and payment views. The log screen stays open as the parent of every sheet, and each
// sheet must be gone before the next is opened, because the lookups take the first match in the
// window.
class GeneralLogDemo : public StartFlowTest {};

QCoro::Task<void> openRoute(QString route)
{
    co_await NavigationRoutes::jumpByRouteName(route, {});
}

// Gives the id the seeded row carries, so that the test can name rows by readable keys instead of
// ids.
QString stable(const std::string &key)
{
    return QString::fromStdString(standin::stableUuid(key));
}
} // namespace

TEST_F(GeneralLogDemo, HistoryButtonOpensTheMovementsAndTheirSources)
{
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;
    // Serves twice: its arrival in the local database marks the ledger as synced, and later it
    // must appear in the log.
    const QString direct = stable("ledger:demo:direct:1");
    const auto hasRow = [&direct] {
        bool found = false;
        // The id is passed as a parameter and so copied into the coroutine frame; waitFor keeps
        // found alive until the query ends.
        QCoro::waitFor([](QString id, bool *found) -> QCoro::Task<void> {
            QVariantList params;
            params << id;
            const syncdb::Rows r = co_await PowerSyncManager::execute("SELECT id FROM ledger_entries WHERE id = ?", params);
            *found = !r.isEmpty();
        }(direct, &found));
        return found;
    };
    ASSERT_EVENTUALLY_WITHIN(hasRow(), 30'000);

    startDetached(openRoute("/cashbox_screen"));
    ASSERT_EVENTUALLY(find<CashboxScreen>("CashboxScreen") != nullptr);
    ASSERT_EVENTUALLY(window.findChild<QWidget *>("cashbox_history") != nullptr);
    click(window.findChild<QWidget *>("cashbox_history"));
    ASSERT_EVENTUALLY(find<GeneralLogScreen>("GeneralLogScreen") != nullptr);
    auto *log = find<GeneralLogScreen>("GeneralLogScreen");
    ASSERT_EVENTUALLY(!log->loading());
    // Lifts the date limit, so that seeded movements of any age are listed.
    log->selectPreset(_DatePreset::all);
    // The size is polled together with loading, since a finished load alone would also be true of
    // a shorter list.
    ASSERT_EVENTUALLY(!log->loading() && log->entries().size() > 100);
    QStringList ids;
    for (const _LogEntry &e : log->entries())
        ids << e.id;
    EXPECT_TRUE(ids.contains(direct));

    // Each kind of source opens its detail; the payment leads on to the payment sheet.
    struct Case {
        std::string ledgerKey;
        QString title;
    };
    // The first row expects the bare heading with no kind after it. The reversal row expects a
    // cash count, so the title names the source and not the sort of entry.
    const Case cases[] = {{"ledger:demo:direct:1", "المصدر"},
                          {"ledger:demo:transfer:deposit:out", "المصدر · تحويل بين المحافظ"},
                          {"ledger:demo:reversal:1", "المصدر · جرد صندوق"},
                          {"ledger:demo:loan_take:1", "المصدر · قرض"},
                          {"ledger:demo:employee_advance:1", "المصدر · سلفة موظف"},
                          {"ledger:demo:capital_contribution:1", "المصدر · مساهمة شريك"}};
    for (const Case &c : cases) {
        // Names the seed key in any failure, as all cases run through the same lines.
        SCOPED_TRACE(c.ledgerKey);
        startDetached(showLedgerMovementDetail(log, stable(c.ledgerKey)));
        ASSERT_EVENTUALLY(window.findChild<_LedgerMovementSheet *>() != nullptr);
        auto *title = window.findChild<QLabel *>("movementSourceCard_title");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), c.title);
        ModalLayer::close(window.findChild<_LedgerMovementSheet *>());
        // Without this wait the next round could find the old sheet and compare its title with the
        // wrong case.
        ASSERT_EVENTUALLY(window.findChild<_LedgerMovementSheet *>() == nullptr);
    }

    // An expense row: the expense opens read-only in place of the detail.
    QString expenseRow;
    // Any expense row will do, so the first one in the log is taken.
    for (const _LogEntry &e : log->entries())
        if (e.kind == "expense") {
            expenseRow = e.id;
            break;
        }
    ASSERT_FALSE(expenseRow.isEmpty());
    startDetached(showLedgerMovementDetail(log, expenseRow));
    // The button's object name contains its Arabic label, so a change of the label breaks this
    // lookup too.
    ASSERT_EVENTUALLY(window.findChild<QPushButton *>("movementAction_عرض المصروف") != nullptr);
    EXPECT_EQ(window.findChild<QLabel *>("movementSourceCard_title")->text(), "المصدر · مصروف");
    window.findChild<QPushButton *>("movementAction_عرض المصروف")->click();
    ASSERT_EVENTUALLY(window.findChild<_LedgerMovementSheet *>() == nullptr && window.findChild<QWidget *>("expenseDetailsName") != nullptr);
    // The missing edit control is what shows the expense to be read-only.
    EXPECT_EQ(window.findChild<QWidget *>("expenseDetailsEdit"), nullptr);
    // The view is closed through a widget inside it, and that widget's disappearance then shows
    // that the view is gone.
    ModalLayer::close(window.findChild<QWidget *>("expenseDetailsName"));
    ASSERT_EVENTUALLY(window.findChild<QWidget *>("expenseDetailsName") == nullptr);

    QString paymentRow;
    // A source is required here, because the next step needs the button that leads to the payment.
    for (const _LogEntry &e : log->entries())
        if (e.kind == "debt_collection" && e.hasSource) {
            paymentRow = e.id;
            break;
        }
    ASSERT_FALSE(paymentRow.isEmpty());
    startDetached(showLedgerMovementDetail(log, paymentRow));
    ASSERT_EVENTUALLY(window.findChild<QPushButton *>("movementAction_عرض الدفعة") != nullptr);
    window.findChild<QPushButton *>("movementAction_عرض الدفعة")->click();
    ASSERT_EVENTUALLY(window.findChild<_PaymentDetailsSheet *>() != nullptr);
    // Checked without waiting: by the time the payment sheet stands, it must have replaced the
    // detail, not been stacked on it.
    EXPECT_EQ(window.findChild<_LedgerMovementSheet *>(), nullptr);
    ModalLayer::close(window.findChild<_PaymentDetailsSheet *>());
    ASSERT_EVENTUALLY(window.findChild<_PaymentDetailsSheet *>() == nullptr);
    if (client)
        client->disconnect();
}
