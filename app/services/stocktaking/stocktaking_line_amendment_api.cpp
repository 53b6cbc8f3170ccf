/*
 * Asks the server what correcting one line of an approved stocktaking would do, then sends the
 * correction, and turns either reply into a value instead of an exception. `body` builds the JSON
 * for callers to pass in, `preview` and `amend` post it, and the `_fromBody` parsers read the
 * answer, also when it arrives inside an HttpError. With no response at all the two differ: a
 * preview says "network", an amendment says "interrupted", because the server may already have
 * applied it. Other exceptions are reported and give the "unknown" value.
 */
#include "services/stocktaking/stocktaking_line_amendment_api.h"

#include "core/api_helper/end_points.h"
#include "core/error/app_errors.h"
#include "services/stocktaking/stocktaking_approval_api.h"
#include "services/stocktaking/stocktaking_json.h"

#include <cmath>

using Json = nlohmann::ordered_json;
using stocktaking_json::dataOf;
using stocktaking_json::text;

namespace {

// A JSON number as it is; anything else as text parsed as a decimal, 0 when that fails.
double decimalOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return 0;
    if (it->is_number())
        return it->get<double>();
    bool ok = false;
    const double value = text(object, key).value_or(QString()).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

} // namespace

std::optional<StocktakingAmendmentWarning> StocktakingAmendmentWarning::_from(const Json &element)
{
    if (!element.is_object())
        return std::nullopt;
    const QString message = text(element, "message").value_or(QString()).trimmed();
    if (message.isEmpty())
        return std::nullopt;
    // A missing code does not discard the warning. It becomes empty text, which simply matches no
    // code test such as the one in goesNegative.
    return StocktakingAmendmentWarning{text(element, "code").value_or(QString()), message};
}

// The sign is ignored: 0.00005 and -0.00005 count as no movement, 0.0001 already counts as one.
// The delta is also 0 in a failed or refused preview, so this means something only once `answered`
// is true and the figures were read.
bool StocktakingLineAmendmentPreview::movesNoStock() const { return std::fabs(delta) < 0.0001; }

// Relies on the server's warning code and not on onHandAfter, so a negative figure without that
// warning gives false.
bool StocktakingLineAmendmentPreview::goesNegative() const
{
    for (const StocktakingAmendmentWarning &w : warnings)
        if (w.code == QStringLiteral("negative_stock"))
            return true;
    return false;
}

// Leaves `answered` false, which is what separates a preview that got no reply from one the server
// refused.
StocktakingLineAmendmentPreview StocktakingLineAmendmentPreview::network()
{
    StocktakingLineAmendmentPreview p;
    p.reason = QStringLiteral("network");
    return p;
}

StocktakingLineAmendmentPreview StocktakingLineAmendmentPreview::genericFailure()
{
    StocktakingLineAmendmentPreview p;
    p.reason = QStringLiteral("unknown");
    return p;
}

StocktakingLineAmendmentPreview StocktakingLineAmendmentPreview::_fromBody(const Json &body, int statusCode)
{
    // An error status is an answer that refuses, so both flags are set and the figures stay 0. It
    // is tested before the shape of the body: a 500 whose body is not an object still gives a
    // blocked preview, just without message or reason.
    if (statusCode >= 400) {
        const Json object = stocktaking_json::objectOf(body);
        StocktakingLineAmendmentPreview p;
        p.answered = true;
        p.blocked = true;
        p.blockMessage = text(object, "message");
        p.reason = text(object, "reason");
        return p;
    }
    if (!body.is_object())
        return genericFailure();
    const auto dataIt = body.find("data");
    if (dataIt == body.end() || !dataIt->is_object())
        return genericFailure();
    const Json &data = *dataIt;
    StocktakingLineAmendmentPreview p;
    p.answered = true;
    // Only the JSON value true blocks. An absent key, null, 1 or the string "true" all compare
    // unequal and leave the preview unblocked.
    p.blocked = data.value("blocked", Json()) == Json(true);
    p.blockMessage = text(data, "block_reason");
    p.productName = text(data, "product_name").value_or(QString());
    p.countedOld = decimalOf(data, "counted_old");
    p.countedNew = decimalOf(data, "counted_new");
    p.delta = decimalOf(data, "delta");
    p.onHandBefore = decimalOf(data, "on_hand_before");
    p.onHandAfter = decimalOf(data, "on_hand_after");
    const auto warnings = data.find("warnings");
    if (warnings != data.end() && warnings->is_array())
        for (const Json &element : *warnings)
            if (const auto warning = StocktakingAmendmentWarning::_from(element))
                p.warnings << *warning;
    const auto open = data.find("open_counting_lines");
    // A fraction is cut off, so 3.9 gives 3. A count sent as a string is not parsed here and
    // leaves the default 0.
    if (open != data.end() && open->is_number())
        p.openCountingLines = static_cast<int>(std::trunc(open->get<double>()));
    const auto sessions = data.find("open_counting_sessions");
    if (sessions != data.end() && sessions->is_array())
        for (const Json &element : *sessions) {
            if (element.is_null())
                continue;
            // Names that are not strings are kept in their JSON form, so 17 becomes "17". Blank
            // names are skipped, but the others are stored untrimmed.
            const QString name = element.is_string() ? QString::fromStdString(element.get<std::string>())
                                                     : QString::fromStdString(element.dump());
            if (!name.trimmed().isEmpty())
                p.openCountingSessions << name;
        }
    return p;
}

// The reason text is what outcomeUnknown() compares with, so the two must change together.
StocktakingLineAmendmentResult StocktakingLineAmendmentResult::interrupted()
{
    StocktakingLineAmendmentResult r;
    r.reason = QStringLiteral("interrupted");
    return r;
}

StocktakingLineAmendmentResult StocktakingLineAmendmentResult::genericFailure()
{
    StocktakingLineAmendmentResult r;
    r.reason = QStringLiteral("unknown");
    return r;
}

StocktakingLineAmendmentResult StocktakingLineAmendmentResult::_fromBody(const Json &body, int statusCode)
{
    if (!body.is_object())
        return genericFailure();
    StocktakingLineAmendmentResult r;
    r.message = text(body, "message");
    // Both the status code and the body must be free of an error: a 200 whose body says "status":
    // "error" is handled as a refusal below.
    if (statusCode < 400 && text(body, "status") != QStringLiteral("error")) {
        const auto data = body.find("data");
        // An answer without "data" counts as amended, as the server has always sent it.
        r.amended = data == body.end() || !data->is_object() || data->value("amended", Json()) == Json(true);
        return r;
    }
    // Only this branch and the two fixed failures fill `reason`. A reply such as {"data":
    // {"amended": false}} therefore ends with `amended` false and no reason, with at most a
    // message to explain it.
    r.reason = text(body, "reason").value_or(QStringLiteral("unknown"));
    return r;
}

QString StocktakingLineAmendmentApi::_previewEndpoint(const QString &stocktakingId, const QString &lineId)
{
    return EndPoints::stocktakingAmendPreview(stocktakingId, lineId);
}

QString StocktakingLineAmendmentApi::_endpoint(const QString &stocktakingId, const QString &lineId)
{
    return EndPoints::stocktakingAmend(stocktakingId, lineId);
}

RequestOptions StocktakingLineAmendmentApi::_options(const QString &stocktakingId, const QString &lineId) const
{
    RequestOptions options = client_.prepare(QStringLiteral("POST"), _endpoint(stocktakingId, lineId));
    options.connectTimeoutMs = 15000;
    options.sendTimeoutMs = 60000;
    options.receiveTimeoutMs = 60000;
    // Runs after the three time-outs are set, because it works on the options as they stand at
    // this point.
    capStocktakingRequestTimeouts(options);
    return options;
}

Json StocktakingLineAmendmentApi::body(double countedQuantity, double boxes, std::optional<double> strips,
                                       std::optional<double> pills, std::optional<double> costPrice,
                                       std::optional<double> sellPrice)
{
    // Packs, strips and pills go out as whole numbers, 2.5 as 3 and -2.5 as -3. The counted
    // quantity and the prices keep their fractions.
    const auto whole = [](double v) { return static_cast<long long>(std::round(v)); };
    Json b = Json::object();
    b["products_count_in_stock"] = countedQuantity;
    b["product_packs_count"] = whole(boxes);
    // An absent optional leaves its key out of the body altogether; it is not sent as null or 0.
    if (strips)
        b["product_strips_count"] = whole(*strips);
    if (pills)
        b["product_pills_count"] = whole(*pills);
    if (costPrice)
        b["cost_price"] = *costPrice;
    if (sellPrice)
        b["sell_price"] = *sellPrice;
    return b;
}

QCoro::Task<StocktakingLineAmendmentPreview> StocktakingLineAmendmentApi::preview(QString lineId, QString stocktakingId,
                                                                                  Json body)
{
    try {
        RequestOptions options = client_.prepare(QStringLiteral("POST"), _previewEndpoint(stocktakingId, lineId));
        options.data = body;
        capStocktakingRequestTimeouts(options);
        const HttpResponse response = co_await client_.fetch(options);
        // A status of 0 is read as 200, so that the body alone decides whether the preview worked.
        co_return StocktakingLineAmendmentPreview::_fromBody(response.data,
                                                             response.statusCode == 0 ? 200 : response.statusCode);
    } catch (const HttpError &e) {
        if (!e.response)
            co_return StocktakingLineAmendmentPreview::network();
        co_return StocktakingLineAmendmentPreview::_fromBody(e.response->data, e.response->statusCode);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("StocktakingLineAmendmentApi.preview"));
    }
    co_return StocktakingLineAmendmentPreview::genericFailure();
}

QCoro::Task<StocktakingLineAmendmentResult> StocktakingLineAmendmentApi::amend(QString lineId, QString stocktakingId,
                                                                               Json body)
{
    try {
        RequestOptions options = _options(stocktakingId, lineId);
        options.data = body;
        const HttpResponse response = co_await client_.fetch(options);
        co_return StocktakingLineAmendmentResult::_fromBody(response.data,
                                                            response.statusCode == 0 ? 200 : response.statusCode);
    } catch (const HttpError &e) {
        // Without a response nobody can tell whether the correction was applied, so the result
        // must not look like a plain refusal that can simply be sent again.
        if (!e.response)
            co_return StocktakingLineAmendmentResult::interrupted();
        co_return StocktakingLineAmendmentResult::_fromBody(e.response->data, e.response->statusCode);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("StocktakingLineAmendmentApi.amend"));
    }
    co_return StocktakingLineAmendmentResult::genericFailure();
}
