/*
 * Builds the read-only display parts for the product being entered at the point of sale: a
 * labelled box, a cost row holding two such boxes, and a stock and expiry section. The
 * constructors create the child widgets and connect the buttons once. Values and translated texts
 * arrive later through setArgs, which stores the whole Args struct and rewrites the children from
 * it. Clicks read that stored struct at the moment of the click, so setArgs can run again for
 * another product without reconnecting anything. The warnings follow flags in Args and are not
 * worked out here.
 */
#include "views/pos/widgets/pos_item_entry_sections.h"

#include "core/utils/money.h"

#include "core/localization/app_language.h"
#include "controllers/pos/point_of_sales_screen_state.h"
#include "core/session/session_context.h"
#include "core/widgets/quiet_updates.h"
#include "models/pos/pos_cost_basis.h"
#include "views/reports/item_movement_sheet.h"
#include "views/pos/widgets/chain_stock_btn.h"
#include "views/storages/widgets/product_stock_breakdown_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// --- CustomLabeledTextField ---

CustomLabeledTextField::CustomLabeledTextField(const QString &objectName, QWidget *parent) : QWidget(parent)
{
    // The children's names are derived from the widget's own: "pos_last_purchase" gives
    // "pos_last_purchase_label" and "pos_last_purchase_box". Renaming the widget therefore renames
    // both.
    setObjectName(objectName);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    label_ = new QLabel(this);
    label_->setObjectName(objectName + QStringLiteral("_label"));
    QFont f = label_->font();
    f.setBold(true);
    label_->setFont(f);
    column->addWidget(label_);
    auto *line = new QHBoxLayout;
    box_ = new QLineEdit(this);
    box_->setObjectName(objectName + QStringLiteral("_box"));
    // Read-only alone would still let the box take focus by click or Tab; NoFocus on the next line
    // keeps it out of both.
    box_->setReadOnly(true);
    box_->setFocusPolicy(Qt::NoFocus);
    line->addWidget(box_, 1);
    suffix_ = new QLabel(this);
    line->addWidget(suffix_);
    column->addLayout(line);
}

void CustomLabeledTextField::set(const QString &label, const QString &text, const QString &hint, const QString &suffix)
{
    label_->setText(label);
    // QLineEdit::setText moves the cursor to the end and drops any selection, so an unchanged text
    // is left alone.
    if (box_->text() != text)
        box_->setText(text);
    box_->setPlaceholderText(hint);
    suffix_->setText(suffix);
    // A hidden label takes no room in the layout, so without a suffix the box gets the full width.
    suffix_->setVisible(!suffix.isEmpty());
}

// --- PriceAndQuantityRow ---

PriceAndQuantityRow::PriceAndQuantityRow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pos_cost_row"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    lastPurchase_ = new CustomLabeledTextField(QStringLiteral("pos_last_purchase"), this);
    row->addWidget(lastPurchase_, 1);
    auto *right = new QWidget(this);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    info_ = new QPushButton(QStringLiteral("ⓘ"), right);
    info_->setObjectName(QStringLiteral("pos_cost_provenance"));
    info_->setFlat(true);
    // The callback is looked up in args_ on each click and not captured here, because setArgs may
    // replace it. An empty callback makes the click do nothing.
    connect(info_, &QPushButton::clicked, this, [this] {
        if (args_.onShowCostProvenance)
            args_.onShowCostProvenance();
    });
    buttons->addWidget(info_);
    swap_ = new QPushButton(QStringLiteral("⇄"), right);
    swap_->setObjectName(QStringLiteral("pos_cost_basis_swap"));
    swap_->setFlat(true);
    swap_->setFixedSize(28, 24);
    connect(swap_, &QPushButton::clicked, this, [this] {
        if (args_.onToggleCostBasis)
            args_.onToggleCostBasis();
    });
    buttons->addWidget(swap_);
    rightColumn->addLayout(buttons);
    cost_ = new CustomLabeledTextField(QStringLiteral("pos_average_cost"), right);
    cost_->box()->installEventFilter(this);
    rightColumn->addWidget(cost_);
    row->addWidget(right, 1);
    column->addLayout(row);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("pos-no-cost-recorded"));
    note_->setContentsMargins(4, 6, 0, 0);
    note_->setStyleSheet(QStringLiteral("color: #757575; font-size: 11px;"));
    column->addWidget(note_);
}

void PriceAndQuantityRow::setArgs(Args args)
{
    args_ = std::move(args);
    // The hint is visible only while a box is empty. Normally an empty figure then reads as 0;
    // with noCostRecorded the box stays blank, so a missing cost is not mistaken for a cost of
    // zero, and the note under the row says why.
    const QString hint = args_.noCostRecorded ? QString() : QStringLiteral("0");
    // The cost text keeps its own form ("309.0"); the field shows it with two decimals, as every price.
    bool figure = false;
    // figure tells whether the whole text was a number. "309.0" sets it and goes through
    // centsText; an empty string or "-" leaves it false, and the text is then shown as it came
    // instead of as a price of zero.
    const double lastPurchase = args_.lastPurchasePriceField.toDouble(&figure);
    lastPurchase_->set(tx(u"اخر سعر شراء", u"Last purchase price", u"Son alış fiyatı"),
                       figure ? Money::centsText(lastPurchase) : args_.lastPurchasePriceField, hint, args_.currencySuffix);
    cost_->set(PosCostBasis::labelFor(args_.costBasis), args_.costField, hint, args_.currencySuffix);
    // A std::function converts to true only when it holds a target, so the button disappears when
    // no provenance callback was passed.
    info_->setVisible(bool(args_.onShowCostProvenance));
    swap_->setToolTip(tx(u"بدّل أساس التكلفة: تكلفة العلبة القادمة / متوسط الرف", u"Switch cost basis: next pack cost / shelf average",
                         u"Maliyet esasını değiştir: sıradaki kutu maliyeti / raf ortalaması"));
    note_->setText(tx(u"لا توجد تكلفة مسجّلة", u"No cost recorded", u"Kayıtlı maliyet yok"));
    note_->setVisible(args_.noCostRecorded);
}

// --- PosItemInfoSection ---

namespace {
QPushButton *roundButton(const QString &name, const QString &glyph, QWidget *parent)
{
    auto *b = new QPushButton(glyph, parent);
    b->setObjectName(name);
    b->setFixedSize(32, 32);
    // A radius of 16 is half of the fixed 32 pixel side, which makes the button a full circle;
    // change both numbers together.
    b->setStyleSheet(QStringLiteral("background: #0277BF; color: white; border-radius: 16px;"));
    return b;
}
} // namespace

PosItemInfoSection::PosItemInfoSection(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pos_item_info"));
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    auto *first = new QVBoxLayout;
    // The tools sit in a widget of their own so that setArgs can hide the whole line, bottom
    // margin included, in one call. The chain stock button is not created here: it is bound to one
    // product id, so setArgs builds it and puts it in front of these two.
    tools_ = new QWidget(this);
    tools_->setObjectName(QStringLiteral("pos_item_tools"));
    auto *toolLine = new QHBoxLayout(tools_);
    toolLine->setContentsMargins(0, 0, 0, 6);
    toolLine->setSpacing(8);
    storage_ = roundButton(QStringLiteral("pos_storage_button"), QStringLiteral("≡"), tools_);
    connect(storage_, &QPushButton::clicked, this, [this] {
        ProductStockBreakdownSheet::show(this, args_.organizationProductId,
                                         args_.productName.isEmpty() ? QStringLiteral("-") : args_.productName);
    });
    toolLine->addWidget(storage_);
    movement_ = roundButton(QStringLiteral("pos_item_movement_button"), QStringLiteral("⟲"), tools_);
    connect(movement_, &QPushButton::clicked, this, [this] {
        ItemMovementSheet::show(this, PointOfSalesScreenState::_orgId(), args_.productId, args_.productName);
    });
    toolLine->addWidget(movement_);
    toolLine->addStretch(1);
    first->addWidget(tools_);
    qtyLabel_ = new QLabel(this);
    first->addWidget(qtyLabel_);
    qty_ = new QLineEdit(this);
    qty_->setObjectName(QStringLiteral("pos_current_qty"));
    qty_->setReadOnly(true);
    qty_->setPlaceholderText(QStringLiteral("0"));
    first->addWidget(qty_);
    outOfStock_ = new QLabel(this);
    outOfStock_->setObjectName(QStringLiteral("pos_out_of_stock"));
    outOfStock_->setWordWrap(true);
    outOfStock_->setStyleSheet(QStringLiteral("color: #F75555; font-size: 11px;"));
    first->addWidget(outOfStock_);
    first->addStretch(1);
    columns->addLayout(first, 1);
    auto *second = new QVBoxLayout;
    expiryLabel_ = new QLabel(this);
    QFont f = expiryLabel_->font();
    f.setPixelSize(16);
    f.setWeight(QFont::DemiBold);
    expiryLabel_->setFont(f);
    second->addWidget(expiryLabel_);
    expiry_ = new QLineEdit(this);
    expiry_->setObjectName(QStringLiteral("pos_expiry"));
    expiry_->setReadOnly(true);
    second->addWidget(expiry_);
    expiryWarning_ = new QLabel(this);
    expiryWarning_->setObjectName(QStringLiteral("pos_expiry_warning"));
    expiryWarning_->setStyleSheet(QStringLiteral("color: #F75555; font-size: 11px;"));
    second->addWidget(expiryWarning_);
    second->addStretch(1);
    columns->addLayout(second, 1);
}

void PosItemInfoSection::setArgs(Args args)
{
    args_ = std::move(args);
    // The storage button needs both a multi-storage setup and an organization product id, since
    // that id is what its click passes to the breakdown sheet.
    const bool storage = args_.multiStorage && !args_.organizationProductId.isEmpty();
    const bool movement = !args_.productId.isEmpty() && SessionContext::roleGrants(QStringLiteral("pos"));
    // The chain stock button is rebuilt only when the product id changes. Going from "p1" to "p1"
    // keeps it, "p1" to "p2" replaces it, and "p1" to an empty id leaves none. The old one goes
    // through deleteLater, so it stays alive until control is back in the event loop, in case one
    // of its own handlers led here.
    if (!chainStock_ || chainStock_->productId() != args_.productId) {
        if (chainStock_)
            chainStock_->deleteLater();
        chainStock_ = args_.productId.isEmpty() ? nullptr : new ChainStockBtn(args_.productId, tools_);
        if (chainStock_)
            static_cast<QHBoxLayout *>(tools_->layout())->insertWidget(0, chainStock_);
    }
    storage_->setVisible(storage);
    storage_->setToolTip(tx(u"المخزن", u"Storage", u"Storage"));
    movement_->setVisible(movement);
    movement_->setToolTip(tx(u"تقرير حركة الصنف", u"Item Movement Report", u"Ürün Hareketi Raporu"));
    // With no product id and no usable storage button, the line has nothing to offer and is hidden
    // together with its margin.
    tools_->setVisible(!args_.productId.isEmpty() || storage);
    qtyLabel_->setText(tx(u"الكمية الحالية", u"Current Quantity", u"Mevcut Miktar"));
    if (qty_->text() != args_.currentQuantityField)
        qty_->setText(args_.currentQuantityField);
    // Each chosen product passes here: the field is restyled only on a change.
    restyle(qty_, args_.isOutOfStock ? QStringLiteral("color: #F75555; background: rgba(247, 85, 85, 20);") : QString());
    outOfStock_->setVisible(args_.isOutOfStock);
    outOfStock_->setText(QStringLiteral("⊖ ") + tx(u"المخزون نفد", u"Out of stock", u"Stoklar tükendi") + QStringLiteral(" — ")
                         + tx(u"البيع يُسجَّل بكمية سالبة", u"The sale is recorded as a negative amount",
                              u"Satış negatif tutar olarak kaydedilir"));
    expiryLabel_->setText(tx(u"تاريخ الإنتهاء", u"Expiration Date", u"Son Kullanma Tarihi"));
    if (expiry_->text() != args_.expiryField)
        expiry_->setText(args_.expiryField);
    expiry_->setPlaceholderText(tx(u"يوم / شهر / سنة", u"dd/mm/yyyy", u"gg/aa/yyyy"));
    // Either flag turns on the red border and the warning text. If both are set, the text below
    // says expired, as isExpired is tested first; "Expiry Soon!" appears for isNearExpiry alone.
    const bool warn = args_.isExpired || args_.isNearExpiry;
    restyle(expiry_, warn ? QStringLiteral("border: 1px solid #F75555;") : QString());
    expiryWarning_->setVisible(warn);
    expiryWarning_->setText(QStringLiteral("! ") + (args_.isExpired ? tx(u"هذا المنتج منتهي الصلاحية!", u"This product has expired!",
                                                                         u"Bu ürünün son kullanma tarihi geçmiş!")
                                                                      : tx(u"انتهاء الصلاحية قريباً", u"Expiry Soon!",
                                                                           u"Son kullanma tarihi yaklaşıyor!")));
}
