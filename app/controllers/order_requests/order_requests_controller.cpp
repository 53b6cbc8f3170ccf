/*
 * Watches the order requests of the selected organization and writes requests and their lines.
 * Updates and deletes pass through _submit() to the service, while the two adds run their own
 * database transaction, because each writes several rows that must stand or fall together. Each
 * write is framed by _begin() and _end(), which drive isSaving and the two result texts.
 * Coroutines hold a QPointer to the controller and touch its members after a wait only while it
 * still exists.
 */
#include "controllers/order_requests/order_requests_controller.h"

#include "controllers/auth/auth_controller.h"
#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/utils/local_timestamp.h"
#include "services/money/transactions_service.h"
#include "services/order_requests_service/order_requests_service.h"
#include "services/organization_products/organization_products_service.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QDebug>
#include <QUuid>

#include <cmath>
#include <stdexcept>

namespace {
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// A missing date is stored as empty text, not as NULL.
QString isoOrEmpty(const std::optional<QDateTime> &at) { return at ? LocalTimestamp::of(*at) : QString(); }

// An abort of the line's write transaction: "Exception: " followed by the prefix and the message.
struct LineAbort : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Throwing is what makes the transaction fail. The prefix "Failed to add invoice line" with the
// message "disk full" gives "Exception: Failed to add invoice line: disk full". The text is stored
// as UTF-8, which the catch blocks read back with fromUtf8().
[[noreturn]] void abortWith(const QString &prefix, const QString &message)
{
    throw LineAbort((QStringLiteral("Exception: ") + prefix + QStringLiteral(": ") + message).toStdString());
}

// Takes 11 values in column order: nine up to total, then the two timestamps. The literals between
// them make each new request a pending purchase without notes or parent.
const QString kInsertRequest = QStringLiteral(
    "INSERT INTO order_requests (id, employee_id, organization_id, supplier_id, invoice_number, invoice_date, "
    "sub_total, discount, total, notes, parent_id, type, status, created_at, updated_at, deleted_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, 'purchase', 'pending', ?, ?, NULL)");
// Takes 13 values in column order; only deleted_at is a literal. The parameter list in
// addProductToInvoice() must keep this order.
const QString kInsertLine = QStringLiteral(
    "INSERT INTO order_request_items (id, order_request_id, organization_id, organization_product_id, quantity, "
    "packs_quantity, cost_price, unit_price, discount, bonus, expire_date, created_at, updated_at, deleted_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)");
} // namespace

// The session functions keep a pointer to auth, so it must outlive this controller. They read it
// at each call, so a change of user or organization takes effect with the next request.
OrderRequestsController::OrderRequestsController(AuthController &auth, OrderRequestsService &service,
                                                 OrganizationProductsService &products, QObject *parent)
    : OrderRequestsController(Session{[a = &auth] { return a->currentOrganizationId(); },
                                      [a = &auth]() -> std::optional<QString> {
                                          if (!a->user || !a->user->id || a->user->id->isEmpty())
                                              return std::nullopt;
                                          return a->user->id;
                                      }},
                              service, products, parent)
{
}

OrderRequestsController::OrderRequestsController(Session session, OrderRequestsService &service,
                                                 OrganizationProductsService &products, QObject *parent)
    : QObject(parent), session_(std::move(session)), service_(service), products_(products)
{
}

OrderRequestsController::~OrderRequestsController() { _cancelSubscription(); }

// An unset session function and an empty id both come out as no organization, so callers test only
// the optional.
std::optional<QString> OrderRequestsController::organizationId() const
{
    std::optional<QString> id = session_.organizationId ? session_.organizationId() : std::nullopt;
    if (id && id->isEmpty())
        return std::nullopt;
    return id;
}

void OrderRequestsController::onClose() { _cancelSubscription(); }

void OrderRequestsController::_cancelSubscription()
{
    if (subscription_)
        delete subscription_.data();
    subscription_.clear();
}

void OrderRequestsController::startWatchingOrderRequests()
{
    const std::optional<QString> org = organizationId();
    if (!org) {
        orderRequests.set({});
        errorMessage.set(QString());
        isLoading.set(false);
        return;
    }
    // The previous watch is deleted before the list is emptied, so it cannot refill the list with
    // its old rows.
    _cancelSubscription();
    isLoading.set(true);
    errorMessage.set(QString());
    orderRequests.set({});
    try {
        subscription_ = service_.watchOrganizationOrderRequests(*org, this);
        connect(subscription_, &OrderRequestsWatch::results, this, [this](const QList<OrderRequestModel> &list) {
            orderRequests.set(list);
            isLoading.set(false);
        });
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("OrderRequestsController.startWatchingOrderRequests"));
        orderRequests.set({});
        errorMessage.set(QString());
        isLoading.set(false);
    }
}

// Clears both texts, so that after a write only its own outcome is showing.
void OrderRequestsController::_begin()
{
    isSaving.set(true);
    errorMessage.set(QString());
    successMessage.set(QString());
}

bool OrderRequestsController::_end(const std::optional<QString> &error, const QString &success)
{
    if (error)
        errorMessage.set(*error);
    else
        successMessage.set(success);
    // Lowered after the text is set, so an observer of isSaving finds the result already in place.
    isSaving.set(false);
    return !error;
}

QCoro::Task<bool> OrderRequestsController::addOrderRequest(std::optional<QDateTime> invoiceDate, QString invoiceNumber,
                                                           QString supplierId, double totalBeforeDiscount,
                                                           double discount, double totalAfterDiscount)
{
    QPointer<OrderRequestsController> self(this);
    const std::optional<QString> org = organizationId();
    const std::optional<QString> userId = session_.userId ? session_.userId() : std::nullopt;
    if (!org || !userId) {
        errorMessage.set(kNoOrganizationOrUser);
        co_return false;
    }
    const std::optional<QString> employee = co_await service_.getEmployeeIdByUserAndOrganization(*userId, *org);
    // The controller may have been destroyed during the lookup. Nothing has been written yet, so
    // the add simply ends.
    if (!self)
        co_return false;
    // A user with no employee id in this organization is recorded under the user id instead.
    const QString employeeId = employee.value_or(*userId);
    // Comes after the early returns above, since only _end() lowers isSaving again.
    _begin();
    // The ledger line is written in the language active at saving.
    const QString description =
        tx(u"طلبية شراء - فاتورة", u"Purchase order - invoice", u"Satınalma siparişi - fatura") + QLatin1Char(' ') + invoiceNumber;
    std::optional<QString> error;
    try {
        // One reading serves as both created_at and updated_at, so a new row has the two equal.
        const QString now = LocalTimestamp::now();
        const QVariantList params{newId(), employeeId, *org, supplierId, invoiceNumber, isoOrEmpty(invoiceDate),
                                  totalBeforeDiscount, discount, totalAfterDiscount, now, now};
        const QString organization = *org;
        // A named body: a lambda temporary inside the co_await expression is destroyed twice by g++ 12.
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
            [params, description, employeeId, organization, supplierId,
             totalAfterDiscount](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            co_await tx.execute(kInsertRequest, params);
            // A purchase makes a credit to the supplier.
            const QString movement = QStringLiteral("purchase");
            // The amount passed is already the total after discount, so no discount goes with it.
            // With a subtotal of 100, a discount of 10 and a total of 90, the ledger line gets 90
            // alone.
            const std::optional<double> noDiscount;
            const std::optional<QString> employee = employeeId;
            const std::optional<QString> text = description;
            const std::optional<QDateTime> now;
            co_await TransactionsService::createSupplierTransaction(text, movement, noDiscount, employee, organization,
                                                                    supplierId, totalAfterDiscount, false, now, &tx);
        };
        co_await PowerSyncManager::db().writeTransaction(body);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // With the controller gone there are no flags or texts left to set, but the awaiting caller
    // still learns how the write ended.
    if (!self)
        co_return !error;
    co_return _end(error, kAdded);
}

// A failed Result and a thrown std::exception end the same way, as the error text given to _end().
// The function is taken by value because a coroutine lambda's captures live in the lambda and not
// in its frame: this copy keeps them valid until the write completes.
QCoro::Task<bool> OrderRequestsController::_submit(std::function<QCoro::Task<Result<Unit>>()> write, QString success)
{
    QPointer<OrderRequestsController> self(this);
    _begin();
    std::optional<QString> error;
    try {
        const Result<Unit> result = co_await write();
        if (result.isLeft())
            error = result.failure().message();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return !error;
    co_return _end(error, success);
}

QCoro::Task<bool> OrderRequestsController::updateOrderRequest(OrderRequestModel model)
{
    // A named write: a lambda turned into std::function inside the co_await expression is destroyed twice by g++ 12.
    const std::function<QCoro::Task<Result<Unit>>()> write = [this, model]() -> QCoro::Task<Result<Unit>> {
        co_return co_await service_.updateOrderRequest(model);
    };
    co_return co_await _submit(write, kUpdated);
}

QCoro::Task<bool> OrderRequestsController::deleteOrderRequest(QString orderRequestId)
{
    const std::function<QCoro::Task<Result<Unit>>()> write = [this, orderRequestId]() -> QCoro::Task<Result<Unit>> {
        co_return co_await service_.deleteOrderRequest(orderRequestId);
    };
    co_return co_await _submit(write, kDeleted);
}

// The checks run in order and the first one broken gives the message, so an empty product with
// quantity 0 reports only the product. Quantity 1, price 0, discount 0 and bonus 0 all pass, and
// so does a missing bonus.
std::optional<QString> OrderRequestsController::validateAddInvoiceItemInput(const QString &productId, int quantity,
                                                                            double unitPrice, double discount,
                                                                            std::optional<int> bonus)
{
    if (productId.isEmpty())
        return tx(u"الصنف مطلوب", u"Item required", u"Öğe gerekli");
    if (quantity < 1)
        return tx(u"الكمية يجب أن تكون عدداً صحيحاً أكبر من صفر", u"The quantity must be an integer greater than zero",
                  u"Miktar sıfırdan büyük bir tam sayı olmalıdır");
    // A comparison with NaN is false: a value that is not a number passes.
    if (unitPrice < 0)
        return tx(u"سعر الوحدة لا يمكن أن يكون سالباً", u"The unit price cannot be negative", u"Birim fiyatı negatif olamaz");
    if (bonus && *bonus < 0)
        return tx(u"البونص يجب أن يكون رقماً موجباً", u"The bonus must be a positive number", u"Bonus pozitif bir sayı olmalıdır");
    if (discount < 0)
        return tx(u"الخصم يجب أن يكون رقماً صالحاً (نسبة مئوية)", u"The discount must be a valid number (percentage).",
                  u"İndirim geçerli bir sayı (yüzde) olmalıdır.");
    return std::nullopt;
}

QCoro::Task<bool> OrderRequestsController::addProductToInvoice(QString orderRequestId, QString productId, int quantity,
                                                               double costPrice, double unitPrice, double discount,
                                                               std::optional<int> bonus,
                                                               std::optional<QDateTime> expireDate,
                                                               std::optional<int> reorderLimit)
{
    QPointer<OrderRequestsController> self(this);
    const std::optional<QString> org = organizationId();
    if (!org) {
        errorMessage.set(kNoOrganization);
        co_return false;
    }
    // Refused input returns before _begin(), so isSaving is not raised and no transaction is
    // opened.
    if (const std::optional<QString> invalid = validateAddInvoiceItemInput(productId, quantity, unitPrice, discount, bonus)) {
        errorMessage.set(*invalid);
        co_return false;
    }
    _begin();
    // All the texts are fetched before the transaction starts, so a language switch during it
    // cannot mix languages. Inside the body this would not work anyway, as its parameter tx hides
    // the translation function tx().
    const QString productPrefix = tx(u"فشل تحديث منتج المنظمة", u"The organization's product update failed",
                                     u"Kuruluşun ürün güncellemesi başarısız oldu");
    const QString linePrefix = tx(u"فشل إضافة سطر الفاتورة", u"Failed to add invoice line", u"Fatura satırı eklenemedi");
    const QString movementPrefix = tx(u"فشل تسجيل الحركة", u"Motion recording failed", u"Hareket kaydı başarısız oldu");
    const QString movementText = tx(u"فاتورة", u"Invoice", u"Fatura");
    const QString success = tx(u"تمت إضافة الصنف للفاتورة", u"The item has been added to the invoice", u"Ürün faturaya eklendi");
    std::optional<QString> error;
    try {
        // A local pointer, so that [=] copies it; naming products_ in the body would capture the
        // controller instead. The service itself must outlive the transaction.
        OrganizationProductsService *products = &products_;
        const QString organization = *org;
        const std::optional<qint64> limit = reorderLimit ? std::optional<qint64>(*reorderLimit) : std::nullopt;
        // No bonus is stored as empty text, while a bonus of 0 is stored as "0".
        const QString bonusText = bonus ? QString::number(*bonus) : QString();
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
            [=](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            const std::optional<double> cost = costPrice;
            const std::optional<double> noSellPrice;
            // Comes first because the line and the movement below both need the organization
            // product's id. Passing &tx makes its writes part of this transaction.
            const Result<QString> ensured = co_await products->ensureOrganizationProductWithoutQuantity(
                cost, organization, productId, expireDate, limit, noSellPrice, &tx);
            // A failed Result does not throw by itself. Without this the body would carry on, with
            // no product id for the line.
            if (ensured.isLeft())
                abortWith(productPrefix, ensured.failure().message());
            const QString organizationProductId = ensured.value();
            // Covers the insert alone, so the line prefix is put only on its own errors and the
            // other two aborts are not prefixed twice.
            try {
                const QString now = LocalTimestamp::now();
                // The quantity is bound twice, for quantity and packs_quantity: adding 12 stores
                // 12 in both. The prices and the discount are bound as decimal text, not as
                // doubles.
                const QVariantList params{newId(),
                                          orderRequestId,
                                          organization,
                                          organizationProductId,
                                          quantity,
                                          quantity,
                                          OrderRequestsService::_decimalText(costPrice),
                                          OrderRequestsService::_decimalText(unitPrice),
                                          OrderRequestsService::_decimalText(discount),
                                          bonusText,
                                          isoOrEmpty(expireDate),
                                          now,
                                          now};
                co_await tx.execute(kInsertLine, params);
            } catch (const std::exception &e) {
                qWarning().noquote() << QStringLiteral("❌ addProductToInvoice: ") + QString::fromUtf8(e.what());
                abortWith(linePrefix, QString::fromUtf8(e.what()));
            }
            // The movement is written last, in the same transaction. If it fails, the abort also
            // undoes the line and whatever was done for the product.
            const Result<Unit> moved = co_await products->addOrganizationProductTransaction(
                movementText, expireDate, organization, organizationProductId, quantity, costPrice, tx);
            if (moved.isLeft())
                abortWith(movementPrefix, moved.failure().message());
        };
        co_await PowerSyncManager::db().writeTransaction(body);
    } catch (const std::exception &e) {
        // For an abort this is already the full prefixed text; another exception shows its own
        // message.
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return !error;
    co_return _end(error, success);
}
