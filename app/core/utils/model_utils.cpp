#include "core/utils/model_utils.h"

#include "core/utils/business_math.h"

#include <QRegularExpression>

#include <cmath>

namespace {
bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}
bool isInteger(const QVariant &v)
{
    return isNumber(v) && v.metaType().id() != QMetaType::Double && v.metaType().id() != QMetaType::Float;
}
} // namespace

double ModelUtils::parseDouble(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    if (isNumber(value)) {
        const double d = value.toDouble();
        return std::isfinite(d) ? d : 0;
    }
    if (value.metaType().id() == QMetaType::QString)
        return parseFlexibleDouble(value.toString());
    return 0;
}

qint64 ModelUtils::parseInt(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    if (isInteger(value))
        return value.toLongLong();
    if (isNumber(value)) {
        const double d = std::trunc(value.toDouble());
        return std::isfinite(d) && std::fabs(d) < 9.2e18 ? qint64(d) : 0;
    }
    if (value.metaType().id() == QMetaType::QString) {
        static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
        const QString text = value.toString().trimmed();
        if (!integer.match(text).hasMatch())
            return 0;
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

std::optional<QDateTime> ModelUtils::parseDate(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString().trimmed();
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            parsed = QDateTime(date, QTime(0, 0));
    }
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QString truncateChars(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() > 8)
        return trimmed.left(8) + QChar(0x2026);
    return trimmed;
}
