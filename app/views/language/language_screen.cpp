/*
 * Builds the language page and keeps its texts in step with the active language. The constructor
 * lays the widgets out once without texts; rebuild() then fills them in, and runs again on each
 * signal of the controller or of the language observable. A pick in the drop-down goes to
 * choose(), which records the code and starts the controller's change in the background, so new
 * texts arrive through those signals and not from choose() itself. align() stands apart from
 * rebuild() because a resize can change its outcome too.
 */
#include "views/language/language_screen.h"

#include "core/styles/theme_manager.h"
#include "bindings/registry.h"
#include "controllers/language/language_controller.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/dark_mode.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_button.h"
#include "views/ads/screens/redirect_to_dashboard_screen.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

LanguageScreen::LanguageScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LanguageScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(16);
    column->addStretch(1);
    auto *logo = new QLabel(content);
    logo->setObjectName(QStringLiteral("language_logo"));
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/images/kavelo_logo.png")).scaledToHeight(100, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo);
    title_ = new QLabel(content);
    title_->setObjectName(QStringLiteral("language_title"));
    QFont bold = title_->font();
    bold.setBold(true);
    bold = ThemeManager::scaled(bold, 1.5);
    title_->setFont(bold);
    column->addWidget(title_);
    subtitle_ = new QLabel(content);
    subtitle_->setObjectName(QStringLiteral("language_subtitle"));
    subtitle_->setWordWrap(false); // two lines of its own
    column->addWidget(subtitle_);
    dropdown_ = new QComboBox(content);
    dropdown_->setObjectName(QStringLiteral("language_dropdown"));
    column->addWidget(dropdown_);
    CustomButton::Args args;
    args.fullWidth = true;
    // The next screen is created on the tap, not with this page, so each tap pushes a fresh one.
    // Going on does not depend on picked_: the user may keep the current language.
    args.onTap = [] { AppNavigator::push(QStringLiteral("RedirectToDashboardScreen"), new RedirectToDashboardScreen()); };
    continue_ = new CustomButton(args, content);
    continue_->setObjectName(QStringLiteral("language_continue"));
    column->addWidget(continue_);
    column->addStretch(1);
    scroll->setWidget(content);

    // QComboBox emits activated for a choice made by the user, even of the entry already selected.
    // currentIndexChanged would also fire while rebuild() empties and refills the list, and would
    // start a language change from there.
    connect(dropdown_, &QComboBox::activated, this, [this](int index) {
        if (!rebuilding_)
            choose(dropdown_->itemData(index).toString());
    });
    LanguageController &language = Registry::instance().get<LanguageController>();
    // With this page as the context object, both connections end when it is destroyed, even if the
    // controller and the observable live on.
    connect(&language, &LanguageController::localeChanged, this, [this] { rebuild(); });
    connect(&activeLanguageObs(), &ObservableBase::changed, this, [this] { rebuild(); });
    rebuild();
}

void LanguageScreen::rebuild()
{
    rebuilding_ = true;
    align();
    title_->setText(tx(u"اختر لغتك", u"Choose your language", u"Dil seçin"));
    subtitle_->setText(tx(u"نحن هنا لنجعل تجربتك أسهل.\nاختر اللغة التي تفضّلها لعرض المحتوى بالطريقة التي تناسبك.",
                          u"We are here to make your experience easier.\nChoose your preferred language to display content in a way that suits you.",
                          u"Deneyiminizi kolaylaştırmak için buradayız.\nİçeriği size uygun şekilde görüntülemek için tercih ettiğiniz dili seçin."));
    // The size hints depend on the text, so they are read only after setText(); each language
    // replaces the minimum heights left by the one before.
    title_->setMinimumHeight(title_->sizeHint().height());
    subtitle_->setMinimumHeight(subtitle_->sizeHint().height());
    dropdown_->clear();
    dropdown_->setPlaceholderText(tx(u"اختيار اللغة", u"Select Language", u"Dil Seç"));
    dropdown_->addItem(tx(u"العربية", u"العربية", u"Arapça"), QStringLiteral("ar"));
    dropdown_->addItem(tx(u"الإنجليزية", u"English", u"İngilizce"), QStringLiteral("en"));
    dropdown_->addItem(tx(u"اللغة التركية", u"Turkish", u"Türkçe"), QStringLiteral("tr"));
    const QString current = Registry::instance().get<LanguageController>().locale();
    // clear() dropped the selection, so it is restored by the stored code, since the labels differ
    // by language. A locale other than ar, en or tr gives -1 from findData(), which selects
    // nothing and leaves the placeholder visible.
    dropdown_->setCurrentIndex(dropdown_->findData(current));
    dropdown_->setStyleSheet(isDarkMode() ? QStringLiteral("QComboBox{background:#1F252F;color:white;}") : QString());
    continue_->setText(tx(u"استمر", u"Continue", u"Devam et"));
    rebuilding_ = false;
}

void LanguageScreen::align()
{
    // AlignLeading follows the layout direction: the left edge in a left-to-right layout, the
    // right edge in a right-to-left one.
    const Qt::Alignment alignment = Responsive::isDesktop(this) ? Qt::AlignHCenter : Qt::AlignLeading;
    title_->setAlignment(alignment);
    subtitle_->setAlignment(alignment);
}

void LanguageScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    align();
}

void LanguageScreen::choose(const QString &code)
{
    // Set before the change starts, so picked() already gives the choice while the detached task
    // is running.
    picked_ = code;
    qDebug().noquote() << tx(u"تم اختيار اللغة", u"Language selected", u"Seçilen dil") + QStringLiteral(": ") + code;
    startDetached(Registry::instance().get<LanguageController>().changeLanguage(code), this);
}
