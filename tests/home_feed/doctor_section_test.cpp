// The doctor section: its measures by its own width, the contact rows and links, and the detail.
#include "home_feed_fixture.h"
#include "core/helper/image_helper.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"
#include "core/platform/url_launcher.h"
#include "views/ads/widgets/ads_card.h"
#include "views/ads/widgets/ads_doctor_section.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

// The section's own width picks one of three bands, split at 600 and 1024. Both limits belong to
// the wider band, so the cases sit on either side of them.
TEST(AdsDoctorSectionRules, MeasuresByTheSectionsWidth)
{
    struct Case {
        double width;
        double cardWidth, cardHeight, gap, headingGap, side, vertical;
    };
    // The height is 4/3 of the card's width plus an addend. At 1023 that is 273.33 + 224 = 497.33,
    // and at 599 it is 242.67 + 120 = 362.67.
    const Case cases[] = {
        {1024, 230, 230 * 4.0 / 3 + 240, 24, 20, 32, 32},
        {1023, 205, 205 * 4.0 / 3 + 224, 20, 12, 24, 24},
        {600, 205, 205 * 4.0 / 3 + 224, 20, 12, 24, 24},
        {599, 182, 182 * 4.0 / 3 + 120, 16, 12, 16, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        const AdsDoctorSection::Measures m = AdsDoctorSection::measuresFor(c.width, 1280, 720);
        EXPECT_DOUBLE_EQ(m.cardWidth, c.cardWidth);
        EXPECT_DOUBLE_EQ(m.cardHeight, c.cardHeight);
        EXPECT_DOUBLE_EQ(m.gap, c.gap);
        EXPECT_DOUBLE_EQ(m.headingGap, c.headingGap);
        EXPECT_DOUBLE_EQ(m.sideMargin, c.side);
        EXPECT_DOUBLE_EQ(m.verticalMargin, c.vertical);
    }
    // Below 1200 the second addend follows the window's height.
    EXPECT_DOUBLE_EQ(AdsDoctorSection::measuresFor(599, 900, 1380).cardHeight, 182 * 4.0 / 3 + 240);
}

// A phone link keeps the number as typed, trimmed and with its spaces encoded, while the WhatsApp
// link uses the number reduced to digits and plus signs.
TEST(AdsDoctorSectionRules, ContactLinks)
{
    struct Case {
        const char *number;
        const char *tel;
        const char *whatsApp; // empty: no link
    };
    // A leading plus is left out of the WhatsApp address, but one inside the number stays, as in
    // "12+34". "abc" has nothing left once reduced, so it gets no WhatsApp link, though it still
    // gets a phone link.
    const Case cases[] = {
        {"+966 50 123 4567", "tel:+966%2050%20123%204567", "https://wa.me/966501234567"},
        {" (050) 765-4321 ", "tel:(050)%20765-4321", "https://wa.me/0507654321"},
        {"12+34", "tel:12+34", "https://wa.me/12+34"},
        {"abc", "tel:abc", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(AdsDoctorSection::phoneUrl(c.number).toString(QUrl::FullyEncoded), c.tel);
        // The SMS link must match the phone link in everything but its scheme, so the expected
        // text is made from the same column.
        EXPECT_EQ(AdsDoctorSection::smsUrl(c.number).toString(QUrl::FullyEncoded), QString(c.tel).replace("tel:", "sms:"));
        const std::optional<QUrl> wa = AdsDoctorSection::whatsAppUrl(c.number);
        // A missing link becomes a null QString, which Qt compares as equal to the empty text in
        // the table.
        EXPECT_EQ(wa ? wa->toString(QUrl::FullyEncoded) : QString(), c.whatsApp);
    }
    EXPECT_EQ(AdsDoctorSection::emailUrl(" rana@example.com ").toString(QUrl::FullyEncoded), "mailto:rana@example.com");
    // Several leading plus signs become one, and spaces and brackets are dropped.
    EXPECT_EQ(AdsDoctorSection::_normalizePhone("++1 (2)"), "+12");
    EXPECT_TRUE(UrlLauncher::isContactUrl(AdsDoctorSection::phoneUrl("1")));
    EXPECT_FALSE(UrlLauncher::isContactUrl(AdsDoctorSection::smsUrl("1"))); // refused: nothing happens
}

// Checks the contact entries as plain data first, then the same doctors in a real section, then
// one doctor's detail at two window widths.
TEST_F(FrameTest, DoctorContactRowsAndDetail)
{
    AdsDoctorModel second;
    second.name = "Samer";
    second.phone2 = "0790";
    AdsDoctorModel mail;
    mail.email = "a@b.c";
    mail.image = "assets/none.png";
    struct Case {
        AdsDoctorModel doctor;
        QStringList labels;
        int buttons;
    };
    // One phone number makes one row with three actions, an email one row with one action. A
    // doctor without contacts gets no rows at all.
    const Case cases[] = {{second, {"Mobile Number 2"}, 3}, {mail, {"Email"}, 1}, {AdsDoctorModel{}, {}, 0}};
    for (const Case &c : cases) {
        QStringList labels;
        int buttons = 0;
        for (const _DoctorContactEntry &e : AdsDoctorSection::contactEntries(c.doctor)) {
            labels << e.label;
            buttons += int(e.actions.size());
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(buttons, c.buttons);
    }

    // With no doctors the section takes no room, so it leaves no gap in the page.
    AdsDoctorSection empty({}, stack);
    EXPECT_EQ(empty.size(), QSize(0, 0));
    auto *section = new AdsDoctorSection({second, mail}, stack);
    section->resize(700, 600);
    section->show();
    // A width of 700 falls in the band from 600 to 1023, which has cards of 205.
    EXPECT_EQ(section->measures().cardWidth, 205);
    const QList<QWidget *> cards = section->findChildren<QWidget *>("doctor_card");
    ASSERT_EQ(cards.size(), 2);
    // This doctor has an email and an image path but no specialty, so the card shows "-" in its
    // place.
    EXPECT_EQ(cards[1]->findChild<ElidedLabel *>("doctor_specialty")->text(), "-");
    EXPECT_TRUE(cards[1]->findChild<NetworkPicture *>()->showsFallback()); // the person placeholder

    // The dialog from 1200, the sheet at 1199, with the "-" values of a bare record.
    struct Width {
        int window;
        bool sheet;
    };
    // The function returns a reference, so this sets the shared duration. With no slide, the
    // card's geometry can be read as soon as the layer is up.
    ModalLayer::slideDurationMs() = 0;
    for (const Width &w : {Width{1280, false}, Width{1199, true}}) {
        SCOPED_TRACE(w.window);
        window.resize(w.window, 720);
        QCoreApplication::processEvents();
        // Started detached, because the test has to look at the layer while it is open and close
        // it itself.
        startDetached(AdsDoctorSection::_showDoctorSheet(section, mail));
        ASSERT_EVENTUALLY(ModalLayer::topmost(section));
        ModalLayer *layer = ModalLayer::topmost(section);
        EXPECT_EQ(layer->findChild<DraggableSheetFrame *>() != nullptr, w.sheet);
        if (w.window >= 1200)
            EXPECT_LE(layer->cardGeometry().width(), 700);
        EXPECT_EQ(layer->findChild<QLabel *>("doctor_detail_name")->text(), "-");
        EXPECT_EQ(layer->findChild<QLabel *>("doctor_bio")->text(), "Description: -");
        EXPECT_EQ(layer->findChild<QLabel *>("location_text")->text(), "-");
        // The email is the one contact this doctor has, so the detail shows one row.
        EXPECT_EQ(layer->findChildren<QWidget *>("contact_row").size(), 1);
        // The sheet opens at 0.76 of the layer's height. The tolerance of 2 allows for rounding to
        // whole pixels.
        if (w.sheet)
            EXPECT_NEAR(layer->cardGeometry().height(), 0.76 * layer->height(), 2);
        layer->finish();
        // The layer must be gone before the next round, or topmost() could return the old one.
        ASSERT_EVENTUALLY(!ModalLayer::topmost(section));
    }
    window.resize(1280, 720);
    delete section;
}

// A long strip builds the cards near its view, and the others as they come near.
TEST_F(FrameTest, ALongDoctorStripBuildsTheCardsNearItsView)
{
    // At a section width of 1100 a card is 230 wide with a gap of 24, so 40 cards need 40 * 254 -
    // 24 = 10136 pixels and about five fit in view.
    activeLanguageObs().set(AppLanguage::English);
    QList<AdsDoctorModel> doctors;
    for (int i = 0; i < 40; ++i) {
        AdsDoctorModel d;
        d.name = QStringLiteral("Doctor %1").arg(i);
        d.status = true;
        doctors << d;
    }
    auto *section = new AdsDoctorSection(doctors, stack);
    section->resize(1100, 700);
    section->show();
    // Looks the cards up afresh at each call, since scrolling changes which ones exist.
    auto names = [section] {
        QStringList out;
        for (QWidget *card : section->findChildren<QWidget *>("doctor_card"))
            out << card->findChild<ElidedLabel *>("doctor_name")->text();
        return out;
    };
    // The cards to build depend on the view's width, so the test waits until the layout has given
    // it one.
    ASSERT_EVENTUALLY(section->findChild<QScrollArea *>("doctor_strip")->viewport()->width() > 500);
    EXPECT_TRUE(names().contains("Doctor 0"));
    // The limit is well above the few cards in view, to leave room for those built just outside
    // it, yet far below 40.
    EXPECT_LT(names().size(), 15);
    QScrollBar *bar = section->findChild<QScrollArea *>("doctor_strip")->horizontalScrollBar();
    // Jumps to the end in one step. The last card must exist right after it, with no wait, and the
    // cards jumped over, such as number 20, must not be built.
    bar->setValue(bar->maximum());
    EXPECT_TRUE(names().contains("Doctor 39"));
    EXPECT_FALSE(names().contains("Doctor 20"));
    // Each card stands at its place in the strip.
    const int step = int(std::round(section->measures().cardWidth + section->measures().gap));
    // mid(7) cuts off "Doctor " and leaves the index, so card 39 must stand at 39 * 254 = 9906. A
    // card built late may not simply be placed after the last one built.
    for (QWidget *card : section->findChildren<QWidget *>("doctor_card"))
        EXPECT_EQ(card->x(), step * card->findChild<ElidedLabel *>("doctor_name")->text().mid(7).toInt());
    delete section;
}
