/*
 * Shows the languages as choice rows under a heading. A tap on a row only asks LanguageController
 * to change the language; the rows themselves are redrawn later, when the controller's
 * localeChanged signal or Qt's LanguageChange event leads to render. render drops the old rows and
 * builds new ones, with the selection worked out from the current language code. Without a
 * registered controller the page still shows the active language, but a tap does nothing.
 */
#include "views/settings/screens/languages_screen.h"

#include "bindings/registry.h"
#include "controllers/language/language_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/widgets/custom_list_tile.h"
#include "views/settings/widgets/custom_reason_delete.h"
#include "views/settings/widgets/desktop_container_style.h"
#include "views/settings/widgets/settings_page_frame.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// label holds UTF-8, since "Türkçe" has letters outside ASCII; the other strings are plain ASCII
// and are read as Latin-1.
struct LanguageOption {
    const char *label;
    const char *flag;
    const char *value;
    const char *code;
};
// Each value has to agree with what selectedOption returns for the code beside it, or the wrong
// row is marked as selected.
const LanguageOption kOptions[] = {
    {"Arabic", "palestine", "1", "ar"},
    {"English", "England", "2", "en"},
    {"Türkçe", "turkey", "3", "tr"},
};

// Asks the controller first and falls back to the active language, so the page can also be drawn
// where no controller is registered.
QString currentCode()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<LanguageController>())
        return languageCode(activeLanguage());
    return Registry::instance().get<LanguageController>().locale();
}

} // namespace

QString LanguagesScreen::selectedOption(const QString &code)
{
    if (code == QLatin1String("en"))
        return QStringLiteral("2");
    if (code == QLatin1String("tr"))
        return QStringLiteral("3");
    // Arabic is the fallback: "ar", an empty code and an unknown one such as "fr" all give "1".
    return QStringLiteral("1");
}

LanguagesScreen::LanguagesScreen(bool inSettingsPane, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("/all_languages_screen"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(0);
    forms_ = &settingsForms(content);
    forms_->margins(column, QMargins(), QMargins(16, 16, 16, 0));
    heading_ = new CustomListTile(QString(), nullptr, QColor(), 16, 700, content);
    heading_->setObjectName(QStringLiteral("languages_heading"));
    column->addWidget(heading_);
    // The heading's wording depends on the width as well as the language, so it is set again when
    // the form reports a change.
    forms_->pixelSize(heading_->titleLabel(), 20, 16).onChange([this](bool) { renderHeading(); });
    forms_->gap(column, 48, 16);
    // The rows have a layout of their own, so render can replace them while the heading stays
    // above and the stretch below.
    list_ = new QVBoxLayout;
    list_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(list_);
    column->addStretch(1);
    SettingsPageFrame::Args args;
    args.title = tx(u"اللغات", u"Languages", u"Diller");
    args.inSettingsPane = inSettingsPane;
    setSettingsPage(this, args, content);
    if (Registry::hasInstance() && Registry::instance().isRegistered<LanguageController>())
        connect(&Registry::instance().get<LanguageController>(), &LanguageController::localeChanged, this,
                [this](const QString &) { render(); });
    render();
}

void LanguagesScreen::renderHeading()
{
    heading_->titleLabel()->setText(forms_->desktop() ? tx(u"اللغات", u"Languages", u"Diller")
                                                      : tx(u"اختيار اللغة", u"Select Language", u"Dil Seç"));
}

void LanguagesScreen::render()
{
    renderHeading();
    // A row may be the one whose tap led here: it goes at the next turn.
    for (CustomReasonDelete *old : std::as_const(options_)) {
        // deleteLater acts only once control is back in the event loop, so without hide the old
        // rows would show beside the new ones until then.
        old->hide();
        old->deleteLater();
    }
    options_.clear();
    const QString selected = selectedOption(currentCode());
    for (const LanguageOption &option : kOptions) {
        CustomReasonDelete::Args args;
        args.label = QString::fromUtf8(option.label);
        args.fontSize = 16;
        args.icon = QString::fromLatin1(option.flag);
        args.value = QString::fromLatin1(option.value);
        args.groupValue = selected;
        const QString code = QString::fromLatin1(option.code);
        // The lambda holds only the code and looks the controller up at the tap, so it depends on
        // neither the page nor the row.
        args.onChanged = [code](const QVariant &) {
            if (Registry::hasInstance() && Registry::instance().isRegistered<LanguageController>())
                startDetached(Registry::instance().get<LanguageController>().changeLanguage(code));
        };
        // The parent widget is known only because the constructor has already added list_ to the
        // content's column.
        auto *row = new CustomReasonDelete(args, list_->parentWidget());
        row->setObjectName(QStringLiteral("language_option_") + code);
        list_->addWidget(row);
        options_ << row;
    }
}

void LanguagesScreen::changeEvent(QEvent *event)
{
    // Before the constructor has created the heading there is nothing to redraw.
    if (event->type() == QEvent::LanguageChange && heading_)
        render();
    QWidget::changeEvent(event);
}
