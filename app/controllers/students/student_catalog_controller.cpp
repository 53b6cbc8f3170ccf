/*
 * Pages through the product catalogue in the local database, with a text search, a lookup by
 * scanned code and a live count of products. Loading goes through _fetch(), which picks one page
 * of ids in name order and has _rowsFor() read the display columns for them. The items, offset and
 * hasMore fields describe the pages held so far. First-page loads and refreshes raise generation_,
 * and a result whose number is no longer current is thrown away, so slow answers cannot mix two
 * searches.
 */
#include "controllers/students/student_catalog_controller.h"

#include "core/helper/localization_helper.h"
#include "core/utils/debouncer.h"
#include "core/utils/arabic_search.h"
#include "services/products/product_search_index_service.h"
#include "services/products/product_search_mirror.h"
#include "services/products/scanned_code_lookup.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QHash>

namespace {

// Gives no label for a null, a blank text or a lone "_", before or after the localized text is
// parsed, so callers have one empty case to handle.
std::optional<QString> labelOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QString trimmed = value.toString().trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString label = LocalizationHelper::parseLocalized(trimmed).trimmed();
    if (label.isEmpty() || label == QLatin1String("_"))
        return std::nullopt;
    return label;
}

// Products with a null or blank name get sort key 1 and come after the named ones; the rest sort
// by name without regard to ASCII letter case.
const QString kNameOrder = QStringLiteral(
    " ORDER BY CASE WHEN p.name IS NULL OR TRIM(p.name) = '' THEN 1 ELSE 0 END, p.name COLLATE NOCASE ASC");

// The ids of a search's matches, each between two unit separators, for ks_in_list.
QString idList(const QStringList &ids)
{
    const QChar separator(0x1F);
    return separator + ids.join(separator) + separator;
}

} // namespace

StudentCatalogController::StudentCatalogController(QObject *parent) : QObject(parent), debouncer(new Debouncer(300, this))
{
}

StudentCatalogController::~StudentCatalogController() = default;

const QString &StudentCatalogController::_selectList()
{
    // The subquery joins a product's ingredients into one text, such as "Paracetamol 500 mg +
    // Caffeine 65 mg"; a missing strength or unit is left out, and the result is null without
    // ingredients. The left joins keep products that have no category or dosage form. The text
    // ends after the joins, so the caller can add its own WHERE.
    static const QString sql = QStringLiteral(
        "SELECT p.id, p.name, p.company, p.description, p.image, p.bar_code, p.qr_code, p.product_strips_count, "
        "p.product_pills_count, c.name AS category_name, d.name AS dosage_form_name, "
        "(SELECT GROUP_CONCAT(TRIM(COALESCE(ai.name, '') || CASE WHEN pai.strength IS NOT NULL AND pai.strength <> '' "
        "THEN ' ' || pai.strength || CASE WHEN u.name IS NOT NULL THEN ' ' || u.name ELSE '' END ELSE '' END), ' + ') "
        "FROM product_active_ingredients pai LEFT JOIN active_ingredients ai ON ai.id = pai.active_ingredient_id AND "
        "ai.deleted_at IS NULL LEFT JOIN units u ON u.id = pai.unit_id WHERE pai.product_id = p.id AND "
        "pai.deleted_at IS NULL) AS ingredients_summary "
        "FROM products p LEFT JOIN categories c ON c.id = p.category_id LEFT JOIN dosage_forms d ON d.id = "
        "p.dosage_form_id");
    return sql;
}

void StudentCatalogController::onInit()
{
    // Starts the load without waiting for it; loadFirstPage() reports through changed(), so the
    // callback has nothing to do.
    QCoro::connect(loadFirstPage(), this, [] {});
    _watchCatalogSize();
}

void StudentCatalogController::onClose()
{
    debouncer->dispose();
    if (sizeWatch_)
        delete sizeWatch_.data();
    sizeWatch_ = nullptr;
}

QVariantMap StudentCatalogController::normalizeRow(const QVariantMap &row)
{
    // A single row gets a cache of its own that is dropped on return; _rowsFor() shares one across
    // its rows.
    Labels labels;
    return normalizeRow(row, labels);
}

QVariantMap StudentCatalogController::normalizeRow(const QVariantMap &row, Labels &labels)
{
    // A page's products share a few categories and forms: each stored name is read once.
    const auto labelFor = [&labels](const QVariant &value) {
        // Values that are not strings bypass the cache, whose keys are the stored texts.
        if (value.typeId() != QMetaType::QString)
            return labelOf(value);
        const QString text = value.toString();
        const auto known = labels.constFind(text);
        // The cache also remembers that a text has no label, so a hit may be an empty optional.
        if (known != labels.constEnd())
            return *known;
        return *labels.insert(text, labelOf(value));
    };
    QVariantMap out = row;
    const std::optional<QString> category = labelFor(row.value(QStringLiteral("category_name")));
    const std::optional<QString> form = labelFor(row.value(QStringLiteral("dosage_form_name")));
    // The stored columns stay in the row; the labels are added beside them, as an invalid QVariant
    // where there is none.
    out.insert(QStringLiteral("category_label"), category ? QVariant(*category) : QVariant());
    out.insert(QStringLiteral("dosage_form_label"), form ? QVariant(*form) : QVariant());
    return out;
}

QCoro::Task<QList<QVariantMap>> StudentCatalogController::_rowsFor(QStringList ids)
{
    QList<QVariantMap> out;
    // An empty list returns before any SQL is built, so the IN list below has at least one mark.
    // Three ids give "?,?,?" with three parameters in the same order.
    if (ids.isEmpty())
        co_return out;
    QStringList marks;
    QVariantList params;
    for (const QString &id : ids) {
        marks << QStringLiteral("?");
        params << id;
    }
    // The products are read by their ids: "+" keeps the planner from walking an index on deleted_at
    // instead (it guesses few rows per value of an indexed column).
    const QString sql = _selectList() + QStringLiteral(" WHERE p.id IN (") + marks.join(QLatin1Char(',')) +
                        QStringLiteral(") AND +p.deleted_at IS NULL");
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
    // SQL promises no order for an IN list, so the rows are gathered by id and then put out in the
    // order of ids. An id whose product is deleted or absent is skipped.
    QHash<QString, QVariantMap> byId;
    Labels labels;
    for (const syncdb::Row &row : rows)
        byId.insert(row.value(QStringLiteral("id")).toString(), normalizeRow(row, labels));
    for (const QString &id : ids)
        if (byId.contains(id))
            out.append(byId.value(id));
    co_return out;
}

QCoro::Task<QList<QVariantMap>> StudentCatalogController::_fetch(int pageOffset)
{
    QPointer<StudentCatalogController> self(this);
    // Copied before the first wait, so typing that changes query meanwhile does not alter this
    // fetch halfway.
    const QString term = query.trimmed();
    std::exception_ptr failure;
    try {
        // Two steps: the page's ids in catalogue order, then the summary columns for those only.
        QString idSql = QStringLiteral("SELECT p.id FROM products p WHERE p.deleted_at IS NULL");
        QVariantList params;
        if (!term.isEmpty()) {
            // The index is brought up to date before it is matched. A term that yields no pattern,
            // or matches no product, ends with an empty page and no catalogue query.
            co_await ProductSearchIndexService::ensureFresh();
            if (!ProductSearchIndexService::likePattern(term))
                co_return QList<QVariantMap>();
            // The products whose folded index text or live identifier (lowered) holds the folded term
            // literally, as LIKE '%term%' over both tables finds them, matched in memory; the page is
            // then read in catalogue order among them.
            const QStringList matches =
                co_await ProductSearchMirror::matchingProductIds(ArabicSearch::normalizeTerm(term), QString());
            if (matches.isEmpty())
                co_return QList<QVariantMap>();
            idSql += QStringLiteral(" AND ks_in_list(?, p.id)");
            params << idList(matches);
        }
        idSql += kNameOrder + QStringLiteral(" LIMIT ? OFFSET ?");
        // The parameters must follow the order of the question marks: the id list, if there is a
        // search, then the limit, then the offset.
        params << kPageSize << pageOffset;
        const syncdb::Rows idRows = co_await PowerSyncManager::db().getAll(idSql, params);
        QStringList ids;
        ids.reserve(idRows.size());
        for (const syncdb::Row &row : idRows)
            ids << row.value(QStringLiteral("id")).toString();
        QList<QVariantMap> rows = co_await _rowsFor(ids);
        co_return rows;
    } catch (...) {
        failure = std::current_exception();
    }
    // The caught exception is turned into error only while the controller still exists. The caller
    // gets an empty list either way and has to look at error to tell a failure from a search
    // without matches.
    if (self) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("Unexpected Error!");
        }
    }
    co_return QList<QVariantMap>();
}

void StudentCatalogController::applyFirstPage(const QList<QVariantMap> &rows)
{
    items = rows;
    offset = int(rows.size());
    // A full page is taken to mean that more may follow. When the total is an exact multiple of
    // the page size, one further load comes back empty and ends the paging.
    hasMore = rows.size() == kPageSize;
    isLoading = false;
}

QCoro::Task<void> StudentCatalogController::loadFirstPage()
{
    QPointer<StudentCatalogController> self(this);
    // Makes earlier loads out of date: if load 4 is waiting when load 5 starts, load 4 finds 4 !=
    // 5 and its rows are dropped.
    const quint64 mine = ++generation_;
    offset = 0;
    hasMore = true;
    isLoading = true;
    error.reset();
    emit changed();
    const QList<QVariantMap> rows = co_await _fetch(0);
    // A newer search started meanwhile: its rows are the ones that stay on screen.
    if (!self || mine != generation_)
        co_return;
    applyFirstPage(rows);
    emit changed();
}

QCoro::Task<void> StudentCatalogController::loadMore()
{
    // One further page at a time, and none while the first page loads, because offset is settled
    // only when the rows have arrived.
    if (isLoadingMore || !hasMore || isLoading)
        co_return;
    QPointer<StudentCatalogController> self(this);
    // Read but not raised: a further page belongs to the current search and must not make it out
    // of date.
    const quint64 mine = generation_;
    isLoadingMore = true;
    emit changed();
    const QList<QVariantMap> rows = co_await _fetch(offset);
    if (!self)
        co_return;
    // Cleared before the generation check, since an outdated load would otherwise leave the flag
    // set and block further pages.
    isLoadingMore = false;
    if (mine != generation_) {
        emit changed();
        co_return;
    }
    items.append(rows);
    offset += int(rows.size());
    hasMore = rows.size() == kPageSize;
    emit changed();
}

QCoro::Task<void> StudentCatalogController::searchNow(QString text)
{
    // Comes before the load so that a typed search still waiting in the debouncer does not start a
    // second one.
    debouncer->dispose();
    query = text;
    co_await loadFirstPage();
}

void StudentCatalogController::onQueryChanged(const QString &text)
{
    query = text;
    // The call runs later, when the controller may be gone, so it holds a QPointer and checks it
    // first.
    QPointer<StudentCatalogController> self(this);
    debouncer->call([self] {
        if (self)
            QCoro::connect(self->loadFirstPage(), self.data(), [] {});
    });
}

QCoro::Task<std::optional<QVariantMap>> StudentCatalogController::lookupByCode(QString code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    try {
        const QList<CodeOwnerRank> owners = co_await ScannedCodeLookup::rankedOwnersForCode(trimmed);
        if (owners.isEmpty())
            co_return std::nullopt;
        // Takes the first owner's code type as the best one, which relies on the list coming in
        // ranked order. Owners of other types are ignored, and a product listed twice counts once.
        const int best = owners.first().codeType;
        QStringList ids;
        for (const CodeOwnerRank &o : owners)
            if (o.codeType == best && !ids.contains(o.id))
                ids << o.id;
        // Two different products sharing the best code type are ambiguous, so the answer is
        // nothing rather than a guess. If A and B both own the code by that type there is no
        // result; if B owns it by a lower-ranked type, A is returned.
        if (ids.size() != 1)
            co_return std::nullopt;
        const QList<QVariantMap> rows = co_await _rowsFor(ids);
        if (rows.isEmpty())
            co_return std::nullopt;
        co_return rows.first();
    } catch (...) {
    }
    // A failed lookup answers like an unknown code and leaves error untouched.
    co_return std::nullopt;
}

QCoro::Task<void> StudentCatalogController::refreshCatalog()
{
    QPointer<StudentCatalogController> self(this);
    error.reset();
    try {
        // A failed index rebuild does not stop the refresh; the page is read again regardless.
        co_await ProductSearchIndexService::ensureFresh(true);
    } catch (...) {
    }
    if (!self)
        co_return;
    // Numbered after the index step, so a search begun during that wait is superseded. Nothing
    // typed is lost, because _fetch() reads the current query when it starts.
    const quint64 mine = ++generation_;
    const QList<QVariantMap> rows = co_await _fetch(0);
    if (!self || mine != generation_)
        co_return;
    // On failure the rows already on screen stay, where applying the empty result would blank the
    // list.
    if (error && !items.isEmpty()) {
        emit changed();
        co_return;
    }
    applyFirstPage(rows);
    emit changed();
}

void StudentCatalogController::_watchCatalogSize()
{
    // A second call keeps the running watch, so its signal is not connected twice.
    if (sizeWatch_)
        return;
    try {
        syncdb::WatchOptions options;
        options.tables = QStringList{QStringLiteral("products")};
        options.throttleMs = kSizeThrottleMs;
        sizeWatch_ = PowerSyncManager::db().watch(
            QStringLiteral("SELECT COUNT(*) AS c FROM products WHERE deleted_at IS NULL"), {}, options, this);
    } catch (...) {
        return; // the database is not open: the size stays 0
    }
    connect(sizeWatch_, &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) {
        const int c = rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("c")).toInt();
        // The watch can fire for edits that leave the count as it was; those do not emit
        // changed().
        if (c == catalogSize)
            return;
        catalogSize = c;
        emit changed();
    });
}
