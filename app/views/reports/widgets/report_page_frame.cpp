#include "views/reports/widgets/report_page_frame.h"

#include "bindings/registry.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "core/routers/app_navigator.h"
#include "core/utils/responsive.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_layout.h"
#include "views/shell/desktop_layout.h"
#include "views/shell/header.h"
#include "views/shell/page_drawer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

void ReportPageFrame::replacePage(QWidget *host, QWidget *&current, QWidget *next)
{
    host->layout()->addWidget(next);
    if (current) {
        current->hide();
        current->setParent(nullptr);
        current->deleteLater();
    }
    current = next;
}

Header *ReportPageFrame::header(const std::optional<QString> &hub, const std::optional<QString> &page, QWidget *parent)
{
    if (hub && page && *hub != *page)
        return new Header(true, hub, page, false, std::nullopt, false, false, parent);
    return new Header(true, hub ? hub : page, std::nullopt, false, std::nullopt, false, false, parent);
}

bool ReportPageFrame::desktopWindow()
{
    if (DesktopPageScaffold::desktopForTests())
        return *DesktopPageScaffold::desktopForTests();
    QStackedWidget *stack = AppNavigator::stack();
    return stack ? Responsive::isDesktop(stack->window()->width()) : true;
}

bool ReportPageFrame::desktopFor(const QWidget *screen)
{
    if (DesktopPageScaffold::desktopForTests())
        return *DesktopPageScaffold::desktopForTests();
    if (screen->isVisible() || screen->window() != screen)
        return Responsive::isDesktop(screen);
    return desktopWindow();
}

ReportPageFrame::ReportPageFrame(Args args, QWidget *parent)
    : QWidget(parent), desktop_(args.desktop.value_or(desktopWindow()))
{
    setObjectName(QStringLiteral("ReportPageFrame"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("reportPageBody"));
    // Laid out from the top: a change of height repaints only what it uncovers.
    content->setAttribute(Qt::WA_StaticContents);
    body_ = new QVBoxLayout(content);
    const int inset = desktop_ ? 32 : 16;
    body_->setContentsMargins(inset, desktop_ ? 0 : 22, inset, 0);
    body_->setSpacing(args.spacing);
    if (desktop_) {
        // The shell's header needs the drawer's state; a page shown outside the shell goes without it.
        if (Registry::hasInstance() && Registry::instance().isRegistered<DrawerScreenController>())
            outer->addWidget(header(args.sectionTitle, args.section, this));
        if (args.desktopLabel)
            body_->addWidget(new CustomDesktopLabel(args.title, args.desktopLabelGap, content));
    } else {
        appBar_ = new QWidget(this);
        appBar_->setObjectName(args.narrowAppBar ? QStringLiteral("reportAppBar") : QStringLiteral("reportTitleRow"));
        auto *row = new QHBoxLayout(appBar_);
        row->setContentsMargins(8, 4, 16, 4);
        if (!args.narrowAppBar)
            row->addWidget(pageDrawerButton(appBar_));
        if (args.narrowAppBar) {
            back_ = new QToolButton(appBar_);
            back_->setObjectName(QStringLiteral("reportAppBarBack"));
            back_->setAutoRaise(true);
            back_->setMinimumSize(44, 44);
            back_->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
            connect(back_, &QToolButton::clicked, this, [] { AppNavigator::pop(); });
            row->addWidget(back_);
        }
        title_ = new QLabel(args.title, appBar_);
        title_->setObjectName(QStringLiteral("reportPageTitle"));
        QFont f = title_->font();
        f.setPixelSize(20);
        f.setBold(true);
        title_->setFont(f);
        row->addWidget(title_, 1, args.narrowAppBar ? Qt::AlignCenter : Qt::AlignLeading | Qt::AlignVCenter);
        // The drawer's button balances the back button, so that the title stays centred.
        if (args.narrowAppBar)
            row->addWidget(pageDrawerButton(appBar_));
        outer->addWidget(appBar_);
    }
    outer->addWidget(new DesktopLayout(new ReportScrollView(content)), 1);
}
