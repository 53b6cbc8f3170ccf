// Renders every component in Arabic/light and English/dark for people to look at
// (build/tests/shots/ui_kit1-*.png); only fixed geometry is asserted.
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/cell_tooltip.h"
#include "core/widgets/infinite_paginated_list_view.h"
#include "core/widgets/list_view_numbers.h"
#include "core/widgets/pagination_bar.h"
#include "core/widgets/pos_compact_table.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/app_fonts.h"
#include "support/eventually.h"

namespace {
using Look = ShotLook;

// Puts the prefix of this set before the name, so "table-ar-light" becomes
// "ui_kit1-table-ar-light" and sets from other tests do not overwrite it.
QString shotPathK1(const QString &name) { return shotPath(name, QStringLiteral("ui_kit1-")); }



// The tooltip key is present even without a tip, and then holds an empty string.
QVariantMap cell(const QString &label, const QString &value, const QString &tip = {})
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("tooltip"), tip}};
}

// Runs each case once per Look. Language, layout direction and dark mode are settings of the whole
// process, so SetUp applies them before a case makes its widgets and TearDown puts them back.
class Shots : public ::testing::TestWithParam<Look> {
protected:
    QWidget page;
    QVBoxLayout *column = nullptr;
    bool ar() const { return GetParam().lang == AppLanguage::Arabic; }
    // Picks one of two texts by the Look's language. Both are decoded as UTF-8, which the Arabic
    // literals and the ellipsis need.
    QString t(const char *arabic, const char *english) const
    {
        return ar() ? QString::fromUtf8(arabic) : QString::fromUtf8(english);
    }

    void SetUp() override
    {
        loadAppFontsForShots();
        activeLanguageObs().set(GetParam().lang);
        QGuiApplication::setLayoutDirection(ar() ? Qt::RightToLeft : Qt::LeftToRight);
        // Dark mode is set before the palette below is filled. The palette keeps the colours as
        // they are at that moment, so switching later would not recolour the page.
        setIsDarkMode(GetParam().dark);
        page.resize(1280, 720);
        page.setAutoFillBackground(true);
        QPalette pal = page.palette();
        pal.setColor(QPalette::Window, ColorsManager::backgroundLightWhiteColor());
        pal.setColor(QPalette::Base, ColorsManager::white());
        page.setPalette(pal);
        column = new QVBoxLayout(&page);
    }
    // Later tests in the same process expect light mode, Arabic and a left-to-right application,
    // whichever Look ran last.
    void TearDown() override
    {
        setIsDarkMode(false);
        activeLanguageObs().set(AppLanguage::Arabic);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    // Adds the Look's name to the file name, so the two runs of a case write two pictures. A
    // failed assertion here leaves only this method, not the case that called it.
    void save(const char *what)
    {
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        // Leaves the event loop some time for layout and painting before the page is grabbed.
        QTest::qWait(30);
        EXPECT_TRUE(page.grab().save(shotPathK1(QStringLiteral("%1-%2").arg(QLatin1String(what), QLatin1String(GetParam().name)))));
    }
};
}

TEST_P(Shots, CompactTable)
{
    const QStringList labels{t("الصنف", "Item"), t("الكمية", "Qty"), t("السعر", "Price"), t("الملاحظة", "Note")};
    TableRows rows;
    TableRow head;
    for (const QString &l : labels)
        head.append(cell(l, l));
    rows.append(head);
    const QStringList names{t("باراسيتامول ٥٠٠ ملغ", "Paracetamol 500 mg"), t("إيبوبروفين", "Ibuprofen 400 mg"),
                            t("أموكسيسيلين", "Amoxicillin 250 mg"), t("فيتامين د", "Vitamin D3 1000 IU")};
    const QStringList qty{"1,200", "950", "12", "3,400"};
    for (int i = 0; i < names.size(); ++i) {
        // The prices come from i * 13 + 4: 4.50, 17.50, 30.50 and 43.50. Only the note column has
        // a tooltip that differs from its value.
        TableRow r{cell(labels[0], names[i]), cell(labels[1], qty[i]), cell(labels[2], QStringLiteral("%1.50").arg(i * 13 + 4)),
                   cell(labels[3], t("ملاحظة…", "Keep cool…"), t("يحفظ في مكان بارد وجاف", "Keep in a cool, dry place"))};
        // The tint of a whole row travels in its first cell.
        if (i == 2)
            r[0].insert(QStringLiteral("rowTint"), ColorsManager::redTint());
        rows.append(r);
    }
    POSCompactTable::Options o;
    o.sortable = true;
    o.maxHeight = 320;
    o.showActions = true;
    o.isRowEmphasized = [](int i) -> std::optional<bool> { return i == 1; };
    auto *table = new POSCompactTable(rows, o, &page);
    column->addWidget(table);
    column->addStretch(1);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    table->model()->toggleSort(labels[1]);
    EXPECT_EQ(table->view()->horizontalHeader()->height(), 40);
    EXPECT_EQ(table->view()->rowHeight(0), 40);
    // Column 4 is the note: the check-box column is 0, and item, quantity and price take 1 to 3.
    const QRect noteCell = table->view()->visualRect(table->model()->index(0, 4));
    // The signal is sent by hand, so the bubble does not depend on where the real mouse pointer
    // stands. Waiting for full opacity keeps a half-faded bubble out of the picture.
    emit table->view()->entered(table->model()->index(0, 4));
    ASSERT_EVENTUALLY(table->tooltips()->overlay()->opacity() == 1.0);
    Q_UNUSED(noteCell);
    save("table");
}

TEST_P(Shots, EmptyTableAndSection)
{
    column->addWidget(new POSCompactTable({}, {}, &page));
    save("table-empty");
}

TEST_P(Shots, PaginationAndTabs)
{
    column->addWidget(new PaginationBar({95, 10, 10, [](int) {}}, &page));
    // 200 rows make 20 pages, so page 10 stands in the middle with all step buttons in use; the
    // bar above shows the last page of 95 rows.
    column->addWidget(new PaginationBar({200, 10, 10, [](int) {}}, &page));
    ListViewNumbers::Args a;
    a.count = 6;
    a.activeIndex = 2;
    // Four flags for six tabs: the last two tabs have no entry of their own.
    a.tabsWithData = {true, false, true, true};
    a.onAdd = [] {};
    a.canAdd = true;
    column->addWidget(new ListViewNumbers(a, &page));
    column->addStretch(1);
    save("pagination-tabs");
}

TEST_P(Shots, EmptyStatesAndSkeletons)
{
    auto *row = new QHBoxLayout;
    column->addLayout(row, 1);
    AppEmptyState::Args a;
    a.illustration = AppEmptyIllustrations::receipt();
    a.title = t("لا توجد فواتير", "No invoices yet");
    a.message = t("ستظهر الفواتير هنا بعد البيع", "Invoices show here after a sale");
    a.actionLabel = t("فاتورة جديدة", "New invoice");
    a.onAction = [] {};
    row->addWidget(new AppEmptyState(a, &page), 1);
    // Title and picture alone, beside the full form with message and button, so both layouts
    // appear in one shot.
    AppEmptyState::Args b;
    b.illustration = AppEmptyIllustrations::inventory();
    b.title = t("المخزون فارغ", "No stock");
    row->addWidget(new AppEmptyState(b, &page), 1);
    row->addWidget(new AppSkeletonList(5, true, 1, &page), 1);
    save("empty-skeleton");
}

TEST_P(Shots, InfiniteList)
{
    InfinitePaginatedListView::Args a;
    // Completes without suspending and returns 12 rows whatever the limit, numbered from the
    // offset: "#1" to "#12" for the first page.
    a.fetchPage = [](int offset, int) -> QCoro::Task<Result<QVariantList>> {
        QVariantList items;
        for (int i = 0; i < 12; ++i)
            items << QStringLiteral("#%1").arg(offset + i + 1);
        co_return items;
    };
    a.itemBuilder = [this](const QVariant &item, int) {
        auto *l = new QLabel(t("فاتورة ", "Invoice ") + item.toString());
        l->setContentsMargins(16, 10, 16, 10);
        return l;
    };
    a.separatorBuilder = [](int) {
        auto *line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        return line;
    };
    auto *list = new InfinitePaginatedListView(a, &page);
    column->addWidget(list);
    ASSERT_EVENTUALLY(list->items().size() == 12);
    save("infinite-list");
}

// The name function is needed because test names allow no hyphen, so "ar-light" cannot serve. It
// looks at the language only: a further Look in Arabic or English would need a name of its own,
// since names within a suite must differ.
INSTANTIATE_TEST_SUITE_P(Looks, Shots,
                         ::testing::Values(Look{AppLanguage::Arabic, false, "ar-light"},
                                           Look{AppLanguage::English, true, "en-dark"}),
                         [](const auto &info) { return std::string(info.param.lang == AppLanguage::Arabic ? "ArabicLight" : "EnglishDark"); });
