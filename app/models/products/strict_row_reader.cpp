/*
 * Reads one column at a time from a row and checks the stored QVariant type before converting, so
 * a text such as "12" is not quietly taken as a number. The typed readers fetch through firstOf,
 * return absent for null, and leave a mismatch to refuse, which throws. The reader keeps a
 * reference to the row and the bare record pointer, so both must outlive it.
 */
#include "models/products/strict_row_reader.h"

#include "core/utils/row_values.h"

#include <stdexcept>

namespace {

bool isIntegerKind(const QVariant &v)
{
    // Bool is not listed, so a QVariant holding true is refused both as an integer and as a
    // number.
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isNumberKind(const QVariant &v)
{
    const int id = v.metaType().id();
    return isIntegerKind(v) || id == QMetaType::Double || id == QMetaType::Float;
}

} // namespace

QVariant StrictRowReader::firstOf(const char *column, const char *fallback) const
{
    const QVariant v = row_.value(QString::fromLatin1(column));
    // Without a fallback the null value itself is returned; the fallback's value is returned
    // unchecked, null included.
    if (!RowValues::isNull(v) || !fallback)
        return v;
    return row_.value(QString::fromLatin1(fallback));
}

void StrictRowReader::refuse(const char *column, const char *expected) const
{
    // Gives, for instance, "ProductModel: column id is not a text".
    throw std::invalid_argument(std::string(record_) + ": column " + column + " is not " + expected);
}

std::optional<double> StrictRowReader::real(const char *column, const char *fallback) const
{
    const QVariant v = firstOf(column, fallback);
    if (RowValues::isNull(v))
        return std::nullopt;
    if (!isNumberKind(v))
        refuse(column, "a number");
    return v.toDouble();
}

std::optional<qint64> StrictRowReader::integer(const char *column, const char *fallback) const
{
    const QVariant v = firstOf(column, fallback);
    if (RowValues::isNull(v))
        return std::nullopt;
    if (!isIntegerKind(v))
        refuse(column, "an integer");
    return v.toLongLong();
}

std::optional<QString> StrictRowReader::text(const char *column, const char *fallback) const
{
    const QVariant v = firstOf(column, fallback);
    if (RowValues::isNull(v))
        return std::nullopt;
    if (v.metaType().id() != QMetaType::QString)
        refuse(column, "a text");
    return v.toString();
}

std::optional<QDateTime> StrictRowReader::isoTime(const char *column) const
{
    const QVariant v = firstOf(column);
    if (RowValues::isNull(v))
        return std::nullopt;
    if (v.metaType().id() != QMetaType::QString)
        refuse(column, "an ISO-8601 text");
    std::optional<QDateTime> parsed = RowValues::parseIsoLocal(v.toString());
    // refuse does not return, so the value returned below is always set.
    if (!parsed)
        refuse(column, "an ISO-8601 date-time");
    return parsed;
}
