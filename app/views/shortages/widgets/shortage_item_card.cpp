/*
 * Draws one shortage row as a card and reports taps, long presses and button clicks through the
 * callbacks in actions_. Data enters through setData(), which compares it with what is shown and
 * then does nothing, updates the selection only, or calls rebuild(). rebuild() discards the
 * content widget and makes a new one, in a wide single-line or a narrow stacked layout. Language
 * changes and crossing the desktop width lead to rebuild() as well, while the frame is painted by
 * the card itself.
 */
#include "views/shortages/widgets/shortage_item_card.h"

#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/utils/responsive.h"
#include "services/shortages_export/shortages_export.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kBlue = QColor::fromRgba(0xFF0277BF);
const QColor kRed = QColor::fromRgba(0xFFE53935);
const QColor kSecondary = QColor::fromRgba(0xFF6B7280);
const QColor kBorder = QColor::fromRgba(0xFFE0E0E0);

QLabel *label(const QString &text, QWidget *parent, const QString &name, const QString &style = QString())
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    if (!style.isEmpty())
        l->setStyleSheet(style);
    return l;
}

QString colourStyle(const QColor &c) { return QStringLiteral("color: %1;").arg(c.name()); }

QString purchaseOrderText(int count)
{
    return AppLocalizations::forActiveLanguage().shortagePurchaseOrderCount(count);
}

} // namespace

ReorderLimitBadge::ReorderLimitBadge(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("reorder_limit_badge"));
    setStyleSheet(QStringLiteral("color: #E65100; background: #FFE0B2; border-radius: 6px; padding: 2px 6px; "
                                 "font-weight: bold; font-size: 10px;"));
    setText(tx(u"وصل حد الطلب", u"Reached order limit", u"Sipariş limitine ulaştı"));
    // Maximum keeps the badge from growing past its text, so spare width goes to the product name
    // beside it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void ReorderLimitBadge::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        setText(tx(u"وصل حد الطلب", u"Reached order limit", u"Sipariş limitine ulaştı"));
    QLabel::changeEvent(event);
}

QString ShortageItemCard::numberText(double value)
{
    // Whole numbers lose their decimals, and the tolerance absorbs floating-point noise: 3.0 and
    // 2.9999999999 both give "3", while 2.5 gives "2.50".
    if (std::abs(value - std::round(value)) < 1e-9)
        return QString::number(qint64(std::round(value)));
    return QString::number(value, 'f', 2);
}

bool ShortageItemCard::limitReached(const ShortageItemModel &row)
{
    // Uses the export's own rule, so that badge and exported list agree on which rows have reached
    // the limit.
    return ShortagesExport::reachedLimit(row);
}

// Zero and negative stock are red; anything above zero is grey.
QColor ShortageItemCard::stockColour(double currentQuantity) { return currentQuantity > 0 ? kSecondary : kRed; }

ShortageItemCard::ShortageItemCard(ShortageItemModel row, bool selected, bool selectionMode, Actions actions,
                                   bool chainStockAvailable, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("shortage_card"));
    setAttribute(Qt::WA_StyledBackground, false);
    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(500);
    // Fires while the button is still held down. The flag tells mouseReleaseEvent() that this
    // press has been used, so letting go does not count as a tap too.
    connect(longPress_, &QTimer::timeout, this, [this] {
        longPressFired_ = true;
        if (actions_.toggle)
            actions_.toggle();
    });
    new QVBoxLayout(this);
    layout()->setContentsMargins(12, 8, 12, 8);
    // The layout must exist before this call, because rebuild() adds the content to it.
    setData(std::move(row), selected, selectionMode, std::move(actions), chainStockAvailable);
}

void ShortageItemCard::setData(ShortageItemModel row, bool selected, bool selectionMode, Actions actions,
                               bool chainStockAvailable)
{
    // Replaced even when the row is unchanged. The button handlers read actions_ at the moment of
    // the click, so new callbacks take effect without new widgets.
    actions_ = std::move(actions);
    const bool desktop = Responsive::isDesktop(this);
    // A row that did not change keeps its widgets: a list emission redraws only what changed.
    if (content_ && row == row_ && selected == selected_ && selectionMode == selectionMode_ &&
        chainStockAvailable == chainStock_ && desktop == desktop_)
        return;
    // The early return above did not apply, so if all of this holds, only the selection differs.
    // The content can then stay, and just the check mark and the frame change.
    const bool frameOnly = content_ && row == row_ && selectionMode == selectionMode_ && chainStockAvailable == chainStock_ &&
                           desktop == desktop_;
    row_ = std::move(row);
    selected_ = selected;
    selectionMode_ = selectionMode;
    chainStock_ = chainStockAvailable;
    desktop_ = desktop;
    if (frameOnly) {
        // The box exists only in selection mode. setChecked() does not emit clicked(), so this
        // does not call the toggle action back.
        if (auto *box = content_->findChild<QCheckBox *>(QStringLiteral("shortage_card_check")))
            box->setChecked(selected_);
    } else {
        rebuild();
    }
    // The border is painted from selected_, which no child widget redraws, so a repaint has to be
    // requested.
    update();
}

// Builds everything from the stored members, which setData() must therefore have updated
// beforehand.
void ShortageItemCard::rebuild()
{
    // Deleting the old content also takes it out of the layout and destroys its children; on the
    // first call there is nothing to delete. Pointers to widgets inside the card do not survive
    // this.
    delete content_;
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto *line = new QHBoxLayout(content_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);

    if (selectionMode_) {
        auto *box = new QCheckBox(content_);
        box->setObjectName(QStringLiteral("shortage_card_check"));
        box->setChecked(selected_);
        // Listens to clicked() rather than toggled(), so only the user's action is reported and
        // not the setChecked() calls.
        connect(box, &QCheckBox::clicked, this, [this] {
            if (actions_.toggle)
                actions_.toggle();
        });
        line->addWidget(box);
    }
    const bool reached = limitReached(row_);
    const QString stock = row_.currentQuantity
                              ? tx(u"الكمية الحالية: ", u"In stock: ", u"Stokta: ") + numberText(*row_.currentQuantity)
                              : QString();
    const QString stockStyle = row_.currentQuantity ? colourStyle(stockColour(*row_.currentQuantity)) : QString();
    const QString orders = purchaseOrderText(row_.purchaseOrderCount);

    // The wide layout keeps a cell for missing values too, with fixed widths for several columns,
    // so that cards stacked above each other line up. The narrow layout leaves missing values out.
    if (desktop_) {
        auto *nameBox = new QHBoxLayout;
        auto *name = label(row_.productName, content_, QStringLiteral("shortage_card_name"), QStringLiteral("font-weight: bold;"));
        name->setMinimumWidth(40);
        nameBox->addWidget(name, 1);
        if (reached)
            nameBox->addWidget(new ReorderLimitBadge(content_));
        line->addLayout(nameBox, 4);
        auto *qty = label(row_.quantity ? numberText(*row_.quantity) : QString(), content_, QStringLiteral("shortage_card_quantity"),
                          colourStyle(kBlue));
        qty->setFixedWidth(110);
        line->addWidget(qty);
        auto *stockLabel = label(stock, content_, QStringLiteral("shortage_card_stock"), stockStyle);
        stockLabel->setFixedWidth(110);
        line->addWidget(stockLabel);
        auto *ordersLabel = label(orders, content_, QStringLiteral("shortage_card_orders"));
        ordersLabel->setFixedWidth(130);
        line->addWidget(ordersLabel);
        auto *note = label(row_.note.value_or(QString()), content_, QStringLiteral("shortage_card_note"));
        note->setMinimumWidth(20);
        line->addWidget(note, 3);
        auto *creator = label(row_.creatorName.value_or(QString()), content_, QStringLiteral("shortage_card_creator"),
                              colourStyle(kSecondary) + QStringLiteral("font-size: 11px;"));
        creator->setFixedWidth(150);
        line->addWidget(creator);
    } else {
        auto *column = new QVBoxLayout;
        column->addWidget(label(row_.productName, content_, QStringLiteral("shortage_card_name"), QStringLiteral("font-weight: bold;")));
        if (reached)
            column->addWidget(new ReorderLimitBadge(content_));
        if (row_.quantity)
            column->addWidget(label(tx(u"المطلوب: ", u"Requested: ", u"İstenen: ") + numberText(*row_.quantity), content_,
                                    QStringLiteral("shortage_card_requested"), colourStyle(kRed) + QStringLiteral("font-size: 16px;")));
        if (row_.currentQuantity)
            column->addWidget(label(stock, content_, QStringLiteral("shortage_card_stock"), stockStyle));
        if (row_.note) {
            auto *note = label(*row_.note, content_, QStringLiteral("shortage_card_note"));
            note->setWordWrap(true);
            // Limits the wrapped note to two lines plus 2 pixels: with a line spacing of 16 that
            // is 34 pixels.
            note->setMaximumHeight(note->fontMetrics().lineSpacing() * 2 + 2);
            column->addWidget(note);
        }
        if (row_.creatorName)
            column->addWidget(label(tx(u"أضافه ", u"Added by ", u"Ekleyen: ") + *row_.creatorName, content_,
                                    QStringLiteral("shortage_card_creator"), colourStyle(kSecondary) + QStringLiteral("font-size: 11px;")));
        column->addWidget(label(orders, content_, QStringLiteral("shortage_card_orders")));
        line->addLayout(column, 1);
    }

    // Chain stock is looked up by product id, so a row without one gets no button.
    if (chainStock_ && !row_.productId.isEmpty())
        line->addWidget(new ChainStockBtn(row_.productId, content_));
    auto *edit = new QToolButton(content_);
    edit->setObjectName(QStringLiteral("shortage_card_edit"));
    edit->setText(QStringLiteral("✎"));
    edit->setToolTip(tx(u"تعديل", u"Edit", u"Düzenle"));
    edit->setAutoRaise(true);
    connect(edit, &QToolButton::clicked, this, [this] {
        if (actions_.edit)
            actions_.edit();
    });
    line->addWidget(edit);
    auto *remove = new QToolButton(content_);
    remove->setObjectName(QStringLiteral("shortage_card_delete"));
    remove->setText(QStringLiteral("🗑"));
    remove->setToolTip(tx(u"حذف", u"Delete", u"Sil"));
    remove->setStyleSheet(colourStyle(kRed));
    remove->setAutoRaise(true);
    connect(remove, &QToolButton::clicked, this, [this] {
        if (actions_.remove)
            actions_.remove();
    });
    line->addWidget(remove);
}

void ShortageItemCard::mousePressEvent(QMouseEvent *event)
{
    // Buttons and the check box handle their own presses, so this sees only presses on the rest of
    // the card. Each left press clears the mark of the previous long press.
    if (event->button() == Qt::LeftButton) {
        longPressFired_ = false;
        longPress_->start();
    }
    QWidget::mousePressEvent(event);
}

void ShortageItemCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Must be read before stop(), which would make the timer look inactive. An active timer means
    // that the press began on this card and has lasted less than 500 ms.
    const bool wasPending = longPress_->isActive();
    longPress_->stop();
    // Only a short left click released inside the card counts as a tap. Pressing and then dragging
    // off the card cancels it.
    if (event->button() != Qt::LeftButton || longPressFired_ || !wasPending || !rect().contains(event->position().toPoint()))
        return QWidget::mouseReleaseEvent(event);
    // The actions may replace this card; take them before running one.
    const Actions actions = actions_;
    // A tap toggles in selection mode and opens editing otherwise. No member is read once the
    // callback has started, as the card may be gone by then.
    if (selectionMode_) {
        if (actions.toggle)
            actions.toggle();
    } else if (actions.edit) {
        actions.edit();
    }
}

void ShortageItemCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double width = selected_ ? 1.4 : 1.0;
    p.setPen(QPen(selected_ ? kBlue : kBorder, width));
    p.setBrush(palette().base());
    // A stroke is centred on its path, so the rectangle shrinks by half the pen width, 0.7 for a
    // selected card, to keep the border from being cut off at the edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 10, 10);
}

void ShortageItemCard::changeEvent(QEvent *event)
{
    // The texts were fixed when the widgets were built, so a new language needs new widgets.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

void ShortageItemCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool desktop = Responsive::isDesktop(this);
    // Acts only when the layout kind flips. desktop_ is stored at once, so further resize events
    // on the same side do not queue another rebuild.
    if (desktop != desktop_) {
        desktop_ = desktop;
        // Put off until the event loop runs again, so that children are not deleted in the middle
        // of a resize. With the card as context, the call is dropped if the card is destroyed
        // first.
        QTimer::singleShot(0, this, [this] { rebuild(); });
    }
}
