#include "views/settings/widgets/settings_page_frame.h"

#include "core/localization/app_language.h"
#include "core/localization/follow_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "views/ads/screens/desktop_shell.h"
#include "views/ads/screens/drawer_items.h"
#include "views/settings/widgets/desktop_container_style.h"
#include "views/settings/widgets/settings_bottom_actions.h"
#include "views/shell/header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

std::optional<bool> &SettingsPageFrame::desktopForTests()
{
    static std::optional<bool> value;
    return value;
}

bool SettingsPageFrame::isDesktop(const QWidget *context)
{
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

QWidget *settingsTopBand(const QString &pageTitle, QWidget *parent)
{
    auto *band = new QWidget(parent);
    band->setObjectName(QStringLiteral("settings_top_band"));
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(0, 0, 0, 0);
    auto *logo = new QLabel(band);
    logo->setObjectName(QStringLiteral("settings_logo"));
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/images/kavelo_logo.png"))
                        .scaled(300, 90, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    row->addWidget(logo, 3);
    row->addWidget(new Header(true, pageTitle, std::nullopt, true,
                              tx(u"الحساب الشخصي", u"Personal Account", u"Kişisel Hesap"), false, false, band),
                   10);
    return band;
}

SettingsPageFrame::SettingsPageFrame(Args args, QWidget *content, QWidget *parent)
    : QWidget(parent), content_(content), bottomActions_(args.bottomActions), title_(args.title), crumbTitle_(args.crumbTitle)
{
    setObjectName(QStringLiteral("settings_page_frame"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (bareInPane(args.inSettingsPane, parent)) {
        column->addWidget(content, 1);
        return;
    }
    framed_ = true;
    if (isDesktop(parent)) {
        band_ = settingsTopBand(crumbTitle_.value_or(title_), this);
        column->addWidget(band_);
        column->addSpacing(88);
        row_ = new QHBoxLayout;
        row_->setContentsMargins(0, 0, 0, 0);
        menu_ = settingsMenu(bottomActions_, false, this);
        row_->addWidget(menu_, 3);
        row_->addWidget(content, 10);
        column->addLayout(row_, 1);
        return;
    }
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("settings_app_bar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 8, 8);
    if (args.back) {
        back_ = new QToolButton(bar);
        back_->setObjectName(QStringLiteral("settings_back"));
        back_->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
        back_->setAutoRaise(true);
        connect(back_, &QToolButton::clicked, this, [] { AppNavigator::pop(); });
        barRow->addWidget(back_);
    }
    barTitle_ = new QLabel(title_, bar);
    barTitle_->setObjectName(QStringLiteral("settings_app_bar_title"));
    QFont f = barTitle_->font();
    f.setPixelSize(18);
    f.setBold(true);
    barTitle_->setFont(f);
    barRow->addWidget(barTitle_, 1);
    column->addWidget(bar);
    column->addWidget(content, 1);
}

void SettingsPageFrame::retitle(const QString &title, std::optional<QString> crumbTitle)
{
    if (title == title_ && crumbTitle == crumbTitle_)
        return;
    title_ = title;
    crumbTitle_ = std::move(crumbTitle);
    if (barTitle_)
        barTitle_->setText(title_);
    if (!band_)
        return;
    QTimer::singleShot(0, this, [this] {
        QWidget *band = settingsTopBand(crumbTitle_.value_or(title_), this);
        layout()->replaceWidget(band_, band);
        band_->hide();
        band_->deleteLater();
        band_ = band;
        QWidget *menu = settingsMenu(bottomActions_, false, this);
        row_->replaceWidget(menu_, menu);
        menu_->hide();
        menu_->deleteLater();
        menu_ = menu;
    });
}

void SettingsPageFrame::changeEvent(QEvent *event)
{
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
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new SettingsPageFrame(std::move(args), scrolledSettingsContent(content), page);
    layout->addWidget(frame);
    return frame;
}

SettingsPageFrame *setSettingsPage(QWidget *page, SettingsPageFrame::Args args, QWidget *content, LiveText title,
                                   std::optional<LiveText> crumbTitle)
{
    args.title = title.text();
    args.crumbTitle = crumbTitle ? std::optional<QString>(crumbTitle->text()) : std::nullopt;
    SettingsPageFrame *frame = setSettingsPage(page, std::move(args), content);
    followLanguage(frame, [frame, title, crumbTitle] {
        frame->retitle(title.text(), crumbTitle ? std::optional<QString>(crumbTitle->text()) : std::nullopt);
    });
    return frame;
}
