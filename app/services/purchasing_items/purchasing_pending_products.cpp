// Pending catalogue products created while purchasing, binding an existing catalogue product to
// the pharmacy, and the pick lists of the add-product form.
#include "services/purchasing_items/purchasing_items_service.h"

#include "core/error/app_errors.h"
#include "core/utils/detach.h"
#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
#include "models/products/code_owner.h"
#include "models/products/product_model.h"
#include "services/products/product_code_index_service.h"
#include "services/products/product_search_index_service.h"
#include "services/products/remote_code_probe.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QDebug>
#include <QSet>
#include <QUuid>

#include <stdexcept>

namespace {

// Creating and binding a product each run their writes in one PowerSyncManager::writeTransaction
// and meet in takePharmacyRow, which finds or inserts the pharmacy's row and reads the product
// back. Creation hands over to binding when the input names an existing product. Both pass results
// out of the transaction through a PharmacyRowOutcome and end in finished(), which starts the
// index refreshes once the transaction has returned. Errors of these writes reach the caller,
// while the pick lists and createActiveIngredient report theirs and give an empty result.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// An absent value becomes an invalid QVariant, so the column receives NULL and not an empty text.
QVariant orNull(const std::optional<QString> &value) { return value ? QVariant(*value) : QVariant(); }

template <typename T>
QVariant orNull(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// The ingredient rows to store: the given entries with an ingredient id, else one bare entry per
// distinct id of the plain list, in first-seen order.
QList<ActiveIngredientEntry> ingredientEntriesOf(const CreatePendingProductInput &input)
{
    // The plain id list is read only when input.activeIngredients is empty; the two lists are
    // never merged. Structured entries keep their strength and unit.
    QList<ActiveIngredientEntry> entries;
    if (!input.activeIngredients.isEmpty()) {
        for (const ActiveIngredientEntry &e : input.activeIngredients)
            if (!e.activeIngredientId.trimmed().isEmpty())
                entries << e;
        return entries;
    }
    // Ids are compared after trimming: " a ", "a", "" and "b" give two entries, a and b. They
    // carry neither strength nor unit, which the creation later stores as "0" and NULL.
    QSet<QString> seen;
    for (const QString &id : input.activeIngredientIds) {
        const QString t = id.trimmed();
        if (t.isEmpty() || seen.contains(t))
            continue;
        seen.insert(t);
        entries << ActiveIngredientEntry{t, std::nullopt, std::nullopt};
    }
    return entries;
}

// The pharmacy's live row of a product, written when there is none, and the product read back
// through the transaction.
struct PharmacyRowOutcome {
    // The id of the row found or of the one just inserted; set before the read-back, so it is
    // there even when readBack stays empty.
    std::optional<QString> organizationProductId;
    // True when the pharmacy already had a live row, whose stored values are then left as they
    // were.
    bool reused = false;
    // Empty when the query finds nothing; the callers then build a result from what they know.
    std::optional<PurchaseSearchProductModel> readBack;
};

// `values` are the new row's cost, sell price, reorder limit and expiry.
QCoro::Task<void> takePharmacyRow(syncdb::WriteContext &tx, QString organizationId, QString productId,
                                  QVariantList values, QString now, PharmacyRowOutcome &out)
{
    // The lookup runs in the same transaction as the insert, so the decision to insert rests on
    // the state being written to. When a row is found, the passed cost, sell price, reorder limit
    // and expiry are ignored.
    out.organizationProductId =
        co_await PurchasingItemsService::_findOrganizationProductId(CodeReadContext(tx), organizationId, productId);
    out.reused = out.organizationProductId.has_value();
    if (!out.reused) {
        out.organizationProductId = newId();
        // The order must follow the column list: three ids, then the four entries of `values`
        // (cost, sell price, reorder limit, expiry), then created_at and updated_at, nine in all
        // for the nine placeholders.
        QVariantList row{*out.organizationProductId, organizationId, productId};
        row << values << now << now;
        co_await PurchasingItemsService::_execute(
            tx,
            QStringLiteral("INSERT INTO organization_products (id, organization_id, product_id, cost_price, sell_price, "
                           "reorder_limit, expire_date, created_at, updated_at, deleted_at) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)"),
            row);
    }
    // Reading through tx lets the query see the row inserted just above, which is not committed
    // yet.
    out.readBack = co_await PurchasingItemsService::_getPurchaseProductById(CodeReadContext(tx), organizationId, productId);
}

// Call it only after writeTransaction has returned, so that the refreshes it starts can find the
// committed rows. `matched` tells whether the product was already in the catalogue, `reused`
// whether the pharmacy already had its row.
PurchaseSearchProductModel finished(const PurchaseSearchProductModel &row, bool matched, bool reused)
{
    PurchasingItemsService::_refreshScanIndexes();
    PurchaseSearchProductModel::Changes flags;
    flags.matchedExistingProduct = matched;
    flags.reusedExistingOrganizationProduct = reused;
    return row.copyWith(flags);
}

} // namespace

std::optional<QStringList> PurchasingItemsService::_normalizeAltBarcodes(const QStringList &alternatives,
                                                                         const std::optional<QString> &barcode,
                                                                         const std::optional<QString> &qrCode)
{
    // Codes are compared trimmed and in lower case but kept in their own spelling. With barcode
    // "ABC1", the alternatives " abc1 ", "X2", "x2" and "" leave only "X2": the first repeats the
    // barcode, the third repeats the second, and the last is blank.
    QSet<QString> taken;
    for (const std::optional<QString> &main : {barcode, qrCode})
        if (main && !main->trimmed().isEmpty())
            taken.insert(main->trimmed().toLower());
    QSet<QString> seen;
    QStringList out;
    for (const QString &code : alternatives) {
        const QString t = code.trimmed();
        if (t.isEmpty())
            continue;
        const QString lower = t.toLower();
        if (taken.contains(lower) || seen.contains(lower))
            continue;
        seen.insert(lower);
        out << t;
    }
    // No remaining code is given as none, so callers never receive an empty list.
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

void PurchasingItemsService::_refreshScanIndexes()
{
    // The lambda captures nothing and takes its flag by value. The coroutine keeps its own copy of
    // the parameter, so it can go on running after this function has returned.
    auto refresh = [](bool codeIndex) -> QCoro::Task<void> {
        try {
            if (codeIndex)
                co_await ProductCodeIndexService::ensureFresh(true);
            else
                co_await ProductSearchIndexService::ensureFresh(true);
        } catch (const std::exception &e) {
            // Both handlers end the error here, because nobody awaits the detached task and could
            // receive it.
            AppErrors::report(e, QStringLiteral("PurchasingItemsService._refreshScanIndexes"));
        } catch (...) {
            AppErrors::report(QStringLiteral("unknown error"), QStringLiteral("PurchasingItemsService._refreshScanIndexes"));
        }
    };
    // Two separate tasks, so a failure in one index does not keep the other from being refreshed.
    startDetached(refresh(true));
    startDetached(refresh(false));
}

QCoro::Task<PurchaseSearchProductModel>
PurchasingItemsService::createPendingProductForPurchase(CreatePendingProductInput input, QString organizationId)
{
    // With an existing product id nothing is added to the catalogue: name, ingredients and the
    // other product fields of the input go unused, and only the pharmacy's values are passed on.
    if (const std::optional<QString> existing = _emptyToNull(input.existingProductId)) {
        // The barcode is preferred, then the QR code. With neither the text is empty, and the
        // binding skips its ownership check.
        const QString code = _emptyToNull(input.barcode).value_or(_emptyToNull(input.qrCode).value_or(QString()));
        co_return co_await bindExistingProductToOrganization(input.expiryDate, organizationId, *existing,
                                                             input.reorderLimit, input.sellPrice, input.costPrice, code);
    }

    // One timestamp serves every row of this creation: the product, its ingredient links and the
    // pharmacy's row.
    const QString now = LocalIso::now();
    const QString productId = newId();
    const std::optional<QString> barcode = _emptyToNull(input.barcode);
    const std::optional<QString> qrCode = _emptyToNull(input.qrCode);
    const QList<ActiveIngredientEntry> entries = ingredientEntriesOf(input);

    // The alternatives go into the ownership checks as entered; they are normalised only for
    // storing.
    QStringList codes;
    if (barcode)
        codes << *barcode;
    if (qrCode)
        codes << *qrCode;
    codes << input.alternativeBarcodes;
    // This check comes before the transaction opens, so an owner found here ends the call without
    // any write having begun.
    if (std::optional<CodeOwner> owner = co_await RemoteCodeProbe::ownerOf(codes))
        throw DuplicateProductCodeException(*owner);

    // Filled inside the transaction and read after it. The body captures by reference, which holds
    // because this coroutine awaits the transaction before its locals go away.
    PharmacyRowOutcome outcome;
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        // Asked again inside the transaction, since a code may have gained an owner after the
        // first check. It must stay ahead of the inserts: the exception then leaves before
        // anything is written.
        if (std::optional<CodeOwner> owner = co_await ProductCodeOwnership::firstOwnerAmong(CodeReadContext(tx), codes))
            throw DuplicateProductCodeException(*owner);

        const std::optional<QString> alternatives =
            encodeAlternativeBarcodes(_normalizeAltBarcodes(input.alternativeBarcodes, barcode, qrCode));
        // Twelve values for twelve placeholders: ten product fields, then the two timestamps.
        // is_active 0, status 'pending' and the NULL deleted_at are fixed in the statement, so a
        // new product always starts inactive and pending.
        const QVariantList product{productId, input.name, orNull(_emptyToNull(input.description)),
                                   orNull(input.categoryId), orNull(input.dosageFormId), input.stripsCount,
                                   input.pillsCount, orNull(barcode), orNull(qrCode), orNull(alternatives), now, now};
        co_await _execute(tx,
                          QStringLiteral("INSERT INTO products (id, name, description, category_id, dosage_form_id, "
                                         "product_strips_count, product_pills_count, bar_code, qr_code, "
                                         "alternative_barcodes, is_active, status, created_at, updated_at, deleted_at) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 'pending', ?, ?, NULL)"),
                          product);
        for (const ActiveIngredientEntry &e : entries) {
            // A missing strength is stored as the text "0", whereas a missing unit becomes NULL.
            const QString strength = _emptyToNull(e.strength).value_or(QStringLiteral("0"));
            const QVariantList link{newId(), productId, e.activeIngredientId, strength,
                                    orNull(_emptyToNull(e.unitId)), now, now};
            co_await _execute(tx,
                              QStringLiteral("INSERT INTO product_active_ingredients (id, product_id, "
                                             "active_ingredient_id, strength, unit_id, created_at, updated_at, "
                                             "deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, NULL)"),
                              link);
        }
        const QVariantList values{input.costPrice, orNull(input.sellPrice), orNull(input.reorderLimit),
                                  orNull(_normalizeDate(input.expiryDate))};
        // Runs after the product insert, because the read-back looks for that product in the same
        // transaction.
        co_await takePharmacyRow(tx, organizationId, productId, values, now, outcome);
    };
    co_await PowerSyncManager::writeTransaction(body);

    if (outcome.readBack)
        co_return finished(*outcome.readBack, false, outcome.reused);
    // The row as it was written, should the read-back find nothing.
    PurchaseSearchProductModel result;
    result.productId = productId;
    result.productName = input.name;
    result.productStripsCount = input.stripsCount;
    result.productPillsCount = input.pillsCount;
    result.organizationProductId = outcome.organizationProductId;
    result.organizationCostPrice = input.costPrice;
    // The product was created just now and has no earlier order, so the entered cost also stands
    // as the latest order cost.
    result.latestOrderRequestCostPrice = input.costPrice;
    result.organizationSellPrice = input.sellPrice;
    result.organizationExpireDate = input.expiryDate;
    result.barCode = barcode;
    result.qrCode = qrCode;
    co_return finished(result, false, outcome.reused);
}

QCoro::Task<PurchaseSearchProductModel>
PurchasingItemsService::bindExistingProductToOrganization(QString expiryDate, QString organizationId, QString productId,
                                                          std::optional<int> reorderLimit,
                                                          std::optional<double> sellPrice, double costPrice,
                                                          QString ownershipCode)
{
    const QString now = LocalIso::now();
    PharmacyRowOutcome outcome;
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        // A blank code means there is no scan to confirm, and the product is bound without the
        // check. Otherwise ownership is confirmed in the transaction that writes the row, and a
        // mismatch throws before takePharmacyRow runs.
        const QString code = ownershipCode.trimmed();
        if (!code.isEmpty() && !co_await ProductCodeOwnership::stillOwns(CodeReadContext(tx), code, productId))
            throw std::runtime_error("code_owner_changed");
        // A sell price of zero or below counts as not set: 0 is stored as NULL, 12.5 as 12.5.
        const QVariant sell = (sellPrice && *sellPrice > 0) ? QVariant(*sellPrice) : QVariant();
        const QVariantList values{costPrice, sell, orNull(reorderLimit), orNull(_normalizeDate(expiryDate))};
        co_await takePharmacyRow(tx, organizationId, productId, values, now, outcome);
    };
    co_await PowerSyncManager::writeTransaction(body);

    if (outcome.readBack)
        co_return finished(*outcome.readBack, true, outcome.reused);
    // Without a read-back only the two ids are known here, so name, codes and prices keep the
    // model's defaults.
    PurchaseSearchProductModel result;
    result.productId = productId;
    result.organizationProductId = outcome.organizationProductId;
    co_return finished(result, true, outcome.reused);
}

// ---- Pick lists ----

QCoro::Task<QList<ProductLookupOption>> PurchasingItemsService::_lookupList(QString table, QString errorTag)
{
    try {
        syncdb::Database &db = PowerSyncManager::db();
        // A table name cannot be a bound parameter, so it is put into the SQL text. Keep `table` a
        // fixed name, as the four callers here do.
        const syncdb::Rows rows =
            co_await db.getAll(QStringLiteral("SELECT id, name FROM %1 WHERE deleted_at IS NULL ORDER BY name ASC").arg(table));
        QList<ProductLookupOption> out;
        for (const syncdb::Row &row : rows) {
            ProductLookupOption option = ProductLookupOption::fromMap(row);
            // An entry without an id or a name is dropped, as it could not be stored or shown as a
            // choice.
            if (!option.id.isEmpty() && !option.name.isEmpty())
                out << option;
        }
        co_return out;
    } catch (const std::exception &e) {
        // After the report the caller gets an empty list, the same as for a table without live
        // rows.
        AppErrors::report(e, errorTag);
        if (table == QLatin1String("units"))
            qWarning().noquote() << "[PurchasingItemsService] The units table may be missing from the local database; "
                                    "reinstalling the app helps after a schema change.";
    }
    co_return {};
}

QCoro::Task<QList<ProductLookupOption>> PurchasingItemsService::getActiveIngredients()
{
    co_return co_await _lookupList(QStringLiteral("active_ingredients"),
                                   QStringLiteral("PurchasingItemsService.getActiveIngredients"));
}

QCoro::Task<QList<ProductLookupOption>> PurchasingItemsService::getDosageForms()
{
    co_return co_await _lookupList(QStringLiteral("dosage_forms"), QStringLiteral("PurchasingItemsService.getDosageForms"));
}

QCoro::Task<QList<ProductLookupOption>> PurchasingItemsService::getProductCategories()
{
    co_return co_await _lookupList(QStringLiteral("categories"),
                                   QStringLiteral("PurchasingItemsService.getProductCategories"));
}

QCoro::Task<QList<ProductLookupOption>> PurchasingItemsService::getUnits()
{
    co_return co_await _lookupList(QStringLiteral("units"), QStringLiteral("PurchasingItemsService.getUnits"));
}

QCoro::Task<std::optional<ProductLookupOption>> PurchasingItemsService::createActiveIngredient(QString name)
{
    try {
        const QString trimmed = name.trimmed();
        // A blank name ends here, before the database is asked for.
        if (trimmed.isEmpty())
            co_return std::nullopt;
        syncdb::Database &db = PowerSyncManager::db();
        const QVariantList byName{trimmed};
        // Both sides are lowered, so " Ibuprofen " finds a stored "ibuprofen" and returns that row
        // with its stored spelling; nothing is inserted then.
        const syncdb::Rows rows = co_await db.getAll(
            QStringLiteral("SELECT id, name FROM active_ingredients WHERE deleted_at IS NULL AND LOWER(name) = LOWER(?) "
                           "LIMIT 1"),
            byName);
        if (!rows.isEmpty())
            co_return ProductLookupOption::fromMap(rows.first());
        const QString id = newId();
        const QString now = LocalIso::now();
        const QVariantList row{id, trimmed, now, now};
        co_await db.execute(QStringLiteral("INSERT INTO active_ingredients (id, name, created_at, updated_at, deleted_at) "
                                           "VALUES (?, ?, ?, ?, NULL)"),
                            row);
        // Built from the values just written, which saves reading the row again.
        co_return ProductLookupOption{id, trimmed};
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PurchasingItemsService.createActiveIngredient"));
    }
    co_return std::nullopt;
}
