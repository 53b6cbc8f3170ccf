/*
 * Loads a payment by id, proposes its net amount for refunding, and writes the refund after the
 * user confirms it. start() leads to _loadPayment(), which fills payment and then fetches the
 * party's name through _loadPartyName(). Each step announces itself with changed(), while
 * amountProposed() carries the starting text for the amount. _processRefund() needs a loaded
 * payment and a valid amount, and ends in the payment history on success or a snack bar on
 * failure. The coroutines hold a QPointer to the state, because it can be destroyed while they are
 * suspended.
 */
#include "views/payment/screens/refund_screen_state.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/routers/navigation_routes.h"
#include "core/utils/business_math.h"
#include "core/utils/detach.h"
#include "core/utils/row_values.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "services/payments/payments_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/payment/screens/payment_history_screen.h"

#include <QStackedWidget>

#include <cmath>
#include <memory>

namespace {

std::optional<double> strictNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QCoro::Task<void> showHistory()
{
    co_await NavigationRoutes::jump(new PaymentHistoryScreen);
}

} // namespace

// Hands out a reference to one function shared by the whole program, so assigning through it
// changes where later refunds lead until it is assigned again. The default closes screens before
// it opens the history; the loop also ends at once when there is no stack.
std::function<void()> &RefundScreenState::openPaymentHistory()
{
    static std::function<void()> open = [] {
        // Every screen above the first one closes; the history opens over it.
        while (AppNavigator::stack() && AppNavigator::stack()->count() > 1)
            AppNavigator::pop();
        startDetached(showHistory());
    };
    return open;
}

RefundScreenState::RefundScreenState(std::optional<QString> id, QObject *parent) : QObject(parent), paymentId(std::move(id))
{
}

// A missing or empty id ends loading with no payment and no error text. netAmount() is then 0, so
// validateAmount() refuses any number. The check here is also what lets _loadPayment() dereference
// paymentId.
void RefundScreenState::start()
{
    if (!paymentId || paymentId->isEmpty()) {
        loading = false;
        emit changed();
        return;
    }
    startDetached(_loadPayment(), this);
}

// A missing discount counts as 0: an amount of 100 with a discount of 15.5 nets 84.5, and without
// a discount 100.
double RefundScreenState::netAmount() const
{
    return payment ? payment->amount - payment->discount.value_or(0.0) : 0.0;
}

QString RefundScreenState::proposedAmount() const
{
    return QString::number(netAmount(), 'f', 2);
}

// Checks run from empty text to unreadable or non-positive numbers to the upper limit, and the
// first that fails supplies the message. With a net amount of 84.5, "84.50" passes, "84.51" is too
// large and "0" is not valid. Without a payment the limit is 0, so nothing passes.
std::optional<QString> RefundScreenState::validateAmount(const QString &text) const
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Please enter the payout amount");
    const std::optional<double> value = strictNumber(text);
    if (!value || !(*value > 0))
        return QStringLiteral("Please enter a valid amount");
    if (*value > netAmount())
        return QStringLiteral("The amount cannot be greater than ") + CurrencyHelper::formatAmount(netAmount());
    return std::nullopt;
}

// Needs a non-empty paymentId, which start() checks. A payment that isn't found is no error here:
// payment stays empty, loading ends, and no amount is proposed.
QCoro::Task<void> RefundScreenState::_loadPayment()
{
    QPointer<RefundScreenState> self(this);
    std::optional<Payment> found;
    try {
        found = co_await PaymentsService::getPaymentById(*paymentId);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        errorText = tx(u"فشل في تحميل بيانات الدفعة", u"Failed to load batch data", u"Toplu veriler yüklenemedi") +
            QStringLiteral(": ") + QString::fromUtf8(e.what());
        loading = false;
        emit changed();
        co_return;
    }
    // The state may be gone after the await, so self is tested before any member is written.
    if (!self)
        co_return;
    payment = found;
    loading = false;
    emit changed();
    // The payment is shown and its amount proposed before the name is looked up, so a slow or
    // failing lookup holds up neither.
    if (payment) {
        emit amountProposed(proposedAmount());
        co_await _loadPartyName(*payment);
    }
}

// Takes the payment by value, so the copy lives in the coroutine while the query is suspended. A
// customer id wins over a supplier id when both are set, and only the matching name field is
// written. Without either id there is no query.
QCoro::Task<void> RefundScreenState::_loadPartyName(Payment p)
{
    QPointer<RefundScreenState> self(this);
    try {
        const bool customer = p.customerId && !p.customerId->isEmpty();
        const bool supplier = p.supplierId && !p.supplierId->isEmpty();
        if (!customer && !supplier)
            co_return;
        // Customers and suppliers keep their name in the linked users row. The LEFT JOIN still
        // returns a row when that user is missing, with a null name.
        const QString sql = customer
            ? QStringLiteral("SELECT u.name AS name FROM customers c LEFT JOIN users u ON u.id = c.user_id WHERE c.id = ? LIMIT 1")
            : QStringLiteral("SELECT u.name AS name FROM suppliers s LEFT JOIN users u ON u.id = s.user_id WHERE s.id = ? LIMIT 1");
        const QVariantList params{customer ? *p.customerId : *p.supplierId};
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
        if (!self || rows.isEmpty())
            co_return;
        const QString name = RowValues::toText(rows.first().value(QStringLiteral("name")));
        (customer ? customerName : supplierName) = name;
        emit changed();
    } catch (...) {
        // The name stays empty.
    }
}

QCoro::Task<void> RefundScreenState::_processRefund(QWidget *context, QString amountText, QString notesText)
{
    QPointer<RefundScreenState> self(this);
    QPointer<QWidget> screen(context);
    if (isProcessing || !payment || validateAmount(amountText))
        co_return;
    // Net and typed amount are taken before the dialog opens, so the figure the user confirms is
    // the figure that gets written, even if the state changes meanwhile.
    const double net = netAmount();
    const std::optional<double> typed = strictNumber(amountText);
    std::optional<QString> party;
    if (customerName && !customerName->isEmpty())
        party = customerName;
    else if (supplierName && !supplierName->isEmpty())
        party = supplierName;

    ConfirmDialogArgs args;
    args.message = tx(u"سيُسجَّل مرتجع يعكس هذه الدفعة، ولا يمكن التراجع عنه من التطبيق.",
                      u"A refund reversing this payment will be recorded. It cannot be undone from the app.",
                      u"Bu ödemeyi tersine çeviren bir iade kaydedilecek. Uygulamadan geri alınamaz.");
    args.details << ConfirmDetail{tx(u"الدفعة الأصلية", u"Original payment", u"Orijinal ödeme"), CurrencyHelper::formatAmount(net)};
    if (typed)
        args.details << ConfirmDetail{tx(u"مبلغ المرتجع", u"Refund amount", u"İade tutarı"), CurrencyHelper::formatAmount(*typed)};
    if (party)
        args.details << ConfirmDetail{tx(u"الطرف", u"Party", u"Taraf"), *party};
    if (typed && *typed > net)
        args.warningNote = tx(u"تنبيه: مبلغ المرتجع أكبر من الدفعة الأصلية.",
                              u"Warning: the refund amount exceeds the original payment.",
                              u"Uyarı: iade tutarı orijinal ödemeden büyük.");
    const bool confirmed = co_await AppConfirmDialog::show(
        context, ConfirmKind::danger, tx(u"تأكيد مرتجع الدفعة", u"Confirm payment refund", u"Ödeme iadesini onayla"), args);
    // Both the state and the screen must have outlived the dialog, since the steps below use them.
    if (!self || !screen || !confirmed)
        co_return;
    isProcessing = true;
    emit changed();

    QString failure;
    bool done = false;
    try {
        if (!typed)
            throw RefundException(PaymentsService::refundInvalidAmountMessage());
        if (*typed > net)
            throw RefundException(PaymentsService::refundTooLargeMessage());
        const QString trimmed = notesText.trimmed();
        // Notes of nothing but spaces are passed on as no notes at all.
        const std::optional<QString> notes = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
        const QString id = payment->id;
        const double amount = *typed;
        // The body captures copies and not this, so the transaction doesn't depend on the state
        // staying alive. Its tx parameter is the write context and hides the translation function
        // tx inside the lambda.
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
            [notes, id, amount](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            co_await PaymentsService::createRefund(notes, id, tx, amount);
        };
        co_await PowerSyncManager::db().writeTransaction(body);
        // Reached only when the transaction finished without throwing. The outcome leaves the try
        // block through done and failure, so one check of self and screen serves both cases.
        done = true;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self || !screen)
        co_return;
    if (done) {
        const QString success = tx(u"تم إنشاء المردود بنجاح", u"The return has been created successfully", u"تم إنشاء المردود بنجاح");
        // Processing ends before navigation because opening the history may close this screen.
        // After that call only the local success text is used and no member is touched.
        isProcessing = false;
        emit changed();
        openPaymentHistory()();
        startDetached(AppSnackBar::success(success));
        co_return;
    }
    startDetached(AppSnackBar::danger(tx(u"خطأ", u"mistake", u"hata"),
                                      tx(u"فشل في إنشاء المردود", u"Failed to create returns", u"İade oluşturulamadı") +
                                          QStringLiteral(": ") + failure,
                                      screen));
    // Clearing the flag lets the user try again, since the guard at the top turns calls away while
    // it is set.
    isProcessing = false;
    emit changed();
}
