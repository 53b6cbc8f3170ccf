// The stand-in answers its messages in the language of the request (the locale headers the client
// sends), as the pharmacy server does, for Arabic, English and Turkish.
#include "server_state.h"

#include <map>

namespace standin {

namespace {

// Holds the translations only; the English text is the key of the table. The pointers refer to
// string literals, which live as long as the program.
struct Texts {
  const char *ar;
  const char *tr;
};

const std::map<std::string, Texts> &table()
{
  // Built once, on the first call; the language guarantees that concurrent first calls wait for
  // it. A key has to equal the message sent, down to the full stop, or the message stays English.
  // That holds for composed texts too: requireFields builds "The email field is required.", which
  // is listed, while the same sentence for "otp" is not and goes out in English.
  static const std::map<std::string, Texts> t = {
      {"These credentials do not match our records.", {"بيانات الدخول هذه غير مطابقة لسجلاتنا.", "Bu bilgiler kayıtlarımızla eşleşmiyor."}},
      {"This account is disabled.", {"هذا الحساب معطل.", "Bu hesap devre dışı."}},
      {"This account is signed in on another device.", {"هذا الحساب مسجل الدخول على جهاز آخر.", "Bu hesap başka bir cihazda açık."}},
      {"Logged in successfully", {"تم تسجيل الدخول بنجاح", "Giriş başarılı"}},
      {"Logged out successfully", {"تم تسجيل الخروج بنجاح", "Çıkış başarılı"}},
      {"Unauthenticated.", {"غير مصرح بالدخول.", "Oturum açılmamış."}},
      {"Stocktaking not found", {"الجرد غير موجود", "Sayım bulunamadı"}},
      {"Only the pharmacy's manager can do this.", {"هذا الإجراء لمدير الصيدلية فقط.", "Bunu yalnızca eczane yöneticisi yapabilir."}},
      {"This stocktaking is already approved.", {"هذا الجرد معتمد بالفعل.", "Bu sayım zaten onaylı."}},
      {"The line ids field is required.", {"حقل معرّفات الأسطر مطلوب.", "Satır kimlikleri alanı zorunludur."}},
      {"The stocktaking's lines have changed. Sync and try again.", {"تغيّرت أسطر الجرد. زامِن ثم أعد المحاولة.", "Sayımın satırları değişti. Eşitleyip tekrar deneyin."}},
      {"Some counted lines carry an impossible expiry date.", {"بعض الأسطر المجرودة تحمل تاريخ انتهاء غير ممكن.", "Bazı sayım satırları olanaksız bir son kullanma tarihi taşıyor."}},
      {"Stocktaking approved", {"تم اعتماد الجرد", "Sayım onaylandı"}},
      {"Stocktaking unapproved", {"تم فك اعتماد الجرد", "Sayım onayı kaldırıldı"}},
      {"This stocktaking is not approved.", {"هذا الجرد غير معتمد.", "Bu sayım onaylı değil."}},
      {"Only an approved stocktaking can be amended.", {"لا يمكن تعديل إلا جرد معتمد.", "Yalnızca onaylı bir sayım düzeltilebilir."}},
      {"This line is not part of the stocktaking.", {"هذا السطر ليس من أسطر الجرد.", "Bu satır sayıma ait değil."}},
      {"The corrected count is required.", {"الكمية المصحَّحة مطلوبة.", "Düzeltilmiş sayım zorunludur."}},
      {"This correction leaves the item with negative stock.", {"هذا التصحيح يترك رصيد الصنف بالسالب.", "Bu düzeltme ürünü negatif stokta bırakır."}},
      {"This correction has warnings; confirm them and try again.", {"لهذا التصحيح تحذيرات؛ أكّدها ثم أعد المحاولة.", "Bu düzeltmenin uyarıları var; onaylayıp tekrar deneyin."}},
      {"Stocktaking line amended", {"تم تصحيح سطر الجرد", "Sayım satırı düzeltildi"}},
      {"Password changed successfully", {"تم تغيير كلمة المرور بنجاح", "Şifre başarıyla değiştirildi"}},
      {"The current password is not correct.", {"كلمة المرور الحالية غير صحيحة.", "Mevcut şifre doğru değil."}},
      {"The password is not correct.", {"كلمة المرور غير صحيحة.", "Şifre doğru değil."}},
      {"The password must be at least 8 characters.", {"يجب أن تتكون كلمة المرور من 8 خانات على الأقل.", "Şifre en az 8 karakter olmalıdır."}},
      {"The password confirmation does not match.", {"تأكيد كلمة المرور غير مطابق.", "Şifre onayı eşleşmiyor."}},
      {"If the address belongs to an account, a code has been sent to it.",
       {"إذا كان العنوان يخص حساباً فقد أُرسل إليه رمز.", "Adres bir hesaba aitse ona bir kod gönderildi."}},
      {"A code has been sent to your e-mail.", {"تم إرسال رمز إلى بريدك الإلكتروني.", "E-postanıza bir kod gönderildi."}},
      {"A verification code has been sent to your e-mail.",
       {"تم إرسال رمز تحقق إلى بريدك الإلكتروني.", "E-postanıza bir doğrulama kodu gönderildi."}},
      {"The code is correct.", {"الرمز صحيح.", "Kod doğru."}},
      {"The code is not valid or has expired.", {"الرمز غير صالح أو منتهي الصلاحية.", "Kod geçersiz veya süresi dolmuş."}},
      {"The reset token is not valid or has expired.",
       {"رمز إعادة التعيين غير صالح أو منتهي الصلاحية.", "Sıfırlama anahtarı geçersiz veya süresi dolmuş."}},
      {"Your password has been reset.", {"تمت إعادة تعيين كلمة المرور.", "Şifreniz sıfırlandı."}},
      {"Your e-mail has been changed.", {"تم تغيير بريدك الإلكتروني.", "E-postanız değiştirildi."}},
      {"The new email has already been taken.", {"البريد الإلكتروني الجديد مستخدم من قبل.", "Yeni e-posta zaten kullanılıyor."}},
      {"The new email must be a valid email address.",
       {"يجب أن يكون البريد الإلكتروني الجديد عنواناً صالحاً.", "Yeni e-posta geçerli bir adres olmalıdır."}},
      {"Your account has been deleted.", {"تم حذف حسابك.", "Hesabınız silindi."}},
      {"You are not a member of this pharmacy.", {"أنت لست عضواً في هذه الصيدلية.", "Bu eczanenin üyesi değilsiniz."}},
      {"You are no longer a member of this pharmacy.", {"لم تعد عضواً في هذه الصيدلية.", "Artık bu eczanenin üyesi değilsiniz."}},
      {"Students are disabled for this pharmacy.", {"الطلاب غير مفعّلين في هذه الصيدلية.", "Bu eczanede öğrenciler kapalı."}},
      {"This account is not a terminal of the pharmacy.",
       {"هذا الحساب ليس جهازاً مشتركاً للصيدلية.", "Bu hesap eczanenin ortak terminali değil."}},
      {"No such employee in this pharmacy.", {"لا يوجد موظف كهذا في هذه الصيدلية.", "Bu eczanede böyle bir çalışan yok."}},
      {"The PIN must be four digits.", {"يجب أن يتكون الرمز السري من أربعة أرقام.", "PIN dört haneli olmalıdır."}},
      {"The PIN is not correct.", {"الرمز السري غير صحيح.", "PIN doğru değil."}},
      {"The account password is not correct.", {"كلمة مرور الحساب غير صحيحة.", "Hesap şifresi doğru değil."}},
      {"This employee has no PIN yet.", {"ليس لهذا الموظف رمز سري بعد.", "Bu çalışanın henüz PIN'i yok."}},
      {"This employee is not a manager.", {"هذا الموظف ليس مديراً.", "Bu çalışan yönetici değil."}},
      {"Too many wrong PINs. Try again later.",
       {"محاولات خاطئة كثيرة للرمز السري. حاول لاحقاً.", "Çok fazla yanlış PIN. Daha sonra tekrar deneyin."}},
      {"The email field is required.", {"حقل البريد الإلكتروني مطلوب.", "E-posta alanı gereklidir."}},
      {"The password field is required.", {"حقل كلمة المرور مطلوب.", "Şifre alanı gereklidir."}},
      {"The server could not handle the request.", {"تعذر على الخادم معالجة الطلب.", "Sunucu isteği işleyemedi."}},
      {"Not found.", {"غير موجود.", "Bulunamadı."}},
  };
  return t;
}

// The first language of a header ("ar-SA,en;q=0.8" gives "ar").
std::string firstLanguage(const std::string &value)
{
  std::string code;
  // Takes the first entry without weighing the q values, so "en;q=0.1,ar" gives "en". The region
  // is cut and the case lowered: "TR_tr" gives "tr". An empty header gives an empty code.
  for (char c : value) {
    if (c == ',' || c == ';' || c == '-' || c == '_' || c == ' ')
      break;
    code += static_cast<char>(tolower(static_cast<unsigned char>(c)));
  }
  return code;
}

// The client names its interface's language in "X-App-Locale" ("ar", or "en" for every other
// language) and in "Accept-Language" (the language code, set with the sign-in's headers).
std::string requestLanguage(const httplib::Request &req)
{
  // Without X-App-Locale this code is returned as it is, even one that has no translations, such
  // as "fr"; the functions that use it then fall back to English.
  const std::string accept = firstLanguage(req.get_header_value("Accept-Language"));
  if (!req.has_header("X-App-Locale"))
    return accept;
  const std::string locale = firstLanguage(req.get_header_value("X-App-Locale"));
  if (locale == "ar")
    return "ar";
  // "en" in X-App-Locale can stand for Turkish as well, so Accept-Language settles it: "en" with
  // "tr" gives "tr", and "en" with "ar" gives "en", because an Arabic interface would have said
  // "ar" above.
  return accept == "tr" ? "tr" : "en";
}

// Changes the value in place and goes down through lists and objects, so {"email": ["..."]} gets
// its inner texts translated. Field names stay as they are, since the client looks errors up by
// them; numbers, booleans and nulls are left alone.
void translate(Json &value, const std::string &language)
{
  if (value.is_string()) {
    value = localizedMessage(value.get<std::string>(), language);
  } else if (value.is_array()) {
    for (Json &item : value)
      translate(item, language);
  } else if (value.is_object()) {
    for (auto &[field, item] : value.items())
      translate(item, language);
  }
}

} // namespace

std::string localizedMessage(const std::string &english, const std::string &language)
{
  if (language != "ar" && language != "tr")
    return english;
  // A text without an entry is returned unchanged instead of failing, so a new message works
  // before it has translations.
  auto it = table().find(english);
  if (it == table().end())
    return english;
  return language == "ar" ? it->second.ar : it->second.tr;
}

// Returns a reference to the calling thread's own variable, which noteRequestLanguage writes and
// the answer functions read without a lock. The value stays until it is overwritten, so on a
// thread that serves several requests the language has to be noted anew for each one before its
// answer is built.
std::string &answerLanguage()
{
  // Each request is handled on one thread, from its routing to its answer.
  thread_local std::string language;
  return language;
}

void noteRequestLanguage(const httplib::Request &req) { answerLanguage() = requestLanguage(req); }

// Unlike answerLanguage, this gives one of the three supported codes: an empty or unknown language
// becomes "en". onboardingPages uses it as a key into texts given per language.
std::string answerLanguageCode()
{
  const std::string &language = answerLanguage();
  return language == "ar" || language == "tr" ? language : "en";
}

Json localizedAnswer(const Json &body)
{
  const std::string &language = answerLanguage();
  // English needs no work, and a body that is not an object has no message field to translate.
  if ((language != "ar" && language != "tr") || !body.is_object())
    return body;
  // Only "message" and "errors" are translated, on a copy. The rest, such as "data", may hold
  // stored texts that happen to equal a key of the table and must reach the client as they were
  // saved.
  Json out = body;
  if (out.contains("message") && out["message"].is_string())
    translate(out["message"], language);
  if (out.contains("errors") && out["errors"].is_object())
    translate(out["errors"], language);
  return out;
}

} // namespace standin
