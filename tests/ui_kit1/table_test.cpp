/*
 * Tests the compact table with its model, column widths, cell tooltips, narrow layout and the
 * section around it. Rows are lists of label/value maps built by the helpers below, given whole or
 * made on demand by a row source. TableFixture puts a table into a real window, and most cases
 * then send clicks or signals to its view and read the result back from the model. Three kinds of
 * row number occur: the caller's, which counts the header row, the model's, which does not, and
 * the display order after a sort. The active language and the tooltip timings are shared state,
 * set by cases and put back afterwards.
 */
#include "core/localization/app_language.h"
#include "core/widgets/cell_tooltip.h"
#include "core/widgets/desktop_table_metrics.h"
#include "core/widgets/pos_compact_table.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTest>
#include <QFontMetricsF>
#include <cmath>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/eventually.h"

namespace {
// Leaves the tooltip key out when there is no tip, so plain rows carry just a label and a value.
QVariantMap cell(const QString &label, const QString &value, const QString &tooltip = {})
{
    QVariantMap m{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    if (!tooltip.isEmpty())
        m.insert(QStringLiteral("tooltip"), tooltip);
    return m;
}

// Each value equals its label, which is how the model recognises a first row as the header.
TableRow header(const QStringList &labels)
{
    TableRow row;
    for (const QString &l : labels)
        row.append(cell(l, l));
    return row;
}

// Missing values become empty strings, because value(i) returns a default past the end of the
// list.
TableRow data(const QStringList &labels, const QStringList &values)
{
    TableRow row;
    for (int i = 0; i < labels.size(); ++i)
        row.append(cell(labels.at(i), values.value(i)));
    return row;
}

const QStringList kLabels{QStringLiteral("Name"), QStringLiteral("Qty")};

struct TableFixture : ::testing::Test {
    QWidget window;
    // Depends on window being declared first: members are initialised in the order of declaration,
    // and the layout installs itself on the window.
    QVBoxLayout *column = new QVBoxLayout(&window);
    POSCompactTable *table = nullptr;

    void SetUp() override
    {
        window.resize(1280, 720);
        activeLanguageObs().set(AppLanguage::English);
    }
    void TearDown() override
    {
        activeLanguageObs().set(AppLanguage::Arabic);
        window.setLayoutDirection(Qt::LeftToRight);
    }
    // The window owns the table. A second call adds another table below the first and moves the
    // pointer to it; a case that wants only one deletes the old table before.
    POSCompactTable *make(TableRows rows, POSCompactTable::Options o = {})
    {
        table = new POSCompactTable(std::move(rows), std::move(o), &window);
        column->addWidget(table);
        table->show();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return table;
    }
    // The values of a label column in display order.
    QStringList column_(const QString &label) const
    {
        QStringList out;
        // This is a position among the visible labels and does not count the check-box column,
        // unlike the column of a model index. A label that is not visible gives -1.
        const int li = int(table->model()->visibleLabels().indexOf(label));
        for (int r = 0; r < table->model()->rowCount(); ++r)
            out << table->model()->valueAt(r, li);
        return out;
    }
    // Takes a column of the view, so column 0 is the check-box column unless the case hides it.
    QPoint cellCenter(int row, int col) const
    {
        return table->view()->visualRect(table->model()->index(row, col)).center();
    }
    void clickHeader(int section)
    {
        auto *h = table->view()->horizontalHeader();
        // The section position already allows for horizontal scrolling. The point lies 20 inside
        // the section and halfway down a header 40 high.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(section) + 20, 20));
    }
};
}

TEST_F(TableFixture, HeaderRowDetectionShiftsRowTapIndices)
{
    struct Case {
        const char *name;
        TableRows rows;
        bool force;
        int expectedOffset;
        int rowCount;
    };
    // An offset of 1 means the first row was taken as the header. Forcing it turns the row "a"
    // into the header, which leaves one row of two. In the last case label and value are both
    // missing, so both read as empty, are equal, and make a header.
    const QList<Case> cases{
        {"header", {header(kLabels), data(kLabels, {"a", "1"}), data(kLabels, {"b", "2"})}, false, 1, 2},
        {"no header", {data(kLabels, {"a", "1"}), data(kLabels, {"b", "2"})}, false, 0, 2},
        {"forced header", {data(kLabels, {"a", "1"}), data(kLabels, {"b", "2"})}, true, 1, 1},
        {"missing keys count as empty", {TableRow{QVariantMap{}, QVariantMap{}}, data(kLabels, {"x", "y"})}, false, 1, 1},
    };
    for (const Case &c : cases) {
        QList<int> taps;
        POSCompactTable::Options o;
        o.hideCheckboxes = true;
        o.forceHeader = c.force;
        o.onRowTap = [&taps](int i) { taps << i; };
        make(c.rows, o);
        EXPECT_EQ(table->model()->headerOffset(), c.expectedOffset) << c.name;
        EXPECT_EQ(table->model()->rowCount(), c.rowCount) << c.name;
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, cellCenter(0, 0));
        // The tap reports the caller's row number: model row 0 is row 1 of the caller's list when
        // a header stands before it, and row 0 otherwise.
        EXPECT_EQ(taps, QList<int>{c.expectedOffset}) << c.name;
        // Removes the table so the next one has the layout to itself; make() then replaces the
        // dangling pointer.
        delete table;
    }
}

TEST_F(TableFixture, EmptyRowsShowOnlyTheEmptyTextInTheActiveLanguage)
{
    for (auto [lang, text] : {std::pair{AppLanguage::English, QStringLiteral("There is no data to display")},
                              std::pair{AppLanguage::Arabic, QStringLiteral("لا توجد بيانات للعرض")},
                              std::pair{AppLanguage::Turkish, QStringLiteral("Görüntülenecek veri yok")}}) {
        activeLanguageObs().set(lang);
        make({});
        auto *label = table->findChild<QLabel *>(QStringLiteral("compact_table_empty"));
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->isVisible());
        EXPECT_FALSE(table->view()->isVisible());
        EXPECT_EQ(label->text(), text);
        delete table;
    }
}

TEST_F(TableFixture, AHeaderOnlyTableShowsOneRowOfItalicLabels)
{
    make({header(kLabels)});
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_TRUE(table->model()->showsEmptyLabelsRow());
    const QModelIndex name = table->model()->index(0, 1);  // after the check-box column
    EXPECT_EQ(name.data().toString(), QStringLiteral("Name"));
    EXPECT_TRUE(name.data(CompactTableModel::EmptyLabelRole).toBool());
    // The row of labels has no check state, so a table without data offers nothing to tick.
    EXPECT_FALSE(table->model()->index(0, 0).data(Qt::CheckStateRole).isValid());
}

TEST_F(TableFixture, SortsNumbersWithCommasAsNumbersAndTextByCharacterCodes)
{
    // As text "950" would come after "1,200", since "9" is greater than "1". Both parse as numbers
    // once the comma is dropped, so 950 < 1200 decides.
    EXPECT_LT(CompactTableModel::compareValues(QStringLiteral("950"), QStringLiteral("1,200")), 0);
    EXPECT_LT(CompactTableModel::compareValues(QStringLiteral("1,200"), QStringLiteral("abc")), 0);  // "1" < "a"
    EXPECT_LT(CompactTableModel::compareValues(QStringLiteral("950"), QStringLiteral("abc")), 0);
    EXPECT_LT(CompactTableModel::compareValues(QStringLiteral("2.5"), QStringLiteral("10")), 0);
    // Upper case sorts before lower case: "B" is code 66 and "a" is 97.
    EXPECT_LT(CompactTableModel::compareValues(QStringLiteral("B"), QStringLiteral("a")), 0);

    POSCompactTable::Options o;
    o.sortable = true;
    o.hideCheckboxes = true;
    TableRows rows{header(kLabels), data(kLabels, {"x", "1,200"}), data(kLabels, {"y", "abc"}), data(kLabels, {"z", "950"})};
    make(rows, o);
    EXPECT_EQ(column_("Qty"), (QStringList{"1,200", "abc", "950"}));  // given order at start
    clickHeader(1);
    // 950 and 1200 compare as numbers, and "abc" follows both because its first character has a
    // higher code than any digit.
    EXPECT_EQ(column_("Qty"), (QStringList{"950", "1,200", "abc"}));
    clickHeader(1);
    EXPECT_EQ(column_("Qty"), (QStringList{"abc", "1,200", "950"}));
    clickHeader(1);
    EXPECT_EQ(column_("Qty"), (QStringList{"950", "1,200", "abc"}));
    clickHeader(1);  // descending again, then another column starts ascending
    // The quantity column was left descending, so an ascending name column shows that the
    // direction starts over with a new column and is not carried across.
    clickHeader(0);
    EXPECT_TRUE(table->model()->ascending());
    EXPECT_EQ(column_("Name"), (QStringList{"x", "y", "z"}));
    // The caller's rows are never reordered.
    EXPECT_EQ(table->model()->rows().at(1).at(1).value("value").toString(), QStringLiteral("1,200"));
}

TEST_F(TableFixture, NewRowsKeepTheSortAndTheScrollPosition)
{
    POSCompactTable::Options o;
    o.sortable = true;
    o.hideCheckboxes = true;
    o.maxHeight = 300;
    TableRows rows{header(kLabels)};
    // i * 7 % 101 stays between 0 and 100, so the 1,000 added later is certain to be the largest
    // value.
    for (int i = 0; i < 200; ++i)
        rows.append(data(kLabels, {QStringLiteral("n%1").arg(i), QString::number(i * 7 % 101)}));
    make(rows, o);
    clickHeader(1);
    clickHeader(1);  // descending
    table->view()->verticalScrollBar()->setValue(500);
    // Added at the end of the caller's list, yet it must come first on screen, which shows that
    // the kept descending sort was applied to the new rows.
    rows.append(data(kLabels, {QStringLiteral("top"), QStringLiteral("1,000")}));
    table->setRows(rows);
    EXPECT_EQ(table->model()->sortLabel().value_or(QString()), QStringLiteral("Qty"));
    EXPECT_FALSE(table->model()->ascending());
    EXPECT_EQ(column_("Qty").first(), QStringLiteral("1,000"));
    EXPECT_EQ(table->view()->verticalScrollBar()->value(), 500);
}

TEST_F(TableFixture, VisibleLabelsLimitTheColumnsAndSortingStillWorks)
{
    POSCompactTable::Options o;
    o.sortable = true;
    o.hideCheckboxes = true;
    o.visibleLabels = {QStringLiteral("Qty")};
    make({header(kLabels), data(kLabels, {"a", "3"}), data(kLabels, {"b", "1"})}, o);
    EXPECT_EQ(table->model()->columnCount(), 1);
    // Section 0 is the quantity here: hidden labels and the hidden check boxes take up no
    // sections.
    clickHeader(0);
    EXPECT_EQ(column_("Qty"), (QStringList{"1", "3"}));
}

TEST_F(TableFixture, CheckBoxesSelectRowsAndTheHeaderBoxSelectsAll)
{
    make({header(kLabels), data(kLabels, {"a", "1"}), data(kLabels, {"b", "2"})});
    CompactTableModel *m = table->model();
    ASSERT_EQ(m->flagCount(), 2);
    // With check boxes shown, section 0 of the header is the box that ticks every row and not a
    // sortable column.
    clickHeader(0);
    EXPECT_TRUE(m->allSelected());
    EXPECT_TRUE(m->flag(0) && m->flag(1));
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, cellCenter(1, 0));
    EXPECT_FALSE(m->flag(1));
    EXPECT_FALSE(m->allSelected());
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, cellCenter(1, 0));
    // The state of the header box follows from the row flags: clearing one row cleared it, and
    // ticking that row again restores it without touching the header.
    EXPECT_TRUE(m->allSelected());
    // Rows added later have no flag and read as unticked.
    table->setRows({header(kLabels), data(kLabels, {"a", "1"}), data(kLabels, {"b", "2"}), data(kLabels, {"c", "3"})});
    // There are still two flags for three rows. The third reads as unticked even though all rows
    // were selected before, so readers must allow for a row without a flag.
    EXPECT_EQ(m->flagCount(), 2);
    EXPECT_EQ(m->index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

TEST_F(TableFixture, RowTintWinsOverEmphasisWhichStillMakesTheTextBold)
{
    TableRow tinted = data(kLabels, {"a", "1"});
    tinted[0].insert(QStringLiteral("rowTint"), QColor(0xFF, 0xEC, 0xEC));
    TableRow notAColour = data(kLabels, {"b", "2"});
    // The tint counts only when it holds a QColor. A colour's name as a string is ignored and
    // leaves the tint role invalid.
    notAColour[0].insert(QStringLiteral("rowTint"), QStringLiteral("red"));
    POSCompactTable::Options o;
    // The index is the caller's, header included: 1 is the first data row, which the model calls
    // row 0.
    o.isRowEmphasized = [](int i) -> std::optional<bool> { return i == 1 ? std::optional<bool>(true) : std::nullopt; };
    make({header(kLabels), tinted, notAColour}, o);
    const QModelIndex first = table->model()->index(0, 1);
    EXPECT_EQ(first.data(CompactTableModel::TintRole).value<QColor>(), QColor(0xFF, 0xEC, 0xEC));
    EXPECT_TRUE(first.data(CompactTableModel::EmphasisRole).toBool());
    EXPECT_FALSE(table->model()->index(1, 1).data(CompactTableModel::TintRole).isValid());
    EXPECT_FALSE(table->model()->index(1, 1).data(CompactTableModel::EmphasisRole).toBool());
}

TEST_F(TableFixture, ColumnWidthsResolveClampAndStretch)
{
    DesktopTableMetrics m;
    m.naturalWidths = {60, 120, 60};
    DesktopTableColumns c = DesktopTableColumns::resolve(3, false, false, m, 480);
    // The natural widths add up to 240. The 240 to spare in 480 are shared in proportion to them,
    // so each column doubles.
    EXPECT_EQ(c.columnWidths, (QList<double>{120, 240, 120}));
    c = DesktopTableColumns::resolve(3, false, false, m);  // infinite: no stretch
    EXPECT_EQ(c.columnWidths, (QList<double>{60, 120, 60}));
    m.naturalWidths = {24, 400};
    c = DesktopTableColumns::resolve(3, true, true, m, 100);  // too narrow: never shrunk
    // 24 is raised to the minimum of 56 and 400 is cut to the maximum of 220. The third column has
    // no natural width and gets the minimum. The room of 100 is ignored, so the table becomes
    // wider than its place.
    EXPECT_EQ(c.columnWidths, (QList<double>{56, 220, 56}));
    // 42 is the check-box column and 64 the width added by the other flag: 438 in all with the
    // three label columns.
    EXPECT_DOUBLE_EQ(c.tableWidth(), 42 + 64 + 56 + 220 + 56);
    // Spare width goes first to a column the clamp cut, up to its natural width; the rest in proportion.
    m.naturalWidths = {300, 60};
    c = DesktopTableColumns::resolve(2, false, false, m, 600);
    // Clamped, the columns take 220 + 60 = 280, which leaves 320. First 80 bring the cut column to
    // its natural 300; the remaining 240 split 300 to 60, so 200 and 40, giving 500 and 100.
    EXPECT_EQ(c.columnWidths, (QList<double>{500, 100}));
    c = DesktopTableColumns::resolve(2, false, false, m, 330); // too little to show it whole: all to it
    // Only 50 are spare and the cut column lacks 80, so it takes them all: 220 + 50 = 270.
    EXPECT_EQ(c.columnWidths, (QList<double>{270, 60}));

    // Measuring: an empty column gets the allowance only; the first of equally long values wins.
    const TableRows rows{header({"A", "B"}), data({"A", "B"}, {"", "iiii"}), data({"A", "B"}, {"", "WWWW"})};
    // Length is counted in characters and not in pixels: "iiii" and "WWWW" tie at four, and the
    // earlier row is kept.
    EXPECT_EQ(DesktopTableMetrics::longestValue(rows, 1, 1), QStringLiteral("iiii"));
    const DesktopTableMetrics measured = DesktopTableMetrics::measure(QFont(), QFont(), {0, 1}, {"", ""}, rows, 1);
    EXPECT_DOUBLE_EQ(measured.naturalWidths.at(0), 24);
}

TEST_F(TableFixture, LazyTableMeasuresOncePerRowsAndStretchesOnViewportResize)
{
    POSCompactTable::Options o;
    o.maxHeight = 400;
    TableRows rows{header(kLabels), data(kLabels, {QString(200, QLatin1Char('W')), "1"})};
    make(rows, o);
    auto *h = table->view()->horizontalHeader();
    EXPECT_EQ(h->sectionSize(0), 42);
    // Measuring text is the costly step, so the checks below compare against this count to see
    // when it is repeated.
    const int measured = table->metricsCache().measurements();
    auto sumOfSections = [h] {
        int s = 0;
        for (int i = 0; i < h->count(); ++i)
            s += h->sectionSize(i);
        return s;
    };
    // The sections fill the viewport exactly, so rounding to whole pixels must leave no gap and no
    // overflow.
    EXPECT_EQ(sumOfSections(), table->view()->viewport()->width());
    window.resize(1600, 720);
    ASSERT_EVENTUALLY(sumOfSections() == table->view()->viewport()->width());
    EXPECT_EQ(table->metricsCache().measurements(), measured);  // resizing re-stretches, never re-measures
    // The cache goes by the identity of the list and not by its content: a list built anew from
    // the same rows, as below, counts as changed.
    table->setRows(rows);  // the same list: the cache holds
    EXPECT_EQ(table->metricsCache().measurements(), measured);
    table->setRows(TableRows(rows.begin(), rows.end()));  // a new list: measured again
    EXPECT_EQ(table->metricsCache().measurements(), measured + 1);

    // The long name column, cut by the clamp, takes the spare width; the short one keeps its own.
    EXPECT_EQ(h->sectionSize(2), 56);
    EXPECT_GT(h->sectionSize(1), 220);
}

TEST_F(TableFixture, ARowSourceMakesOnlyTheRowsDrawnAndSortsLikeWholeRows)
{
    // 20,000 rows, of which one deep in the table holds the longest name.
    const int count = 20000;
    // The quantities repeat every 1000 rows, so each value is shared by 20 rows and a sort has
    // many ties to order. The long name sits at row 15000, far from what is first on screen.
    const auto rowAt = [](int i) {
        const QString name = i == 15000 ? QString(60, QLatin1Char('W')) : QStringLiteral("n%1").arg(i);
        return data(kLabels, {name, QString::number((i * 7919) % 1000)});
    };
    int made = 0;
    // The counter goes up for every row the table asks for, whether to draw it, to measure it or
    // to sort it.
    TableRowSource source{count, [&made, rowAt](int i) { ++made; return rowAt(i); }};
    POSCompactTable::Options o;
    o.sortable = true;
    o.hideCheckboxes = true;
    o.maxHeight = 400;
    make({}, o);
    table->setRowSourceAndOptions(source, o);
    QCoreApplication::processEvents();
    EXPECT_EQ(table->model()->rowCount(), count);
    EXPECT_EQ(table->model()->valueAt(1234, 0), QStringLiteral("n1234"));
    table->view()->verticalScrollBar()->setValue(table->view()->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    // Out of 20,000 rows, fewer than 1500 may be made for the first view, the jump to the end and
    // the width measuring together.
    EXPECT_LT(made, 1500) << "rows made for a window of rows and the measured spread";

    // The same rows given whole give the same widths when the long row is among those measured,
    // and the same order after a sort.
    TableRows whole;
    for (int i = 0; i < count; ++i)
        whole.append(rowAt(i));
    clickHeader(1);
    // Read from the table sorted through its source, and kept as the order that the two tables
    // made later must match.
    const QStringList sorted = column_("Qty");
    // make() moves the fixture's pointer to a new table, so the first one is kept here for
    // comparison; the window still owns it.
    POSCompactTable *lazy = table;
    make(whole, o);
    clickHeader(1);
    EXPECT_EQ(column_("Qty"), sorted);
    EXPECT_EQ(lazy->model()->valueAt(0, 1), table->model()->valueAt(0, 1));
    // Quantity 0 belongs to 20 rows, so equal names in the first row mean that both ways of
    // sorting order ties alike.
    EXPECT_EQ(lazy->model()->valueAt(0, 0), table->model()->valueAt(0, 0));
    // A table fed by a source keeps no list of rows, so code that reads rows() finds nothing
    // there.
    EXPECT_TRUE(lazy->model()->rows().isEmpty());

    // A source that gives its cells' values sorts on them alone, into the same order.
    int read = 0;
    source.value = [&read, rowAt](int i, const QString &label) {
        ++read;
        return CompactTableModel::cellValueFor(rowAt(i), label);
    };
    make({}, o);
    table->setRowSourceAndOptions(source, o);
    QCoreApplication::processEvents();
    const int before = made;
    clickHeader(1);
    // One read per row for the sorted column. A comparison that fetched its values each time would
    // read far more, so the sort has to collect its keys first. This stands before column_, which
    // asks for every row's value again.
    EXPECT_EQ(read, count);
    EXPECT_LT(made - before, 1500) << "a sort makes only the rows it draws";
    EXPECT_EQ(column_("Qty"), sorted);
}

TEST_F(TableFixture, CellElementsOfATableStandingWholeFollowTheirRowsWithoutMakingEveryRow)
{
    // Every row laid out (the page around scrolls): the whole table is in its viewport, and one row
    // in a hundred has an element over its quantity cell.
    const int count = 3000;
    int made = 0;
    TableRowSource source{count, [&made](int i) {
        ++made;
        // The numbers are padded to four digits so that text order equals number order; unpadded,
        // "n10" would sort before "n2".
        return data(kLabels, {QStringLiteral("n%1").arg(i, 4, 10, QLatin1Char('0')), QString::number(i)});
    }};
    source.value = [](int i, const QString &label) {
        return label == kLabels.first() ? QStringLiteral("n%1").arg(i, 4, 10, QLatin1Char('0')) : QString::number(i);
    };
    POSCompactTable::Options o;
    o.sortable = true;
    o.hideCheckboxes = true;
    QList<QLabel *> marks;
    o.cellWidgets.resize(count * kLabels.size());
    for (int i = 0; i < count; i += 100) {
        auto *mark = new QLabel(QStringLiteral("n%1").arg(i, 4, 10, QLatin1Char('0')));
        // The elements form one flat list, row after row: row 100 of two labels has its quantity
        // at 100 * 2 + 1 = 201. The other places stay null.
        o.cellWidgets[i * kLabels.size() + 1] = mark;
        marks << mark;
    }
    auto *page = new QScrollArea(&window);
    page->setWidgetResizable(true);
    auto *holder = new QWidget;
    auto *rows = new QVBoxLayout(holder);
    // Made here and not through make(), because the table has to sit inside the scrolling page.
    // Without a maxHeight it is as tall as all its rows, and the page does the scrolling.
    table = new POSCompactTable({}, o, holder);
    rows->addWidget(table);
    page->setWidget(holder);
    column->addWidget(page);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Starts the count over, so that only the rows made from here on are held against the limit.
    made = 0;
    table->setRowSourceAndOptions(source, o);
    QCoreApplication::processEvents();
    EXPECT_LT(made, 1000) << "the measured spread and the rows in view, no more";
    const auto sitOverTheirRows = [&] {
        for (QLabel *mark : marks) {
            ASSERT_TRUE(mark->isVisible()) << mark->text().toStdString();
            // Looks up the cell under the centre of the element and compares that row's name with
            // the element's own text, so an element left behind by a sort shows as a mismatch.
            const QModelIndex at = table->view()->indexAt(mark->geometry().center());
            ASSERT_EQ(at.column(), 1);
            EXPECT_EQ(table->model()->valueAt(at.row(), 0), mark->text());
        }
    };
    sitOverTheirRows();
    // Sorted by name twice (the second time backwards): each element moves with its row.
    made = 0;
    clickHeader(0);
    clickHeader(0);
    QCoreApplication::processEvents();
    // The second click made the order descending, so the highest of the 3000 names comes first.
    EXPECT_EQ(table->model()->valueAt(0, 0), QStringLiteral("n2999"));
    sitOverTheirRows();
    EXPECT_LT(made, 1000) << "neither the sort nor the placing of the elements makes every row";
}

TEST_F(TableFixture, AnEmptyRowSourceShowsTheEmptyTextAndAHeaderOnlyOneTheLabels)
{
    make({}, {});
    table->setRowSourceAndOptions(TableRowSource{0, [](int) { return TableRow(); }}, {});
    // Page 0 of the stack is the table and page 1 the empty text. The check reads the stack, so it
    // does not depend on what the window has drawn.
    EXPECT_EQ(static_cast<QStackedLayout *>(table->layout())->currentIndex(), 1);
    // One row that reads as a header leaves no data, so the result is the single row of labels,
    // the same as for a whole list holding only a header.
    table->setRowSourceAndOptions(TableRowSource{1, [](int) { return header(kLabels); }}, {});
    EXPECT_TRUE(table->model()->showsEmptyLabelsRow());
    EXPECT_EQ(table->model()->rowCount(), 1);
}

TEST_F(TableFixture, PlainTableCapsNaturalWidthsAndGivesSpareWidthToACutColumnFirst)
{
    window.resize(1200, 600);
    // A value wider than the table: the cut column takes all the spare width, the other keeps its own.
    TableRows rows{header({"A", "B"}), data({"A", "B"}, {QString(300, QLatin1Char('W')), "1"})};
    make(rows);
    auto *h = table->view()->horizontalHeader();
    // The check-box column is 60 wide in a table without maxHeight, against 42 in one that scrolls
    // by itself.
    EXPECT_EQ(h->sectionSize(0), 60);
    const double naturalB = table->naturalWidths().at(1);
    // Sections are whole pixels and natural widths are not, hence the tolerance of 1.5.
    EXPECT_NEAR(h->sectionSize(2), naturalB, 1.5);
    // Of 1200, the check boxes take 60 and the short column little more, so the cut column must
    // end far above its clamp of 220.
    EXPECT_GT(h->sectionSize(1), 220 + 600);
    delete table;
    table = nullptr;
    // A name a little wider than the clamp stands whole; the rest is shared equally.
    const QString name = QString::fromUtf8("مصاريف نقل وشحن (شحن بضائع بين الفروع والمستودعات)");
    make({header({"A", "B"}), data({"A", "B"}, {name, "1"})});
    h = table->view()->horizontalHeader();
    const double naturalA = table->naturalWidths().at(0);
    // A precondition: if the font in use made the name narrower than 220, the clamp would not cut
    // it and the check below would prove nothing.
    ASSERT_GT(naturalA, 220);
    // Equal sharing means that both columns exceed their natural widths by the same amount.
    EXPECT_NEAR(h->sectionSize(1) - naturalA, h->sectionSize(2) - table->naturalWidths().at(1), 1.5);
}

// Heads as wide as the sales-return columns in the three languages, in a table of more columns than
// the window holds: no spare width hides a head the clamp of 220 would cut, nor the room of a sort arrow.
TEST_F(TableFixture, AColumnIsNeverNarrowerThanItsWholeHeadInAnyLanguageOrSize)
{
    const QList<QStringList> heads{
        {"Returned Sales Invoice Number", "Notes (If Any)", "Item Name", "Return Value", "Return Reason", "Employee Name",
         "Customer Name", "Payment Method", "Return Date"},
        {QString::fromUtf8("İade Edilen Satış Fatura Numarası"), "Notlar (Varsa)", QString::fromUtf8("Ürün Adı"),
         QString::fromUtf8("İade Değeri"), QString::fromUtf8("İade Nedeni"), QString::fromUtf8("Çalışan Adı"),
         QString::fromUtf8("Müşteri Adı"), QString::fromUtf8("Ödeme Yöntemi"), QString::fromUtf8("İade Tarihi")},
        {QString::fromUtf8("رقم فاتورة البيع المرجعة"), QString::fromUtf8("ملاحظات (إن وجدت)"), QString::fromUtf8("اسم الصنف"),
         QString::fromUtf8("قيمة المرتجع"), QString::fromUtf8("سبب الإرجاع"), QString::fromUtf8("اسم الموظف"),
         QString::fromUtf8("اسم الزبون"), QString::fromUtf8("طريقة الدفع"), QString::fromUtf8("تاريخ الإرجاع")}};
    const QFontMetricsF metrics(CompactHeaderView::labelFont());
    for (const QSize size : {QSize(1200, 720), QSize(1600, 1000)}) {
        for (const QStringList &labels : heads) {
            for (const bool lazy : {false, true}) {
                window.resize(size);
                POSCompactTable::Options o;
                o.sortable = true;
                // A maxHeight switches to the table that scrolls by itself, so both ways of
                // finding the widths are covered.
                if (lazy)
                    o.maxHeight = 400;
                QStringList values;
                for (int i = 0; i < labels.size(); ++i)
                    values << QString(30, QLatin1Char('W')); // values wider than the clamp: no spare width
                make({header(labels), data(labels, values)}, o);
                // Only one column is sorted, but the check below asks for the arrow's room in
                // every column, so that a later sort cannot cut a head.
                table->model()->toggleSort(labels.at(1)); // a sorted head keeps its arrow beside it
                QCoreApplication::processEvents();
                auto *h = table->view()->horizontalHeader();
                for (int i = 0; i < labels.size(); ++i) {
                    // The head's text rounded up, the padding and 18 for the arrow. A head of
                    // 200.3 with an allowance of 24 needs 201 + 24 + 18 = 243, which is more than
                    // the clamp of 220.
                    const double needed = std::ceil(metrics.horizontalAdvance(labels.at(i))) + DesktopTableMetrics::textAllowance + 18;
                    // Section numbers count the check-box column, so the label's index is shifted
                    // by the first label column.
                    EXPECT_GE(h->sectionSize(table->model()->firstLabelColumn() + i), needed)
                        << labels.at(i).toStdString() << " at " << size.width() << (lazy ? " (lazy)" : "");
                }
                delete table;
                table = nullptr;
            }
        }
    }
}

TEST_F(TableFixture, RightToLeftMirrorsTheColumns)
{
    window.setLayoutDirection(Qt::RightToLeft);
    make({header(kLabels), data(kLabels, {"a", "1"})});
    QTableView *v = table->view();
    const QRect check = v->visualRect(table->model()->index(0, 0));
    const QRect name = v->visualRect(table->model()->index(0, 1));
    // The check-box column comes first in reading order, which puts it at the right edge; the next
    // check allows two pixels for the border.
    EXPECT_GT(check.left(), name.left());
    EXPECT_GE(check.right(), v->viewport()->width() - 2);
}

TEST_F(TableFixture, CopySelectionAsTabSeparatedLines)
{
    POSCompactTable::Options o;
    // Leaves the selection with label columns only, so no empty field starts the copied lines.
    o.hideCheckboxes = true;
    make({header(kLabels), data(kLabels, {"a", "1"}), data(kLabels, {"b", "2"})}, o);
    table->view()->selectAll();
    table->view()->setFocus();
    QTest::keyClick(table->view(), Qt::Key_C, Qt::ControlModifier);
    // A tab stands between cells and a line break between rows, with none after the last. The
    // header is not copied.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a\t1\nb\t2"));
}

TEST_F(TableFixture, RowWidgetFillsTheEmptyLastCell)
{
    auto *button = new QLabel(QStringLiteral("edit"));
    POSCompactTable::Options o;
    o.hideCheckboxes = true;
    // One widget per data row, so the header gets none. The last cell is left empty because the
    // widget stands over it.
    o.rowWidgets = {button};
    make({header(kLabels), data(kLabels, {"a", ""})}, o);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(table->view()->visualRect(table->model()->index(0, 1)).contains(button->geometry().center()));
}

// ---------------------------------------------------------------------------------------------
// Tooltips

TEST_F(TableFixture, HoverShowsTheTooltipOnlyWhereItDiffersFromTheValue)
{
    // The timings are shared by all controllers, so they are shortened before the table is made
    // and put back to their defaults at the end of the case.
    CellTooltipController::timing() = {10, 10, 100, 500, 1500};
    POSCompactTable::Options o;
    o.hideCheckboxes = true;
    TableRow r1{cell("Name", "Parac…", "Paracetamol 500 mg"), cell("Qty", "1", "1")};
    // An empty tooltip counts as none, so entering this row's quantity cell later starts the
    // hiding.
    TableRow r2{cell("Name", "Ibup…", "Ibuprofen 400 mg"), cell("Qty", "2", "")};
    make({header(kLabels), r1, r2}, o);
    CellTooltipController *tips = table->tooltips();
    emit table->view()->entered(table->model()->index(0, 1));  // tooltip equal to the value
    EXPECT_FALSE(tips->currentRequest());
    emit table->view()->entered(table->model()->index(0, 0));
    ASSERT_TRUE(tips->currentRequest());
    EXPECT_EQ(tips->currentRequest()->message, QStringLiteral("Paracetamol 500 mg"));
    EXPECT_TRUE(tips->overlay()->isVisible());
    ASSERT_EVENTUALLY(tips->overlay()->opacity() == 1.0);
    // Straight into the next tooltip cell: the bubble moves without fading out.
    emit table->view()->entered(table->model()->index(0, 1));
    // The cell passed on the way has no tooltip, but the hide delay has not run out, so the old
    // bubble is taken over at full opacity.
    emit table->view()->entered(table->model()->index(1, 0));
    EXPECT_EQ(tips->currentRequest()->message, QStringLiteral("Ibuprofen 400 mg"));
    EXPECT_EQ(tips->overlay()->opacity(), 1.0);
    // Leaving: hidden after the delay and the fade-out.
    emit table->view()->entered(table->model()->index(1, 1));
    ASSERT_EVENTUALLY(!tips->currentRequest());
    EXPECT_FALSE(tips->overlay()->isVisible());
    CellTooltipController::timing() = {};
}

TEST_F(TableFixture, AValueCutToItsColumnShowsWholeOnHover)
{
    CellTooltipController::timing() = {10, 10, 100, 500, 1500};
    POSCompactTable::Options o;
    o.hideCheckboxes = true;
    // Three copies make the text wider than its column can become even with all the spare width.
    // The cell has no tooltip key, so what shows comes from the cut value itself.
    const QString whole = QString::fromUtf8("مصاريف نقل وشحن (شحن بضائع بين الفروع والمستودعات والموردين في كل المدن)").repeated(3);
    make({header(kLabels), data(kLabels, {whole, "1"})}, o);
    CellTooltipController *tips = table->tooltips();
    emit table->view()->entered(table->model()->index(0, 1)); // whole in its column: no tooltip
    EXPECT_FALSE(tips->currentRequest());
    emit table->view()->entered(table->model()->index(0, 0));
    ASSERT_TRUE(tips->currentRequest());
    EXPECT_EQ(tips->currentRequest()->message, whole);
    CellTooltipController::timing() = {};
}

TEST_F(TableFixture, TouchTooltipNeedsALongStillPressAndFadesByItself)
{
    CellTooltipController::timing() = {5, 5, 100, 60, 80};
    make({header(kLabels), data(kLabels, {"a", "1"})});
    CellTooltipController *tips = table->tooltips();
    const QRect anchor(table->mapToGlobal(QPoint(100, 100)), QSize(80, 40));

    tips->beginTouchCellTooltip(QStringLiteral("long"), anchor, QPointF(10, 10));
    tips->endTouchCellTooltip();  // lifted early
    // Longer than each of the delays set above, so a press that had not been cancelled would have
    // shown its tooltip by now.
    QTest::qWait(120);
    EXPECT_FALSE(tips->currentRequest());

    // A finger may drift by up to 18 and still count as resting: from x = 10, moving to 28 keeps
    // the press and moving to 29 ends it.
    for (auto [slide, shows] : {std::pair{19.0, false}, std::pair{18.0, true}}) {
        tips->beginTouchCellTooltip(QStringLiteral("long"), anchor, QPointF(10, 10));
        tips->moveTouchCellTooltip(QPointF(10 + slide, 10));
        EXPECT_EQ(tips->touchPending(), shows) << slide;
        if (shows) {
            ASSERT_EVENTUALLY(tips->currentRequest().has_value());
            ASSERT_EVENTUALLY(!tips->currentRequest().has_value());  // fades on its own
        }
    }
    CellTooltipController::timing() = {};
}

TEST(CellTooltipPlacement, GoesBelowUnlessOnlyAboveFitsAndKeepsInsideTheEdges)
{
    const QSize overlay(800, 600);
    const QSize bubble(100, 30);
    // Centred under the target: 400 - 100 / 2 = 350, and 24 below it: 100 + 24 = 124.
    EXPECT_EQ(CellTooltipLayout::place(overlay, bubble, {400, 100}), QPoint(350, 124));
    // Below, the bubble would end at 560 + 24 + 30 = 614, past the height of 600. Above, it starts
    // at 560 - 24 - 30 = 506.
    EXPECT_EQ(CellTooltipLayout::place(overlay, bubble, {400, 560}), QPoint(350, 506));  // above near the bottom
    EXPECT_EQ(CellTooltipLayout::place(overlay, bubble, {20, 100}).x(), 10);
    // Centring gives 740, but a margin of 10 must stay at the right: 800 - 100 - 10 = 690. At the
    // left edge -30 becomes 10 in the same way.
    EXPECT_EQ(CellTooltipLayout::place(overlay, bubble, {790, 100}).x(), 690);
    // Two margins of 10 and the bubble need 120 of the 110 there are, so the spare 10 is halved.
    EXPECT_EQ(CellTooltipLayout::place(QSize(110, 600), bubble, {20, 100}).x(), 5);  // centred: too narrow
    // 20 + 24 = 44 lies outside the overlay, so the top is held at 40 - 10 = 30.
    EXPECT_EQ(CellTooltipLayout::place(QSize(800, 40), bubble, {400, 20}).y(), 30);  // neither fits: below
    // A single word of 400 letters has no space to break at, so staying within 420 means it is
    // broken inside the word, and the bubble grows in height instead.
    const QSize wrapped = CellTooltipOverlay::bubbleSize(QString(400, QLatin1Char('w')) + QStringLiteral(" x"));
    EXPECT_LE(wrapped.width(), 420);
    EXPECT_GT(wrapped.height(), 24);
}

TEST_F(TableFixture, NarrowWindowShowsLabelValueLines)
{
    window.resize(800, 600);
    make({header(kLabels), data(kLabels, {"a", "1"})});
    EXPECT_TRUE(table->showsMobileLayout());
    auto *content = table->findChild<QWidget *>(QStringLiteral("compact_table_mobile_content"));
    ASSERT_TRUE(content);
    QStringList texts;
    for (QLabel *l : content->findChildren<QLabel *>())
        texts << l->text();
    // Each row becomes a run of label and value pairs. The header row is included, and since its
    // values equal its labels it reads "Name", "Name", "Qty", "Qty".
    EXPECT_EQ(texts, (QStringList{"Name", "Name", "Qty", "Qty", "Name", "a", "Qty", "1"}));
    window.resize(1300, 600);
    ASSERT_EVENTUALLY(!table->showsMobileLayout());
}

TEST_F(TableFixture, ATableRemovedWhileATooltipTimerRunsShowsNothingLater)
{
    CellTooltipController::timing() = {5, 5, 30, 30, 30};
    TableRow r{cell("Name", "Parac…", "Paracetamol 500 mg"), cell("Qty", "1")};
    make({header(kLabels), r});
    emit table->view()->entered(table->model()->index(0, 1));
    // Hiding starts one timer and the touch press the next line starts another, so both are
    // pending when the table is deleted.
    table->tooltips()->hideCellTooltip();
    table->tooltips()->beginTouchCellTooltip(QStringLiteral("x"), QRect(0, 0, 10, 10), QPointF());
    ASSERT_TRUE(table->tooltips()->touchPending());
    // A QPointer turns null when its object is destroyed, so it can be read after the delete where
    // a plain pointer could not.
    const QPointer<CellTooltipController> tooltips = table->tooltips();
    delete table;
    table = nullptr;
    // The tooltips and their timers go with the table (the sanitizers see any timer that fires on
    // what it freed).
    EXPECT_TRUE(tooltips.isNull());
    QTest::qWait(80);  // both timers would have fired by now
    // A bubble need not be a child of this window, so all widgets of the application are searched
    // for one that is visible and still holds a request.
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *overlay = qobject_cast<CellTooltipOverlay *>(widget))
            EXPECT_FALSE(overlay->isVisible() && overlay->request()) << "a bubble shows after its table went";
    EXPECT_TRUE(window.findChildren<CellTooltipOverlay *>().isEmpty());
    CellTooltipController::timing() = {};
}

TEST_F(TableFixture, TableSectionOnANarrowWindowHeadsTheFirstColumnWithSelectAll)
{
    window.resize(700, 500);
    bool selectAll = false;
    TableSection::Args args;
    args.selectAllValue = false;
    // The box is given as unticked, so a click must report true. The section hands on the wanted
    // value and the caller does the selecting.
    args.onSelectAll = [&selectAll](bool v) { selectAll = v; };
    auto *section = new TableSection({header(kLabels), data(kLabels, {"a", "1"})}, args, &window);
    column->addWidget(section);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(section->table()->showsMobileLayout());
    // The narrow layout brings its own margins, with none on top; once the window is wide again
    // they must return to zero.
    EXPECT_EQ(section->layout()->contentsMargins(), QMargins(16, 0, 16, 16));
    auto *box = section->findChild<QWidget *>(QStringLiteral("table_section_select_all"));
    ASSERT_TRUE(box);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(selectAll);
    window.resize(1300, 500);
    ASSERT_EVENTUALLY(!section->table()->showsMobileLayout());
    EXPECT_EQ(section->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
}

TEST_F(TableFixture, ColumnHeadsStandWholeAtTheirNaturalWidth)
{
    // More columns than a desktop window holds: every column keeps its natural width, with no spare
    // to share.
    window.resize(1200, 400);
    QStringList labels;
    QStringList values;
    for (const char *head : {"Item Name", "Quantity", "Item Value", "Reorder Point", "Status", "Cost Price", "Public Price",
                             "Expiry Date"})
        for (int copy = 1; copy <= 2; ++copy) {
            // The copy number keeps the labels distinct. Eight heads twice make 16 columns, more
            // than 1200 pixels hold.
            labels << QString::fromLatin1(head) + QStringLiteral(" ") + QString::number(copy);
            values << QStringLiteral("1");
        }
    make({header(labels), data(labels, values)});
    // A few turns of the event loop let the layout passes that follow from one another finish
    // before widths are read.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    auto *h = table->view()->horizontalHeader();
    const QFontMetrics metrics(CompactHeaderView::labelFont());
    for (int c = 0; c < h->count(); ++c) {
        const QString label = table->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // The check-box column has no text in its header and would prove nothing.
        if (label.isEmpty())
            continue;
        // The room the head paints its label in: the column less 12 on each side.
        EXPECT_EQ(metrics.elidedText(label, Qt::ElideRight, h->sectionSize(c) - 24), label)
            << label.toStdString() << " in " << h->sectionSize(c) << " px";
    }
}
