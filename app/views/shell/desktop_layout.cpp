/*
 * Holds the building blocks of desktop pages: a plain wrapper round the content, a two-column body
 * and a page scaffold with header, title, actions and floating button. The two-column widget and
 * the scaffold choose their form in the constructor, from the wide flag or from desktopNow(), and
 * do not change it later. The widgets handed in are placed in layouts, except the floating button,
 * which the scaffold positions itself at every resize. Where no width can be measured, the
 * scaffold takes the desktop form.
 */
#include "views/shell/desktop_layout.h"

#include <algorithm>

#include "core/routers/app_navigator.h"
#include "core/utils/responsive.h"
#include "views/shell/header.h"
#include "views/ads/screens/desktop_shell.h"
#include "views/shell/page_drawer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

DesktopLayout::DesktopLayout(QWidget *content, QWidget *parent) : QWidget(parent), content_(content)
{
    setObjectName(QStringLiteral("DesktopLayout"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content)
        layout->addWidget(content);
    // Needs the layout made above, since arrange() uses layout() without a check.
    arrange();
}

// wrapped_ depends on where the widget stands, which may have changed since it was built, so it is
// worked out again before each showing.
void DesktopLayout::showEvent(QShowEvent *event)
{
    arrange();
    QWidget::showEvent(event);
}

void DesktopLayout::arrange()
{
    // The desktop has no system insets: the safe area is the page itself; outside the shell the
    // content keeps the whole width.
    wrapped_ = !DesktopShellScope::of(this);
    layout()->setContentsMargins(0, 0, 0, 0);
}

DesktopTwoColumn::DesktopTwoColumn(bool wide, QWidget *startColumn, QWidget *endColumn, int startFlex, int endFlex, bool scroll,
                                   QScrollArea *startScroll, QScrollArea *endScroll, QWidget *footer, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DesktopTwoColumn"));
    // The narrow form is a single column with the footer between the two parts. The flex values
    // and the scroll areas play no part in it, so scrolling is left to whatever holds this widget.
    if (!wide) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(startColumn);
        if (footer)
            column->addWidget(footer);
        column->addWidget(endColumn);
        return;
    }
    auto *row = new QBoxLayout(QBoxLayout::LeftToRight, this);
    row->setContentsMargins(0, 0, 0, 0);
    // Without scrolling both columns keep their own height and are aligned to the top. The footer
    // has no place in this form: it is hidden and not added to the row.
    if (!scroll) {
        row->addWidget(startColumn, startFlex, Qt::AlignTop);
        row->addWidget(endColumn, endFlex, Qt::AlignTop);
        if (footer)
            footer->hide();
        return;
    }
    // Uses the caller's scroll area where there is one, so that the caller can go on working with
    // it, and makes one otherwise. The area takes ownership of the column put into it.
    auto scrolled = [this](QScrollArea *area, QWidget *content) {
        if (!area)
            area = new QScrollArea(this);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(content);
        return area;
    };
    auto *start = new QWidget(this);
    start->setObjectName(QStringLiteral("two_column_start"));
    auto *startLayout = new QVBoxLayout(start);
    startLayout->setContentsMargins(0, 0, 0, 0);
    // The footer sits below the scroll area and not in it, so it stays in view while the start
    // column scrolls.
    startLayout->addWidget(scrolled(startScroll, startColumn), 1);
    if (footer)
        startLayout->addWidget(footer);
    row->addWidget(start, startFlex);
    QScrollArea *end = scrolled(endScroll, endColumn);
    end->setObjectName(QStringLiteral("two_column_end"));
    // The flex values share out the width: 3 and 1 give about 600 and 200 of 800, as long as
    // neither column needs more as its minimum.
    row->addWidget(end, endFlex);
}

// One value for the whole program, returned by reference so that it can be set and emptied again.
// While it holds a value, desktopNow() measures nothing.
std::optional<bool> &DesktopPageScaffold::desktopForTests()
{
    static std::optional<bool> d;
    return d;
}

// Measures the navigator's window and not the page, which during its construction has no useful
// width yet. Without a navigator the answer is desktop.
bool DesktopPageScaffold::desktopNow()
{
    if (desktopForTests())
        return *desktopForTests();
    return AppNavigator::stack() ? Responsive::isDesktop(AppNavigator::stack()->window()->width()) : true;
}

namespace {
// The floating button's distance from the page's bottom and end edges, and its size.
constexpr int kFloatingMargin = 16;
// The hint widened to at least 56 by 48, each side by itself: a hint of 40 by 60 becomes 56 by 60.
QSize floatingSize(const QWidget *button) { return button->sizeHint().expandedTo(QSize(56, 48)); }
} // namespace

DesktopPageScaffold::DesktopPageScaffold(std::optional<QString> title, QWidget *body, QList<QWidget *> actions,
                                         std::optional<QColor> background, QWidget *floatingButton, bool back,
                                         std::function<void()> backAction, QTabBar *tabBar, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DesktopPageScaffold"));
    if (background) {
        // A plain child widget does not paint its palette's window colour by itself; without this
        // the background would have no effect.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, *background);
        setPalette(p);
    }
    const bool desktop = desktopNow();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The handler keeps a copy of backAction, as the button outlives the constructor's parameters.
    // The arrow is picked once, from the direction at this moment.
    auto makeBack = [this, backAction](const QString &name) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setMinimumSize(44, 44);
        button->setAutoRaise(true);
        button->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
        connect(button, &QToolButton::clicked, this, [backAction] {
            if (backAction)
                backAction();
            else
                AppNavigator::pop();
        });
        return button;
    };
    if (desktop) {
        // back alone sets headerButton and leaves ownBack false; back with a backAction does the
        // reverse, and the title row gets the button; without back both are false.
        const bool headerButton = back && !backAction;
        // The header's button gives way only to the title row's own back. Without the back flag it is
        // the rail's toggle inside the shell and, on a page standing outside it, the way back: a page
        // pushed over another is never a dead end.
        const bool ownBack = back && backAction;
        // The crumb names the way to the page and the page by its title.
        column->addWidget(new Header(true, title, std::nullopt, false, std::nullopt, ownBack, headerButton, this));
        auto *titleRow = new QHBoxLayout;
        titleRow->setContentsMargins(24, 16, 24, 8);
        if (back && backAction)
            titleRow->addWidget(makeBack(QStringLiteral("scaffold_back")));
        auto *label = new QLabel(title.value_or(QString()), this);
        label->setObjectName(QStringLiteral("scaffold_title"));
        QFont f = label->font();
        f.setPixelSize(20);
        f.setBold(true);
        label->setFont(f);
        titleRow->addWidget(label, 1);
        for (QWidget *a : actions)
            titleRow->addWidget(a);
        column->addLayout(titleRow);
        if (tabBar) {
            auto *tabs = new QHBoxLayout;
            tabs->setContentsMargins(24, 0, 24, 0);
            tabs->addWidget(tabBar);
            column->addLayout(tabs);
        }
        // The body alone has a stretch, so it takes all the height the header, the title row and
        // the tabs leave.
        column->addWidget(body, 1);
    } else {
        auto *bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("scaffold_app_bar"));
        auto *barRow = new QHBoxLayout(bar);
        if (back)
            barRow->addWidget(makeBack(QStringLiteral("scaffold_app_bar_back")));
        // One stretch on each side keeps the title in the middle of the room between the buttons.
        barRow->addStretch();
        auto *label = new QLabel(title.value_or(QString()), bar);
        label->setObjectName(QStringLiteral("scaffold_title"));
        barRow->addWidget(label);
        barRow->addStretch();
        for (QWidget *a : actions)
            barRow->addWidget(a);
        barRow->addWidget(pageDrawerButton(bar));
        column->addWidget(bar);
        if (tabBar)
            column->addWidget(tabBar);
        column->addWidget(body, 1);
    }
    if (floatingButton) {
        floatingButton->setParent(this);
        // The button overlaps the page as a sibling of the body, so it has to be raised to stay on
        // top.
        floatingButton->raise();
        floating_ = floatingButton;
        // The body ends above the button's strip, so that the button covers no row at its end.
        column->addSpacing(floatingSize(floatingButton).height() + 2 * kFloatingMargin);
        // A first placing for the size the page has now; resizeEvent() repeats it once the page
        // gets its real size.
        placeFloatingButton();
    }
}


void DesktopPageScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFloatingButton();
}

void DesktopPageScaffold::placeFloatingButton()
{
    if (!floating_)
        return;
    const int margin = kFloatingMargin;
    const QSize size = floatingSize(floating_);
    // No layout mirrors this button, so the end edge is chosen here. On a page of 1000 by 700 a
    // button of 56 by 48 goes to x 928, or 16 in right-to-left, and y 636.
    const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - size.width() - margin;
    // On a page smaller than the button and its margin, the position stops at 0, so that its top
    // left corner stays visible.
    floating_->setGeometry(std::max(0, x), std::max(0, height() - size.height() - margin), size.width(), size.height());
}
