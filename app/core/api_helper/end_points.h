#pragma once

#include <QString>

// Paths of the REST server relative to the base address (no leading "/"). Identifiers are
// percent-encoded as one path segment; an empty identifier, "." or ".." throws ValidationException
// before any request is made.
class EndPoints {
public:
    // The members are inline, so the files that include this header share one object per path and
    // no source file has to define them. None may start with "http:" or "https:", because joinUrl
    // would then drop the base address.
    static inline const QString login = QStringLiteral("auth/login");
    static inline const QString logout = QStringLiteral("auth/logout");
    static inline const QString profile = QStringLiteral("auth/profile");
    static inline const QString changePassword = QStringLiteral("auth/change-password");
    static inline const QString emailVerifyRequest = QStringLiteral("auth/email-verify/request");
    static inline const QString emailChangeRequest = QStringLiteral("auth/email-change/request");
    static inline const QString emailChangeConfirm = QStringLiteral("auth/email-change/confirm");
    static inline const QString forgotPassword = QStringLiteral("auth/forgot-password");
    static inline const QString verifyOtp = QStringLiteral("auth/verify-otp");
    static inline const QString resetPassword = QStringLiteral("auth/reset-password");
    static inline const QString sessionReleaseRequest = QStringLiteral("auth/session-release/request");
    static inline const QString sessionReleaseConfirm = QStringLiteral("auth/session-release/confirm");
    static inline const QString accountDeletionReasons = QStringLiteral("auth/account-deletion-reasons");
    static inline const QString deleteAccount = QStringLiteral("auth/delete-account");
    static inline const QString registerStudent = QStringLiteral("auth/register/student");
    static inline const QString studentResubmitCard = QStringLiteral("auth/student/resubmit-card");
    static inline const QString releaseCheck = QStringLiteral("app/release/check");
    // The version prefix is part of the path where a route has one. Routes such as "device-tokens"
    // have none, so "v1/" cannot move into the base address.
    static inline const QString usersSearch = QStringLiteral("v1/users/search");
    static inline const QString terminalEnroll = QStringLiteral("terminal/enroll");
    static inline const QString terminalManagerGrant = QStringLiteral("terminal/manager-grant");
    static inline const QString powerSyncToken = QStringLiteral("powersync/token");
    static inline const QString powerSyncUpload = QStringLiteral("powersync/upload");
    static inline const QString powerSyncPendingDumps = QStringLiteral("powersync/pending-dumps");
    static inline const QString onboarding = QStringLiteral("v1/onboarding");
    static inline const QString productsCodeOwner = QStringLiteral("v1/products/code-owner");
    static inline const QString staffNotifications = QStringLiteral("v1/staff-notifications");
    static inline const QString staffNotificationsOrganizations = QStringLiteral("v1/staff-notifications/organizations");
    static inline const QString home = QStringLiteral("v1/home");
    static inline const QString aiChat = QStringLiteral("v1/ai/chat");
    static inline const QString deviceTokens = QStringLiteral("device-tokens");

    // URL handling resolves dot segments away and joinUrl reduces "//" to "/", so an identifier
    // that is empty, "." or ".." would address another route if it were let through. An identifier
    // "a/b" travels as "a%2Fb" and stays one segment.
    static QString manualInvoices(const QString &organizationId);
    static QString manualInvoice(const QString &organizationId, const QString &invoiceId);
    static QString pharmacySeals(const QString &organizationId);
    static QString pharmacySeal(const QString &organizationId, const QString &sealKind);
    static QString joinCodePreview(const QString &code);
    static QString questionnaireVote(const QString &questionnaireId);
    static QString stocktakingApprove(const QString &id);
    static QString stocktakingUnapprove(const QString &id);
    static QString stocktakingUnapprovePreview(const QString &id);
    // Both parameters are strings, so swapped arguments still compile: the order is id, then
    // lineId.
    static QString stocktakingAmend(const QString &id, const QString &lineId);
    static QString stocktakingAmendPreview(const QString &id, const QString &lineId);

    // One path segment: every character outside the unreserved set percent-encoded. Throws
    // ValidationException for an empty id, "." and "..".
    static QString segment(const QString &id);
};
