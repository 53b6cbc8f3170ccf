/*
 * Exercises the balance pill, the person card and the details sheet as live widgets, finding their
 * parts by object name or type. The pill is built on its own, from a ready balance or from a
 * coroutine that finishes on a timer; pending ones are awaited with ASSERT_EVENTUALLY, since the
 * result needs a running event loop. Card tests add their cards to one window, then show it and
 * read the result. Sheet tests show a window first and open the sheet over it, because the
 * window's size decides between a centred dialog and a draggable sheet.
 */
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/widgets/clamped_label.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/person_card.h"
#include "core/widgets/app_sheet.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

#include <stdexcept>

#include "support/eventually.h"

namespace {

// Declaration order matters: the layout is constructed on the window, so the window has to exist
// first. The window owns the layout and the cards, and they go with it when the test ends.
struct CardWindow : ::testing::Test {
    QWidget window;
    QVBoxLayout *column = new QVBoxLayout(&window);
    // At 1280 pixels wide the cards take their desktop layout; a test of the narrow layout resizes
    // again before it adds a card.
    void SetUp() override { window.resize(1280, 720); }
    // Args comes by value, so a test can go on using or copying its own Args after the call. The
    // card belongs to the window, and the returned pointer is only for looking at it.
    PersonCard *add(PersonCard::Args args)
    {
        auto *card = new PersonCard(std::move(args), &window);
        column->addWidget(card);
        return card;
    }
    // Call this once, after the last add(): the stretch goes in below the cards and takes the
    // spare height, which would otherwise be shared among them. A failed ASSERT here leaves only
    // this helper, not the test that called it.
    void show()
    {
        column->addStretch();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

// Suspends before throwing, so the failure arrives after the pill has been built and not while the
// task is being created.
QCoro::Task<std::optional<double>> failingBalance()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw std::runtime_error("no such customer");
}

// The value is a by-value parameter and so lives in the coroutine's frame across the wait. The 5
// ms leave a test time to see the pill pending.
QCoro::Task<std::optional<double>> laterBalance(double value)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return value;
}

} // namespace

// The sign picks the colours: above zero red, below zero green, zero or no balance grey. The
// currency is trimmed before it is appended, and a blank one leaves neither text nor a trailing
// space.
TEST(PersonBalancePill, TextsAndColoursBySign)
{
    struct Case {
        std::optional<double> balance;
        const char *currency;
        const char *text;
        QColor textColor;
        QColor background;
    };
    // Rounding affects the text and not the colour rule: 509.999999 reads "510.00" in red, and
    // -70.004 reads "-70.00" in green. A missing balance still shows its currency, as "0.00 SAR".
    const Case cases[] = {
        // Every balance in cents with two decimals, a whole one as well ("1471.00" beside "440.70").
        {250, " ₺ ", "250.00 ₺", QColor::fromRgba(0xFFD92D20), ColorsManager::redTint()},
        {250.5, "SAR", "250.50 SAR", QColor::fromRgba(0xFFD92D20), ColorsManager::redTint()},
        {-12.5, "SAR", "-12.50 SAR", QColor::fromRgba(0xFF0F8A4C), ColorsManager::greenTint()},
        {-3, "", "-3.00", QColor::fromRgba(0xFF0F8A4C), ColorsManager::greenTint()},
        {0, "  ", "0.00", ColorsManager::grayLight400(), ColorsManager::lightGray50()},
        {std::nullopt, "SAR", "0.00 SAR", ColorsManager::grayLight400(), ColorsManager::lightGray50()},
        // Sums a hair off a whole amount read as the whole amount.
        {510.0000001, "", "510.00", QColor::fromRgba(0xFFD92D20), ColorsManager::redTint()},
        {509.999999, "", "510.00", QColor::fromRgba(0xFFD92D20), ColorsManager::redTint()},
        {-70.004, "", "-70.00", QColor::fromRgba(0xFF0F8A4C), ColorsManager::greenTint()},
    };
    for (const Case &c : cases) {
        // A ready balance is complete on construction, so the text and colours can be read without
        // an event loop. The currency goes through fromUtf8 because "₺" takes several bytes.
        PersonBalancePill pill(PersonBalancePill::ready(c.balance), QString::fromUtf8(c.currency));
        EXPECT_FALSE(pill.isPending());
        EXPECT_EQ(pill.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(pill.textColor(), c.textColor) << c.text;
        EXPECT_EQ(pill.backgroundColor(), c.background) << c.text;
    }
}

TEST(PersonBalancePill, ShowsAnEllipsisWhileLoadingThenTheBalance)
{
    QWidget host;
    auto *pill = new PersonBalancePill(PersonBalancePill::pending(laterBalance(-7)), QStringLiteral("SAR"), &host);
    // Nothing since the constructor has run the event loop, so the 5 ms timer cannot have fired
    // and the pending state is certain here, even on a slow machine.
    EXPECT_TRUE(pill->isPending());
    EXPECT_EQ(pill->text(), QStringLiteral("…"));
    EXPECT_EQ(pill->textColor(), ColorsManager::grayLight400());
    ASSERT_EVENTUALLY(!pill->isPending());
    EXPECT_EQ(pill->text(), QStringLiteral("-7.00 SAR"));
    EXPECT_EQ(pill->textColor(), QColor::fromRgba(0xFF0F8A4C));
}

// An exception in the task ends the pending state like a normal result would, and the pill then
// looks as it does for a missing balance. With no currency given, the text is the bare number.
TEST(PersonBalancePill, ABalanceThatFailsToLoadReadsZeroInGrey)
{
    QWidget host;
    auto *pill = new PersonBalancePill(PersonBalancePill::pending(failingBalance()), std::nullopt, &host);
    ASSERT_EVENTUALLY(!pill->isPending());
    EXPECT_EQ(pill->text(), QStringLiteral("0.00"));
    EXPECT_EQ(pill->textColor(), ColorsManager::grayLight400());
    EXPECT_EQ(pill->backgroundColor(), ColorsManager::lightGray50());
}

// The second pill is built only after the shared task has finished, and it must show the amount at
// once, without passing through the ellipsis.
TEST(PersonBalancePill, OneSharedBalanceServesEveryCardBuiltFromIt)
{
    const auto shared = PersonBalancePill::pending(laterBalance(40));
    QWidget host;
    auto *first = new PersonBalancePill(shared, QStringLiteral("SAR"), &host);
    ASSERT_EVENTUALLY(!first->isPending());
    auto *second = new PersonBalancePill(shared, QStringLiteral("SAR"), &host);
    EXPECT_FALSE(second->isPending());
    EXPECT_EQ(second->text(), QStringLiteral("40.00 SAR"));
}

TEST_F(CardWindow, PhoneFallbackNicknameAndContactLines)
{
    PersonCard::Args second;
    second.name = QStringLiteral("ahmad");
    // Empty, not absent: an empty phone must also give way to the second phone, here "0555".
    second.phone = QStringLiteral("");
    second.secondPhone = QStringLiteral("0555");
    // A nickname of blanks counts as none, so its label is not created at all, while " Abu Ali "
    // below is trimmed and put in brackets.
    second.nickname = QStringLiteral("   ");
    second.email = QStringLiteral(" a@b.c ");
    auto *withSecond = add(second);
    PersonCard::Args bare;
    // With no name there is no letter to take, and the initial falls back to "?".
    bare.name = QString();
    bare.phone = QStringLiteral("");
    bare.nickname = QStringLiteral(" Abu Ali ");
    auto *withoutContact = add(bare);
    show();

    EXPECT_EQ(withSecond->findChild<QLabel *>("person_initial")->text(), QStringLiteral("A"));
    EXPECT_EQ(withSecond->findChild<ClampedLabel *>("person_phone")->text(), QStringLiteral("0555"));
    EXPECT_EQ(withSecond->findChild<ClampedLabel *>("person_email")->text(), QStringLiteral("a@b.c"));
    EXPECT_FALSE(withSecond->findChild<ClampedLabel *>("person_nickname"));
    // Desktop: one line with the separator between phone and e-mail.
    EXPECT_TRUE(withSecond->isDesktopLayout());
    // Both contact containers exist in the card and only their visibility differs. isVisible() is
    // false for any child of a window not yet shown, so these checks have to follow show().
    EXPECT_TRUE(withSecond->findChild<QWidget *>("person_contact_line")->isVisible());
    EXPECT_FALSE(withSecond->findChild<QWidget *>("person_contact_lines")->isVisible());
    EXPECT_TRUE(withSecond->findChild<QLabel *>("person_contact_separator"));
    EXPECT_EQ(withSecond->findChild<QLabel *>("person_initial")->width(), 28);

    EXPECT_EQ(withoutContact->findChild<QLabel *>("person_initial")->text(), QStringLiteral("?"));
    EXPECT_EQ(withoutContact->findChild<ClampedLabel *>("person_nickname")->text(), QStringLiteral("(Abu Ali)"));
    // With neither phone nor e-mail the contact line is not built, rather than built and hidden,
    // so the lookup returns null.
    EXPECT_FALSE(withoutContact->findChild<QWidget *>("person_contact_line"));
    EXPECT_FALSE(withoutContact->findChild<ClampedLabel *>("person_phone"));
}

TEST_F(CardWindow, NarrowWindowsStackThePhoneOverTheEmail)
{
    // Replaces the 1280 from SetUp before the card is added. Between them the tests fix 800 as
    // narrow and 1280 as desktop, not the exact width where the layout changes.
    window.resize(800, 700);
    PersonCard::Args args;
    args.name = QStringLiteral("Sara");
    args.phone = QStringLiteral("0500");
    args.email = QStringLiteral("s@x.y");
    auto *card = add(args);
    show();
    EXPECT_FALSE(card->isDesktopLayout());
    EXPECT_FALSE(card->findChild<QWidget *>("person_contact_line")->isVisible());
    auto *lines = card->findChild<QWidget *>("person_contact_lines");
    ASSERT_TRUE(lines->isVisible());
    // Searched inside the stacked container, so that a label of the same name elsewhere in the
    // card cannot be picked up.
    const auto phone = lines->findChild<ClampedLabel *>("person_phone");
    const auto email = lines->findChild<ClampedLabel *>("person_email");
    // mapTo() puts both labels in the card's coordinates; their own y values would count from
    // their parents and might not be comparable.
    EXPECT_LT(phone->mapTo(card, QPoint()).y(), email->mapTo(card, QPoint()).y());
    EXPECT_EQ(card->findChild<QLabel *>("person_initial")->width(), 40);
}

TEST_F(CardWindow, TrailingReplacesPillAndChevronAndTheCardIsOneTapTarget)
{
    int taps = 0;
    PersonCard::Args withPill;
    withPill.name = QStringLiteral("A");
    withPill.balance = PersonBalancePill::ready(5);
    withPill.currency = QStringLiteral("SAR");
    withPill.onTap = [&taps] { ++taps; };
    auto *pillCard = add(withPill);
    // The copy keeps the balance, currency and onTap of the first card, so the missing pill on
    // this card shows that trailing widgets win over a balance that is set.
    PersonCard::Args withTrailing = withPill;
    // Created without a parent; finding it later as a child of the card shows that the card has
    // taken it in.
    auto *button = new QPushButton(QStringLiteral("Pay"));
    button->setObjectName(QStringLiteral("pay"));
    withTrailing.trailing = QList<QWidget *>{button};
    auto *trailingCard = add(withTrailing);
    // Neither balance nor trailing widgets, the one case of the three that gets a chevron.
    PersonCard::Args plain;
    plain.name = QStringLiteral("B");
    auto *chevronCard = add(plain);
    show();

    EXPECT_TRUE(pillCard->findChild<PersonBalancePill *>());
    EXPECT_FALSE(pillCard->findChild<QLabel *>("person_chevron"));
    EXPECT_FALSE(trailingCard->findChild<PersonBalancePill *>());
    EXPECT_FALSE(trailingCard->findChild<QLabel *>("person_chevron"));
    EXPECT_EQ(trailingCard->findChild<QPushButton *>("pay"), button);
    EXPECT_FALSE(chevronCard->findChild<PersonBalancePill *>());
    EXPECT_TRUE(chevronCard->findChild<QLabel *>("person_chevron"));

    // One click goes to the card, at a point over the initial, and one to the pill itself. Two
    // taps show that the pill does not swallow its click but lets it reach the card's handler.
    QTest::mouseClick(pillCard, Qt::LeftButton, {}, pillCard->findChild<QLabel *>("person_initial")->geometry().center());
    QTest::mouseClick(pillCard->findChild<PersonBalancePill *>(), Qt::LeftButton);
    EXPECT_EQ(taps, 2);
}

namespace {
struct DetailsWindow : ::testing::Test {
    QWidget window;
    // Without a slide the sheet is at its final place as soon as it opens, so heights and
    // positions can be checked without waiting for an animation.
    void SetUp() override { ModalLayer::slideDurationMs() = 0; }
    // The window gets its size and is on screen before the sheet opens. A width of 1280 or 1600
    // gives the dialog, 800 the draggable sheet.
    void open(int width, int height, PersonDetailsBottomSheet::Actions actions)
    {
        window.resize(width, height);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Four kinds of row: a text value, an empty value, no value key at all, and a number
        // instead of a string.
        const QList<QVariantMap> details{
            {{"icon", "call"}, {"label", "Phone"}, {"value", "0555"}},
            {{"icon", "sms"}, {"label", "E-mail"}, {"value", ""}},
            {{"icon", "sms"}, {"label", "Address"}},
            {{"icon", "note"}, {"label", "Balance"}, {"value", 12.5}},
        };
        PersonDetailsBottomSheet::show(std::move(actions), &window, details, QStringLiteral("layla"));
    }
    // Looks the sheet up anew on each call, because closing removes it and a stored pointer would
    // dangle. Returns null when none is open.
    PersonDetailsBottomSheet *sheet() { return window.findChild<PersonDetailsBottomSheet *>(); }
};
}

TEST_F(DetailsWindow, EmptyRowsTakeNoSpaceAndNoActionsMeansNoDivider)
{
    open(1280, 720, {});
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->findChild<QLabel *>("person_initial")->text(), QStringLiteral("L"));
    // Rows are named by their position in the details list and skipped ones do not renumber the
    // rest: rows 1 and 2 are missing and the balance is still row 3, with 12.5 shown as "12.5".
    EXPECT_TRUE(sheet()->findChild<QWidget *>("person_details_row_0"));
    EXPECT_FALSE(sheet()->findChild<QWidget *>("person_details_row_1"));
    EXPECT_FALSE(sheet()->findChild<QWidget *>("person_details_row_2"));
    EXPECT_EQ(sheet()->findChild<QWidget *>("person_details_row_3")->findChild<QLabel *>("person_details_value")->text(),
              QStringLiteral("12.5"));
    EXPECT_FALSE(sheet()->findChild<QWidget *>("person_details_actions_divider"));
    EXPECT_FALSE(sheet()->findChild<QWidget *>("dragHandle"));
    // The dialog takes only the height it needs, without scrolling.
    auto *card = window.findChild<SheetCard *>();
    EXPECT_LT(card->height(), 400);
    // Gives pending layout work time to run; the height must then be exactly what the content
    // needs at that width.
    QTest::qWait(20);
    EXPECT_EQ(card->height(), card->heightForWidth(card->width()));
    EXPECT_FALSE(sheet()->findChild<QScrollArea *>("person_details_scroll")->verticalScrollBar()->isVisible());
}

// An e-mail (left-to-right text) stands beside its icon on the row's leading side in both
// directions: in a right-to-left row it is not pushed to the far left end.
TEST_F(DetailsWindow, AValueStandsBesideItsIconOnTheLeadingSideInBothDirections)
{
    for (Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        // The direction is set on the application and on the window, and both are put back after
        // the loop, since the application's setting would carry over into later tests.
        qApp->setLayoutDirection(direction);
        window.setLayoutDirection(direction);
        window.resize(1280, 720);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QList<QVariantMap> details{
            {{"icon", "sms"}, {"label", QString::fromUtf8("الايميل")}, {"value", "manager@demo.kavelo.test"}},
            {{"icon", "call"}, {"label", QString::fromUtf8("رقم جوال 1")}, {"value", "0599123456"}},
        };
        PersonDetailsBottomSheet::show({}, &window, details, QStringLiteral("layla"));
        ASSERT_TRUE(sheet());
        // Lets posted layout requests run, so the positions measured below are final.
        QCoreApplication::processEvents();
        for (const char *rowName : {"person_details_row_0", "person_details_row_1"}) {
            QWidget *row = sheet()->findChild<QWidget *>(rowName);
            ASSERT_TRUE(row) << rowName;
            auto *icon = row->findChild<QLabel *>("person_details_icon");
            auto *value = row->findChild<QLabel *>("person_details_value");
            // Where the value's letters are drawn, from the label's own picture.
            const QImage picture = value->grab().toImage();
            // Starts as an empty range: the first dark pixel sets both ends, and last stays -1 if
            // there is none, which the assertion after the scan catches. The letters are measured
            // because a label can be much wider than its text, so its own edges would not show
            // where the text stands.
            int first = picture.width(), last = -1;
            for (int x = 0; x < picture.width(); ++x)
                for (int y = 0; y < picture.height(); ++y)
                    if (qGray(picture.pixel(x, y)) < 128) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            ASSERT_GE(last, 0) << rowName;
            // The picture is in device pixels and the widget positions are not: at a ratio of 2,
            // column 120 is 60 from the label's left edge.
            const int dpr = int(picture.devicePixelRatio());
            const QRect iconBox(icon->mapTo(row, QPoint(0, 0)), icon->size());
            const int valueLeft = value->mapTo(row, QPoint(0, 0)).x();
            // Distance from the icon to the nearest letter, on the side facing the text. Right to
            // left, with the icon starting at 500, the label at 300 and its last dark column at
            // 190, it is 500 - 490 = 10. A negative gap means they overlap.
            const int gap = direction == Qt::RightToLeft ? iconBox.left() - (valueLeft + last / dpr)
                                                         : valueLeft + first / dpr - iconBox.right();
            EXPECT_LE(gap, 24) << rowName;
            EXPECT_GE(gap, 0) << rowName;
        }
        // The sheet has to be gone before the next pass, or sheet() could find the old one and
        // measure it again.
        ModalLayer::close(sheet());
        ASSERT_EVENTUALLY(!window.findChild<SheetCard *>());
    }
    qApp->setLayoutDirection(Qt::LeftToRight);
    window.setLayoutDirection(Qt::LeftToRight);
}

TEST_F(DetailsWindow, DesktopDialogIsLimitedTo600By700AndTheCloseButtonCloses)
{
    // Thirty buttons at least 40 high need 1200 pixels, more than the dialog may have, and the
    // window is larger than 600 by 700 both ways. The size checked below is therefore the dialog's
    // own limit.
    open(1600, 1000, [](QWidget *) {
        QList<QWidget *> many;
        for (int i = 0; i < 30; ++i) {
            auto *b = new QPushButton(QStringLiteral("Action %1").arg(i));
            b->setMinimumHeight(40);
            many << b;
        }
        return many;
    });
    auto *card = window.findChild<SheetCard *>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->width(), 600);
    EXPECT_EQ(card->height(), 700);
    EXPECT_EQ(card->corners(), BorderRadiusDirectional::all(20));
    EXPECT_TRUE(sheet()->findChild<QWidget *>("person_details_actions_divider"));
    QTest::mouseClick(sheet()->findChild<QWidget *>("sheet_close"), Qt::LeftButton);
    ASSERT_EVENTUALLY(!window.findChild<SheetCard *>());
}

TEST_F(DetailsWindow, NarrowWindowsGetADraggableSheetAtSixTenths)
{
    open(800, 700, [](QWidget *panel) {
        auto *close = new QPushButton(QStringLiteral("Done"));
        close->setObjectName(QStringLiteral("done"));
        // The panel is the connection's context object, so the handler is dropped if the panel is
        // destroyed first.
        QObject::connect(close, &QPushButton::clicked, panel, [panel] { ModalLayer::close(panel); });
        return QList<QWidget *>{close};
    });
    auto *frame = window.findChild<DraggableSheetFrame *>();
    ASSERT_TRUE(frame);
    auto *card = window.findChild<SheetCard *>();
    // Six tenths of the window's 700 is 420. QRect::bottom() is top + height - 1, so a sheet
    // resting on the window's lower edge ends at 699.
    EXPECT_EQ(card->height(), 420);
    EXPECT_EQ(card->geometry().bottom(), 699);
    EXPECT_TRUE(sheet()->findChild<QWidget *>("dragHandle"));
    // Dragging the handle up grows the sheet up to 92 %.
    QWidget *handle = sheet()->findChild<QWidget *>("dragHandle");
    QTest::mousePress(handle, Qt::LeftButton);
    // A 600 pixel drag from 420 would go far beyond the window, so the height must stop at the
    // limit: 0.92 × 700 = 644.
    QTest::mouseMove(handle, QPoint(20, -600));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(20, -600));
    ASSERT_EVENTUALLY(card->height() == 644);
    QTest::mouseClick(sheet()->findChild<QPushButton *>("done"), Qt::LeftButton);
    ASSERT_EVENTUALLY(!window.findChild<SheetCard *>());
}

