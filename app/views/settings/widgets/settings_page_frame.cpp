/*
 * Places a settings page either bare inside the settings pane or in a frame of its own: band, menu
 * and spinner on desktop, an app bar otherwise. arrange() builds that frame and rebuilds it when
 * the width class changes, moving the same content widget across so that its state survives.
 * Pointers to parts the current form lacks are null, and the other methods test them before use.
 * setSettingsPage() is the way in for pages: it wraps the content in its scrolled card, creates
 * the frame and, given LiveText titles, keeps them in the active language.
 */
#include "views/settings/widgets/settings_page_frame.h"

#include "bindings/registry.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/localization/follow_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/utils/width_class_watch.h"
#include "core/widgets/custom_loading_widget.h"
#include "services/auth/auth_service.h"
#include "views/ads/screens/desktop_shell.h"
#include "views/ads/screens/drawer_items.h"
#include "views/settings/widgets/desktop_container_style.h"
#include "views/settings/widgets/settings_bottom_actions.h"
#include "views/shell/header.h"
#include "views/shell/page_drawer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

std::optional<bool> &SettingsPageFrame::desktopForTests()
{
    // One value for the whole process, returned by reference so that it can be set and cleared;
    // while it is empty the real width decides.
    static std::optional<bool> value;
    return value;
}

bool SettingsPageFrame::isDesktop(const QWidget *context)
{
    // The fixed value wins, then a visible context is measured. A widget not shown yet has no
    // reliable size, so the navigator's window stands in for it, and with neither the answer is
    // desktop.
    if (desktopForTests())
        return *desktopForTests();
    if (context && context->isVisible())
        return Responsive::isDesktop(context);
    if (AppNavigator::stack())
        return Responsive::isDesktop(AppNavigator::stack()->window()->width());
    return true;
}

QWidget *settingsMenu(bool bottomActions, bool hosted, QWidget *parent)
{
    QWidget *bottom = bottomActions ? new SettingsBottomActions() : nullptr;
    auto *drawer = new AppDrawer(false, std::nullopt, drawerSettingsList(), hosted, bottom, parent);
    return drawer;
}

QString currentPharmacyLogoUrl()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return {};
    const std::optional<Roles> role = Registry::instance().get<AuthService>().getCurrentRole();
    const QString logo = role && role->organization ? role->organization->logo.value_or(QString()).trimmed() : QString();
    // A logo stored as the word "null" counts as none, after trimming and in any letter case: "
    // NULL " gives an empty string. settingsBandLogo() then shows the application's logo.
    return logo.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 ? QString() : logo;
}

QWidget *settingsBandLogo(const QString &pharmacyLogoUrl, QWidget *parent)
{
    if (pharmacyLogoUrl.isEmpty()) {
        auto *appLogo = new QLabel(parent);
        appLogo->setObjectName(QStringLiteral("settings_logo"));
        // Fits the picture into 300 × 90 without distortion: one of 600 × 300 becomes 180 × 90.
        appLogo->setPixmap(QPixmap(QStringLiteral(":/assets/images/kavelo_logo.png"))
                               .scaled(300, 90, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        appLogo->setAlignment(Qt::AlignCenter);
        return appLogo;
    }
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("pharmacy_band_logo"));
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    NetworkPicture::Look look;
    look.circle = true;
    look.mode = Qt::KeepAspectRatio;
    look.loadingTint = QColor::fromRgba(0xFFE5E7EB);
    // The picture comes through the shared loader: loaded once, then from its caches.
    auto *picture = new NetworkPicture(pharmacyLogoUrl, look, box);
    picture->setObjectName(QStringLiteral("pharmacy_band_logo_picture"));
    picture->setFixedSize(90, 90);
    line->addWidget(picture, 0, Qt::AlignCenter);
    return box;
}

QWidget *settingsTopBand(const QString &pageTitle, QWidget *parent, QWidget *logo)
{
    auto *band = new QWidget(parent);
    band->setObjectName(QStringLiteral("settings_top_band"));
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(0, 0, 0, 0);
    // A logo given by the caller takes precedence; either way the band becomes its parent below.
    if (!logo)
        logo = settingsBandLogo(currentPharmacyLogoUrl());
    logo->setParent(band);
    // The shares of 3 and 10 are those arrange() gives to the menu and the page beneath.
    row->addWidget(logo, 3);
    row->addWidget(new Header(true, pageTitle, std::nullopt, true,
                              tx(u"الحساب الشخصي", u"Personal Account", u"Kişisel Hesap"), false, false, band),
                   10);
    return band;
}

SettingsPageFrame::SettingsPageFrame(Args args, QWidget *content, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), content_(content)
{
    setObjectName(QStringLiteral("settings_page_frame"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // In the pane the surrounding screen already has a band and a menu. No frame parts or width
    // watch are made, so setLoading() only stores its value.
    if (bareInPane(args_.inSettingsPane, parent)) {
        column->addWidget(content, 1);
        return;
    }
    framed_ = true;
    // The parent is measured because the frame itself is not visible yet. arrange() also sets
    // desktop_, which the width watch below takes as its starting point.
    arrange(isDesktop(parent));
    // Tests that fix the width class keep the frame they asked for.
    if (args_.followWidth && !desktopForTests())
        new WidthClassWatch(this, desktop_, [this](bool desktop) { arrange(desktop); });
}

QWidget *SettingsPageFrame::makeBand()
{
    // The logo function is called again for each band, since the previous logo is freed together
    // with its band. Without one, settingsTopBand() looks up the current pharmacy's logo.
    return settingsTopBand(args_.crumbTitle.value_or(args_.title), nullptr, args_.bandLogo ? args_.bandLogo(nullptr) : nullptr);
}

void SettingsPageFrame::arrange(bool desktop)
{
    desktop_ = desktop;
    WidthForms::setAll(content_, desktop);
    // The content moves into the new frame; the old one leaves the tree now and is freed later (a tap
    // inside it may be running). The field being typed in keeps the focus, so that no key goes astray.
    QPointer<QWidget> focused = QApplication::focusWidget();
    // Focus outside the content is left alone, so that rebuilding the frame does not pull it away
    // from another part of the window.
    if (focused && !content_->isAncestorOf(focused))
        focused = nullptr;
    // The content must leave the old chrome first, or it would be deleted along with it. setParent
    // also hides it, which is why showContent() shows it again.
    content_->setParent(this);
    if (chrome_) {
        chrome_->hide();
        chrome_->setParent(nullptr);
        chrome_->deleteLater();
    }
    // These pointed into the chrome just given up. Those that the new form does not create have to
    // stay null for the tests in the other methods.
    band_ = menu_ = menuRow_ = spinner_ = nullptr;
    row_ = nullptr;
    barTitle_ = nullptr;
    back_ = nullptr;
    chrome_ = new QWidget(this);
    chrome_->setObjectName(QStringLiteral("settings_frame_chrome"));
    // The cast holds because the constructor installs a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->addWidget(chrome_, 1);
    auto *column = new QVBoxLayout(chrome_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (desktop) {
        band_ = makeBand();
        band_->setParent(chrome_);
        column->addWidget(band_);
        // The menu and the page follow the band at once, where the settings screen places them, so
        // that a page sits at the same height whichever way it was opened.
        menuRow_ = new QWidget(chrome_);
        row_ = new QHBoxLayout(menuRow_);
        row_->setContentsMargins(0, 0, 0, 0);
        menu_ = settingsMenu(args_.bottomActions, false, menuRow_);
        row_->addWidget(menu_, 3);
        row_->addWidget(content_, 10);
        column->addWidget(menuRow_, 1);
        spinner_ = new CustomLoadingWidget(40, QColor(), chrome_);
        spinner_->setObjectName(QStringLiteral("settings_frame_loading"));
        column->addWidget(spinner_, 1, Qt::AlignCenter);
        // Carries a loading state set earlier over to the new parts: the spinner is shown, or the
        // band and the menu row, never both.
        applyLoading();
        showContent(focused);
        return;
    }
    auto *bar = new QWidget(chrome_);
    bar->setObjectName(QStringLiteral("settings_app_bar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 8, 8);
    if (args_.back) {
        back_ = new QToolButton(bar);
        back_->setObjectName(QStringLiteral("settings_back"));
        // The arrow points to the start side of the line; changeEvent() turns it when the layout
        // direction changes later.
        back_->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
        back_->setAutoRaise(true);
        connect(back_, &QToolButton::clicked, this, [] { AppNavigator::pop(); });
        barRow->addWidget(back_);
    }
    barTitle_ = new QLabel(args_.title, bar);
    barTitle_->setObjectName(QStringLiteral("settings_app_bar_title"));
    QFont f = barTitle_->font();
    f.setPixelSize(18);
    f.setBold(true);
    barTitle_->setFont(f);
    barRow->addWidget(barTitle_, 1);
    if (args_.drawer)
        barRow->addWidget(pageDrawerButton(bar));
    column->addWidget(bar);
    column->addWidget(content_, 1);
    showContent(focused);
}

void SettingsPageFrame::showContent(QWidget *focused)
{
    // Shown now rather than at the layout's next turn, so that the field typed in takes the focus again
    // before the next key arrives.
    content_->show();
    // While the frame is still hidden the chrome is left to appear together with it.
    if (isVisible())
        chrome_->show();
    if (focused && focused->isVisible())
        focused->setFocus(Qt::OtherFocusReason);
}

void SettingsPageFrame::setLoading(bool loading)
{
    loading_ = loading;
    applyLoading();
}

void SettingsPageFrame::applyLoading()
{
    // The narrow form has no spinner, so loading changes nothing there. Band and menu row are
    // created together with the spinner and need no test of their own.
    if (!spinner_)
        return;
    spinner_->setVisible(loading_);
    for (QWidget *part : {band_, menuRow_})
        part->setVisible(!loading_);
}

// False in the narrow form even while loading_ is set, because nothing is shown for it there.
bool SettingsPageFrame::loadingShown() const { return spinner_ && loading_; }

void SettingsPageFrame::refreshBand()
{
    if (!band_)
        return;
    QWidget *band = makeBand();
    band->setParent(chrome_);
    // replaceWidget returns the old layout item, which the caller has to delete. The old band
    // itself is still a child of the chrome, so it is hidden and freed separately.
    delete chrome_->layout()->replaceWidget(band_, band);
    band_->hide();
    band_->deleteLater();
    band_ = band;
    // Gives the new band the current loading state; otherwise it could appear beside the spinner.
    applyLoading();
}

void SettingsPageFrame::retitle(const QString &title, std::optional<QString> crumbTitle)
{
    // Unchanged titles cost nothing, which spares the band and the menu a rebuild.
    if (title == args_.title && crumbTitle == args_.crumbTitle)
        return;
    args_.title = title;
    args_.crumbTitle = std::move(crumbTitle);
    if (barTitle_)
        barTitle_->setText(args_.title);
    if (!band_)
        return;
    // The exchange waits for the next turn of the event loop. By then the window may have become
    // narrow, so the pointers are tested again; arrange() has in that case already used the new
    // title. With the frame as context, the timer does nothing once the frame is destroyed.
    QTimer::singleShot(0, this, [this] {
        if (!band_ || !row_)
            return;
        refreshBand();
        QWidget *menu = settingsMenu(args_.bottomActions, false, menuRow_);
        // The new menu takes over the old one's place in the row together with its share of 3.
        delete row_->replaceWidget(menu_, menu);
        menu_->hide();
        menu_->deleteLater();
        menu_ = menu;
    });
}

void SettingsPageFrame::changeEvent(QEvent *event)
{
    // On desktop there is no back button to turn.
    if (event->type() == QEvent::LayoutDirectionChange && back_)
        back_->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
    QWidget::changeEvent(event);
}

void settingsSnack(QWidget *context, AppSnackBarType type, const QString &title, std::optional<QString> message)
{
    startDetached(AppSnackBar::show(context, title, type, std::move(message)));
}

SettingsPageFrame *setSettingsPage(QWidget *page, SettingsPageFrame::Args args, QWidget *content)
{
    // The page must not have a layout yet, since Qt refuses a second one.
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new SettingsPageFrame(std::move(args), scrolledSettingsContent(content), page);
    layout->addWidget(frame);
    return frame;
}

SettingsPageFrame *setSettingsPage(QWidget *page, SettingsPageFrame::Args args, QWidget *content, LiveText title,
                                   std::optional<LiveText> crumbTitle)
{
    // Both titles in args are overwritten by the live ones, so that the frame is built in the
    // active language from the start.
    args.title = title.text();
    args.crumbTitle = crumbTitle ? std::optional<QString>(crumbTitle->text()) : std::nullopt;
    SettingsPageFrame *frame = setSettingsPage(page, std::move(args), content);
    // On a language switch retitle() compares the new texts with the stored ones and rebuilds only
    // if they differ. The frame is the context, so the callback is tied to it.
    followLanguage(frame, [frame, title, crumbTitle] {
        frame->retitle(title.text(), crumbTitle ? std::optional<QString>(crumbTitle->text()) : std::nullopt);
    });
    return frame;
}
