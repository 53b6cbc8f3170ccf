/*
 * Keeps a pharmacy's loans and the ledger entries that go with them. Taking a loan and repaying it
 * each change the loan row and add a ledger entry inside one write transaction, so the balance and
 * the money movement stand or fall together. Editing the details touches neither the amounts nor
 * the ledger, while deleting hands the loan and its entries to the ledger service. Bad input is
 * thrown as an error, which reaches the caller where the task is awaited.
 */
#include "services/loans/loans_service.h"

#include "core/error/app_errors.h"
#include "core/error/state_errors.h"
#include "core/utils/local_iso.h"
#include "core/utils/money.h"
#include "core/utils/row_values.h"
#include "services/money/ledger_service.h"
#include "services/money/money_db.h"

#include <QLocale>
#include <QUuid>

#include <cmath>
#include <functional>

namespace {
// Loan entries are filed in the ledger under this type and the loan's id. Taking, repaying and
// deleting must all use the same value, or a deletion would look for entries under another type.
const QString kSourceType = QStringLiteral("Loan");

QString organizationOrThrow(const std::optional<QString> &given)
{
    const std::optional<QString> org = MoneyDb::organizationOr(given);
    if (!org)
        throw ArgumentError(QStringLiteral("No pharmacy selected"));
    return *org;
}

// Keeps the first ten characters, the date part of an ISO text such as 2024-03-05, so the time of
// day is not stored with the loan.
QString dayOf(const QDateTime &at)
{
    return LocalIso::format(at).left(10);
}

} // namespace

QString LoansService::plainNumber(double value)
{
    // Fixed notation with the fewest digits that still give the same value: 1234567 prints as
    // 1234567, not in exponent form, and 1500.5 as 1500.5.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

LoansWatch *LoansService::watchLoans(QString organizationId, QObject *parent)
{
    syncdb::Database &db = MoneyDb::open();
    // Belongs to the given parent; without one the caller has to delete it. It is also the context
    // object of both connections below, so they end when it is destroyed.
    auto *out = new LoansWatch(parent);
    QVariantList params;
    params << organizationId;
    // The id settles the order of loans created at the same time, so the list does not shuffle
    // between updates.
    syncdb::Watch *watch = db.watch(QStringLiteral("SELECT id, lender, principal, outstanding, taken_at, notes FROM loans "
                                                   "WHERE organization_id = ? AND deleted_at IS NULL ORDER BY created_at DESC, id DESC"),
                                    params, {}, out);
    QObject::connect(watch, &syncdb::Watch::results, out, [out](const syncdb::Rows &rows) {
        QList<LoanModel> list;
        list.reserve(rows.size());
        for (const QVariantMap &row : rows)
            list << LoanModel::fromMap(row);
        emit out->loans(list);
    });
    // An error is reported and passed on without emitting a list, so listeners keep the loans they
    // last received.
    QObject::connect(watch, &syncdb::Watch::error, out, [out](const QString &message) {
        AppErrors::report(message, QStringLiteral("LoansService.watchLoans"));
        emit out->failed(message);
    });
    return out;
}

QCoro::Task<QString> LoansService::takeLoan(QString organizationId, QString userId, QString lender, double principal, QDateTime takenAt,
                                            QString notes, QString walletKind, std::optional<QString> bankId,
                                            std::optional<QString> organizationBankId)
{
    // The finite check turns away NaN and infinity before any comparison; an amount within the
    // money tolerance counts as nothing and is refused as well.
    if (!std::isfinite(principal) || !Money::exceedsTolerance(principal))
        throw ArgumentError(QStringLiteral("Principal must be positive"));
    MoneyDb::open();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString now = LocalIso::now();
    // Built with the id the loan row is about to get, which is what links the entry to the loan.
    const LedgerInsert entry =
        LedgerInsert::forSource(kSourceType, id, organizationId, userId, principal, takenAt, QStringLiteral("Loan from ") + lender,
                                QStringLiteral("loan_take"), QStringLiteral("in"), walletKind, bankId, organizationBankId);
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        QVariantList params;
        // The principal is bound twice because a new loan's outstanding balance starts at the full
        // principal.
        params << id << organizationId << lender << principal << principal << dayOf(takenAt) << notes << now << now;
        co_await tx.execute(QStringLiteral("INSERT INTO loans (id, organization_id, lender, principal, outstanding, taken_at, notes, "
                                           "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            params);
        co_await LedgerService().insert(entry, &tx);
    };
    co_await MoneyDb::open().writeTransaction(body);
    co_return id;
}

QCoro::Task<void> LoansService::repay(QString organizationId, QString userId, QString loanId, double amount, QDateTime paidAt,
                                      QString description, QString walletKind, std::optional<QString> bankId,
                                      std::optional<QString> organizationBankId)
{
    if (!std::isfinite(amount) || !Money::exceedsTolerance(amount))
        throw ArgumentError(QStringLiteral("Amount must be positive"));
    MoneyDb::open();
    const QString now = LocalIso::now();
    const LedgerInsert entry = LedgerInsert::forSource(kSourceType, loanId, organizationId, userId, amount, paidAt, description,
                                                       QStringLiteral("loan_repay"), QStringLiteral("out"), walletKind, bankId,
                                                       organizationBankId);
    // the balance is read where it is written: a repayment synced in meanwhile is never overwritten
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        QVariantList key;
        key << loanId << organizationId;
        const std::optional<syncdb::Row> row = co_await tx.getOptional(
            QStringLiteral("SELECT outstanding FROM loans WHERE id = ? AND organization_id = ? AND deleted_at IS NULL LIMIT 1"), key);
        // A deleted loan or one of another pharmacy gives no row either; the throw comes before
        // both writes.
        if (!row)
            throw StateError(QStringLiteral("Loan %1 not found").arg(loanId));
        const double outstanding = RowValues::toDouble(row->value(QStringLiteral("outstanding")));
        // The tolerance lets a full repayment through despite floating-point residue. With 500
        // outstanding, paying 200 leaves 300 and paying 500 leaves 0.
        if (amount > outstanding + Money::kTolerance)
            throw ArgumentError(QStringLiteral("Repayment %1 exceeds outstanding %2").arg(plainNumber(amount), plainNumber(outstanding)));
        QVariantList params;
        params << outstanding - amount << now << loanId << organizationId;
        co_await tx.execute(QStringLiteral("UPDATE loans SET outstanding = ?, updated_at = ? WHERE id = ? AND organization_id = ? "
                                           "AND deleted_at IS NULL"),
                            params);
        // Goes through the same write context as the update, so a failing ledger insert cannot
        // leave a lowered balance behind.
        co_await LedgerService().insert(entry, &tx);
    };
    co_await MoneyDb::open().writeTransaction(body);
}

QCoro::Task<void> LoansService::updateDetails(QString loanId, QString lender, std::optional<QString> notes,
                                              std::optional<QDateTime> takenAt, std::optional<QString> organizationId)
{
    const QString trimmed = lender.trimmed();
    if (trimmed.isEmpty())
        throw ArgumentError(QStringLiteral("Lender is required"));
    const QString note = notes.value_or(QString()).trimmed();
    MoneyDb::open();
    const QString org = organizationOrThrow(organizationId);
    QVariantList params;
    // All three details are overwritten on every call: a missing or invalid date and missing or
    // blank notes are written as NULL. A caller who wants to keep the current values has to pass
    // them in.
    params << trimmed << (takenAt && takenAt->isValid() ? QVariant(dayOf(*takenAt)) : QVariant())
           << (note.isEmpty() ? QVariant() : QVariant(note)) << LocalIso::now() << loanId << org;
    co_await MoneyDb::execute(nullptr,
                              QStringLiteral("UPDATE loans SET lender = ?, taken_at = ?, notes = ?, updated_at = ? WHERE id = ? "
                                             "AND organization_id = ? AND deleted_at IS NULL"),
                              params);
}

QCoro::Task<void> LoansService::softDelete(QString loanId, std::optional<QString> organizationId)
{
    MoneyDb::open();
    const QString org = organizationOrThrow(organizationId);
    co_await LedgerService().softDeleteWithEntries(QStringLiteral("loans"), loanId, kSourceType, org);
}
