/*
 * Builds the search row, its header and the category chooser as live widgets and checks which
 * parts exist, where they sit and what they report. Each test sets its options through the
 * constructor, then reads the result back through accessors such as field() or pageSizePicker().
 * The header tests share a rig that shows the header in a window of a given width, since the
 * layout depends on that width. The chooser test switches the application-wide language and sets
 * it to Arabic again at its end.
 */
#include "core/localization/app_language.h"
#include "core/widgets/btn_widget.h"
#include "core/widgets/custom_labeled_drop_down.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/search_with_scanner.h"

#include <QTest>
#include <QCoreApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(SearchWithScanner, ButtonsFollowTheirCallbacks)
{
    int scans = 0, adds = 0;
    // With no callbacks and the scanner switched off, both accessors return null and no BtnWidget
    // is created at all, rather than being created and hidden.
    SearchWithScanner bare({.hint = QStringLiteral("Search"), .showScanner = false});
    EXPECT_FALSE(bare.addButton());
    EXPECT_FALSE(bare.scanButton());
    EXPECT_EQ(bare.field()->placeholderText(), QStringLiteral("Search"));
    EXPECT_EQ(bare.findChildren<BtnWidget *>().size(), 0);

    SearchWithScanner full({.onScan = [&] { ++scans; }, .showScanner = true, .onAdd = [&] { ++adds; }});
    ASSERT_TRUE(full.addButton());
    ASSERT_TRUE(full.scanButton());
    full.resize(1300, 60);
    // Showing the widget runs its layout, so the positions compared next are real. From left to
    // right they must be field, add button, scan button.
    full.show();
    EXPECT_LT(full.addButton()->x(), full.scanButton()->x());
    EXPECT_GT(full.addButton()->x(), full.field()->geometry().right());
}

namespace {
struct HeaderRig {
    explicit HeaderRig(int width, bool withField)
    {
        auto *layout = new QVBoxLayout(&window);
        header = new SearchHeader({.withSearchField = withField,
                                   .hint = QStringLiteral("Search"),
                                   .pageSize = 20,
                                   .onPageSize = [this](const QString &s) { chosen << s; }});
        layout->addWidget(header);
        window.resize(width, 100);
        window.show();
        // Handles the pending resize and layout events, so the tests can read widths and
        // visibility as soon as the rig is built.
        QCoreApplication::processEvents();
    }
    QWidget window;
    SearchHeader *header = nullptr;
    QStringList chosen;
};
} // namespace

TEST(SearchHeader, DesktopOffersThePageSizes)
{
    HeaderRig rig(1400, false);
    ASSERT_TRUE(rig.header->isDesktopLayout());
    EXPECT_FALSE(rig.header->field());
    DesktopDropdownWrapper *picker = rig.header->pageSizePicker();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    CustomOneSelectDropdown *dropdown = picker->dropdown();
    EXPECT_EQ(dropdown->value(), QStringLiteral("20"));
    // Only the picker, at the end of the row.
    EXPECT_GT(picker->mapTo(&rig.window, QPoint(picker->width(), 0)).x(), rig.window.width() * 3 / 4);
    dropdown->_showDropdown();
    ASSERT_TRUE(dropdown->body());
    EXPECT_EQ(dropdown->body()->shownIndices(), (QList<int>{0, 1, 2, 3}));
    // The current size is 20 and four rows are on offer. Clicking row index 2 must report "50"
    // once through onPageSize.
    QTest::mouseClick(dropdown->body()->row(2), Qt::LeftButton);
    EXPECT_EQ(rig.chosen, QStringList{QStringLiteral("50")});
}

TEST(SearchHeader, NarrowWindowsShowTheFieldAlone)
{
    HeaderRig wide(1400, true);
    ASSERT_TRUE(wide.header->field());
    EXPECT_TRUE(wide.header->pageSizePicker()->isVisible());
    // For a window 1400 wide the limit is 1400 * 2 / 3 + 1 = 934, so the field must leave about a
    // third of the row free.
    EXPECT_LT(wide.header->field()->width(), wide.window.width() * 2 / 3 + 1);

    HeaderRig narrow(1199, true);
    EXPECT_FALSE(narrow.header->isDesktopLayout());
    EXPECT_TRUE(narrow.header->field()->isVisible());
    // A narrow header may have no picker or a hidden one; both are accepted.
    EXPECT_TRUE(!narrow.header->pageSizePicker() || !narrow.header->pageSizePicker()->isVisible());
    // The same header must switch layout on a resize: 1199 is narrow and 1300 is desktop.
    narrow.window.resize(1300, 100);
    QCoreApplication::processEvents();
    EXPECT_TRUE(narrow.header->isDesktopLayout());
}

TEST(CustomSelectCategoryWithScanner, TextsFollowTheLanguage)
{
    activeLanguageObs().set(AppLanguage::Turkish);
    CustomSelectCategoryWithScanner chooser(Qt::white);
    auto *dropdown = chooser.dropdown();
    ASSERT_TRUE(dropdown);
    EXPECT_EQ(dropdown->box()->shownText(), QStringLiteral("Tür seçin"));
    EXPECT_FALSE(dropdown->value());
    activeLanguageObs().set(AppLanguage::Arabic);
}
