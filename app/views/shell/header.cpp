#include "views/shell/header.h"

#include "views/terminal/terminal_operator_chip.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/drawer/settings_drawer_controller.h"
#include "controllers/language/language_controller.h"
#include "controllers/notifications/notifications_controller.h"
#include "core/helper/notification_router.h"
#include "core/session/session_context.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/localization/text_catalogue.h"
#include "core/widgets/modal_layer.h"
#include "core/routers/app_navigator.h"
#include <QStackedWidget>
#include "core/routers/navigation_routes.h"
#include "core/routers/route_table.h"
#include "views/shell/screen_factories.h"
#include "views/shell/shell_session.h"
#include "core/utils/responsive.h"
#include "core/utils/width_class_watch.h"
#include "views/shell/crumb_trail.h"
#include "views/shell/org_active_gate.h"
#include "views/shell/page_drawer.h"
#include "views/shell/quick_pharmacy_switcher.h"
#include "views/shell/sync_status_pill.h"
#include "views/ads/screens/desktop_shell.h"
#include "views/ads/screens/drawer_items.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QPushButton *crumb(QWidget *parent, const QString &name, const QString &text, const QColor &colour, bool clickable)
{
    // A crumb is plain text: an "&" in a page's name ("Terms & Conditions") is no shortcut mark.
    auto *b = new QPushButton(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
    b->setObjectName(name);
    b->setFlat(true);
    b->setEnabled(true);
    b->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 16px; border: none; padding: 0; }").arg(colour.name()));
    return b;
}

// The place in the page stack of the page that holds the widget; -1 outside the stack.
int stackIndexOf(const QWidget *w)
{
    QStackedWidget *stack = AppNavigator::stack();
    if (!stack)
        return -1;
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (p->parentWidget() == stack)
            return stack->indexOf(const_cast<QWidget *>(p));
    return -1;
}

// Back to the page at that place of the stack: the pages above it are popped.
void popTo(int index)
{
    while (AppNavigator::stack() && AppNavigator::stack()->count() > index + 1 && AppNavigator::pop()) {
    }
}

QToolButton *circled(QWidget *parent, const QString &name, const QString &icon, const QString &fallback)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    const QPixmap picture = ImageHelper::appSvgImage(icon, parent->palette().color(QPalette::WindowText), 16, 16);
    if (picture.isNull())
        b->setText(fallback);
    else
        b->setIcon(QIcon(picture));
    b->setIconSize(QSize(16, 16));
    b->setFixedSize(44, 44);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    return b;
}
}

// The roles of the signed-in user and the current role's id, as the shell session reads them.
std::optional<QList<Roles>> Header::signedInRoles()
{
    const ShellSession &session = ShellSession::instance();
    try {
        const std::optional<User> user = session.currentUser ? session.currentUser() : std::nullopt;
        return user ? user->roles : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QString> Header::currentRoleId()
{
    const ShellSession &session = ShellSession::instance();
    try {
        const std::optional<Roles> role = session.currentRole ? session.currentRole() : std::nullopt;
        return role ? role->id : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

QString Header::nextLanguage(const QString &code)
{
    if (code == QLatin1String("ar"))
        return QStringLiteral("en");
    if (code == QLatin1String("en"))
        return QStringLiteral("tr");
    if (code == QLatin1String("tr"))
        return QStringLiteral("ar");
    return QStringLiteral("en");
}

QString Header::badgeText(int count) { return count >= 100 ? QStringLiteral("99+") : QString::number(count); }

Header::Header(bool breadcrumb, std::optional<QString> pageTitle, std::optional<QString> subPageTitle, bool settings,
               std::optional<QString> sectionTitle, bool hideLeading, bool back, QWidget *parent)
    : QWidget(parent), breadcrumb_(breadcrumb), pageTitle_(std::move(pageTitle)), subPageTitle_(std::move(subPageTitle)),
      sectionTitle_(std::move(sectionTitle)), settings_(settings), hideLeading_(hideLeading), back_(back)
{
    setObjectName(QStringLiteral("Header"));
    setAttribute(Qt::WA_StyledBackground);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row_->setSpacing(0);
    nav_ = new QToolButton(this);
    nav_->setObjectName(QStringLiteral("header_nav"));
    nav_->setMinimumSize(44, 44);
    nav_->setAutoRaise(true);
    row_->addWidget(nav_);
    row_->addSpacing(8);
    title_ = new CrumbTrail(this);
    row_->addWidget(title_);
    row_->addStretch(1);
    chipSlot_ = new QWidget(this);
    chipSlot_->setObjectName(QStringLiteral("header_operator_chip_slot"));
    auto *chipRow = new QHBoxLayout(chipSlot_);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->addWidget(new TerminalOperatorChip(chipSlot_)); // shows itself only in terminal mode
    row_->addWidget(chipSlot_);
    auto *pill = new SyncStatusPill(this);
    // The pill keeps its width; a long crumb gives way to it.
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row_->addWidget(pill);
    bell_ = circled(this, QStringLiteral("header_bell"), QStringLiteral("bell_notification"), QStringLiteral("🔔"));
    bellBadge_ = new QLabel(bell_);
    bellBadge_->setObjectName(QStringLiteral("header_bell_badge"));
    bellBadge_->setAlignment(Qt::AlignCenter);
    bellBadge_->setMinimumSize(16, 16);
    bellBadge_->setStyleSheet(QStringLiteral("background: #F75555; color: white; font-weight: bold; font-size: 9px; "
                                             "border: 1.5px solid palette(window); border-radius: 8px; padding: 0 3px;"));
    row_->addWidget(bell_);
    row_->addSpacing(4);
    language_ = circled(this, QStringLiteral("header_language"), QStringLiteral("global"), QStringLiteral("🌐"));
    // The language can be switched with a dialog open: the dialog follows, keeping what was typed.
    ModalLayer::standAboveBarrier(language_);
    row_->addWidget(language_);
    row_->addSpacing(4);
    switcherSlot_ = new QWidget(this);
    switcherSlot_->setObjectName(QStringLiteral("header_pharmacy_switcher_slot"));
    auto *switcherRow = new QHBoxLayout(switcherSlot_);
    switcherRow->setContentsMargins(0, 0, 0, 0);
    logo_ = new QToolButton(switcherSlot_);
    logo_->setObjectName(QStringLiteral("header_logo"));
    logo_->setFixedSize(56, 40);
    logo_->setIconSize(QSize(56, 40));
    logo_->setAutoRaise(true);
    logo_->setIcon(QIcon(QPixmap(QStringLiteral(":/assets/images/kavelo_logo.png"))));
    switcher_ = new QuickPharmacySwitcher(
        logo_, signedInRoles(), currentRoleId(),
        [](QWidget *context, Roles role) -> QCoro::Task<void> {
            co_await ShellSession::instance().runSwitchPharmacyFlow(context, std::optional<Roles>(std::move(role)));
        },
        switcherSlot_);
    switcherRow->addWidget(switcher_);
    row_->addWidget(switcherSlot_);
    assistantSlot_ = new QWidget(this);
    assistantSlot_->setObjectName(QStringLiteral("header_assistant_slot"));
    assistantSlot_->setFixedSize(kAssistantSlot + 4, 44);
    row_->addWidget(assistantSlot_);

    // The bell opens the notification feed.
    connect(bell_, &QToolButton::clicked, this, [] { NotificationRouter::_openFeed(); });
    connect(logo_, &QToolButton::clicked, this, [] { NavigationRoutes::jumpByRouteName(QStringLiteral("/setting_Screen")); });
    connect(language_, &QToolButton::clicked, this, [] {
        Registry &r = Registry::instance();
        if (!r.isRegistered<LanguageController>())
            return;
        LanguageController &lc = r.get<LanguageController>();
        const QString next = nextLanguage(lc.locale());
        qInfo().noquote() << "change lang now";
        lc.changeLanguage(next);
    });
    connect(nav_, &QToolButton::clicked, this, [this] {
        if (navKind_ == QLatin1String("rail")) {
            controller().toggleRail();
        } else if (navKind_ == QLatin1String("back")) {
            // Back returns to the page below, in the section it was opened from; only with nothing
            // below does it lead home.
            if (AppNavigator::pop())
                return;
            if (!inShell())
                goHome();
            Registry::instance().get<DrawerScreenController>().setIndex(0);
        } else if (navKind_ == QLatin1String("grid")) {
            PageDrawer::open(this);
        }
    });
    connect(&controller(), &DrawerScreenController::changed, this, &Header::rebuild);
    connect(&Registry::instance().get<DrawerScreenController>().railVisible, &ObservableBase::changed, this, &Header::rebuild);
    connect(&notificationsUnreadObs(), &ObservableBase::changed, this, &Header::rebuildBell);
    // The bell binds the feed's controller, which starts its live unread count.
    if (Registry::instance().isControllerRegistered<NotificationsController>() && SessionContext::userId())
        Registry::instance().controller<NotificationsController>();
    // A profile refresh or a switch brings new roles for the switcher.
    if (Registry::instance().isRegistered<AuthController>())
        connect(&Registry::instance().get<AuthController>(), &AuthController::changed, this,
                [this] { switcher_->setRoles(signedInRoles(), currentRoleId()); });
    // The title area and the navigation button follow the window across the desktop width.
    new WidthClassWatch(this, Responsive::isDesktop(AppNavigator::stack() ? static_cast<const QWidget *>(AppNavigator::stack()) : this),
                        [this](bool) { rebuild(); });
    rebuild();
    rebuildBell();
}

DrawerScreenController &Header::controller() const
{
    Registry &r = Registry::instance();
    if (settings_)
        return r.get<SettingsDrawerController>();
    return r.get<DrawerScreenController>();
}

bool Header::inShell() const { return DesktopShellScope::of(this) != nullptr; }

void Header::goHome()
{
    AppNavigator::clearAndShow(QStringLiteral("HomeEntry"), ScreenFactories::homeEntry()());
}

QString Header::sectionName() const { return section_; }

void Header::setSectionTitle(std::optional<QString> title)
{
    if (title == sectionTitle_)
        return;
    sectionTitle_ = std::move(title);
    rebuild();
}

QString Header::pageName() const
{
    if (subPageTitle_)
        return *subPageTitle_;
    if (pageTitle_)
        return *pageTitle_;
    return sectionTitle_.value_or(QString());
}

QString Header::pageNameOf(const QWidget *page)
{
    if (!page)
        return {};
    // A page framed under the shell's header that shows a header of its own hides the frame's: the
    // page goes by the name of the header it shows.
    const QList<Header *> headers = page->findChildren<Header *>();
    for (const Header *h : headers)
        if (!h->settings_ && h->isVisibleTo(page))
            return h->pageName();
    for (const Header *h : headers)
        if (!h->settings_)
            return h->pageName();
    return page->windowTitle();
}

QString Header::breadcrumbText() const
{
    QStringList parts;
    for (const QPushButton *b : title_->parts())
        parts << CrumbTrail::wholeText(b);
    return parts.join(QString());
}

QString Header::bellBadgeText() const { return bellBadge_->text(); }
bool Header::bellBadgeShown() const { return bellBadge_->isVisibleTo(bell_); }

void Header::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    rebuild();
}

bool Header::event(QEvent *event)
{
    // Placed into a page later: inside or outside the shell is known only now.
    if (event->type() == QEvent::ParentChange && row_)
        rebuild();
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        tellFrame();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void Header::setTitleSource(std::function<Titles()> source)
{
    titleSource_ = std::move(source);
    if (titleSource_) {
        std::tie(pageTitle_, subPageTitle_) = titleSource_();
        rebuild();
    }
}

void Header::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        const AppLanguage to = activeLanguage();
        const auto turn = [this, to](std::optional<QString> &title) {
            if (!title)
                return;
            if (const auto turned = TextCatalogue::translate(*title, titlesLanguage_, to))
                title = *turned;
        };
        if (titleSource_) {
            std::tie(pageTitle_, subPageTitle_) = titleSource_();
        } else {
            turn(pageTitle_);
            turn(subPageTitle_);
        }
        turn(sectionTitle_);
        titlesLanguage_ = to;
        rebuild();
    }
    QWidget::changeEvent(event);
}

void Header::rebuildBell()
{
    const int unread = notificationsUnreadObs().get();
    bellBadge_->setVisible(unread > 0);
    bellBadge_->setText(badgeText(unread));
    bellBadge_->adjustSize();
    const int w = std::max(16, bellBadge_->width());
    // Over the top end corner of the 16-pixel icon, 2 pixels outside it.
    const int iconEnd = (bell_->width() + 16) / 2 + 2;
    const int x = layoutDirection() == Qt::RightToLeft ? bell_->width() - iconEnd : iconEnd - w;
    bellBadge_->setGeometry(x, (bell_->height() - 16) / 2 - 2 - 8 + 4, w, 16);
    bellBadge_->raise();
}

void Header::rebuild()
{
    if (switcher_)
        switcher_->setRoles(signedInRoles(), currentRoleId());
    // Until the bar is on screen it is measured against the window of the page stack.
    const QWidget *ref = isVisible() || !AppNavigator::stack() ? static_cast<const QWidget *>(this)
                                                               : static_cast<const QWidget *>(AppNavigator::stack());
    const bool desktop = Responsive::isDesktop(ref);
    // The floating assistant button starts over this place on desktop windows only.
    assistantSlot_->setVisible(desktop);
    const QList<DrawerEntity> entries = settings_ ? drawerSettingsList() : OrgFeatureDrawerFilter::apply(getDrawerItems());
    int index = controller().index();
    // A page whose route is a drawer entry of its own, opened from another section shown in the shell
    // (the zakat calculator from the Financial Department): that section leads the crumb, and the
    // entry names the page.
    std::optional<QString> entryName;
    if (!settings_ && !inShell()) {
        QStringList routes;
        for (const DrawerEntity &e : entries)
            routes << e.routeName;
        QWidget *page = AppNavigator::top();
        const int found = DrawerScreenController::resolveIndexFromRoute(
            routes, page ? std::optional<QString>(page->objectName()) : std::nullopt);
        const int at = stackIndexOf(this);
        const QWidget *below = at > 0 ? AppNavigator::stack()->widget(at - 1) : nullptr;
        const bool openedOverSection =
            index > 0 && index < entries.size() && below && below->findChild<DesktopShellScope *>() != nullptr;
        if (found >= 0 && found != index && openedOverSection)
            entryName = entries.at(found).title;
        else if (found >= 0)
            index = found;
    }
    section_ = entries.isEmpty() ? QString() : entries.at(std::clamp(index, 0, int(entries.size()) - 1)).title;
    if (sectionTitle_)
        section_ = *sectionTitle_;

    // Navigation button.
    const bool isBack = back_ || (desktop && (settings_ || !inShell()));
    // A page's own header standing in a shell section keeps the rail's toggle: the rail folds after a
    // choice, and without the toggle it could not be brought back.
    const bool hidden = hideLeading_ && !(desktop && !isBack && inShell());
    navKind_ = hidden ? QString() : isBack ? QStringLiteral("back") : desktop ? QStringLiteral("rail") : QStringLiteral("grid");
    nav_->setVisible(!hidden);
    const QColor ink = palette().color(QPalette::WindowText);
    if (navKind_ == QLatin1String("rail")) {
        const bool shown = Registry::instance().get<DrawerScreenController>().railVisible.get();
        nav_->setIcon(QIcon(ImageHelper::appSvgImage(shown ? QStringLiteral("menu-open") : QStringLiteral("menu"), ink, 20, 20)));
        nav_->setToolTip(shown ? QStringLiteral("إخفاء القائمة") : QStringLiteral("إظهار القائمة"));
    } else if (navKind_ == QLatin1String("back")) {
        nav_->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("arrow-left"), ink, 20, 20)));
        nav_->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
        nav_->setToolTip(QString());
    } else {
        nav_->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("grid"), ink, 20, 20)));
        nav_->setToolTip(QString());
    }

    // Title area.
    title_->clear();
    title_->setVisible(desktop);
    const QColor primary = palette().color(QPalette::Highlight);
    const QColor grey = QColor::fromRgba(0xFF8E8E93);
    if (!breadcrumb_) {
        auto *plain = crumb(title_, QStringLiteral("header_section"), section_, primary, false);
        title_->addPart(plain);
        return;
    }
    // A page opened over the home section names home once.
    const QString homeName = tx(u"الرئيسية", u"Home", u"Ana Sayfa");
    const bool namesSection = section_ != homeName;
    auto *home = crumb(title_, QStringLiteral("header_crumb_home"), homeName + (namesSection ? QStringLiteral(" / ") : QStringLiteral(" ")),
                       primary, true);
    connect(home, &QPushButton::clicked, this, [this] {
        if (!inShell())
            goHome();
        Registry::instance().get<DrawerScreenController>().setIndex(0);
    });
    title_->addPart(home);
    // The way taken: the section, the pages this one was opened over, then this page's own name. Each
    // part before the last opens its page again; the last is the page shown.
    const int at = settings_ ? -1 : stackIndexOf(this);
    if (namesSection) {
        auto *section = crumb(title_, QStringLiteral("header_crumb_section"), section_, primary, at > 0);
        if (at > 0)
            connect(section, &QPushButton::clicked, this, [] { popTo(0); });
        title_->addPart(section);
    }
    QStringList own;
    if (pageTitle_)
        own << *pageTitle_;
    if (subPageTitle_)
        own << *subPageTitle_;
    QString last = section_;
    int hub = -1; // the page below, when this page's first name is that page's
    // A page that is a section of its own (the assistant, the notifications: named by their own title)
    // is reached from anywhere: the pages under it are not its way, and are not named after it.
    const bool ownSection = sectionTitle_ && !pageTitle_ && at > 0;
    for (int i = 1; i < at && !ownSection; ++i) {
        const QString name = pageNameOf(AppNavigator::stack()->widget(i));
        if (name.isEmpty() || name == last)
            continue;
        if (subPageTitle_ && i == at - 1 && name == *pageTitle_) {
            hub = i;
            continue;
        }
        if (own.contains(name))
            continue;
        auto *way = crumb(title_, QStringLiteral("header_crumb_way"), QStringLiteral("/ ") + name, primary, true);
        connect(way, &QPushButton::clicked, this, [i] { popTo(i); });
        title_->addPart(way);
        last = name;
    }
    if (pageTitle_ && !pageTitle_->isEmpty() && *pageTitle_ != last) {
        // Outside the page stack the first name of a page with two is taken for the page below.
        const bool opens = settings_ || (subPageTitle_ && (hub > 0 || at < 0));
        auto *page = crumb(title_, QStringLiteral("header_crumb_page"), QStringLiteral("/ ") + *pageTitle_,
                           subPageTitle_ ? primary : grey, opens);
        if (opens)
            connect(page, &QPushButton::clicked, this, [this, hub] {
                if (settings_)
                    AppNavigator::clearAndShow(QStringLiteral("/setting_Screen"), getScreenForRoute(QStringLiteral("/setting_Screen")));
                else if (hub > 0)
                    popTo(hub);
                else
                    AppNavigator::pop();
            });
        title_->addPart(page);
    }
    if (subPageTitle_)
        title_->addPart(crumb(title_, QStringLiteral("header_crumb_sub"), QStringLiteral("/ ") + *subPageTitle_, grey, false));
    // A page without a name of its own is its drawer entry's page, or its section's: opened over
    // others (the point of sale of a resale, over the billing history), the crumb ends with it
    // rather than with the page below.
    const QString shown = entryName.value_or(section_);
    if (!pageTitle_ && !subPageTitle_ && !ownSection && shown != last)
        title_->addPart(crumb(title_, QStringLiteral("header_crumb_page"), QStringLiteral("/ ") + shown, grey, false));
}

QWidget *framedUnderHeader(QWidget *screen)
{
    if (!screen || screen->findChild<Header *>())
        return screen;
    return new ShellHeaderFrame(screen);
}

ShellHeaderFrame::ShellHeaderFrame(QWidget *screen) : screen_(screen)
{
    setObjectName(QStringLiteral("shell_header_frame"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new Header(true, std::nullopt, std::nullopt, false, std::nullopt, false, false, this);
    column->addWidget(header_);
    column->addWidget(screen, 1);
    screen->installEventFilter(this);
    if (auto *gate = qobject_cast<OrgActiveGate *>(screen); gate && gate->page())
        gate->page()->installEventFilter(this);
    nameSection();
}

void ShellHeaderFrame::nameSection()
{
    QString title = screen_ ? screen_->windowTitle() : QString();
    if (auto *gate = qobject_cast<OrgActiveGate *>(screen_.data()); title.isEmpty() && gate && gate->page())
        title = gate->page()->windowTitle();
    header_->setSectionTitle(title.isEmpty() ? std::nullopt : std::optional<QString>(title));
}

bool ShellHeaderFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowTitleChange)
        nameSection();
    return QWidget::eventFilter(watched, event);
}

void ShellHeaderFrame::sync()
{
    bool own = false;
    if (screen_)
        for (Header *h : screen_->findChildren<Header *>())
            if (h->isVisibleTo(this)) {
                own = true;
                break;
            }
    if (header_->isHidden() != own)
        header_->setVisible(!own);
}

void ShellHeaderFrame::showEvent(QShowEvent *event)
{
    sync();
    QWidget::showEvent(event);
}

void Header::tellFrame()
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *frame = qobject_cast<ShellHeaderFrame *>(w)) {
            if (frame->header() != this)
                frame->scheduleSync();
            return;
        }
}

Header::~Header() { tellFrame(); }
