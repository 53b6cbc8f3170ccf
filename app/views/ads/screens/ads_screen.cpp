/*
 * Shows the home feed of advertisements: questionnaires, a tip, the latest ads and products, jobs
 * and doctors. The constructor builds a fixed frame once and hooks it to the AdsController, whose
 * changes, like resizes, are gathered into one queued render(). render() adjusts the frame to the
 * width, then updates the banner and the content, where each part compares a key or value with
 * what it last showed and rebuilds only on a difference. After the first turn of the event loop
 * _bootstrapScreen() refreshes the session and loads the feed; a manual refresh runs the same
 * path.
 */
#include "views/ads/screens/ads_screen.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/sync/db_initialization_controller.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/platform/url_launcher.h"
#include "core/routers/app_navigator.h"
#include "core/routers/route_table.h"
#include "core/styles/colors_manager.h"
#include "core/utils/app_flags.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/pull_to_refresh.h"
#include "services/auth/auth_service.h"
#include "views/ads/screens/ads_jobs_list_screen.h"
#include "views/ads/screens/latest_ads_screen.h"
#include "views/ads/widgets/ads_card.h"
#include "views/ads/widgets/ads_doctor_section.h"
#include "views/ads/widgets/ads_jobs_section.h"
#include "views/ads/widgets/ads_list_parts.h"
#include "views/ads/widgets/latest_section.h"
#include "views/ads/widgets/survey_card.h"
#include "views/shell/desktop_layout.h"
#include "views/shell/header.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Opaque, as 0xAARRGGBB; the accent of the refresh button, spinners, loading banner and status
// card.
const QColor kAccent = QColor::fromRgba(0xFF0277BF);

// The questionnaire carousel: pages of 96 % of the width from the start edge, each leaving 12 at
// its end unless it is the only one. A page's card is built when it comes near the view (the pages
// either side of the ones in view), so a long carousel costs the few cards that can be seen. A drag
// or flick ends on a page's start and bounces at the ends.
class SurveyPager : public QScrollArea {
public:
    explicit SurveyPager(QWidget *parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("survey_pager"));
        setFrameShape(QFrame::NoFrame);
        // The row is not resized with the view: place() computes its width from the number of
        // pages.
        setWidgetResizable(false);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        row_ = new QWidget();
        setWidget(row_);
        AppScrollBehavior::apply(this);
        QScroller *scroller = QScroller::scroller(viewport());
        // The present properties are read first and written back with two changes, so all other
        // scroll settings stay as they were.
        QScrollerProperties props = scroller->scrollerProperties();
        props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOn);
        props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
        scroller->setScrollerProperties(props);
        // Each scroll step can bring a new page near the view, and its card is built then.
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildInView(); });
    }
    QWidget *row() const { return row_; }
    // The inputs of every page, in order: the cards built take theirs at once, the others when built.
    void setPages(QList<SurveyCard::Args> pages)
    {
        // With the same number of pages the built cards stay and only take new inputs, so the
        // scroll position is kept. With another number all are deleted; entries not built yet are
        // null, which qDeleteAll() accepts.
        if (pages.size() != cards_.size()) {
            qDeleteAll(cards_);
            cards_ = QList<SurveyCard *>(pages.size(), nullptr);
        }
        // pages_ must be replaced before place() runs, because place() ends in buildInView(),
        // which reads pages_ for every card it creates.
        pages_ = std::move(pages);
        for (int i = 0; i < cards_.size(); ++i)
            if (cards_.at(i))
                cards_.at(i)->setArgs(pages_.at(i));
        place();
    }
    // The card of the page when built.
    SurveyCard *card(int page) const { return cards_.value(page); }
    // Where the page stands in the row.
    QRect pageRect(int i) const
    {
        // In a view 1000 wide a page is 960, so page 1 starts at 960 and its card is 948 wide; a
        // lone card gets the full 960.
        const double page = viewport()->width() * 0.96;
        const double w = cards_.size() == 1 ? page : page - 12;
        const QRect r(int(std::round(i * page)), 0, int(std::round(w)), viewport()->height());
        // Mirrors the rectangle within the row for right-to-left layouts. With three pages the row
        // is 2880 wide and page 0 then starts at 2880 - 948 = 1932. The row must have its final
        // size before this is called.
        return QStyle::visualRect(layoutDirection(), row_->rect(), r);
    }
    // Brings the row, the resting places and the built cards in line with the present view size.
    // The row is resized first, since both the snap limit and pageRect() are derived from it.
    void place()
    {
        const double page = viewport()->width() * 0.96;
        // Without pages the width would be 0; the lower bound keeps it at 1.
        row_->resize(std::max(int(std::ceil(page * cards_.size())), 1), viewport()->height());
        // The start of every page is a resting place of a drag or flick (the scroll value counts from
        // the start edge in either direction).
        QList<qreal> snaps;
        // The last page cannot reach the start edge, so its resting place is clamped to the end of
        // the scroll range. In a view 1000 wide with three pages the range ends at 2880 - 1000 =
        // 1880, and the places are 0, 960 and 1880 instead of 1920.
        const int max = std::max(0, row_->width() - viewport()->width());
        for (int i = 0; i < cards_.size(); ++i)
            snaps << std::clamp(int(std::round(i * page)), 0, max);
        QScroller::scroller(viewport())->setSnapPositionsX(snaps);
        for (int i = 0; i < cards_.size(); ++i)
            if (cards_.at(i))
                cards_.at(i)->setGeometry(pageRect(i));
        buildInView();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The base class goes first, so the viewport already has its new size when place()
        // measures it.
        QScrollArea::resizeEvent(event);
        place();
    }

private:
    void buildInView()
    {
        // row_->x() turns negative as the row scrolls, so its negation is where the view starts in
        // row coordinates. At x = -960 in a view 1000 wide the view covers 960 to 1960 and near
        // covers 0 to 2920, which builds pages 0 to 3. These are physical positions, like those of
        // pageRect(), so mirrored rows work the same way.
        const QRect view(-row_->x(), 0, viewport()->width(), viewport()->height());
        const int reach = int(viewport()->width() * 0.96);
        const QRect near = view.adjusted(-reach, 0, reach, 0);
        for (int i = 0; i < cards_.size(); ++i) {
            // Built cards are left alone here; a card that scrolls out of reach is kept.
            if (cards_.at(i) || !pageRect(i).intersects(near))
                continue;
            auto *card = new SurveyCard(pages_.at(i), row_);
            card->setGeometry(pageRect(i));
            // A child created after its parent was shown stays hidden until it is shown
            // explicitly.
            card->show();
            cards_[i] = card;
        }
    }
    QWidget *row_;
    // The two lists have the same length, and a null in cards_ marks a page whose card is not
    // built yet.
    QList<SurveyCard::Args> pages_;
    QList<SurveyCard *> cards_;
};

// Joins all fields into one text to compare. Control characters separate them, so "ab" + "c" and
// "a" + "bc" give different keys. The order counts as well: the same entries rearranged are a new
// key.
QString entitiesKey(const QList<AdsEntity> &list)
{
    QString key;
    for (const AdsEntity &e : list)
        key += e.image + QChar(1) + e.title + QChar(1) + e.subtitle + QChar(2);
    return key;
}

// Works like entitiesKey(), with a third separator inside the work locations, so two places differ
// from one place whose name contains both. The status is not part of it, because the caller passes
// a list already filtered by status.
QString doctorsKey(const QList<AdsDoctorModel> &list)
{
    QString key;
    for (const AdsDoctorModel &d : list)
        key += d.name + QChar(1) + d.specialty + QChar(1) + d.image + QChar(1) + d.bio + QChar(1) + d.phone1 + QChar(1) + d.phone2 +
               QChar(1) + d.email + QChar(1) + d.workLocations.join(QChar(3)) + QChar(2);
    return key;
}

QList<AdsDoctorModel> activeDoctors(const AdsHomeDataModel &feed)
{
    QList<AdsDoctorModel> out;
    for (const AdsDoctorModel &d : feed.doctors)
        if (d.status)
            out << d;
    return out;
}

// A task started from a button: a failure of a refresh ends there (the screen already reset itself).
QCoro::Task<void> guarded(QCoro::Task<void> task)
{
    // The task was taken by value, so this coroutine's frame keeps it alive until it ends. Every
    // exception stops here, and the caller cannot tell success from failure.
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

// A container for one section. The gap below is its own bottom margin, so hiding the slot removes
// the gap with it.
QWidget *slot(QWidget *parent, int bottomGap)
{
    auto *w = new QWidget(parent);
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, bottomGap);
    column->setSpacing(0);
    return w;
}
} // namespace

// A reference to one process-wide duration in milliseconds. It is read when a fade starts, so a
// new value applies from the next notice on.
int &AdsScreen::bannerFadeMs()
{
    static int ms = 220;
    return ms;
}

// Builds the frame once, top to bottom, connects the controller, renders, and leaves the start-up
// work to a timer. The widgets made here stay for the life of the screen; later renders only
// change their visibility, margins and the content of the banner, status card and section slots.
AdsScreen::AdsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AdsScreen"));
    Registry &registry = Registry::instance();
    // The factory is registered only when there is none yet, so a registration made elsewhere is
    // kept.
    if (!registry.isRegistered<DbInitializationController>())
        registry.lazy<DbInitializationController>([](Registry &) { return std::make_unique<DbInitializationController>(); });
    DbInitializationController &controller = registry.put<DbInitializationController>();
    QPointer<DbInitializationController> db(&controller);
    // Without an AdsController in the registry the pointer stays null. The frame is still built,
    // but render() returns before the parts that need the controller.
    if (registry.isRegistered<AdsController>())
        _adsController = &registry.get<AdsController>();

    auto *body = new QWidget();
    page_ = new QVBoxLayout(body);
    page_->setContentsMargins(0, 0, 0, 0);
    page_->setSpacing(0);
    narrowGap_ = new QWidget(body);
    narrowGap_->setFixedHeight(22);
    page_->addWidget(narrowGap_);
    page_->addWidget(new Header(false, std::nullopt, std::nullopt, false, std::nullopt, false, false, body));

    refreshRow_ = new QWidget(body);
    auto *refreshLine = new QHBoxLayout(refreshRow_);
    refreshLine->setContentsMargins(32, 8, 32, 0);
    refreshLine->addStretch();
    refresh_ = new QToolButton(refreshRow_);
    refresh_->setObjectName(QStringLiteral("ads_refresh"));
    refresh_->setAutoRaise(true);
    refresh_->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("repeat"), kAccent, 22, 22)));
    refresh_->setIconSize(QSize(22, 22));
    refreshLine->addWidget(refresh_);
    refreshBusy_ = new CustomLoadingWidget(18, kAccent, refreshRow_);
    refreshBusy_->setObjectName(QStringLiteral("ads_refresh_busy"));
    refreshLine->addWidget(refreshBusy_);
    // _handleRefresh() passes failures on, so the click wraps it in guarded(). The pull gesture
    // further down hands the bare task to PullToRefresh.
    connect(refresh_, &QToolButton::clicked, this, [this] { startDetached(guarded(_handleRefresh()), this); });
    page_->addWidget(refreshRow_);

    pageTitle_ = new QLabel(body);
    pageTitle_->setObjectName(QStringLiteral("ads_page_title"));
    QFont tf = pageTitle_->font();
    tf.setPixelSize(20);
    tf.setBold(true);
    pageTitle_->setFont(tf);
    pageTitle_->setContentsMargins(16, 8, 16, 0);
    page_->addWidget(pageTitle_);

    banner_ = new QWidget(body);
    banner_->setObjectName(QStringLiteral("ads_banner"));
    new QVBoxLayout(banner_);
    banner_->layout()->setContentsMargins(32, 10, 32, 0);
    // _buildContentStateBanner() casts the banner's effect to this type without a check, so it
    // must stay an opacity effect.
    banner_->setGraphicsEffect(new QGraphicsOpacityEffect(banner_));
    page_->addWidget(banner_);

    scroll_ = new QScrollArea(body);
    scroll_->setObjectName(QStringLiteral("ads_scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    auto *inner = new QWidget();
    inner->setObjectName(QStringLiteral("ads_content"));
    content_ = new QVBoxLayout(inner);
    content_->setSpacing(0);
    scroll_->setWidget(inner);
    AppScrollBehavior::apply(scroll_);
    new PullToRefresh(scroll_, kAccent, [this] { return _handleRefresh(); });
    page_->addWidget(scroll_, 1);

    placeholders_ = new QWidget(inner);
    placeholders_->setObjectName(QStringLiteral("ads_placeholders"));
    auto *rows = new QVBoxLayout(placeholders_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    rows->addWidget(new AppSkeletonCard(false, 1, placeholders_));
    rows->addWidget(new AppSkeletonCard(true, 2, placeholders_));
    rows->addWidget(new AppSkeletonCard(true, 2, placeholders_));
    rows->addWidget(new AppSkeletonCard(false, 1, placeholders_));
    // The placeholders take index 0 of the content column. _buildContent() inserts the status card
    // at index 1, so anything added above them here would shift that place.
    content_->addWidget(placeholders_);

    sections_ = new QWidget(inner);
    sections_->setObjectName(QStringLiteral("ads_sections"));
    sectionsColumn_ = new QVBoxLayout(sections_);
    sectionsColumn_->setContentsMargins(0, 0, 0, 0);
    sectionsColumn_->setSpacing(0);
    // All four slots exist from the start, and their order here is the order on the page. Each is
    // filled, emptied and hidden by its own build method.
    survey_ = slot(sections_, 24);
    survey_->setObjectName(QStringLiteral("ads_survey_section"));
    tip_ = slot(sections_, 24);
    tip_->setObjectName(QStringLiteral("ads_tip_section"));
    latest_ = slot(sections_, 16);
    latest_->setObjectName(QStringLiteral("ads_latest_block"));
    lower_ = slot(sections_, 0);
    lower_->setObjectName(QStringLiteral("ads_lower_block"));
    for (QWidget *w : {survey_, tip_, latest_, lower_})
        sectionsColumn_->addWidget(w);
    content_->addWidget(sections_);
    // Takes up the spare height, so short content stays at the top.
    content_->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new DesktopLayout(body, this));

    if (_adsController)
        connect(_adsController, &AdsController::changed, this, [this] {
            // Several changes in one turn of the event loop lead to a single render(). The flag is
            // shared with resizeEvent() and cleared at the start of render().
            if (renderQueued_)
                return;
            renderQueued_ = true;
            QTimer::singleShot(0, this, [this] { render(); });
        });
    // Remembered as the language of the first request; changeEvent() compares against it to decide
    // whether the feed has to be fetched again.
    _homeRequestLang = _resolveHomeRequestLang();
    retranslate();
    render();

    QPointer<AdsScreen> self(this);
    // After the first frame the first drawer entry is chosen, unless a section was chosen (or restored)
    // meanwhile, in the turn the feed was built: that choice stays.
    std::optional<int> indexAtBuild;
    // Taken now and compared in the timer. If the index was 2 here and is still 2, the first entry
    // is chosen; if it has become 5 in between, it stays 5. If no drawer controller was registered
    // yet, the value stays empty and the first entry is chosen in any case.
    if (Registry::hasInstance() && Registry::instance().isRegistered<DrawerScreenController>())
        indexAtBuild = Registry::instance().get<DrawerScreenController>().index();
    QTimer::singleShot(0, this, [db, self, indexAtBuild] {
        Registry &r = Registry::instance();
        if (r.isRegistered<DrawerScreenController>()) {
            DrawerScreenController &drawer = r.get<DrawerScreenController>();
            if (!indexAtBuild || drawer.index() == *indexAtBuild)
                drawer.setIndex(0);
        }
        dbInitControllerReadyObs().set(true);
        hasOpenedHomeObs().set(true);
        // The third flag is raised only when the first sync is already done, or the controller
        // still exists and has reached its completed stage; otherwise it is left untouched here.
        if (DbInitializationController::firstSyncCompleted || (db && db->stage == InitializationStage::completed))
            initCompleteObs().set(true);
        // Checked after the drawer and the flags were changed, since whatever listens to them
        // could have closed this screen. The bootstrap must not start on a deleted object.
        if (self)
            startDetached(guarded(self->_bootstrapScreen()), self);
    });
}

// Goes by the width of the window, not of this widget. Desktop is tested first; of the rest,
// widths from kMobileBelow upwards, that value included, are Tablet.
AdsScreen::Width AdsScreen::widthClass() const
{
    const double w = Responsive::windowWidth(this);
    if (Responsive::isDesktop(w))
        return Width::Desktop;
    return w >= Responsive::kMobileBelow ? Width::Tablet : Width::Mobile;
}

QString AdsScreen::_resolveHomeRequestLang()
{
    // The feed's texts follow each of the three languages: a switch between English and Turkish
    // asks for the feed again as well.
    return languageCode(activeLanguage()).toLower();
}

// Connection messages are recognised without regard to case or outer spaces and replaced by a text
// in the active language. Any other message is returned exactly as it came.
QString AdsScreen::_resolveAdsStatusMessage(const QString &message)
{
    const QString m = message.trimmed().toLower();
    if (m == QLatin1String("network error. please try again.") || m.contains(QLatin1String("network error")) ||
        m.contains(QLatin1String("offline")))
        return tx(u"لا يوجد اتصال بالإنترنت", u"No internet connection", u"İnternet bağlantısı yok");
    return message;
}

// One height for all pages: the most options and the longest question are taken separately and may
// come from different questionnaires. With 4 options and a question of 100 units, extra is 24 *
// ceil(35 / 35) = 24, giving 236 + 224 + 24 = 484 on desktop and 228 + 192 + 24 = 444 otherwise.
// Up to 65 units nothing is added, and 66 already adds a full 24.
double AdsScreen::_calculateSurveySectionHeight(bool isDesktop, const QList<AdsQuestionnaireModel> &list)
{
    qsizetype options = 0, question = 0;
    for (const AdsQuestionnaireModel &q : list) {
        options = std::max(options, q.options.size());
        question = std::max(question, q.question.size()); // UTF-16 code units
    }
    const double extra = question <= 65 ? 0 : 24 * std::ceil(double(question - 65) / 35);
    return isDesktop ? 236 + 56 * double(options) + extra : 228 + 48 * double(options) + extra;
}

// Returns the parsed address, or nullopt when it must not be opened. The scheme is compared in
// lower case. An address written without a scheme is parsed as a bare path, has no host and is
// therefore refused.
std::optional<QUrl> AdsScreen::safeExternalLink(const QString &link)
{
    const QString text = link.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // A server-given address never reaches a local program: only web addresses with a host.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

// The link and the guarded pointer are held by value, because the coroutine outlives the click
// that started it. A refused link ends it without a message.
QCoro::Task<void> AdsScreen::_openExternalLink(QString link, QPointer<QWidget> context)
{
    const std::optional<QUrl> url = safeExternalLink(link);
    if (!url)
        co_return;
    co_await AdsListParts::launchOrSay(context, *url);
}

// The token refresh is awaited before anything else, so the profile and feed requests start after
// it. The profile then runs on its own, while the feed is awaited, so the task ends when the feed
// has been loaded or has failed.
QCoro::Task<void> AdsScreen::_bootstrapScreen()
{
    QPointer<AdsScreen> self(this);
    if (Registry::hasInstance() && Registry::instance().isRegistered<AuthController>())
        co_await Registry::instance().get<AuthController>().refreshToken();
    // The registry is looked up again: the session may have ended meanwhile.
    if (!self || !Registry::hasInstance())
        co_return;
    if (Registry::instance().isRegistered<AuthService>()) {
        // The screen comes in as a parameter instead of a capture: captures belong to the lambda
        // object, which is gone when this block ends, while parameters are copied into the
        // coroutine's frame and last until it finishes.
        auto profile = [](QPointer<AdsScreen> screen) -> QCoro::Task<void> {
            if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
                co_return;
            const bool ok = co_await Registry::instance().get<AuthService>().refreshProfile();
            // The screen can be closed during the request, so it is tested before it is drawn
            // again.
            if (ok && screen)
                screen->render();
        };
        // Detached and guarded, so a slow or failed profile request neither delays nor ends the
        // loading of the feed.
        startDetached(guarded(profile(self)), this);
    }
    if (_adsController)
        co_await _adsController->loadHome();
}

// Repeats the bootstrap with the busy state shown around it. A call during a running refresh
// returns at once, so the button and the pull gesture cannot start two.
QCoro::Task<void> AdsScreen::_handleRefresh()
{
    if (_isRefreshing)
        co_return;
    QPointer<AdsScreen> self(this);
    _isRefreshing = true;
    render();
    try {
        co_await _bootstrapScreen();
    } catch (...) {
        // The busy state is reset before the exception goes on, or the refresh button would stay
        // hidden. If the screen is gone, its members must not be touched and the exception is only
        // passed on.
        if (self) {
            _isRefreshing = false;
            render();
        }
        throw;
    }
    if (!self)
        co_return;
    _isRefreshing = false;
    render();
}

// Covers only the texts of the fixed frame. Those of the banner, cards and sections are set when
// they are built.
void AdsScreen::retranslate()
{
    refresh_->setToolTip(tx(u"تحديث", u"Refresh", u"Yenile"));
    pageTitle_->setText(tx(u"الإعلانات", u"Advertisements", u"Reklamlar"));
}

// Can be called at any time and as often as needed, since the parts below skip work when nothing
// changed. It runs directly on a refresh or a language change and through a timer for controller
// changes and resizes.
void AdsScreen::render()
{
    // Cleared first, so a change that arrives while rendering queues another pass instead of being
    // lost.
    renderQueued_ = false;
    SizeConfig::init(this);
    const bool desktop = widthClass() == Width::Desktop;
    narrowGap_->setVisible(!desktop);
    refreshRow_->setVisible(desktop);
    pageTitle_->setVisible(!desktop);
    // Button and spinner share one place in the row, and exactly one of them is shown.
    refresh_->setVisible(!_isRefreshing);
    refresh_->setEnabled(!_isRefreshing);
    refreshBusy_->setVisible(_isRefreshing);
    const int side = desktop ? 32 : 16;
    content_->setContentsMargins(side, 24, side, desktop ? 32 : 16);
    banner_->layout()->setContentsMargins(side, 10, side, 0);
    if (!_adsController)
        return;
    _buildContentStateBanner();
    _buildContent();
}

// Gives an empty text unless a notice exists and the banner is really on screen; isVisible() is
// false as well while a parent is hidden.
QString AdsScreen::bannerText() const
{
    const QLabel *text = banner_->findChild<QLabel *>(QStringLiteral("ads_banner_text"));
    return text && banner_->isVisible() ? text->text() : QString();
}

void AdsScreen::_buildContentStateBanner()
{
    const AdsController &c = ctl();
    // Everything equal means the notice is left alone, so a render in between does not restart its
    // fade or its progress bar. The error text and the language go into the last arg() call
    // together: both are filled in one pass, so a "%5" inside the message stays plain text.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(_isRefreshing)
                            .arg(c.isRefreshingVisibleContent())
                            .arg(c.hasBackgroundError())
                            .arg(c.errorMessage, languageCode(activeLanguage()));
    if (key == bannerKey_)
        return;
    bannerKey_ = key;
    clearLayout(banner_->layout());
    const bool visible = c.hasVisibleContent();
    // During a refresh started by the user the spinner already shows the activity, so there is no
    // notice. Both kinds also need content on the page; without it _buildContent() shows
    // placeholders or the error card instead. If both hold, the loading look wins.
    const bool loading = !_isRefreshing && c.isLoading && visible;
    const bool failed = !_isRefreshing && c.hasError() && visible;
    banner_->setVisible(loading || failed);
    if (!loading && !failed)
        return;
    auto *notice = new QWidget(banner_);
    notice->setObjectName(loading ? QStringLiteral("ads_banner_loading") : QStringLiteral("ads_banner_warning"));
    const QColor accent = loading ? kAccent : QColor::fromRgba(0xFFF97316);
    const QColor ground = loading ? ColorsManager::bluePrimaryDegree100Color() : ColorsManager::yellowLight();
    notice->setAttribute(Qt::WA_StyledBackground);
    notice->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; border-radius: 12px; } QLabel { color: %3; font-weight: 600; }")
                              .arg(notice->objectName(), ground.name(), accent.name()));
    auto *column = new QVBoxLayout(notice);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto *line = new QHBoxLayout();
    line->setSpacing(10);
    if (loading)
        line->addWidget(new CustomLoadingWidget(16, accent, notice));
    else
        line->addWidget(ImageHelper::appSvgLabel(QStringLiteral("cloud-off"), accent, 18, notice));
    auto *text = new QLabel(loading ? tx(u"يتم تحديث المحتوى...", u"Updating content...", u"İçerik güncelleniyor...")
                                    : _resolveAdsStatusMessage(c.errorMessage),
                            notice);
    text->setObjectName(QStringLiteral("ads_banner_text"));
    text->setWordWrap(true);
    line->addWidget(text, 1);
    column->addLayout(line);
    if (loading) {
        auto *bar = new QProgressBar(notice);
        // A range from 0 to 0 makes the bar a moving busy indicator without a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(3);
        column->addWidget(bar);
    }
    banner_->layout()->addWidget(notice);
    // The new notice fades in over the old one's place; once in, it is drawn straight again (an
    // opacity effect draws the banner and its moving progress bar through a picture of its own).
    auto *effect = static_cast<QGraphicsOpacityEffect *>(banner_->graphicsEffect());
    for (QPropertyAnimation *earlier : banner_->findChildren<QPropertyAnimation *>(Qt::FindDirectChildrenOnly))
        earlier->stop(); // deletes it, without its end
    // The previous fade switched the effect off when it finished, so it has to be enabled again or
    // the opacity would have no visible result.
    effect->setEnabled(true);
    auto *fade = new QPropertyAnimation(effect, "opacity", banner_);
    fade->setDuration(bannerFadeMs());
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // stop() does not emit finished(), so a fade cut short above cannot disable the effect under
    // the new one. Only a fade that runs to its end gets here.
    connect(fade, &QAbstractAnimation::finished, effect, [effect] { effect->setEnabled(false); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Returns a card without a parent; inserting it into the content column gives it one. The error
// and the empty state both use it and differ only in icon and text.
QWidget *AdsScreen::_buildStatusCard(const QString &icon, const QString &message, const QString &buttonLabel)
{
    auto *card = new AdsCard();
    card->setObjectName(QStringLiteral("ads_status_card"));
    auto *column = card->column();
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(16);
    auto *badge = new QLabel(card);
    badge->setFixedSize(64, 64);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(ImageHelper::appSvgImage(icon, kAccent, 30, 30));
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 32px; }").arg(ColorsManager::bluePrimaryDegree100Color().name()));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    auto *text = new QLabel(message, card);
    text->setObjectName(QStringLiteral("ads_status_text"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    QFont f = text->font();
    f.setBold(true);
    f.setPixelSize(16);
    text->setFont(f);
    column->addWidget(text);
    auto *button = new QPushButton(QIcon(ImageHelper::appSvgImage(QStringLiteral("repeat"), Qt::white, 18, 18)), buttonLabel, card);
    button->setObjectName(QStringLiteral("ads_status_retry"));
    button->setMinimumHeight(40);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 10px; padding: 0 20px; font-weight: 700; }")
                              .arg(kAccent.name()));
    QPointer<AdsController> controller = _adsController;
    // The click only starts the load. The card itself is replaced or removed by a later render(),
    // when the state has changed. The weak pointer covers a controller destroyed before the click.
    connect(button, &QPushButton::clicked, this, [controller] {
        if (controller)
            startDetached(controller->loadHome());
    });
    column->addWidget(button, 0, Qt::AlignHCenter);
    return card;
}

// Picks one of four states and shows what belongs to it. Content already there has priority over
// loading and errors: a failed reload with old content on the page keeps the sections, and only
// the banner reports it.
void AdsScreen::_buildContent()
{
    const AdsController &c = ctl();
    const bool visible = c.hasVisibleContent();
    // Before the first load has finished this holds even when no request is running yet, so the
    // page opens with placeholders and not with the empty card.
    if ((c.isLoading || !c.hasLoadedOnce) && !visible && !c.hasError())
        state_ = ContentState::Placeholders;
    else if (c.hasError() && !visible)
        state_ = ContentState::Error;
    else if (c.isEmpty())
        state_ = ContentState::Empty;
    else
        state_ = ContentState::Sections;

    placeholders_->setVisible(state_ == ContentState::Placeholders);
    sections_->setVisible(state_ == ContentState::Sections);
    // The key stays empty for placeholders and sections. Changing to one of these deletes the card
    // and creates none, while an unchanged error or empty state keeps its card and button as they
    // are.
    QString statusKey;
    if (state_ == ContentState::Error)
        statusKey = QStringLiteral("error|") + _resolveAdsStatusMessage(c.errorMessage);
    else if (state_ == ContentState::Empty)
        statusKey = QStringLiteral("empty|") + languageCode(activeLanguage());
    if (statusKey != statusKey_) {
        statusKey_ = statusKey;
        // Deleting the widget also takes it out of the column, so index 1 is free again for the
        // next card.
        delete status_;
        status_ = nullptr;
        if (state_ == ContentState::Error)
            status_ = _buildStatusCard(QStringLiteral("cloud-off"), _resolveAdsStatusMessage(c.errorMessage),
                                       tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"));
        else if (state_ == ContentState::Empty)
            status_ = _buildStatusCard(QStringLiteral("box"),
                                       tx(u"لا يوجد محتوى للعرض حاليًا", u"Nothing to show yet", u"Henüz gösterilecek içerik yok"),
                                       tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"));
        if (status_)
            content_->insertWidget(1, status_);
    }
    // In the other states the hidden sections and their keys are left as they are and are brought
    // up to date when the sections are shown again.
    if (state_ != ContentState::Sections)
        return;
    _buildSurveySection();
    _buildTipsSection();
    _buildLatestSections();
    _buildLowerSections();
}

// Fills the carousel. A dismissed section is treated like an empty list, so both hide the slot and
// drop the pager.
void AdsScreen::_buildSurveySection()
{
    AdsController &c = ctl();
    const QList<AdsQuestionnaireModel> list = c.questionnaireSectionDismissed ? QList<AdsQuestionnaireModel>() : c.questionnaires();
    QStringList ids;
    for (const AdsQuestionnaireModel &q : list)
        ids << q.id;
    survey_->setVisible(!list.isEmpty());
    if (list.isEmpty()) {
        surveyIds_.clear();
        clearLayout(survey_->layout());
        return;
    }
    const bool desktop = widthClass() == Width::Desktop;
    SurveyPager *pager = survey_->findChild<SurveyPager *>();
    // The same questionnaires in the same order keep their pager, so choosing an option does not
    // throw the user back to the first page. A new, missing or moved id makes a new one.
    if (ids != surveyIds_ || !pager) {
        surveyIds_ = ids;
        clearLayout(survey_->layout());
        pager = new SurveyPager(survey_);
        survey_->layout()->addWidget(pager);
    }
    // The height depends on the width class and the list, so it is set on each render. The pager
    // passes a new height on to its cards through its resizeEvent().
    pager->setFixedHeight(int(std::ceil(_calculateSurveySectionHeight(desktop, list))));
    QPointer<AdsController> controller = _adsController;
    QList<SurveyCard::Args> pages;
    for (int i = 0; i < list.size(); ++i) {
        // The callbacks hold a copy of the id and a weak pointer to the controller, so they depend
        // neither on the list nor on the controller still being there.
        const QString id = list.at(i).id;
        SurveyCard::Args args;
        args.options = c.surveyOptionsFor(id);
        args.onOptionSelected = [controller, id](QString value) {
            if (controller)
                startDetached(controller->selectSurveyOption(id, value));
        };
        args.question = list.at(i).question;
        args.selectedValue = c.selectedSurveyOptionFor(id);
        args.remainingDaysLabel = tx(u"الأيام المتبقية", u"Days Remaining", u"Kalan gün") + QStringLiteral(": ") +
                                  c.questionnaireRemainingDaysLabel(id) + QLatin1Char(' ') + tx(u"أيام", u"days", u"gün");
        args.isLocked = c.isQuestionnaireLocked(id);
        args.isSubmitting = c.isQuestionnaireSubmitting(id);
        args.onSubmit = [controller, id] {
            if (controller)
                startDetached(controller->submitSurveyAnswer(id));
        };
        args.onDismiss = [controller] {
            if (controller)
                startDetached(controller->dismissQuestionnaireSection());
        };
        // A stored answer of only spaces counts as no selection.
        args.hasSelection = args.selectedValue && !args.selectedValue->trimmed().isEmpty();
        pages << std::move(args);
    }
    pager->setPages(std::move(pages));
}

void AdsScreen::_buildTipsSection()
{
    // A copy of the tip is compared with the one last shown, and an equal tip leaves the card
    // untouched. Visibility is set before that, so it is right in either case.
    const std::optional<AdsTipModel> tip = ctl().featuredTip();
    tip_->setVisible(tip.has_value());
    if (tip == tipShown_)
        return;
    tipShown_ = tip;
    clearLayout(tip_->layout());
    if (!tip)
        return;
    auto *card = new AdsCard(tip_);
    card->setObjectName(QStringLiteral("ads_tip_card"));
    auto *column = card->column();
    column->setSpacing(10);
    auto *header = new QHBoxLayout();
    header->setSpacing(10);
    auto *badge = new QLabel(card);
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(ImageHelper::appSvgImage(QStringLiteral("info-circle"), QColor::fromRgba(0xFFF59E0B), 20, 20));
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 18px; }").arg(ColorsManager::yellowTint().name()));
    header->addWidget(badge);
    auto *heading = new QLabel(tx(u"مع كافيلو", u"With Kavelo", u"Kavelo ile"), card);
    heading->setObjectName(QStringLiteral("tip_heading"));
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPixelSize(16);
    heading->setFont(hf);
    header->addWidget(heading, 1);
    auto *close = new QToolButton(card);
    close->setObjectName(QStringLiteral("tip_close"));
    close->setAutoRaise(true);
    close->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("close"), std::nullopt, 14, 14)));
    QPointer<AdsController> controller = _adsController;
    connect(close, &QToolButton::clicked, this, [controller] {
        if (controller)
            controller->dismissTipSection();
    });
    header->addWidget(close);
    column->addLayout(header);
    auto *description = new QLabel(tip->description, card);
    description->setObjectName(QStringLiteral("tip_description"));
    description->setWordWrap(true);
    column->addWidget(description);
    if (!tip->reference.trimmed().isEmpty()) {
        auto *reference = new QLabel(tip->reference, card);
        reference->setObjectName(QStringLiteral("tip_reference"));
        reference->setWordWrap(true);
        reference->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; padding: 8px 12px; }")
                                     .arg(ColorsManager::bluePrimaryDegree100Color().name()));
        column->addWidget(reference);
    }
    // A link of only spaces gives no button. Whether the address may be opened is decided on the
    // click, by safeExternalLink().
    if (!tip->link.trimmed().isEmpty()) {
        const QColor orange = QColor::fromRgba(0xFFF97316);
        auto *more = new QPushButton(QIcon(ImageHelper::appSvgImage(QStringLiteral("export"), orange, 16, 16)),
                                     tx(u"عرض المزيد", u"See More", u"Daha Fazla Gör"), card);
        more->setObjectName(QStringLiteral("tip_see_more"));
        more->setFlat(true);
        more->setCursor(Qt::PointingHandCursor);
        more->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; font-weight: 700; text-align: left; }").arg(orange.name()));
        const QString link = tip->link;
        connect(more, &QPushButton::clicked, this, [this, link] { startDetached(_openExternalLink(link, this)); });
        column->addWidget(more, 0, Qt::AlignLeading);
    }
    tip_->layout()->addWidget(card);
}

void AdsScreen::_buildLatestSections()
{
    AdsController &c = ctl();
    const QList<AdsEntity> ads = c.latestAdsItems();
    const QList<AdsEntity> products = c.latestProductItems();
    latest_->setVisible(!ads.isEmpty() || !products.isEmpty());
    const bool desktop = widthClass() == Width::Desktop;
    // The key holds the arrangement and the language but not the entries. New entries alone
    // therefore do not rebuild the block; they go into the existing sections below.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(desktop).arg(!ads.isEmpty()).arg(!products.isEmpty()).arg(languageCode(activeLanguage()));
    if (key == latestKey_) {
        // The same sections take the new lists: pictures already measured are not measured again.
        int i = 0;
        // The sections were stored with ads first and products second, and only those that had
        // entries. The loop counts the same way: without ads, products are at index 0. The key
        // fixes which of the two exist, so the indexes still match.
        for (const QList<AdsEntity> *items : {&ads, &products})
            if (!items->isEmpty() && i < latestSections_.size() && latestSections_.at(i))
                latestSections_.at(i++)->setItems(*items);
        return;
    }
    latestKey_ = key;
    // The stored pointers are dropped together with the widgets they refer to, before new sections
    // are added.
    latestSections_.clear();
    clearLayout(latest_->layout());
    if (ads.isEmpty() && products.isEmpty())
        return;
    auto *block = new QWidget(latest_);
    // Side by side on desktop, one below the other otherwise.
    QBoxLayout *line = desktop ? static_cast<QBoxLayout *>(new QHBoxLayout(block)) : new QVBoxLayout(block);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    QPointer<AdsController> controller = _adsController;
    const QString viewMore = tx(u"عرض المزيد", u"View more", u"Daha Fazla Gör");
    if (!ads.isEmpty()) {
        // The full list is read from the controller on the click, so the opened page gets the
        // entries of that moment and not those from when the section was built.
        auto *section = new LatestSection(tx(u"أحدث الإعلانات", u"Latest Ads", u"En Son İlanlar"), viewMore, ads, [controller] {
            if (controller)
                AppNavigator::push(QStringLiteral("LatestAdsScreen"), new LatestAdsScreen(controller->latestAds()));
        }, block);
        section->setObjectName(QStringLiteral("latest_ads_section"));
        line->addWidget(section, 1, Qt::AlignTop);
        latestSections_ << section;
    }
    if (!products.isEmpty()) {
        auto *section = new LatestSection(tx(u"أحدث المنتجات", u"Latest Products", u"En Son Ürünler"), viewMore, products, [controller] {
            if (controller)
                AppNavigator::push(QStringLiteral("LatestProductsScreen"), new LatestProductsScreen(controller->latestProducts()));
        }, block);
        section->setObjectName(QStringLiteral("latest_products_section"));
        line->addWidget(section, 1, Qt::AlignTop);
        latestSections_ << section;
    }
    latest_->layout()->addWidget(block);
}

// Reads the jobs and the width at the time of the click. At Tablet width every job of the feed is
// passed on; at the other two widths only those with their status set.
void AdsScreen::openJobsList()
{
    if (!_adsController)
        return;
    QList<AdsJobModel> jobs;
    const bool tablet = widthClass() == Width::Tablet;
    for (const AdsJobModel &j : _adsController->homeData.jobs)
        if (tablet || j.status)
            jobs << j;
    AppNavigator::push(QStringLiteral("AdsJobsListScreen"), new AdsJobsListScreen(jobs));
}

// Fills the block of jobs and doctors. Here the key contains all the displayed data, so any
// changed field rebuilds both sections; there is no update in place as in the latest block.
void AdsScreen::_buildLowerSections()
{
    AdsController &c = ctl();
    const QList<AdsEntity> jobs = c.jobsList();
    // doctorsList() only decides whether doctors are shown at all. The entries come from the feed
    // itself, reduced to those with an active status, so the result can still be empty.
    const QList<AdsDoctorModel> doctors = c.doctorsList().isEmpty() ? QList<AdsDoctorModel>() : activeDoctors(c.homeData);
    lower_->setVisible(!jobs.isEmpty() || !doctors.isEmpty());
    const Width width = widthClass();
    const QString key = QString::number(int(width)) + languageCode(activeLanguage()) + QChar(4) + entitiesKey(jobs) + QChar(4) + doctorsKey(doctors);
    if (key == lowerKey_)
        return;
    lowerKey_ = key;
    clearLayout(lower_->layout());
    if (jobs.isEmpty() && doctors.isEmpty())
        return;
    auto *block = new QWidget(lower_);
    const bool desktop = width == Width::Desktop;
    QBoxLayout *line = desktop ? static_cast<QBoxLayout *>(new QHBoxLayout(block)) : new QVBoxLayout(block);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(desktop ? 16 : 24);
    // The callback uses this directly: the section is a descendant of the screen and cannot
    // outlive it.
    if (!jobs.isEmpty())
        line->addWidget(new AdsJobsSection(jobs, [this] { openJobsList(); }, block), 1, Qt::AlignTop);
    if (!doctors.isEmpty())
        line->addWidget(new AdsDoctorSection(doctors, block), 1, Qt::AlignTop);
    lower_->layout()->addWidget(block);
}

// Rendering waits for the next turn of the event loop, so a burst of size changes costs one pass.
// If a render is already queued, that one will see the new size.
void AdsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!renderQueued_) {
        renderQueued_ = true;
        QTimer::singleShot(0, this, [this] { render(); });
    }
}

// Texts are redrawn at once in the new language, and the feed is asked for again only if the
// language code really differs from the last one requested.
void AdsScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        bannerKey_.clear();
        // The remembered tip carries no language, so it has to be forgotten for the card's heading
        // and button to be built again. The keys of the latest and lower blocks include the
        // language and differ on their own.
        tipShown_.reset();
        render();
        const QString lang = _resolveHomeRequestLang();
        if (!_homeRequestLang) {
            _homeRequestLang = lang;
        } else if (lang != *_homeRequestLang) {
            _homeRequestLang = lang;
            QPointer<AdsController> controller = _adsController;
            // The request starts in the next turn, after this event has been handled, and only if
            // the controller still exists by then. The new code was stored before, so a second
            // event for the same language asks for nothing.
            QTimer::singleShot(0, this, [controller] {
                if (controller)
                    startDetached(controller->refreshHomeForLanguageChange());
            });
        }
    }
    QWidget::changeEvent(event);
}
