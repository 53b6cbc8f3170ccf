// The questionnaire card, the jobs section and the latest section.
#include "home_feed_fixture.h"
#include "core/helper/image_helper.h"
#include "views/ads/widgets/ads_jobs_section.h"
#include "views/ads/widgets/custom_icon_text.h"
#include "views/ads/widgets/latest_section.h"
#include "views/ads/widgets/survey_card.h"

#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {
// Builds the card's arguments around the two options a and b. hasSelection is derived from
// selected, so a case cannot claim a picked option without giving its value. The callbacks stay
// unset here; SurveyCardStates sets them before it clicks.
SurveyCard::Args argsOf(bool locked, bool submitting, std::optional<QString> selected)
{
    SurveyCard::Args a;
    a.options = {{{"value", "a"}, {"label", "A"}}, {{"value", "b"}, {"label", "B"}}};
    a.question = "Q?";
    a.selectedValue = selected;
    a.remainingDaysLabel = "Days Remaining: 3 days";
    a.isLocked = locked;
    a.isSubmitting = submitting;
    a.hasSelection = selected.has_value();
    return a;
}
} // namespace

TEST_F(FrameTest, SurveyCardStates)
{
    struct Case {
        const char *state;
        bool locked, submitting;
        std::optional<QString> selected;
        bool radiosActive, progress, lock, submit;
    };
    // Submit is active in just one state: an option is picked and the card is neither locked nor
    // sending. In "sending" both flags are set and the progress display wins, so the lock stays
    // hidden until the vote has gone through.
    const Case cases[] = {
        {"open", false, false, std::nullopt, true, false, false, false},
        {"picked", false, false, QStringLiteral("b"), true, false, false, true},
        {"sending", true, true, QStringLiteral("b"), false, true, false, false},
        {"voted", true, false, QStringLiteral("b"), false, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        // The callbacks hold a reference to this log, so it is declared before the card and
        // outlives it.
        QStringList log;
        SurveyCard::Args args = argsOf(c.locked, c.submitting, c.selected);
        args.onOptionSelected = [&log](QString v) { log << "pick " + v; };
        args.onSubmit = [&log] { log << "submit"; };
        args.onDismiss = [&log] { log << "dismiss"; };
        SurveyCard card(args, stack);
        card.resize(600, 400);
        // isVisible() is true only when the widget and its ancestors are shown, so without this
        // call the progress and lock checks would read false in every state.
        card.show();
        ASSERT_EQ(card.tiles().size(), 2);
        // The second tile is option b, the value used by each case that has a selection.
        EXPECT_EQ(card.tiles()[1]->isSelected(), c.selected.has_value());
        EXPECT_EQ(card.tiles()[0]->radio()->isEnabled(), c.radiosActive);
        EXPECT_EQ(card.findChild<QWidget *>("survey_progress")->isVisible(), c.progress);
        EXPECT_EQ(card.findChild<QWidget *>("survey_lock")->isVisible(), c.lock);
        auto *submit = card.findChild<QPushButton *>("survey_submit");
        EXPECT_EQ(submit->isEnabled(), c.submit);
        EXPECT_EQ(submit->text(), "Submit");
        EXPECT_EQ(card.findChild<QLabel *>("survey_days_chip")->text(), "Days Remaining: 3 days");
        // click() on a disabled button does nothing, so these clicks also test the enabled states.
        // In "open" the pick of a is reported but the submit click that follows still does
        // nothing: the card does not enable itself on a pick, it goes by the arguments it was
        // given.
        card.tiles()[0]->radio()->click();
        submit->click();
        card.findChild<QToolButton *>("survey_close")->click();
        QStringList expected;
        if (c.radiosActive)
            expected << "pick a";
        if (c.submit)
            expected << "submit";
        // Closing is possible in every state, even while a vote is being sent.
        expected << "dismiss";
        EXPECT_EQ(log, expected);
    }
    // A question of nothing but spaces counts as missing, and the card shows its default question
    // instead.
    SurveyCard::Args blank = argsOf(false, false, std::nullopt);
    blank.question = "   ";
    SurveyCard card(blank, stack);
    EXPECT_EQ(card.questionText(), "What is the best way to display pharmacy advertisements?");
    EXPECT_EQ(card.findChild<QLabel *>("survey_title")->text(), "New Survey");
}

// Without jobs the section takes no room at all and makes no heading. With five jobs it builds
// rows for three and leaves the rest to the "view more" button, whose press reaches the callback
// once.
TEST_F(FrameTest, JobsSectionShowsThreeRows)
{
    AdsJobsSection empty({}, [] {}, stack);
    EXPECT_EQ(empty.size(), QSize(0, 0));
    EXPECT_FALSE(empty.findChild<QWidget *>("section_heading"));

    QList<AdsEntity> jobs;
    for (int i = 0; i < 5; ++i)
        jobs << AdsEntity{AdsController::kLogo, QStringLiteral("Job %1").arg(i), QStringLiteral("Co")};
    int opened = 0;
    AdsJobsSection section(jobs, [&opened] { ++opened; }, stack);
    EXPECT_EQ(section.rowCount(), 3);
    EXPECT_EQ(section.findChildren<QWidget *>("job_row").size(), 3);
    section.findChild<QPushButton *>("view_more")->click();
    EXPECT_EQ(opened, 1);
    // The logo is an asset and shows at once.
    EXPECT_EQ(section.findChild<NetworkPicture *>()->state(), NetworkPicture::State::Loaded);
}

TEST(LatestSectionSizes, RailWidthsAndPager)
{
    struct Case {
        double aspect, section, width;
    };
    // The widths fit a card height of 280 times the aspect. 2.0 gives 560 and 0.75 gives 210,
    // while 5.0 would give 1400 and stops at 672 (2.4 × 280), and 0.3 would give 84 and is raised
    // to 126 (0.45 × 280). The last case reaches 672 too, but a section 500 wide cuts it to 500.
    const Case cases[] = {
        {1000.0 / 500, 1000, 560}, {5.0, 1000, 672}, {300.0 / 1000, 1000, 126}, {0.75, 1000, 210}, {2.4, 500, 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.aspect);
        EXPECT_DOUBLE_EQ(LatestSection::railCardWidth(c.aspect, c.section), c.width);
    }
    EXPECT_DOUBLE_EQ(LatestSection::pagerHeightFor(400), 488);
    EXPECT_NEAR(LatestSection::pagerCardWidthFor(400), 335.92, 1e-9);
}

TEST_F(FrameTest, LatestSectionMeasuresItsPictures)
{
    // Spaces around a reference are ignored but the scheme must be in lower case, so the capital
    // form is not treated as a web address.
    EXPECT_FALSE(ImageHelper::isWebReference("HTTP://example.com/a.png"));
    EXPECT_TRUE(ImageHelper::isWebReference("  https://example.com/a.png"));
    NetworkPicture capitals("HTTP://example.com/a.png", stack);
    EXPECT_TRUE(capitals.showsFallback()); // looked up as an asset, which does not exist

    LatestSection empty("Latest Ads", "View more", {}, [] {}, stack);
    EXPECT_EQ(empty.height(), 0);
    EXPECT_FALSE(empty.findChild<QWidget *>("section_heading"));

    // The logo (240 × 240) measures square; a missing asset takes the default shape.
    const QList<AdsEntity> items = {{" assets/images/logo.png ", "A", ""}, {"assets/images/logo.png", "B", ""},
                                    {"assets/none.png", "C", ""}};
    LatestSection section("Latest Ads", "View more", items, [] {}, stack);
    section.resize(1200, 400);
    section.show();
    // Measuring finishes later, so the cache is awaited. Three items leave two entries because the
    // key is the trimmed path, which the first two items share.
    ASSERT_EVENTUALLY(section.aspectCache().size() == 2);
    EXPECT_DOUBLE_EQ(section.aspectCache().value("assets/images/logo.png"), 1.0);
    EXPECT_DOUBLE_EQ(section.aspectCache().value("assets/none.png"), 0.75);
    ASSERT_TRUE(section.showsRail());
    // The rail sizes use the measured shapes at a height of 280: 1.0 × 280 = 280 for the logo and
    // 0.75 × 280 = 210 for the missing asset.
    EXPECT_DOUBLE_EQ(section.cardSizes()[0].width(), 280);
    EXPECT_DOUBLE_EQ(section.cardSizes()[2].width(), 210);

    // A section closed while its picture loads is left alone when the answer comes.
    const QString unreachable = QStringLiteral("http://127.0.0.1:9/latest.png");
    auto *closing = new LatestSection("Latest Ads", "View more", {{unreachable, "X", ""}}, [] {}, stack);
    delete closing;
    // Measuring the same address again gives no shape, and waiting for it lets the event loop run
    // after the section has been deleted.
    EXPECT_FALSE(runTask(ImageHelper::measure(unreachable)));
}

TEST_F(FrameTest, DrawerRowColoursByState)
{
    struct Case {
        AppLanguage language;
        const char *title;
        bool selected;
        std::optional<QColor> colour;
        const char *icon;
        QRgb iconColour, titleColour, ground; // ground 0: none
    };
    // These are ARGB values. The ground 0x26FF5C00 below has an alpha of 0x26, or 38 of 255, so it
    // is a light tint and not a solid orange.
    const QRgb text = 0xFF212121, red = 0xFFF75555, blue = 0xFF0277BF;
    // The delete row is recognised by its title in the active language, so the English title under
    // Turkish is an ordinary row. A colour passed in changes the icon of an unselected row but not
    // its title, which stays red on the green case.
    const Case cases[] = {
        {AppLanguage::English, "Delete your account", true, std::nullopt, "trash_bold", red, red, 0x26FF5C00},
        {AppLanguage::English, "Customers", true, std::nullopt, "trash_bold", blue, blue, 0xFFE0F1FE},
        {AppLanguage::English, "Delete your account", false, QColor(Qt::green), "trash", QColor(Qt::green).rgba(), red, 0},
        {AppLanguage::English, "Customers", false, std::nullopt, "trash", text, text, 0},
        {AppLanguage::Turkish, "Hesabınızı Silin", false, std::nullopt, "trash", text, red, 0},
        {AppLanguage::Turkish, "Delete your account", false, std::nullopt, "trash", text, text, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.title) + (c.selected ? " selected" : ""));
        // Set before the row is built, since the row's title is compared with the text of this
        // language.
        activeLanguageObs().set(c.language);
        CustomIconText row(c.colour, "trash", "trash_bold", c.selected, {}, c.title, stack);
        EXPECT_EQ(row.shownIcon(), c.icon);
        EXPECT_EQ(row.iconColor().rgba(), c.iconColour);
        EXPECT_EQ(row.titleColor().rgba(), c.titleColour);
        // An invalid QColor still reads as opaque black through rgba(), so a row without a ground
        // is mapped to 0 here.
        EXPECT_EQ(row.backgroundColor().isValid() ? row.backgroundColor().rgba() : 0u, c.ground);
    }
    // The language is shared by the whole process, and the last case leaves it at Turkish.
    activeLanguageObs().set(AppLanguage::English);
}
