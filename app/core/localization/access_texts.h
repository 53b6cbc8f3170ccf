#pragma once

#include "core/localization/app_language.h"

// The texts shown when the signed-in user or terminal operator lacks the right for a section.
namespace AccessTexts {
inline QString accessDeniedTitle()
{
    return tx(u"لا تملك صلاحية الوصول", u"Access denied", u"Erişim reddedildi");
}
inline QString accessDeniedMessage()
{
    return tx(u"ليس لديك صلاحية الوصول إلى هذا القسم. يُرجى التواصل مع المدير.",
              u"You don't have permission to access this section. Please contact your manager.",
              u"Bu bölüme erişim izniniz yok. Lütfen yöneticinizle iletişime geçin.");
}
} // namespace AccessTexts
