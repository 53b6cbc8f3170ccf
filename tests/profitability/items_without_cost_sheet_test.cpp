// The items-without-cost sheet against a scripted reader.
#include "profit_fixture.h"

#include "views/reports/widgets/items_without_cost_sheet.h"

#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace {

// The one count goes into both lineCount and invoiceCount, so a row made with 1 reads "1 lines · 1
// invoices". With openable false, productId and organizationId stay at their defaults, which is
// the state in which a tile has nothing to open.
ItemWithoutCostRowModel item(QString name, int lines, double amount, ItemCostGapKind kind, bool openable = true)
{
    ItemWithoutCostRowModel r;
    r.productName = std::move(name);
    r.lineCount = lines;
    r.invoiceCount = lines;
    r.amountWithoutCost = amount;
    r.gapKind = kind;
    if (openable) {
        r.productId = QStringLiteral("p-") + r.productName;
        r.organizationId = QStringLiteral("org");
    }
    return r;
}

// Swaps the sheet's two shared hooks, the loader and the cost source opener, for lambdas that read
// from and count into this fixture. A test fills answers, opens a sheet, and then checks both the
// widgets and the counters.
class ItemsWithoutCostSheetTest : public ProfitViewTest {
protected:
    // What the next reads give: rows, or none for a failure.
    QList<std::optional<QList<ItemWithoutCostRowModel>>> answers;
    // Goes up before the answer is looked at, so a failing read counts as well.
    int reads = 0;
    // Calls of the callback that open() hands to the sheet. It adds up over a whole test, so a
    // test that opens several sheets sets it back to 0 in between.
    int stale = 0;
    int opened = 0;
    // The callback the sheet passed along when a row was opened, held here so the test can report
    // a correction at a moment of its choosing.
    std::function<void()> corrected;
    ItemsWithoutCostSheet::Loader savedLoader;
    ItemsWithoutCostSheet::CostSourceOpener savedOpener;

    void SetUp() override
    {
        ProfitViewTest::SetUp();
        savedLoader = ItemsWithoutCostSheet::loader();
        savedOpener = ItemsWithoutCostSheet::costSourceOpener();
        // The lambda captures this, so the hook is valid no longer than the fixture; TearDown has
        // to put the saved one back.
        ItemsWithoutCostSheet::loader() = [this](ItemsWithoutCostSheet::Dates, ItemsWithoutCostSheet::Dates)
            -> QCoro::Task<QList<ItemWithoutCostRowModel>> {
            ++reads;
            // Answers are used up in order. A read beyond the script gets nullopt and therefore
            // fails, which keeps an unexpected read from passing as an empty list.
            const auto answer = answers.isEmpty() ? std::optional<QList<ItemWithoutCostRowModel>>() : answers.takeFirst();
            // Thrown inside a coroutine, this is stored in the task and surfaces where the sheet
            // awaits it, as an error from a real read would.
            if (!answer)
                throw std::runtime_error("read failed");
            co_return *answer;
        };
        ItemsWithoutCostSheet::costSourceOpener() = [this](QWidget *, ItemWithoutCostRowModel, QString,
                                                           std::function<void()> onCorrected) -> QCoro::Task<void> {
            ++opened;
            // The opener finishes at once and leaves the callback for later, so opening the source
            // and correcting it are two separate steps in the test.
            corrected = std::move(onCorrected);
            co_return;
        };
    }
    void TearDown() override
    {
        // Both hooks outlive the test. Left in place, they would point to a destroyed fixture when
        // the next sheet reads or opens a row.
        ItemsWithoutCostSheet::loader() = savedLoader;
        ItemsWithoutCostSheet::costSourceOpener() = savedOpener;
    }
    // Takes the numbers the banner showed, against which the sheet compares its own read. Fill
    // answers before calling: the event turns here let the first read run, so the sheet has its
    // rows or its failure on return.
    ItemsWithoutCostSheet *open(int items, int lines, double revenue)
    {
        auto *sheet = place(new ItemsWithoutCostSheet({std::nullopt, std::nullopt, items, lines, revenue, [this] { ++stale; }}, true));
        turns();
        return sheet;
    }
};

TEST_F(ItemsWithoutCostSheetTest, DivergenceFromTheBannerCallsOnStale)
{
    struct Case {
        double freshRevenue;
        bool diverged;
    };
    // Items and lines match the banner in each case, leaving revenue as the sole difference.
    // Against 100, a gap of 0.004 is below half a cent and passes as equal, while 0.006 counts as
    // a change and must both call stale and show the note.
    for (const Case c : {Case{100, false}, Case{100.004, false}, Case{100.006, true}}) {
        stale = 0;
        answers = {QList<ItemWithoutCostRowModel>{item(QStringLiteral("A"), 2, c.freshRevenue, ItemCostGapKind::noCostSource)}};
        auto *sheet = open(1, 2, 100);
        EXPECT_FALSE(sheet->loading());
        EXPECT_EQ(stale, c.diverged ? 1 : 0) << c.freshRevenue;
        EXPECT_EQ(sheet->findChild<QWidget *>(QStringLiteral("itemsWithoutCostStaleNote")) != nullptr, c.diverged);
        // Removes the sheet before the next case places another in the same window.
        delete sheet;
    }
}

TEST_F(ItemsWithoutCostSheetTest, EmptyFreshListAgainstTheBanner)
{
    answers = {QList<ItemWithoutCostRowModel>{}};
    // The banner counted 3 items and the read finds none, so the text quotes the old count and the
    // callback runs once.
    auto *sheet = open(3, 4, 50);
    EXPECT_EQ(labelText(sheet, QStringLiteral("itemsWithoutCostEmpty")),
              QStringLiteral("Every item has a counted cost now — the report counted 3 when it was opened. It has been refreshed."));
    EXPECT_EQ(stale, 1);
    delete sheet;

    stale = 0;
    answers = {QList<ItemWithoutCostRowModel>{}};
    // Here the banner's numbers are zero too. An empty list then agrees with them: the plain text
    // appears and nothing is reported stale.
    sheet = open(0, 0, 0);
    EXPECT_EQ(labelText(sheet, QStringLiteral("itemsWithoutCostEmpty")), QStringLiteral("No item is missing a counted cost in this period."));
    EXPECT_EQ(stale, 0);
}

TEST_F(ItemsWithoutCostSheetTest, GroupsOnlyWhenEveryRowIsClassified)
{
    answers = {QList<ItemWithoutCostRowModel>{item(QStringLiteral("A"), 1, 10, ItemCostGapKind::noCostSource),
                                              item(QStringLiteral("B"), 1, 5, ItemCostGapKind::awaitingCost),
                                              item(QStringLiteral(" "), 1, 1, ItemCostGapKind::awaitingCost, false)}};
    // The rows add up to the banner's figures, 3 items, 3 lines and 10 + 5 + 1 = 16, so this first
    // read leaves stale at 0. The awaiting group holds the last two rows, hence its 5 + 1 = 6.00.
    auto *sheet = open(3, 3, 16);
    EXPECT_NE(sheet->findChild<QWidget *>(QStringLiteral("groupNoCostSource")), nullptr);
    EXPECT_NE(sheet->findChild<QWidget *>(QStringLiteral("groupAwaitingCost")), nullptr);
    EXPECT_EQ(labelText(sheet->findChild<QWidget *>(QStringLiteral("groupAwaitingCost")), QStringLiteral("groupCounts")),
              QStringLiteral("2 items · 6.00"));
    EXPECT_EQ(labelText(sheet, QStringLiteral("itemsWithoutCostCounts")), QStringLiteral("3 items · 3 sold lines · 16.00 outside profit"));
    const auto rows = sheet->findChildren<_ItemWithoutCostTile *>(QStringLiteral("itemWithoutCostRow"));
    // Must stop the test on failure, since the lines below index into the list.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->name(), QStringLiteral("A"));
    EXPECT_EQ(rows[0]->detail(), QStringLiteral("1 lines · 1 invoices"));
    EXPECT_EQ(rows[0]->amount(), QStringLiteral("10.00"));
    EXPECT_TRUE(rows[0]->opens());
    // This row's name is a single space, which is treated as no name at all.
    EXPECT_EQ(rows[2]->name(), QStringLiteral("Deleted item"));
    EXPECT_FALSE(rows[2]->opens()) << "no chevron without a cost source to open";
    // Clicked before the row that does open, while opened can still be compared with 0.
    QTest::mouseClick(rows[2], Qt::LeftButton);
    EXPECT_EQ(opened, 0) << "a row without ids opens nothing";

    // A correction in the provenance sheet reloads the list.
    answers = {QList<ItemWithoutCostRowModel>{item(QStringLiteral("A"), 1, 10, ItemCostGapKind::noCostSource),
                                              item(QStringLiteral("B"), 1, 5, ItemCostGapKind::unknown)}};
    // The answer for the reload is queued before this click, so it is ready whenever the sheet
    // reads again.
    QTest::mouseClick(rows[0], Qt::LeftButton);
    ASSERT_EQ(opened, 1);
    // Calling an empty std::function would throw, so the test ends here if the sheet passed no
    // callback.
    ASSERT_TRUE(corrected);
    corrected();
    // Waiting for loading() alone could succeed before the second read has begun; the read count
    // rules that out.
    ASSERT_EVENTUALLY(reads == 2 && !sheet->loading());
    // A is still classified, but B came back as unknown, and that one row is enough to drop both
    // groups.
    EXPECT_EQ(sheet->findChild<QWidget *>(QStringLiteral("groupNoCostSource")), nullptr) << "one unknown row: a flat list";
    EXPECT_EQ(sheet->findChildren<QWidget *>(QStringLiteral("itemWithoutCostRow")).size(), 2);
    // The reload gives 2 items and 15.00 against the banner's 3 and 16.00. As the first read
    // matched, this single call comes from the second.
    EXPECT_EQ(stale, 1) << "the second read still differs from the banner";
}

TEST_F(ItemsWithoutCostSheetTest, FailedReadOffersRetryAndKeepsTheBannerNumbers)
{
    // The first read fails and the second returns exactly the banner's numbers, 1 item, 2 lines
    // and 40, so neither may report a change.
    answers = {std::nullopt, QList<ItemWithoutCostRowModel>{item(QStringLiteral("A"), 2, 40, ItemCostGapKind::unknown)}};
    auto *sheet = open(1, 2, 40);
    EXPECT_TRUE(sheet->failed());
    EXPECT_EQ(stale, 0);
    // With no rows to count, the header falls back on the figures the sheet was opened with.
    EXPECT_EQ(labelText(sheet, QStringLiteral("itemsWithoutCostCounts")), QStringLiteral("1 items · 2 sold lines · 40.00 outside profit"));
    auto *retry = sheet->findChild<QPushButton *>(QStringLiteral("itemsWithoutCostRetry"));
    ASSERT_NE(retry, nullptr);
    retry->click();
    ASSERT_EVENTUALLY(!sheet->loading());
    EXPECT_FALSE(sheet->failed());
    EXPECT_EQ(sheet->rows().size(), 1);
    EXPECT_EQ(stale, 0);
}

} // namespace

TEST(ItemWithoutCostTile, ANameWrapsToTwoLinesAtMostAndTheRowPaintsEitherWay)
{
    const QString longName = QStringLiteral("Amoxicillin Clavulanate Potassium Film Coated Tablets 875 mg / 125 mg, box of twenty");
    _ItemWithoutCostTile shortTile(QStringLiteral("Panadol"), QStringLiteral("2 lines · 2 invoices"), QStringLiteral("10.00"), Qt::red, true);
    _ItemWithoutCostTile longTile(longName, QStringLiteral("2 lines · 2 invoices"), QStringLiteral("10.00"), Qt::red, true);
    // The height with a name that needs one line, the base for the comparisons below.
    const int oneLine = shortTile.heightForWidth(360);
    // Line spacing depends on the font, so the metrics are built from the tile's own family at 13
    // px DemiBold. The limit on the second line holds only while this matches the font the tile
    // uses for names.
    const QFontMetrics name([&] {
        QFont f = longTile.font();
        f.setPixelSize(13);
        f.setWeight(QFont::DemiBold);
        return f;
    }());
    EXPECT_EQ(longTile.heightForWidth(2000), oneLine) << "a long name on one line where it fits";
    EXPECT_GT(longTile.heightForWidth(260), oneLine);
    // At 160 px the name would run over several lines. The tile may grow by one line spacing, with
    // 2 px for rounding, so the rest has to be cut off.
    EXPECT_LE(longTile.heightForWidth(160) - oneLine, name.lineSpacing() + 2) << "never more than two lines of name";
    // grab() renders the tile without a window, which runs its painting for the wrapped name in
    // both directions. The image's content is not compared.
    for (Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
        longTile.setLayoutDirection(dir);
        longTile.resize(260, longTile.heightForWidth(260));
        EXPECT_FALSE(longTile.grab().isNull());
    }
}
