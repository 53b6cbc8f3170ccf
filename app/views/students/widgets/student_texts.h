/*
 * Gives each shared text of student mode as a function that calls tx() with the Arabic, English
 * and Turkish wording in that order, so the text is looked up anew at each call and not kept from
 * an earlier one.
 */
#pragma once

#include "core/localization/app_language.h"

// The texts student mode's pages share.
namespace StudentTexts {
inline QString alert() { return tx(u"تنبيه", u"alert", u"uyarı"); }
inline QString unexpectedError() { return tx(u"خطأ غير متوقع!", u"Unexpected Error!", u"Beklenmeyen Hata!"); }
inline QString done() { return tx(u"تم", u"Done", u"Tamam"); }
inline QString requestSent() { return tx(u"تم إرسال الطلب", u"Request sent", u"Talep gönderildi"); }
inline QString joining() { return tx(u"الانضمام إلى", u"Joining", u"Katılınan eczane"); }
inline QString reason() { return tx(u"السبب", u"Reason", u"Gerekçe"); }
inline QString refresh() { return tx(u"تحديث", u"Refresh", u"Yenile"); }
inline QString cancel() { return tx(u"إلغاء", u"Cancel", u"İptal"); }
inline QString logOut() { return tx(u"تسجيل خروج", u"Log Out", u"Çıkış Yap"); }
// Takes the count as ready text, so the caller decides its format. Each language gets a whole
// sentence because the number stands first in Arabic and English but inside the Turkish one: "250"
// gives "250 items in the catalog on this device".
inline QString catalogCount(const QString &n)
{
    return tx(QString(n + QStringLiteral(" صنف متاح على هذا الجهاز")), QString(n + QStringLiteral(" items in the catalog on this device")),
              QString(QStringLiteral("Bu cihazda katalogda ") + n + QStringLiteral(" ürün")));
}
} // namespace StudentTexts
