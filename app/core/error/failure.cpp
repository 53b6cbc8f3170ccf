/*
 * Builds failures of the different kinds and decides when two of them are equal. Builders with a
 * message parameter keep the caller's text, while others, such as OfflineFailure, pick theirs
 * through tx. The chosen text is stored in the Failure when it is built, so one already made keeps
 * its wording if the language changes later.
 */
#include "core/error/failure.h"

#include "core/localization/app_language.h"

bool Failure::operator==(const Failure &other) const
{
    if (kind_ != other.kind_)
        return false;
    // For the other kinds the message takes no part: two Server failures with different texts are
    // equal, so a comparison cannot tell that the text has changed.
    if (kind_ != Kind::AlreadyLoggedIn)
        return true;
    // Absent optionals equal each other, but an absent one differs from a present empty string.
    return message_ == other.message_ && deviceType == other.deviceType && appVersion == other.appVersion
        && lastUsedAt == other.lastUsedAt && canSelfRelease == other.canSelfRelease;
}

Failure ServerFailure(QString message)
{
    return Failure(Failure::Kind::Server, std::move(message));
}

Failure OfflineFailure()
{
    // The texts stand in the order Arabic, English, Turkish; nothing else marks their language, so
    // a new or changed message has to keep that order.
    return Failure(Failure::Kind::Offline, tx(u"خطأ بالشبكة. يرجى المحاولة مرة أخرى.", u"Network Error. Please try again.",
                                              u"Ağ Hatası. Lütfen tekrar deneyin."));
}

Failure AlreadyLoggedInFailure(QString message, std::optional<QString> deviceType, std::optional<QString> appVersion,
                               std::optional<QString> lastUsedAt, bool canSelfRelease)
{
    // The constructor takes only the kind and message, so the device details are filled in
    // afterwards through the public fields, which the equality test reads for this kind.
    Failure f(Failure::Kind::AlreadyLoggedIn, std::move(message));
    f.deviceType = std::move(deviceType);
    f.appVersion = std::move(appVersion);
    f.lastUsedAt = std::move(lastUsedAt);
    f.canSelfRelease = canSelfRelease;
    return f;
}

Failure UnexpectedFailure(QString message)
{
    return Failure(Failure::Kind::Unexpected, std::move(message));
}

Failure DatabaseFailure(QString message)
{
    return Failure(Failure::Kind::Database, std::move(message));
}

Failure InvalidOrganizationFailure()
{
    return Failure(Failure::Kind::InvalidOrganization,
                   tx(u"خطأ منظمة غير صالحة ، اتصل بمركز الدعم!", u"Invalid Organization Failure , call support center!",
                      u"Geçersiz Organizasyon Hatası, destek merkezini arayın!"));
}

Failure UuidConflictFailure()
{
    return Failure(Failure::Kind::UuidConflict, tx(u"حاول مرة أخرى ، خطأ!", u"try again, Error!", u"tekrar deneyin, Hata!"));
}

Failure CustomerAlreadyExistsFailure()
{
    return Failure(Failure::Kind::CustomerAlreadyExists,
                   tx(u"العميل موجود مسبقًا لهذه المنظمة", u"The customer already exists for this organization",
                      u"Müşteri bu kuruluş için zaten mevcut"));
}

Failure EmailAlreadyExistsFailure()
{
    return Failure(Failure::Kind::EmailAlreadyExists, tx(u"البريد موجود مسبقًا", u"Mail already exists", u"Posta zaten mevcut"));
}

Failure EmployeeAlreadyExistsFailure()
{
    return Failure(Failure::Kind::EmployeeAlreadyExists,
                   tx(u"الموظف موجود مسبقًا لهذه المنظمة", u"The employee already exists for this organization",
                      u"Çalışan bu kuruluşta zaten mevcut"));
}

Failure StocktakingApprovedFailure()
{
    return Failure(Failure::Kind::StocktakingApproved,
                   QStringLiteral("الجرد معتمد — فك الاعتماد أولاً لإضافة صنف أو تعديل كميته."));
}
