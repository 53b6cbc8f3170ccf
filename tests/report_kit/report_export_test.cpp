/*
 * Checks the path from a column choice to an export, first as pure list functions, then through
 * live widgets. A choice is resolved against the report's columns, edited in a panel inside a menu
 * or a modal chooser, and then handed to an export action that runs as a coroutine. The fixtures
 * record what the callbacks receive, and the tests compare these lists after letting the event
 * loop run. Busy state is reached without an object, so it spans widgets and tests, and an export
 * must finish before the next one can start.
 */
#include "report_kit_fixture.h"

#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/report_column_utils.h"
#include "views/reports/widgets/report_export_busy.h"
#include "views/reports/widgets/report_export_menu_button.h"

#include "core/utils/detach.h"
#include "core/widgets/custom_btn_single_select_dropdown.h"

#include <QCheckBox>
#include <QCoroTimer>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <stdexcept>

namespace {

const QStringList kABC{"A", "B", "C"};

TEST(ReportColumnsTest, ResolvesAChoiceAgainstTheColumns)
{
    struct Case {
        QStringList columns, selected, resolved;
    };
    // The fallback to every column applies when no chosen name is known. {"B", "X"} still has B,
    // so X is just dropped, while {"X"} and {} leave nothing and give A, B, C. With no columns the
    // result is empty whatever was chosen.
    const QList<Case> cases{
        {kABC, {"C", "A"}, {"A", "C"}}, // the choice's own order carries no meaning
        {kABC, {"X"}, kABC},            // a stale choice gives every column
        {kABC, {}, kABC},
        {kABC, {"B", "X"}, {"B"}},
        {{}, {"A"}, {}},
    };
    // The choice is printed on failure because the loop would otherwise not tell which case broke.
    for (const Case &c : cases)
        EXPECT_EQ(ReportColumnUtils::resolveSelectedColumns(c.columns, c.selected), c.resolved) << c.selected.join(",").toStdString();
}

TEST(ReportColumnsTest, CutsRowsToTheChosenColumns)
{
    const QList<QStringList> rows{{"a1", "b1", "c1"}, {"a2"}};
    // The choice resolves to A and C, positions 0 and 2. The second row has no position 2, so its
    // cell becomes an empty string and the row keeps the width of the header.
    const auto [columns, cut] = ReportColumnUtils::filterExportData(kABC, rows, {"C", "A"});
    EXPECT_EQ(columns, (QStringList{"A", "C"}));
    EXPECT_EQ(cut, (QList<QStringList>{{"a1", "c1"}, {"a2", ""}})); // a short row gives empty cells
    EXPECT_EQ(ReportColumnUtils::filterExportData(kABC, rows, {"X"}).second.first(), rows.first());
}

class ReportColumnsPopupTest : public ReportKitTest {
protected:
    QMenu *menu = nullptr;
    // Grows over the whole test, one entry per report, so a later size check counts the reports of
    // earlier popups too.
    QList<QStringList> reported;
    // Builds a fresh menu on every call and searches only that one, so panels of earlier popups
    // are not picked up. The result is null when no panel was made.
    ReportColumnsPanel *open(const QStringList &selected)
    {
        menu = new QMenu(&window);
        menu->addActions(ReportColumnUtils::buildColumnsPopupItems(kABC, [this](const QStringList &c) { reported << c; }, selected, menu));
        menu->popup(window.mapToGlobal(QPoint(10, 10)));
        turns();
        return menu->findChild<ReportColumnsPanel *>();
    }
};

TEST_F(ReportColumnsPopupTest, ApplyResetAndClose)
{
    // Without columns there are no menu entries at all, not an empty panel.
    EXPECT_TRUE(ReportColumnUtils::buildColumnsPopupItems({}, {}, {}, new QMenu(&window)).isEmpty());

    // Ticking adds at the end of the working choice; the table order comes back through resolving.
    ReportColumnsPanel *panel = open({"C"});
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->width(), 290);
    EXPECT_FALSE(panel->box("A")->isChecked());
    panel->box("B")->click();
    panel->box("A")->click();
    panel->findChild<QPushButton *>("reportColumnsConfirm")->click();
    // C was ticked from the start, then B and A were clicked, hence C, B, A. The report is the raw
    // working choice, so a receiver that needs table order has to resolve it.
    ASSERT_EQ(reported, (QList<QStringList>{{"C", "B", "A"}}));
    EXPECT_EQ(ReportColumnUtils::resolveSelectedColumns(kABC, reported.last()), kABC);
    EXPECT_FALSE(menu->isVisible());

    // Everything unticked and applied reports all columns, never an empty list.
    panel = open({});
    for (const QString &c : kABC)
        panel->box(c)->click();
    panel->findChild<QPushButton *>("reportColumnsConfirm")->click();
    EXPECT_EQ(reported.last(), kABC);

    panel = open({"B"});
    panel->findChild<QPushButton *>("reportColumnsReset")->click();
    EXPECT_EQ(reported.last(), kABC);

    // The close button closes without a report: the previous choice stays.
    panel = open({"B"});
    panel->box("A")->click();
    panel->findChild<QToolButton *>("reportColumnsClose")->click();
    // Two confirms and one reset make three. Unticking A before closing adds nothing.
    EXPECT_EQ(reported.size(), 3);
    EXPECT_FALSE(menu->isVisible());
}

// An export runner started in the window, with its chooser answered by the test.
class ReportExportRunnerTest : public ReportKitTest {
protected:
    QStringList exported;
    QList<QStringList> stored;
    // How many of the coming runs throw. It is lowered before the throw, so the run after the last
    // failure succeeds by itself.
    int throwsLeft = 0;
    // While set, a running action stays suspended until released becomes true, which keeps the
    // runner busy for as long as a test needs.
    bool hold = false;
    bool released = false;

    // The kind is recorded before any wait or throw, so exported counts started runs, failed ones
    // included. The lambda is a coroutine that reads its captures after resuming, so the returned
    // action must outlive the task it creates.
    ReportExportBusy::Action action(const QString &kind)
    {
        return [this, kind]() -> QCoro::Task<void> {
            exported << kind;
            // Awaiting a short sleep gives control back to the event loop, so the test can go on
            // while the export is pending.
            while (hold && !released)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            if (throwsLeft > 0) {
                --throwsLeft;
                throw std::runtime_error("disk full");
            }
        };
    }
    // Starts the run and returns without waiting for its end. Callers therefore wait for the
    // outcome with ASSERT_EVENTUALLY.
    void start(QWidget *context, const QStringList &columns, const QStringList &selected, const QString &kind = "pdf")
    {
        ReportExportBusy::startDetachedExport(ReportExportBusy::runWithColumns(
            columns, context, action(kind), [this](const QStringList &c) { stored << c; }, selected));
        turns();
    }
    // The open chooser (a finished one may still wait for its deletion).
    ReportColumnsPanel *chooser() const
    {
        // The search starts at the window, so a chooser is found whichever widget asked for it.
        // Panels outside a modal layer are skipped.
        for (ReportColumnsPanel *p : window.findChildren<ReportColumnsPanel *>())
            if (ModalLayer *layer = ModalLayer::of(p); layer && !layer->isClosed())
                return p;
        return nullptr;
    }
    // Looks up a QAbstractButton so that push buttons and tool buttons both match. A failed ASSERT
    // here leaves only this helper, and the calling test runs on.
    void press(const char *button)
    {
        ReportColumnsPanel *panel = chooser();
        ASSERT_TRUE(panel);
        QAbstractButton *b = panel->findChild<QAbstractButton *>(button);
        ASSERT_TRUE(b) << button;
        b->click();
        turns();
    }
    // The next test would meet a busy runner if this one left an export going, and the pending
    // action would still point at this fixture.
    void TearDown() override { ASSERT_EVENTUALLY(!ReportExportBusy::isBusy()); }
};

TEST_F(ReportExportRunnerTest, ChooserOutcomes)
{
    // No columns: the export runs at once, without a chooser.
    start(&window, {}, {});
    ASSERT_EVENTUALLY(exported.size() == 1);
    EXPECT_TRUE(stored.isEmpty());

    // The chooser is confirmed with "Export"; every box unticked exports and stores all columns.
    start(&window, kABC, {"B"});
    ASSERT_TRUE(chooser());
    EXPECT_EQ(chooser()->findChild<QPushButton *>("reportColumnsConfirm")->text(), "Export");
    // Only B starts ticked, so one click empties the choice, which then resolves to all columns.
    for (const QString &c : QStringList{"B"})
        chooser()->box(c)->click();
    press("reportColumnsConfirm");
    ASSERT_EVENTUALLY(exported.size() == 2);
    EXPECT_EQ(stored.last(), kABC);

    // A stale choice opens fully ticked; "Reset Filter" exports all columns.
    start(&window, kABC, {"X"});
    for (const QString &c : kABC)
        EXPECT_TRUE(chooser()->box(c)->isChecked()) << c.toStdString();
    press("reportColumnsReset");
    ASSERT_EVENTUALLY(exported.size() == 3);
    EXPECT_EQ(stored.last(), kABC);

    // Closing (button or Escape) ends quietly: nothing stored, nothing exported.
    start(&window, kABC, {"A"});
    press("reportColumnsClose");
    start(&window, kABC, {"A"});
    ASSERT_TRUE(chooser());
    // The key goes to a checkbox inside the panel, so this also covers Escape pressed while a box
    // has the focus.
    QTest::keyClick(chooser()->findChild<QCheckBox *>(), Qt::Key_Escape);
    ASSERT_EVENTUALLY(!chooser());
    turns();
    // The three exports are the one without columns, the confirmed one and the reset one. Only the
    // last two had a chooser, hence two stored choices.
    EXPECT_EQ(exported.size(), 3);
    EXPECT_EQ(stored.size(), 2);
}

TEST_F(ReportExportRunnerTest, OneExportAtATimeUnderOneOverlay)
{
    // Must be set before the start, because the action reads it as soon as it runs.
    hold = true;
    start(&window, {}, {}, "print");
    ASSERT_EVENTUALLY(ReportExportBusy::isBusy());
    QWidget *overlay = find("reportExportBusyOverlay");
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), window.rect());

    // A second request, from another screen, with or without columns: nothing at all.
    QWidget other(&window);
    start(&other, kABC, {});
    start(&other, {}, {}, "excel");
    EXPECT_FALSE(chooser());
    released = true;
    ASSERT_EVENTUALLY(!ReportExportBusy::isBusy());
    // An exact comparison shows that the refused requests were dropped, not queued until the first
    // export ended.
    EXPECT_EQ(exported, QStringList{"print"});
    // Waited for separately, as the overlay may be deleted later than the busy state ends.
    ASSERT_EVENTUALLY(!find("reportExportBusyOverlay"));
}

TEST_F(ReportExportRunnerTest, AFailingCallbackLeavesNoOverlay)
{
    throwsLeft = 1;
    start(&window, {}, {});
    ASSERT_EVENTUALLY(exported.size() == 1);
    ASSERT_EVENTUALLY(!ReportExportBusy::isBusy());
    QWidget *overlay = find("reportExportBusyOverlay");
    // Either state is fine here: already deleted, or hidden and awaiting deletion.
    EXPECT_TRUE(!overlay || !overlay->isVisible());
    // The failure was passed on to the caller of run.
    throwsLeft = 1;
    bool failed = false;
    // Everything comes in as parameters, which are kept in the coroutine frame across suspension.
    // The flag is a pointer to a local, so the test has to outlast the probe.
    auto probe = [](ReportExportBusy::Action a, QWidget *w, bool *failed) -> QCoro::Task<void> {
        try {
            co_await ReportExportBusy::run(w, std::move(a));
        } catch (const std::runtime_error &) {
            *failed = true;
        }
    };
    startDetached(probe(action("pdf"), &window, &failed));
    ASSERT_EVENTUALLY(failed);
    EXPECT_FALSE(ReportExportBusy::isBusy());
    start(&window, {}, {}, "excel");
    // Two failed runs and this one make three, so a failure does not block later exports.
    ASSERT_EVENTUALLY(exported.size() == 3);
    EXPECT_EQ(exported.last(), "excel");
}

TEST_F(ReportExportRunnerTest, AScreenGoneDuringTheChooserStoresTheChoiceAndExportsNothing)
{
    auto *screen = new QWidget(&window);
    start(screen, kABC, {});
    ASSERT_TRUE(chooser());
    delete screen;
    // An empty choice opened with all boxes ticked, so this click removes B and leaves A and C.
    chooser()->box("B")->click();
    press("reportColumnsConfirm");
    ASSERT_EVENTUALLY(stored.size() == 1);
    EXPECT_EQ(stored.last(), (QStringList{"A", "C"}));
    turns();
    EXPECT_TRUE(exported.isEmpty());
}

// The header's export action writes through runs, so that list must outlive the header. An empty
// confirm means no question is set.
CustomReportHeader::Args headerArgs(QStringList *runs, std::function<QCoro::Task<bool>(QString)> confirm = {})
{
    CustomReportHeader::Args a;
    a.title = "Sales";
    a.columns = kABC;
    a.showExport = true;
    a.showFilter = true;
    a.onExport = [runs](QString kind) -> QCoro::Task<void> {
        *runs << kind;
        // Makes the lambda a coroutine even though it never waits.
        co_return;
    };
    a.confirmExport = std::move(confirm);
    return a;
}

TEST_F(ReportExportRunnerTest, HeaderConfirmsBeforeTheChooser)
{
    QStringList runs;
    QStringList asked;
    bool answer = false;
    // The answer is captured by reference, so changing the local later changes what the same
    // header is told.
    auto *header = place(new CustomReportHeader(headerArgs(&runs, [&asked, &answer](QString kind) -> QCoro::Task<bool> {
        asked << kind;
        co_return answer;
    })));
    // Declined: no chooser, no export.
    ReportExportBusy::startDetachedExport(header->_runExport("pdf"));
    turns();
    EXPECT_EQ(asked, QStringList{"pdf"});
    EXPECT_FALSE(chooser());
    // Accepted: the chooser follows, then the export of that kind.
    answer = true;
    ReportExportBusy::startDetachedExport(header->_runExport("excel"));
    turns();
    press("reportColumnsConfirm");
    ASSERT_EVENTUALLY(runs == QStringList{"excel"});

    // Without an export action the menu does nothing at all.
    CustomReportHeader::Args none = headerArgs(&runs);
    // The columns are still set, so a chooser would appear if the header did not look for the
    // action first.
    none.onExport = nullptr;
    auto *quiet = place(new CustomReportHeader(none));
    ReportExportBusy::startDetachedExport(quiet->_runExport("pdf"));
    turns();
    EXPECT_FALSE(chooser());
}

TEST_F(ReportExportRunnerTest, HeaderPartsFollowItsInputs)
{
    QStringList runs;
    CustomReportHeader::Args a = headerArgs(&runs);
    auto *full = place(new CustomReportHeader(a));
    EXPECT_TRUE(full->findChild<QWidget *>("reportHeaderColumns"));
    EXPECT_TRUE(full->findChild<QWidget *>("reportHeaderFilter"));
    ASSERT_TRUE(full->exportMenu());
    // The export menu opens 160 px left of the window's right edge (16 px from the left in RTL).
    full->exportMenu()->toggleDropdown();
    turns();
    // With a window 1280 px wide the menu's left edge is expected at x = 1120.
    EXPECT_EQ(full->exportMenu()->menu()->mapTo(&window, QPoint(0, 0)).x(), 1280 - 160);
    full->exportMenu()->toggleDropdown();

    // The same Args object is changed for the second header. The first must hold its own columns,
    // since its column menu is opened further down.
    a.columns = {};
    a.showExport = false;
    a.showFilter = false;
    auto *bare = place(new CustomReportHeader(a));
    EXPECT_FALSE(bare->findChild<QWidget *>("reportHeaderColumns"));
    EXPECT_FALSE(bare->findChild<QWidget *>("reportHeaderFilter"));
    EXPECT_FALSE(bare->exportMenu());

    // The eye button's menu is the column popup.
    full->openColumnsMenu();
    turns();
    ASSERT_TRUE(full->columnsMenu());
    EXPECT_TRUE(full->columnsMenu()->findChild<ReportColumnsPanel *>());
}

TEST_F(ReportExportRunnerTest, MenuButtonRunsThroughTheRunner)
{
    QList<QStringList> choices;
    auto *button = place(new ReportExportMenuButton(
        kABC, {"A"}, [&choices](const QStringList &c) { choices << c; },
        [this](QString kind) -> QCoro::Task<void> {
            exported << kind;
            co_return;
        },
        false, 52, 14));
    // The 52 passed in serves as width and height, and the 14 as corner radius.
    EXPECT_EQ(button->size(), QSize(52, 52));
    EXPECT_EQ(button->toolTip(), "Print");
    EXPECT_EQ(button->decoration().borderRadius.topStart, 14);
    QStringList entries;
    for (QAction *a : button->exportMenu()->actions())
        entries << a->text();
    EXPECT_EQ(entries, (QStringList{"Print", "PDF File", "Excel File"}));
    // Entries are picked by position, so the order checked above matters: index 1 is "PDF File"
    // and runs the kind "pdf".
    button->exportMenu()->actions().at(1)->trigger();
    turns();
    chooser()->box("C")->click();
    press("reportColumnsConfirm");
    ASSERT_EVENTUALLY(exported == QStringList{"pdf"});
    // A was preselected and C was ticked, so the stored choice is A, C.
    EXPECT_EQ(choices, (QList<QStringList>{{"A", "C"}}));
    // The button keeps the new choice for its next chooser.
    button->exportMenu()->actions().at(0)->trigger();
    turns();
    EXPECT_TRUE(chooser()->box("C")->isChecked());
    EXPECT_FALSE(chooser()->box("B")->isChecked());
    // Ends the second run without an export, so no chooser is left open when the test finishes.
    press("reportColumnsClose");
}

} // namespace
