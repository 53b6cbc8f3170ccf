// The payment labels, the payment details sheet, the refund screen and the refund write.

#include "payments_fixture.h"

#include "core/localization/app_language.h"
#include "core/routers/navigation_routes.h"
#include "core/utils/detach.h"
#include "core/widgets/modal_layer.h"
#include "support/eventually.h"
#include "support/page_stack_window.h"
#include "views/payment/screens/refund_screen.h"
#include "views/payment/widgets/payment_details_sheet.h"
#include "views/shell/desktop_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Switches the global language for one scope and puts the old one back on destruction, which also
// happens when an ASSERT leaves the test early. The initializer reads the current language before
// the constructor body changes it, so `before` holds the caller's value.
struct English {
    English() : before(activeLanguage()) { activeLanguageObs().set(AppLanguage::English); }
    ~English() { activeLanguageObs().set(before); }
    AppLanguage before;
};

QString text(QWidget *root, const QString &name)
{
    auto *l = root->findChild<QLabel *>(name);
    return l ? l->text() : QStringLiteral("<none>");
}
} // namespace

TEST(PaymentLabels, MethodDirectionSourceAndDate)
{
    English en;
    // Matching ignores case and folds aliases together: "check" and "Bank_Check" share one label,
    // as do "bank" and "BANK_TRANSFER". A type outside these, such as "Wire", comes back as it was
    // given.
    const std::pair<const char *, const char *> types[] = {{"cash", "monetary"}, {"CASH", "monetary"}, {"check", "Check"},
                                                           {"Bank_Check", "Check"}, {"bank", "Bank"}, {"BANK_TRANSFER", "Bank"},
                                                           {"Wire", "Wire"}};
    for (const auto &[type, label] : types)
        EXPECT_EQ(paymentTypeArabic(type), label) << type;

    Payment p;
    // No data, an empty string, a null direction, broken JSON and a JSON array all end as
    // "unknown". Only an object with a text direction passes its value through.
    const std::pair<std::optional<QString>, const char *> checks[] = {
        {std::nullopt, "unknown"}, {QString(), "unknown"}, {QString("{\"check_direction\":\"outgoing\"}"), "outgoing"},
        {QString("{\"check_direction\":null}"), "unknown"}, {QString("not json"), "unknown"}, {QString("[1]"), "unknown"}};
    for (const auto &[data, direction] : checks) {
        p.bankCheckData = data;
        EXPECT_EQ(paymentCheckDirection(p), direction) << data.value_or("<none>").toStdString();
    }
    EXPECT_EQ(paymentCheckDirectionArabic("incoming"), "Incoming");
    EXPECT_EQ(paymentCheckDirectionArabic("outgoing"), "Issued");
    // The label function has its own fallback: a direction it does not know becomes "undefined"
    // and is not echoed.
    EXPECT_EQ(paymentCheckDirectionArabic("sideways"), "undefined");

    EXPECT_EQ(paymentSourceLabel(p), "Direct payment (no sale invoice)");
    p.orderId = QString("o1");
    EXPECT_EQ(paymentSourceLabel(p), "From a sale invoice (POS)");
    // This optional holds a value, an empty string, and must still count as having no sale
    // invoice. Testing only has_value() would get this case wrong.
    p.orderId = QString();
    EXPECT_FALSE(paymentHasSaleInvoice(p));
    EXPECT_FALSE(paymentIsRefund(p));
    // The parent id alone makes a payment a refund; no direction was set on p.
    p.parentId = QString("p0");
    EXPECT_TRUE(paymentIsRefund(p));
    EXPECT_EQ(formatPaymentDate(QDateTime(QDate(2025, 3, 7), QTime(9, 5))), "2025-03-07 09:05");

    // Flags come back as text in the form they were stored: true gives "true", 1 gives "1" and 0
    // gives "0". Callers must therefore accept more than one spelling of a set flag.
    const std::pair<const char *, const char *> bank[] = {
        {"{\"is_visa\":true,\"transfer_bank\":\" Arab \"}", "true"},
        {"\"{\\\"is_visa\\\":1}\"", "1"}, // encoded twice
        {"{\"is_visa\":\"1\"}", "1"},
        {"{\"is_visa\":0}", "0"},
    };
    for (const auto &[data, visa] : bank)
        EXPECT_EQ(_PaymentDetailsSheet::_decodeBankTransferData(QString(data)).value("is_visa"), visa) << data;
    // Text that is not JSON gives an empty map and no exception.
    EXPECT_TRUE(_PaymentDetailsSheet::_decodeBankTransferData(QString("oops")).isEmpty());
}

TEST(RefundValidator, Cases)
{
    English en;
    // The net amount is 100 - 10 = 90. An input of 90 is still allowed, 90.01 is refused, and the
    // message prints the limit with two decimals. A nullptr message marks an accepted input.
    const std::pair<const char *, const char *> cases[] = {
        {"", "Please enter the payout amount"}, {"abc", "Please enter a valid amount"}, {"0", "Please enter a valid amount"},
        {"-5", "Please enter a valid amount"},  {"90", nullptr},                          {"89.99", nullptr},
        {"90.01", "The amount cannot be greater than 90.00"},
    };
    for (const auto &[input, message] : cases) {
        const std::optional<QString> result = RefundScreen::validateAmount(input, 100 - 10);
        // The null pointer is mapped to nullopt by hand, because a QString built from it would be
        // a present, empty message and not the absence of one.
        EXPECT_EQ(result, message ? std::optional<QString>(message) : std::nullopt) << input;
    }
    // 0.1 + 0.2 in doubles is above 0.3: the net itself still passes.
    EXPECT_EQ(RefundScreen::validateAmount("0.3", 0.1 + 0.2), std::nullopt);
    EXPECT_EQ(RefundScreen::_getDirectionArabic("RETURN"), "Return");
    // An unknown direction is returned unchanged here, unlike paymentCheckDirectionArabic, which
    // replaces it with "undefined".
    EXPECT_EQ(RefundScreen::_getDirectionArabic("sideways"), "sideways");
    EXPECT_EQ(RefundScreen::_getPaymentTypeArabic("bank_transfer"), "Bank");
}

// Adds a shown window with a page stack to the seeded database, so sheets and screens opened by
// the code under test can be found as children of `window`.
class PaymentViewsTest : public PaymentsTest {
protected:
    QWidget window;
    void SetUp() override
    {
        PaymentsTest::SetUp();
        // With no slide time, opening and closing a sheet does not have to wait for an animation.
        ModalLayer::slideDurationMs() = 0;
        // Fixes the layout choice to the non-desktop one whatever the window size. It is global
        // state, so TearDown resets it.
        DesktopPageScaffold::desktopForTests() = false;
        MoneyDb::organizationForTests = [] { return std::optional<QString>(kOrg); };
        showPageStackWindow(window);
        window.resize(900, 720);
    }
    void TearDown() override
    {
        DesktopPageScaffold::desktopForTests().reset();
        PaymentsTest::TearDown();
    }
    // Starts the opening coroutine detached and then runs the event loop for at most 200 rounds
    // until a sheet appears. It returns null if none did, so callers assert first. A sheet that is
    // still open would end the loop at once and be returned in place of the new one, which is why
    // tests call closeSheet between two openings.
    _PaymentDetailsSheet *openSheet(const QString &id)
    {
        startDetached(showPaymentDetailsForPaymentId(&window, id));
        for (int i = 0; i < 200 && !window.findChild<_PaymentDetailsSheet *>(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(2);
        }
        return window.findChild<_PaymentDetailsSheet *>();
    }
    // Does nothing if no sheet is open, and otherwise waits until the widget is really gone. The
    // ASSERT only leaves this helper, not the calling test.
    void closeSheet()
    {
        if (auto *s = window.findChild<_PaymentDetailsSheet *>())
            ModalLayer::close(s);
        ASSERT_EVENTUALLY(window.findChild<_PaymentDetailsSheet *>() == nullptr);
    }
};

TEST_F(PaymentViewsTest, SheetForARefundAPaymentWithDiscountAndBankData)
{
    English en;
    PaymentInsert bankPay = customerCash(100);
    bankPay.discount = 10;
    bankPay.paymentType = "BANK_TRANSFER";
    bankPay.supplierId = kSupplier;
    // The JSON is encoded twice and the flag is the text "1", yet the Visa chip must appear. The
    // object has no transfer_date, which the sheet shows as a dash.
    bankPay.bankTransferData = QString("\"{\\\"is_visa\\\":\\\"1\\\",\\\"transfer_bank\\\":\\\"Arab Bank\\\"}\"");
    const Payment paid = write(bankPay);

    auto *sheet = openSheet(paid.id);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(text(sheet, "paymentNetAmount"), "90.00");
    EXPECT_EQ(text(sheet, "paymentGross"), "100.00");
    EXPECT_EQ(text(sheet, "paymentDiscount"), "10.00");
    EXPECT_EQ(text(sheet, "paymentMethodBadge"), "Bank");
    EXPECT_EQ(text(sheet, "paymentCustomer"), "Mona");
    EXPECT_EQ(text(sheet, "paymentSupplier"), "Pharma Co");
    EXPECT_NE(sheet->findChild<QLabel *>("paymentVisaChip"), nullptr);
    EXPECT_EQ(text(sheet, "paymentTransferDate"), "—");
    EXPECT_EQ(text(sheet, "paymentSource"), "Direct payment (no sale invoice)");
    // The payment has no order id, so neither the invoice number nor the button that opens the
    // invoice is created.
    EXPECT_EQ(sheet->findChild<QLabel *>("paymentInvoiceNumber"), nullptr);
    EXPECT_EQ(sheet->findChild<QPushButton *>("paymentOpenInvoice"), nullptr);
    ASSERT_NE(sheet->findChild<QPushButton *>("paymentCreateRefund"), nullptr);

    // The refund action closes the sheet and opens the refund screen for this payment.
    sheet->findChild<QPushButton *>("paymentCreateRefund")->click();
    ASSERT_EVENTUALLY(window.findChild<RefundScreen *>() != nullptr);
    auto *screen = window.findChild<RefundScreen *>();
    // Waits for the loaded state and the customer's name together. The payment carries a supplier
    // as well, but the refund screen shows only the customer when both are set.
    ASSERT_EVENTUALLY(!screen->loading() && window.findChild<QLabel *>("refundSupplier") == nullptr &&
                      text(&window, "refundCustomer") == "Mona");
    // The field starts with the net amount, 100 - 10, and not with the gross one.
    EXPECT_EQ(window.findChild<QLineEdit *>("refundAmountField")->text(), "90.00");
    EXPECT_EQ(text(&window, "refundNet"), "90.00");
    EXPECT_EQ(text(&window, "refundType"), "Bank");
    AppNavigator::pop();

    // A refund without invoice: the Return badge, the refunded id, no action area at all.
    const Payment refund = awaitTask([&]() -> QCoro::Task<Payment> {
        // The transaction body returns nothing, so the new payment leaves it through this shared
        // pointer.
        auto out = std::make_shared<Payment>();
        const QString id = paid.id;
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [out, id](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            *out = co_await PaymentsService::createRefund(std::nullopt, id, tx, 90);
        };
        // `body` is a named local because a lambda coroutine reads its captures from the closure
        // itself. The closure has to live until this await is over, or `out` and `id` would dangle
        // after the first suspension.
        co_await PowerSyncManager::db().writeTransaction(body);
        co_return *out;
    }());
    sheet = openSheet(refund.id);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(text(sheet, "paymentKindBadge"), QString("↶ Return"));
    EXPECT_EQ(text(sheet, "paymentParent"), paid.id.left(8)); // the paid one, by the short form of its id
    EXPECT_EQ(sheet->findChild<QPushButton *>("paymentCreateRefund"), nullptr);
    closeSheet();

    // A soft-deleted payment shows nothing.
    exec("UPDATE payments SET deleted_at = '2025-01-01T00:00:00.000' WHERE id = ?", {paid.id});
    // Awaited directly, since no sheet is expected. openSheet would first use up its 200 rounds.
    awaitTask(showPaymentDetailsForPaymentId(&window, paid.id));
    EXPECT_EQ(window.findChild<_PaymentDetailsSheet *>(), nullptr);
}

TEST_F(PaymentViewsTest, CashAndChequeRows)
{
    English en;
    PaymentInsert cash = customerCash(50);
    // The discount row comes from the cash JSON, not from the payment's discount column, which is
    // not set here. The value 2.5 is shown as "2.5", without padding to two decimals.
    cash.cashData = QString("{\"amount\":50,\"discount\":2.5}");
    auto *sheet = openSheet(write(cash).id);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(text(sheet, "paymentCashDiscount"), "2.5");
    closeSheet();
    // A discount of 0.0 leaves the row out altogether.
    cash.cashData = QString("{\"amount\":50,\"discount\":0.0}");
    // This test adds no orders row with this id, so the sheet falls back to the id. Its 7
    // characters fit in the 8 of the short form and appear whole.
    cash.orderId = QString("order-1");
    sheet = openSheet(write(cash).id);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel *>("paymentCashDiscount"), nullptr);
    // With a sale invoice: its number and the invoice action.
    EXPECT_EQ(text(sheet, "paymentInvoiceNumber"), "order-1");
    EXPECT_NE(sheet->findChild<QPushButton *>("paymentOpenInvoice"), nullptr);
    closeSheet();

    PaymentInsert cheque = customerCash(70);
    cheque.paymentType = "check";
    cheque.bankCheckData = QString("{\"check_number\":\"C-9\",\"check_direction\":\"outgoing\"}");
    sheet = openSheet(write(cheque).id);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(text(sheet, "paymentCheckNumber"), "C-9");
    EXPECT_EQ(text(sheet, "paymentCheckDirection"), "Issued");
    closeSheet();
    // Without a direction key the sheet drops the label, rather than showing the "undefined"
    // fallback.
    cheque.bankCheckData = QString("{\"check_number\":\"C-10\"}");
    sheet = openSheet(write(cheque).id);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel *>("paymentCheckDirection"), nullptr);
}

TEST_F(PaymentViewsTest, TheSheetNamesReceiptAndInvoiceByTheShortFormOfTheirIds)
{
    English en;
    PaymentInsert cash = customerCash(50);
    cash.orderId = QString("8f98c424-a348-5e50-8afa-e3634408dc32");
    const Payment paid = write(cash);
    auto *sheet = openSheet(paid.id);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(text(sheet, "paymentInvoiceNumber"), "8f98c424");
    EXPECT_EQ(text(sheet, "paymentReceipt"), paid.id.left(8).toLower());
    // Guards the line above: with ids of 8 characters or fewer, the comparison with left(8) would
    // pass without any shortening.
    EXPECT_LT(text(sheet, "paymentReceipt").size(), paid.id.size());
    closeSheet();
}

// A payment taken with a sale names the sale by the pharmacy's running number, as the billing
// history does; a sale the pharmacy's rows do not hold keeps its id's short form (above).
TEST_F(PaymentViewsTest, TheSheetNamesTheSaleByItsRunningNumber)
{
    English en;
    // The ids differ within their first 8 characters. The fallback would show "0b000000", so "2"
    // can only come from the numbering.
    const QString first = "0a000000-0000-4000-8000-000000000001", second = "0b000000-0000-4000-8000-000000000002";
    exec("INSERT INTO orders (id, organization_id, type, total, created_at) VALUES (?, ?, 'purchase', 10, '2026-01-01T09:00:00.000')",
         {first, kOrg});
    // Created a day after the first order, which makes it number 2 of this pharmacy.
    exec("INSERT INTO orders (id, organization_id, type, total, created_at) VALUES (?, ?, 'purchase', 50, '2026-01-02T09:00:00.000')",
         {second, kOrg});
    PaymentInsert cash = customerCash(50);
    cash.orderId = second;
    auto *sheet = openSheet(write(cash).id);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(text(sheet, "paymentInvoiceNumber"), "2");
    closeSheet();
}

TEST_F(PaymentViewsTest, RefundWriteKeepsToTheNetAmount)
{
    PaymentInsert p = customerCash(100);
    p.discount = 10;
    const Payment paid = write(p);
    // Runs each refund in a transaction of its own. awaitTask passes an exception on to the
    // caller, which lets EXPECT_THROW see it.
    auto refund = [&](double amount) {
        const QString id = paid.id;
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [id, amount](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            co_await PaymentsService::createRefund(QString("back"), id, tx, amount);
        };
        awaitTask(PowerSyncManager::db().writeTransaction(body));
    };
    // The net amount is 90. After 60 a further 30.01 would make 90.01 and is refused, while 30
    // makes exactly 90. The check therefore sums earlier refunds and does not look at one amount
    // alone.
    refund(60);
    EXPECT_THROW(refund(30.01), std::runtime_error);
    refund(30); // together exactly the net amount
    const syncdb::Rows rows = LocalDbQueries::rows("SELECT amount, direction, parent_id, customer_id FROM payments WHERE parent_id = ? "
                                                   "ORDER BY amount", {paid.id});
    // Only 30 and 60 are stored, in that order; the refused 30.01 left no row.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("direction").toString(), "return");
    // createRefund receives no customer, so this value was taken over from the refunded payment.
    EXPECT_EQ(rows[0].value("customer_id").toString(), kCustomer);
    // The money goes out of the cash box again.
    const syncdb::Row ledger = row("SELECT kind, direction, amount FROM ledger_entries WHERE source_id IN "
                                   "(SELECT id FROM payments WHERE parent_id = ?) ORDER BY amount LIMIT 1", {paid.id});
    EXPECT_EQ(ledger.value("direction").toString(), "out");
    // An unknown parent id must throw as well. The lambda called in place gives the macro one
    // statement while keeping `body` alive during the transaction.
    EXPECT_THROW(
        [&] {
            const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [](syncdb::WriteContext &tx) -> QCoro::Task<void> {
                co_await PaymentsService::createRefund(std::nullopt, "nope", tx, 1);
            };
            awaitTask(PowerSyncManager::db().writeTransaction(body));
        }(),
        std::runtime_error);
}

TEST_F(PaymentViewsTest, RefundScreenWithoutIdShowsTheEmptyState)
{
    English en;
    auto *screen = new RefundScreen(std::nullopt);
    AppNavigator::push("/test", screen);
    // Checked right after the push, without running events: with no id there is nothing to load.
    EXPECT_FALSE(screen->loading());
    EXPECT_EQ(text(&window, "refundEmptyHint"), "Please select a payment for return");
    EXPECT_EQ(text(&window, "refundEmptyTitle"), "Payment yield");
}
