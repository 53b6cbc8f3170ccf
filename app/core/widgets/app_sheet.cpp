/*
 * Opens content in modal layers: a centred card on desktop, a bottom sheet on smaller windows, or
 * an alert card sized from its layer. Each route wraps the caller's widget in a SheetCard, which
 * paints and clips the rounded background, then hands it to ModalLayer::open and awaits the
 * QVariant it yields. Heights travel upward: cards, frames and scroll areas derive theirs from the
 * content or the drag extent, and updateGeometry announces a change. The close button and a drag
 * that ends below the minimum extent both close through ModalLayer::close.
 */
#include "core/widgets/app_sheet.h"

#include "core/styles/colors_manager.h"
#include "core/helper/image_helper.h"
#include "core/utils/responsive.h"
#include "core/widgets/modal_layer.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The content must not be null: it is used at once and becomes a child through the layout. Focus
// given to the card passes on to content that accepts it.
SheetCard::SheetCard(QWidget *content, QColor background, BorderRadiusDirectional corners, QWidget *parent)
    : QWidget(parent), content_(content), background_(background), corners_(corners)
{
    setObjectName(QStringLiteral("SheetCard"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(content_);
    if (content_->focusPolicy() != Qt::NoFocus)
        setFocusProxy(content_);
}

// Asks the content directly, so a widget that overrides these methods, such as the Body in
// showAlert, decides the card's height.
int SheetCard::heightForWidth(int w) const
{
    if (content_->hasHeightForWidth())
        return content_->heightForWidth(w);
    return content_->sizeHint().height();
}

QSize SheetCard::sizeHint() const { return content_->sizeHint(); }

void SheetCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    BoxDecoration d;
    d.color = background_;
    d.borderRadius = corners_;
    d.paint(p, rect(), layoutDirection());
}

// The mask depends on the size, so each resize rebuilds it. Unlike the painted background, it also
// cuts child widgets.
void SheetCard::resizeEvent(QResizeEvent *)
{
    // Content is clipped to the rounded corners.
    setMask(QRegion(corners_.path(QRectF(rect()), layoutDirection()).toFillPolygon().toPolygon()));
}

// For content that is the same in both forms: the wrapper drops the flag and the overload below
// does the work.
QCoro::Task<QVariant> AppSheet::show(QWidget *context, Builder builder, std::optional<QColor> backgroundColor, int maxWidth,
                                     int maxHeight, double cornerRadius)
{
    Options options;
    options.backgroundColor = backgroundColor;
    options.maxWidth = maxWidth;
    options.maxHeight = maxHeight;
    options.cornerRadius = cornerRadius;
    return show(context, SheetBuilder([builder = std::move(builder)](bool) { return builder(); }), std::move(options));
}

// The form is chosen once, before the layer opens, and the builder runs once: with false for the
// desktop card, with true for the bottom sheet. A later resize does not rebuild the content. The
// size limits apply only to the card, draggable only to the sheet.
QCoro::Task<QVariant> AppSheet::show(QWidget *context, SheetBuilder builder, Options options)
{
    const QColor background = options.backgroundColor.value_or(themed(0xFF181D25, 0xFFFFFFFF));
    const bool desktop = Responsive::isDesktop(context);
    ModalLayer::Options layer;
    SheetCard *card = nullptr;
    if (desktop) {
        card = new SheetCard(builder(false), background, BorderRadiusDirectional::all(options.cornerRadius));
        layer.maxWidth = options.maxWidth;
        layer.maxHeight = options.maxHeight;
        layer.margins = QMargins(40, 24, 40, 24);
    } else {
        QWidget *content = builder(true);
        if (options.draggable)
            content = new DraggableSheetFrame(content, *options.draggable);
        card = new SheetCard(content, background, BorderRadiusDirectional::top(options.cornerRadius));
        layer.placement = ModalLayer::Placement::Bottom;
    }
    co_return co_await ModalLayer::open(context, card, layer);
}

void AppSheet::open(QWidget *context, SheetBuilder builder, Options options)
{
    // The callback needs an object to be tied to; without a context the application object takes
    // that part. The sheet's result is dropped.
    QObject *owner = context ? static_cast<QObject *>(context) : QCoreApplication::instance();
    QCoro::connect(show(context, std::move(builder), std::move(options)), owner, [](const QVariant &) {});
}

DraggableSheetFrame::DraggableSheetFrame(QWidget *content, DraggableSheetSizes sizes, QWidget *parent)
    : QWidget(parent), sizes_(sizes), extent_(sizes.initial)
{
    setObjectName(QStringLiteral("DraggableSheetFrame"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(content);
}

int DraggableSheetFrame::availableHeight() const
{
    if (const ModalLayer *layer = ModalLayer::of(this))
        return layer->height();
    return window() ? window()->height() : 0;
}

// The width plays no part: the height is the extent's share of the space, so 0.5 of 800 pixels
// gives 400.
int DraggableSheetFrame::heightForWidth(int) const { return int(std::lround(availableHeight() * extent_)); }

QSize DraggableSheetFrame::sizeHint() const { return {QWidget::sizeHint().width(), heightForWidth(0)}; }

void DraggableSheetFrame::setExtent(double extent)
{
    // The lower bound is 0 and not the minimum, so that a drag can go below the minimum and
    // mouseReleaseEvent can see it and close the sheet.
    extent = std::clamp(extent, 0.0, sizes_.maximum);
    if (extent == extent_)
        return;
    extent_ = extent;
    updateGeometry();
}

void DraggableSheetFrame::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    // Global coordinates are needed because the frame itself changes size and position under the
    // pointer during the drag. A set dragStartY_ also marks that a drag is in progress.
    dragStartY_ = e->globalPosition().y();
    dragStartExtent_ = extent_;
}

void DraggableSheetFrame::mouseMoveEvent(QMouseEvent *e)
{
    const int available = availableHeight();
    if (!dragStartY_ || available <= 0)
        return QWidget::mouseMoveEvent(e);
    // Measured from the start of the drag, not from the last move, so nothing drifts after the
    // extent hits a bound. Dragging down shrinks the sheet: from 0.5, 80 pixels down in a space of
    // 800 gives 0.4. The check above also keeps the division from a height of 0.
    setExtent(dragStartExtent_ - (e->globalPosition().y() - *dragStartY_) / available);
}

void DraggableSheetFrame::mouseReleaseEvent(QMouseEvent *e)
{
    if (!dragStartY_)
        return QWidget::mouseReleaseEvent(e);
    dragStartY_.reset();
    // Released at or above the minimum, the sheet stays at the extent it was dragged to.
    if (extent_ < sizes_.minimum)
        ModalLayer::close(this);
}

QWidget *AppSheet::dragHandle(QWidget *parent)
{
    class Handle : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(themed(0xFF2E3640, 0xFFE0E0E0));
            p.drawRoundedRect(QRectF(rect()), 2, 2);
        }
    };
    auto *handle = new Handle(parent);
    handle->setObjectName(QStringLiteral("dragHandle"));
    // With a height of 4, the corner radius of 2 gives fully rounded ends.
    handle->setFixedSize(40, 4);
    return handle;
}

SheetScrollArea::SheetScrollArea(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turned it on; the card paints itself
    content->installEventFilter(this);
}

// Reports the full height of the content, which needs a layout for this; without one the plain
// scroll area's hint is used.
int SheetScrollArea::heightForWidth(int w) const
{
    QWidget *content = widget();
    if (!content || !content->layout())
        return QScrollArea::sizeHint().height();
    QLayout *l = content->layout();
    return l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height();
}

QSize SheetScrollArea::sizeHint() const
{
    QWidget *content = widget();
    if (!content || !content->layout())
        return QScrollArea::sizeHint();
    const int w = content->layout()->totalSizeHint().width();
    // The height has to match the width in use, as wrapped text grows taller when narrower; the
    // preferred width stands in while the width is 0.
    return {w, heightForWidth(width() > 0 ? width() : w)};
}

// Lets the surrounding layout make the area smaller than its content, which then scrolls.
QSize SheetScrollArea::minimumSizeHint() const { return {0, 0}; }

bool SheetScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // New content: the dialog around is laid out again for its height.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    // The base class must still see the event: it follows the content's resizes to update the
    // scroll range.
    return QScrollArea::eventFilter(watched, event);
}

QVBoxLayout *AppSheet::panelColumn(QWidget *panel, bool inSheet)
{
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, inSheet ? 12 : 0, 0, 0);
    column->setSpacing(0);
    if (inSheet)
        column->addWidget(dragHandle(panel), 0, Qt::AlignHCenter);
    return column;
}

// The row has no parent yet; the caller must add it to a layout, which then owns it.
QHBoxLayout *AppSheet::headerRow()
{
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 12, 12);
    header->setSpacing(12);
    return header;
}

QWidget *AppSheet::closeButton(const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("sheet_close"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tooltip);
    button->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("close"), ColorsManager::blackLight900(), 24, 24)));
    button->setIconSize(QSize(24, 24));
    // The button is also the context object, so the connection ends with it. No result is passed
    // to close.
    QObject::connect(button, &QToolButton::clicked, button, [button] { ModalLayer::close(button); });
    return button;
}

int CustomAlertMixin::desktopWidth(int windowWidth, std::optional<double> desktopWidthPercent)
{
    // Half of the window unless a share is given, and at most 820: a window of 1200 gives 600, one
    // of 2000 gives 820 instead of 1000.
    return std::clamp(int(std::lround(windowWidth * desktopWidthPercent.value_or(0.5))), 0, 820);
}

QCoro::Task<QVariant> CustomAlertMixin::showAlert(QWidget *context, QWidget *child, std::optional<double> desktopWidthPercent, int horizontalPadding)
{
    auto *padded = new QWidget;
    auto *l = new QVBoxLayout(padded);
    l->setContentsMargins(horizontalPadding, 16, horizontalPadding, 16);
    l->addWidget(child);
    // Content that grows after the card is shown (a list read after a spinner) lays the card out again.
    auto *scroll = new SheetScrollArea(padded);
    scroll->setObjectName(QStringLiteral("alert_scroll"));

    // The scroll view reports the padded content's height so the card takes only what it needs.
    class Body : public QWidget {
    public:
        Body(QScrollArea *scroll, QWidget *padded) : scroll_(scroll), padded_(padded)
        {
            auto *l = new QVBoxLayout(this);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(scroll);
        }
        // Without this SheetCard would fall back to sizeHint, whose height does not take the
        // card's real width into account.
        bool hasHeightForWidth() const override { return true; }
        int heightForWidth(int w) const override
        {
            QLayout *l = padded_->layout();
            return l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height();
        }
        QSize sizeHint() const override { return padded_->sizeHint(); }

    private:
        QScrollArea *scroll_;
        QWidget *padded_;
    };
    auto *card = new SheetCard(new Body(scroll, padded), themed(0xFF181D25, 0xFFFFFFFF), BorderRadiusDirectional::all(16));
    card->setObjectName(QStringLiteral("alert_card"));

    ModalLayer::Options options;
    // Works from the layer passed in, so the figures belong to that layer's size and not to the
    // context's. The share is captured by value and does not rely on this function's locals.
    options.adjust = [desktopWidthPercent](const QWidget *layer, ModalLayer::Options &o) {
        const bool desktop = Responsive::isDesktop(layer);
        o.width = desktop ? std::optional<int>(desktopWidth(layer->width(), desktopWidthPercent)) : std::nullopt;
        o.maxHeight = int(layer->height() * 0.9);
        o.margins = desktop ? QMargins(40, 40, 40, 40) : QMargins(16, 24, 16, 24);
    };
    co_return co_await ModalLayer::open(context, card, options);
}

// The smaller of 0.9 of the layer and what the vertical margins leave. On desktop a height of 1000
// gives 900, but 600 gives 520 because 540 would run into the margins. The factor and the 40 and
// 24 must match those set in showAlert.
int CustomAlertMixin::cardMaxHeight(const QWidget *layer)
{
    const int h = layer->height();
    return std::min(int(h * 0.9), h - 2 * (Responsive::isDesktop(layer) ? 40 : 24));
}

namespace {
// Watches the dialog's showing and its layer's size, and caps the scrolling part before the layer
// lays the card out again.
class AlertFit : public QObject {
public:
    // The dialog is the parent, so the filter object is deleted with it.
    AlertFit(QWidget *dialog, QScrollArea *part) : QObject(dialog), dialog_(dialog), part_(part) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == dialog_ && event->type() == QEvent::Show) {
            // The layer can be looked up only once the dialog sits in it, hence at Show. The
            // comparison keeps a repeated Show from doing the setup again.
            if (ModalLayer *layer = ModalLayer::of(dialog_); layer && layer != layer_) {
                layer_ = layer;
                layer->installEventFilter(this);
                fit();
            }
        } else if ((watched == layer_ && event->type() == QEvent::Resize) || (watched == dialog_ && event->type() == QEvent::LayoutRequest)) {
            fit(); // the layer's geometry is the new one already; the dialog's rows may have grown
        }
        // The events are only observed; both widgets still handle them.
        return false;
    }

private:
    void fit()
    {
        QLayout *column = dialog_->layout();
        if (!column || !part_ || !layer_)
            return;
        // What the column holds besides the part, and the 16 pixels of padding above and below it.
        int rest = column->contentsMargins().top() + column->contentsMargins().bottom() + 2 * 16;
        int shown = 0;
        for (int i = 0; i < column->count(); ++i) {
            QLayoutItem *item = column->itemAt(i);
            // Hidden widgets report themselves empty and count for neither height nor spacing.
            if (item->isEmpty())
                continue;
            ++shown;
            if (item->widget() != part_)
                rest += item->sizeHint().height();
        }
        if (auto *box = qobject_cast<QBoxLayout *>(column))
            rest += std::max(0, shown - 1) * box->spacing();
        // With a limit of 520, other rows of 110, two gaps of 12 and no column margins, rest is 32
        // + 110 + 24 = 166 and the part may take 354. It keeps at least 120 even when the other
        // rows leave less. Setting an unchanged maximum does nothing in Qt, so the layout requests
        // this causes come to an end.
        part_->setMaximumHeight(std::max(120, CustomAlertMixin::cardMaxHeight(layer_) - rest));
    }

    QWidget *dialog_;
    QPointer<QScrollArea> part_;
    QPointer<QWidget> layer_;
};
} // namespace

// The part must be a direct item of the dialog's layout; nested deeper, its own height would be
// counted among the other rows. The dialog's layout is read at each fit, so rows may still be
// added after this call.
void CustomAlertMixin::keepWhole(QWidget *dialog, QScrollArea *part)
{
    new AlertFit(dialog, part);
}
