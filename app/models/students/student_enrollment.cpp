#include "models/students/student_enrollment.h"

namespace {

QString textOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

} // namespace

std::optional<QString> StudentEnrollment::_nullIfBlank(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QString text = textOf(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QDateTime> StudentEnrollment::_parseDate(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime d = value.toDateTime();
        return d.isValid() ? std::optional<QDateTime>(d) : std::nullopt;
    }
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // "2026-01-02 10:00:00" reads like its ISO form with a "T".
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(text, Qt::ISODate);
    if (!d.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid())
            d = day.startOfDay();
    }
    if (!d.isValid())
        return std::nullopt;
    return d;
}

StudentEnrollment StudentEnrollment::fromMap(const QVariantMap &row)
{
    StudentEnrollment e;
    const QVariant id = row.value(QStringLiteral("id"));
    e.id = id.isNull() ? QString() : textOf(id);
    const QVariant status = row.value(QStringLiteral("status"));
    if (status.isValid() && !status.isNull())
        e.status = textOf(status);
    e.cardImage = _nullIfBlank(row.value(QStringLiteral("card_image")));
    e.university = _nullIfBlank(row.value(QStringLiteral("university")));
    e.rejectionReason = _nullIfBlank(row.value(QStringLiteral("rejection_reason")));
    e.createdAt = _parseDate(row.value(QStringLiteral("created_at")));
    e.userName = _nullIfBlank(row.value(QStringLiteral("user_name")));
    e.userEmail = _nullIfBlank(row.value(QStringLiteral("user_email")));
    e.reviewerName = _nullIfBlank(row.value(QStringLiteral("reviewer_name")));
    return e;
}

QString StudentEnrollment::displayName() const
{
    if (userName && !userName->trimmed().isEmpty())
        return userName->trimmed();
    if (userEmail && !userEmail->trimmed().isEmpty())
        return userEmail->trimmed();
    return QStringLiteral("—");
}
