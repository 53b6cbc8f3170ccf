/*
 * Loads payments into observable state and writes new cash, check and bank payments. A load starts
 * the full read at once, looks up the guest customer, shows the newest rows early if the list was
 * empty, then puts the full list in their place and fetches customer and supplier names. The three
 * create methods build a PaymentInsert through formPayment and hand it to _create, which writes it
 * in one transaction and puts the result on top of the list. Coroutines can outlive the
 * controller, so they hold a QPointer and test it after waiting, and loadGeneration_ lets only the
 * latest load publish its list.
 */
#include "controllers/payment/payment_controller.h"

#include "services/sync/power_sync_manager.h"
#include "core/error/app_errors.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/utils/row_values.h"
#include "core/utils/session_teardown.h"
#include "models/payment/payment_json.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/employees/acting_employee_lookup.h"
#include "services/payments/payments_service.h"
#include "services/pos/pos_order_service.h"

#include <QPointer>
#include <QSet>

#include <memory>
#include <stdexcept>

namespace {

// SQLite 3.15 binds at most 999 values per statement.
constexpr int kIdsPerQuery = 900;

// An empty string counts as no id, the same as null.
bool hasText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

// Takes the id field as a member pointer, so one function serves both customers and suppliers. Ids
// keep the order of their first appearance: a, null, b, a gives a, b.
QStringList distinctIds(const QList<Payment> &payments, std::optional<QString> Payment::*field)
{
    QStringList ids;
    QSet<QString> seen;
    for (const Payment &p : payments) {
        const std::optional<QString> &id = p.*field;
        if (hasText(id) && !seen.contains(*id)) {
            seen.insert(*id);
            ids << *id;
        }
    }
    return ids;
}

// The select head must end inside an open "IN (" and name its columns id and name; the marks and
// the closing parenthesis are added here. The arguments are taken by value because the coroutine
// still uses them after it has suspended. An id without a row is simply absent from the map.
QCoro::Task<QMap<QString, QString>> namesOf(QString selectHead, QStringList ids, syncdb::ReadLane lane)
{
    QMap<QString, QString> names;
    syncdb::Database &db = PowerSyncManager::db();
    // Each round binds one chunk, so 2000 ids become three queries of 900, 900 and 200. With no
    // ids the loop does not run and the map stays empty.
    for (qsizetype start = 0; start < ids.size(); start += kIdsPerQuery) {
        const QStringList chunk = ids.mid(start, kIdsPerQuery);
        QStringList marks;
        QVariantList params;
        for (const QString &id : chunk) {
            marks << QStringLiteral("?");
            params << id;
        }
        const syncdb::Rows rows = co_await db.getAll(selectHead + marks.join(QLatin1Char(',')) + QLatin1Char(')'), params, lane);
        for (const syncdb::Row &row : rows)
            names.insert(RowValues::toText(row.value(QStringLiteral("id"))), RowValues::toText(row.value(QStringLiteral("name"))));
    }
    co_return names;
}

} // namespace

// The two reads are held as replaceable functions. An empty readFirstPayments is allowed and skips
// the early rows; readPayments must be set, as each load calls it.
PaymentController::PaymentController(QObject *parent) : QObject(parent)
{
    readPayments = [] { return PaymentsService::getAllPayments(); };
    readFirstPayments = [](std::optional<QString> guest) { return PaymentsService::getNewestPayments(kFirstPayments, guest); };
}

void PaymentController::onInit()
{
    // Returns as soon as the load first suspends. The callback is empty because results arrive
    // through the observables, and loadPayments turns read errors into state itself.
    QCoro::connect(loadPayments(), this, [] {});
}

QCoro::Task<void> PaymentController::loadPayments()
{
    QPointer<PaymentController> self(this);
    // Each call makes older loads stale. A stale load leaves without touching the list or the
    // flags, so the newest one alone decides when isLoading goes off.
    const int generation = ++loadGeneration_;
    // With rows already on screen, a reload keeps them, raises no loading flag and skips the early
    // read.
    const bool fromEmpty = loadedPayments.get().isEmpty();
    if (fromEmpty)
        isLoading.set(true);
    errorMessage.set(QString());
    QString failure;
    // Every payment is asked first; while it is read, an empty list shows the newest ones, read on a
    // reader of their own. The whole read is awaited whatever came before it.
    QCoro::Task<QList<Payment>> whole = _readWithinLimit(readPayments, 2);
    try {
        // Must come before the early read, which takes the guest id as its argument. The full read
        // is already running meanwhile, so this wait does not delay its start.
        co_await _resolveGuestCustomerId();
        if (self && fromEmpty && readFirstPayments)
            co_await _showFirstPayments(generation);
        QList<Payment> payments = co_await std::move(whole);
        if (!self || generation != loadGeneration_)
            co_return;
        loadedPayments.set(payments);
        isFilling.set(false);
        // The names may come later than the limit; they are set when their queries finish.
        SessionTeardown::Action names = [self, payments]() -> QCoro::Task<void> {
            if (self)
                co_await self->_loadPartyNames(payments);
        };
        // Waits for the names at most namesMs before the load ends, so slow name queries cannot
        // hold the loading flag on.
        co_await SessionTeardown::step(QStringLiteral("party names"), names, limits.namesMs);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self || generation != loadGeneration_)
        co_return;
    // Tests for null, not empty: an exception with an empty message still gives a non-null string
    // and counts as a failure.
    if (!failure.isNull()) {
        AppErrors::report(failure, QStringLiteral("PaymentController.loadPayments"));
        // The newest payments alone are not kept: their days' sums would pass for the whole days'.
        if (loadedPayments.get().isEmpty() || isFilling.get()) {
            loadedPayments.set({});
            customerNames.set({});
            supplierNames.set({});
        }
        isFilling.set(false);
        errorMessage.set(QString());
    }
    isLoading.set(false);
}

// Returns true only if the early rows were shown. A failure here is reported but not thrown, so
// the full read still decides how the load ends.
QCoro::Task<bool> PaymentController::_showFirstPayments(int generation)
{
    QPointer<PaymentController> self(this);
    QList<Payment> first;
    try {
        // Copies of the function and the guest id go into the read, so it does not touch the
        // controller, which may be destroyed while the read runs.
        const std::function<QCoro::Task<QList<Payment>>(std::optional<QString>)> readFirst = readFirstPayments;
        const std::optional<QString> guest = guestCustomerId.get();
        const std::function<QCoro::Task<QList<Payment>>()> read = [readFirst, guest] { return readFirst(guest); };
        first = co_await _readWithinLimit(read, 1);
    } catch (const std::exception &e) {
        // The whole list still comes.
        AppErrors::report(e, QStringLiteral("PaymentController._showFirstPayments"));
        co_return false;
    }
    // Checked again after each wait. The list may have been filled meanwhile, for example by
    // _create adding a payment, and the early rows must not replace it.
    const auto stillFirst = [&self, generation] {
        return self && generation == self->loadGeneration_ && self->loadedPayments.get().isEmpty();
    };
    if (first.isEmpty() || !stillFirst())
        co_return false;
    // Names are fetched before the rows are published, so the rows do not first appear nameless.
    co_await _loadPartyNames(first, true);
    if (!stillFirst())
        co_return false;
    // Set before the list, so whoever reacts to the new rows already sees that they are partial
    // and their sums incomplete.
    isFilling.set(true);
    loadedPayments.set(std::move(first));
    isLoading.set(false);
    co_return true;
}

// Retries only after a timeout; an error from the read is thrown at once. Two attempts therefore
// wait up to twice readMs before the timeout error is thrown.
QCoro::Task<QList<Payment>> PaymentController::_readWithinLimit(std::function<QCoro::Task<QList<Payment>>()> read, int attempts)
{
    // Read before the first wait: the controller may be gone by the second attempt.
    const int limitMs = limits.readMs;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Each attempt has its own shared slot. A read that finishes after its limit writes into
        // memory that is still alive and cannot be mistaken for the next attempt's result.
        auto result = std::make_shared<std::optional<QList<Payment>>>();
        SessionTeardown::Action action = [read, result]() -> QCoro::Task<void> { *result = co_await read(); };
        const TeardownStepResult step = co_await SessionTeardown::step(QStringLiteral("payments"), action, limitMs);
        if (step.status == TeardownStepStatus::ok && *result)
            co_return **result;
        if (step.status == TeardownStepStatus::failed)
            throw std::runtime_error(step.error.value_or(QStringLiteral("reading the payments failed")).toStdString());
    }
    throw std::runtime_error("reading the payments timed out");
}

QCoro::Task<void> PaymentController::_resolveGuestCustomerId()
{
    QPointer<PaymentController> self(this);
    const std::optional<QString> org = currentOrganizationIdFromCache();
    // Without an organization there is no guest to look up, and an id left from before is cleared.
    if (!hasText(org)) {
        guestCustomerId.set(std::nullopt);
        co_return;
    }
    // Shared with the action because the lookup may finish after the limit, when this coroutine's
    // frame is gone.
    auto guest = std::make_shared<std::optional<QString>>();
    const QString organizationId = *org;
    SessionTeardown::Action action = [organizationId, guest]() -> QCoro::Task<void> {
        *guest = co_await PosOrderService::getGuestCustomerId(organizationId);
    };
    const TeardownStepResult step = co_await SessionTeardown::step(QStringLiteral("guest"), action, limits.guestMs);
    if (!self)
        co_return;
    if (step.status == TeardownStepStatus::failed)
        AppErrors::report(step.error.value_or(QString()), QStringLiteral("PaymentController._resolveGuestCustomerId"));
    // A failure or a timeout leaves no guest id, and then isGuestPosInvoicePayment answers false
    // for every payment. Only a failure is reported.
    guestCustomerId.set(step.status == TeardownStepStatus::ok ? *guest : std::nullopt);
}

QCoro::Task<void> PaymentController::_loadPartyNames(QList<Payment> payments, bool onLookup)
{
    const syncdb::ReadLane lane = onLookup ? syncdb::ReadLane::lookup : syncdb::ReadLane::general;
    QPointer<PaymentController> self(this);
    struct Party {
        std::optional<QString> Payment::*field;
        const char *table;
        Observable<QMap<QString, QString>> *names;
    };
    // Customers come first, then suppliers. An exception in the customer query ends the loop, so
    // the supplier names keep their previous value.
    const Party parties[] = {{&Payment::customerId, "customers", &customerNames},
                             {&Payment::supplierId, "suppliers", &supplierNames}};
    try {
        for (const Party &party : parties) {
            const QStringList ids = distinctIds(payments, party.field);
            QMap<QString, QString> names;
            if (!ids.isEmpty()) {
                // The alias is the table's first letter. For customers the text becomes "SELECT
                // c.id AS id, u.name AS name FROM customers c LEFT JOIN users u ON u.id =
                // c.user_id WHERE c.id IN (". The left join keeps a party that has no user row.
                const QString alias = QString(QLatin1Char(party.table[0]));
                names = co_await namesOf(QStringLiteral("SELECT %1.id AS id, u.name AS name FROM %2 %1 LEFT JOIN users u "
                                                        "ON u.id = %1.user_id WHERE %1.id IN (")
                                             .arg(alias, QLatin1String(party.table)),
                                         ids, lane);
                // party.names points into the controller, so it may be written only after this
                // check.
                if (!self)
                    co_return;
            }
            // Replaces the whole map; with no ids in the payments it becomes empty.
            party.names->set(std::move(names));
        }
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PaymentController._loadPartyNames"));
    }
}

QCoro::Task<std::optional<QString>> PaymentController::_resolveEmployeeId(std::optional<QString> userId,
                                                                          std::optional<QString> organizationId)
{
    // Both ids are needed; if either is missing the payment is written without an employee.
    if (!hasText(userId) || !hasText(organizationId))
        co_return std::nullopt;
    co_return co_await actingEmployeeIdFor(*userId, *organizationId,
                                           QStringLiteral("OrderRequestsService.getEmployeeIdByUserAndOrganization"));
}

// Null means no date was chosen or the chosen one falls on today's calendar date, whatever its
// time. Today at 09:00 gives null when now is 14:30, but yesterday at 23:59 goes to
// resolveInvoiceTimestamp even when now is 00:05.
std::optional<QDateTime> PaymentController::resolvePaymentCreatedAt(const QDateTime &now,
                                                                    const std::optional<QDateTime> &chosen)
{
    if (!chosen || chosen->date() == now.date())
        return std::nullopt;
    return PosOrderService::resolveInvoiceTimestamp(now, chosen);
}

// Returns the written payment, or null after a failure, whose text then goes into errorMessage.
// The organization and employee are filled in here, so the create methods leave them unset.
QCoro::Task<std::optional<Payment>> PaymentController::_create(PaymentInsert payment,
                                                               std::optional<QDateTime> paymentDate)
{
    QPointer<PaymentController> self(this);
    isLoading.set(true);
    errorMessage.set(QString());
    successMessage.set(QString());
    std::optional<Payment> created;
    QString failure;
    try {
        const std::optional<QString> organizationId = currentOrganizationIdFromCache();
        payment.organizationId = organizationId.value_or(QString());
        payment.employeeId = co_await _resolveEmployeeId(SessionContext::userId(), organizationId);
        // The right to back-date is checked here, where the payment is written: the operator may
        // have changed while the form was open.
        if (!SessionContext::roleGrants(QStringLiteral("payment_backdate")))
            paymentDate.reset();
        auto written = std::make_shared<std::optional<Payment>>();
        syncdb::Database &db = PowerSyncManager::db();
        // A named body: a lambda temporary inside the co_await expression is destroyed twice by g++ 12.
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
            [payment, paymentDate, written](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            // The captured payment is const inside the lambda, so the creation time is set on a
            // copy. The clock is read here, at the write, not when the form was submitted.
            PaymentInsert row = payment;
            row.createdAt = resolvePaymentCreatedAt(Clock::now(), paymentDate);
            *written = co_await PaymentsService::createPayment(std::move(row), tx);
        };
        co_await db.writeTransaction(body);
        // Taken over only once writeTransaction has returned. If it throws, created stays null and
        // no unsaved payment reaches the list.
        created = *written;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // The write does not depend on the controller, so the caller still gets the payment when the
    // controller is gone; only the state updates are skipped.
    if (!self)
        co_return created;
    if (created) {
        QList<Payment> list = loadedPayments.get();
        // Goes on top whatever its date, a back-dated payment included, until the next load
        // replaces the list.
        list.prepend(*created);
        loadedPayments.set(std::move(list));
        successMessage.set(kSuccessMessage);
    } else {
        errorMessage.set(kErrorPrefix + failure);
    }
    isLoading.set(false);
    co_return created;
}

namespace {

// Sets the fields common to all three payment types. The bond number is trimmed, and a blank one
// stays unset: " 12 " is stored as "12", and "  " as no number.
PaymentInsert formPayment(const char *type, QString notes, double amount, double discount,
                          std::optional<QString> customerId, std::optional<QString> supplierId,
                          std::optional<QString> bondNumber)
{
    PaymentInsert p;
    if (bondNumber && !bondNumber->trimmed().isEmpty())
        p.bondNumber = bondNumber->trimmed();
    p.customerId = customerId;
    p.supplierId = supplierId;
    p.notes = notes;
    p.amount = amount;
    p.discount = discount;
    p.paymentType = QString::fromLatin1(type);
    return p;
}

} // namespace

QCoro::Task<std::optional<Payment>> PaymentController::createCashPayment(QString notes,
                                                                        std::optional<QDateTime> paymentDate,
                                                                        double amount, double discount,
                                                                        std::optional<QString> customerId,
                                                                        std::optional<QString> supplierId,
                                                                        std::optional<QString> bondNumber)
{
    PaymentInsert p = formPayment("cash", notes, amount, discount, customerId, supplierId, bondNumber);
    // The amount and discount are kept twice, in the row's own fields and in the cash data, and
    // both must come from the same values.
    p.cashData = PaymentJson::cashData(amount, discount);
    co_return co_await _create(std::move(p), paymentDate);
}

QCoro::Task<std::optional<Payment>> PaymentController::createCheckPayment(
    QString bankName, QString checkDate, QString holderName, QString checkNumber, std::optional<QString> image,
    double amount, double discount, QString notes, std::optional<QString> organizationBankId,
    std::optional<QDateTime> paymentDate, std::optional<QString> customerId, std::optional<QString> supplierId,
    std::optional<QString> bondNumber)
{
    PaymentJson::Check check;
    check.checkNumber = checkNumber;
    check.checkDate = checkDate;
    check.holderName = holderName;
    check.bankName = bankName;
    check.amount = amount;
    check.discount = discount;
    // A check is outgoing when a supplier id is present, even an empty one, so callers must pass
    // null for no supplier.
    check.outgoing = supplierId.has_value();
    check.organizationBankId = organizationBankId;
    PaymentInsert p = formPayment("check", notes, amount, discount, customerId, supplierId, bondNumber);
    p.bankCheckData = PaymentJson::bankCheckData(check);
    p.image = image;
    co_return co_await _create(std::move(p), paymentDate);
}

QCoro::Task<std::optional<Payment>> PaymentController::createBankPayment(
    QString bankNumber, bool isVisa, QString notes, std::optional<QString> organizationBankId,
    std::optional<QDateTime> paymentDate, double amount, double discount, QString transferBank, QString transferDate,
    std::optional<QString> customerId, std::optional<QString> supplierId, std::optional<QString> bondNumber,
    std::optional<QString> receivingBank)
{
    // Decides which side of the transfer our bank account is on. A payment with both ids, or with
    // neither, takes the other branch.
    const bool customerPayment = hasText(customerId) && !hasText(supplierId);
    PaymentJson::Transfer transfer;
    transfer.bankNumber = bankNumber;
    transfer.transferBank = transferBank;
    transfer.transferDate = transferDate;
    transfer.amount = amount;
    transfer.discount = discount;
    if (customerPayment) {
        // Falls back to bankNumber only when receivingBank is null; an empty string is kept.
        // Outside a customer payment receivingBank is not used.
        transfer.receivingBank = receivingBank.value_or(bankNumber);
        transfer.receivingOrganizationBankId = organizationBankId;
    } else {
        transfer.transferOrganizationBankId = organizationBankId;
    }
    transfer.isVisa = isVisa;
    PaymentInsert p = formPayment("bank", notes, amount, discount, customerId, supplierId, bondNumber);
    p.bankTransferData = PaymentJson::bankTransferData(transfer, PaymentJson::TransferOrder::PaymentForm);
    p.isVisa = isVisa;
    co_return co_await _create(std::move(p), paymentDate);
}

namespace {
// Null means the name is not loaded, which differs from a name that was loaded but is empty.
std::optional<QString> loadedName(const QMap<QString, QString> &names, const std::optional<QString> &id)
{
    if (!id || id->isEmpty() || !names.contains(*id))
        return std::nullopt;
    return names.value(*id);
}
} // namespace

std::optional<QString> PaymentController::customerNameOf(const Payment &payment) const
{
    return loadedName(customerNames.get(), payment.customerId);
}

std::optional<QString> PaymentController::supplierNameOf(const Payment &payment) const
{
    return loadedName(supplierNames.get(), payment.supplierId);
}

bool PaymentController::isGuestPosInvoicePayment(const Payment &payment) const
{
    const std::optional<QString> &guest = guestCustomerId.get();
    // The guest id is tested first because two null optionals compare equal: without the test, a
    // payment with an order but no customer would match while the guest is unknown.
    return hasText(guest) && payment.customerId == guest && hasText(payment.orderId);
}
