/*
 * Writes payments and refunds inside a caller's write transaction and reads payments back for one
 * pharmacy. A write stores the payment row first, then the customer's or supplier's transaction,
 * and last a money-ledger entry, whose kind, direction and wallet are derived from the payment.
 * The first two steps pass their errors to the caller, while a failing ledger entry is reported
 * and undone alone as long as the transaction is still active. List reads share one query builder
 * and turn the resulting grid into payments on worker threads. Read errors are reported and give
 * an empty result, so callers of the reads cannot tell a failure from no data.
 */
#include "services/payments/payments_service.h"

#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/utils/grid_row.h"
#include "core/utils/local_day_offsets.h"
#include "core/utils/json_qt.h"
#include "core/utils/local_iso.h"
#include "core/utils/money.h"
#include "core/utils/row_values.h"
#include "services/sync/power_sync_manager.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/money/ledger_service.h"
#include "services/money/transactions_service.h"

#include <QCoroFuture>
#include <QDebug>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>
#include <stdexcept>

namespace {

// Binds an absent text as SQL NULL. A present but empty text is stored as it is, so queries that
// treat both alike need COALESCE.
QVariant textOrNull(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

bool isBlank(const std::optional<QString> &value)
{
    return !value || value->trimmed().isEmpty();
}

// Zero is accepted. NaN and infinity need the isfinite test, because NaN < 0 is false and would
// pass the sign check.
void requireMoney(double value, const char *name)
{
    if (!std::isfinite(value) || value < 0)
        throw std::invalid_argument(std::string("Invalid argument (") + name + "): must be a finite, non-negative amount");
}

// Only the empty text becomes none. Text made of spaces is kept, unlike in isBlank, which trims
// first.
std::optional<QString> nonBlank(const QString &value)
{
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// The named column of the first row, with no row and an empty value both giving none. Callers can
// then test a single optional to know whether a lookup succeeded.
std::optional<QString> firstText(syncdb::Rows rows, const char *column)
{
    if (rows.isEmpty())
        return std::nullopt;
    return nonBlank(RowValues::toText(rows.first().value(QLatin1String(column))));
}

// A blank id counts as not given and falls back to the cached selection. The result may still be
// none, which the reads answer with an empty result.
std::optional<QString> pharmacyOr(const std::optional<QString> &organizationId)
{
    if (!isBlank(organizationId))
        return organizationId;
    return currentOrganizationIdFromCache();
}

const QString kMirrorSavepoint = QStringLiteral("payment_ledger_mirror");

// The columns of a payment row in their fixed order.
const QString kInsertPayment = QStringLiteral(
    "INSERT INTO payments (id, amount, bank_check_data, bank_transfer_data, bond_number, cash_data, created_at, "
    "customer_id, direction, discount, employee_id, image, notes, order_id, order_request_id, organization_id, "
    "parent_id, payment_type, supplier_id, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The ledger entry is written under a savepoint: when it fails, nothing of it stays, while the
// payment and its party transaction go on in the caller's transaction.
QCoro::Task<void> mirrorUnderSavepoint(PaymentsService::LedgerMirror mirror, syncdb::WriteContext &tx, QString reason)
{
    co_await tx.execute(QStringLiteral("SAVEPOINT ") + kMirrorSavepoint);
    // The exception is carried out of the handler because C++ does not allow co_await inside a
    // catch block, and both the rollback and the check before it must be awaited.
    std::exception_ptr failure;
    try {
        co_await PaymentsService::_mirrorPaymentToLedger(std::move(mirror), tx);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A failure that ended the whole transaction (a full disk, an I/O error) is the caller's:
        // nothing may be written after it, so it is passed on.
        const bool active = co_await tx.transactionActive();
        if (!active)
            std::rethrow_exception(failure);
        // ROLLBACK TO undoes the ledger writes but leaves the savepoint itself open, so the
        // RELEASE at the end is needed on the failure path as well as after success.
        co_await tx.execute(QStringLiteral("ROLLBACK TO ") + kMirrorSavepoint);
        // Thrown again only to recover the type for the report. Both handlers swallow it, so
        // control goes on to the RELEASE.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            AppErrors::report(e, reason);
        } catch (...) {
            AppErrors::report(QStringLiteral("unknown error"), reason);
        }
    }
    co_await tx.execute(QStringLiteral("RELEASE ") + kMirrorSavepoint);
}

// Whole cents, so that sums and comparisons are exact. 19.99 * 100.0 is slightly below 1999 in
// binary floating point; llround gives 1999 where a plain cast would cut it to 1998.
qint64 cents(double amount)
{
    return std::llround(Money::roundCents(amount) * 100.0);
}

} // namespace

QString PaymentsService::payWord()
{
    return tx(u"دفع", u"to push", u"itmek");
}

// The acting user, or none when the id is blank or the session lookup throws. Swallowing the
// exception lets a payment be recorded without a session; it then gets no ledger entry unless it
// names an employee.
std::optional<QString> PaymentsService::_sessionUserId()
{
    try {
        const std::optional<QString> id = SessionContext::actingUserId();
        return isBlank(id) ? std::nullopt : id;
    } catch (...) {
        return std::nullopt;
    }
}

// Must run in the caller's open write transaction, which it neither commits nor rolls back. An
// exception from the insert or the party transaction leaves earlier writes in place, so the caller
// has to abandon the transaction.
QCoro::Task<Payment> PaymentsService::createPayment(PaymentInsert p, syncdb::WriteContext &tx)
{
    // Both checks come before the first write, so a refused amount leaves nothing behind.
    requireMoney(p.amount, "amount");
    requireMoney(p.discount, "discount");
    const QDateTime now = Clock::now();
    // A given creation time may lie in the past: it goes into created_at and dates the ledger
    // entry, while updated_at takes the current time.
    const QDateTime created = p.createdAt.value_or(now);
    const QString createdText = LocalIso::format(created);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The resolved direction is used for the row, the party transaction and the ledger, so the
    // three agree when the caller gave none.
    const QString direction = p.direction.value_or(QStringLiteral("payment"));

    QVariantList params;
    // The values are bound by position and must follow the column order of kInsertPayment. The two
    // bare QVariant() are NULLs for order_request_id and parent_id, which a payment created here
    // does not have.
    params << id << p.amount << textOrNull(p.bankCheckData) << textOrNull(p.bankTransferData) << textOrNull(p.bondNumber)
           << textOrNull(p.cashData) << createdText << textOrNull(p.customerId) << direction << p.discount
           << textOrNull(p.employeeId) << textOrNull(p.image) << textOrNull(p.notes) << textOrNull(p.orderId)
           << QVariant() << p.organizationId << QVariant() << p.paymentType << textOrNull(p.supplierId)
           << LocalIso::format(now);
    co_await tx.execute(kInsertPayment, params);

    // The flag suppresses only the customer or supplier transaction; the ledger entry below is
    // still attempted.
    if (!p.skipAutoTransaction) {
        const QString description = payWord() + QLatin1Char(' ') + p.paymentType + QStringLiteral(" - ") +
            p.notes.value_or(QString());
        // The customer takes precedence: a payment carrying both ids makes one customer
        // transaction and none for the supplier. With neither id, no party transaction is written.
        if (p.customerId) {
            co_await TransactionsService::createCustomerTransaction(*p.customerId, description, direction, p.employeeId,
                                                                    p.organizationId, tx, p.amount, p.discount,
                                                                    p.isVisa, p.createdAt);
        } else if (p.supplierId) {
            co_await TransactionsService::createSupplierTransaction(description, direction, p.discount, p.employeeId,
                                                                    p.organizationId, *p.supplierId, p.amount,
                                                                    p.isVisa, p.createdAt, &tx);
        }
    }

    // The payment's own employee answers for the ledger entry, and the session user stands in only
    // when that id is blank.
    const std::optional<QString> userId = !isBlank(p.employeeId) ? p.employeeId : _sessionUserId();
    if (!p.organizationId.isEmpty() && !isBlank(userId)) {
        // Filled by position, and many neighbouring members are texts, so two swapped values would
        // still compile. The std::nullopt after the order id is the order request id, which
        // createRefund does pass.
        LedgerMirror mirror{p.bankCheckData, p.bankTransferData, p.customerId, direction, p.notes, created, p.amount,
                            p.orderId, std::nullopt, p.organizationId, id, p.paymentType, p.supplierId, *userId};
        co_await mirrorUnderSavepoint(std::move(mirror), tx, QStringLiteral("PaymentsService.createPayment"));
    } else if (Money::isPositive(p.amount)) {
        qWarning().noquote() << QStringLiteral("[PaymentsService] payment %1 has no employee and no acting user: "
                                               "written without a money-ledger entry")
                                    .arg(id);
    }

    Payment out;
    out.id = id;
    out.amount = p.amount;
    out.bankCheckData = p.bankCheckData;
    out.bankTransferData = p.bankTransferData;
    out.cashData = p.cashData;
    out.bondNumber = p.bondNumber;
    // Read back from the stored text, so the returned payment carries the moment that the row's
    // text expresses rather than the one held in memory. The unformatted value is used only if the
    // text does not parse.
    out.createdAt = RowValues::parseIsoLocal(createdText).value_or(created);
    out.customerId = p.customerId;
    out.direction = direction;
    out.discount = p.discount;
    out.employeeId = p.employeeId;
    out.image = p.image;
    out.notes = p.notes;
    out.orderId = p.orderId;
    out.organizationId = p.organizationId;
    out.paymentType = p.paymentType;
    out.supplierId = p.supplierId;
    co_return out;
}

// Derives the ledger kind, direction and wallet without touching the database. None means that
// nothing is to be written: no party is named, or the amount is not positive.
std::optional<PaymentLedgerSpec> PaymentsService::resolvePaymentLedgerSpec(
    const std::optional<QString> &bankCheckData, const std::optional<QString> &bankTransferData,
    const std::optional<QString> &customerId, const std::optional<QString> &direction,
    const std::optional<QString> &orderId, const std::optional<QString> &orderRequestId, double amount,
    const QString &paymentType, const std::optional<QString> &supplierId)
{
    // Presence of an id decides the side, even when its text is empty, and the customer side wins
    // if both are present.
    const bool customerSide = orderId.has_value() || customerId.has_value();
    const bool supplierSide = orderRequestId.has_value() || supplierId.has_value();
    if (!customerSide && !supplierSide)
        return std::nullopt;
    const bool isReturn = direction == QStringLiteral("return");
    // Here an empty order id counts as no order. A payment with order id "" and direction
    // "payment" is therefore on the customer side, but becomes "debt_collection" with direction
    // "in" rather than "sale".
    const bool withOrder = !orderId.value_or(QString()).isEmpty();
    PaymentLedgerSpec mirror;
    if (customerSide) {
        // With an order, direction "return" gives "sale_return" and money going out. Without one
        // the kind stays "debt_collection" for returns too, and only the direction tells them
        // apart.
        mirror.kind = withOrder ? (isReturn ? QStringLiteral("sale_return") : QStringLiteral("sale"))
                              : QStringLiteral("debt_collection");
        mirror.direction = isReturn ? QStringLiteral("out") : QStringLiteral("in");
    } else {
        // The supplier side mirrors the customer side: paying a supplier is "out", and a return
        // from a supplier is "in".
        mirror.kind = isReturn ? QStringLiteral("supplier_return") : QStringLiteral("supplier_payment");
        mirror.direction = isReturn ? QStringLiteral("in") : QStringLiteral("out");
    }
    if (!Money::isPositive(amount))
        return std::nullopt;
    mirror.amount = amount;

    const QString type = paymentType.toLower();
    std::optional<QString> title, account;
    // Copies the two named keys out of a JSON blob. A missing key leaves its output unset, and an
    // unreadable blob decodes to an empty map, so bad bank data costs the bank details but not the
    // ledger entry.
    const auto read = [](const std::optional<QString> &json, const char *titleKey, const char *accountKey,
                         std::optional<QString> &titleOut, std::optional<QString> &accountOut) {
        const QMap<QString, QString> data = _decodeJsonBlob(json);
        const auto t = data.constFind(QLatin1String(titleKey));
        if (t != data.constEnd())
            titleOut = *t;
        const auto a = data.constFind(QLatin1String(accountKey));
        if (a != data.constEnd())
            accountOut = a->trimmed();
    };
    if (type == QLatin1String("cash")) {
        mirror.walletKind = QStringLiteral("cash");
    } else {
        // Each type other than "cash" counts as bank money. A type matched by neither branch below
        // keeps the bank wallet with no title and no account.
        mirror.walletKind = QStringLiteral("bank");
        if (type == QLatin1String("check") || type == QLatin1String("bank_check"))
            read(bankCheckData, "bank_name", "organization_bank_id", title, account);
        else if (type == QLatin1String("bank") || type == QLatin1String("bank_transfer")) {
            // The same blob uses different keys for each side: the transfer_ pair when a supplier
            // or order request id is present, the receiving_ pair otherwise.
            if (supplierId || orderRequestId)
                read(bankTransferData, "transfer_bank", "transfer_organization_bank_id", title, account);
            else
                read(bankTransferData, "receiving_bank", "receiving_organization_bank_id", title, account);
        }
    }
    mirror.bankTitle = title;
    // The account was trimmed when read, so an id of spaces is empty by now and is dropped, which
    // makes the ledger writer fall back to the bank title.
    mirror.organizationBankId = account && !account->isEmpty() ? account : std::nullopt;
    return mirror;
}

// Finds the bank behind one of the pharmacy's own live accounts. The organization condition keeps
// an account id belonging to another pharmacy from being accepted.
QCoro::Task<std::optional<QString>> PaymentsService::_resolveMasterBankIdByAccount(QString accountId,
                                                                                   QString organizationId,
                                                                                   syncdb::WriteContext &tx)
{
    const QVariantList params{accountId, organizationId};
    co_return firstText(co_await tx.getAll(QStringLiteral("SELECT bank_id FROM organization_banks WHERE id = ? AND "
                                                          "organization_id = ? AND deleted_at IS NULL LIMIT 1"),
                                           params),
                        "bank_id");
}

// Compares the titles without regard to case. SQLite's built-in LOWER folds ASCII letters only, so
// titles in other scripts must match exactly in case.
QCoro::Task<std::optional<QString>> PaymentsService::_resolveBankIdByTitle(QString title, syncdb::WriteContext &tx)
{
    const QVariantList params{title};
    co_return firstText(co_await tx.getAll(QStringLiteral("SELECT id FROM banks WHERE LOWER(title) = LOWER(?) LIMIT 1"),
                                           params),
                        "id");
}

// Gives the pharmacy's account at a bank only when there is no choice to make. With none or
// several active accounts the result is none, so no account is picked arbitrarily.
QCoro::Task<std::optional<QString>> PaymentsService::_resolveSoleAccountId(QString masterBankId, QString organizationId,
                                                                           syncdb::WriteContext &tx)
{
    const QVariantList params{organizationId, masterBankId};
    // LIMIT 2 is enough to tell a single account from several without reading them all.
    const syncdb::Rows rows = co_await tx.getAll(
        QStringLiteral("SELECT id FROM organization_banks WHERE organization_id = ? AND bank_id = ? AND is_active = 1 "
                       "AND deleted_at IS NULL LIMIT 2"),
        params);
    if (rows.size() != 1)
        co_return std::nullopt;
    co_return firstText(rows, "id");
}

// Writes the ledger entry of one payment or refund. The callers run it through
// mirrorUnderSavepoint, so an exception here undoes only the ledger part.
QCoro::Task<void> PaymentsService::_mirrorPaymentToLedger(LedgerMirror m, syncdb::WriteContext &tx)
{
    const std::optional<PaymentLedgerSpec> mirror =
        resolvePaymentLedgerSpec(m.bankCheckData, m.bankTransferData, m.customerId, m.direction, m.orderId,
                                 m.orderRequestId, m.amount, m.paymentType, m.supplierId);
    if (!mirror)
        co_return;
    std::optional<QString> bankId, accountId;
    if (mirror->walletKind == QLatin1String("bank")) {
        // The account id is tried first because it names the account exactly. It is kept only if
        // the lookup confirms it, so an unknown or deleted account never reaches the entry.
        if (mirror->organizationBankId) {
            bankId = co_await _resolveMasterBankIdByAccount(*mirror->organizationBankId, m.organizationId, tx);
            if (bankId)
                accountId = mirror->organizationBankId;
        }
        const QString title = mirror->bankTitle.value_or(QString()).trimmed();
        // Second choice, by title. It can yield a bank without an account when the pharmacy has
        // several active ones there; if the title is unknown too, the entry is written with
        // neither.
        if (!bankId && !title.isEmpty()) {
            bankId = co_await _resolveBankIdByTitle(title, tx);
            if (bankId)
                accountId = co_await _resolveSoleAccountId(*bankId, m.organizationId, tx);
        }
    }
    LedgerInsert entry;
    entry.bankId = bankId;
    entry.description = m.description;
    entry.direction = mirror->direction;
    entry.kind = mirror->kind;
    entry.occurredAt = m.occurredAt;
    entry.amount = mirror->amount;
    entry.organizationId = m.organizationId;
    entry.actingId = m.userId;
    entry.walletKind = mirror->walletKind;
    entry.organizationBankId = accountId;
    // The source type and id tie the entry to its payment row. For a refund this is the id of the
    // refund's own row, not that of the original payment.
    entry.sourceType = QStringLiteral("Payment");
    entry.sourceId = m.paymentId;
    LedgerService ledger;
    co_await ledger.insert(std::move(entry), &tx);
}

namespace {

// The rows of a grid made into payments (a row that does not parse left out), in order. A pharmacy
// holds tens of thousands of payments: they are made on worker threads, in parts side by side, joined
// in order, and the grid is freed there too, so that the UI thread does not stall.
QCoro::Task<QList<Payment>> paymentsOf(std::shared_ptr<const syncdb::RowGrid> grid)
{
    constexpr qsizetype kRowsPerPart = 5000;
    const qsizetype rows = grid->rowCount();
    // One part per full 5000 rows, capped at half the ideal thread count and never below one. With
    // 8 threads, 12000 rows give 12000 / 5000 = 2 parts and 100000 rows give 4. An empty grid
    // still makes one part, which yields an empty list.
    const qsizetype parts = std::clamp<qsizetype>(rows / kRowsPerPart, 1, std::max(1, QThread::idealThreadCount() / 2));
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    // Each span ends where the next begins, so no row is lost or read twice when the division is
    // uneven: 10001 rows in 2 parts give 0 to 5000 and 5000 to 10001, the end being excluded.
    for (qsizetype k = 0; k < parts; ++k)
        spans.emplace_back(rows * k / parts, rows * (k + 1) / parts);
    // The workers use a plain pointer, which stays valid because this coroutine holds the shared
    // grid until every part has finished.
    const syncdb::RowGrid *cells = grid.get();
    const auto make = [cells](const std::pair<qsizetype, qsizetype> &span) {
        // The column lookup and the date helper are created inside each part, so the threads share
        // nothing but the read-only grid.
        const GridColumns columns(*cells);
        LocalDateTimes times;
        QList<Payment> out;
        out.reserve(span.second - span.first);
        for (qsizetype row = span.first; row < span.second; ++row)
            if (std::optional<Payment> p = PaymentsService::_safeParsePayment(GridRow{&columns, row}, times))
                out.push_back(std::move(*p));
        return out;
    };
    const auto join = [](QList<Payment> &all, const QList<Payment> &part) { all.append(part); };
    // OrderedReduce joins the parts in span order whichever finishes first. Without it the query's
    // newest-first order could be lost.
    QFuture<QList<Payment>> made = QtConcurrent::mappedReduced<QList<Payment>>(std::move(spans), make, join,
                                                                               QtConcurrent::OrderedReduce);
    QList<Payment> payments = co_await made;
    // Must stay after the await, since the workers read the grid until then. The lambda is mutable
    // because resetting the captured pointer changes it.
    QThreadPool::globalInstance()->start([grid = std::move(grid)]() mutable { grid.reset(); });
    co_return payments;
}

// Shared by both parse overloads. An std::exception is logged and becomes none, so one bad row is
// skipped instead of emptying the whole list.
template <typename Row, typename Parse>
std::optional<Payment> parsedOrNone(const Row &row, const Parse &parse)
{
    try {
        return parse(row);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ Payment.fromMap parse error: ") + QString::fromUtf8(e.what());
    }
    return std::nullopt;
}
} // namespace

std::optional<Payment> PaymentsService::_safeParsePayment(const QVariantMap &row) { return parsedOrNone(row, &Payment::fromMap); }

std::optional<Payment> PaymentsService::_safeParsePayment(const GridRow &row, LocalDateTimes &times)
{
    const auto parse = [&times](const GridRow &r) { return Payment::fromGridRow(r, times); };
    return parsedOrNone(row, parse);
}

QCoro::Task<QList<Payment>> PaymentsService::getAllPayments(std::optional<QString> organizationId)
{
    const _PaymentsRead every;
    co_return co_await _readPayments(organizationId, every, QStringLiteral("PaymentsService.getAllPayments"));
}

QCoro::Task<QList<Payment>> PaymentsService::getNewestPayments(int limit, std::optional<QString> guestCustomerId,
                                                               std::optional<QString> organizationId)
{
    _PaymentsRead read;
    read.guestCustomerId = guestCustomerId;
    // Zero means no limit in _readPayments, so a limit of 0 or less is raised to 1 here; otherwise
    // it would read the whole table.
    read.limit = std::max(limit, 1);
    read.lane = syncdb::ReadLane::lookup;
    co_return co_await _readPayments(organizationId, read, QStringLiteral("PaymentsService.getNewestPayments"));
}

QCoro::Task<QList<Payment>> PaymentsService::getPaymentsOfType(QString paymentType, std::optional<QString> organizationId)
{
    _PaymentsRead read;
    // Lowered here because the query compares it with LOWER(payment_type); a value in mixed case
    // would match nothing.
    read.typeLower = paymentType.toLower();
    co_return co_await _readPayments(organizationId, read, QStringLiteral("PaymentsService.getPaymentsOfType"));
}

// Common path of the list reads. Parameters are positional, so each condition has to append its
// text and its value together and in the same order.
QCoro::Task<QList<Payment>> PaymentsService::_readPayments(std::optional<QString> organizationId, _PaymentsRead read,
                                                          QString reason)
{
    QList<Payment> payments;
    try {
        const std::optional<QString> org = pharmacyOr(organizationId);
        if (!org)
            co_return payments;
        syncdb::Database &db = PowerSyncManager::db();
        QVariantList params{*org};
        // The newest few are walked in the time index: on the pharmacy's index every payment of it
        // would be sorted first (the unary plus keeps the planner off it).
        QString sql = read.limit > 0 ? QStringLiteral("SELECT * FROM payments WHERE deleted_at IS NULL AND +organization_id = ?")
                                     : QStringLiteral("SELECT * FROM payments WHERE deleted_at IS NULL AND organization_id = ?");
        if (read.typeLower) {
            sql += QStringLiteral(" AND LOWER(payment_type) = ?");
            params << *read.typeLower;
        }
        // Leaves out the guest customer's payments that belong to an order. For guest "g1", a
        // payment with order "o5" is dropped, while one without an order stays, as do other
        // customers' payments. COALESCE matters: comparing a NULL customer_id would give NULL, and
        // NOT NULL would drop supplier rows that carry an order id.
        if (read.guestCustomerId && !read.guestCustomerId->isEmpty()) {
            sql += QStringLiteral(" AND NOT (COALESCE(customer_id, '') = ? AND COALESCE(order_id, '') != '')");
            params << *read.guestCustomerId;
        }
        // The id orders payments of the same moment, so that the newest ones read alone come in the
        // order the whole list has.
        sql += QStringLiteral(" ORDER BY created_at DESC, id DESC");
        if (read.limit > 0) {
            sql += QStringLiteral(" LIMIT ?");
            params << read.limit;
        }
        syncdb::RowGrid grid = co_await db.getGrid(sql, params, read.lane);
        payments = co_await paymentsOf(std::make_shared<const syncdb::RowGrid>(std::move(grid)));
    } catch (const std::exception &e) {
        AppErrors::report(e, reason);
        // Returns nothing rather than part of a list when a step has failed.
        payments.clear();
    }
    co_return payments;
}

// None covers four cases: no pharmacy, no live row of that pharmacy, a row that does not parse,
// and a reported error.
QCoro::Task<std::optional<Payment>> PaymentsService::getPaymentById(QString paymentId,
                                                                    std::optional<QString> organizationId)
{
    try {
        const std::optional<QString> org = pharmacyOr(organizationId);
        if (!org)
            co_return std::nullopt;
        syncdb::Database &db = PowerSyncManager::db();
        const QVariantList params{paymentId, *org};
        const syncdb::Rows rows = co_await db.getAll(
            QStringLiteral("SELECT * FROM payments WHERE id = ? AND deleted_at IS NULL AND organization_id = ?"), params);
        if (rows.isEmpty())
            co_return std::nullopt;
        co_return _safeParsePayment(rows.first());
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PaymentsService.getPaymentById"));
    }
    co_return std::nullopt;
}

// Flattens a JSON object to texts by key. Missing, unparsable or non-object input gives an empty
// map instead of an exception.
QMap<QString, QString> PaymentsService::_decodeJsonBlob(const std::optional<QString> &text)
{
    QMap<QString, QString> map;
    if (!text || text->isEmpty())
        return map;
    JsonQt::Json value = *text;
    // The text may be JSON encoded as a string again, so strings are parsed repeatedly, up to
    // three times. The text "{\"a\":1}" wrapped in quotes parses first to a string and then to the
    // object. Anything that is still a string after the third pass is given up.
    for (int decodings = 0; decodings < 3 && value.is_string(); ++decodings) {
        std::optional<JsonQt::Json> parsed = JsonQt::parse(QString::fromStdString(value.get<std::string>()));
        if (!parsed)
            return map;
        value = std::move(*parsed);
    }
    if (!value.is_object())
        return map;
    for (auto it = value.begin(); it != value.end(); ++it)
        map.insert(QString::fromStdString(it.key()), JsonQt::textForm(it.value()));
    return map;
}

QString PaymentsService::refundWord()
{
    return tx(u"مردود دفع", u"Payment Refund", u"Ödeme İadesi");
}

QString PaymentsService::refundTooLargeMessage()
{
    return tx(u"مبلغ المردود لا يمكن أن يكون أكبر من المبلغ الأصلي",
              u"The return amount cannot be greater than the original amount", u"İade tutarı asıl tutardan fazla olamaz");
}

// Not passed through tx, so this text is the same in each language, unlike the other refund
// messages.
QString PaymentsService::refundMissingMessage()
{
    return QStringLiteral("Original payment not found");
}

QString PaymentsService::refundInvalidAmountMessage()
{
    return tx(u"يجب أن يكون مبلغ المردود رقماً أكبر من صفر", u"The refund amount must be a number greater than zero",
              u"İade tutarı sıfırdan büyük bir sayı olmalıdır");
}

QString PaymentsService::refundOfReturnMessage()
{
    return tx(u"لا يمكن رد مردود أو مرتجع", u"A refund or a return cannot be refunded",
              u"Bir iade veya iade ödemesi geri ödenemez");
}

// Adds a new payment row with direction "return" that points to the original through parent_id;
// the original row is not changed. The checks and their reads come before the first write, so a
// RefundException leaves nothing written.
QCoro::Task<Payment> PaymentsService::createRefund(std::optional<QString> notes, QString paymentId,
                                                   syncdb::WriteContext &tx, double amount)
{
    // Tested in cents: 0.004 is positive but rounds to 0 cents and is refused. The finite test
    // comes first because llround has no defined result for NaN or infinity.
    if (!std::isfinite(amount) || cents(amount) <= 0)
        throw RefundException(refundInvalidAmountMessage());
    const QVariantList idParam{paymentId};
    const syncdb::Rows rows =
        co_await tx.getAll(QStringLiteral("SELECT * FROM payments WHERE id = ? AND deleted_at IS NULL"), idParam);
    // A row that exists but cannot be parsed is treated like a missing one, so no refund is built
    // on incomplete values.
    std::optional<Payment> original = rows.isEmpty() ? std::nullopt : _safeParsePayment(rows.first());
    if (!original)
        throw RefundException(refundMissingMessage());
    // Refunding a refund or a return leg would move the money the same way a second time.
    if (original->direction == QStringLiteral("return"))
        throw RefundException(refundOfReturnMessage());

    // Read through the same transaction as the insert, so refunds written earlier in it are
    // counted. Deleted refunds are left out and free their amount again.
    const syncdb::Rows sums = co_await tx.getAll(
        QStringLiteral("SELECT COALESCE(SUM(amount), 0) AS refunded FROM payments WHERE parent_id = ? AND "
                       "direction = 'return' AND deleted_at IS NULL"),
        idParam);
    const double refunded = sums.isEmpty() ? 0.0 : RowValues::toDouble(sums.first().value(QStringLiteral("refunded")));
    const double net = original->amount - original->discount.value_or(0.0);
    // The limit is what was paid after the discount, less earlier refunds. With amount 100,
    // discount 10 and 60 already refunded, 6000 + 3000 cents equals 9000 and 30.00 passes, while
    // 30.01 is refused.
    if (cents(refunded) + cents(amount) > cents(net))
        throw RefundException(refundTooLargeMessage());

    const QDateTime now = Clock::now();
    const QString nowText = LocalIso::format(now);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const bool typed = !isBlank(notes);
    // Typed notes are stored as entered, without trimming. Blank ones are replaced by the refund
    // word and the original's notes, and the same text describes the party transaction.
    const QString storedNotes =
        typed ? *notes : refundWord() + QStringLiteral(" - ") + original->notes.value_or(QString());
    const QString direction = QStringLiteral("return");

    QVariantList params;
    // Same column order as kInsertPayment. The discount is 0 because the limit above already took
    // the original's discount off, and parent_id holds the original's id, by which the next refund
    // finds this one in its sum.
    params << id << amount << textOrNull(original->bankCheckData) << textOrNull(original->bankTransferData)
           << textOrNull(original->bondNumber) << textOrNull(original->cashData) << nowText
           << textOrNull(original->customerId) << direction << 0.0 << textOrNull(original->employeeId)
           << textOrNull(original->image) << storedNotes << textOrNull(original->orderId)
           << textOrNull(original->orderRequestId) << textOrNull(original->organizationId) << original->id
           << original->paymentType << textOrNull(original->supplierId) << nowText;
    co_await tx.execute(kInsertPayment, params);

    const QString organizationId = original->organizationId.value_or(QString());
    // As in createPayment, the customer comes before the supplier, but here blank ids count as
    // absent, and without a pharmacy no party transaction is written.
    if (!isBlank(original->customerId) && !organizationId.isEmpty()) {
        co_await TransactionsService::createCustomerTransaction(*original->customerId, storedNotes, direction,
                                                                original->employeeId, organizationId, tx, amount, 0.0);
    } else if (!isBlank(original->supplierId) && !organizationId.isEmpty()) {
        co_await TransactionsService::createSupplierTransaction(storedNotes, direction, 0.0, original->employeeId,
                                                                organizationId, *original->supplierId, amount, false,
                                                                std::nullopt, &tx);
    }

    // The refund is booked under the original payment's employee when there is one, even if
    // someone else is acting now.
    const std::optional<QString> userId = !isBlank(original->employeeId) ? original->employeeId : _sessionUserId();
    if (!organizationId.isEmpty() && !isBlank(userId)) {
        const QString description = typed ? *notes : QStringLiteral("استرداد دفعة ") + original->id;
        // The original's bank data goes along, so the refund resolves its wallet by the same rules
        // as the payment did. Direction "return" reverses the flow: money that came in from a
        // customer goes out. The entry is dated now, not at the original's time.
        LedgerMirror mirror{original->bankCheckData, original->bankTransferData, original->customerId, direction,
                            description, now, amount, original->orderId, original->orderRequestId, organizationId, id,
                            original->paymentType, original->supplierId, *userId};
        co_await mirrorUnderSavepoint(std::move(mirror), tx, QStringLiteral("PaymentsService.createRefund"));
    }

    // Starts as a copy, so party, order, type and bank data carry over as they did into the row.
    // The members set below are those in which the refund differs from its original.
    Payment out = *original;
    out.id = id;
    out.amount = amount;
    out.createdAt = RowValues::parseIsoLocal(nowText).value_or(now);
    out.direction = direction;
    out.discount = 0.0;
    out.notes = storedNotes;
    out.parentId = original->id;
    co_return out;
}
