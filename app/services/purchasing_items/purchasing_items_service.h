#pragma once

#include "models/products/create_pending_product_input.h"
#include "models/products/product_lookup_option.h"
#include "core/error/result.h"
#include "models/organization_products/organization_product_model.h"
#include "models/purchasing_items/product_edit.h"
#include "models/purchasing_items/purchase_draft.h"
#include "models/purchasing_items/purchase_search_product_model.h"
#include "models/purchasing_items/purchasing_order_request_model.h"
#include "services/purchasing_items/sell_price_suggestion.h"
#include "services/products/product_code_ownership.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace syncdb {
class Database;
class WriteContext;
}

// The local-database service of purchasing: the product search and code lookup of the purchase
// workspace, the pending catalogue products a pharmacy creates while buying, the pick lists of the
// add-product form, and the employee a purchasing write is made for. Holds no state; every
// operation borrows the database handle, or runs in the write transaction it is handed.
//
// Reads report their errors under "PurchasingItemsService.<operation>" and give a neutral value;
// writes let the error reach the caller.
class PurchasingItemsService {
public:
    PurchasingItemsService() = default;

    // ---- Search and lookup ----
    static constexpr int kSearchLimit = 30;
    // The most candidates the search ranks as a bound list after matching in memory; more are
    // matched by the database. 0 leaves every match to the database, and the names that begin
    // with the term to be found by the database among the pharmacy's products (for comparisons).
    static inline int listedCandidatesUpTo = 20000;

    QCoro::Task<QList<PurchaseSearchProductModel>> searchPurchaseProducts(QString organizationId, QString query,
                                                                          QStringList excludedProductIds = {});
    QCoro::Task<std::optional<PurchaseSearchProductModel>> getPurchaseProductByCode(QString code,
                                                                                    QSet<QString> excludedProductIds,
                                                                                    QString organizationId);
    // Throws when the database is not open.
    QCoro::Task<std::optional<PurchaseSearchProductModel>> getPurchaseProductById(QString organizationId,
                                                                                  QString productId);
    // Query errors reach the caller.
    static QCoro::Task<std::optional<PurchaseSearchProductModel>> _getPurchaseProductById(CodeReadContext context,
                                                                                          QString organizationId,
                                                                                          QString productId);
    // The terminal operator acting for the user, else the user's own employee row in the pharmacy.
    QCoro::Task<std::optional<QString>> getEmployeeIdByUserAndOrganization(QString userId, QString organizationId);

    // ---- Pending catalogue products ----
    // Throws DuplicateProductCodeException when one of the codes already has an owner (nothing is
    // written); database errors reach the caller.
    QCoro::Task<PurchaseSearchProductModel> createPendingProductForPurchase(CreatePendingProductInput input,
                                                                            QString organizationId);
    // Throws std::runtime_error("code_owner_changed") when the code no longer belongs to the product.
    QCoro::Task<PurchaseSearchProductModel> bindExistingProductToOrganization(QString expiryDate, QString organizationId,
                                                                              QString productId,
                                                                              std::optional<int> reorderLimit,
                                                                              std::optional<double> sellPrice,
                                                                              double costPrice, QString ownershipCode);
    static std::optional<QStringList> _normalizeAltBarcodes(const QStringList &alternatives,
                                                            const std::optional<QString> &barcode,
                                                            const std::optional<QString> &qrCode);
    // Starts forced refreshes of the code and search indexes and does not wait for them.
    static void _refreshScanIndexes();

    // ---- Pick lists of the add-product form ----
    QCoro::Task<QList<ProductLookupOption>> getProductCategories();
    QCoro::Task<QList<ProductLookupOption>> getDosageForms();
    QCoro::Task<QList<ProductLookupOption>> getActiveIngredients();
    QCoro::Task<QList<ProductLookupOption>> getUnits();
    // The live ingredient of that name (ASCII case aside), else a new one; none for a blank name or
    // on error.
    QCoro::Task<std::optional<ProductLookupOption>> createActiveIngredient(QString name);

    // ---- Editing products and catalogue change proposals ----
    // The product as the edit form starts from; none when it does not exist or on error.
    QCoro::Task<std::optional<CreatePendingProductInput>> getProductForEdit(QString organizationId, QString productId);
    QCoro::Task<std::optional<PendingProductEdit>> pendingEditFor(QString organizationId, QString productId);
    QCoro::Task<QSet<QString>> productIdsAwaitingReview(QString organizationId);
    // Saves the pharmacy's own values at once and files a change of catalogue fields as a pending
    // proposal; the catalogue row itself is never written. Any error rolls everything back.
    QCoro::Task<Result<ProductEditOutcome>> updatePendingProduct(CreatePendingProductInput edited,
                                                                 CreatePendingProductInput loaded,
                                                                 QString organizationId, QString productId);

    // One catalogue field and its value: none, a text, an integer.
    struct CatalogField {
        QString key;
        QVariant value;
    };
    using CatalogFields = QList<CatalogField>;
    static CatalogFields catalogFieldsOf(const CreatePendingProductInput &input, const std::optional<QString> &barcode,
                                         const std::optional<QString> &qrCode);
    // The edited fields the user changed that the catalogue does not already hold, in order.
    static CatalogFields proposalFrom(const CatalogFields &edited, const CatalogFields &loaded,
                                      const QVariantMap &stored);
    static QCoro::Task<CatalogFields> catalogProposal(syncdb::WriteContext &tx, QString productId,
                                                      CreatePendingProductInput edited,
                                                      CreatePendingProductInput loaded,
                                                      std::optional<QString> editedBarcode,
                                                      std::optional<QString> editedQrCode);
    static bool sameCatalogValue(const QVariant &a, const QVariant &b);
    static std::optional<QVariantList> tryDecodeList(const QString &text);
    // The ingredients sorted by id, each {"active_ingredient_id", "strength" with two decimals,
    // "unit_id"}, as compact JSON text.
    static QString encodeActiveIngredients(const QList<ActiveIngredientEntry> &entries);

    // ---- Sell-price suggestion, latest expiry, shared drafts ----
    QCoro::Task<std::optional<OrganizationProduct>> sellPriceSuggestionContextFor(QString organizationId,
                                                                                  QString productId);
    QCoro::Task<std::optional<SellPriceSuggestion>> sellPriceSuggestionFor(QString organizationId, QString productId);
    QCoro::Task<std::optional<QString>> getLatestKnownExpiry(QString organizationId, QString productId);
    // Throws when the database is not open.
    class SharedDraftsWatch *watchSubmittedDrafts(const QString &organizationId, QObject *parent = nullptr);
    // Only a draft of the selected pharmacy is removed.
    QCoro::Task<void> deleteSharedDraft(QString draftId);

    // ---- Purchase history ----
    // Every live purchase invoice and return of the pharmacy, newest first, again after each change
    // of the order requests, suppliers, users or employees. A row that cannot be read is skipped.
    class PurchaseOrderRequestsWatch *watchOrganizationOrderRequests(const QString &organizationId, QObject *parent = nullptr);
    // The feed's query; its one parameter is the pharmacy id.
    static QString orderRequestsFeedSql();
    // The feed's newest `limit` records, read on the lookup reader (beside the feed's own read) so that
    // a first page can be shown before the whole feed has come. Throws when the read fails.
    static QCoro::Task<QList<PurchasingOrderRequestModel>> newestOrderRequests(QString organizationId, int limit);
    // The live lines of an order request of the selected pharmacy in entry order; empty on any failure.
    // Every earlier purchase line of the product in the pharmacy (returns and deleted rows left
    // out), cheapest cost first and, at one cost, the newest invoice first; empty when an id is
    // empty or the query fails.
    QCoro::Task<QList<QVariantMap>> getProductPurchaseHistory(QString organizationId, QString productId);
    // The quantity the pharmacy usually buys of a product: the middle one (the median) of the priced
    // quantities of its newest purchase lines (UsualQuantity::of); none without any.
    static std::optional<double> usualQuantityOf(QList<QVariantMap> history);
    QCoro::Task<std::optional<double>> usualPurchaseQuantity(QString organizationId, QString productId);
    QCoro::Task<QList<QVariantMap>> getOrderRequestItems(QString orderRequestId);
    // The live order request of the selected pharmacy with that id; none when absent or on failure.
    QCoro::Task<std::optional<PurchasingOrderRequestModel>> getOrderRequestById(QString id);
    // The invoice's lines as point-of-sale source rows (bonus added, current sell prices); empty on
    // any failure.
    QCoro::Task<QList<QVariantMap>> getPosItemsForOrder(QString orderRequestId);
    // A new purchase tab, or a return tab referring to the invoice, holding the invoice's lines
    // (last entered first); none without an id or without a line that names a product.
    QCoro::Task<std::optional<PurchaseDraftSlot>> getReorderDraftForOrder(PurchasingOrderRequestModel order);
    QCoro::Task<std::optional<PurchaseDraftSlot>> getReturnDraftForOrder(PurchasingOrderRequestModel order);
    static std::optional<PurchaseDraftItem> _orderRequestItemToDraftItem(const QVariantMap &line);
    static int _toIntValue(const QVariant &value);

    // ---- Saving a tab ----
    // Writes the tab as an approved order request (a purchase, or a purchase return) with its lines,
    // product records, batches, stock movements, shortage entries and the supplier ledger row, in
    // one write transaction. Never throws: every error is an UnexpectedFailure and nothing stays
    // written.
    QCoro::Task<Result<Unit>> saveDraftOrderRequest(PurchaseDraftSlot slot, QString employeeId,
                                                    std::optional<QDate> invoiceDay, bool isReturn,
                                                    QString organizationId);
    // Stores the tab (with an empty line form) as a shared draft "submitted" to the manager. Never
    // throws: every error is an UnexpectedFailure.
    QCoro::Task<Result<Unit>> submitDraftForApproval(QString employeeId, bool isReturn, std::optional<QString> note,
                                                     QString organizationId, PurchaseDraftSlot slot);
    // The same on the given database (another terminal's).
    static QCoro::Task<Result<Unit>> _submitDraftForApproval(syncdb::Database &db, QString employeeId, bool isReturn,
                                                             std::optional<QString> note, QString organizationId,
                                                             PurchaseDraftSlot slot);
    // Marks the shared draft "finalized" and removes it. Throws when the database is not open.
    QCoro::Task<void> finalizeSharedDraft(QString draftId);

    // ---- Shared helpers ----
    static QCoro::Task<syncdb::Rows> _getAll(CodeReadContext context, QString sql, QVariantList parameters);
    static QCoro::Task<void> _execute(syncdb::WriteContext &context, QString sql, QVariantList parameters);
    static std::optional<QString> _emptyToNull(const std::optional<QString> &value);
    static std::optional<QString> _normalizeDate(const std::optional<QString> &value);
    static QCoro::Task<std::optional<QString>> _findOrganizationProductId(CodeReadContext context,
                                                                          QString organizationId, QString productId);
    static double _toDoubleValue(const QVariant &value);

private:
    QCoro::Task<QList<ProductLookupOption>> _lookupList(QString table, QString errorTag);
};
