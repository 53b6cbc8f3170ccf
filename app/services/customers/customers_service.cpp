/*
 * Writes customers, their person's fields and their opening balance to the local database, and
 * turns errors into failures that can be shown. Adding first looks for a live customer of the same
 * person, then uses a single insert or one transaction, depending on whether a new person or an
 * opening balance comes with it. Editing does its writes inside one transaction, where a refusal
 * is thrown so that nothing of the edit stays. The switch for editing a person is read when the
 * person's fields are loaded and again at the write.
 */
#include "services/customers/customers_service.h"

#include "services/sync/power_sync_manager.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/session/session_context.h"
#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
#include "repositories/customers/customer_queries.h"
#include "repositories/users/user_queries.h"
#include "services/money/transactions_service.h"

#include <QDebug>
#include <QUuid>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

// Raised inside the edit's transaction when the person's fields may not be changed.
struct CustomerUserEditRefused : std::runtime_error {
    CustomerUserEditRefused() : std::runtime_error("customer_user_edit_not_allowed") {}
};
struct CustomersEditDenied : std::runtime_error {
    CustomersEditDenied() : std::runtime_error("customers_edit denied") {}
};

QVariant textOrNull(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant dateOrNull(const std::optional<QDateTime> &value)
{
    return value ? QVariant(LocalIso::format(*value)) : QVariant();
}

} // namespace

QString CustomersService::openingBalanceLabel()
{
    return tx(u"رصيد افتتاحي", u"Opening credit", u"Açılış kredisi");
}

Failure CustomersService::alreadyExistsFailure()
{
    return Failure(Failure::Kind::CustomerAlreadyExists,
                   tx(u"العميل موجود مسبقًا لهذه المنظمة", u"The customer already exists for this organization",
                      u"Müşteri bu kuruluş için zaten mevcut"));
}

Failure CustomersService::userEditRefusedFailure()
{
    if (!AppLocalizations::current())
        return Failure(Failure::Kind::Unexpected, QStringLiteral("customer_user_edit_not_allowed"));
    return Failure(Failure::Kind::Unexpected,
                   tx(u"تعديل بيانات المستخدم غير مفعّل لهذه الصيدلية",
                      u"Editing user details is not enabled for this pharmacy",
                      u"Bu eczane için kullanıcı bilgilerini düzenleme etkin değil"));
}

Failure CustomersService::accessDeniedFailure()
{
    return Failure(Failure::Kind::Unexpected, tx(u"لا تملك صلاحية الوصول", u"Access denied", u"Erişim reddedildi"));
}

// Tells errors apart by SQLite's message text, since only the text arrives here. A message such as
// "UNIQUE constraint failed: customers.id" becomes UuidConflict; a text with neither phrase is
// passed on unchanged as Unexpected.
Failure CustomersService::failureOf(const QString &error)
{
    if (error.contains(QLatin1String("UNIQUE constraint failed")))
        return Failure(Failure::Kind::UuidConflict,
                       tx(u"حاول مرة أخرى ، خطأ!", u"try again, Error!", u"tekrar deneyin, Hata!"));
    if (error.contains(QLatin1String("FOREIGN KEY constraint failed")))
        return Failure(Failure::Kind::InvalidOrganization,
                       tx(u"خطأ منظمة غير صالحة ، اتصل بمركز الدعم!",
                          u"Invalid Organization Failure , call support center!",
                          u"Geçersiz Organizasyon Hatası, destek merkezini arayın!"));
    return Failure(Failure::Kind::Unexpected, error);
}

// Deleted customers do not count, so a person whose customer row was deleted can be added again
// and gets a new row with a new id.
QCoro::Task<std::optional<CustomerModel>> CustomersService::_getCustomerByUserIdAndOrganization(QString userId,
                                                                                                  QString organizationId)
{
    const QVariantList params{userId, organizationId};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(
        QStringLiteral("SELECT * FROM customers WHERE user_id = ? AND organization_id = ? AND deleted_at IS NULL"), params);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return CustomerModel::fromMap(rows.first());
}

// With tx the insert joins the caller's transaction; with nullptr it runs as a statement of its
// own. The values follow the column list by position, so a new column needs its place in the
// names, the question marks and the values.
QCoro::Task<void> CustomersService::_insertCustomer(CustomerModel c, syncdb::WriteContext *tx)
{
    // One reading serves created_at and updated_at, so both are equal in a new row; the model's
    // own createdAt and updatedAt are not used.
    const QString now = LocalIso::now();
    const QString sql = QStringLiteral(
        "INSERT INTO customers (id, user_id, organization_id, type, phone_num_1, phone_num_2, max_balance_limit, "
        "is_active, nickname, last_transaction_at, last_payment_at, last_payment_amount, allergy_ids, "
        "other_allergy_names, created_at, updated_at, deleted_at, created_by) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QVariantList values{c.id,
                              c.userId,
                              c.organizationId,
                              c.type,
                              textOrNull(c.phoneNum1),
                              textOrNull(c.phoneNum2),
                              c.maxBalanceLimit.value_or(0),
                              c.isActive ? 1 : 0,
                              textOrNull(c.nickname),
                              dateOrNull(c.lastTransactionAt),
                              dateOrNull(c.lastPaymentAt),
                              c.lastPaymentAmount,
                              c.allergyIds ? QVariant(c.allergyIds->join(QLatin1Char(','))) : QVariant(),
                              textOrNull(c.otherAllergyNames),
                              now,
                              now,
                              dateOrNull(c.deletedAt),
                              textOrNull(c.createdBy)};
    try {
        if (tx)
            co_await tx->execute(sql, values);
        else
            co_await PowerSyncManager::db().execute(sql, values);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error in _insertCustomer: ") + QString::fromUtf8(e.what());
        // Passed on after logging: swallowing it would let a surrounding transaction go on without
        // the customer row.
        throw;
    }
    qDebug().noquote() << QStringLiteral("=>>>> Customer inserted with PowerSync, id: ") + c.id;
}

// The person goes in before the customer because the customer row refers to it by user_id.
// customer.userId must therefore be the id carried in newUserRow.
QCoro::Task<void> CustomersService::_insertUserAndCustomerAtomic(CustomerModel customer, syncdb::WriteContext &tx,
                                                                 QVariantMap newUserRow)
{
    const auto [sql, values] = UserQueries::buildInsertFromMap(newUserRow);
    co_await tx.execute(sql, values);
    co_await _insertCustomer(customer, &tx);
    qDebug().noquote() << QStringLiteral("✅ Inserted users + customers atomically (user_id=") + customer.userId +
            QStringLiteral(", customer_id=") + customer.id + QLatin1Char(')');
}

QCoro::Task<Result<QString>> CustomersService::addCustomerWithExistingUser(NewCustomerInput input)
{
    try {
        if (co_await _getCustomerByUserIdAndOrganization(input.userId, input.organizationId))
            co_return alreadyExistsFailure();

        CustomerModel c;
        // The id is made before any insert, so the opening balance can refer to the customer
        // within the same transaction.
        c.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        c.userId = input.userId;
        c.organizationId = input.organizationId;
        c.type = input.type;
        c.phoneNum1 = input.phone1;
        c.phoneNum2 = input.phone2;
        c.maxBalanceLimit = input.maxBalanceLimit;
        c.nickname = input.nickname;
        c.isActive = true;
        c.allergyIds = input.allergyIds;
        c.createdBy = SessionContext::actingUserId();
        c.createdAt = c.updatedAt = QDateTime::currentDateTime();

        // The opening balance is kept with its sign: what the customer owes is an opening debit, a
        // negative one what the pharmacy owes the customer (an opening credit).
        const bool withOpening = std::isfinite(input.openingBalance) && input.openingBalance != 0;
        // NaN, infinity and 0 count as no opening balance, so no label is built and no opening
        // movement is written for them.
        const std::optional<QString> label = withOpening ? std::optional<QString>(openingBalanceLabel()) : std::nullopt;
        // The sign travels in movement and the size in the amount: -50 is booked as opening_credit
        // with 50, and 50 as return with 50. The captures are copies, so the coroutine does not
        // depend on this method's locals.
        const auto writeOpening = [c, label, input](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            const QString movement = input.openingBalance < 0 ? QStringLiteral("opening_credit") : QStringLiteral("return");
            co_await TransactionsService::createCustomerTransaction(c.id, label, movement, std::nullopt, c.organizationId, tx,
                                                                    std::abs(input.openingBalance), 0);
        };

        // A new person needs the users and customers rows written together, an opening balance
        // needs the customer and its booking together, and a plain customer is a single insert
        // that needs no transaction around it.
        if (input.newUserRow) {
            qDebug().noquote() << QStringLiteral("Adding customer linked to brand-new user (atomic): ") + input.userId;
            const QVariantMap row = *input.newUserRow;
            // A coroutine lambda reads its captures from the closure object, so body is a named
            // local that stays alive in this frame until writeTransaction has finished.
            const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
                [this, c, row, withOpening, writeOpening](syncdb::WriteContext &tx) -> QCoro::Task<void> {
                co_await _insertUserAndCustomerAtomic(c, tx, row);
                if (withOpening)
                    co_await writeOpening(tx);
            };
            co_await PowerSyncManager::writeTransaction(body);
        } else if (withOpening) {
            qDebug().noquote() << QStringLiteral("Adding customer + opening balance linked to existing user (atomic): ") +
                    input.userId;
            const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
                [this, c, writeOpening](syncdb::WriteContext &tx) -> QCoro::Task<void> {
                co_await _insertCustomer(c, &tx);
                co_await writeOpening(tx);
            };
            co_await PowerSyncManager::writeTransaction(body);
        } else {
            qDebug().noquote() << QStringLiteral("Adding customer linked to existing user: ") + input.userId;
            co_await _insertCustomer(c, nullptr);
        }
        co_return c.id;
    } catch (const std::exception &e) {
        co_return failureOf(QString::fromUtf8(e.what()));
    }
}

// Checks the right first, then writes the person, the customer and the opening balance in that
// order. A throw from one of these steps leaves the body and reaches the handlers below, which
// choose the failure.
QCoro::Task<Result<Unit>> CustomersService::updateCustomer(CustomerUpdateInput input)
{
    try {
        const std::optional<QString> label = input.openingBalance
            ? std::optional<QString>(AppLocalizations::current() ? openingBalanceLabel() : QStringLiteral("رصيد افتتاحي"))
            : std::nullopt;
        const auto update = CustomerQueries::buildUpdate(input.allergyIds, input.customerId, input.maxBalanceLimit,
                                                         input.nickname, input.phone1, input.phone2, input.type);
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
            [this, input, label, update](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            // The operator may have changed while the dialog was open: the right is read where the write happens.
            if (!SessionContext::roleGrants(QStringLiteral("customers_edit")))
                throw CustomersEditDenied();
            const QVariantList idParam{input.customerId};
            // The stored row supplies the pharmacy for the edit switch and for the opening
            // balance, since the input carries none, and the creation time for the latter.
            const std::optional<syncdb::Row> row = co_await tx.getOptional(
                QStringLiteral("SELECT organization_id, created_at FROM customers WHERE id = ?"), idParam);
            const std::optional<QString> org = row ? RowValues::toOptionalText(row->value(QStringLiteral("organization_id")))
                                                   : std::nullopt;
            if (input.userEdit) {
                // Read through tx, so the switch is judged within the same transaction as the
                // write. A customer row that is missing or has no pharmacy counts as refused.
                if (!org || !co_await isCustomerUserEditEnabled(*org, &tx))
                    throw CustomerUserEditRefused();
                const CustomerUserEdit &e = *input.userEdit;
                const QVariantList userValues{e.name, e.idNumber ? QVariant(*e.idNumber) : QVariant(), textOrNull(e.dob),
                                              textOrNull(e.address), textOrNull(e.photo), LocalIso::now(), e.userId};
                // Only the photo survives a missing value, through COALESCE; a missing id number,
                // birth date or address overwrites the stored one with NULL.
                co_await tx.execute(QStringLiteral("UPDATE users SET name = ?, id_number = ?, dob = ?, address = ?, "
                                                   "photo = COALESCE(?, photo), updated_at = ? WHERE id = ?"),
                                    userValues);
            }
            co_await tx.execute(update.first, update.second);
            // Tests whether a value was given, not whether it is zero: 0 is still passed on to
            // setCustomerOpeningBalance, while none skips the step. A present org also means that
            // row holds a value and can be read here.
            if (input.openingBalance && org) {
                const std::optional<QDateTime> createdAt = RowValues::parseIsoLocalValue(row->value(QStringLiteral("created_at")));
                co_await TransactionsService::setCustomerOpeningBalance(input.customerId, label, *org, createdAt, tx,
                                                                        *input.openingBalance);
            }
        };
        co_await PowerSyncManager::writeTransaction(body);
        co_return Unit{};
    } catch (const CustomerUserEditRefused &) {
        // The two refusal types derive from std::runtime_error, so their handlers must stand
        // before the one for std::exception, which would otherwise take them.
        co_return userEditRefusedFailure();
    } catch (const CustomersEditDenied &) {
        co_return accessDeniedFailure();
    } catch (const std::exception &e) {
        co_return Failure(Failure::Kind::Unexpected, QString::fromUtf8(e.what()));
    }
}

// None stands alike for an empty user id, a pharmacy where the edit is switched off and an unknown
// person. Errors of the queries are not caught here and reach the caller.
QCoro::Task<std::optional<QVariantMap>> CustomersService::loadCustomerUserForEdit(QString organizationId, QString userId)
{
    if (userId.isEmpty() || !co_await isCustomerUserEditEnabled(organizationId))
        co_return std::nullopt;
    const QVariantList params{userId};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(
        QStringLiteral("SELECT name, email, id_number, dob, address, photo FROM users WHERE id = ?"), params);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return QVariantMap(rows.first());
}

// Pass tx when asking from inside a write transaction, so the read runs on it; without tx the open
// database is asked.
QCoro::Task<bool> CustomersService::isCustomerUserEditEnabled(QString organizationId, syncdb::WriteContext *tx)
{
    if (organizationId.isEmpty())
        co_return false;
    const QString sql = QStringLiteral(
        "SELECT customer_user_edit_enabled FROM organizations WHERE id = ? AND deleted_at IS NULL LIMIT 1");
    const QVariantList params{organizationId};
    syncdb::Rows rows;
    if (tx) {
        rows = co_await tx->getAll(sql, params);
    } else {
        // Only the access to the database sits inside the try: one that is not open means false,
        // while an error of the query itself reaches the caller.
        syncdb::Database *db = nullptr;
        try {
            db = &PowerSyncManager::db();
        } catch (const std::exception &) {
            co_return false;
        }
        rows = co_await db->getAll(sql, params);
    }
    co_return !rows.isEmpty() && RowValues::toInt(rows.first().value(QStringLiteral("customer_user_edit_enabled"))) == 1;
}
