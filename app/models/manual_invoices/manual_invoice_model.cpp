/*
 * Turns the server's JSON for a printed invoice into typed values, works out the money, and builds
 * the JSON body of a save. Reading goes through _text, _number, _truth and _parseDate, which give
 * a default for a missing value, while parseLines builds the lines. Sub-total and save body both
 * take their lines from printableLines, so a line with a blank name stays in the object but counts
 * in neither. The totals are worked out on demand and are not part of the save body.
 */
#include "models/manual_invoices/manual_invoice_model.h"

#include "core/utils/json_qt.h"

#include <QDateTime>

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

// The pointer leads into `object` itself, so it is valid only while that value lives unchanged. A
// non-object gives null just like a missing key, so callers need one check for both.
const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

double numberOf(const Json *value)
{
    if (!value || value->is_null())
        return 0;
    if (value->is_number())
        return value->get<double>();
    bool ok = false;
    const double parsed = JsonQt::textForm(*value).trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0;
}

} // namespace

// For example 12.346 becomes 1234.6, then 1235, then 12.35.
double manualInvoiceCents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// The fallback covers a missing key or null; a text that is present but empty does not trigger it.
QString ManualInvoice::_text(const Json &object, const char *key, const QString &fallback)
{
    const Json *value = member(object, key);
    if (!value || value->is_null())
        return fallback;
    return JsonQt::textForm(*value);
}

double ManualInvoice::_number(const Json &object, const char *key)
{
    return numberOf(member(object, key));
}

// Any non-zero number is true. Texts are compared without regard to case but are not trimmed, so
// "TRUE" is true while " 1" and "yes" are false.
bool ManualInvoice::_truth(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value || value->is_null())
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() != 0;
    const QString text = JsonQt::textForm(*value).toLower();
    return text == QLatin1String("1") || text == QLatin1String("true");
}

// Tries a plain date first, then a date-time with and without milliseconds. No step converts
// between time zones, so the day is the one written: 2026-01-31T23:30:00Z stays 31 January on any
// machine.
std::optional<QDate> ManualInvoice::_parseDate(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    const QString text = JsonQt::textForm(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (day.isValid())
        return day;
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (moment.isValid())
        return moment.date();
    const QDateTime plain = QDateTime::fromString(text, Qt::ISODate);
    if (plain.isValid())
        return plain.date();
    return std::nullopt;
}

ManualInvoiceLine ManualInvoiceLine::fromJson(const Json &json)
{
    ManualInvoiceLine line;
    const QString productId = ManualInvoice::_text(json, "product_id").trimmed();
    // A blank id counts as none, which makes the line one typed by hand.
    if (!productId.isEmpty())
        line.productId = productId;
    line.name = ManualInvoice::_text(json, "name");
    line.quantity = ManualInvoice::_number(json, "quantity");
    line.price = ManualInvoice::_number(json, "price");
    return line;
}

ManualInvoiceLine::Json ManualInvoiceLine::toJson() const
{
    Json json = Json::object();
    // The key is written even without a product, as an explicit null.
    json["product_id"] = productId ? Json(productId->toStdString()) : Json(nullptr);
    json["name"] = name.toStdString();
    json["quantity"] = quantity;
    json["price"] = price;
    return json;
}

// Rounding happens per line, before anything is summed: 3 × 1.111 is 3.333 and counts as 3.33.
double ManualInvoiceLine::amount() const
{
    return manualInvoiceCents(quantity * price);
}

QList<ManualInvoiceLine> ManualInvoice::parseLines(const Json &value)
{
    Json decoded = value;
    // The list may come as JSON text inside a string. Blank or unparseable text gives no lines,
    // the same as an empty list.
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        if (text.trimmed().isEmpty())
            return {};
        const std::optional<Json> parsed = JsonQt::parse(text);
        if (!parsed)
            return {};
        decoded = *parsed;
    }
    QList<ManualInvoiceLine> lines;
    if (!decoded.is_array())
        return lines;
    for (const Json &element : decoded) {
        // Elements that are not objects are skipped; objects with a blank name are kept here and
        // filtered later by printableLines.
        if (element.is_object())
            lines << ManualInvoiceLine::fromJson(element);
    }
    return lines;
}

ManualInvoice ManualInvoice::fromJson(const Json &json, const QString &organizationId)
{
    ManualInvoice invoice;
    invoice.id = _text(json, "id");
    invoice.organizationId = _text(json, "organization_id", organizationId);
    invoice.invoiceNumber = _text(json, "invoice_number");
    const Json *date = member(json, "invoice_date");
    invoice.invoiceDate = date ? _parseDate(*date) : std::nullopt;
    invoice.title = _text(json, "title");
    invoice.headerText = _text(json, "header_text");
    invoice.customerName = _text(json, "customer_name");
    const Json *items = member(json, "items");
    invoice.lines = items ? parseLines(*items) : QList<ManualInvoiceLine>{};
    invoice.discount = _number(json, "discount");
    invoice.notes = _text(json, "notes");
    invoice.footerText = _text(json, "footer_text");
    invoice.showStamp = _truth(json, "show_stamp");
    invoice.showSignature = _truth(json, "show_signature");
    return invoice;
}

std::optional<QString> ManualInvoice::invoiceDateText() const
{
    if (!invoiceDate)
        return std::nullopt;
    // Month and day are padded with zeros, so 5 March 2026 gives "2026-03-05".
    return QStringLiteral("%1-%2-%3")
        .arg(invoiceDate->year(), 4, 10, QLatin1Char('0'))
        .arg(invoiceDate->month(), 2, 10, QLatin1Char('0'))
        .arg(invoiceDate->day(), 2, 10, QLatin1Char('0'));
}

QList<ManualInvoiceLine> ManualInvoice::printableLines() const
{
    QList<ManualInvoiceLine> out;
    for (const ManualInvoiceLine &line : lines) {
        if (!line.name.trimmed().isEmpty())
            out << line;
    }
    return out;
}

// Adds amounts that are already rounded, so the figure agrees with the printed lines: two lines of
// 3.333 give 3.33 + 3.33 = 6.66, not 6.67. The last rounding removes the binary residue of the
// additions.
double ManualInvoice::subTotal() const
{
    double sum = 0;
    for (const ManualInvoiceLine &line : printableLines())
        sum += line.amount();
    return manualInvoiceCents(sum);
}

// A discount larger than the sub-total gives 0: 10 minus 12 is −2, returned as 0.
double ManualInvoice::total() const
{
    const double due = manualInvoiceCents(subTotal() - discount);
    return due < 0 ? 0 : due;
}

// The ordered JSON type keeps keys as inserted, so the order of these assignments is the order
// sent. The id and organization id are left out, and the invoice's own texts are trimmed here
// rather than in the object.
ManualInvoice::Json ManualInvoice::toPayload() const
{
    Json body = Json::object();
    body["invoice_number"] = invoiceNumber.trimmed().toStdString();
    const std::optional<QString> day = invoiceDateText();
    body["invoice_date"] = day ? Json(day->toStdString()) : Json(nullptr);
    body["title"] = title.trimmed().toStdString();
    body["header_text"] = headerText.trimmed().toStdString();
    body["customer_name"] = customerName.trimmed().toStdString();
    Json items = Json::array();
    for (const ManualInvoiceLine &line : printableLines())
        items.push_back(line.toJson());
    body["items"] = items;
    body["discount"] = discount;
    body["notes"] = notes.trimmed().toStdString();
    body["footer_text"] = footerText.trimmed().toStdString();
    body["show_stamp"] = showStamp;
    body["show_signature"] = showSignature;
    return body;
}
