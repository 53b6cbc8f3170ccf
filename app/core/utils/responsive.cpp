/*
 * Classifies window widths, scales design units and sets up drag scrolling. ScreenUtil::measure
 * stores the screen size in state that the scaling methods and
 * Responsive::scaleAgainstPhoneReference read, so sizes computed earlier do not follow a later
 * measure. SizeConfig keeps its own copy, filled by init. AppScrollBehavior::install adds an
 * application-wide event filter that calls apply for scroll areas.
 */
#include "core/utils/responsive.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QScroller>
#include <QScrollerProperties>
#include <QWidget>

namespace {
QSizeF g_screen;
// Until the first measure, sizes pass through unscaled; without this flag the unset screen would
// count as narrow.
bool g_measured = false;
} // namespace

double Responsive::windowWidth(const QWidget *context)
{
    if (!context)
        return 0;
    const QWidget *window = context->window();
    return window ? window->width() : context->width();
}

Responsive::Layout Responsive::build(double width, bool hasTablet)
{
    if (isDesktop(width))
        return Layout::Desktop;
    // Tablet reaches up to the desktop limit: 1100 gives Tablet, or Mobile when there is no tablet
    // layout.
    if (width >= kMobileBelow && hasTablet)
        return Layout::Tablet;
    return Layout::Mobile;
}

bool Responsive::scaleAgainstPhoneReference() { return g_measured && g_screen.width() < kDesktopFrom; }

void ScreenUtil::measure(QSizeF screen)
{
    g_screen = screen;
    g_measured = true;
}

QSizeF ScreenUtil::screen() { return g_screen; }

double ScreenUtil::w(double v)
{
    // A measured width of 720 doubles the value: 10 gives 20.
    return Responsive::scaleAgainstPhoneReference() ? v * g_screen.width() / kDesignWidth : v;
}

double ScreenUtil::h(double v)
{
    // The width decides whether heights are scaled too.
    return Responsive::scaleAgainstPhoneReference() ? v * g_screen.height() / kDesignHeight : v;
}

double ScreenUtil::sp(double v) { return w(v); }

void SizeConfig::init(const QWidget *context)
{
    const QWidget *window = context ? context->window() : nullptr;
    init(window ? QSizeF(window->size()) : QSizeF());
}

void SizeConfig::init(QSizeF screen)
{
    screenWidth = screen.width();
    screenHeight = screen.height();
    blockSizeHorizontal = screenWidth / 100;
    blockSizeVertical = screenHeight / 100;
    initialized = true;
}

void AppScrollBehavior::apply(QAbstractScrollArea *area)
{
    if (!area)
        return;
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    QScroller *scroller = QScroller::scroller(area->viewport());
    QScrollerProperties props = scroller->scrollerProperties();
    // With no delay the press reaches the content at once instead of being held back while a drag
    // is recognized.
    props.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0);
    scroller->setScrollerProperties(props);
}

namespace {
class ScrollBehaviorFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            auto *area = qobject_cast<QAbstractScrollArea *>(watched);
            // The property marks areas already set up, so a repeated Polish event changes nothing.
            if (area && !area->property("kaveloScrollBehavior").toBool() && !qobject_cast<QTextEdit *>(area)
                && !qobject_cast<QPlainTextEdit *>(area)) {
                area->setProperty("kaveloScrollBehavior", true);
                AppScrollBehavior::apply(area);
            }
        }
        // The event is only observed and goes on to the widget.
        return false;
    }
};
} // namespace

void AppScrollBehavior::install()
{
    static ScrollBehaviorFilter *filter = nullptr;
    // Without an application nothing is recorded, so a later call can still install the filter.
    if (filter || !QCoreApplication::instance())
        return;
    filter = new ScrollBehaviorFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}
