// The landing page: its content states, carousel, banner, refresh and language reloads.
#include "home_feed_fixture.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/sync/db_initialization_controller.h"
#include "core/widgets/pull_to_refresh.h"
#include "views/ads/screens/ads_screen.h"
#include "views/ads/screens/latest_ads_screen.h"
#include "views/ads/widgets/latest_section.h"
#include "views/ads/widgets/survey_card.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QToolButton>

namespace {
AdsQuestionnaireModel questionnaire(int questionLength, int options)
{
    AdsQuestionnaireModel q;
    q.question = QString(questionLength, QLatin1Char('x'));
    for (int i = 0; i < options; ++i)
        q.options << AdsQuestionOptionModel{QString::number(i), QString::number(i), i};
    return q;
}
} // namespace

TEST(AdsScreenRules, CarouselHeightAndStatusText)
{
    struct Case {
        bool desktop;
        QList<AdsQuestionnaireModel> list;
        double height;
    };
    const Case cases[] = {
        {true, {questionnaire(100, 2), questionnaire(20, 4), questionnaire(30, 3)}, 484},
        {true, {questionnaire(65, 3)}, 236 + 168},
        {true, {questionnaire(66, 3)}, 236 + 168 + 24},
        {false, {questionnaire(171, 2)}, 228 + 96 + 24 * 4},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(AdsScreen::_calculateSurveySectionHeight(c.desktop, c.list), c.height);

    activeLanguageObs().set(AppLanguage::English);
    EXPECT_EQ(AdsScreen::_resolveAdsStatusMessage("Network Error. Please try again."), "No internet connection");
    EXPECT_EQ(AdsScreen::_resolveAdsStatusMessage("You are offline"), "No internet connection");
    EXPECT_EQ(AdsScreen::_resolveAdsStatusMessage("Ağ Hatası. Lütfen tekrar deneyin."), "Ağ Hatası. Lütfen tekrar deneyin.");
    activeLanguageObs().set(AppLanguage::Arabic);

    // Only web addresses with a host leave the application.
    for (const char *bad : {"", "  ", "file:///etc/passwd", "javascript:alert(1)", "https://", "mailto:a@b.c", "/bin/sh"})
        EXPECT_FALSE(AdsScreen::safeExternalLink(bad)) << bad;
    EXPECT_EQ(AdsScreen::safeExternalLink(" https://www.who.int/ ")->host(), "www.who.int");
}

class AdsScreenTest : public HomeFeedTest {
protected:
    void SetUp() override
    {
        HomeFeedTest::SetUp();
        DbInitializationController::firstSyncCompleted = true;
        AdsService *s = service.get();
        registry->lazy<AdsController>([s](Registry &) { return std::make_unique<AdsController>(s); });
        AdsScreen::bannerFadeMs() = 1;
    }
    void TearDown() override
    {
        delete screen;
        QCoreApplication::processEvents();
        DbInitializationController::firstSyncCompleted = false;
        HomeFeedTest::TearDown();
    }
    void open()
    {
        screen = new AdsScreen();
        AppNavigator::push(QStringLiteral("AdsScreen"), screen);
    }
    AdsController &controller() { return registry->get<AdsController>(); }
    int homeRequests() const
    {
        int n = 0;
        for (const ScriptApi::Call &c : api.calls)
            n += c.path == "v1/home";
        return n;
    }
    QPointer<AdsScreen> screen;
};

TEST_F(AdsScreenTest, ContentStates)
{
    // First open without a cache: placeholders until the server answers; offline: the error card.
    net.online = false;
    api.hold = true;
    open();
    EXPECT_EQ(screen->contentState(), AdsScreen::ContentState::Placeholders);
    ASSERT_EVENTUALLY(screen->contentState() == AdsScreen::ContentState::Error);
    EXPECT_EQ(screen->findChild<QLabel *>("ads_status_text")->text(), "No internet connection");
    EXPECT_EQ(screen->findChild<QPushButton *>("ads_status_retry")->text(), "Retry");

    // Retry online with an empty feed: the empty card.
    net.online = true;
    api.hold = false;
    api.onGet = [] { return Json{{"data", Json::object()}}; };
    screen->findChild<QPushButton *>("ads_status_retry")->click();
    ASSERT_EVENTUALLY(screen->contentState() == AdsScreen::ContentState::Empty);
    EXPECT_EQ(screen->findChild<QLabel *>("ads_status_text")->text(), "Nothing to show yet");

    // A feed: the sections, with the banner while a refresh runs over them and after it fails.
    api.onGet = [] { return oneOfEach(); };
    runVoid(controller().loadHome());
    ASSERT_EVENTUALLY(screen->contentState() == AdsScreen::ContentState::Sections);
    EXPECT_TRUE(screen->findChild<QWidget *>("SurveyCard"));
    EXPECT_EQ(screen->findChild<QLabel *>("tip_heading")->text(), "With Kavelo");
    EXPECT_TRUE(screen->findChild<QWidget *>("AdsJobsSection"));
    EXPECT_TRUE(screen->findChild<QWidget *>("AdsDoctorSection"));
    api.hold = true;
    startDetached(controller().loadHome());
    ASSERT_EVENTUALLY(screen->bannerText() == "Updating content...");
    controller().errorMessage.clear();
    api.hold = false;
    ASSERT_EVENTUALLY(!controller().isLoading);
    controller().errorMessage = QStringLiteral("Server is down");
    emit controller().changed();
    ASSERT_EVENTUALLY(screen->bannerText() == "Server is down");
    EXPECT_EQ(screen->contentState(), AdsScreen::ContentState::Sections);
}

TEST_F(AdsScreenTest, ASectionChosenAsTheFeedIsBuiltStaysChosen)
{
    api.onGet = [] { return oneOfEach(); };
    DrawerScreenController &drawer = registry->get<DrawerScreenController>();
    // A choice left from before the feed opened gives way to the first entry after its first frame.
    drawer.setIndex(4);
    open();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(drawer.index(), 0);
    AppNavigator::pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Chosen (or restored) in the turn the feed is built: the section stays.
    open();
    drawer.setIndex(3);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(drawer.index(), 3);
}

TEST_F(AdsScreenTest, RefreshAndLanguageReloads)
{
    api.onGet = [] { return oneOfEach(); };
    open();
    ASSERT_EVENTUALLY(homeRequests() == 1 && !controller().isLoading);

    // Two quick presses run one refresh; the button is disabled meanwhile and the banner hidden.
    api.hold = true;
    auto *refresh = screen->findChild<QToolButton *>("ads_refresh");
    refresh->click();
    refresh->click();
    ASSERT_EVENTUALLY(controller().isLoading);
    EXPECT_TRUE(screen->isRefreshing());
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_EQ(screen->bannerText(), "");
    api.hold = false;
    ASSERT_EVENTUALLY(!screen->isRefreshing());
    EXPECT_EQ(homeRequests(), 2);

    // Each switch reloads once, English and Turkish too: the feed's texts follow the three languages.
    // "lang" is "ar" or "en"; the interface's language rides in "Accept-Language", read at the request.
    struct Step {
        AppLanguage language;
        int requests;
        const char *lang, *accept;
    };
    const Step steps[] = {{AppLanguage::Arabic, 3, "ar", "ar"}, {AppLanguage::English, 4, "en", "en"}, {AppLanguage::Turkish, 5, "en", "tr"}};
    for (const Step &s : steps) {
        activeLanguageObs().set(s.language);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(screen, &change);
        ASSERT_EVENTUALLY(homeRequests() == s.requests && !controller().isLoading);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(homeRequests(), s.requests);
        EXPECT_EQ(api.calls.last().headers.value("lang"), s.lang);
        EXPECT_EQ(api.calls.last().headers.value("Accept-Language"), s.accept);
    }
    activeLanguageObs().set(AppLanguage::English);
}

TEST_F(AdsScreenTest, LatestBlockAndLists)
{
    api.onGet = [] {
        return Json::parse(R"({"data": {"latest_products": [{"title": "P1", "status": true}, {"title": "P2", "status": true}],
            "ads": [{"title": "On", "status": true}, {"title": "Off", "status": false}]}})");
    };
    open();
    ASSERT_EVENTUALLY(screen->contentState() == AdsScreen::ContentState::Sections);
    EXPECT_FALSE(screen->findChild<LatestSection *>("latest_ads_section"));
    auto *products = screen->findChild<LatestSection *>("latest_products_section");
    ASSERT_TRUE(products);
    ASSERT_EVENTUALLY(products->width() > 0);
    const QWidget *block = screen->findChild<QWidget *>("ads_latest_block");
    EXPECT_GE(products->width(), block->width() - 2); // alone, it takes the row
    EXPECT_FALSE(screen->findChild<QWidget *>("SurveyCard"));

    products->findChild<QPushButton *>("view_more")->click();
    auto *list = qobject_cast<LatestProductsScreen *>(AppNavigator::top());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->lines(), QStringList({"P1", "P2"}));
    AppNavigator::pop();

    // The desktop "View more" of the jobs passes the active jobs.
    screen->findChild<QWidget *>("AdsJobsSection")->findChild<QPushButton *>("view_more")->click();
    ASSERT_TRUE(AppNavigator::top()->objectName() == "AdsJobsListScreen");
    EXPECT_EQ(static_cast<AdsRecordListPage *>(AppNavigator::top())->lines(), QStringList({"On"}));
    AppNavigator::pop();
}

TEST_F(AdsScreenTest, NarrowForms)
{
    window.resize(900, 720);
    api.onGet = [] { return oneOfEach(); };
    open();
    ASSERT_EVENTUALLY(screen->contentState() == AdsScreen::ContentState::Sections);
    EXPECT_TRUE(screen->findChild<QLabel *>("ads_page_title")->isVisible());
    EXPECT_EQ(screen->findChild<QLabel *>("ads_page_title")->text(), "Advertisements");
    EXPECT_FALSE(screen->findChild<QToolButton *>("ads_refresh")->isVisible());
    auto *ads = screen->findChild<LatestSection *>("latest_ads_section");
    ASSERT_TRUE(ads);
    EXPECT_FALSE(ads->showsRail());
    // The tablet form hands every job to the list, active or not.
    api.onGet = [] { return Json::parse(R"({"data": {"ads": [{"title": "On", "status": true}, {"title": "Off"}]}})"); };
    runVoid(controller().loadHome());
    ASSERT_EVENTUALLY(screen->findChild<QWidget *>("AdsJobsSection") && !screen->findChild<LatestSection *>("latest_ads_section"));
    screen->findChild<QWidget *>("AdsJobsSection")->findChild<QPushButton *>("view_more")->click();
    ASSERT_EQ(AppNavigator::top()->objectName(), "AdsJobsListScreen");
    EXPECT_EQ(static_cast<AdsRecordListPage *>(AppNavigator::top())->lines(), QStringList({"On", "Off"}));
    AppNavigator::pop();
}

// A long carousel builds the pages near its view (the others when they come near), and a drag that
// ends between two pages comes to rest on a page's start.
TEST_F(AdsScreenTest, TheCarouselBuildsThePagesNearItsViewAndRestsOnAPage)
{
    api.onGet = [] {
        Json list = Json::array();
        for (int i = 0; i < 12; ++i)
            list.push_back({{"id", "q" + std::to_string(i)}, {"question", "Question " + std::to_string(i)}, {"status", true},
                            {"end_date", "2099-01-01"}, {"options", Json::array({{{"id", "a" + std::to_string(i)}, {"content", "A"}, {"order", 1}}})}});
        return Json{{"data", {{"questionnaires", list}}}};
    };
    open();
    ASSERT_EVENTUALLY(screen->findChild<QScrollArea *>("survey_pager") && !controller().isLoading);
    auto *pager = screen->findChild<QScrollArea *>("survey_pager");
    ASSERT_EVENTUALLY(pager->viewport()->width() > 300);
    auto questions = [pager] {
        QStringList out;
        for (SurveyCard *card : pager->findChildren<SurveyCard *>())
            out << card->questionText();
        return out;
    };
    EXPECT_EQ(questions(), QStringList({"Question 0", "Question 1", "Question 2"}));
    QScrollBar *bar = pager->horizontalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_TRUE(questions().contains("Question 11"));
    EXPECT_FALSE(questions().contains("Question 5"));
    bar->setValue(0);

    const double page = pager->viewport()->width() * 0.96;
    QScroller *scroller = QScroller::scroller(pager->viewport());
    const QPointF from(pager->viewport()->width() * 0.9, 20);
    qint64 ms = 1000;
    scroller->handleInput(QScroller::InputPress, from, ms);
    QPointF at = from;
    for (int i = 0; i < 12; ++i)
        scroller->handleInput(QScroller::InputMove, at -= QPointF(page * 0.035, 0), ms += 16);
    scroller->handleInput(QScroller::InputRelease, at, ms += 16);
    ASSERT_EVENTUALLY(scroller->state() == QScroller::Inactive);
    const int rest = bar->value();
    EXPECT_GT(rest, 0);
    EXPECT_NEAR(rest, std::round(std::round(rest / page) * page), 1) << rest << " against pages of " << page;

    // Pulled past its start it gives way (the pages move with the pointer), then springs back.
    bar->setValue(0);
    const QPoint home = pager->viewport()->pos();
    scroller->handleInput(QScroller::InputPress, from, ms += 500);
    at = from;
    for (int i = 0; i < 8; ++i)
        scroller->handleInput(QScroller::InputMove, at += QPointF(20, 0), ms += 16);
    ASSERT_EVENTUALLY(pager->viewport()->x() > home.x()); // the drag is applied on the scroller's frames
    scroller->handleInput(QScroller::InputRelease, at, ms += 16);
    ASSERT_EVENTUALLY(scroller->state() == QScroller::Inactive);
    EXPECT_EQ(pager->viewport()->pos(), home);
    EXPECT_EQ(bar->value(), 0);
}

// Pulled down past its top the page refreshes once, the indicator turning until the feed is in; a
// short pull, or one while a refresh runs, starts nothing. The content itself never moves past its top.
TEST_F(AdsScreenTest, PullingThePageDownRefreshesIt)
{
    api.onGet = [] { return oneOfEach(); };
    open();
    ASSERT_EVENTUALLY(homeRequests() == 1 && !controller().isLoading);
    auto *area = screen->findChild<QScrollArea *>("ads_scroll");
    auto *pull = area->findChild<PullToRefresh *>();
    ASSERT_TRUE(pull);
    QScroller *scroller = QScroller::scroller(area->viewport());
    qint64 ms = 1000;
    auto drag = [&](double distance) {
        QPointF at(area->viewport()->width() / 2.0, 20);
        scroller->handleInput(QScroller::InputPress, at, ms += 500);
        for (int i = 0; i < 10; ++i)
            scroller->handleInput(QScroller::InputMove, at += QPointF(0, distance / 10), ms += 16);
        // The drag is applied on the scroller's frames.
        ASSERT_EVENTUALLY(pull->pulled() > 0);
        EXPECT_EQ(area->viewport()->pos(), QPoint(0, 0));
        EXPECT_TRUE(pull->indicator()->isVisible());
        scroller->handleInput(QScroller::InputRelease, at, ms += 16);
        ASSERT_EVENTUALLY(scroller->state() == QScroller::Inactive);
    };

    drag(pull->armDistance() / 2);
    EXPECT_FALSE(screen->isRefreshing());
    EXPECT_EQ(homeRequests(), 1);

    api.hold = true;
    drag(pull->armDistance() * 4);
    ASSERT_EVENTUALLY(controller().isLoading);
    EXPECT_TRUE(screen->isRefreshing());
    EXPECT_TRUE(pull->isRefreshing());
    EXPECT_TRUE(pull->indicator()->isVisible());
    EXPECT_EQ(screen->bannerText(), ""); // the indicator shows the activity
    drag(pull->armDistance() * 4);
    api.hold = false;
    ASSERT_EVENTUALLY(!screen->isRefreshing() && !pull->isRefreshing());
    EXPECT_FALSE(pull->indicator()->isVisible());
    EXPECT_EQ(homeRequests(), 2);
}
