/*
 * Turns catalogue rows and their alternative barcode column into checked C++ values, and the
 * barcode list back into column text. A product row goes through a StrictRowReader that throws on
 * a value of the wrong kind, so the caller gets either a whole model or an exception. The barcode
 * functions stand apart from that path: they report unusable input as absent instead of throwing.
 */
#include "models/products/product_model.h"

#include "models/products/strict_row_reader.h"
#include "core/expense_accrual/expense_accrual.h"
#include "core/utils/row_values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

QString elementText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // A whole number is written without fraction or exponent, so 6221234567890 keeps its
        // digits; 0.1 gets 17 significant digits and becomes 0.10000000000000001.
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d, 'g', 17);
    }
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null: return QStringLiteral("null");
    default: {
        const QJsonDocument doc = v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject());
        return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
    }
    }
}

} // namespace

ProductModel ProductModel::fromMap(const QVariantMap &row)
{
    const StrictRowReader r(row, "ProductModel");
    ProductModel m;
    m.id = r.text("id");
    m.name = r.text("name").value_or(QString());
    // These reads drop their values; they run for the exception a wrong kind raises.
    for (const char *c : {"description", "group_id", "dosage_form_id", "bar_code", "qr_code", "image",
                          "active_ingredient_id", "active_ingredient_unit"})
        (void)r.text(c);
    for (const char *c : {"quantity", "active_ingredient_strength"})
        (void)r.real(c);
    for (const char *c : {"product_strips_count", "product_pills_count", "is_synced"})
        (void)r.integer(c);
    for (const char *c : {"created_at", "updated_at"}) {
        // isoTime lets null through, so this turns a missing timestamp into a failure.
        if (!r.isoTime(c))
            r.refuse(c, "present");
    }
    (void)_parseDate(row.value(QStringLiteral("deleted_at")));
    return m;
}

std::optional<QStringList> decodeAlternativeBarcodes(const QVariant &value)
{
    if (RowValues::isNull(value))
        return std::nullopt;
    if (value.metaType().id() == QMetaType::QVariantList || value.metaType().id() == QMetaType::QStringList) {
        QStringList out;
        // The elements are already QVariants, so no JSON is parsed; an empty list stays a present,
        // empty list.
        for (const QVariant &v : value.toList())
            out << v.toString();
        return out;
    }
    const QString text = RowValues::toText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue &v : doc.array())
        out << elementText(v);
    return out;
}

std::optional<QString> encodeAlternativeBarcodes(const std::optional<QStringList> &list)
{
    // An empty list therefore comes back from decoding as absent.
    if (!list || list->isEmpty())
        return std::nullopt;
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(*list)).toJson(QJsonDocument::Compact));
}
