/*
 * Converts stocktaking and employee rows whose columns may arrive as numbers, texts, lists or
 * JSON. fromMap sends each column through a tolerant converter that falls back to none, 0, false
 * or the current time instead of failing. The id lists have the most forms and go through
 * parseEmployeesIds, which ends in normalizeList or in a comma split. The employee reader is
 * stricter: it throws on a malformed time.
 */
#include "models/stocktaking/stocktaking_model.h"

#include "core/utils/clock.h"
#include "core/utils/row_values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <stdexcept>

namespace {

bool isNumber(const QVariant &v) { return RowValues::isNumber(v); }

std::optional<QString> optionalText(const QVariant &v) { return RowValues::toOptionalText(v); }

// Null, blank and unreadable times all come back as none, so a caller cannot tell them apart.
std::optional<QDateTime> optionalTime(const QVariant &v)
{
    if (RowValues::isNull(v))
        return std::nullopt;
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return RowValues::parseIsoLocal(QStringView(text));
}

// The fallback is the moment of reading, so two reads of a row without a time can give different
// values.
QDateTime timeOrNow(const QVariant &v)
{
    const std::optional<QDateTime> t = optionalTime(v);
    return t ? *t : Clock::now();
}

// Strips what is left of JSON notation when a list is split by hand: the piece ["a" becomes a.
// Trimming comes first, so spaces inside the quotes stay.
QString cleanPiece(QString s)
{
    s = s.trimmed();
    s.remove(QLatin1Char('"'));
    s.remove(QLatin1Char('['));
    s.remove(QLatin1Char(']'));
    return s;
}

} // namespace

bool StocktakingModel::toBool(const QVariant &value)
{
    if (RowValues::isNull(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0;
    // " TRUE " and "1" are true; other texts, such as "yes" or "2", are false, although the number
    // 2 is true.
    const QString t = value.toString().trimmed().toLower();
    return t == QStringLiteral("1") || t == QStringLiteral("true");
}

qint64 StocktakingModel::toInt(const QVariant &value)
{
    if (RowValues::isNull(value))
        return 0;
    if (isNumber(value))
        return static_cast<qint64>(std::trunc(value.toDouble()));
    const QString t = value.toString().trimmed();
    bool ok = false;
    // Whole numbers are parsed directly first, because a double cannot hold each integer above
    // 2^53 exactly.
    const qint64 i = t.toLongLong(&ok);
    if (ok)
        return i;
    const double d = t.toDouble(&ok);
    // Reached by texts such as "12.7", which gives 12, and "-3.9", which gives -3. The finite test
    // keeps "inf" and "nan" out of the cast, where the result would be undefined.
    if (ok && std::isfinite(d))
        return static_cast<qint64>(std::trunc(d));
    return 0;
}

double StocktakingModel::toDecimal(const QVariant &value)
{
    if (RowValues::isNull(value))
        return 0;
    if (isNumber(value))
        return value.toDouble();
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    // Here too "inf" and "nan" become 0, since a single one would spoil any sum it entered.
    return ok && std::isfinite(d) ? d : 0;
}

// Order and duplicates are kept; only items that are empty after cleaning are dropped.
QStringList StocktakingModel::normalizeList(const QVariantList &list)
{
    QStringList out;
    for (const QVariant &v : list) {
        const QString piece = cleanPiece(v.toString());
        if (!piece.isEmpty())
            out << piece;
    }
    return out;
}

// Tries the forms from the strictest to the loosest: a real list, a JSON array, a JSON string that
// itself holds an array, then text separated by commas. Values of other types, such as a bare
// number, give an empty list.
QStringList StocktakingModel::parseEmployeesIds(const QVariant &value)
{
    if (RowValues::isNull(value))
        return {};
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        return normalizeList(value.toList());
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray)
        return {};
    const QString text = value.toString();
    if (text.isEmpty())
        return {};
    // JSON values of any kind (QJsonDocument only takes arrays and objects).
    const auto decode = [](const QString &t, QJsonValue &out) {
        QJsonParseError error;
        // The text is wrapped in brackets so that a lone string or number parses too. The size
        // test then refuses 1,2, which would otherwise pass as the array [1,2]; it goes on to the
        // comma split instead.
        const QJsonDocument doc = QJsonDocument::fromJson((QStringLiteral("[") + t + QStringLiteral("]")).toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
            return false;
        out = doc.array().at(0);
        return true;
    };
    QJsonValue decoded;
    if (decode(text, decoded)) {
        if (decoded.isArray())
            return normalizeList(decoded.toArray().toVariantList());
        // Handles a list that was encoded twice: the first decode gives the text ["a","b"], the
        // second gives the array.
        if (decoded.isString() && !decoded.toString().isEmpty()) {
            QJsonValue second;
            if (decode(decoded.toString(), second) && second.isArray())
                return normalizeList(second.toArray().toVariantList());
        }
    }
    // Also reached by valid JSON that is no array: the text 7 decodes to a number and is returned
    // here as the single id "7".
    QStringList out;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        const QString p = cleanPiece(piece);
        if (!p.isEmpty())
            out << p;
    }
    return out;
}

StocktakingModel StocktakingModel::fromMap(const QVariantMap &row)
{
    StocktakingModel m;
    m.id = optionalText(row.value(QStringLiteral("id")));
    m.title = RowValues::toText(row.value(QStringLiteral("title")));
    m.organizationId = RowValues::toText(row.value(QStringLiteral("organization_id")));
    m.storageId = optionalText(row.value(QStringLiteral("storage_id")));
    // The storage ids come in the same forms as the employee ids, so they share the parser. An
    // empty result leaves storageIds unset, so a list that is set here has at least one id.
    const QStringList storages = parseEmployeesIds(row.value(QStringLiteral("storage_ids")));
    if (!storages.isEmpty())
        m.storageIds = storages;
    m.userId = RowValues::toText(row.value(QStringLiteral("user_id")));
    const QVariant status = row.value(QStringLiteral("status"));
    // Only null becomes "pending"; an empty status text is kept as it is.
    m.status = RowValues::isNull(status) ? QStringLiteral("pending") : status.toString();
    m.type = RowValues::toText(row.value(QStringLiteral("type")));
    m.isPartial = toBool(row.value(QStringLiteral("is_partial")));
    // A blank parent id counts as no parent, so testing the optional is enough to tell whether
    // there is one.
    const QString parent = RowValues::toText(row.value(QStringLiteral("parent_stocktaking_id"))).trimmed();
    if (!parent.isEmpty())
        m.parentStocktakingId = parent;
    m.employeesIds = parseEmployeesIds(row.value(QStringLiteral("employees_ids")));
    m.image = optionalText(row.value(QStringLiteral("image")));
    m.notes = optionalText(row.value(QStringLiteral("notes")));
    m.approvedAt = optionalTime(row.value(QStringLiteral("approved_at")));
    m.unapprovedAt = optionalTime(row.value(QStringLiteral("unapproved_at")));
    m.costPrice = toDecimal(row.value(QStringLiteral("cost_price")));
    m.difference = toDecimal(row.value(QStringLiteral("difference")));
    m.differenceCost = toDecimal(row.value(QStringLiteral("difference_cost")));
    m.countedValue = toDecimal(row.value(QStringLiteral("counted_value")));
    m.readyEmployeesCount = static_cast<int>(toInt(row.value(QStringLiteral("ready_employees_count"))));
    m.totalEmployeesCount = static_cast<int>(toInt(row.value(QStringLiteral("total_employees_count"))));
    m.createdAt = timeOrNow(row.value(QStringLiteral("created_at")));
    m.updatedAt = timeOrNow(row.value(QStringLiteral("updated_at")));
    m.deletedAt = optionalTime(row.value(QStringLiteral("deleted_at")));
    return m;
}

// None means "keep the current value". An empty list or a 0 is a value of its own and replaces
// what was there.
StocktakingModel StocktakingModel::copyWith(std::optional<QStringList> ids, std::optional<int> ready,
                                            std::optional<int> total) const
{
    StocktakingModel copy = *this;
    if (ids)
        copy.employeesIds = *ids;
    if (ready)
        copy.readyEmployeesCount = *ready;
    if (total)
        copy.totalEmployeesCount = *total;
    return copy;
}

StocktakingEmployeeModel StocktakingEmployeeModel::fromMap(const QVariantMap &row)
{
    StocktakingEmployeeModel m;
    m.id = optionalText(row.value(QStringLiteral("id")));
    m.employeeId = RowValues::toText(row.value(QStringLiteral("employee_id")));
    const QVariant status = row.value(QStringLiteral("status"));
    m.status = RowValues::isNull(status) ? QStringLiteral("pending") : status.toString();
    m.employeeName = optionalText(row.value(QStringLiteral("employee_name")));
    // A creation or change time that is there but is no timestamp spoils the row.
    for (const char *column : {"created_at", "updated_at"}) {
        const QVariant v = row.value(QLatin1String(column));
        // The times are checked but not stored, as the employee model has no field for them.
        if (!RowValues::isNull(v) && !RowValues::parseIsoLocal(QStringView(v.toString())))
            throw std::invalid_argument(std::string("not a timestamp in ") + column);
    }
    return m;
}
