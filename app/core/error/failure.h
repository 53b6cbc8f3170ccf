#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

// The error side of a service result. Two failures are equal when they are of the same kind; only
// AlreadyLoggedInFailure also compares its fields.
class Failure {
public:
    enum class Kind {
        Server,
        Offline,
        AlreadyLoggedIn,
        Unexpected,
        Database,
        InvalidOrganization,
        UuidConflict,
        CustomerAlreadyExists,
        EmailAlreadyExists,
        EmployeeAlreadyExists,
        StocktakingApproved,
        InvalidExpiryLines,
    };

    Failure(Kind kind, QString message) : kind_(kind), message_(std::move(message)) {}

    Kind kind() const { return kind_; }
    const QString &message() const { return message_; }

    // Sign-in on an account held by another device.
    std::optional<QString> deviceType;
    std::optional<QString> appVersion;
    std::optional<QString> lastUsedAt;
    bool canSelfRelease = false;
    // The entries a refusal lists (for example the refused lines of an approval).
    QVariantList items;

    bool operator==(const Failure &other) const;

private:
    Kind kind_;
    QString message_;
};

// Builders named after the kinds. The kinds without a message of their own take the text of the
// active language.
Failure ServerFailure(QString message);
Failure OfflineFailure();
Failure AlreadyLoggedInFailure(QString message, std::optional<QString> deviceType = {},
                               std::optional<QString> appVersion = {}, std::optional<QString> lastUsedAt = {},
                               bool canSelfRelease = false);
Failure UnexpectedFailure(QString message);
Failure DatabaseFailure(QString message);
Failure InvalidOrganizationFailure();
Failure UuidConflictFailure();
Failure CustomerAlreadyExistsFailure();
Failure EmailAlreadyExistsFailure();
Failure EmployeeAlreadyExistsFailure();
// A count line write on an approved stocktaking.
Failure StocktakingApprovedFailure();
