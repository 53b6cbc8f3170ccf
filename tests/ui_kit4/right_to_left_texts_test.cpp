// Texts of the kit that stand whole in every language and direction: the label of a push button with
// an icon under the application's style, and the weekday names of the calendar's month grid.
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/theme_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/calendar_arrow.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/modal_layer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QTableView>
#include <QTextLayout>
#include <QGlyphRun>
#include <QTest>
#include <gtest/gtest.h>

#include "support/app_fonts.h"
#include "support/eventually.h"

namespace {

struct Direction {
    AppLanguage language;
    Qt::LayoutDirection direction;
};

class RightToLeftTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        loadAppFontsForShots();
        font_ = QGuiApplication::font();
        ThemeManager::loadFonts(); // the application's font, at the size the program uses
        ThemeManager::applyToApplication(false);
    }
    void TearDown() override
    {
        QGuiApplication::setFont(font_);
        activeLanguageObs().set(AppLanguage::Arabic);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    QFont font_;
    static void use(const Direction &d)
    {
        activeLanguageObs().set(d.language);
        QGuiApplication::setLayoutDirection(d.direction);
    }
};

// The first and last columns, inside the button's frame, that hold a dark pixel (the text or the icon).
std::pair<int, int> inkColumns(const QImage &image)
{
    int first = -1, last = -1;
    for (int x = 3; x < image.width() - 3; ++x)
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y)
            if (qGray(image.pixel(x, y)) < 150) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

// A filter button as the report headers show it, with its icon and a text, in either direction: the
// text and the icon stand together in the middle, room on both sides, the text whole.
TEST_F(RightToLeftTexts, AButtonsIconAndTextStandTogetherInItsMiddleInEitherDirection)
{
    const struct {
        Direction direction;
        const char *text;
    } cases[] = {{{AppLanguage::Arabic, Qt::RightToLeft}, "فلترة"},
                 {{AppLanguage::English, Qt::LeftToRight}, "Filter"},
                 {{AppLanguage::Turkish, Qt::LeftToRight}, "Filtre"},
                 {{AppLanguage::Arabic, Qt::RightToLeft}, "تصفية النتائج"}};
    for (const auto &c : cases) {
        use(c.direction);
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        row->addStretch(1);
        auto *button = new QPushButton(QString::fromUtf8(c.text), &window);
        button->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("filter"), ColorsManager::brandBlue(), 20, 20)));
        button->setMinimumHeight(44);
        row->addWidget(button);
        window.resize(400, 80);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QImage shown = button->grab().toImage();
        const auto [first, last] = inkColumns(shown);
        ASSERT_GE(first, 0) << c.text;
        const int before = first - 3, after = shown.width() - 4 - last;
        EXPECT_GE(before, 1) << c.text << ": the label starts at the button's edge";
        EXPECT_GE(after, 1) << c.text << ": the label ends at the button's edge";
        EXPECT_LE(std::abs(before - after), 6) << c.text << ": " << before << " px before the label, " << after << " after";
        // The icon stands on the leading side: the right one from right to left.
        const int edge = c.direction.direction == Qt::RightToLeft ? last - 4 : first;
        bool blue = false;
        for (int x = edge; x < edge + 5 && !blue; ++x)
            for (int y = 0; y < shown.height() && !blue; ++y) {
                const QColor p = shown.pixelColor(x, y);
                blue = p.blue() > p.red() + 60;
            }
        EXPECT_TRUE(blue) << c.text << ": the icon is not on the leading side";
    }
}

// The calendar dialog, as a date field opens it, names every weekday whole in its column: the short
// names where they fit (English, Turkish), the one-letter ones where they do not (Arabic's short names
// are whole words).
TEST_F(RightToLeftTexts, TheCalendarNamesEveryWeekdayWholeInItsColumn)
{
    ModalLayer::slideDurationMs() = 0;
    for (const Direction &d : {Direction{AppLanguage::Arabic, Qt::RightToLeft}, Direction{AppLanguage::English, Qt::LeftToRight},
                               Direction{AppLanguage::Turkish, Qt::LeftToRight}}) {
        use(d);
        QWidget window;
        window.resize(1280, 720);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        startDetached([](QWidget *host) -> QCoro::Task<void> {
            co_await CustomCalenderWidget::showDialog(host, QDate(2027, 1, 1), std::nullopt, std::nullopt, {}, true);
        }(&window));
        ASSERT_EVENTUALLY(window.findChild<CalendarMonthGrid *>() != nullptr);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        auto *grid = window.findChild<CalendarMonthGrid *>();
        auto *view = grid->findChild<QTableView *>();
        ASSERT_NE(view, nullptr);
        const QFontMetrics metrics(view->font());
        QStringList names;
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            const QString name = view->model()->index(0, c).data(Qt::DisplayRole).toString();
            names << name;
            EXPECT_FALSE(name.isEmpty());
            EXPECT_LE(metrics.horizontalAdvance(name) + 6, view->columnWidth(c))
                << name.toStdString() << " in a column of " << view->columnWidth(c) << " px";
        }
        EXPECT_EQ(names.size(), 7);
        if (d.language != AppLanguage::Arabic)
            EXPECT_EQ(grid->horizontalHeaderFormat(), QCalendarWidget::ShortDayNames) << names.join(' ').toStdString();
        ModalLayer::close(grid);
        QCoreApplication::processEvents();
    }
}

// A row's chevron points to where the row reads on, left from right to left and right from left to
// right, as it shows: the text engine mirrors a lone angle quote in a right-to-left line.
TEST_F(RightToLeftTexts, ARowsChevronPointsWhereTheRowReadsOn)
{
    const auto glyphs = [](const QString &text, Qt::LayoutDirection direction) {
        QTextLayout layout(text, QGuiApplication::font());
        QTextOption option;
        option.setTextDirection(direction);
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QList<quint32> out;
        for (const QGlyphRun &run : layout.glyphRuns())
            out << run.glyphIndexes();
        return out;
    };
    const QList<quint32> pointsLeft = glyphs(QString(QChar(0x2039)), Qt::LeftToRight);
    const QList<quint32> pointsRight = glyphs(QString(QChar(0x203A)), Qt::LeftToRight);
    ASSERT_EQ(pointsLeft.size(), 1);
    ASSERT_EQ(pointsRight.size(), 1);
    ASSERT_NE(pointsLeft, pointsRight);
    const QList<quint32> rtl = glyphs(forwardChevron(Qt::RightToLeft), Qt::RightToLeft);
    EXPECT_TRUE(rtl.contains(pointsLeft.first()) && !rtl.contains(pointsRight.first()));
    const QList<quint32> ltr = glyphs(forwardChevron(Qt::LeftToRight), Qt::LeftToRight);
    EXPECT_TRUE(ltr.contains(pointsRight.first()) && !ltr.contains(pointsLeft.first()));
}
