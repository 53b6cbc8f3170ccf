/*
 * Builds the about page in one pass: a card for each section of the about list, then a centred
 * version line, all placed in the shared info page body.
 */
#include "views/settings/screens/about_app_screen.h"

#include "core/config/version_config.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/utils/about_content.h"
#include "views/settings/widgets/desktop_container_style.h"
#include "views/settings/widgets/info_section_card.h"
#include "views/settings/widgets/settings_page_frame.h"

#include <QLabel>
#include <QVBoxLayout>

AboutAppScreen::AboutAppScreen(bool inSettingsPane, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("/about_app_screen"));
    const QString title = tx(u"عن تطبيق كافيلو", u"About Kavelo App", u"Kavelo Uygulaması Hakkında");
    const InfoPageBody body = infoPageBody(title);
    QWidget *content = body.content;
    QVBoxLayout *column = body.column;
    WidthForms &forms = *body.forms;
    // The section texts are taken in the language that is active while the constructor runs.
    for (const About &section : getAboutList(&AppLocalizations::forActiveLanguage())) {
        // infoSectionCard() hands back the card's inner layout through this pointer, and the texts
        // are added there.
        QVBoxLayout *inner = nullptr;
        QWidget *card = infoSectionCard(content, &inner);
        inner->addWidget(infoText(forms, section.title, 18, 16, 700, QColor(), card));
        // The text is optional; a section without one shows its title alone.
        if (section.text)
            inner->addWidget(infoText(forms, *section.text, 15, 13, 400, kInfoGrey, card));
        column->addWidget(card);
    }
    auto *version = infoText(VersionConfig::label(), 11, 400, QColor::fromRgba(0xFF555555), content);
    version->setObjectName(QStringLiteral("about_version"));
    version->setAlignment(Qt::AlignCenter);
    column->addWidget(version);
    setInfoPage(this, title, inSettingsPane, body);
}

