/*
 * Builds one legal text as a column of cards, an intro card and then one per section, all in the
 * constructor. The flag isPrivacy picks the title, the intro, the object name and the list of
 * sections; the layout is the same either way. infoPageBody supplies the content widget, its
 * column and the width forms, the cards are filled into that column, and setInfoPage then puts the
 * finished body into this widget.
 */
#include "views/settings/screens/privacy_policy_screen.h"

#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/utils/about_content.h"
#include "views/settings/widgets/desktop_container_style.h"
#include "views/settings/widgets/info_section_card.h"
#include "views/settings/widgets/settings_page_frame.h"

#include <QLabel>
#include <QVBoxLayout>

PrivacyPolicyScreen::PrivacyPolicyScreen(bool isPrivacy, bool inSettingsPane, QWidget *parent)
    : QWidget(parent), isPrivacy_(isPrivacy)
{
    setObjectName(isPrivacy ? QStringLiteral("/privacy_policy_screen") : QStringLiteral("/condationa_screen"));
    const QString title = isPrivacy ? tx(u"سياسة الخصوصية", u"Privacy Policy", u"Gizlilik Politikası")
                                    : tx(u"الشروط و الأحكام", u"Terms & Conditions", u"Şartlar ve Koşullar");
    // content, column and forms below are all taken from this one body, which goes to setInfoPage
    // at the end, so cards added to the column appear in that page.
    const InfoPageBody body = infoPageBody(title);
    QWidget *content = body.content;
    QVBoxLayout *column = body.column;
    WidthForms &forms = *body.forms;
    const QString intro =
        isPrivacy ? tx(u"تطبيق كافيلو يحترم خصوصيتك ويلتزم بحماية بياناتك. تهدف هذه السياسة إلى توضيح كيفية جمعنا للمعلومات، وكيف نستخدمها، وكيف نحافظ على سريّتها.",
                       u"Kavelo respects your privacy and is committed to protecting your data. This policy aims to clarify how we collect, use, and safeguard your information.",
                       u"Kavelo, gizliliğinize saygı duyar ve verilerinizi korumaya kendini adamıştır. Bu politika, bilgilerinizi nasıl topladığımızı, kullandığımızı ve koruduğumuzu açıklamayı amaçlar.")
                  : tx(u"يرجى قراءة هذه الشروط بعناية قبل استخدام التطبيق. باستخدامك لتطبيق كافيلو، فإنك توافق على الالتزام بها.",
                       u"Please read these terms carefully before using the app. By using Kavelo, you agree to comply with them.",
                       u"Lütfen uygulamayı kullanmadan önce bu şartları dikkatlice okuyun. Kavelo’i kullanarak bunlara uymayı kabul etmiş olursunuz.");
    // infoSectionCard returns the card and hands back its inner layout through the pointer; texts
    // go into that layout, and the card itself into the page column.
    QVBoxLayout *introColumn = nullptr;
    QWidget *introCard = infoSectionCard(content, &introColumn);
    QLabel *introText = infoText(forms, intro, 15, 13, 400, kInfoGrey, introCard);
    introText->setObjectName(QStringLiteral("legal_intro"));
    introColumn->addWidget(introText);
    column->addWidget(introCard);
    const AppLocalizations *l10n = &AppLocalizations::forActiveLanguage();
    for (const About &section : isPrivacy ? getPrivacyPolicyAbout(l10n) : getTermsConditionsAbout(l10n)) {
        QVBoxLayout *inner = nullptr;
        QWidget *card = infoSectionCard(content, &inner);
        QLabel *sectionTitle = infoText(forms, section.title, 17, 15, 600, QColor(), card);
        sectionTitle->setObjectName(QStringLiteral("legal_section_title"));
        inner->addWidget(sectionTitle);
        // A section may have no text; absent and empty text both add no label, so no blank row
        // follows the title.
        if (section.text && !section.text->isEmpty())
            inner->addWidget(infoText(forms, *section.text, 15, 13, 400, kInfoGrey, card));
        if (section.list && section.bulleted)
            for (const QString &bullet : *section.list) {
                // Trimming leaves exactly one space after the marker: "  data " becomes "▪ data".
                QLabel *line = infoText(forms, QStringLiteral("▪ ") + bullet.trimmed(), 15, 13, 400, kInfoGrey, card);
                line->setObjectName(QStringLiteral("legal_bullet"));
                inner->addWidget(line);
            }
        column->addWidget(card);
    }
    setInfoPage(this, title, inSettingsPane, body);
}
