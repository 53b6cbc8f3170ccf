// Renders the person cards and details, the compact cards and chips and the price suggestion in
// Arabic/light and English/dark for people to look at (build/tests/shots/), and checks that in
// Arabic each element is mirrored: its leading parts stand at the right edge.
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/widgets/app_action_chip.h"
#include "core/widgets/app_compact_list_card.h"
#include "core/widgets/filter_pill_chip.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/person_card.h"
#include "core/widgets/serial_badge.h"
#include "views/organization_products/widgets/price_suggestion_row.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/app_fonts.h"
#include "support/eventually.h"

namespace {

using Look = ShotLook;

// Maps the widget's top left corner into page coordinates, so that parts nested at different
// depths can be compared. The page must be an ancestor of the widget.
int left(const QWidget *w, const QWidget *page) { return w->mapTo(page, QPoint()).x(); }

// Runs the test body once for each look. Language, direction and dark mode are application-wide,
// so they are set before the body builds any widgets and put back afterwards. The page is a
// member, so it outlives the body and deletes the widgets parented to it.
class KitShots : public ::testing::TestWithParam<Look> {
protected:
    QWidget page;
    bool rtl() const { return GetParam().lang == AppLanguage::Arabic; }
    void SetUp() override
    {
        loadAppFontsForShots();
        // With no slide, the dialog can be measured and captured after only a short wait.
        ModalLayer::slideDurationMs() = 0;
        activeLanguageObs().set(GetParam().lang);
        // Widgets without a direction of their own take the application's, and box layouts reverse
        // their order with it; this is what mirrors the page.
        QGuiApplication::setLayoutDirection(rtl() ? Qt::RightToLeft : Qt::LeftToRight);
        setIsDarkMode(GetParam().dark);
        page.resize(1280, 720);
        page.setAutoFillBackground(true);
        // The colour is read after the mode is set, so a colour that depends on the mode comes out
        // right for this look.
        QPalette pal = page.palette();
        pal.setColor(QPalette::Window, ColorsManager::backgroundLightWhiteColor());
        page.setPalette(pal);
    }
    void TearDown() override
    {
        // Resets to fixed values, not to those found in SetUp, so the next test starts from the
        // same state whichever look ran last.
        setIsDarkMode(false);
        activeLanguageObs().set(AppLanguage::Arabic);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    // Checks a leading part against a trailing one of the same element.
    void expectLeading(const QWidget *leading, const QWidget *trailing)
    {
        // A missing part fails here instead of being dereferenced below. The assertion leaves only
        // this helper, so the caller goes on with its other checks.
        ASSERT_TRUE(leading);
        ASSERT_TRUE(trailing);
        // Compares left edges only, and strictly. A leading part at x 1200 with its trailing part
        // at x 900 passes in Arabic and fails in English.
        if (rtl())
            EXPECT_GT(left(leading, &page), left(trailing, &page)) << leading->objectName().toStdString();
        else
            EXPECT_LT(left(leading, &page), left(trailing, &page)) << leading->objectName().toStdString();
    }
};

} // namespace

TEST_P(KitShots, CardsChipsAndSuggestion)
{
    const bool ar = rtl();
    auto *column = new QVBoxLayout(&page);
    PersonCard::Args person;
    person.name = ar ? QStringLiteral("أحمد سالم") : QStringLiteral("Ahmad Salem");
    person.nickname = ar ? QStringLiteral("أبو علي") : QStringLiteral("Abu Ali");
    person.phone = QStringLiteral("0555 123 456");
    person.email = QStringLiteral("ahmad@example.com");
    person.balance = PersonBalancePill::ready(250.5);
    person.currency = ar ? QStringLiteral("ر.س") : QStringLiteral("SAR");
    auto *withPill = new PersonCard(person, &page);
    column->addWidget(withPill);
    // No balance is set on this person; the checks below look for a chevron on this card, where
    // the first has its balance pill.
    PersonCard::Args plain;
    plain.name = ar ? QStringLiteral("سارة") : QStringLiteral("Sara");
    plain.secondPhone = QStringLiteral("0500 000 111");
    auto *withChevron = new PersonCard(plain, &page);
    column->addWidget(withChevron);

    AppCompactListCard::Args card;
    card.title = ar ? QStringLiteral("فاتورة 1042") : QStringLiteral("Invoice 1042");
    card.subtitle = QStringLiteral("2026-01-05");
    card.stats = {{ar ? QStringLiteral("الكمية") : QStringLiteral("Qty"), QStringLiteral("3"), std::nullopt},
                  {ar ? QStringLiteral("المجموع") : QStringLiteral("Total"), QStringLiteral("30.00"), argb(0xFF07BD74)}};
    card.actions = {new AppActionChip(QStringLiteral("close"), QColor::fromRgba(0xFFF75555), [] {}, ar ? QStringLiteral("حذف") : QStringLiteral("Delete"))};
    auto *compact = new AppCompactListCard(card, &page);
    column->addWidget(compact);
    // The arguments are reused for the muted card, but the chip already went to the first card. A
    // widget has one parent, so passing it again could pull it out of there.
    card.actions = {};
    card.muted = true;
    card.mutedLabel = ar ? QStringLiteral("مرتجع") : QStringLiteral("Returned");
    column->addWidget(new AppCompactListCard(card, &page));

    // Created without a parent; adding it to the column below hands it over. The chips have the
    // page as parent from the start.
    auto *chips = new QHBoxLayout;
    auto *first = new FilterPillChip(ar ? QStringLiteral("نقدي") : QStringLiteral("Cash"), true, false, {}, &page, 0);
    chips->addWidget(first);
    auto *second = new FilterPillChip(ar ? QStringLiteral("بطاقة") : QStringLiteral("Card"), false, false, {}, &page, 0);
    chips->addWidget(second);
    chips->addWidget(new FilterPillChip(ar ? QStringLiteral("آجل") : QStringLiteral("Credit"), false, true, {}, &page, 0));
    auto *badge = new SerialBadge(7, ColorsManager::brandBlue(), 36, &page);
    chips->addWidget(badge);
    chips->addWidget(new SerialBadge(1234, ColorsManager::brandBlue(), 28, &page));
    // Takes up the spare width, so the chips and badges stay packed at the leading edge in either
    // direction.
    chips->addStretch(1);
    column->addLayout(chips);
    auto *suggestion = new PriceSuggestionRow(SellPriceSuggestion{10}, [] {}, &page);
    column->addWidget(suggestion);
    // Takes up the spare height, so the rows are not spread over the whole page.
    column->addStretch(1);
    // The layouts must have placed everything before positions are compared or the page is
    // captured.
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    // The two checks share the name, which fixes the order of all three parts: initial, name,
    // balance.
    expectLeading(withPill->findChild<QWidget *>("person_initial"), withPill->findChild<QWidget *>("person_name"));
    expectLeading(withPill->findChild<QWidget *>("person_name"), withPill->findChild<QWidget *>("person_balance"));
    expectLeading(withChevron->findChild<QWidget *>("person_name"), withChevron->findChild<QWidget *>("person_chevron"));
    expectLeading(compact->findChild<QWidget *>("compact_card_title"), compact->findChild<QWidget *>("compact_stat_0"));
    expectLeading(compact->findChild<QWidget *>("compact_stat_1"), compact->findChild<QWidget *>("compact_card_chevron"));
    expectLeading(first, second);
    expectLeading(first->findChild<QWidget *>("filter_pill_check"), first->findChild<QWidget *>("filter_pill_label"));
    expectLeading(suggestion->findChild<QWidget *>("price_suggestion_text"), suggestion->findChild<QWidget *>("price_suggestion_use"));
    // save returns false when the image can't be written, so that fails the test too. The look's
    // name in the file name, as in kit4-cards-ar-light, keeps one look from overwriting the other.
    EXPECT_TRUE(page.grab().save(shotPath(QStringLiteral("kit4-cards-%1").arg(QString::fromLatin1(GetParam().name)))));

    // The person details in the desktop dialog.
    const bool arabic = ar;
    // The callback supplies the dialog's buttons and captures its flag by value, so it does not
    // depend on this function's locals. Each row is a set of icon, label and value entries.
    PersonDetailsBottomSheet::show([arabic](QWidget *) {
        return QList<QWidget *>{new QPushButton(arabic ? QStringLiteral("كشف حساب") : QStringLiteral("Account Statement"))};
    }, &page,
        {{{"icon", "call"}, {"label", ar ? QStringLiteral("الهاتف") : QStringLiteral("Phone")}, {"value", "0555 123 456"}},
         {{"icon", "sms"}, {"label", ar ? QStringLiteral("البريد") : QStringLiteral("E-mail")}, {"value", "ahmad@example.com"}},
         {{"icon", "note"}, {"label", ar ? QStringLiteral("ملاحظات") : QStringLiteral("Notes")}, {"value", ""}}},
        person.name);
    // The dialog is found by searching the page, which works because it was opened with the page
    // as its parent.
    auto *details = page.findChild<PersonDetailsBottomSheet *>();
    ASSERT_TRUE(details);
    // Runs the event loop briefly, so pending layout work is done before the scroll area is
    // checked.
    QTest::qWait(20);
    auto *scroll = details->findChild<QScrollArea *>("person_details_scroll");
    // The three rows must fit without scrolling. On failure the heights and widths are printed, to
    // show whether the area or its content has the wrong size.
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << scroll->height() << " " << scroll->heightForWidth(scroll->width()) << " "
        << scroll->widget()->height() << " " << scroll->widget()->layout()->totalHeightForWidth(scroll->width()) << " w " << scroll->width() << " " << scroll->viewport()->width();
    expectLeading(details->findChild<QWidget *>("person_initial"), details->findChild<QWidget *>("person_details_title"));
    expectLeading(details->findChild<QWidget *>("person_details_title"), details->findChild<QWidget *>("sheet_close"));
    // The search for icon and label starts from the first row, so that both come from the same
    // row.
    QWidget *row = details->findChild<QWidget *>("person_details_row_0");
    expectLeading(row->findChild<QWidget *>("person_details_icon"), row->findChild<QWidget *>("person_details_label"));
    EXPECT_TRUE(page.grab().save(shotPath(QStringLiteral("kit4-person-details-%1").arg(QString::fromLatin1(GetParam().name)))));
    // Closed only after the capture, while the page that holds it still exists.
    ModalLayer::close(details);
}

// The third field of a look goes into image names. Test names need their own text from the lambda,
// since GoogleTest does not accept the hyphen in ar-light; the Arabic run ends in ArabicLight.
INSTANTIATE_TEST_SUITE_P(Looks, KitShots,
                         ::testing::Values(Look{AppLanguage::Arabic, false, "ar-light"}, Look{AppLanguage::English, true, "en-dark"}),
                         [](const auto &info) { return std::string(info.param.lang == AppLanguage::Arabic ? "ArabicLight" : "EnglishDark"); });
