// Two periods side by side (the change, the ranges, the cards, the grid and the footer) and the
// payment-method parts (the label of a stored method list, the analysis card and the filter chips).

#include "report_kit_fixture.h"

#include "core/widgets/clamped_label.h"

#include <QVBoxLayout>

#include "views/reports/widgets/payment_methods_analysis_card.h"
#include "views/reports/widgets/charts/basic_pie_chart.h"
#include "views/reports/widgets/charts/pie_chart_canvas.h"
#include "views/reports/widgets/period_comparison_card.h"
#include "views/reports/widgets/report_filter_chips.h"

#include "core/styles/dark_mode.h"
#include "core/widgets/filter_pill_chip.h"

#include <QLabel>
#include <QTest>

namespace {

// A missing label yields a marker text, so a comparison fails with a readable message instead of
// reading through null.
QString textOf(QWidget *root, const char *name)
{
    auto *l = root->findChild<QLabel *>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<none>");
}

// The assertion returns from this helper only: a missing widget is reported without a null access,
// and the calling test goes on.
void clickOn(QWidget *w)
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Stands in for the caller's money format. QString::number ignores the locale, so 200 reads
// "200.00" on any machine.
QString money(double v)
{
    return QString::number(v, 'f', 2);
}

TEST(PeriodComparison, ChangeAndRanges)
{
    struct Case {
        double a, b;
        int direction;
        const char *text;
    };
    // The change is (b - a) / |a|: 200 to 150 is -50 / 200, a fall of 25.0%, and -100 to 50 is 150
    // / 100, a rise of 150.0%. The text has no sign, as the direction carries it. A first total of
    // 0 gives no base to divide by, so a dash and direction 0 come back; equal totals also have
    // direction 0 but read "0.0%".
    const Case cases[] = {{200, 150, -1, "25.0%"}, {-100, 50, 1, "150.0%"}, {0, 80, 0, "—"}, {50, 50, 0, "0.0%"},
                          {100, 112.5, 1, "12.5%"}, {100, 97, -1, "3.0%"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a);
        const auto [direction, text] = computePeriodDelta(c.a, c.b);
        EXPECT_EQ(direction, c.direction);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
    // With one end missing the other date stands alone without a dash, and with both missing the
    // text is empty.
    EXPECT_EQ(formatPeriodRange(QDate(2024, 3, 5), std::nullopt), "2024-03-05");
    EXPECT_EQ(formatPeriodRange(std::nullopt, QDate(2024, 3, 5)), "2024-03-05");
    EXPECT_EQ(formatPeriodRange(QDate(2024, 1, 1), QDate(2024, 1, 31)), QString::fromUtf8("2024-01-01 – 2024-01-31"));
    EXPECT_EQ(formatPeriodRange(std::nullopt, std::nullopt), "");
    // The year is padded to four digits, so 987 becomes "0987".
    EXPECT_EQ(formatPeriodRange(QDate(987, 6, 7), std::nullopt), "0987-06-07");
}

TEST(PeriodComparison, ItemsCarryTheirToneAndTheChangeFromAToB)
{
    // fromValues takes period A as the current value and period B as the previous one.
    const PeriodComparisonItem compared = PeriodComparisonItem::fromValues(money, "wallet", false, "Returns", 150.0, 200.0);
    // The arguments come in the order B, A, so 200 is the main value and 150 the secondary one.
    EXPECT_EQ(compared.value, "200.00");
    EXPECT_EQ(compared.secondaryValue, QStringLiteral("150.00"));
    // Measured from A to B the change is (150 - 200) / 200, a fall of 25%. Measured the other way
    // it would be a rise of 33.3%.
    EXPECT_EQ(compared.deltaDirection, -1);
    EXPECT_EQ(compared.deltaText, QStringLiteral("25.0%"));
    // The tone follows the flag passed to fromValues, not the direction of the change: false gives
    // red, true gives green.
    EXPECT_EQ(compared.accentColor, QColor::fromRgba(0xFFEF4444));
    EXPECT_EQ(compared.backgroundColor, QColor::fromRgba(0xFFFFECEC));

    // Without a value for period B there is nothing to compare, so both the second value and the
    // change stay unset.
    const PeriodComparisonItem single = PeriodComparisonItem::fromValues(money, "wallet", true, "Sales", std::nullopt, 90.0);
    EXPECT_FALSE(single.secondaryValue);
    EXPECT_FALSE(single.deltaText);
    EXPECT_EQ(single.deltaDirection, 0);
    EXPECT_EQ(single.accentColor, QColor::fromRgba(0xFF12B76A));
    EXPECT_EQ(single.backgroundColor, QColor::fromRgba(0xFFEAFBF3));

    // The dark theme's pale tones.
    setIsDarkMode(true);
    EXPECT_EQ(PeriodComparisonItem::fromValues(money, "wallet", true, "Sales", 1.0, 2.0).backgroundColor, QColor::fromRgba(0xFF14301F));
    EXPECT_EQ(PeriodComparisonItem::fromValues(money, "wallet", false, "Returns", 1.0, 2.0).backgroundColor, QColor::fromRgba(0xFF33201F));
    EXPECT_EQ(PeriodComparisonCard::neutralGrey(), QColor::fromRgba(0xFF7C838F));
    // The theme is global, so it is put back for the tests that follow. The expectations above
    // don't end the test when they fail, so this line is still reached.
    setIsDarkMode(false);

    const PeriodComparisonItem text = PeriodComparisonItem::fromText("wallet", "Invoices", "12", QStringLiteral("9"));
    EXPECT_EQ(text.secondaryValue, QStringLiteral("9"));
    // Values given as text aren't compared, even when both periods are present.
    EXPECT_FALSE(text.deltaText);
    EXPECT_EQ(text.accentColor, QColor::fromRgba(0xFF12B76A));
}

TEST(PeriodComparison, ColumnsAndTileHeights)
{
    // The column count grows with the width and depends on the flag as well: 300 still gets two
    // columns without it, while 1000 gives three either way.
    EXPECT_EQ(periodComparisonColumns(true, 1000), 3);
    EXPECT_EQ(periodComparisonColumns(true, 700), 2);
    EXPECT_EQ(periodComparisonColumns(true, 2500), 5);
    EXPECT_EQ(periodComparisonColumns(false, 1000), 3);
    EXPECT_EQ(periodComparisonColumns(false, 300), 2);
    // A scale above 1 stretches the tile, 148 * 1.3 = 192.4 and 120 * 1.3 = 156. A scale below 1
    // doesn't shrink it: at 0.8 the heights stay 148 and 120.
    EXPECT_DOUBLE_EQ(periodComparisonCardHeight(true, 1.3), 192.4);
    EXPECT_DOUBLE_EQ(periodComparisonCardHeight(false, 1.3), 156);
    EXPECT_DOUBLE_EQ(periodComparisonCardHeight(true, 0.8), 148);
    EXPECT_DOUBLE_EQ(periodComparisonCardHeight(false, 0.8), 120);
}

using PeriodComparisonWidgets = ReportKitTest;

TEST_F(PeriodComparisonWidgets, CardShowsAChipOnlyWithAPeriodB)
{
    // A delta text without a period B draws no chip.
    PeriodComparisonItem single = PeriodComparisonItem::fromValues(money, "wallet", true, "Sales", std::nullopt, 90.0);
    single.deltaText = QStringLiteral("5.0%");
    auto *one = place(new PeriodComparisonCard(single));
    EXPECT_EQ(textOf(one, "periodCardValue"), "90.00");
    EXPECT_NE(one->findChild<QLabel *>("periodTrendIcon"), nullptr);
    EXPECT_EQ(one->findChild<QWidget *>("periodDeltaChip"), nullptr);

    const QColor grey = PeriodComparisonCard::neutralGrey();
    auto *down = place(new PeriodComparisonCard(PeriodComparisonItem::fromValues(money, "wallet", true, "Sales", 150.0, 200.0)));
    EXPECT_EQ(textOf(down, "periodCardValue"), "200.00");
    EXPECT_EQ(textOf(down, "periodCardSecondary"), "150.00");
    EXPECT_EQ(textOf(down, "periodDeltaText"), "25.0%");
    EXPECT_EQ(textOf(down, "periodDeltaArrow"), QString::fromUtf8("↓"));
    // On the card a fall is drawn in neutral grey, unlike the footer, which colours it red.
    EXPECT_EQ(down->findChild<QLabel *>("periodDeltaArrow")->palette().color(QPalette::WindowText), grey);

    // Period A of 0 and equal totals show no arrow on the card.
    for (double a : {0.0, 150.0}) {
        // The loop value is period A against a fixed 150 for period B: 0 has no base and reads as
        // a dash, 150 is equal and reads "0.0%".
        auto *card = place(new PeriodComparisonCard(PeriodComparisonItem::fromValues(money, "wallet", true, "Sales", 150.0, a)));
        EXPECT_EQ(card->findChild<QLabel *>("periodDeltaArrow"), nullptr);
        EXPECT_EQ(textOf(card, "periodDeltaText"), a == 0 ? QString::fromUtf8("—") : QStringLiteral("0.0%"));
    }
}

TEST_F(PeriodComparisonWidgets, GridOnDesktopTakesItsColumnsAndTileHeight)
{
    QList<PeriodComparisonItem> items;
    for (int i = 0; i < 4; ++i)
        items << PeriodComparisonItem::fromValues(money, "wallet", true, QString::number(i), 1.0, 2.0);
    // Added to the window directly and sized by hand, because the column count and the height
    // depend on a width of exactly 1000.
    auto *grid = new PeriodComparisonGrid(items, true, &window);
    grid->resize(1000, grid->heightForWidth(1000));
    grid->show();
    turns();
    EXPECT_EQ(grid->columns(), 3);
    // Two lines of 148 with 12 between them.
    EXPECT_EQ(grid->heightForWidth(1000), 148 * 2 + 12);
    const auto cards = grid->findChildren<PeriodComparisonCard *>();
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(cards.at(0)->height(), 148);
    // With three columns the fourth card opens the second line, at 148 + 12 = 160.
    EXPECT_EQ(cards.at(3)->y(), 160);
}

TEST_F(PeriodComparisonWidgets, FooterWordsTheChange)
{
    const QColor a = QColor::fromRgba(0xFF12B76A);
    const QColor b = QColor::fromRgba(0xFF2E90FA);
    const QColor red = QColor::fromRgba(0xFFEF4444);
    struct Case {
        double totalA, totalB;
        const char *arrow;  // nullptr: none
        const char *text;
        QColor color;
    };
    // Equal totals count as a rise here: the footer draws an upward arrow in period B's colour,
    // where the card draws none. A fall is red whatever colours the caller passes, and a period A
    // of 0 leaves a grey dash without an arrow.
    const Case cases[] = {{200, 150, "↓", "25.0%", red}, {0, 150, nullptr, "—", PeriodCompareFooter::grey()},
                          {150, 150, "↑", "0.0%", b}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        auto *footer = place(new PeriodCompareFooter(c.totalA, c.totalB, "2025-01-01 – 2025-01-31", "", money, a, b));
        auto *arrow = footer->findChild<QLabel *>("footerChangeArrow");
        // Compares whether an arrow exists before reading it, so a wrongly missing arrow fails
        // here and isn't dereferenced.
        EXPECT_EQ(arrow != nullptr, c.arrow != nullptr);
        if (arrow) {
            EXPECT_EQ(arrow->text(), QString::fromUtf8(c.arrow));
            EXPECT_EQ(arrow->palette().color(QPalette::WindowText), c.color);
        }
        auto *text = footer->findChild<QLabel *>("footerChangeText");
        EXPECT_EQ(text->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(text->palette().color(QPalette::WindowText), c.color);
        // An empty range leaves the bare label.
        EXPECT_EQ(textOf(footer, "footerLabelA"), QString::fromUtf8("Period A Total  ·  2025-01-01 – 2025-01-31"));
        EXPECT_EQ(textOf(footer, "footerLabelB"), "Period B Total");
        EXPECT_EQ(textOf(footer, "footerTotalA"), money(c.totalA));
    }
}

TEST(PaymentLabels, StoredMethodListsReadAsLabels)
{
    LanguageScope english{AppLanguage::English};
    // Entries are trimmed, matched without regard to case and skipped when empty, so the double
    // comma leaves no gap between the labels.
    EXPECT_EQ(paymentBucketsLabel(nullptr, "cash, Bank_Transfer,,debit"), "Cash + Bank + Debit");
    // An unknown method is shown as it was stored instead of being dropped.
    EXPECT_EQ(paymentBucketsLabel(nullptr, "voucher"), "voucher");
    // "bank_check" must read as Check although it begins with "bank", so a match on that prefix
    // alone would give the wrong label. "customer" falls under Debit.
    EXPECT_EQ(paymentBucketsLabel(nullptr, "bank_check,customer"), "Check + Debit");
    EXPECT_EQ(paymentBucketsLabel(nullptr, ""), "-");
    // A list of nothing but blanks and commas counts as empty and gets the same dash.
    EXPECT_EQ(paymentBucketsLabel(nullptr, " , "), "-");
    // Opened while the English scope is still alive; the two end in reverse order when the test
    // returns.
    LanguageScope turkish{AppLanguage::Turkish};
    EXPECT_EQ(paymentBucketsLabel(nullptr, "cash,debt"), QString::fromUtf8("Nakit + Borç"));
}

using PaymentPartsTest = ReportKitTest;

TEST_F(PaymentPartsTest, DonutSizeFollowsTheWidthGiven)
{
    // (450 - 32) * 0.42 gives 175.56 and is used as it is. The same sum would give 112.56 for a
    // width of 300 and 238.56 for 600, where the results are 150 and 220 instead. Without a width
    // the size depends on the flag alone.
    EXPECT_DOUBLE_EQ(PaymentMethodsAnalysisCard::donutSize(300.0, true), 150);
    EXPECT_DOUBLE_EQ(PaymentMethodsAnalysisCard::donutSize(600.0, true), 220);
    EXPECT_DOUBLE_EQ(PaymentMethodsAnalysisCard::donutSize(450.0, false), (450 - 32) * 0.42);
    EXPECT_DOUBLE_EQ(PaymentMethodsAnalysisCard::donutSize(std::nullopt, true), 220);
    EXPECT_DOUBLE_EQ(PaymentMethodsAnalysisCard::donutSize(std::nullopt, false), 200);
    auto *card = place(new PaymentMethodsAnalysisCard({}, {}, std::nullopt, &window));
    EXPECT_DOUBLE_EQ(card->donut()->size(), 220); // the 1280 px window is a desktop one

    // The pie fills the donut's box, each slice 0.28 of its side, under a disc of 0.26 of it.
    SalesPaymentMethodsModel totals;
    totals.cashTotal = 10;
    // A width of 300 gives a donut of 150, the base for the figures below: the slice radius is
    // 0.28 * 150 = 42.
    auto *ring = place(new PaymentMethodsAnalysisCard(totals, {}, 300.0, &window));
    ASSERT_EQ(ring->donut()->sections().size(), 1);
    EXPECT_DOUBLE_EQ(ring->donut()->sections().at(0).radius, 0.28 * 150);
    EXPECT_EQ(ring->donut()->pie()->geometry(), QRect(0, 0, 150, 150));
    auto *hole = ring->donut()->findChild<QWidget *>("paymentDonutHole");
    ASSERT_NE(hole, nullptr);
    // The disc is 0.26 * 150 = 39 wide. Centring it gives (150 - 39) / 2 = 55.5, which is cut to
    // the whole pixel 55.
    EXPECT_EQ(hole->geometry(), QRect(55, 55, 39, 39));
}

TEST_F(PaymentPartsTest, LegendSharesAreOfAllSalesAndBankSlicesAreSubRows)
{
    // No money: four rows and no slice drawn.
    auto *empty = place(new PaymentMethodsAnalysisCard({}, {}));
    // The shares would divide by a total of 0 here; the rows have to stay and read "0.00%".
    ASSERT_EQ(empty->legend()->rows().size(), 4);
    for (_LegendRow *row : empty->legend()->rows())
        EXPECT_EQ(row->share(), "0.00%");
    EXPECT_TRUE(empty->donut()->sections().isEmpty());

    SalesPaymentMethodsModel totals;
    totals.cashTotal = 75;
    totals.debitTotal = 25;
    auto *two = place(new PaymentMethodsAnalysisCard(totals, {}));
    QStringList shares;
    for (_LegendRow *row : two->legend()->rows())
        shares << row->label() + " " + row->share();
    EXPECT_EQ(shares, (QStringList{"Cash 75.00%", "Bank 0.00%", "Check 0.00%", "Debit 25.00%"}));
    ASSERT_EQ(two->donut()->sections().size(), 2); // the zero methods draw nothing
    // Section indexes count the drawn slices, so with Bank and Check at zero, Debit is at index 1
    // although it is the fourth legend row. In the segments, its 25% is the arc from 270 to 360
    // degrees.
    EXPECT_EQ(two->donut()->sections().at(1).color, QColor::fromRgba(0xFFEF4444));
    // Clockwise from twelve o'clock in the order cash, bank, cheque, debit.
    EXPECT_EQ(PieChartCanvas::segments(two->donut()->sections()),
              (QList<PieChartCanvas::Segment>{{0, 0, 270}, {1, 270, 360}}));

    // Total sales rise to 75 + 25 + 100 = 200. The slices below, one of 10 and five of 18, add up
    // to the bank's 100.
    totals.bankTotal = 100;
    QList<SalesBankSliceModel> slices;
    // The key for unattributed money wins over the name given with it, so this slice must read
    // "Unspecified".
    slices << SalesBankSliceModel{SalesBankSliceModel::kUnattributedKey, "Named anyway", 10};
    for (int i = 1; i < 6; ++i)
        slices << SalesBankSliceModel{QStringLiteral("acc-%1").arg(i), i == 2 ? QString() : QStringLiteral("Bank %1").arg(i), 18};
    auto *banks = place(new PaymentMethodsAnalysisCard(totals, slices));
    const QList<_LegendRow *> rows = banks->legend()->rows();
    // Cash and Bank take rows 0 and 1, the six slices rows 2 to 7, and Check and Debit follow at 8
    // and 9. The account without a name, acc-2, is therefore row 4.
    ASSERT_EQ(rows.size(), 4 + 6);
    EXPECT_EQ(rows.at(2)->label(), "Unspecified");
    EXPECT_EQ(rows.at(4)->label(), "Unspecified"); // no name
    EXPECT_TRUE(rows.at(2)->bankSubRow());
    EXPECT_FALSE(rows.at(8)->bankSubRow());
    EXPECT_EQ(rows.at(8)->label(), "Check");
    EXPECT_EQ(rows.at(2)->share(), "5.00%"); // 10 of 200
    // The third slice is blended 36 % towards the card colour, the fifth and later 55 %.
    const QColor bank = QColor::fromRgba(0xFFFF928A);
    const QColor card = PaymentMethodsAnalysisCard::cardColor();
    // Mixes the bank colour with the card colour channel by channel: 0 gives the bank colour and 1
    // the card colour. The markers are compared exactly, so the rounding matters.
    const auto blended = [&](double t) {
        return QColor(int(std::lround(bank.red() + (card.red() - bank.red()) * t)),
                      int(std::lround(bank.green() + (card.green() - bank.green()) * t)),
                      int(std::lround(bank.blue() + (card.blue() - bank.blue()) * t)));
    };
    EXPECT_EQ(rows.at(2)->marker(), bank);
    EXPECT_EQ(rows.at(4)->marker(), blended(0.36));
    // Rows 6 and 7 are the fifth and sixth slices. Both have the same blend, so the fading stops
    // there and later slices don't vanish into the card.
    EXPECT_EQ(rows.at(6)->marker(), blended(0.55));
    EXPECT_EQ(rows.at(7)->marker(), blended(0.55));
}

// A card as narrow as the half of a desktop page: every account name shows whole, on a second line
// where the row is short, in both directions; its tooltip holds it whole.
TEST_F(PaymentPartsTest, LegendShowsWholeAccountNamesInAHalfWidthCard)
{
    SalesPaymentMethodsModel totals;
    totals.cashTotal = 40;
    totals.bankTotal = 60;
    const QList<SalesBankSliceModel> slices{
        {"acc-1", QString::fromUtf8("بنك فلسطين — حساب الرواتب"), 35},
        {"acc-2", QString::fromUtf8("البنك العربي — حساب المبيعات اليومية"), 25}};
    for (const QSize size : {QSize(1200, 720), QSize(1600, 1000)})
        for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
            window.setLayoutDirection(direction);
            showAt(size.width(), size.height());
            auto *half = new QWidget;
            // Leaves 260 and 48 pixels of the window out before halving: 446 for the 1200 window
            // and 646 for the 1600 one.
            half->setFixedWidth((size.width() - 260 - 48) / 2);
            auto *inner = new QVBoxLayout(half);
            inner->addWidget(new PaymentMethodsAnalysisCard(totals, slices));
            place(half);
            turns();
            for (_LegendRow *row : half->findChildren<_LegendRow *>()) {
                auto *name = row->findChild<ClampedLabel *>("legendLabel");
                ASSERT_TRUE(name);
                // Joining the visible lines with blanks and collapsing the white space makes a
                // wrapped name equal to the whole one, while a shortened name would still differ.
                EXPECT_EQ(name->visibleLines(name->width()).join(' ').simplified(), row->label()) << size.width();
                EXPECT_EQ(name->toolTip(), row->label());
            }
            // Each round builds its own card, so the old one goes before the window changes size
            // and direction.
            delete half;
        }
    window.setLayoutDirection(Qt::LeftToRight);
}

TEST_F(PaymentPartsTest, ChipsHandTheNewSelectionOn)
{
    QStringList reported;
    // The callback replaces the whole list, so the value checked after a click is the latest
    // selection handed on.
    auto *chips = place(new PaymentMethodFilterChips({"cash"}, [&](QStringList l) { reported = l; }));
    clickOn(chips->findChild<FilterPillChip *>("methodChip_bank"));
    EXPECT_EQ(reported, (QStringList{"cash", "bank"}));
    // The chips don't keep the click on "bank": they still stand on the "cash" they were built
    // with, so switching "cash" off reports an empty list and not "bank". The chip also still
    // looks selected, so it is up to the owner to build the chips again with the list it was
    // given.
    clickOn(chips->findChild<FilterPillChip *>("methodChip_cash"));
    EXPECT_EQ(reported, QStringList{});
    EXPECT_TRUE(chips->findChild<FilterPillChip *>("methodChip_cash")->isSelected());
    EXPECT_EQ(PaymentMethodFilterChips::toggled({"cash", "bank"}, "bank"), QStringList{"cash"});

    BankModel named;
    named.title = "Arab Bank";
    named.label = QStringLiteral("Main");
    named.organizationBankId = QStringLiteral("acc-1");
    // Has no account id, so it gets no chip of its own.
    BankModel without;
    without.title = "No account";
    // Starts with a text because a cleared choice is reported as nullopt; starting from nullopt, a
    // callback that never ran would look the same.
    std::optional<QString> picked = QStringLiteral("unset");
    auto *banks = place(new BankFilterChips({named, without}, QStringLiteral("acc-1"), [&](std::optional<QString> id) { picked = id; }));
    EXPECT_EQ(banks->findChildren<FilterPillChip *>().size(), 2); // "All banks" and the account with an id
    EXPECT_EQ(BankFilterChips::accountLabel(named), QString::fromUtf8("Arab Bank — Main"));
    // This account is already the selected one, so clicking it clears the choice.
    clickOn(banks->findChild<FilterPillChip *>("bankChip_acc-1"));
    EXPECT_EQ(picked, std::nullopt);
}

} // namespace
