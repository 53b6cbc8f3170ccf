/*
 * Lists, saves and deletes manual invoices through the web API, and searches the local database
 * for products to put on them. Each public request passes a private coroutine to _call, which
 * awaits it and turns exceptions into a typed failure, so the private ones simply throw. parsePage
 * and failureOf hold the reading of the server's answers. The item search stays outside this
 * scheme: it reports its errors and returns an empty list.
 */
#include "services/manual_invoices/manual_invoices_service.h"

#include "core/api_helper/api_consumer.h"
#include "core/api_helper/end_points.h"
#include "core/error/app_errors.h"
#include "core/error/exceptions.h"
#include "core/utils/invoice_item_search.h"
#include "core/utils/json_qt.h"
#include "services/products/product_search_index_service.h"
#include "services/sync/power_sync_manager.h"


namespace {

using Json = nlohmann::ordered_json;

// The placeholders are, in order, the organization, the folded pattern, the plain pattern twice
// and the limit. Grouping gives one row per product with its highest price, so stock rows at 10
// and 12 become one option at 12. The name test also drops products whose joined row is deleted,
// despite the LEFT JOIN. Patterns must escape wildcards with a backslash.
const char *const kSearchSql =
    "SELECT op.product_id AS product_id, MAX(p.name) AS name, MAX(CAST(op.sell_price AS REAL)) AS sell_price "
    "FROM organization_products op "
    "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
    "WHERE op.organization_id = ? AND op.deleted_at IS NULL AND p.name IS NOT NULL AND ("
    "op.product_id IN (SELECT id FROM product_search_index WHERE folded LIKE ? ESCAPE '\\') "
    "OR LOWER(p.name) LIKE ? ESCAPE '\\' OR LOWER(COALESCE(p.bar_code, '')) LIKE ? ESCAPE '\\') "
    "GROUP BY op.product_id ORDER BY MAX(p.name) ASC LIMIT ?";

// Rows without an id or a name are skipped, while a missing price becomes 0 and the option is
// kept.
QList<ManualInvoiceItemOption> optionsOf(const syncdb::Rows &rows)
{
    QList<ManualInvoiceItemOption> options;
    for (const auto &row : rows) {
        ManualInvoiceItemOption option;
        option.productId = row.value(QStringLiteral("product_id")).toString();
        option.name = row.value(QStringLiteral("name")).toString();
        option.price = row.value(QStringLiteral("sell_price")).toDouble();
        if (!option.productId.isEmpty() && !option.name.isEmpty())
            options << option;
    }
    return options;
}

// Accepts a number or its text form, so 3 and "3" both give 3. A missing or unreadable value gives
// 1.
int pageNumberOf(const Json &meta, const char *key)
{
    auto it = meta.find(key);
    if (it != meta.end() && it->is_number())
        return int(it->get<double>());
    const QString text = it == meta.end() ? QString() : JsonQt::textForm(*it);
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 1;
}

// Runs one request body: a server refusal becomes its failure, an unexpected answer `unknown`
// without message, anything else is reported and becomes `unknown` with its text.
template <typename T>
QCoro::Task<ManualInvoiceResult<T>> _call(QCoro::Task<T> body)
{
    try {
        // The caller creates the task outside this try block, but an exception thrown in its body
        // is rethrown at this await, which is why the handlers below see it.
        T value = co_await std::move(body);
        co_return ManualInvoiceResult<T>(std::move(value));
    } catch (const ServerException &error) {
        // A null body is passed on as no value, because failureOf tells "no answer at all" apart
        // from an answer it cannot read.
        std::optional<Json> responseBody;
        if (!error.body.is_null())
            responseBody = error.body;
        co_return ManualInvoiceResult<T>(ManualInvoicesService::failureOf(responseBody));
    } catch (const _BadShape &) {
        co_return ManualInvoiceResult<T>(ManualInvoiceFailure{ManualInvoiceFailureReason::unknown, std::nullopt});
    } catch (const std::exception &error) {
        AppErrors::report(error, QStringLiteral("ManualInvoicesService"));
        co_return ManualInvoiceResult<T>(
            ManualInvoiceFailure{ManualInvoiceFailureReason::unknown, QString::fromUtf8(error.what())});
    }
}

} // namespace

QString toString(ManualInvoiceFailureReason reason)
{
    // Indexed by the enum's integer value, so the names must stay in the order of the enumerators,
    // and a new reason needs its entry here.
    static const char *const names[] = {"notManager", "invalid", "notFound", "offline", "serverUnavailable", "unknown"};
    return QStringLiteral("ManualInvoiceFailureReason.") + QLatin1String(names[int(reason)]);
}

ManualInvoicesService::ManualInvoicesService(ApiConsumer &api) : api_(api) {}

// Gives no value only when the body lacks a "data" array. Entries in it that are not objects are
// skipped, and without usable "meta" the result reads as page 1 of 1.
std::optional<ManualInvoicePage> ManualInvoicesService::parsePage(const Json &body, const QString &organizationId)
{
    if (!body.is_object() || !body.contains("data") || !body["data"].is_array())
        return std::nullopt;
    const Json meta = body.contains("meta") && body["meta"].is_object() ? body["meta"] : Json::object();
    ManualInvoicePage page;
    for (const Json &element : body["data"]) {
        if (element.is_object())
            page.invoices << ManualInvoice::fromJson(element, organizationId);
    }
    page.currentPage = pageNumberOf(meta, "current_page");
    page.lastPage = pageNumberOf(meta, "last_page");
    page.nextNumber = ManualInvoice::_text(meta, "next_number", QStringLiteral("1"));
    return page;
}

// No body means offline, and a body that is not an object means the server is unavailable.
// Otherwise the "reason" text picks the kind; an unfamiliar one stays unknown but still carries
// the server's message.
ManualInvoiceFailure ManualInvoicesService::failureOf(const std::optional<Json> &body)
{
    if (!body)
        return {ManualInvoiceFailureReason::offline, std::nullopt};
    if (!body->is_object())
        return {ManualInvoiceFailureReason::serverUnavailable, std::nullopt};
    std::optional<QString> message;
    if (body->contains("message") && !(*body)["message"].is_null())
        message = JsonQt::textForm((*body)["message"]);
    const QString reason = ManualInvoice::_text(*body, "reason");
    ManualInvoiceFailureReason kind = ManualInvoiceFailureReason::unknown;
    if (reason == QLatin1String("not_manager"))
        kind = ManualInvoiceFailureReason::notManager;
    else if (reason == QLatin1String("invalid_invoice"))
        kind = ManualInvoiceFailureReason::invalid;
    else if (reason == QLatin1String("not_found"))
        kind = ManualInvoiceFailureReason::notFound;
    return {kind, message};
}

QCoro::Task<ManualInvoicePage> ManualInvoicesService::_list(QString organizationId, int page, QString query)
{
    Json params = Json::object();
    params["page"] = page;
    // A blank search sends no "q" parameter, which leaves the list request unfiltered.
    const QString q = query.trimmed();
    if (!q.isEmpty())
        params["q"] = q.toStdString();
    const QString path = EndPoints::manualInvoices(organizationId);
    const Json body = co_await api_.get(path, params);
    std::optional<ManualInvoicePage> parsed = parsePage(body, organizationId);
    if (!parsed)
        throw _BadShape();
    co_return *parsed;
}

// An empty id means the invoice is new and is posted; otherwise the existing one is replaced with
// a put. The result is read from the server's answer, so callers should go on with it and not with
// the invoice they passed in.
QCoro::Task<ManualInvoice> ManualInvoicesService::_save(ManualInvoice invoice)
{
    const Json payload = invoice.toPayload();
    Json body;
    if (invoice.id.isEmpty()) {
        const QString path = EndPoints::manualInvoices(invoice.organizationId);
        body = co_await api_.post(path, payload);
    } else {
        const QString path = EndPoints::manualInvoice(invoice.organizationId, invoice.id);
        body = co_await api_.put(path, payload);
    }
    if (!body.is_object() || !body.contains("data") || !body["data"].is_object())
        throw _BadShape();
    co_return ManualInvoice::fromJson(body["data"], invoice.organizationId);
}

QCoro::Task<ManualInvoiceNothing> ManualInvoicesService::_delete(QString organizationId, QString invoiceId)
{
    const QString path = EndPoints::manualInvoice(organizationId, invoiceId);
    // The answer is not inspected: getting past this line without an exception counts as success.
    co_await api_.delete_(path);
    co_return ManualInvoiceNothing{};
}

QCoro::Task<ManualInvoiceResult<ManualInvoicePage>> ManualInvoicesService::list(QString organizationId, int page,
                                                                                QString query)
{
    ManualInvoiceResult<ManualInvoicePage> result = co_await _call(_list(organizationId, page, query));
    co_return result;
}

QCoro::Task<ManualInvoiceResult<ManualInvoice>> ManualInvoicesService::save(ManualInvoice invoice)
{
    ManualInvoiceResult<ManualInvoice> result = co_await _call(_save(invoice));
    co_return result;
}

QCoro::Task<ManualInvoiceResult<ManualInvoiceNothing>> ManualInvoicesService::delete_(QString organizationId,
                                                                                     QString invoiceId)
{
    ManualInvoiceResult<ManualInvoiceNothing> result = co_await _call(_delete(organizationId, invoiceId));
    co_return result;
}

// Blank input returns at once without touching the database. A failed search looks to the caller
// like one without matches, as the error goes only to AppErrors.
QCoro::Task<QList<ManualInvoiceItemOption>> ManualInvoicesService::searchItems(QString organizationId, QString query)
{
    const QString term = query.trimmed().toLower();
    if (organizationId.isEmpty() || term.isEmpty())
        co_return QList<ManualInvoiceItemOption>{};
    try {
        const std::optional<QString> folded = ProductSearchIndexService::likePattern(query);
        // Built from the lower-cased term because the query compares it with LOWER(name) and
        // LOWER(bar_code); the folded pattern starts from the raw query instead.
        const QString plain = InvoiceItemSearch::likePattern(term);
        if (folded) {
            // A failure to prepare the index does not end the search, since the plain name and
            // barcode conditions can still find products.
            try {
                co_await ProductSearchIndexService::ensureUsable();
            } catch (...) {
            }
        }
        const QString sql = QString::fromLatin1(kSearchSql);
        QVariantList params;
        // The order must follow the placeholders in kSearchSql; the plain pattern appears twice,
        // for name and barcode.
        params << organizationId << folded.value_or(QString()) << plain << plain << kSearchLimit;
        const syncdb::Rows rows = co_await PowerSyncManager::execute(sql, params);
        QList<ManualInvoiceItemOption> options = optionsOf(rows);
        co_return options;
    } catch (const std::exception &error) {
        AppErrors::report(error, QString::fromLatin1("ManualInvoicesService.search"));
        co_return QList<ManualInvoiceItemOption>{};
    }
}
