#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

struct GridRow;

// One request of a user to join a pharmacy as a student: a row of the synchronised `students` table
// (with the user's and the reviewer's names where the query joins them).
class StudentEnrollment {
public:
    QString id;
    QString status = QStringLiteral("pending");
    std::optional<QString> cardImage;
    std::optional<QString> university;
    std::optional<QString> rejectionReason;
    std::optional<QDateTime> createdAt;
    std::optional<QString> userName;
    std::optional<QString> userEmail;
    std::optional<QString> reviewerName;

    static StudentEnrollment fromMap(const QVariantMap &row);
    // The same reader over a row of a grid read.
    static StudentEnrollment fromGridRow(const GridRow &row);

    bool isPending() const { return status == QLatin1String("pending"); }
    bool isApproved() const { return status == QLatin1String("approved"); }
    bool isRejected() const { return status == QLatin1String("rejected"); }
    // The user's name, else the e-mail, else an em dash.
    QString displayName() const;

    // A value's text trimmed; none for null and blank.
    static std::optional<QString> _nullIfBlank(const QVariant &value);
    // An ISO-8601 date and time read leniently; none when it does not parse.
    static std::optional<QDateTime> _parseDate(const QVariant &value);

    bool operator==(const StudentEnrollment &) const = default;
};
