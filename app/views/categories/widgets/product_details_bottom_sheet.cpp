/*
 * Shows one product's stock, pricing, details, codes and expiry in a modal sheet that fills itself
 * in steps. The constructor builds the fixed header and the scroll area, calls render() with what
 * the product already holds, then starts three detached loads for lookup names, cost and codes. A
 * load that brings something new stores it in members and calls render() again, which empties
 * body_ and rebuilds every section. The loads may outlive the sheet, so each holds a QPointer to
 * it and checks that before touching a member after a wait. Editing and the cost history are
 * handed over to a callback and to CostProvenanceSheet.
 */
#include "views/categories/widgets/product_details_bottom_sheet.h"

#include "core/helper/currency_helper.h"
#include "core/helper/image_helper.h"
#include "core/helper/localization_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/clock.h"
#include "core/utils/decimal_text.h"
#include "core/utils/detach.h"
#include "core/utils/display_cost.h"
#include "core/utils/gtin_helper.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/responsive.h"
#include "core/utils/row_values.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/modal_layer.h"
#include "models/products/product_model.h"
#include "services/organization_products/organization_products_service.h"
#include "views/categories/widgets/cost_provenance_sheet.h"
#include "views/categories/widgets/sheet_parts.h"
#include "core/widgets/label_sides.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

using SheetParts::label;

namespace {

const QColor kRed = QColor::fromRgba(0xFFF75555);
const QColor kOrange = QColor::fromRgba(0xFFFF5C00);
const QColor kGreen = QColor::fromRgba(0xFF07BD74);

// English and Arabic only: the Turkish interface shows the Arabic text.
QString arEn(QStringView ar, QStringView en) { return tx(ar, en, ar); }

// A row that answers a click.
class TapRow : public QWidget {
public:
    // The callback may be empty: row() builds every line as a TapRow, and those without an action
    // keep the normal cursor and ignore clicks.
    explicit TapRow(std::function<void()> onTap, QWidget *parent = nullptr) : QWidget(parent), onTap_(std::move(onTap))
    {
        if (onTap_)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Acts only on a left release inside the row. The callback is the last thing the handler
        // does, so no member of the row is used after it.
        if (onTap_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

} // namespace

// Returns at once while the sheet stays open. The layout kind is settled here from context and
// passed on, as the sheet itself is built without a parent.
void ProductDetailsBottomSheet::show(QWidget *context, const OrganizationProduct &product, std::function<void()> onEdit)
{
    const bool desktop = Responsive::isDesktop(context);
    // Watched through a QPointer because the builder lambda uses it later; if the window is gone
    // by then, or context was null, the fixed height is simply not set.
    QPointer<QWidget> window = context ? context->window() : nullptr;
    auto shown = AppSheet::show(
        context,
        [product, onEdit, desktop, window]() -> QWidget * {
            auto *sheet = new ProductDetailsBottomSheet(product, onEdit, desktop);
            // Away from desktop the sheet takes 85 percent of the window height, so a window 800
            // pixels high gives 680.
            if (!desktop && window)
                sheet->setFixedHeight(int(window->height() * 0.85));
            return sheet;
        },
        std::nullopt, 600, 700, 24);
    // The sheet's result is not needed, so the handler is empty. Without a context the application
    // object serves as receiver, since the connection needs one.
    QCoro::connect(std::move(shown), context ? static_cast<QObject *>(context) : QCoreApplication::instance(), [](QVariant) {});
}

ProductDetailsBottomSheet::ProductDetailsBottomSheet(OrganizationProduct product, std::function<void()> onEdit, bool desktop,
                                                     QWidget *parent)
    : QWidget(parent), product_(std::move(product)), onEdit_(std::move(onEdit)), desktop_(desktop)
{
    setObjectName(QStringLiteral("product_details_sheet"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 8, 16, 16);
    col->setSpacing(10);
    col->addWidget(AppSheet::dragHandle(this), 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    QLabel *name = label(product_.name, QStringLiteral("pds_name"), ColorsManager::blackLight900(), QFont::Bold, 18, this);
    // Room for two lines of the bold name plus 4 pixels; the metrics are those of the font label()
    // has just set.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
    names->addWidget(name);
    if (product_.activeIngredientId && !product_.activeIngredientId->isEmpty())
        names->addWidget(label(*product_.activeIngredientId, QStringLiteral("pds_ingredient"), ColorsManager::grayLight400(), -1, 13, this));
    header->addLayout(names, 1);
    // Without an edit callback there is no button, so the click handler below can call its copy
    // without testing it.
    if (onEdit_) {
        auto *edit = new QPushButton(QStringLiteral("✎"), this);
        edit->setObjectName(QStringLiteral("pds_edit"));
        edit->setFlat(true);
        edit->setFixedSize(32, 32);
        edit->setToolTip(tx(u"تعديل", u"Edit", u"Düzenle"));
        connect(edit, &QPushButton::clicked, this, [this] {
            // The callback is copied to a local first, because closing can destroy the sheet
            // together with onEdit_. After close() nothing of this is used, only the copy.
            const std::function<void()> onEdit = onEdit_;
            ModalLayer::close(this);
            onEdit();
        });
        header->addWidget(edit, 0, Qt::AlignTop);
    }
    header->addWidget(SheetParts::closeButton(QStringLiteral("pds_close"), [this] { ModalLayer::close(this); }, this), 0, Qt::AlignTop);
    col->addLayout(header);

    auto *content = new QWidget;
    // body_ is the layout render() clears and refills. Header and scroll area lie outside it, so
    // they survive each rebuild.
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(12);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("pds_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of content, which was created without a parent.
    scroll->setWidget(content);
    scroll->setMinimumHeight(400);
    col->addWidget(scroll, 1);

    // Draws the product's own fields before any request is answered. It has to follow the creation
    // of body_, and so do the loads: a QCoro task runs at once up to its first real wait, so one
    // that does not have to wait would call render() from inside this constructor.
    render();
    startDetached(_resolveLookupNames(), this);
    startDetached(_loadAvgCost(), this);
    startDetached(_loadCodes(), this);
}

// Gives the word and the colour together, so the status row cannot mix them up. Unknown and empty
// values end in grey. The wording is separate from catalogStatusText and differs from it in
// places, as in the Turkish for "expired".
std::pair<QString, QColor> ProductDetailsBottomSheet::statusLook(const QString &s)
{
    if (s == QLatin1String("expired"))
        return {tx(u"منتهي الصلاحية", u"Expired", u"Süresi dolmuş"), kRed};
    if (s == QLatin1String("out_of_stock"))
        return {arEn(u"نفد من المخزون", u"Out of Stock"), kRed};
    if (s == QLatin1String("low_stock"))
        return {arEn(u"مخزون منخفض", u"Low Stock"), kOrange};
    if (s == QLatin1String("expiring_soon"))
        return {arEn(u"قريب الانتهاء", u"Expiring Soon"), kOrange};
    if (s == QLatin1String("in_stock"))
        return {arEn(u"متوفر", u"In Stock"), kGreen};
    return {arEn(u"غير معروف", u"Unknown"), ColorsManager::grayLight500()};
}

// Fetches readable names for the group and dosage form ids. If the request throws, names stays
// empty, nothing is redrawn and the rows go on showing the ids.
QCoro::Task<void> ProductDetailsBottomSheet::_resolveLookupNames()
{
    QPointer<ProductDetailsBottomSheet> self(this);
    const QString groupId = product_.groupId.value_or(QString());
    const QString dosageFormId = product_.dosageFormId.value_or(QString());
    // With neither id there is nothing to ask, yet the load still counts as finished, so
    // finishedLoads_ rises on this path too.
    if (groupId.isEmpty() && dosageFormId.isEmpty()) {
        ++finishedLoads_;
        co_return;
    }
    std::optional<std::pair<std::optional<QString>, std::optional<QString>>> names;
    try {
        names = co_await SheetParts::productsService().lookupNames(groupId, dosageFormId);
    } catch (...) {
    }
    // The sheet may have been closed during the wait; from here on a member may be touched only
    // while self is still set.
    if (!self)
        co_return;
    ++finishedLoads_;
    if (names) {
        groupName_ = names->first;
        dosageFormName_ = names->second;
        render();
    }
}

// Works out displayedCost_ in up to two requests, and runs again when openCostProvenance() reports
// back. finishedLoads_ rises on that rerun as well, so the counter can pass the three loads
// started by the constructor.
QCoro::Task<void> ProductDetailsBottomSheet::_loadAvgCost()
{
    QPointer<ProductDetailsBottomSheet> self(this);
    // A copy in the coroutine's own frame, so the fields can be read after a wait without going
    // through the sheet.
    const OrganizationProduct p = product_;
    // The average is asked for the quantity on hand; an unknown quantity is passed as 0.
    const std::optional<double> average =
        co_await SheetParts::productsService().getCurrentStockAvgCost(p.organizationId, p.productId, p.quantity.value_or(0));
    if (!self)
        co_return;
    // Order of preference: the average just fetched, then the stored average, the cost price and
    // the last purchase cost.
    std::optional<double> cost = firstPositiveCost({average, p.avgCostPrice, p.costPrice, p.lastPurchaseCost});
    if (!cost) {
        // Only when none of the four serves does a second request go out for the last known unit
        // cost. It is another wait, so self has to be checked again.
        cost = co_await SheetParts::productsService().getLastKnownUnitCost(p.organizationId, p.productId);
        if (!self)
            co_return;
    }
    // Zero and negative amounts become empty, so a last known cost of 0 hides the row instead of
    // showing a zero price. On a rerun this also clears an amount shown earlier.
    displayedCost_ = cost && *cost > 0 ? cost : std::nullopt;
    ++finishedLoads_;
    render();
}

// Loads the product's linked identifiers and alternative barcodes in one request and turns the raw
// rows into the two lists that render() reads.
QCoro::Task<void> ProductDetailsBottomSheet::_loadCodes()
{
    QPointer<ProductDetailsBottomSheet> self(this);
    std::optional<ProductCodeRows> codes;
    try {
        codes = co_await SheetParts::productsService().productCodes(product_.productId);
    } catch (...) {
    }
    if (!self)
        co_return;
    ++finishedLoads_;
    // A failed request counts as finished but leaves both lists as they were, so there is nothing
    // to redraw.
    if (!codes)
        co_return;
    QList<_LinkedGtin> gtins;
    for (const QVariantMap &r : codes->identifiers) {
        const QString value = RowValues::toText(r.value(QStringLiteral("value")));
        // Other identifier types and rows without a value are passed over, so each stored entry
        // has a code that can be copied.
        if (RowValues::toText(r.value(QStringLiteral("type"))) != QLatin1String("gtin") || value.isEmpty())
            continue;
        // The note is trimmed here, so a note of spaces becomes empty and adds no stray separator
        // to the caption in render().
        gtins.append({value, RowValues::toText(r.value(QStringLiteral("packaging_note"))).trimmed(),
                      RowValues::toInt(r.value(QStringLiteral("is_primary"))) == 1});
    }
    QStringList alternatives;
    // No decodable list is treated as an empty one. Blank entries are dropped, but a kept code is
    // stored with its surrounding spaces, as trimming serves only the test.
    for (const QString &code : decodeAlternativeBarcodes(codes->alternativeBarcodes).value_or(QStringList()))
        if (!code.trimmed().isEmpty())
            alternatives.append(code);
    // Both lists are filled locally and then replace the members whole, so nothing from an earlier
    // state is left mixed in.
    linkedGtins_ = gtins;
    alternativeBarcodes_ = alternatives;
    render();
}

// Adds the card to body_ straight away, so the order of calls in render() is the order on screen.
// The caller gets the card back to hang its rows on.
QWidget *ProductDetailsBottomSheet::section(const QString &objectName, const QString &glyph, const QString &title)
{
    QFrame *card = SheetParts::card(objectName, ColorsManager::white(), ColorsManager::grayLight300());
    auto *bar = new QHBoxLayout;
    bar->addWidget(label(glyph, QString(), ColorsManager::brandBlue(), -1, 16, card));
    bar->addWidget(label(title, objectName + QStringLiteral("_title"), ColorsManager::blackLight900(), QFont::Bold, 15, card), 1);
    // The cast takes for granted that SheetParts::card gives the card a QVBoxLayout; with another
    // layout type there it would be invalid.
    static_cast<QVBoxLayout *>(card->layout())->addLayout(bar);
    body_->addWidget(card);
    return card;
}

// The bare objectName goes to the value label, the part most worth finding; line, caption and
// trailing mark add "_row", "_label" and "_trailing". An empty onTap makes a plain row.
void ProductDetailsBottomSheet::row(QWidget *section, const QString &objectName, const QString &caption, const QString &value,
                                    QColor color, bool bold, const QString &trailing, std::function<void()> onTap)
{
    auto *line = new TapRow(std::move(onTap), section);
    line->setObjectName(objectName + QStringLiteral("_row"));
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(0, 2, 0, 2);
    h->addWidget(label(caption, objectName + QStringLiteral("_label"), ColorsManager::grayLight400(), -1, 13, line), 2);
    // An invalid QColor, the result of QColor(), stands for the default text colour. Caption and
    // value share the width 2 to 3.
    QLabel *v = label(value, objectName, color.isValid() ? color : ColorsManager::blackLight900(),
                      bold ? QFont::Bold : QFont::Normal, 13, line);
    alignBySides(v, Qt::AlignTrailing | Qt::AlignVCenter);
    h->addWidget(v, 3);
    if (!trailing.isEmpty())
        h->addWidget(label(trailing, objectName + QStringLiteral("_trailing"), ColorsManager::brandBlue(), -1, 14, line));
    section->layout()->addWidget(line);
}

// Here objectName belongs to the whole line, while the parts have the same fixed names in every
// line. Several lines may share a name too, as the GTIN rows do, so a part has to be looked up
// within its own line.
void ProductDetailsBottomSheet::copyRow(QWidget *section, const QString &objectName, const QString &caption, const QString &value)
{
    auto *line = new QWidget(section);
    line->setObjectName(objectName);
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(0, 2, 0, 2);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(label(caption, QStringLiteral("code_label"), ColorsManager::grayLight400(), -1, 12, line));
    texts->addWidget(label(value, QStringLiteral("code_value"), ColorsManager::blackLight900(), QFont::DemiBold, 14, line));
    h->addLayout(texts, 1);
    auto *button = new QPushButton(QStringLiteral("⧉"), line);
    button->setObjectName(QStringLiteral("code_copy"));
    button->setFlat(true);
    button->setFixedSize(32, 32);
    // Caption and text are captured by value, because the lists they come from can be replaced by
    // a later load.
    connect(button, &QPushButton::clicked, this, [this, caption, value] { copy(caption, value); });
    h->addWidget(button);
    section->layout()->addWidget(line);
}

void ProductDetailsBottomSheet::copy(const QString &caption, const QString &value)
{
    QApplication::clipboard()->setText(value);
    // The caption opens the message, so copying the barcode reads "Barcode copied to clipboard" in
    // English.
    startDetached(AppSnackBar::info(arEn(u"تم النسخ", u"Copied"), caption + QLatin1Char(' ') + arEn(u"تم نسخه إلى الحافظة", u"copied to clipboard"),
                                    this),
                  this);
}

// Called on every render, so the picture widget is made anew each time. It has no parent until
// render() puts it into body_.
QWidget *ProductDetailsBottomSheet::picture()
{
    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("pds_picture"));
    tile->setFixedSize(120, 120);
    auto *l = new QVBoxLayout(tile);
    l->setContentsMargins(0, 0, 0, 0);
    const QString image = product_.image.value_or(QString()).trimmed();
    if (!image.isEmpty()) {
        QLabel *img = ImageHelper::appCacheImage(QUrl(image), Qt::KeepAspectRatioByExpanding, 120, 120, false, tile);
        img->setObjectName(QStringLiteral("pds_image"));
        l->addWidget(img);
    } else {
        auto *logo = new QLabel(tile);
        logo->setObjectName(QStringLiteral("pds_placeholder"));
        logo->setAlignment(Qt::AlignCenter);
        // Scaled to fit 96 by 96 with its proportions kept, which leaves at least 12 pixels free
        // on each side of the 120 pixel tile.
        logo->setPixmap(QPixmap(QStringLiteral(":/assets/images/kavelo_logo.png"))
                            .scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        l->addWidget(logo);
    }
    return tile;
}

// The callback may come after this sheet has closed, so it holds the QPointer and not a bare this.
// It reruns only the cost load, as names and codes do not depend on it.
void ProductDetailsBottomSheet::openCostProvenance()
{
    QPointer<ProductDetailsBottomSheet> self(this);
    startDetached(CostProvenanceSheet::show(this, product_.organizationId, product_.productId, product_.name,
                                            product_.quantity.value_or(0),
                                            [self] {
                                                if (self)
                                                    startDetached(self->_loadAvgCost(), self);
                                            }),
                  this);
}

// Rebuilds the whole body from product_ and whatever the loads have stored so far. It runs at
// construction and after loads, in no fixed order, so each section has to cope with data that has
// not arrived. Pointers to rows must not be kept across calls.
void ProductDetailsBottomSheet::render()
{
    // Without clearing first, each finished load would add a second copy of all sections below the
    // first.
    clearLayout(body_);
    const OrganizationProduct &p = product_;
    body_->addWidget(picture(), 0, Qt::AlignHCenter);

    // Stock
    QWidget *stock = section(QStringLiteral("pds_stock"), QStringLiteral("▣"), arEn(u"معلومات المخزون", u"Stock Information"));
    const double qty = p.quantity.value_or(0);
    // Nothing in stock is red, below the reorder limit orange, otherwise green; without a limit
    // any positive quantity is green. With a limit of 10, a quantity of 9.5 is orange and exactly
    // 10 is green. Writing the test as !(qty > 0) puts a NaN with the empty stock.
    const QColor qtyColor = !(qty > 0) ? kRed : !p.reorderLimit ? kGreen : qty < double(*p.reorderLimit) ? kOrange : kGreen;
    row(stock, QStringLiteral("pds_quantity"), arEn(u"الكمية الحالية", u"Current Quantity"), formatQty(p.quantity), qtyColor, true);
    if (p.reorderLimit)
        row(stock, QStringLiteral("pds_reorder"), tx(u"حد إعادة الطلب", u"Reorder Limit", u"Yeniden sipariş sınırı"),
            QString::number(*p.reorderLimit));
    const auto [statusText, statusColor] = statusLook(p.stockStatus());
    row(stock, QStringLiteral("pds_status"), tx(u"الحالة", u"Status", u"Durum"), statusText, statusColor, true);

    // Pricing
    QWidget *pricing = section(QStringLiteral("pds_pricing"), QStringLiteral("💳"), arEn(u"التسعير", u"Pricing"));
    // A positive cost price on the product wins, otherwise the loaded cost stands in. With a cost
    // price of 0 and a loaded cost of 12.5 both rows read 12.5; before the load ends neither is
    // shown.
    const std::optional<double> costShown = p.costPrice && *p.costPrice > 0 ? p.costPrice : displayedCost_;
    if (costShown && *costShown > 0)
        row(pricing, QStringLiteral("pds_cost_price"), tx(u"سعر التكلفة", u"Cost Price", u"Maliyet fiyatı"),
            CurrencyHelper::formatAmount(*costShown), ColorsManager::brandBlue());
    // The one row with an action: the trailing sign hints at it and a click opens where the cost
    // comes from.
    if (displayedCost_ && *displayedCost_ > 0)
        row(pricing, QStringLiteral("pds_average_cost"), tx(u"متوسط التكلفة", u"Average cost", u"Ortalama maliyet"),
            CurrencyHelper::formatAmount(*displayedCost_), ColorsManager::brandBlue(), false, QStringLiteral("ⓘ"),
            [this] { openCostProvenance(); });
    // Tests presence only, unlike the costs above, so a sell price of 0 is shown.
    if (p.sellPrice)
        row(pricing, QStringLiteral("pds_sell_price"), tx(u"سعر البيع", u"Sell Price", u"Satış fiyatı"),
            CurrencyHelper::formatAmount(*p.sellPrice), kGreen);
    // One decimal is kept, so 33.333 reads 33.3%. A product that yields no margin gets no row.
    if (const std::optional<double> margin = p.profitMargin())
        row(pricing, QStringLiteral("pds_margin"), tx(u"هامش الربح", u"Profit Margin", u"Kâr marjı"),
            QString::number(*margin, 'f', 1) + QLatin1Char('%'), QColor(), true);

    // Details
    QWidget *details = section(QStringLiteral("pds_details"), QStringLiteral("ⓘ"), arEn(u"تفاصيل الصنف", u"Product Details"));
    if (p.description)
        row(details, QStringLiteral("pds_description"), tx(u"الوصف", u"Description", u"Açıklama"), *p.description);
    // Falls back to the id while the name is still loading, when the load failed or when the name
    // is blank, so the row is not left without a value.
    const auto lookupText = [](const std::optional<QString> &name, const QString &id) {
        return name && !name->trimmed().isEmpty() ? LocalizationHelper::parseLocalized(*name) : id;
    };
    if (p.groupId && !p.groupId->isEmpty())
        row(details, QStringLiteral("pds_group"), arEn(u"المجموعة", u"Group"), lookupText(groupName_, *p.groupId));
    if (p.dosageFormId && !p.dosageFormId->isEmpty())
        row(details, QStringLiteral("pds_dosage_form"), arEn(u"الشكل الدوائي", u"Dosage Form"), lookupText(dosageFormName_, *p.dosageFormId));
    if (p.activeIngredientStrength)
        row(details, QStringLiteral("pds_strength"), arEn(u"التركيز", u"Strength"),
            DecimalText::withPoint(*p.activeIngredientStrength) + QLatin1Char(' ') + p.activeIngredientUnit.value_or(QString()));
    if (p.productStripsCount)
        row(details, QStringLiteral("pds_strips"), arEn(u"عدد الشرائط", u"Strips Count"), QString::number(*p.productStripsCount));
    if (p.productPillsCount)
        row(details, QStringLiteral("pds_pills"), arEn(u"عدد الحبات", u"Pills Count"), QString::number(*p.productPillsCount));

    // Codes
    const bool hasBar = p.barCode && !p.barCode->isEmpty();
    const bool hasQr = p.qrCode && !p.qrCode->isEmpty();
    // The section may be missing at first and appear once _loadCodes() has stored something, since
    // the product alone may carry neither code.
    if (hasBar || hasQr || !linkedGtins_.isEmpty() || !alternativeBarcodes_.isEmpty()) {
        QWidget *codes = section(QStringLiteral("pds_codes"), QStringLiteral("▦"), arEn(u"الأكواد", u"Codes"));
        if (hasBar)
            copyRow(codes, QStringLiteral("pds_code_barcode"), tx(u"الباركود", u"Barcode", u"Barkod"), *p.barCode);
        if (hasQr)
            copyRow(codes, QStringLiteral("pds_code_qr"), tx(u"رمز QR", u"QR Code", u"QR kodu"), *p.qrCode);
        // Canonical forms of the linked GTINs. An alternative barcode whose canonical form is
        // among them is skipped, so one code written in two ways is not listed twice.
        QSet<QString> gtinForms;
        for (const _LinkedGtin &g : linkedGtins_)
            gtinForms.insert(GtinHelper::canonicalCode(g.value));
        for (const QString &code : alternativeBarcodes_)
            if (!gtinForms.contains(GtinHelper::canonicalCode(code)))
                copyRow(codes, QStringLiteral("pds_code_alternative"),
                        tx(u"باركودات بديلة", u"Alternative barcodes", u"Alternatif barkodlar"), code);
        for (const _LinkedGtin &g : linkedGtins_) {
            // Builds the caption piece by piece: a primary code with the note "Box" reads "GTIN ·
            // Box · Primary" in English.
            QString caption = QStringLiteral("GTIN");
            if (!g.packagingNote.isEmpty())
                caption += QStringLiteral(" · ") + g.packagingNote;
            if (g.primary)
                caption += QStringLiteral(" · ") + tx(u"أساسي", u"Primary", u"Birincil");
            copyRow(codes, QStringLiteral("pds_code_gtin"), caption, g.value);
        }
    }

    // Expiry
    if (p.expireDate) {
        QWidget *expiry = section(QStringLiteral("pds_expiry"), QStringLiteral("📅"), arEn(u"الصلاحية", u"Expiration"));
        const bool soon = p.isExpiringSoon();
        const bool expired = p.isExpired();
        // The C locale gives English month names in every interface language, as in 05 Mar 2026.
        // Orange marks both soon and expired; red is left to the expired notice below.
        row(expiry, QStringLiteral("pds_expiry_date"), tx(u"تاريخ الانتهاء", u"Expiry Date", u"Son kullanma tarihi"),
            QLocale::c().toString(*p.expireDate, QStringLiteral("dd MMM yyyy")), soon || expired ? kOrange : QColor(), true);
        if (!expired) {
            // Whole days with the rest cut off: 36 hours left gives 1, and under a day gives 0.
            // Green starts at 31 days, so 30 days and 23 hours is still orange. That limit is
            // separate from isExpiringSoon(), which decides on the warning box.
            const qint64 days = Clock::now().secsTo(*p.expireDate) / 86400;
            row(expiry, QStringLiteral("pds_days"), arEn(u"الأيام المتبقية", u"Days Remaining"),
                QString::number(days) + QLatin1Char(' ') + arEn(u"يوم", u"days"), days > 30 ? kGreen : kOrange);
        }
        if (soon)
            expiry->layout()->addWidget(SheetParts::noticeBox(QStringLiteral("pds_expiring_warning"), QStringLiteral("⚠"),
                                                              arEn(u"هذا الصنف قارب على الانتهاء!", u"This product is expiring soon!"), kOrange));
        if (expired)
            expiry->layout()->addWidget(SheetParts::noticeBox(QStringLiteral("pds_expired_warning"), QStringLiteral("⛔"),
                                                              tx(u"انتهت صلاحية هذا الصنف!", u"This product has expired!", u"Bu ürünün süresi doldu!"), kRed));
    }
    // Takes the spare height, so a short list of cards stays at the top of the scroll area. It has
    // to be added last.
    body_->addStretch(1);
}
