/*
 * Builds the floating panels behind the catalogue's filter, sort and print buttons, and the row of
 * chips for active filters. Each show() computes a place from the button, creates a hidden
 * CatalogPanelLayer on the button's window, sets its header and then adds its option rows. The
 * filter and sort panels share the controller's state: a tap on a row changes the controller, then
 * a redraw closure clears the rows and builds them again from its current values. The print panel
 * passes the chosen value to a callback instead. Callbacks reach the controller through QPointer,
 * so a tap after the controller is gone changes nothing.
 */
#include "views/categories/widgets/catalogue_overlays.h"

#include "views/categories/widgets/catalogue_style.h"

#include "controllers/organization_products/organization_products_controller.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_tappable.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These are 0xAARRGGBB values for QColor::fromRgba, which reads the alpha byte as well. The
// leading FF must stay: with 00 there the colour would be fully transparent.
constexpr quint32 kViolet = 0xFF6C63FF;
constexpr quint32 kRed = 0xFFF75555;
constexpr quint32 kOrange = 0xFFF97316;

// Common base of the three title buttons; each buildButton adds its own style sheet. Desktop or
// not is decided once, at build time, so the text does not follow a later change of layout. The
// label is always in the tooltip, which names the button when only the glyph shows.
QToolButton *titleButton(QWidget *context, const QString &objectName, const QString &glyph, const QString &label,
                         std::function<void()> onTap)
{
    auto *button = new QToolButton(context);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // On desktop the button also shows its label.
    button->setText(Responsive::isDesktop(context) ? glyph + QLatin1Char(' ') + label : glyph);
    button->setToolTip(label);
    button->setMinimumHeight(36);
    // With context as the receiver, the connection ends when context is destroyed. onTap may be
    // empty, and calling an empty std::function would throw, hence the test.
    QObject::connect(button, &QToolButton::clicked, context, [onTap] {
        if (onTap)
            onTap();
    });
    return button;
}

} // namespace

// Works in window coordinates and picks the vertical side first, then fits the horizontal
// position. Example: a window of 800 × 600, a button at (700, 100) sized 80 × 36, width 220, left
// to right. Space below is 600 - 136 = 464, so top is 136 + 8 = 144. Left starts at 700 - 80 =
// 620, but 620 + 220 passes 792, so it becomes 800 - 220 - 8 = 572.
QPointF CatalogPanelPlacement::topLeft() const
{
    const double spaceBelow = screen.height() - (button.top() + button.height()) - bottomInset;
    const double below = button.top() + button.height() + 8;
    const double spaceAbove = button.top() - topInset;
    // The card does not exist yet, so its height is taken as the free space less the gap of 8,
    // held between 100 and heightCap. With the button's top at 500 and a cap of 300, the height is
    // 300 and the top is 500 - 300 - 8 = 192. heightCap must be at least 100, because std::clamp
    // requires its lower bound not to exceed its upper one.
    const double above = button.top() - std::clamp(spaceAbove - 8, 100.0, heightCap) - 8;
    double top;
    if (spaceBelow >= 170)
        top = below;
    else if (spaceAbove >= 170)
        top = above;
    else
        top = spaceBelow >= spaceAbove ? below : above;
    // Coordinates run from the left in both layout directions; only the size of the shift differs.
    double left = button.left() - (rightToLeft ? 20 : 80);
    if (left + width > screen.width() - 8)
        left = screen.width() - width - 8;
    // This test comes after the right-edge one so that the left edge wins when the panel is too
    // wide for both margins. In a window 200 wide with a panel of 220, left is first -28, then 8.
    if (left < 8)
        left = 8;
    return {left, top};
}

// Measures the button against its top-level window, the same widget that show() makes the layer's
// parent. The layer starts at that window's origin, so the result can be used directly as a
// position inside the layer. The insets keep their default of 0.
CatalogPanelPlacement catalogPanelPlacementFor(QWidget *button, double width, double heightCap)
{
    CatalogPanelPlacement p;
    QWidget *window = button->window();
    p.button = QRectF(button->mapTo(window, QPoint(0, 0)), QSizeF(button->size()));
    p.screen = QSizeF(window->size());
    p.rightToLeft = button->layoutDirection() == Qt::RightToLeft;
    p.width = width;
    p.heightCap = heightCap;
    return p;
}

// The layer is a child of the window and covers it, while the card is placed by hand inside the
// layer. No layout manages the card, so its position and size change only through explicit calls.
CatalogPanelLayer::CatalogPanelLayer(QWidget *window, QPointF topLeft, double width, double heightCap, std::function<void()> onClose)
    : QWidget(window), onClose_(std::move(onClose))
{
    setObjectName(QStringLiteral("catalog_panel_layer"));
    // Without a system background the window's content stays visible around the card.
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window->rect());
    // A child widget gets no event when its parent is resized, so the layer watches the window to
    // go on covering it.
    window->installEventFilter(this);
    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("catalog_panel"));
    // The selector names the card's object name, so the background and the rounded corners do not
    // spread to other frames inside it, such as the header's divider.
    card_->setStyleSheet(QStringLiteral("QFrame#catalog_panel { background: %1; border-radius: 12px; }").arg(catalogTint(ColorsManager::white())));
    auto *shadow = new QGraphicsDropShadowEffect(card_);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 60));
    card_->setGraphicsEffect(shadow);
    body_ = new QVBoxLayout(card_);
    body_->setContentsMargins(0, 8, 0, 8);
    body_->setSpacing(0);
    // Option rows get a layout of their own inside body_. This lets clearOptions empty the rows
    // while the header and divider stay.
    options_ = new QVBoxLayout;
    options_->setSpacing(0);
    body_->addLayout(options_);
    card_->setFixedWidth(int(width));
    card_->setMaximumHeight(int(heightCap));
    card_->move(topLeft.toPoint());
    hide();
}

// Call it once per layer, before the options are added: it does not resize the card itself,
// whereas addOption does. The trailing widget becomes a child of the card through the layout.
void CatalogPanelLayer::setHeader(const QString &value, QWidget *trailing)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 6, 16, 8);
    QLabel *title = catalogLabel(value, 14, QFont::DemiBold, ColorsManager::blackLight900(), card_);
    title->setObjectName(QStringLiteral("catalog_panel_title"));
    row->addWidget(title, 1);
    if (trailing)
        row->addWidget(trailing);
    // Inserting at 0 and then 1 puts the header and its divider above the options layout, which
    // the constructor has already added. A second call would stack another header on top.
    body_->insertLayout(0, row);
    auto *divider = new QFrame(card_);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(catalogTint(ColorsManager::grayLight300())));
    body_->insertWidget(1, divider);
}

// Builds one row from left to right in reading order: optional lead glyph, stretching label,
// optional trailing mark. An empty lead or trail creates no label, so it takes no space or spacing
// either.
QWidget *CatalogPanelLayer::addOption(const QString &objectName, const QString &lead, const QString &label, const QString &trail,
                                      QColor textColor, bool bold, std::function<void()> onTap)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    if (!lead.isEmpty())
        row->addWidget(catalogLabel(lead, 20, QFont::Normal, textColor, content));
    QLabel *name = catalogLabel(label, 14, bold ? QFont::DemiBold : QFont::Normal, textColor, content);
    // The parts derive their names from the row's name, so they can be found one by one:
    // catalog_filter_low holds catalog_filter_low_label and, when ticked, catalog_filter_low_mark.
    name->setObjectName(objectName + QStringLiteral("_label"));
    row->addWidget(name, 1);
    if (!trail.isEmpty()) {
        QLabel *mark = catalogLabel(trail, 14, QFont::Bold, QColor::fromRgba(kViolet), content);
        mark->setObjectName(objectName + QStringLiteral("_mark"));
        row->addWidget(mark);
    }
    auto *tap = new AppTappable(content, std::move(onTap), {}, card_);
    tap->setObjectName(objectName);
    options_->addWidget(tap);
    // The card has no parent layout to size it, so it is fitted again after each row. The fixed
    // width and the maximum height from the constructor still apply.
    card_->adjustSize();
    return tap;
}

// Removes the rows but neither the header nor the card's current size; the next addOption fits the
// card again. With no rows it does nothing, since takeAt returns null at once.
void CatalogPanelLayer::clearOptions()
{
    while (QLayoutItem *item = options_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // A redraw can be started by a tap on one of these very rows, so the row must outlive
            // its own handler. deleteLater postpones the deletion to the event loop, and hide
            // keeps the old row from showing until then.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the layout item to the caller. Deleting it does not delete the widget,
        // which is dealt with above.
        delete item;
    }
}

// Receives presses beside the card, and also presses on the card that its children did not accept.
// Only the former close the panel. Both are accepted, so they do not pass on to the window
// underneath.
void CatalogPanelLayer::mousePressEvent(QMouseEvent *event)
{
    if (!card_->geometry().contains(event->position().toPoint()) && onClose_) {
        auto close = onClose_;
        // The callback may destroy this layer, so it runs from the event loop, after this handler
        // has returned. The closure holds its own copy of the callback and does not touch the
        // layer's members. If the layer is destroyed first, Qt drops the queued call.
        QMetaObject::invokeMethod(this, [close] { close(); }, Qt::QueuedConnection);
    }
    event->accept();
}

bool CatalogPanelLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The base class returns false, so the window still handles its own resize event.
    return QWidget::eventFilter(watched, event);
}

// ---- filter ------------------------------------------------------------------------------------

QToolButton *FilterOverlayWidget::buildButton(QWidget *context, OrganizationProductsController *controller, std::function<void()> onTap)
{
    QToolButton *button = titleButton(context, QStringLiteral("catalog_filter_button"), QStringLiteral("⧩"), QStringLiteral("Filter"),
                                      std::move(onTap));
    paintButton(button, controller);
    return button;
}

// Reads the three stock flags at the moment of the call; nothing here listens to the controller,
// so a caller must repeat it after each change. A null controller counts as no active filter.
void FilterOverlayWidget::paintButton(QToolButton *button, OrganizationProductsController *controller)
{
    const bool active = controller && (controller->lowStockFilter || controller->expiringSoonFilter || controller->outOfStockFilter);
    button->setProperty("highlighted", active);
    const QColor violet = QColor::fromRgba(kViolet);
    button->setStyleSheet(active ? QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 8px; padding: 4px 10px; }")
                                       .arg(catalogTint(violet), catalogTint(violet, 0.10))
                                 : QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 8px; padding: 4px 10px; }")
                                       .arg(catalogTint(ColorsManager::grayLight400()), catalogTint(ColorsManager::grayScaleLight100())));
}

// Returns null, with nothing created, when the button is missing or not visible or there is no
// controller; callers must check for it. Otherwise the layer belongs to the button's window.
CatalogPanelLayer *FilterOverlayWidget::show(QWidget *button, QWidget *, OrganizationProductsController *controller,
                                             std::function<void()> onClose)
{
    if (!button || !controller || !button->isVisible())
        return nullptr;
    const QPointF at = catalogPanelPlacementFor(button, kWidth, kHeightCap).topLeft();
    auto *layer = new CatalogPanelLayer(button->window(), at, kWidth, kHeightCap, onClose);
    QPointer<OrganizationProductsController> ctl(controller);
    // Tested once, as the panel opens. The redraw below replaces the option rows only, not the
    // header.
    if (controller->lowStockFilter || controller->expiringSoonFilter || controller->outOfStockFilter) {
        auto *clear = new QToolButton(layer->card());
        clear->setObjectName(QStringLiteral("catalog_filter_clear_all"));
        clear->setText(QStringLiteral("Clear All"));
        clear->setCursor(Qt::PointingHandCursor);
        clear->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 12px; font-weight: 600; border: none; background: transparent; }")
                                 .arg(catalogTint(QColor::fromRgba(kRed))));
        // The filters are cleared before onClose runs, so whatever onClose does comes after the
        // change.
        QObject::connect(clear, &QToolButton::clicked, layer, [ctl, onClose] {
            if (ctl)
                ctl->clearFilters();
            if (onClose)
                onClose();
        });
        layer->setHeader(QStringLiteral("Stock Filters"), clear);
    } else {
        layer->setHeader(QStringLiteral("Stock Filters"));
    }
    // The closure is kept behind a shared pointer because the rows it creates must be able to call
    // it again. It also captures that pointer, so it keeps itself alive until the handler for the
    // layer's destroyed signal empties it.
    auto redraw = std::make_shared<std::function<void()>>();
    QPointer<CatalogPanelLayer> panel(layer);
    *redraw = [ctl, panel, redraw] {
        if (!ctl || !panel)
            return;
        // Old rows must go first, or each redraw would append three more.
        panel->clearOptions();
        struct Option {
            const char *key;
            const char *objectName;
            QString label;
            bool on;
        };
        // The flags are read anew on each redraw, which is how a tick appears or disappears after
        // a tap. The keys are those toggleFilter receives, and the chips below use the same ones.
        const Option options[] = {
            {"lowStock", "catalog_filter_low", QStringLiteral("Low Stock"), ctl->lowStockFilter},
            {"expiringSoon", "catalog_filter_expiring", QStringLiteral("Expiring Soon"), ctl->expiringSoonFilter},
            {"outOfStock", "catalog_filter_out", QStringLiteral("Out of Stock"), ctl->outOfStockFilter},
        };
        // Rows hold only a weak pointer, so they do not add to the closure's lifetime. Once the
        // closure is released, lock() returns null and a tap skips the redraw.
        std::weak_ptr<std::function<void()>> again = redraw;
        for (const Option &o : options) {
            const QString key = QString::fromLatin1(o.key);
            panel->addOption(QString::fromLatin1(o.objectName), {}, o.label, o.on ? QStringLiteral("✓") : QString(),
                             ColorsManager::blackLight900(), false, [ctl, key, again] {
                                 if (ctl)
                                     ctl->toggleFilter(key);
                                 // Must follow toggleFilter, because the redraw takes its ticks
                                 // from the controller's flags. The locked pointer keeps the
                                 // closure alive during the call.
                                 if (auto f = again.lock())
                                     (*f)();
                             });
        }
    };
    (*redraw)();
    // The redraw closure lives as long as the panel.
    QObject::connect(layer, &QObject::destroyed, [redraw]() mutable { *redraw = nullptr; });
    return layer;
}

// ---- sort --------------------------------------------------------------------------------------

QToolButton *SortOverlayWidget::buildButton(QWidget *context, std::function<void()> onTap)
{
    QToolButton *button = titleButton(context, QStringLiteral("catalog_sort_button"), QStringLiteral("⇅"), QStringLiteral("Sort"),
                                      std::move(onTap));
    const QColor blue = QColor::fromRgba(0xFF0277BF);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 8px; padding: 4px 10px; }")
                              .arg(catalogTint(blue), catalogTint(blue, 0.10)));
    return button;
}

// Works like the filter panel, with the same null result and the same redraw cycle, but marks the
// one row whose key equals the controller's sortKey.
CatalogPanelLayer *SortOverlayWidget::show(QWidget *button, QWidget *, OrganizationProductsController *controller,
                                           std::function<void()> onClose)
{
    if (!button || !controller || !button->isVisible())
        return nullptr;
    const QPointF at = catalogPanelPlacementFor(button, kWidth, kHeightCap).topLeft();
    auto *layer = new CatalogPanelLayer(button->window(), at, kWidth, kHeightCap, onClose);
    layer->setHeader(QStringLiteral("Sort By"));
    QPointer<OrganizationProductsController> ctl(controller);
    QPointer<CatalogPanelLayer> panel(layer);
    auto redraw = std::make_shared<std::function<void()>>();
    *redraw = [ctl, panel, redraw] {
        if (!ctl || !panel)
            return;
        panel->clearOptions();
        // The first string of each pair is compared with sortKey, passed to changeSortOrder and
        // used in the row's object name, so a change to it has to match the controller. The second
        // is only shown.
        const QList<QPair<QString, QString>> options{{QStringLiteral("name"), QStringLiteral("Name")},
                                                     {QStringLiteral("price"), QStringLiteral("Price")},
                                                     {QStringLiteral("quantity"), QStringLiteral("Quantity")},
                                                     {QStringLiteral("expiry"), QStringLiteral("Expiry Date")}};
        std::weak_ptr<std::function<void()>> again = redraw;
        for (const auto &[key, label] : options) {
            // With sortKey "price" and ascending false, the Price row is violet and bold with a ↓,
            // and the other three rows are plain and have no arrow. If no key matches, no row is
            // marked.
            const bool selected = ctl->sortKey == key;
            const QString arrow = selected ? (ctl->ascending ? QStringLiteral("↑") : QStringLiteral("↓")) : QString();
            panel->addOption(QStringLiteral("catalog_sort_") + key, {}, label, arrow,
                             selected ? QColor::fromRgba(kViolet) : ColorsManager::blackLight900(), selected, [ctl, key, again] {
                                 if (ctl)
                                     ctl->changeSortOrder(key);
                                 if (auto f = again.lock())
                                     (*f)();
                             });
        }
    };
    (*redraw)();
    // Emptying the function destroys the closure and with it the shared pointer it captured.
    // Without this the two would keep each other alive after the panel is gone.
    QObject::connect(layer, &QObject::destroyed, [redraw]() mutable { *redraw = nullptr; });
    return layer;
}

// ---- print -------------------------------------------------------------------------------------

QToolButton *PrintOverlayWidget::buildButton(QWidget *context, std::function<void()> onTap)
{
    QToolButton *button = titleButton(context, QStringLiteral("catalog_print_button"), QStringLiteral("🖨"),
                                      tx(u"طباعة", u"Print", u"Yazdır"), std::move(onTap));
    const QColor blue = QColor::fromRgba(0xFF0277BF);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 8px; padding: 4px 10px; }")
                              .arg(catalogTint(blue), catalogTint(blue, 0.10)));
    return button;
}

// Needs no controller and no redraw, because its rows show no state that a tap could change. Each
// row reports its value, "pdf", "excel" or "print", through onChoice.
CatalogPanelLayer *PrintOverlayWidget::show(QWidget *button, QWidget *, std::function<void()> onClose,
                                            std::function<void(const QString &)> onChoice)
{
    if (!button || !button->isVisible())
        return nullptr;
    const QPointF at = catalogPanelPlacementFor(button, kWidth, kHeightCap).topLeft();
    auto *layer = new CatalogPanelLayer(button->window(), at, kWidth, kHeightCap, onClose);
    layer->setHeader(QStringLiteral("Print & Export"));
    struct Option {
        QString value, lead, label;
        quint32 color;
    };
    const QList<Option> options{
        {QStringLiteral("pdf"), QStringLiteral("📄"), tx(u"ملف PDF", u"PDF File", u"PDF Dosyası"), kRed},
        {QStringLiteral("excel"), QStringLiteral("▦"), tx(u"ملف Excel", u"Excel File", u"Excel Dosyası"), 0xFF07BD74},
        {QStringLiteral("print"), QStringLiteral("🖨"), tx(u"طباعة", u"Print", u"Yazdır"), kViolet},
    };
    for (const Option &o : options) {
        // Copied because the row's closure runs long after the local list of options has gone.
        const QString value = o.value;
        layer->addOption(QStringLiteral("catalog_print_") + o.value, o.lead, o.label, {}, ColorsManager::blackLight900(), false,
                         [onClose, onChoice, value] {
                             // Close first, then act.
                             if (onClose)
                                 onClose();
                             if (onChoice)
                                 onChoice(value);
                         });
    }
    return layer;
}

// ---- active filter chips -----------------------------------------------------------------------

_ActiveFilterChips::_ActiveFilterChips(OrganizationProductsController *controller, int sidePadding, QWidget *parent) : QWidget(parent)
{
    // The chips are a snapshot: the flags are read here once, and no signal is connected to follow
    // them. After a filter changes, a new widget has to be built to show it.
    setObjectName(QStringLiteral("catalog_active_chips"));
    struct _ActiveFilter {
        QString objectName, label;
        quint32 color;
        QString key;
    };
    QList<_ActiveFilter> filters;
    // The order of these tests is the order of the chips. A null controller leaves the list empty,
    // the same as having no filter on.
    if (controller && controller->lowStockFilter)
        filters << _ActiveFilter{QStringLiteral("chip_low_stock"), catalogArEn(u"مخزون منخفض", u"Low Stock"), kOrange, QStringLiteral("lowStock")};
    if (controller && controller->expiringSoonFilter)
        filters << _ActiveFilter{QStringLiteral("chip_expiring_soon"), catalogArEn(u"تنتهي قريباً", u"Expiring Soon"), kViolet,
                           QStringLiteral("expiringSoon")};
    if (controller && controller->outOfStockFilter)
        filters << _ActiveFilter{QStringLiteral("chip_out_of_stock"), catalogArEn(u"نفذ من المخزون", u"Out of Stock"), kRed, QStringLiteral("outOfStock")};
    auto *row = new QHBoxLayout(this);
    if (filters.isEmpty()) {
        // Margins and height are both set to zero and the widget is hidden, so that no gap remains
        // where the chips would be.
        row->setContentsMargins(0, 0, 0, 0);
        setFixedHeight(0);
        hide();
        return;
    }
    row->setContentsMargins(sidePadding, 10, sidePadding, 0);
    row->setSpacing(8);
    // A chip can be clicked after the controller has been destroyed; the guarded pointer is then
    // null and the click does nothing.
    QPointer<OrganizationProductsController> ctl(controller);
    for (const _ActiveFilter &filter : filters) {
        const QColor color = QColor::fromRgba(filter.color);
        auto *chip = new QToolButton(this);
        chip->setObjectName(filter.objectName);
        chip->setText(filter.label + QStringLiteral("  ✕"));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 12px; padding: 4px 10px; "
                                           "font-size: 12px; font-weight: bold; }")
                                .arg(catalogTint(color), catalogTint(color, 0.12)));
        const QString key = filter.key;
        // A chip exists only for a filter that was on, so toggling its key is meant as removal.
        // The handler leaves the chip itself in place.
        connect(chip, &QToolButton::clicked, this, [ctl, key] {
            if (ctl)
                ctl->toggleFilter(key);
        });
        row->addWidget(chip);
    }
    // With one filter on, its own chip already clears everything. With two, for example low stock
    // and out of stock, the row holds two chips and this button.
    if (filters.size() >= 2) {
        auto *clear = new QToolButton(this);
        clear->setObjectName(QStringLiteral("chip_clear_all"));
        clear->setText(tx(u"مسح الكل", u"Clear All", u"Tümünü temizle"));
        clear->setCursor(Qt::PointingHandCursor);
        clear->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; border: 1px solid %2; border-radius: 12px; "
                                            "padding: 4px 10px; font-size: 12px; font-weight: 600; }")
                                 .arg(catalogTint(ColorsManager::grayLight400()), catalogTint(ColorsManager::grayLight300())));
        connect(clear, &QToolButton::clicked, this, [ctl] {
            if (ctl)
                ctl->clearFilters();
        });
        row->addWidget(clear);
    }
    // The stretch takes up the spare width, so the chips stay together at the start of the row
    // instead of spreading across it.
    row->addStretch();
}
