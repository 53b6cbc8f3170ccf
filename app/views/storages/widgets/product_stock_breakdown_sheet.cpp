/*
 * Builds the panel that shows a product's stock per storage and fills it from one query. The
 * constructor lays out the header, the scrolling results area and the close bar, then shows a
 * loading indicator and starts load, provided that an organization is found. load ends in
 * showResults or in a centred error text. Loading, message and list all go through showWidget,
 * which replaces what the results area held, so that area has to exist before the first of them.
 * The free functions build the icons, badges, chips and rows that showResults puts together.
 */
#include "views/storages/widgets/product_stock_breakdown_sheet.h"

#include "bindings/registry.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/clock.h"
#include "core/utils/quantity_formatter.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/clamped_label.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/tinted_label.h"
#include "services/auth/auth_service.h"
#include "services/storages/storages_service.h"
#include "views/sync/first_sync_gate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// fromRgba reads the number as AARRGGBB, so the leading FF makes the colour opaque.
const QColor kRed = QColor::fromRgba(0xFFF75555);
const QColor kMainGold = QColor::fromRgba(0xFFB07900);

// The parent may be null, as in centeredText; the label then gets its parent when it is placed.
QLabel *styledLabel(const QString &text, const TextStyle &style, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    style.applyTo(label);
    return label;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(QStringLiteral("stock_breakdown_divider"));
    return line;
}

// An icon on a rounded tinted tile.
TintedLabel *iconTile(const QString &icon, int side, int radius, int iconSize, QColor tile, QColor iconColor, QWidget *parent)
{
    auto *w = new TintedLabel(QString(), tile, radius, parent);
    w->setPixmap(ImageHelper::appSvgImage(icon, iconColor, iconSize, iconSize));
    w->setFixedSize(side, side);
    // The pixmap no longer tells which icon and colour it was drawn from, so both are kept as
    // properties.
    w->setProperty("iconName", icon);
    w->setProperty("iconColor", iconColor);
    return w;
}

// A text on a box with rounded corners (the storage badges).
TintedLabel *pillBadge(const QString &text, QColor background, QColor color, const QString &name, QWidget *parent)
{
    auto *badge = new TintedLabel(text, background, 8, parent);
    badge->setObjectName(name);
    TextStyle{color, 10.5, 700}.applyTo(badge);
    badge->setContentsMargins(8, 2, 8, 2);
    return badge;
}

// The reconciliation warning: red on the red tint with a half-red border.
class ReconcileBanner : public QWidget {
public:
    ReconcileBanner(const QString &message, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("stock_breakdown_banner"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(8);
        // Aligned to the top so that the icon stays beside the first line when the message wraps.
        row->addWidget(ImageHelper::appSvgLabel(QStringLiteral("warning-2"), kRed, 18, this), 0, Qt::AlignTop);
        auto *text = styledLabel(message, TextStyle{kRed, 12, 600}, QStringLiteral("stock_breakdown_banner_text"), this);
        text->setWordWrap(true);
        row->addWidget(text, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BoxDecoration d;
        d.color = ColorsManager::redTint();
        d.borderRadius = BorderRadiusDirectional::all(10);
        d.borderColor = withOpacity(kRed, 0.5);
        d.borderWidth = 1;
        // The half-pixel inset leaves room for the 1-pixel border: a widget 100 wide gets a
        // rectangle from 0.5 to 99.5, and a stroke centred on that edge stays within 0 to 100
        // instead of being cut in half.
        d.paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// These texts are functions rather than constants, so tx runs each time a panel is built and not
// once at program start.
QString mainText() { return tx(u"رئيسي", u"Main", u"Main"); }
QString inactiveText() { return tx(u"غير مفعّل", u"inactive", u"inactive"); }
QString closeText() { return tx(u"إغلاق", u"Close", u"Close"); }

// The shape tells main from other storages, while the colour tells active from inactive first. An
// inactive main storage therefore keeps its star but shows it in grey, not gold.
QWidget *storageIcon(bool isMain, bool isActive, QWidget *parent)
{
    const QString icon = isMain ? QStringLiteral("star") : QStringLiteral("box");
    QColor tile, color;
    if (!isActive) {
        tile = withOpacity(ColorsManager::grayLight300(), 0.4);
        color = ColorsManager::grayLight400();
    } else if (isMain) {
        tile = ColorsManager::yellowTint();
        color = kMainGold;
    } else {
        tile = withOpacity(ColorsManager::brandBlue(), 0.1);
        color = ColorsManager::brandBlue();
    }
    auto *w = iconTile(icon, 38, 10, 20, tile, color, parent);
    w->setObjectName(QStringLiteral("storage_icon"));
    return w;
}

QWidget *expiryChip(const QDateTime &expiry, QWidget *parent)
{
    // Red covers expiries that are already past as well, because their days left are zero or
    // negative and so below the limit of 90. With 90 days and 23 hours left the count is 90 and
    // the chip is red; with 91 full days it is grey.
    const QColor color = ProductStockBreakdownSheet::expiryIsNear(expiry) ? kRed : ColorsManager::grayLight400();
    auto *chip = new QWidget(parent);
    chip->setObjectName(QStringLiteral("storage_expiry"));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(ImageHelper::appSvgLabel(QStringLiteral("calendar"), color, 12, chip));
    const QDate d = expiry.date();
    // Padded by hand to a fixed year-month-day form that does not follow the locale: 5 March 2026
    // reads 2026-03-05.
    const QString text = QStringLiteral("%1-%2-%3")
                             .arg(d.year(), 4, 10, QLatin1Char('0'))
                             .arg(d.month(), 2, 10, QLatin1Char('0'))
                             .arg(d.day(), 2, 10, QLatin1Char('0'));
    row->addWidget(styledLabel(text, TextStyle{color, 10.5, 600}, QStringLiteral("storage_expiry_text"), chip));
    return chip;
}

QWidget *storageRow(const StorageStockRow &r, int index, QWidget *parent)
{
    auto *line = new QWidget(parent);
    // The index keeps the object names of the rows apart: storage_row_0, storage_row_1 and so on.
    line->setObjectName(QStringLiteral("storage_row_") + QString::number(index));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);
    row->addWidget(storageIcon(r.isMain, r.isActive, line), 0, Qt::AlignVCenter);

    // The inner layouts start without a parent and are owned by the row once they are added to it.
    // The widgets in them are created as children of line.
    auto *middle = new QVBoxLayout;
    middle->setSpacing(2);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    auto *name = new ClampedLabel(r.storageName, 1, line);
    name->setObjectName(QStringLiteral("storage_name"));
    const TextStyle nameStyle{r.isActive ? ColorsManager::blackLight900() : ColorsManager::grayLight400(), 14, 700};
    name->setTextStyle(nameStyle);
    nameRow->addWidget(name, 0);
    if (r.isMain)
        nameRow->addWidget(pillBadge(mainText(), ColorsManager::yellowTint(), kMainGold, QStringLiteral("storage_badge_main"), line), 0,
                           Qt::AlignVCenter);
    if (!r.isActive)
        nameRow->addWidget(pillBadge(inactiveText(), withOpacity(ColorsManager::grayLight300(), 0.4), ColorsManager::grayLight400(),
                                     QStringLiteral("storage_badge_inactive"), line),
                           0, Qt::AlignVCenter);
    // The stretch takes the spare width, so the badges stay next to the name instead of spreading
    // over the row.
    nameRow->addStretch(1);
    middle->addLayout(nameRow);
    const QString caption = ProductStockBreakdownSheet::captionOf(r);
    // Without type and code no label is added, so the row holds no blank second line.
    if (!caption.isEmpty())
        middle->addWidget(styledLabel(caption, TextStyle{ColorsManager::grayLight400(), 11}, QStringLiteral("storage_caption"), line));
    row->addLayout(middle, 1);

    auto *end = new QVBoxLayout;
    end->setSpacing(2);
    auto *qty = styledLabel(formatQty(r.qty), TextStyle{ProductStockBreakdownSheet::quantityColor(r.qty), 16, 800},
                            QStringLiteral("storage_qty"), line);
    qty->setLayoutDirection(Qt::LeftToRight);  // a minus sign stays before the digits in Arabic
    end->addWidget(qty, 0, Qt::AlignTrailing);
    if (r.nearestExpiry)
        end->addWidget(expiryChip(*r.nearestExpiry, line), 0, Qt::AlignTrailing);
    row->addLayout(end);
    return line;
}

} // namespace

// The name is shown as given and not looked up; only the id is kept, for the query in load.
ProductStockBreakdownSheet::ProductStockBreakdownSheet(QString organizationProductId, QString productName, bool inSheet, QWidget *parent)
    : QWidget(parent), organizationProductId_(std::move(organizationProductId))
{
    setObjectName(QStringLiteral("ProductStockBreakdownSheet"));
    auto *outer = AppSheet::panelColumn(this, inSheet);

    // Header: the tile, the caption over the product name, the close button.
    QHBoxLayout *header = AppSheet::headerRow();
    auto *tile = iconTile(QStringLiteral("layers"), 42, 12, 22, withOpacity(ColorsManager::brandBlue(), 0.1),
                              ColorsManager::brandBlue(), this);
    tile->setObjectName(QStringLiteral("stock_breakdown_tile"));
    header->addWidget(tile, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(styledLabel(tx(u"المخزون حسب المخزن", u"Stock by storage", u"Stock by storage"),
                                  TextStyle{ColorsManager::grayLight400(), 12, 600}, QStringLiteral("stock_breakdown_caption"), this));
    auto *name = new ClampedLabel(productName, 2, this);
    name->setObjectName(QStringLiteral("stock_breakdown_product"));
    const TextStyle nameStyle{ColorsManager::blackLight900(), 15, 700};
    name->setTextStyle(nameStyle);
    titles->addWidget(name);
    header->addLayout(titles, 1);
    header->addWidget(AppSheet::closeButton(closeText(), this), 0, Qt::AlignTop);
    outer->addLayout(header);
    outer->addWidget(divider(this));

    results_ = new QWidget;
    results_->setObjectName(QStringLiteral("stock_breakdown_results"));
    resultsLayout_ = new QVBoxLayout(results_);
    resultsLayout_->setContentsMargins(20, 8, 20, 8);
    resultsLayout_->setSpacing(0);
    auto *scroll = new SheetScrollArea(results_, this);
    scroll->setObjectName(QStringLiteral("stock_breakdown_scroll"));
    // The results area is the part with a stretch factor, so it takes the height that the header
    // and the close bar leave, and these two stay in place while the rows scroll.
    outer->addWidget(scroll, 1);

    // The close bar, clear of the bottom edge.
    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 8, 20, 16);
    auto *close = new QPushButton(closeText(), bar);
    close->setObjectName(QStringLiteral("stock_breakdown_close"));
    close->setCursor(Qt::PointingHandCursor);
    // Only the font is taken from this style, which is why its colour can stay unset; the text
    // colour comes from the style sheet below.
    close->setFont(TextStyle{QColor(), 14, 700}.font());
    close->setMinimumHeight(44);
    BoxDecoration closeLook;
    closeLook.color = withOpacity(ColorsManager::grayLight300(), 0.4);
    closeLook.borderRadius = BorderRadiusDirectional::all(10);
    // HexArgb writes the alpha along with the colour, in the #AARRGGBB form that Qt style sheets
    // read.
    close->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; color: %2; }")
                             .arg(closeLook.styleSheet(), ColorsManager::blackLight900().name(QColor::HexArgb)));
    connect(close, &QPushButton::clicked, this, [this] { ModalLayer::close(this); });
    barRow->addWidget(close);
    outer->addWidget(bar);

    const std::optional<QString> organizationId = _resolveOrgId();
    // Without an organization there is nothing to query: the message stays and load is not
    // started. The header and the close bar are already in place, so the panel can still be
    // closed.
    if (!organizationId) {
        showWidget(centeredText(tx(u"لم يتم اختيار صيدلية نشطة.", u"No active pharmacy selected.", u"No active pharmacy selected.")));
        return;
    }
    auto *loading = new QWidget;
    loading->setObjectName(QStringLiteral("stock_breakdown_loading"));
    auto *l = new QVBoxLayout(loading);
    l->setContentsMargins(0, 32, 0, 32);
    l->addWidget(new CustomLoadingWidget(36, QColor(), loading), 0, Qt::AlignCenter);
    // The indicator has to be shown before load is called. A QCoro task starts running at once,
    // and if it finished without suspending, a later call here would cover the result with the
    // indicator.
    showWidget(loading);
    // The callback is empty because load shows its own outcome, errors included.
    QCoro::connect(load(*organizationId), this, [] {});
}

// Each link from the registry over the role and its organization to the id may be absent, and an
// empty id counts as absent too. Every such gap gives no value, which the constructor turns into
// its message.
std::optional<QString> ProductStockBreakdownSheet::_resolveOrgId()
{
    if (!Registry::hasInstance())
        return std::nullopt;
    std::optional<Roles> role;
    try {
        role = Registry::instance().get<AuthService>().getCurrentRole();
    } catch (const std::exception &) {
        // An unreadable role counts as no role.
    }
    if (!role || !role->organization || !role->organization->id || role->organization->id->isEmpty())
        return std::nullopt;
    return role->organization->id;
}

// An expiry 36 hours ahead gives 1, one 12 hours past gives 0 and one 36 hours past gives -1. A
// result of 0 thus covers almost a day on both sides of now.
qint64 ProductStockBreakdownSheet::daysLeft(const QDateTime &expiry)
{
    // Integer division truncates toward zero, as the days left are counted.
    return Clock::now().msecsTo(expiry) / (qint64(24) * 60 * 60 * 1000);
}

// The separator appears only between two parts: type "Cold" and code "A1" give "Cold • A1", the
// code alone gives "A1", and neither gives an empty string.
QString ProductStockBreakdownSheet::captionOf(const StorageStockRow &row)
{
    QStringList parts;
    for (const std::optional<QString> &part : {row.type, row.code})
        if (part && !part->isEmpty())
            parts << *part;
    return parts.join(QStringLiteral(" • "));
}

QColor ProductStockBreakdownSheet::quantityColor(double quantity)
{
    if (quantity < 0)
        return kRed;
    return quantity != 0 ? ColorsManager::blackLight900() : ColorsManager::grayLight400();
}

// The organization id is taken by value because the constructor's own copy is gone once the
// coroutine resumes. The product id is a member, but it is read before the first suspension, while
// the sheet still exists.
QCoro::Task<void> ProductStockBreakdownSheet::load(QString organizationId)
{
    QPointer<ProductStockBreakdownSheet> self(this);
    QList<StorageStockRow> rows;
    QString error;
    try {
        // The registry lookup stands inside the try as well, so an exception from it ends as an
        // error text just like one from the query.
        rows = co_await Registry::instance().get<StoragesService>().getProductStockBreakdown(organizationId, organizationProductId_);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("Unknown error");
    }
    // A sheet closed before the answer changes nothing.
    if (!self)
        co_return;
    if (!error.isEmpty())
        showWidget(centeredText(error));
    else
        showResults(rows);
}

// Returns a label without a parent; the caller hands it on to showWidget or to the sync gate, as
// the content of the results area.
QWidget *ProductStockBreakdownSheet::centeredText(const QString &text)
{
    auto *label = styledLabel(text, TextStyle{ColorsManager::grayLight400(), 13}, QStringLiteral("stock_breakdown_message"), nullptr);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(0, 36, 0, 36);
    return label;
}

// Takes over a widget without a parent and makes it the only content of the results area. Do not
// keep pointers to earlier content, since it is scheduled for deletion here.
void ProductStockBreakdownSheet::showWidget(QWidget *content)
{
    // takeAt hands over the layout item but not the widget in it, so the two are freed separately.
    // The stretch from the previous call is an item without a widget. deleteLater lets the old
    // widget live until control is back in the event loop.
    while (QLayoutItem *item = resultsLayout_->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    content->setParent(results_);
    resultsLayout_->addWidget(content);
    // Keeps short content at the top. It is added on each call because the loop above removed the
    // last one too.
    resultsLayout_->addStretch(1);
}

void ProductStockBreakdownSheet::showResults(const QList<StorageStockRow> &rows)
{
    if (rows.isEmpty()) {
        // Until the first download has settled a compact sync line stands in for the empty text.
        auto *gate = new FirstSyncGate(
            centeredText(tx(u"لا توجد حركات مخزون لهذا الصنف بعد.", u"No stock movements yet for this product.",
                            u"No stock movements yet for this product.")),
            true, true);
        gate->setObjectName(QStringLiteral("stock_breakdown_gate"));
        showWidget(gate);
        return;
    }
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("stock_breakdown_list"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    double total = 0.0;
    bool negative = false;
    // The sums need their own pass before the rows are built, because the banner stands above
    // them. Negativity is tracked per storage and not read from the total: quantities 5 and -2 add
    // up to 3, yet the banner must appear.
    for (const StorageStockRow &r : rows) {
        total += r.qty;
        negative = negative || r.qty < 0;
    }
    if (negative) {
        column->addWidget(new ReconcileBanner(tx(u"رصيد سالب — يلزم التسوية", u"Negative balance — reconciliation needed",
                                                 u"Negative balance — reconciliation needed"),
                                              list));
        column->addSpacing(12);
    }
    // Rows keep the order in which the service returned them; nothing is sorted here.
    for (int i = 0; i < rows.size(); ++i)
        column->addWidget(storageRow(rows.at(i), i, list));
    column->addSpacing(8);
    column->addWidget(divider(list));
    column->addSpacing(8);
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(styledLabel(tx(u"المجموع", u"Total", u"Toplam"), TextStyle{ColorsManager::blackLight900(), 14, 700},
                                    QStringLiteral("stock_breakdown_total_label"), list));
    totalRow->addStretch(1);
    // Unlike the quantity of a single storage, a total of zero stays dark and is not greyed; only
    // a total below zero turns red.
    auto *totalValue = styledLabel(formatQty(total), TextStyle{total < 0 ? kRed : ColorsManager::blackLight900(), 18, 900},
                                   QStringLiteral("stock_breakdown_total"), list);
    totalValue->setLayoutDirection(Qt::LeftToRight);
    totalRow->addWidget(totalValue);
    column->addLayout(totalRow);
    showWidget(list);
}

// The id and the name are moved into the builder, so it does not depend on the arguments of this
// call, which end when show returns. The lambda is not mutable, so each panel it creates gets its
// own copies and the captured strings stay intact for another call. The builder receives inSheet
// from AppSheet and passes it on, which lets one panel class serve both forms.
void ProductStockBreakdownSheet::show(QWidget *context, QString organizationProductId, QString productName)
{
    AppSheet::Options options;
    options.backgroundColor = ColorsManager::white();
    options.maxWidth = 560;
    options.maxHeight = 640;
    options.draggable = DraggableSheetSizes{0.55, 0.4, 0.92};
    AppSheet::open(
        context,
        AppSheet::SheetBuilder([id = std::move(organizationProductId), name = std::move(productName)](bool inSheet) -> QWidget * {
            return new ProductStockBreakdownSheet(id, name, inSheet);
        }),
        std::move(options));
}
