// The full lists of the home feed: search, cards, dates, links and the picture preview.
#include "home_feed_fixture.h"
#include "core/helper/image_helper.h"
#include "core/widgets/lazy_card_column.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/zoomable_image_view.h"
#include "views/ads/screens/ads_jobs_list_screen.h"
#include "views/ads/screens/latest_ads_screen.h"
#include "views/ads/widgets/ads_card.h"
#include "views/ads/widgets/ads_list_parts.h"
#include "core/platform/platform_channels.h"
#include "support/snack_record.h"

#include "engine/method_channel.h"

#include <QLabel>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace {
// Collects the texts of the widgets with this object name, in the order findChildren() gives. The
// cards use both plain and eliding labels, so both are read, and a widget of another type is
// skipped.
QStringList texts(QWidget *root, const char *name)
{
    QStringList out;
    for (QWidget *w : root->findChildren<QWidget *>(name))
        if (auto *l = qobject_cast<QLabel *>(w))
            out << l->text();
        else if (auto *e = qobject_cast<ElidedLabel *>(w))
            out << e->text();
    return out;
}
} // namespace

// Covers the two text helpers without a window: how a date is shown, and which addresses count as
// links.
TEST(AdsListParts, DatesAndAddresses)
{
    struct Case {
        const char *text, *shown;
    };
    // A time with an offset is moved to UTC before its day is taken: 01:30 at +03:00 is 22:30 the
    // day before, and 23:30 at -0100 is 00:30 the day after. Text that is no real date, such as
    // February 30, is shown as it came, and blank text as "-".
    const Case dates[] = {
        {"2025-03-07 10:00:00", "07 Mar 2025"}, {"2025-03-07T01:30:00+03:00", "06 Mar 2025"}, {"2025-03-07T23:30:00-0100", "08 Mar 2025"},
        {"2025-03-07T10:00:00.123Z", "07 Mar 2025"}, {"20251207", "07 Dec 2025"}, {" 2025-12-31 ", "31 Dec 2025"},
        {"07/03/2025", "07/03/2025"}, {"2025-02-30", "2025-02-30"}, {"", "-"}, {"  ", "-"},
    };
    for (const Case &c : dates)
        EXPECT_EQ(AdsListParts::formatDate(c.text), c.shown) << c.text;
    // Other schemes, an address without a host and one without a scheme are refused.
    for (const char *bad : {"file:///etc/hosts", "ftp://example.com/a", "javascript:x", "https://", "example.com", ""})
        EXPECT_FALSE(AdsListParts::safeUrl(bad)) << bad;
    // Spaces around a good address do not spoil it.
    EXPECT_TRUE(AdsListParts::safeUrl(" https://example.com/a.pdf "));
}

// Uses one job with nearly every field set and one with just a title, to show what a card leaves
// out and what it fills with "-".
TEST_F(FrameTest, JobsListSearchAndCards)
{
    // The expected labels are English words, so the language is fixed first.
    activeLanguageObs().set(AppLanguage::English);
    AdsJobModel full;
    full.title = "PHARMACIST";
    full.companyName = "Nour";
    full.location = "Amman";
    full.salaryRange = "600";
    full.description = "Night shifts";
    full.requirements = {"Degree", "Licence"};
    full.startDate = "2025-03-07 10:00:00";
    full.status = true;
    AdsJobModel bare;
    bare.title = "Assistant";
    auto *screen = new AdsJobsListScreen({full, bare});
    AppNavigator::push("AdsJobsListScreen", screen);
    EXPECT_EQ(screen->lines(), QStringList({"PHARMACIST", "Assistant"}));

    struct Search {
        const char *text;
        QStringList shown;
    };
    // The search ignores case and looks at titles: "pharm" finds PHARMACIST, while the location
    // "amman" and the word "night" from the description find nothing. Spaces alone count as no
    // search.
    const Search searches[] = {{"   ", {"PHARMACIST", "Assistant"}}, {"pharm", {"PHARMACIST"}}, {"amman", {}}, {"night", {}}};
    QLineEdit *field = screen->searchField();
    for (const Search &s : searches) {
        field->setText(s.text);
        EXPECT_EQ(screen->lines(), s.shown) << s.text;
        // isVisibleTo() asks about the label within the screen, so the answer does not depend on
        // whether the window itself is on show.
        EXPECT_EQ(screen->findChild<QLabel *>("list_empty")->isVisibleTo(screen), s.shown.isEmpty());
    }
    auto *clear = screen->findChild<QToolButton *>("list_search_clear");
    // The last search text is still in the field, which is why the clear button is visible here.
    EXPECT_TRUE(clear->isVisibleTo(screen));
    clear->click();
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(clear->isVisibleTo(screen));

    // A job with every optional field empty: the company "-", the status chip, both dates "-".
    QWidget *bareCard = AdsJobsListScreen::_buildJobCard(bare, stack);
    // The chips for location and salary are left out when empty, while the company keeps its place
    // with "-". A status that was not set reads as "Inactive".
    EXPECT_EQ(texts(bareCard, "chip_text"), QStringList({"Inactive", "-"}));
    EXPECT_EQ(texts(bareCard, "meta_value"), QStringList({"-", "-"}));
    // An empty description gets no label at all, rather than an empty one.
    EXPECT_FALSE(bareCard->findChild<QLabel *>("job_description"));
    QWidget *fullCard = AdsJobsListScreen::_buildJobCard(full, stack);
    EXPECT_EQ(texts(fullCard, "chip_text"), QStringList({"Active", "Nour", "Amman", "600"}));
    // The first value is the start date, shown without its time. This job has no end date, so just
    // the first is compared.
    EXPECT_EQ(texts(fullCard, "meta_value").first(), "07 Mar 2025");
    EXPECT_EQ(fullCard->findChildren<QLabel *>("job_requirement").size(), 2);

    // From 1200 a centred column of at most 720.
    ASSERT_EVENTUALLY(screen->content()->width() == 720);
    AppNavigator::pop();
}

// The cards shown follow the search while the later cards are still being built, and all come back
// in their order when the search is cleared; only the cards in view stand as shown widgets.
TEST_F(FrameTest, TheShownCardsFollowTheSearchAcrossBatches)
{
    // Checks the order, position and visibility of 30 cards while they are built in batches and
    // the search changes.
    activeLanguageObs().set(AppLanguage::English);
    QList<AdsOfferModel> offers;
    QStringList all;
    for (int i = 0; i < 30; ++i) {
        AdsOfferModel o;
        o.title = QStringLiteral("Offer %1").arg(i);
        if (i % 3 == 0)
            o.url = QStringLiteral("https://example.com/%1").arg(i); // a taller card
        offers << o;
        all << o.title;
    }
    auto *screen = new LatestAdsScreen(offers);
    AppNavigator::push("LatestAdsScreen", screen);
    // The list column knows the cards by their index in the offers, whatever the search shows, so
    // index 29 is "Offer 29" throughout.
    LazyCardColumn *list = screen->list();
    auto titleOf = [](QWidget *card) { return card->findChild<QLabel *>("card_title")->text(); };
    // Each card listed, scrolled to, stands shown with its title, below the one before it; no other
    // card is shown.
    auto shownTitles = [&] {
        QStringList out;
        // When nothing matches, the whole list is hidden and the result is empty.
        if (!list->isVisibleTo(screen))
            return out;
        int below = 0;
        for (int index : list->shown()) {
            // A card out of view is not a shown widget, so it is scrolled to before it is checked.
            list->scrollToCard(index);
            QWidget *card = list->cardAt(index);
            EXPECT_TRUE(card && card->isVisibleTo(screen)) << index;
            // EXPECT_TRUE does not stop the test, so a missing card has to be skipped before it is
            // used.
            if (!card)
                continue;
            // The heights differ, as every third offer has a link, so a card is compared with the
            // bottom of the one before it and not with a fixed step.
            EXPECT_GE(card->y(), below) << index;
            below = card->geometry().bottom();
            out << titleOf(card);
        }
        // A card that is built but filtered out must stay hidden. cardAt() gives null for a card
        // not built yet, and those are passed over.
        for (int i = 0; i < offers.size(); ++i)
            if (QWidget *card = list->cardAt(i); card && !list->shown().contains(i))
                EXPECT_FALSE(card->isVisibleTo(screen)) << i;
        return out;
    };
    // The search has to arrive while cards are still to come, or the test would not cover the
    // batches.
    ASSERT_LT(screen->builtCount(), 30);
    screen->searchField()->setText("offer 2");
    // The match is on adjoining text, so "offer 2" finds 2 and 20 to 29, eleven titles, but not
    // "Offer 12".
    const QStringList twenties = {"Offer 2", "Offer 20", "Offer 21", "Offer 22", "Offer 23", "Offer 24",
                                  "Offer 25", "Offer 26", "Offer 27", "Offer 28", "Offer 29"};
    // Waits for the last batch, so cards built after the search was typed are checked against it
    // too.
    ASSERT_EVENTUALLY(screen->builtCount() == 30);
    EXPECT_EQ(shownTitles(), twenties);
    EXPECT_EQ(screen->lines(), twenties);
    screen->searchField()->setText("offer 29");
    EXPECT_EQ(shownTitles(), QStringList({"Offer 29"}));
    screen->findChild<QToolButton *>("list_search_clear")->click();
    EXPECT_EQ(shownTitles(), all);
    // At the end of the list the last card ends where the column's content does, less its margin, and
    // only the few cards in view are shown.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    // QRect::bottom() is the last row inside the card, one less than y plus height, hence the 1.
    // The 24 is the margin below the last card.
    EXPECT_EQ(list->cardAt(29)->geometry().bottom() + 1 + 24, list->widget()->height());
    int standing = 0;
    for (int i = 0; i < offers.size(); ++i)
        standing += list->cardAt(i)->isVisibleTo(screen);
    // All 30 cards exist by now, so the count shows how many stand in view and not how many are
    // built.
    EXPECT_LT(standing, 8);
    screen->searchField()->setText("none");
    EXPECT_TRUE(shownTitles().isEmpty());
    EXPECT_TRUE(screen->findChild<QLabel *>("list_empty")->isVisibleTo(screen));
    AppNavigator::pop();
}

// Checks the optional parts of product and offer cards, then the preview opened from an offer with
// a missing picture and from one without any.
TEST_F(FrameTest, LatestCardsAndPreview)
{
    activeLanguageObs().set(AppLanguage::English);
    AdsLatestProductModel product;
    product.title = "Syrup";
    product.publishCost = " 25 ";
    // One day is written in the singular, and the default of 0 below reads "0 days".
    product.publishDuration = 1;
    QWidget *card = LatestProductsScreen::_buildProductCard(product, stack);
    EXPECT_EQ(texts(card, "meta_value"), QStringList({"-", "1 day"}));
    // The search is limited to the pill, since other chips on the card use the same object name.
    // The cost is trimmed, as in the feed's short list.
    EXPECT_EQ(texts(card->findChild<QWidget *>("cost_pill"), "chip_text"), QStringList({"25 IL"}));
    EXPECT_FALSE(card->findChild<QWidget *>("link_button"));
    AdsLatestProductModel empty;
    QWidget *emptyCard = LatestProductsScreen::_buildProductCard(empty, stack);
    EXPECT_EQ(texts(emptyCard, "meta_value"), QStringList({"-", "0 days"}));
    // Without a cost or a file the card has no pill and no file block, instead of blank ones.
    EXPECT_FALSE(emptyCard->findChild<QWidget *>("cost_pill"));
    EXPECT_FALSE(emptyCard->findChild<QWidget *>("file_block"));

    AdsOfferModel plain;
    plain.title = "Plain";
    AdsOfferModel linked = plain;
    linked.title = "Linked";
    // safeUrl() refuses this address, yet the card still shows its file block. The link button
    // comes from the url field.
    linked.file = "file:///etc/hosts";
    linked.url = "https://example.com";
    linked.image = "assets/none.png";
    auto *screen = new LatestAdsScreen({plain, linked});
    AppNavigator::push("LatestAdsScreen", screen);
    const QList<QWidget *> cards = screen->findChildren<QWidget *>("record_card");
    ASSERT_EQ(cards.size(), 2);
    EXPECT_FALSE(cards[0]->findChild<QWidget *>("file_block"));
    EXPECT_FALSE(cards[0]->findChild<QWidget *>("link_button"));
    EXPECT_TRUE(cards[1]->findChild<QWidget *>("file_block"));
    EXPECT_TRUE(cards[1]->findChild<QWidget *>("link_button"));
    // The asset does not exist, so the picture shows its fallback.
    EXPECT_TRUE(cards[1]->findChild<NetworkPicture *>()->showsFallback());

    // The preview: the logo for a missing asset, zoom bounded to 1 … 4.
    for (const AdsOfferModel &offer : {linked, plain}) {
        SCOPED_TRACE(offer.title.toStdString());
        startDetached(LatestAdsScreen::_showImagePreview(screen, offer));
        ASSERT_EVENTUALLY(ModalLayer::topmost(screen));
        auto *viewer = ModalLayer::topmost(screen)->findChild<ZoomableImageView *>();
        ASSERT_TRUE(viewer);
        // Both offers end at the same 240 by 240 logo: one because its asset is missing, the other
        // because it names no image.
        EXPECT_EQ(viewer->image().size(), QSize(240, 240)); // the logo
        // A scale outside the range is moved to the nearer limit: 9 becomes 4 and 0.2 becomes 1.
        viewer->setScale(9);
        EXPECT_DOUBLE_EQ(viewer->scale(), 4);
        viewer->setScale(0.2);
        EXPECT_DOUBLE_EQ(viewer->scale(), 1);
        ModalLayer::topmost(screen)->findChild<QToolButton *>("preview_close")->click();
        // The closed preview must be gone before the next offer opens its own, or the viewer found
        // could be the old one.
        ASSERT_EVENTUALLY(!ModalLayer::topmost(screen));
    }
    AppNavigator::pop();
}

// A scripted platform side answers the launch, so the failure path runs without opening a browser.
TEST_F(FrameTest, ALinkThatNothingOpensSaysSoAndTheWholeStatusWordStands)
{
    activeLanguageObs().set(AppLanguage::English);
    engine::BinaryMessenger messenger;
    PlatformChannels::setMessenger(&messenger);
    engine::MethodChannel launcher(&messenger, QStringLiteral("kavelo/url_launcher"));
    QStringList launched;
    // The handler records the method and answers the call normally, but with false: the platform
    // replied, and nothing opened the link.
    launcher.setMethodCallHandler([&](const engine::MethodCall &call, engine::MethodResult result) {
        launched << call.method;
        result.success(false); // no web browser on this computer
    });
    // Set up before the click, so the message is recorded when it appears.
    SnackRecord snacks;
    AdsLatestProductModel product;
    product.title = "Syrup";
    product.status = true;
    product.link = "https://example.com/syrup";
    auto *screen = new LatestProductsScreen({product});
    AppNavigator::push("LatestProductsScreen", screen);
    auto *card = screen->findChild<QWidget *>("record_card");
    ASSERT_TRUE(card);
    card->findChild<QPushButton *>("link_button")->click();
    ASSERT_EVENTUALLY(snacks.take(AppSnackBar::keyFor(AppSnackBarType::danger, "Could not open the link",
                                                      QStringLiteral("No web browser on this computer opened it."))));
    // Shows that the launch was really tried, so the message comes from its answer and not from an
    // address refused earlier.
    EXPECT_TRUE(launched.contains("launch"));
    // "Active" is read whole on its chip, however narrow the card.
    auto *status = card->findChild<QWidget *>("status_chip")->findChild<ElidedLabel *>("chip_text");
    // Before the layout the chip has no width, and whether its text is cut could not be judged.
    ASSERT_EVENTUALLY(status->width() > 0);
    EXPECT_FALSE(status->isElided()) << status->shownText().toStdString();
    // The messenger is a local of this test, so the shared pointer to it is cleared before it goes
    // out of scope.
    PlatformChannels::setMessenger(nullptr);
    AppNavigator::pop();
}
