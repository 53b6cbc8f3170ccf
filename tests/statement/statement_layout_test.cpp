// How the statement table sizes its columns: the measured natural widths, their resolution for the
// width on screen, the rules and block heights, the text direction of a cell and the measuring cache.

#include "core/localization/app_localizations.h"
#include "models/reports/party_statement.h"
#include "support/language_scope.h"
#include "views/reports/screens/statement/statement_columns.h"
#include "views/reports/screens/statement/statement_metrics.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Checks the arithmetic of column resolution apart from the measuring that feeds it. The first
// tests hand StatementColumns::resolve invented widths, so no font can change the numbers; the
// later ones let StatementMetrics::measure work on rows built by row and statementOf. Measured
// widths depend on the fonts at hand, so those tests compare one measurement with another and not
// with a constant. The counter behind layoutCount is shared by the tests, so a limit is set on its
// growth, not on its value.
StatementMetrics metrics(double entry, double date, double description, double money, double note = 0)
{
    StatementMetrics m;
    m.entry = entry;
    m.date = date;
    m.description = description;
    m.money = money;
    m.note = note;
    return m;
}

// The date is fixed, so two rows differ only in what the caller passes, and a change in a measured
// width can be traced to that argument.
PartyStatementRow row(QString description, double debit, double credit, double running, QString note = {})
{
    PartyStatementRow r;
    r.date = QDateTime(QDate(2024, 3, 2), QTime(10, 0));
    r.description = std::move(description);
    r.debit = debit;
    r.credit = credit;
    r.running = running;
    r.note = std::move(note);
    return r;
}

std::shared_ptr<const PartyStatement> statementOf(QList<PartyStatementRow> rows)
{
    PartyStatement s = PartyStatement::empty(PartyStatementKind::customer);
    s.openingBalance = 100;
    s.rows = std::move(rows);
    // One row with a note is enough to set the flag. It has to agree with the rows, because the
    // tests expect a note width of 0 without notes and a positive one with them.
    for (const auto &r : s.rows)
        s.hasNotes = s.hasNotes || !r.note.isEmpty();
    return std::make_shared<const PartyStatement>(s);
}

} // namespace

TEST(StatementColumnsTest, ResolvesTheAvailableWidth)
{
    const StatementMetrics m = metrics(40, 80, 150, 70);
    struct Case {
        double width;
        double entry, date, description, money, table;
    };
    // The money width is listed once but counts three times in the table: 48.33 + 96.67 + 127.25 +
    // 3 × 84.58 = 526. The description has a minimum of 96 but is weighted by its measured 150.
    const Case cases[] = {
        // Minimums 40 + 80 + 96 + 3 × 70 = 426; 100 spare over the weights 40 + 80 + 150 + 210 = 480.
        {526, 40 + 40 * 100.0 / 480, 80 + 80 * 100.0 / 480, 96 + 150 * 100.0 / 480, 70 + 70 * 100.0 / 480, 526},
        // 6 short: the entry column goes, 34 are shared over date, description and money (440).
        {420, 0, 80 + 80 * 34.0 / 440, 96 + 150 * 34.0 / 440, 70 + 70 * 34.0 / 440, 420},
        // Too narrow even without it: every minimum stays, entry included.
        {380, 40, 80, 96, 70, 426},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        // The first flag selects the detailed table and the third the note column. With the note
        // off its width must be exactly 0, so that check needs no tolerance.
        const StatementColumns cols = StatementColumns::resolve(false, m, false, c.width);
        EXPECT_NEAR(cols.entry, c.entry, 1e-9);
        EXPECT_NEAR(cols.date, c.date, 1e-9);
        EXPECT_NEAR(cols.description, c.description, 1e-9);
        EXPECT_NEAR(cols.money, c.money, 1e-9);
        EXPECT_EQ(cols.note, 0);
        EXPECT_NEAR(cols.tableWidth(), c.table, 1e-9);
    }
}

TEST(StatementColumnsTest, RulesFollowTheShownColumns)
{
    const StatementMetrics m = metrics(40, 80, 150, 70, 120);
    EXPECT_EQ(StatementColumns::resolve(false, m, false, 2000).ledgerRuleOffsets().size(), 6);
    const StatementColumns withNote = StatementColumns::resolve(false, m, true, 2000);
    // There is one rule per column, at its far edge: entry, date, description and three money
    // columns give six, and the note makes seven. The last rule therefore coincides with the
    // table's width.
    EXPECT_EQ(withNote.ledgerRuleOffsets().size(), 7);
    EXPECT_GE(withNote.note, 90);
    EXPECT_NEAR(withNote.ledgerRuleOffsets().last(), withNote.tableWidth(), 1e-9);
    // The entry column dropped: five rules.
    EXPECT_EQ(StatementColumns::resolve(false, m, false, 420).ledgerRuleOffsets().size(), 5);

    // An available width of 0 still yields the full item columns, 298 in all, so they don't shrink
    // with the screen.
    const StatementColumns detailed = StatementColumns::resolve(true, m, false, 0);
    EXPECT_EQ(detailed.itemsWidth(), 110 + 40 + 44 + 52 + 52);
    // These are running sums of the item widths: 110, 110 + 40, 150 + 44, 194 + 52. Unlike the
    // ledger rules they leave out the outer edge at 298.
    EXPECT_EQ(detailed.itemRuleOffsets(), (QList<double>{110, 150, 194, 246}));
    EXPECT_EQ(StatementColumns::resolve(false, m, false, 0).itemsWidth(), 0);
}

TEST(StatementColumnsTest, BlockHeights)
{
    PartyStatementRow plain = row(QStringLiteral("x"), 1, 0, 1);
    EXPECT_EQ(StatementGeometry::blockHeight(plain), 40);
    PartyStatementRow invoice = plain;
    // Default-constructed items are enough to raise the height from 40 to 146, so items without
    // any text take up room too.
    invoice.items = {PartyStatementItem{}, PartyStatementItem{}, PartyStatementItem{}};
    EXPECT_EQ(StatementGeometry::blockHeight(invoice), 146);
}

TEST(StatementTextDirectionTest, ByTheShareOfRightToLeftWords)
{
    EXPECT_EQ(statementTextDirection(QStringLiteral("دفع نقدي 50")), Qt::RightToLeft);
    // A leading number doesn't decide the direction. In the mixed text below, one Arabic word out
    // of three is too small a share to turn the cell, and text without any letters falls back to
    // left to right.
    EXPECT_EQ(statementTextDirection(QStringLiteral("50 دفع نقدي")), Qt::RightToLeft);
    EXPECT_EQ(statementTextDirection(QStringLiteral("Sale B")), Qt::LeftToRight);
    EXPECT_EQ(statementTextDirection(QStringLiteral("Invoice of فاتورة")), Qt::LeftToRight);
    EXPECT_EQ(statementTextDirection(QStringLiteral("115.00")), Qt::LeftToRight);
    EXPECT_EQ(statementTextDirection(QString()), Qt::LeftToRight);
}

TEST(StatementMetricsTest, MeasuresTheLongestTextAgainstItsLabel)
{
    LanguageScope english(AppLanguage::English);
    const AppLocalizationsEn en;
    const QFont font;
    const auto empty = statementOf({});
    const StatementMetrics none = StatementMetrics::measure(*empty, en, font, 1.0);
    EXPECT_EQ(none.note, 0);
    // Without rows the labels decide.
    const auto longer = statementOf({row(QString(200, QLatin1Char('W')), 0, 0, 0)});
    const StatementMetrics wide = StatementMetrics::measure(*longer, en, font, 1.0);
    EXPECT_GT(wide.description, none.description);
    // A row of zeros brings no money text wider than what already set the width of the empty
    // statement, so the two results are exactly equal.
    EXPECT_EQ(wide.money, none.money);
    const auto noted = statementOf({row(QStringLiteral("x"), 1, 0, 1, QStringLiteral("call first"))});
    EXPECT_GT(StatementMetrics::measure(*noted, en, font, 1.0).note, 0);
    // A larger text scale measures wider.
    EXPECT_GT(StatementMetrics::measure(*longer, en, font, 1.3).description, wide.description);
}

TEST(StatementMetricsTest, TheCacheMeasuresANewStatementObjectOnly)
{
    LanguageScope english(AppLanguage::English);
    QWidget host;
    StatementMetricsCache cache;
    const auto first = statementOf({row(QStringLiteral("Sale A"), 10, 0, 110)});
    // This is a reference to the live counter, so it moves with each measurement. The values to
    // compare against have to be copied into plain ints.
    int &count = StatementMetrics::layoutCount();
    cache.of(&host, first);
    const int afterFirst = count;
    EXPECT_GT(afterFirst, 0);
    cache.of(&host, first);
    EXPECT_EQ(count, afterFirst);
    // Same content at a new address: the cache goes by the object and not by its values, so this
    // copy is measured again.
    const auto equal = std::make_shared<const PartyStatement>(*first);
    cache.of(&host, equal);
    EXPECT_GT(count, afterFirst);
    const int afterEqual = count;
    // The text scale is read from a property of the host widget. Changing it must outdate the
    // result even though the statement is still the same object.
    host.setProperty("kaveloTextScale", 1.3);
    cache.of(&host, equal);
    EXPECT_GT(count, afterEqual);
}

TEST(StatementMetricsTest, TenThousandRowsLayOutOneTextPerColumnKind)
{
    LanguageScope english(AppLanguage::English);
    const AppLocalizationsEn en;
    QList<PartyStatementRow> rows;
    for (int i = 0; i < 10000; ++i) {
        // Each seventh row, starting with row 0, carries a note, so the note column takes part in
        // the count as well.
        PartyStatementRow r = row(QStringLiteral("Sale %1").arg(i), i, 0, i, i % 7 ? QString() : QStringLiteral("n"));
        r.items = {PartyStatementItem{QStringLiteral("Item"), QStringLiteral("Box"), QStringLiteral("2"), 1, 2, 0}};
        rows << r;
    }
    const auto big = statementOf(rows);
    int &count = StatementMetrics::layoutCount();
    const int before = count;
    StatementMetrics::measure(*big, en, QFont(), 1.0);
    // Ten column kinds, each a body text and a label.
    EXPECT_LE(count - before, 20);
}

// The money column is measured from the longest money text, the first of equally long ones, however
// the balances rise and fall before and after it.
TEST(StatementMetricsTest, MoneyIsMeasuredFromTheFirstLongestText)
{
    LanguageScope english(AppLanguage::English);
    const AppLocalizationsEn en;
    const QFont font;
    struct Case {
        QList<double> balances;
        double longest; // the balance whose text is the first longest
    };
    const Case cases[] = {
        {{999.99, -5, 12, -1000, 99999.99, 3}, -1000}, // "-1000.00" before the equally long "99999.99"
        {{99999.99, -1000}, 99999.99},
        {{-999.99, 9999.996}, 9999.996},               // "10000.00": rounding carries a digit
        {{9999.994, -999.99}, 9999.994},               // "9999.99" then the equally long "-999.99": the first stays
        {{-0.001, 1234.5}, 1234.5},
    };
    for (const Case &c : cases) {
        QList<PartyStatementRow> rows;
        for (double b : c.balances)
            rows << row(QStringLiteral("x"), 0, 0, b);
        // Both statements hold the same opening balance of 100, whose text is shorter than each
        // expected one. Equally long texts can still differ in width, as a minus sign and a digit
        // may, so equality shows which text was picked.
        const double measured = StatementMetrics::measure(*statementOf(rows), en, font, 1.0).money;
        const double alone = StatementMetrics::measure(*statementOf({row(QStringLiteral("x"), 0, 0, c.longest)}), en, font, 1.0).money;
        EXPECT_EQ(measured, alone) << c.longest;
    }
}
