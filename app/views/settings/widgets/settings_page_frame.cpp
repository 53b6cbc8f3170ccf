#include "views/settings/widgets/settings_page_frame.h"

#include "core/localization/app_language.h"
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
#include <QStackedWidget>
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

SettingsPageFrame::SettingsPageFrame(Args args, QWidget *content, QWidget *parent) : QWidget(parent), content_(content)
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
        column->addWidget(settingsTopBand(args.crumbTitle.value_or(args.title), this));
        column->addSpacing(88);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(settingsMenu(args.bottomActions, false, this), 3);
        row->addWidget(content, 10);
        column->addLayout(row, 1);
        return;
    }
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("settings_app_bar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 8, 8);
    if (args.back) {
        auto *back = new QToolButton(bar);
        back->setObjectName(QStringLiteral("settings_back"));
        back->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
        back->setAutoRaise(true);
        connect(back, &QToolButton::clicked, this, [] { AppNavigator::pop(); });
        barRow->addWidget(back);
    }
    auto *title = new QLabel(args.title, bar);
    title->setObjectName(QStringLiteral("settings_app_bar_title"));
    QFont f = title->font();
    f.setPixelSize(18);
    f.setBold(true);
    title->setFont(f);
    barRow->addWidget(title, 1);
    column->addWidget(bar);
    column->addWidget(content, 1);
}

void settingsSnack(QWidget *context, AppSnackBarType type, const QString &title, std::optional<QString> message)
{
    startDetached(AppSnackBar::show(context, title, type, std::move(message)));
}

void setSettingsPage(QWidget *page, SettingsPageFrame::Args args, QWidget *content)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsPageFrame(std::move(args), scrolledSettingsContent(content), page));
}
