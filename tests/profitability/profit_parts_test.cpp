// The derivation lines, the sheet frame, the pills and the cost banners.
#include "profit_fixture.h"

#include "views/reports/widgets/cost_banners.h"
#include "views/reports/widgets/profit_sheet_shell.h"
#include "views/reports/widgets/profit_view_parts.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

TEST(ProfitFormats, MarginPercentAndReportMoney)
{
    struct Case {
        double value;
        bool defined;
        const char *text;
    };
    // An undefined margin is a dash even when the number is usable, as with 40, and so are
    // infinity and NaN. Rounding to one decimal keeps the sign: -0.04 becomes "-0.0%".
    const Case margins[] = {
        {12.345, true, "12.3%"},
        {-5, true, "-5.0%"},
        {0, true, "0.0%"},
        {-0.04, true, "-0.0%"},
        {std::numeric_limits<double>::infinity(), true, "—"},
        {std::nan(""), true, "—"},
        {40, false, "—"},
    };
    // The dash is not ASCII, so the expected text must be decoded as UTF-8.
    for (const Case &c : margins)
        EXPECT_EQ(formatMarginPercent(c.value, c.defined), QString::fromUtf8(c.text)) << c.value;

    // Two decimals and no thousands separator. A negative amount carries the plain hyphen, unlike
    // a subtract step, whose sign is U+2212.
    EXPECT_EQ(formatReportMoney(1250), QStringLiteral("1250.00"));
    EXPECT_EQ(formatReportMoney(12.5), QStringLiteral("12.50"));
    EXPECT_EQ(formatReportMoney(-40), QStringLiteral("-40.00"));
}

TEST(ProfitFormats, SignedStepsAndSigns)
{
    // Zero counts as an addition, so a zero step reads "+" and not as a deduction.
    const ProfitStep zero = signedProfitStep(QStringLiteral("x"), 0);
    EXPECT_EQ(zero.kind, ProfitStepKind::add);
    EXPECT_EQ(zero.value, 0);
    // The sign moves into the kind and the value keeps the size: -12.5 becomes subtract with 12.5.
    // Anything that prints such a step must show the kind's sign, or the direction is lost.
    const ProfitStep negative = signedProfitStep(QStringLiteral("x"), -12.5);
    EXPECT_EQ(negative.kind, ProfitStepKind::subtract);
    EXPECT_EQ(negative.value, 12.5);
    // Steps made this way start without a tap handler or hint.
    EXPECT_FALSE(negative.onTap);
    EXPECT_FALSE(negative.hint);

    EXPECT_EQ(profitStepSign(ProfitStepKind::start), QString());
    EXPECT_EQ(profitStepSign(ProfitStepKind::add), QStringLiteral("+"));
    // This is the minus character U+2212. It looks like a hyphen, but a comparison with "-" fails.
    EXPECT_EQ(profitStepSign(ProfitStepKind::subtract), QString(QChar(0x2212)));
    EXPECT_EQ(profitStepSign(ProfitStepKind::subtotal), QStringLiteral("="));
    EXPECT_EQ(profitStepSign(ProfitStepKind::total), QStringLiteral("="));
}

TEST(ProfitFormats, MarginChipColourAndText)
{
    struct Case {
        double value;
        std::optional<QString> label;
        const char *text;
        bool green;
    };
    // The colour follows the raw value, not the rounded text: 0 is green while -0.04 is red,
    // though both print as zero. NaN is red, as it is not at or above zero. A label, when given,
    // stands before the percentage.
    const Case cases[] = {
        {0, std::nullopt, "0.0%", true},
        {-0.04, std::nullopt, "-0.0%", false},
        {std::nan(""), std::nullopt, "—", false},
        {12.345, QStringLiteral("Profit Margin"), "Profit Margin 12.3%", true},
    };
    for (const Case &c : cases) {
        ProfitMarginChip chip(c.value, c.label, true);
        EXPECT_EQ(chip.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(chip.color(), c.green ? profitGreen() : profitRed()) << c.text;
    }
}

// An elided label asks for the height a plain label of the same text and font asks for, whichever
// way it works that height out; its width is the layout's.
TEST(ProfitLabels, ElidedLabelTakesThePlainLabelsHeight)
{
    struct Case {
        const char *text;
        int pixelSize;
        int weight;
    };
    // The samples vary what can change a line's height: two sizes and weights, Arabic and accented
    // letters that may come from a fallback font, characters that markup also uses, and an empty
    // text.
    const Case cases[] = {
        {"Sales Value", 11, QFont::Normal}, {"1250.00", 13, QFont::Bold},       {"Total Invoices: 12", 11, QFont::Normal},
        {"2025-03-05", 13, QFont::Bold},    {"a < b & c", 13, QFont::Normal},   {"قيمة المبيعات", 13, QFont::Bold},
        {"Öğle 12:00", 11, QFont::Normal},  {"", 13, QFont::Bold},
    };
    for (const Case &c : cases) {
        // Owns both labels, so each case starts afresh and nothing needs deleting.
        QWidget parent;
        const QString text = QString::fromUtf8(c.text);
        QLabel *elided = elidedLabel(text, c.pixelSize, c.weight, &parent);
        QLabel *plain = profitLabel(text, c.pixelSize, c.weight, &parent);
        EXPECT_EQ(elided->sizeHint().height(), plain->sizeHint().height()) << c.text;
        // A minimum width of 0 lets the layout squeeze the label as far as it likes, while the
        // height still has to match so that rows do not jump.
        EXPECT_EQ(elided->minimumSizeHint(), QSize(0, plain->minimumSizeHint().height())) << c.text;
        // Uneven margins, 3 above and 5 below, show whether the elided label adds them to its
        // height just as QLabel does.
        elided->setContentsMargins(0, 3, 0, 5);
        plain->setContentsMargins(0, 3, 0, 5);
        EXPECT_EQ(elided->sizeHint().height(), plain->sizeHint().height()) << c.text << " with margins";
    }
}

class ProfitDerivationTest : public ProfitViewTest {};

TEST_F(ProfitDerivationTest, LinesShowSignColourAndOnlyTappableLinesHaveAChevron)
{
    int taps = 0;
    // One step of each behaviour: a start, a tappable deduction, a negative and a positive signed
    // step, a total below zero and a total of exactly zero. Their order matters, as the checks
    // below address rows by index.
    QList<ProfitStep> steps = {
        {QStringLiteral("Sales Value"), 100, ProfitStepKind::start, std::nullopt, {}},
        {QStringLiteral("Excluded"), 5, ProfitStepKind::subtract, std::nullopt, [&taps] { ++taps; }},
        signedProfitStep(QStringLiteral("Inventory"), -40),
        signedProfitStep(QStringLiteral("Cash"), 15),
        {QStringLiteral("Loss"), -3, ProfitStepKind::total, QStringLiteral("before expenses"), {}},
        {QStringLiteral("Even"), 0, ProfitStepKind::total, std::nullopt, {}},
    };
    // steps is copied into the arguments, so moving args into the card leaves the list intact for
    // the loop further down.
    ProfitDerivationCard::Args args{steps, formatReportMoney, std::nullopt, true, QStringLiteral("note")};
    auto *card = place(new ProfitDerivationCard(std::move(args)));
    // No title was passed, so the card uses its default one.
    EXPECT_EQ(labelText(card, QStringLiteral("cardTitle")), QStringLiteral("How this number was reached"));
    EXPECT_EQ(labelText(card, QStringLiteral("cardFootnote")), QStringLiteral("note"));
    ASSERT_NE(card->findChild<QLabel *>(QStringLiteral("cardHint")), nullptr);

    // Rows are named after their step's index, so row(2) is the Inventory step.
    const auto row = [&](int i) { return card->findChild<QWidget *>(QStringLiteral("profitStep_%1").arg(i)); };
    const auto color = [&](int i) {
        return row(i)->findChild<QLabel *>(QStringLiteral("value"))->palette().color(QPalette::WindowText);
    };
    EXPECT_EQ(labelText(row(2), QStringLiteral("sign")), QString(QChar(0x2212)));
    // Inventory went in as -40 and is shown as a minus sign beside 40.00; a value of "-40.00" here
    // would state the deduction twice.
    EXPECT_EQ(labelText(row(2), QStringLiteral("value")), QStringLiteral("40.00"));
    EXPECT_EQ(labelText(row(3), QStringLiteral("sign")), QStringLiteral("+"));
    EXPECT_EQ(labelText(row(3), QStringLiteral("value")), QStringLiteral("15.00"));
    // -3 is red and 0 is green, the same split at zero as for the margin chip.
    EXPECT_EQ(color(4), profitRed());
    EXPECT_EQ(color(5), profitGreen());
    EXPECT_EQ(labelText(row(4), QStringLiteral("hint")), QStringLiteral("before expenses"));
    // Step 1 is the one with a handler, so the chevron has to appear there and nowhere else.
    for (int i = 0; i < steps.size(); ++i)
        EXPECT_EQ(row(i)->findChild<QLabel *>(QStringLiteral("chevron")) != nullptr, i == 1) << i;

    QTest::mouseClick(row(0), Qt::LeftButton);
    EXPECT_EQ(taps, 0);
    QTest::mouseClick(row(1), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST_F(ProfitDerivationTest, AnEmptyListGivesTheTitleAlone)
{
    // A title passed in replaces the default. With no steps there is neither a hint about tapping
    // nor a first row.
    ProfitDerivationCard::Args args{{}, formatReportMoney, QStringLiteral("Profitability"), false, std::nullopt};
    auto *card = place(new ProfitDerivationCard(std::move(args)));
    EXPECT_EQ(labelText(card, QStringLiteral("cardTitle")), QStringLiteral("Profitability"));
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("cardHint")), nullptr);
    EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("profitStep_0")), nullptr);
}

class ProfitSheetShellTest : public ProfitViewTest {};

TEST_F(ProfitSheetShellTest, OpensAsADialogFrom1200AndAsABottomSheetBelow)
{
    // The two widths on either side of the switch: 1200 still gets the dialog, 1199 already the
    // sheet from the bottom.
    for (int width : {1200, 1199}) {
        showAt(width, 800);
        bool closed = false;
        bool builtDesktop = false;
        // Records which form showProfitSheet asked for. It refers to locals of this loop pass, so
        // the sheet has to be closed before the pass ends.
        ProfitSheetBuilder builder = [&](bool desktop) {
            builtDesktop = desktop;
            ProfitSheetShell::Args args;
            args.title = QStringLiteral("A very long title that must stay on one line whatever happens to it here");
            args.icon = QStringLiteral("calendar");
            args.badge = ProfitSheetBadge::Look{QStringLiteral("12.0%"), profitGreen(), std::nullopt};
            args.desktop = desktop;
            return new ProfitSheetShell(std::move(args));
        };
        // The task completes when the layer closes, and the lambda then sets closed. The window
        // serves as context for the connection.
        QCoro::connect(showProfitSheet(&window, builder), &window, [&] { closed = true; });
        turns();
        ModalLayer *layer = ModalLayer::topmost(&window);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(builtDesktop, width == 1200);
        auto *shell = layer->findChild<ProfitSheetShell *>();
        ASSERT_NE(shell, nullptr);
        EXPECT_EQ(shell->findChild<QWidget *>(QStringLiteral("profitSheetHandle")) != nullptr, width < 1200);
        // The builder sets no subtitle, and the shell then makes no label for it instead of an
        // empty one.
        EXPECT_EQ(shell->findChild<QLabel *>(QStringLiteral("profitSheetSubtitle")), nullptr);
        const QRect card = layer->cardGeometry();
        if (width == 1200) {
            // The dialog has upper limits, whereas the bottom sheet takes a fixed share of the
            // window: 82% of 800 is 656.
            EXPECT_LE(card.width(), 680);
            EXPECT_LE(card.height(), 760);
        } else {
            EXPECT_EQ(shell->height(), int(std::lround(800 * 0.82)));
        }
        auto *badge = shell->findChild<ProfitSheetBadge *>();
        ASSERT_NE(badge, nullptr);
        // The overlong title must give way; the badge keeps at least the width it asks for.
        EXPECT_GE(badge->width(), badge->sizeHint().width());
        layer->finish();
        // Waits until the callback has run, because it writes to a local of this pass, and because
        // the next pass looks for the topmost layer again.
        ASSERT_EVENTUALLY(closed);
    }
}

class CostBannerTest : public ProfitViewTest {};

TEST_F(CostBannerTest, ProvisionalBannerTakesNoSpaceWhenReady)
{
    auto *banner = place(new ProvisionalCostBanner(ReportCostReadiness::ready));
    EXPECT_TRUE(banner->isHidden()); // a hidden widget takes no room in its layout
    // The same banner changes state in place, without being built anew.
    banner->setReadiness(ReportCostReadiness::syncing);
    turns();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(labelText(banner, QStringLiteral("provisionalText")), ProvisionalCostBanner::text());
}

TEST_F(CostBannerTest, MissingCostLinesFollowAmountAndLineCount)
{
    struct Case {
        int items, lines;
        double amount;
        const char *second; // "" for no second line
    };
    // The line count is added when it differs from the item count, as with 7 against 3. Amounts of
    // 0.004 either way would print as 0.00, so the whole second line goes; -50 is a real amount
    // and stays, sign included.
    const Case cases[] = {
        {3, 3, 120, "120.00 of their sales sits outside net profit."},
        {3, 7, 120, "120.00 of their sales sits outside net profit.  ·  7 sold lines"},
        {3, 3, 0.004, ""},
        {3, 3, -0.004, ""},
        {3, 3, -50, "-50.00 of their sales sits outside net profit."},
    };
    for (const Case &c : cases) {
        int taps = 0;
        auto *banner = place(new _MissingCostBanner({c.items, c.lines, c.amount, formatReportMoney, [&taps] { ++taps; }}));
        EXPECT_EQ(labelText(banner, QStringLiteral("missingCostFirstLine")),
                  QStringLiteral("3 items have no cost worked out yet — their profit is outside the total"));
        const QString expected = QString::fromUtf8(c.second);
        EXPECT_EQ(labelText(banner, QStringLiteral("missingCostSecondLine")), expected.isEmpty() ? QStringLiteral("<none>") : expected);
        // Each click must count once. A link that handled the click and also let it through to the
        // banner would bring the total to 3.
        QTest::mouseClick(banner->findChild<QLabel *>(QStringLiteral("missingCostLink")), Qt::LeftButton);
        QTest::mouseClick(banner, Qt::LeftButton);
        EXPECT_EQ(taps, 2) << "the link and the rest of the banner are one tap target";
        delete banner;
    }
}

TEST(CostBannerTexts, TurkishAndArabicFollowTheirPattern)
{
    {
        // The inner block ends the Turkish scope before the Arabic one starts.
        LanguageScope turkish{AppLanguage::Turkish};
        // The texts are static functions, so they can be checked without a widget. The amount
        // stands inside the sentence here, and 5 lines against 2 items brings in the added part.
        EXPECT_EQ(_MissingCostBanner::secondLine(2, 5, 10, formatReportMoney),
                  QStringLiteral(u"Satislarinin 10.00 tutari net kar disinda kaliyor.  ·  5 satis satiri"));
    }
    LanguageScope arabic{AppLanguage::Arabic};
    EXPECT_EQ(_MissingCostBanner::firstLine(4), QStringLiteral(u"4 صنف لم تُحتسب تكلفتها بعد — ربحها خارج الإجمالي"));
}

} // namespace
