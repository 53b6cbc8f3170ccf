// The statement tables on screen: the ledger lines' texts, the card sign, the detailed blocks, the
// closing line and the side the entry column stands on.

#include "core/localization/app_localizations.h"
#include "models/reports/party_statement.h"
#include "support/language_scope.h"
#include "views/reports/screens/statement/widgets/statement_detailed_table.h"
#include "views/reports/screens/statement/widgets/statement_header_band.h"
#include "views/reports/screens/statement/widgets/statement_simple_table.h"

#include <QApplication>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// Builds a customer ledger whose rows differ by index: row 1 is a payment with no debit, row 2 is
// a card sale with items, and the others are plain sales. The totals are literals that fit the
// default three rows: debits 10 + 0 + 10 = 20, one credit of 110, and 100 + 20 - 110 = 10 to
// close. Another row count would need other totals.
std::shared_ptr<const PartyStatement> sample(int rows = 3)
{
    PartyStatement s = PartyStatement::empty(PartyStatementKind::customer);
    s.accountName = QStringLiteral("Huda");
    s.openingBalance = 100;
    for (int i = 0; i < rows; ++i) {
        PartyStatementRow r;
        // The day is 2 + i, so the dates stay valid in March for up to 30 rows.
        r.date = QDateTime(QDate(2024, 3, 2 + i), QTime(9, 0));
        r.description = QStringLiteral("Sale %1").arg(i + 1);
        r.debit = i == 1 ? 0 : 10;
        r.credit = i == 1 ? 110 : 0;
        r.running = i == 1 ? 0 : 110;
        r.isVisa = i == 2;
        // The item lines add up to 8 + 2 + 1 = 11 with a discount of 1. The net of 10 matches this
        // row's debit, and the detailed table's subtotals are checked against these figures.
        if (i == 2)
            r.items = {PartyStatementItem{QStringLiteral("Panadol"), QStringLiteral("Box"), QStringLiteral("2"), 4, 8, 0},
                       PartyStatementItem{QStringLiteral("Vit C"), QStringLiteral("Box"), QStringLiteral("1"), 2, 2, 0},
                       PartyStatementItem{QStringLiteral("Gauze"), QStringLiteral("Unit"), QStringLiteral("1"), 1, 1, 1}};
        s.rows << r;
    }
    s.totalDebit = 20;
    s.totalCredit = 110;
    s.closingBalance = 10;
    return std::make_shared<const PartyStatement>(s);
}

} // namespace

TEST(StatementTablesTest, LedgerLinesInBothTables)
{
    // The expected subtotal words are English, so the language is set before either table is
    // built.
    LanguageScope english(AppLanguage::English);
    const auto s = sample();
    StatementSimpleTable simple(s, QStringLiteral("Opening Balance"));
    StatementDetailedTable detailed(s, QStringLiteral("Opening Balance"));
    // Both pointers are cast to the shared base because a braced list in a range-for needs a
    // single element type.
    for (StatementTableFrame *table : {static_cast<StatementTableFrame *>(&simple), static_cast<StatementTableFrame *>(&detailed)}) {
        SCOPED_TRACE(table->objectName().toStdString());
        // The opening balance takes index 0, so statement row n (counted from 1) is read at index
        // n, and three rows give four items.
        EXPECT_EQ(table->itemCount(), 4);
        const StatementLineTexts opening = table->lineTexts(0);
        EXPECT_EQ(opening.entry, QString());
        EXPECT_EQ(opening.description, QStringLiteral("Opening Balance"));
        EXPECT_EQ(opening.balance, QStringLiteral("100.00"));
        EXPECT_TRUE(opening.highlight);
        EXPECT_EQ(table->lineTexts(1).entry, QStringLiteral("1"));
        // Day comes first: 2 March 2024 reads 02/03/2024.
        EXPECT_EQ(table->lineTexts(1).date, QStringLiteral("02/03/2024"));
        // A zero debit leaves the cell empty; a zero balance shows.
        EXPECT_EQ(table->lineTexts(2).debit, QString());
        EXPECT_EQ(table->lineTexts(2).credit, QStringLiteral("110.00"));
        EXPECT_EQ(table->lineTexts(2).balance, QStringLiteral("0.00"));
        EXPECT_EQ(table->lineTexts(3).description, QStringLiteral("💳 Sale 3"));
    }
    // The simple table keeps the plain height even for the row with items, while the detailed one
    // grows that same line from 40 to 146 to hold its item block.
    EXPECT_EQ(simple.itemHeight(3), 40);
    EXPECT_EQ(detailed.extents(), (QVector<double>{40, 40, 40, 146}));
    EXPECT_EQ(detailed.subtotalTexts(3),
              (QStringList{QStringLiteral("Total: 11.00"), QStringLiteral("Discount: 1.00"), QStringLiteral("Net amount: 10.00")}));
}

// The block cache is tied to the identity of the statement object and not to its contents, so a
// changed statement has to arrive as a new shared object.
TEST(StatementTablesTest, DetailedExtentsFollowTheStatementObject)
{
    const auto s = sample();
    StatementDetailedTable table(s, QStringLiteral("Opening"));
    table.resize(900, 400);
    table.show();
    QApplication::processEvents();
    // Painting is what fills the cache. The table is sized and shown first, and repaint() paints
    // at once, so the count can be read on the next line.
    table.viewport()->repaint();
    EXPECT_GT(table.cachedBlocks(), 0);
    // The same object keeps the painted blocks; an equal one in a new object starts afresh.
    table.setStatement(s, QStringLiteral("Opening"));
    EXPECT_GT(table.cachedBlocks(), 0);
    table.setStatement(std::make_shared<const PartyStatement>(*s), QStringLiteral("Opening"));
    EXPECT_EQ(table.cachedBlocks(), 0);
    // Dropping the painted blocks leaves the line heights available: one for the opening line and
    // one for each of the three rows.
    EXPECT_EQ(table.extents().size(), 4);
}

// Column 0 must touch the viewport's start edge, which is the left one in English and the right
// one in Arabic. Language and layout direction are set separately, so each case names both.
TEST(StatementTablesTest, EntryColumnStandsAtTheStartEdge)
{
    struct Case {
        AppLanguage language;
        Qt::LayoutDirection direction;
    };
    for (const Case c : {Case{AppLanguage::English, Qt::LeftToRight}, Case{AppLanguage::Arabic, Qt::RightToLeft}}) {
        LanguageScope language(c.language);
        StatementSimpleTable table(sample(), QStringLiteral("x"));
        table.setLayoutDirection(c.direction);
        table.resize(900, 400);
        table.show();
        QApplication::processEvents();
        const QRectF entry = table.headerCellRect(0);
        const double width = table.viewport()->width();
        if (c.direction == Qt::RightToLeft)
            EXPECT_NEAR(entry.right(), width, 1e-6);
        else
            EXPECT_NEAR(entry.left(), 0, 1e-6);
        // At 900 wide the columns are stretched to fill the viewport exactly, with no gap at the
        // far end.
        EXPECT_NEAR(table.columns().tableWidth(), width, 1e-6);
    }
}

// At 200 wide the columns stop shrinking and the table overflows, so a horizontal scroll range has
// to appear.
TEST(StatementTablesTest, AWideTableScrollsSideways)
{
    StatementSimpleTable table(sample(), QStringLiteral("x"));
    table.resize(200, 300);
    table.show();
    QApplication::processEvents();
    EXPECT_GT(table.columns().tableWidth(), table.viewport()->width());
    EXPECT_GT(table.horizontalScrollBar()->maximum(), 0);
    const double before = table.headerCellRect(1).left();
    // The header must move with the body: 50 to the right on the bar shifts a header cell 50 to
    // the left. QScrollBar clamps its value, so this also needs a maximum of at least 50.
    table.horizontalScrollBar()->setValue(50);
    EXPECT_NEAR(table.headerCellRect(1).left(), before - 50, 1e-6);
}

// The sign of the balance picks both wording and colour. Zero belongs to the debit side, and a
// negative balance is printed without its minus: -250 reads "Credit balance 250.00".
TEST(StatementTablesTest, ClosingLineSideAndColour)
{
    LanguageScope english(AppLanguage::English);
    PartyStatement s = PartyStatement::empty(PartyStatementKind::customer);
    s.closingBalance = 0;
    StatementClosingLine line(s);
    EXPECT_EQ(line.text(), QStringLiteral("Debit balance 0.00"));
    EXPECT_EQ(line.textColor(), QColor::fromRgba(0xFFEF4444));
    s.closingBalance = -250;
    line.setStatement(s);
    EXPECT_EQ(line.text(), QStringLiteral("Credit balance 250.00"));
    EXPECT_EQ(line.textColor(), QColor::fromRgba(0xFF6FD195));
}

// The account's own number is shown where the records hold one; a dash only where they hold none.
TEST(StatementTablesTest, HeaderBandShowsTheAccountsOwnNumberAndADashOnlyWithoutOne)
{
    StatementHeaderBand band(QStringLiteral("Account No."), QStringLiteral("123"), QStringLiteral("Customer Name"),
                             QString(), QStringLiteral("Currency"), QStringLiteral("₪"));
    EXPECT_EQ(band.shownTexts(), (QStringList{QStringLiteral("Account No."), QStringLiteral("123"),
                                              QStringLiteral("Customer Name"), QStringLiteral("-"),
                                              QStringLiteral("Currency"), QStringLiteral("₪")}));
    // A number made of spaces counts as missing and gets the dash too, just like the empty name
    // above. Replacing the texts must bring the dash or the value back for each field afresh.
    band.setTexts(QStringLiteral("Account No."), QStringLiteral("  "), QStringLiteral("Customer Name"), QStringLiteral("Huda"),
                  QStringLiteral("Currency"), QStringLiteral("₪"));
    EXPECT_EQ(band.shownTexts().mid(0, 4), (QStringList{QStringLiteral("Account No."), QStringLiteral("-"),
                                                        QStringLiteral("Customer Name"), QStringLiteral("Huda")}));
}
