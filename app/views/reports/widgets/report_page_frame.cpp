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
#include "views/sync/first_sync_gate.h"

#include <QChildEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The plain columns a page's body is made of (a widget of no kind of its own, which paints nothing
// but what a style gives every widget), and the columns those hold, as they come: each is laid out
// from the top. A list whose height changes with a search then repaints itself and what it
// uncovers, not the charts and cards above it, which did not move: a column is laid out at the
// height it had before its parent gives it the new one, and without room below its parts it would
// spread the difference over all of them and move every one, twice.
class TopAlignedColumns : public QObject {
public:
    explicit TopAlignedColumns(QWidget *body) : QObject(body), body_(body) {}

    void take(QWidget *column)
    {
        if (!plain(column) || column->property(kTaken).toBool())
            return;
        column->setAttribute(Qt::WA_StaticContents);
        column->setProperty(kTaken, true);
        // Height the column is given beyond what its parts ask for (it is laid out before its
        // parent gives it its new height) goes below them.
        auto *box = qobject_cast<QBoxLayout *>(column->layout());
        if (box && box->direction() == QBoxLayout::TopToBottom && column != body_ &&
            !(box->count() > 0 && box->itemAt(box->count() - 1)->spacerItem()))
            box->addStretch(1);
        column->installEventFilter(this);
        // The parts polished before the column came here.
        for (QObject *child : column->children())
            if (child->isWidgetType() && static_cast<QWidget *>(child)->testAttribute(Qt::WA_WState_Polished))
                take(static_cast<QWidget *>(child));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A part is of its own kind once polished; one added polished comes with its kind.
        const bool polished = event->type() == QEvent::ChildPolished;
        if (polished || event->type() == QEvent::ChildAdded) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType() && (polished || static_cast<QWidget *>(child)->testAttribute(Qt::WA_WState_Polished)))
                take(static_cast<QWidget *>(child));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr const char *kTaken = "kaveloTopAligned";

    QWidget *body_;

    static bool plain(const QWidget *w)
    {
        return w->metaObject() == &QWidget::staticMetaObject && !w->autoFillBackground() && w->styleSheet().isEmpty();
    }
};

} // namespace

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

namespace {
// The header's page and sub-page titles: the hub then the page, a page named as its hub once.
Header::Titles crumbTitles(const std::optional<QString> &hub, const std::optional<QString> &page)
{
    if (hub && page && *hub != *page)
        return {hub, page};
    return {hub ? hub : page, std::nullopt};
}
} // namespace

Header *ReportPageFrame::header(const std::optional<QString> &hub, const std::optional<QString> &page, QWidget *parent)
{
    const Header::Titles titles = crumbTitles(hub, page);
    return new Header(true, titles.first, titles.second, false, std::nullopt, false, false, parent);
}

Header *ReportPageFrame::followingHeader(std::function<std::optional<QString>()> hub, std::function<std::optional<QString>()> page,
                                         QWidget *parent)
{
    Header *bar = header(hub(), page(), parent);
    bar->setTitleSource([hub, page] { return crumbTitles(hub(), page()); });
    return bar;
}

void ReportPageFrame::retitle(const QString &title, const std::optional<QString> &section, const std::optional<QString> &sectionTitle)
{
    if (header_)
        header_->setTitleSource([titles = crumbTitles(sectionTitle, section)] { return titles; });
    if (title_)
        title_->setText(title);
    if (desktopLabel_)
        desktopLabel_->setTitle(title);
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
    // Laid out from the top, with the plain columns put in it: a change of height repaints only
    // what changed and what it uncovers.
    (new TopAlignedColumns(content))->take(content);
    body_ = new QVBoxLayout(content);
    const int inset = desktop_ ? 32 : 16;
    body_->setContentsMargins(inset, desktop_ ? 0 : 22, inset, 0);
    body_->setSpacing(args.spacing);
    if (desktop_) {
        // The shell's header needs the drawer's state; a page shown outside the shell goes without it.
        if (Registry::hasInstance() && Registry::instance().isRegistered<DrawerScreenController>()) {
            header_ = header(args.sectionTitle, args.section, this);
            outer->addWidget(header_);
        }
        if (args.desktopLabel) {
            desktopLabel_ = new CustomDesktopLabel(args.title, args.desktopLabelGap, content);
            body_->addWidget(desktopLabel_);
        }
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
    // Every figure of a report is read from the local data: while the first download is under way
    // the page says so above them.
    body_->addWidget(new FirstDownloadNotice(content));
    outer->addWidget(new DesktopLayout(new ReportScrollView(content)), 1);
}
