// Editing a product from the catalogue screen: the pharmacy's own values are saved at once, a
// change of shared catalogue fields is filed as a pending proposal for review.
#include "services/purchasing_items/purchasing_items_service.h"

#include "core/error/app_errors.h"
#include "core/error/failure.h"
#include "core/utils/json_qt.h"
#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
#include "models/products/code_owner.h"
#include "models/products/product_model.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QDebug>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

namespace {

using Json = nlohmann::ordered_json;

// None becomes an invalid QVariant, which is bound as SQL NULL and which normalForm treats as no
// value.
QVariant orNull(const std::optional<QString> &value) { return value ? QVariant(*value) : QVariant(); }

// Null, empty and whitespace-only values all become none: " 5 " gives "5", while "  " gives none.
std::optional<QString> trimmedOrNone(const QVariant &value)
{
    if (RowValues::isNull(value))
        return std::nullopt;
    const QString t = value.toString().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// Unlike trimmedOrNone this returns the text exactly as stored and trims only for the blank test.
// It is used for ids, which must keep matching the key of the row they point to.
std::optional<QString> storedUnlessBlank(const QVariant &value)
{
    return trimmedOrNone(value) ? std::optional<QString>(value.toString()) : std::nullopt;
}

// A number as an integer, a text parsed as an integer; none otherwise.
std::optional<qint64> wholeNumber(const QVariant &value)
{
    if (RowValues::isNull(value))
        return std::nullopt;
    if (RowValues::isNumber(value))
        return RowValues::toInt(value);
    bool ok = false;
    // toLongLong refuses a fraction, so the text "12" gives 12 and "12.5" gives none.
    const qint64 v = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// The live ingredient rows of a product, without those lacking an ingredient id.
QList<ActiveIngredientEntry> ingredientEntries(const syncdb::Rows &rows)
{
    QList<ActiveIngredientEntry> entries;
    for (const syncdb::Row &row : rows) {
        const QString id = RowValues::toText(row.value(QStringLiteral("active_ingredient_id")));
        if (id.isEmpty())
            continue;
        entries << ActiveIngredientEntry{id, trimmedOrNone(row.value(QStringLiteral("strength"))),
                                         trimmedOrNone(row.value(QStringLiteral("unit_id")))};
    }
    return entries;
}

// The oldest row comes first, and getProductForEdit takes the first entry as the single
// activeIngredientId. For the comparison the row order does not matter, since
// encodeActiveIngredients sorts by id.
const QString kIngredientsSql = QStringLiteral(
    "SELECT active_ingredient_id, strength, unit_id FROM product_active_ingredients "
    "WHERE product_id = ? AND deleted_at IS NULL ORDER BY created_at ASC");

// Turns a field value into its JSON form for after_payload. The ingredient list arrives here
// already encoded as text, so it is stored as a JSON string and not as a nested array.
Json jsonOf(const QVariant &value)
{
    if (RowValues::isNull(value))
        return nullptr;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Whole-number types are split from the floating ones so that a count of 3 is written as 3 and
    // not as 3.0.
    if (RowValues::isNumber(value) && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float)
        return value.toLongLong();
    if (RowValues::isNumber(value))
        return value.toDouble();
    return value.toString().toStdString();
}

// The text of a number as it was typed: an integer keeps its integer form, anything with a
// fraction or an exponent its real form, so that 7 and 007 agree while 2 and 2.0 do not.
std::optional<QString> numberText(const QString &text)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (integer.match(text).hasMatch()) {
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        // An integer too long for 64 bits leaves this block without a result and is handled as a
        // real number below.
        if (ok)
            return QString::number(v);
    }
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    // A whole real number gets one decimal, so "2.0" and "2e0" both become "2.0", which stays
    // distinct from the integer form "2". From 1e15 on the shortest form below is used.
    if (v == std::trunc(v) && std::abs(v) < 1e15)
        return QString::number(v, 'f', 1);
    // The shortest form that reads back as the same double drops trailing zeros, so "2.50" and
    // "2.5" both become "2.5".
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Reduces a value to a text that can be compared regardless of its type. The tests run from the
// most specific form to the least: null, bool, list, blank text, text holding a JSON array,
// number, and finally the trimmed text itself.
std::optional<QString> normalForm(const QVariant &value)
{
    if (RowValues::isNull(value))
        return std::nullopt;
    // A bool is written as 1 or 0 so that it equals the integer an SQLite column holds for it.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // A list variant and a text holding the same JSON array end in the same compact dump, so "[1,
    // 2]" equals a list of 1 and 2. The order of the elements still counts.
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        return QString::fromStdString(JsonQt::fromVariant(value).dump());
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Text that starts with a bracket but is not a valid array falls through and is compared as
    // ordinary text.
    if (text.startsWith(QLatin1Char('['))) {
        if (const std::optional<Json> list = JsonQt::parse(text); list && list->is_array())
            return QString::fromStdString(list->dump());
    }
    if (const std::optional<QString> n = numberText(text))
        return n;
    return text;
}

} // namespace

// ---- Comparing catalogue values ----

std::optional<QVariantList> PurchasingItemsService::tryDecodeList(const QString &text)
{
    // None stands for invalid JSON and for valid JSON of another kind, such as "{}". The text "[]"
    // gives an empty list, which is not the same as none.
    const std::optional<Json> decoded = JsonQt::parse(text);
    if (!decoded || !decoded->is_array())
        return std::nullopt;
    return JsonQt::toVariant(*decoded).toList();
}

// Null and blank text count as equal, as do the number 12 and the text " 12 ". The texts "2" and
// "2.0" differ.
bool PurchasingItemsService::sameCatalogValue(const QVariant &a, const QVariant &b)
{
    return normalForm(a) == normalForm(b);
}

// Gives an ingredient list one fixed text, so that the edited, loaded and stored lists can be
// compared field against field. Entries without an id are dropped. One entry with id a1, strength
// "5" and no unit becomes [{"active_ingredient_id":"a1","strength":5.00,"unit_id":null}].
QString PurchasingItemsService::encodeActiveIngredients(const QList<ActiveIngredientEntry> &entries)
{
    struct Canonical {
        QString id;
        double strength;
        std::optional<QString> unitId;
    };
    QList<Canonical> list;
    for (const ActiveIngredientEntry &e : entries) {
        const QString id = e.activeIngredientId.trimmed();
        if (id.isEmpty())
            continue;
        const QString strengthText = e.strength.value_or(QString()).trimmed();
        bool ok = false;
        // The strength is tried as an integer first and as a real number second. Missing,
        // unreadable and non-finite strengths all become 0, so the output always has a valid
        // number token here.
        double strength = static_cast<double>(strengthText.toLongLong(&ok));
        if (!ok) {
            strength = strengthText.toDouble(&ok);
            if (!ok || !std::isfinite(strength))
                strength = 0;
        }
        list << Canonical{id, strength, _emptyToNull(e.unitId)};
    }
    // Sorting by id keeps a mere reordering of the ingredients from counting as a change. The
    // stable sort leaves entries with the same id in the order they were given.
    std::stable_sort(list.begin(), list.end(), [](const Canonical &x, const Canonical &y) { return x.id < y.id; });
    // Written by hand: the strength is a number token with exactly two decimals.
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        // The ids go through dump() for their quotes and escapes. A double sent the same way would
        // come out as 5.0 and not as 5.00.
        out += QStringLiteral("{\"active_ingredient_id\":") + QString::fromStdString(Json(list[i].id.toStdString()).dump()) +
               QStringLiteral(",\"strength\":") + QString::number(list[i].strength, 'f', 2) +
               QStringLiteral(",\"unit_id\":") +
               (list[i].unitId ? QString::fromStdString(Json(list[i].unitId->toStdString()).dump()) : QStringLiteral("null")) +
               QLatin1Char('}');
    }
    return out + QLatin1Char(']');
}

// Lists the shared catalogue fields in one fixed order, which proposalFrom relies on when it pairs
// edited and loaded values by position. The keys are also the names looked up in the stored row,
// so a field added here must be supplied by catalogProposal too; otherwise its stored value reads
// as blank.
PurchasingItemsService::CatalogFields PurchasingItemsService::catalogFieldsOf(const CreatePendingProductInput &input,
                                                                              const std::optional<QString> &barcode,
                                                                              const std::optional<QString> &qrCode)
{
    return {
        {QStringLiteral("name"), input.name.trimmed()},
        {QStringLiteral("description"), orNull(_emptyToNull(input.description))},
        {QStringLiteral("category_id"), orNull(input.categoryId)},
        {QStringLiteral("dosage_form_id"), orNull(input.dosageFormId)},
        {QStringLiteral("product_strips_count"), input.stripsCount},
        {QStringLiteral("product_pills_count"), input.pillsCount},
        {QStringLiteral("bar_code"), orNull(barcode)},
        {QStringLiteral("qr_code"), orNull(qrCode)},
        {QStringLiteral("alternative_barcodes"),
         orNull(encodeAlternativeBarcodes(_normalizeAltBarcodes(input.alternativeBarcodes, barcode, qrCode)))},
        {QStringLiteral("active_ingredients"), encodeActiveIngredients(input.activeIngredients)},
    };
}

// Keeps a field only if the user changed it and the catalogue does not hold that value already.
// With loaded A, edited B and stored A or C, B is proposed. With loaded A, edited B and stored B
// there is nothing left to propose. With loaded A, edited A and stored C the field is left out, so
// an untouched field never asks to undo a change made since the form was opened.
PurchasingItemsService::CatalogFields PurchasingItemsService::proposalFrom(const CatalogFields &edited,
                                                                           const CatalogFields &loaded,
                                                                           const QVariantMap &stored)
{
    CatalogFields proposal;
    for (qsizetype i = 0; i < edited.size(); ++i) {
        const CatalogField &field = edited[i];
        // A loaded list that is too short supplies an invalid value, which compares as blank.
        const QVariant loadedValue = i < loaded.size() ? loaded[i].value : QVariant();
        if (!sameCatalogValue(field.value, loadedValue) && !sameCatalogValue(field.value, stored.value(field.key)))
            proposal << field;
    }
    return proposal;
}

// Compares the form with the catalogue as the running transaction sees it, not as it was when the
// form was opened. A product without a row gives an empty proposal, which updatePendingProduct
// treats as no catalogue change.
QCoro::Task<PurchasingItemsService::CatalogFields>
PurchasingItemsService::catalogProposal(syncdb::WriteContext &tx, QString productId, CreatePendingProductInput edited,
                                        CreatePendingProductInput loaded, std::optional<QString> editedBarcode,
                                        std::optional<QString> editedQrCode)
{
    const QVariantList byId{productId};
    const syncdb::Rows products = co_await tx.getAll(
        QStringLiteral("SELECT name, description, category_id, dosage_form_id, product_strips_count, product_pills_count, "
                       "bar_code, qr_code, alternative_barcodes FROM products WHERE id = ? LIMIT 1"),
        byId);
    if (products.isEmpty())
        co_return {};
    QVariantMap stored = products.first();
    // The ingredients live in a table of their own. They are added under the key catalogFieldsOf
    // uses and encoded by the same function, so that equal lists give equal texts.
    stored.insert(QStringLiteral("active_ingredients"),
                  encodeActiveIngredients(ingredientEntries(co_await tx.getAll(kIngredientsSql, byId))));
    // The loaded codes go through _emptyToNull just as updatePendingProduct did with the edited
    // ones; both sides have to be prepared alike or an untouched code could look changed.
    co_return proposalFrom(catalogFieldsOf(edited, editedBarcode, editedQrCode),
                           catalogFieldsOf(loaded, _emptyToNull(loaded.barcode), _emptyToNull(loaded.qrCode)), stored);
}

// ---- Reads of the edit form ----

QCoro::Task<std::optional<CreatePendingProductInput>> PurchasingItemsService::getProductForEdit(QString organizationId,
                                                                                                QString productId)
{
    // Fills the form from three reads: the catalogue row, its ingredients and the pharmacy's own
    // row. A deleted or unknown product gives none, and so does a failed read, after it has been
    // reported.
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QVariantList byId{productId};
        const syncdb::Rows products = co_await db.getAll(
            QStringLiteral("SELECT p.id, p.name, p.description, p.category_id, p.dosage_form_id, p.product_strips_count, "
                           "p.product_pills_count, p.bar_code, p.qr_code, p.alternative_barcodes FROM products p "
                           "WHERE p.id = ? AND p.deleted_at IS NULL LIMIT 1"),
            byId);
        if (products.isEmpty())
            co_return std::nullopt;
        const syncdb::Row &p = products.first();
        const QList<ActiveIngredientEntry> entries = ingredientEntries(co_await db.getAll(kIngredientsSql, byId));
        const QVariantList byPharmacy{organizationId, productId};
        const syncdb::Rows own = co_await db.getAll(
            QStringLiteral("SELECT cost_price, sell_price, reorder_limit, expire_date FROM organization_products "
                           "WHERE organization_id = ? AND product_id = ? AND deleted_at IS NULL LIMIT 1"),
            byPharmacy);
        // A pharmacy without its own row still gets the form. The empty row yields invalid values,
        // so the catalogue fields are filled while sell price and reorder limit stay unset.
        const syncdb::Row op = own.isEmpty() ? syncdb::Row() : own.first();

        CreatePendingProductInput in;
        in.name = RowValues::toText(p.value(QStringLiteral("name")));
        in.categoryId = storedUnlessBlank(p.value(QStringLiteral("category_id")));
        in.dosageFormId = storedUnlessBlank(p.value(QStringLiteral("dosage_form_id")));
        // A count that is missing or not a whole number becomes 0. The edited input passes through
        // the same int field, so an untouched count compares equal to the loaded one.
        in.stripsCount = static_cast<int>(wholeNumber(p.value(QStringLiteral("product_strips_count"))).value_or(0));
        in.pillsCount = static_cast<int>(wholeNumber(p.value(QStringLiteral("product_pills_count"))).value_or(0));
        in.costPrice = RowValues::toDouble(op.value(QStringLiteral("cost_price")));
        in.expiryDate = trimmedOrNone(op.value(QStringLiteral("expire_date"))).value_or(QString());
        in.barcode = trimmedOrNone(p.value(QStringLiteral("bar_code")));
        in.qrCode = trimmedOrNone(p.value(QStringLiteral("qr_code")));
        in.description = trimmedOrNone(p.value(QStringLiteral("description")));
        in.alternativeBarcodes =
            decodeAlternativeBarcodes(p.value(QStringLiteral("alternative_barcodes"))).value_or(QStringList());
        in.activeIngredients = entries;
        // The id list and the single id repeat what activeIngredients holds, and both come from
        // the same entries so that the three agree.
        for (const ActiveIngredientEntry &e : entries)
            in.activeIngredientIds << e.activeIngredientId;
        if (!entries.isEmpty())
            in.activeIngredientId = entries.first().activeIngredientId;
        // A missing price stays unset instead of becoming 0, because updatePendingProduct writes
        // an unset price as NULL and a 0 as a real price.
        if (!own.isEmpty() && !RowValues::isNull(op.value(QStringLiteral("sell_price"))))
            in.sellPrice = RowValues::toDouble(op.value(QStringLiteral("sell_price")));
        if (const std::optional<qint64> limit = wholeNumber(op.value(QStringLiteral("reorder_limit"))))
            in.reorderLimit = static_cast<int>(*limit);
        co_return in;
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PurchasingItemsService.getProductForEdit"));
    }
    co_return std::nullopt;
}

// Returns the newest pending request for this pharmacy and product. There can be several, since
// updatePendingProduct inserts a new row for each proposal and leaves earlier ones alone.
QCoro::Task<std::optional<PendingProductEdit>> PurchasingItemsService::pendingEditFor(QString organizationId,
                                                                                      QString productId)
{
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QVariantList parameters{productId, organizationId};
        const syncdb::Rows rows = co_await db.getAll(
            QStringLiteral("SELECT id, kind, after_payload, changed_fields, created_at FROM product_change_requests "
                           "WHERE product_id = ? AND organization_id = ? AND status = 'pending' AND deleted_at IS NULL "
                           "ORDER BY created_at DESC LIMIT 1"),
            parameters);
        if (rows.isEmpty())
            co_return std::nullopt;
        const QVariant payload = rows.first().value(QStringLiteral("after_payload"));
        // A null payload is read as an empty object, so the request still counts as pending but
        // carries no values.
        const QString text = RowValues::isNull(payload) ? QStringLiteral("{}") : payload.toString();
        const std::optional<Json> decoded = JsonQt::parse(text);
        // The exception is caught at the end of this method, so a damaged payload is reported and
        // the caller gets none.
        if (!decoded)
            throw std::invalid_argument("after_payload is not valid JSON");
        PendingProductEdit edit;
        // Valid JSON that is not an object leaves the values at their default; the edit is still
        // returned, because a request does exist.
        if (decoded->is_object())
            edit.values = *decoded;
        co_return edit;
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PurchasingItemsService.pendingEditFor"));
    }
    co_return std::nullopt;
}

// Uses the same conditions as pendingEditFor, for all products of the pharmacy in one query. After
// a failed read the set is empty, which looks the same to the caller as nothing being pending.
QCoro::Task<QSet<QString>> PurchasingItemsService::productIdsAwaitingReview(QString organizationId)
{
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QVariantList parameters{organizationId};
        const syncdb::Rows rows = co_await db.getAll(
            QStringLiteral("SELECT DISTINCT product_id FROM product_change_requests WHERE organization_id = ? "
                           "AND status = 'pending' AND deleted_at IS NULL"),
            parameters);
        QSet<QString> ids;
        for (const syncdb::Row &row : rows) {
            const QString id = RowValues::toText(row.value(QStringLiteral("product_id")));
            if (!id.isEmpty())
                ids.insert(id);
        }
        co_return ids;
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PurchasingItemsService.productIdsAwaitingReview"));
    }
    co_return {};
}

// ---- Saving an edit ----

QCoro::Task<Result<ProductEditOutcome>> PurchasingItemsService::updatePendingProduct(CreatePendingProductInput edited,
                                                                                     CreatePendingProductInput loaded,
                                                                                     QString organizationId,
                                                                                     QString productId)
{
    // One timestamp serves the whole save, so the request and the pharmacy's row carry the same
    // time.
    const QString now = LocalIso::now();
    const std::optional<QString> barcode = _emptyToNull(edited.barcode);
    const std::optional<QString> qrCode = _emptyToNull(edited.qrCode);
    // Lives outside the transaction body, which changes it through its reference capture when a
    // proposal is filed.
    ProductEditOutcome outcome = ProductEditOutcome::savedOutright;
    try {
        // The code check, the proposal and the pharmacy's own values share one transaction. The
        // body captures parameters and locals by reference, which works because this coroutine
        // keeps them alive while it awaits writeTransaction; running the body detached would leave
        // the references dangling.
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            const QVariantList byId{productId};
            const syncdb::Rows codes =
                co_await tx.getAll(QStringLiteral("SELECT bar_code, qr_code FROM products WHERE id = ? LIMIT 1"), byId);
            const syncdb::Row storedCodes = codes.isEmpty() ? syncdb::Row() : codes.first();
            struct Check {
                const std::optional<QString> &code;
                const char *column;
                CodeOwnerSource source;
            };
            // Both codes are checked before the first write, so a code that is already taken
            // leaves both tables untouched.
            for (const Check &check : {Check{barcode, "bar_code", CodeOwnerSource::mainBarcode},
                                       Check{qrCode, "qr_code", CodeOwnerSource::qrCode}}) {
                // Only a code that is present and differs from the stored one is checked. A
                // product can therefore keep the code it has and still have other fields edited.
                // The test compares the texts directly and not through normalForm, so a typed
                // "123" against a stored "0123" is checked as a new code.
                if (!check.code || RowValues::toOptionalText(storedCodes.value(QLatin1String(check.column))) == check.code)
                    continue;
                // The product's own id is passed along with the code so that the lookup knows
                // which product is being edited.
                if (std::optional<CodeOwner> owner = co_await ProductCodeOwnership::enforcedOwnerOf(
                        CodeReadContext(tx), *check.code, productId, check.source))
                    throw DuplicateProductCodeException(*owner);
            }

            const CatalogFields proposal = co_await catalogProposal(tx, productId, edited, loaded, barcode, qrCode);
            // Without a catalogue change no request is filed and the outcome stays savedOutright.
            if (!proposal.isEmpty()) {
                Json after = Json::object();
                Json changed = Json::array();
                for (const CatalogField &field : proposal) {
                    // Payload and key list grow in the same loop, so changed_fields names exactly
                    // the keys of after_payload. A new name B alone gives {"name":"B"} and
                    // ["name"].
                    after[field.key.toStdString()] = jsonOf(field.value);
                    changed.push_back(field.key.toStdString());
                }
                // The values follow the column order of the INSERT except for kind and status,
                // which are literals in the SQL. The time appears twice, for created_at and
                // updated_at.
                const QVariantList row{QUuid::createUuid().toString(QUuid::WithoutBraces), productId, organizationId,
                                       QString::fromStdString(after.dump()), QString::fromStdString(changed.dump()), now,
                                       now};
                co_await _execute(tx,
                                  QStringLiteral("INSERT INTO product_change_requests (id, product_id, organization_id, "
                                                 "kind, after_payload, changed_fields, created_at, updated_at, status) "
                                                 "VALUES (?, ?, ?, 'update', ?, ?, ?, ?, 'pending')"),
                                  row);
                outcome = ProductEditOutcome::queuedForReview;
            }

            // An unset price or limit becomes NULL and clears the stored one, in contrast to the
            // expiry below.
            const QVariant sell = edited.sellPrice ? QVariant(*edited.sellPrice) : QVariant();
            const QVariant limit = edited.reorderLimit ? QVariant(*edited.reorderLimit) : QVariant();
            // When no date results, the UPDATE keeps the stored expiry through COALESCE, so
            // emptying the field in the form does not erase it.
            const QVariant expiry = orNull(_normalizeDate(edited.expiryDate));
            // The pharmacy's own values are written whether or not a proposal was filed, since
            // they need no review. An existing row is updated; otherwise the first edit creates
            // it.
            if (const std::optional<QString> own =
                    co_await _findOrganizationProductId(CodeReadContext(tx), organizationId, productId)) {
                const QVariantList update{sell, limit, expiry, now, *own};
                co_await _execute(tx,
                                  QStringLiteral("UPDATE organization_products SET sell_price = ?, reorder_limit = ?, "
                                                 "expire_date = COALESCE(?, expire_date), updated_at = ? "
                                                 "WHERE id = ? AND deleted_at IS NULL"),
                                  update);
            } else {
                // The new row starts with a NULL cost price. Neither branch writes the cost held
                // in the input, so saving this form leaves costs alone.
                const QVariantList insert{QUuid::createUuid().toString(QUuid::WithoutBraces), organizationId, productId,
                                          sell, limit, expiry, now, now};
                co_await _execute(tx,
                                  QStringLiteral("INSERT INTO organization_products (id, organization_id, product_id, "
                                                 "cost_price, sell_price, reorder_limit, expire_date, created_at, "
                                                 "updated_at, deleted_at) VALUES (?, ?, ?, NULL, ?, ?, ?, ?, ?, NULL)"),
                                  insert);
            }
        };
        co_await PowerSyncManager::writeTransaction(body);
    } catch (const std::exception &e) {
        // Every failure ends here, a taken code included. It reaches the caller as an
        // UnexpectedFailure holding just the exception's text, so the owner carried by
        // DuplicateProductCodeException is not passed on as data.
        const QString text = QString::fromUtf8(e.what());
        qWarning().noquote() << "Error updatePendingProduct: " + text;
        co_return Result<ProductEditOutcome>(UnexpectedFailure(text));
    }
    // Reached only after the transaction has finished without an exception. The value
    // queuedForReview means that the pharmacy's own values were saved as well.
    co_return Result<ProductEditOutcome>(outcome);
}
