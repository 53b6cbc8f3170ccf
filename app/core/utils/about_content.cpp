/*
 * Supplies the texts of the about, terms and privacy pages as lists of About sections in one
 * language. Each section is written as Arabic, English and Turkish side by side, and paragraph()
 * or bullets() picks one of them through t() while the list is being built. The finished sections
 * hold plain strings and no link to the language, so a caller has to fetch the list again after a
 * language change. Nothing is cached; each call builds the whole list anew. The sections come back
 * in the order in which they are written here.
 */
#include "core/utils/about_content.h"

#include "core/utils/label_tables.h"

namespace {

using Tri = LocalizedText;

// Every visible string passes through here, so the choice of language lies in pickLocalized()
// alone. l10n is handed on unchecked, including when it is null.
QString t(const AppLocalizations *l10n, const Tri &x)
{
    return pickLocalized(l10n, x);
}

// Makes a section of running text. The title and the text are picked separately from their own
// triples, so each triple must hold its languages in the same order: Arabic, English, Turkish. Two
// entries swapped in one triple would still compile and would show a single string in the wrong
// language.
About paragraph(const AppLocalizations *l10n, const Tri &title, const Tri &text)
{
    // About is filled by position: title, text, list, and a flag that is true for bullet sections.
    // Here the list is absent rather than empty, and the flag is false.
    return About{t(l10n, title), t(l10n, text), std::nullopt, false};
}

// Makes a section of bullet points with an optional sentence before them. The lead has to be
// written as Tri{...} or std::nullopt at the call, because std::optional has no constructor that
// takes the three bare strings. In the items argument the outer braces form the list and each
// inner pair is one bullet in three languages. A new bullet is therefore one more inner group, and
// no count has to be adjusted anywhere.
About bullets(const AppLocalizations *l10n, const Tri &title, std::optional<Tri> lead, std::initializer_list<Tri> items)
{
    // The items are resolved into strings of their own here, in the order given. The array behind
    // an initializer_list lives only as long as the call, so the list itself must not be kept.
    QStringList list;
    for (const Tri &item : items)
        list << t(l10n, item);
    // A missing lead stays std::nullopt instead of becoming an empty string, so a reader of the
    // section can tell that there is no sentence before the bullets. The lead is dereferenced only
    // after this check. The final true marks the section as a bullet list, the counterpart of the
    // false in paragraph().
    return About{t(l10n, title), lead ? std::optional<QString>(t(l10n, *lead)) : std::nullopt, list, true};
}

} // namespace

// The about page consists of paragraphs only, so every section here has a text, no list and a
// false flag. For an English l10n the first section has the title "About Us" and the English
// sentence as its text.
QList<About> getAboutList(const AppLocalizations *l10n)
{
    // The numbers in the last section, the one on values, are part of a single string. Adding a
    // value there means extending and numbering the text by hand in all three languages. To turn
    // it into real bullets, use bullets() and take the numbers out of the strings.
    return {
        paragraph(l10n, {u"من نحن", u"About Us", u"Hakkımızda"},
                  {u"كافيلو نظام ذكي ومتكامل لإدارة الصيدليات، صُمّم خصيصاً لتسهيل عمل الصيدلية وتقديم حلول دقيقة وسلسة للمحاسبة والمخزون والطلبات والتداخلات الدوائية وخدمات أخرى كثيرة.",
                   u"Kavelo is a smart and integrated system for pharmacy management, designed specifically to facilitate pharmacy work and provide accurate and smooth solutions for accounting, inventory, orders, drug interactions, and many other services.",
                   u"Kavelo, eczane işlerini kolaylaştırmak ve muhasebe, stok, siparişler, ilaç etkileşimleri ve daha birçok hizmet için doğru ve akıcı çözümler sunmak üzere özel olarak tasarlanmış akıllı ve bütünleşik bir eczane yönetim sistemidir."}),
        paragraph(l10n, {u"رسالتنا", u"Our Mission", u"Misyonumuz"},
                  {u"تمكين الصيادلة من إدارة صيدلياتهم بكفاءة عبر واجهة سهلة وأدوات قوية، مع الحفاظ على دقة المحاسبة وأمان البيانات.",
                   u"Empowering pharmacists to efficiently manage their pharmacies through an easy interface and powerful tools, while maintaining accounting accuracy and data security.",
                   u"Eczacıların, muhasebe doğruluğunu ve veri güvenliğini koruyarak kolay bir arayüz ve güçlü araçlarla eczanelerini verimli bir şekilde yönetmelerini sağlamak."}),
        paragraph(l10n, {u"رؤيتنا", u"Our Vision", u"Vizyonumuz"},
                  {u"أن نكون الخيار الأول لإدارة الصيدليات في العالم العربي وعالمياً، من خلال التطوير المستمر وتجربة مستخدم متميزة.",
                   u"To be the first choice for pharmacy management in the Arab world and globally, through continuous development and an outstanding user experience.",
                   u"Sürekli gelişim ve üstün bir kullanıcı deneyimiyle Arap dünyasında ve küresel ölçekte eczane yönetiminde ilk tercih olmak."}),
        paragraph(l10n, {u"قيمنا", u"Our Values", u"Değerlerimiz"},
                  {u"1- الدقة  2- البساطة 3- الابتكار  4- الأمان 5- الدعم",
                   u"1- Accuracy  2- Simplicity 3- Innovation  4- Security 5- Support",
                   u"1- Doğruluk  2- Sadelik 3- Yenilik  4- Güvenlik 5- Destek"}),
    };
}

// The terms mix both kinds of section: usage, accounts and liability are bullets, intellectual
// property and termination are paragraphs. Code that shows them has to look at each section rather
// than assume one form for the page.
QList<About> getTermsConditionsAbout(const AppLocalizations *l10n)
{
    // None of the bullet sections here has a lead, so their text is std::nullopt and must be
    // checked before it is read. The accounts section, for example, comes out as a title, no text,
    // a list of two strings and a true flag.
    return {
        bullets(l10n, {u"استخدام التطبيق", u"App Usage", u"Uygulama Kullanımı"}, std::nullopt,
                {{u"يجب أن تكون جميع المعلومات التي تدخلها دقيقة وصحيحة.", u"All information you enter must be accurate and truthful.",
                  u"Girdiğiniz tüm bilgiler doğru ve gerçeğe uygun olmalıdır."},
                 {u"لا تستخدم التطبيق لأي أغراض غير قانونية أو ضارة.", u"Do not use the app for any illegal or harmful purposes.",
                  u"Uygulamayı yasa dışı veya zararlı amaçlarla kullanmayın."},
                 {u"لا تحاول اختراق التطبيق أو تعطيل عمله.", u"Do not attempt to hack or disrupt the app’s functionality.",
                  u"Uygulamayı hacklemeye veya işleyişini bozmaya çalışmayın."}}),
        bullets(l10n, {u"الحسابات", u"Accounts", u"Hesaplar"}, std::nullopt,
                {{u"يجب الحفاظ على سرية بيانات تسجيل الدخول الخاصة بك.", u"You must keep your login credentials confidential.",
                  u"Giriş bilgilerinizi gizli tutmalısınız."},
                 {u"يحتفظ التطبيق بحق تعليق أو حذف الحسابات التي تخالف الشروط أو تسيء استخدام الخدمة.",
                  u"The app reserves the right to suspend or delete accounts that violate the terms or misuse the service.",
                  u"Uygulama, şartları ihlal eden veya hizmeti kötüye kullanan hesapları askıya alma veya silme hakkını saklı tutar."}}),
        paragraph(l10n, {u"الملكية الفكرية", u"Intellectual Property", u"Fikri Mülkiyet"},
                  {u"جميع حقوق الملكية الفكرية في التطبيق، بما في ذلك الاسم والتصميم والمحتوى، مملوكة لكافيلو ولا يجوز نسخها أو إعادة استخدامها دون إذن كتابي.",
                   u"All intellectual property rights in the app, including the name, design, and content, are owned by Kavelo and may not be copied or reused without written permission.",
                   u"Ad, tasarım ve içerik dahil olmak üzere uygulamadaki tüm fikri mülkiyet hakları Kavelo'ya aittir ve yazılı izin olmadan kopyalanamaz veya yeniden kullanılamaz."}),
        bullets(l10n, {u"حدود المسؤولية", u"Limitation of Liability", u"Sorumluluk Sınırı"}, std::nullopt,
                {{u"كافيلو غير مسؤول عن أي أضرار ناتجة عن استخدام التطبيق، بما في ذلك فقدان البيانات أو الأرباح.",
                  u"Kavelo is not responsible for any damages resulting from app use, including data or profit loss.",
                  u"Kavelo, veri veya kâr kaybı dahil olmak üzere uygulama kullanımından kaynaklanan hiçbir zarardan sorumlu değildir."},
                 {u"يستخدم المستخدمون التطبيق على مسؤوليتهم الخاصة.", u"Users use the app at their own risk.",
                  u"Kullanıcılar uygulamayı kendi sorumlulukları altında kullanır."},
                 {u"المستخدم مسؤول عن أي محتوى أو بيانات يدخلها.", u"The user is responsible for any content or data they input.",
                  u"Kullanıcı, girdiği her türlü içerik veya veriden sorumludur."}}),
        paragraph(l10n, {u"إنهاء الاستخدام", u"Termination of Use", u"Kullanımın Sonlandırılması"},
                  {u"يحتفظ كافيلو بحق تعليق الحسابات أو الوصول إلى الخدمة في حال مخالفة الشروط دون إشعار مسبق.",
                   u"Kavelo reserves the right to suspend accounts or access to the service in case of terms violation without prior notice.",
                   u"Kavelo, şartların ihlali durumunda önceden bildirimde bulunmaksızın hesapları veya hizmete erişimi askıya alma hakkını saklı tutar."}),
    };
}

// The privacy policy starts with three bullet sections that do have a lead, followed by three
// paragraphs. In the bullet sections both the text and the list are therefore filled, so a set
// text alone does not mean that a section is a paragraph; the flag tells them apart.
QList<About> getPrivacyPolicyAbout(const AppLocalizations *l10n)
{
    // The leads end in a colon in all three languages because they run on into the bullets. Keep
    // the two together when editing: the first section gives one lead and three items, the second
    // one lead and four items. A change of meaning has to be made in each language, since nothing
    // here compares the translations with one another.
    return {
        bullets(l10n, {u"المعلومات التي نجمعها", u"Information We Collect", u"Topladığımız Bilgiler"},
                Tri{u"عند استخدامك للتطبيق، قد نجمع الأنواع التالية من البيانات:",
                    u"When you use the app, we may collect the following types of data:",
                    u"Uygulamayı kullandığınızda aşağıdaki veri türlerini toplayabiliriz:"},
                {{u"المعلومات الشخصية: مثل الاسم والبريد الإلكتروني.", u"Personal information: such as name and email address.",
                  u"Kişisel bilgiler: ad ve e-posta adresi gibi."},
                 {u"معلومات الصيدلية: بيانات الموظفين والموردين والمنتجات والفواتير والمخزون.",
                  u"Pharmacy information: employee, supplier, product, invoice, and inventory data.",
                  u"Eczane bilgileri: çalışan, tedarikçi, ürün, fatura ve stok verileri."},
                 {u"بيانات الاستخدام: مثل نوع الجهاز ونظام التشغيل وعنوان IP وتاريخ ووقت الاستخدام.",
                  u"Usage data: such as device type, operating system, IP address, date and time of usage.",
                  u"Kullanım verileri: cihaz türü, işletim sistemi, IP adresi, kullanım tarihi ve saati gibi."}}),
        bullets(l10n, {u"كيف نستخدم المعلومات", u"How We Use the Information", u"Bilgileri Kullanma Amacımız"},
                Tri{u"نستخدم البيانات للأغراض التالية:", u"We use the data for the following purposes:",
                    u"Verileri aşağıdaki amaçlarla kullanırız:"},
                {{u"لتقديم خدمات إدارة الصيدلية بكفاءة.", u"To efficiently provide pharmacy management services.",
                  u"Eczane yönetim hizmetlerini verimli bir şekilde sunmak için."},
                 {u"لتحسين تجربة المستخدم داخل التطبيق.", u"To improve user experience within the app.",
                  u"Uygulama içindeki kullanıcı deneyimini iyileştirmek için."},
                 {u"للتواصل معك عند الحاجة، مثل الدعم أو التنبيهات.", u"To contact you when needed, such as for support or alerts.",
                  u"Gerektiğinde, örneğin destek veya uyarılar için sizinle iletişime geçmek için."},
                 {u"لتأمين التطبيق ومنع الاحتيال أو الاستخدام غير المصرح به.", u"To secure the app and prevent fraud or unauthorized use.",
                  u"Uygulamayı güvence altına almak ve dolandırıcılığı veya yetkisiz kullanımı önlemek için."}}),
        bullets(l10n, {u"مشاركة المعلومات", u"Information Sharing", u"Bilgi Paylaşımı"},
                Tri{u"لا نبيع بياناتك أو نؤجرها لأطراف ثالثة. قد نشارك بعض البيانات فقط في الحالات التالية:",
                    u"We do not sell or rent your data to third parties. We may share certain data only in the following cases:",
                    u"Verilerinizi üçüncü taraflara satmaz veya kiralamayız. Belirli verileri yalnızca aşağıdaki durumlarda paylaşabiliriz:"},
                {{u"مع مزودي خدمات خارجيين مثل خدمات الدفع أو التخزين السحابي.",
                  u"With third-party service providers such as payment or cloud storage services.",
                  u"Ödeme veya bulut depolama hizmetleri gibi üçüncü taraf hizmet sağlayıcılarla."},
                 {u"للامتثال للقوانين واللوائح المعمول بها.", u"To comply with applicable laws and regulations.",
                  u"Yürürlükteki yasa ve düzenlemelere uymak için."},
                 {u"بإذنك عند الضرورة.", u"With your permission when necessary.", u"Gerektiğinde izninizle."}}),
        paragraph(l10n, {u"حماية البيانات", u"Data Protection", u"Veri Koruma"},
                  {u"نلتزم باستخدام إجراءات تقنية وإدارية قوية لحماية بياناتك من الفقدان أو السرقة أو الوصول غير المصرح به.",
                   u"We are committed to using strong technical and administrative measures to protect your data from loss, theft, or unauthorized access.",
                   u"Verilerinizi kayba, hırsızlığa veya yetkisiz erişime karşı korumak için güçlü teknik ve idari önlemler kullanmayı taahhüt ederiz."}),
        paragraph(l10n, {u"حقوق المستخدم", u"User Rights", u"Kullanıcı Hakları"},
                  {u"يمكنك طلب عرض بياناتك أو تعديلها أو حذفها. كما يمكنك إلغاء تفعيل حسابك في أي وقت بالتواصل معنا.",
                   u"You may request to view, edit, or delete your data. You may also deactivate your account at any time by contacting us.",
                   u"Verilerinizi görüntülemeyi, düzenlemeyi veya silmeyi talep edebilirsiniz. Ayrıca bizimle iletişime geçerek hesabınızı istediğiniz zaman devre dışı bırakabilirsiniz."}),
        paragraph(l10n, {u"التغييرات على سياسة الخصوصية", u"Changes to the Privacy Policy", u"Gizlilik Politikasındaki Değişiklikler"},
                  {u"قد نقوم بتحديث هذه السياسة من وقت لآخر. سيتم إعلامك عبر التطبيق أو البريد الإلكتروني.",
                   u"We may update this policy from time to time. You will be notified via the app or email.",
                   u"Bu politikayı zaman zaman güncelleyebiliriz. Uygulama veya e-posta yoluyla bilgilendirileceksiniz."}),
    };
}
