/*
 * Builds an enrolment from a database row through one template that serves both row types.
 * Optional text passes through _nullIfBlank and the date through _parseDate, so a missing, blank
 * or unreadable value ends as nullopt instead of an error. The id and status are kept untrimmed,
 * and a null status leaves the "pending" default in place.
 */
#include "models/students/student_enrollment.h"

#include "core/utils/grid_row.h"

namespace {

QString textOf(const QVariant &value)
{
    // 17 significant digits are enough to restore any double exactly, and the 'g' format drops
    // trailing zeros, so 5.0 becomes "5".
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
    // The separator swap needs more than ten characters, which keeps index 10 in range. A bare
    // "2026-01-02" therefore skips it and ends as the start of that day; a text without an offset
    // is read as local time.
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

namespace {

// One reader for a row map and a grid row.
template <typename Row>
StudentEnrollment readEnrollment(const Row &row)
{
    StudentEnrollment e;
    const QVariant id = row.value(QStringLiteral("id"));
    // isNull() is also true for an invalid variant, so an absent id gives an empty string.
    e.id = id.isNull() ? QString() : textOf(id);
    const QVariant status = row.value(QStringLiteral("status"));
    if (status.isValid() && !status.isNull())
        e.status = textOf(status);
    e.cardImage = StudentEnrollment::_nullIfBlank(row.value(QStringLiteral("card_image")));
    e.university = StudentEnrollment::_nullIfBlank(row.value(QStringLiteral("university")));
    e.rejectionReason = StudentEnrollment::_nullIfBlank(row.value(QStringLiteral("rejection_reason")));
    e.createdAt = StudentEnrollment::_parseDate(row.value(QStringLiteral("created_at")));
    e.userName = StudentEnrollment::_nullIfBlank(row.value(QStringLiteral("user_name")));
    e.userEmail = StudentEnrollment::_nullIfBlank(row.value(QStringLiteral("user_email")));
    e.reviewerName = StudentEnrollment::_nullIfBlank(row.value(QStringLiteral("reviewer_name")));
    return e;
}

} // namespace

StudentEnrollment StudentEnrollment::fromMap(const QVariantMap &row) { return readEnrollment(row); }

StudentEnrollment StudentEnrollment::fromGridRow(const GridRow &row) { return readEnrollment(row); }

QString StudentEnrollment::displayName() const
{
    // The fields are public and can be set without the reader, so blanks are tested again here.
    if (userName && !userName->trimmed().isEmpty())
        return userName->trimmed();
    if (userEmail && !userEmail->trimmed().isEmpty())
        return userEmail->trimmed();
    return QStringLiteral("—");
}
