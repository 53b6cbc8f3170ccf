// A report page's body: a list whose height changes (a search narrowing it, a load filling it)
// repaints itself and what it uncovers; the parts above it neither move nor repaint, and the screen
// shows what the page paints.

#include "support/x_server.h"
#include "views/reports/widgets/report_page_frame.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A part that counts its paint events and stands where it is laid out.
class CountingPart : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter p(this);
        p.fillRect(rect(), QColor(0x02, 0x77, 0xBF));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Purchases by Supplier"));
    }
};

// A list of painted rows of a fixed height, as the card grids are.
class RowsList : public QWidget {
public:
    explicit RowsList(QWidget *parent = nullptr) : QWidget(parent) { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }
    void setRows(int rows)
    {
        rows_ = rows;
        setFixedHeight(rows * 40);
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        for (int r = event->rect().top() / 40; r <= std::min(rows_ - 1, event->rect().bottom() / 40); ++r) {
            p.fillRect(QRect(0, r * 40 + 2, width(), 36), r % 2 ? QColor(0xEE, 0xEE, 0xEE) : QColor(0xDD, 0xEE, 0xFF));
            p.drawText(QRect(8, r * 40, width(), 40), Qt::AlignVCenter, QStringLiteral("Party %1 (%2 rows)").arg(r).arg(rows_));
        }
    }

private:
    int rows_ = 0;
};

// The page as a report screen builds it: the frame, and in its body a plain column with a chart
// (in a scroll view, which takes what height it is offered), a title and the list at the bottom.
struct Page {
    QWidget window;
    CountingPart *chart = nullptr;
    QLabel *title = nullptr;
    RowsList *list = nullptr;

    explicit Page(Qt::LayoutDirection direction)
    {
        window.setLayoutDirection(direction);
        window.resize(900, 700);
        auto *outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        ReportPageFrame::Args args;
        args.title = QStringLiteral("General Supplier Report");
        args.desktop = true;
        auto *frame = new ReportPageFrame(args);
        outer->addWidget(frame);
        auto *column = new QWidget;
        auto *parts = new QVBoxLayout(column);
        parts->setContentsMargins(0, 0, 0, 0);
        auto *chartScroll = new QScrollArea(column);
        chart = new CountingPart;
        chart->setMinimumHeight(200);
        chartScroll->setWidget(chart);
        chartScroll->setWidgetResizable(true);
        parts->addWidget(chartScroll);
        title = new QLabel(QStringLiteral("Suppliers"), column);
        parts->addWidget(title);
        list = new RowsList(column);
        list->setRows(300);
        parts->addWidget(list);
        frame->body()->addWidget(column);
        frame->body()->addStretch(1);
        window.show();
    }
};

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST(ReportPageFrame, AListsHeightChangeRepaintsNothingAboveIt)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        Page page(direction);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
        settle();
        const QRect chartAt = page.chart->geometry(), titleAt = page.title->geometry();
        ASSERT_GT(page.chart->paints, 0);
        // Narrowed (300 rows to 12), filled again (to 500), narrowed to one.
        for (const int rows : {12, 500, 1}) {
            SCOPED_TRACE(rows);
            page.chart->paints = 0;
            page.list->setRows(rows);
            settle();
            EXPECT_EQ(page.chart->paints, 0);
            EXPECT_EQ(page.chart->geometry(), chartAt);
            EXPECT_EQ(page.title->geometry(), titleAt);
            EXPECT_EQ(page.list->height(), rows * 40);
            EXPECT_EQ(page.list->y(), titleAt.bottom() + 1 + page.list->parentWidget()->layout()->spacing());
        }
    }
}

namespace {

constexpr const char *kChild = "KAVELO_REPORT_PAGE_FRAME_X_CHILD";

// On the X server: after each change of the list's height the screen shows what the page paints
// (nothing left over from the longer list, nothing missing of the shorter one).
void screenShowsThePage()
{
    Page page(Qt::LeftToRight);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
    settle();
    for (const int rows : {5, 300, 2}) {
        SCOPED_TRACE(rows);
        page.list->setRows(rows);
        settle();
        double alike = 0;
        for (int attempt = 0; attempt < 50 && alike < 0.999; ++attempt) {
            QTest::qWait(20); // the server draws in its own time
            const QImage shown = xserver::shownOnScreen(&page.window);
            const QImage painted = page.window.grab().toImage().scaled(page.window.size());
            int same = 0;
            for (int y = 0; y < painted.height(); ++y)
                for (int x = 0; x < painted.width(); ++x)
                    same += xserver::colourDistance(shown.pixel(x, y), painted.pixel(x, y)) < 30;
            alike = double(same) / (painted.width() * painted.height());
        }
        EXPECT_GT(alike, 0.999) << qUtf8Printable(xserver::saveScreen(QStringLiteral("report_page_frame_%1").arg(rows)));
    }
}

const bool registered = [] {
    if (!qEnvironmentVariableIsSet(kChild))
        return false;
    ::testing::RegisterTest("ReportPageFrameOnXChild", "TheScreenShowsThePageAfterEachHeight", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test * {
                                struct Case : ::testing::Test {
                                    void TestBody() override { screenShowsThePage(); }
                                };
                                return new Case;
                            });
    return true;
}();

} // namespace

TEST(ReportPageFrameOnX, AListsHeightChangeShowsOnTheScreenWhatThePagePaints)
{
    KAVELO_RUN_CHILD_ON_XVFB(kChild, "ReportPageFrameOnXChild.*", QSize(1200, 900), 60'000);
}
