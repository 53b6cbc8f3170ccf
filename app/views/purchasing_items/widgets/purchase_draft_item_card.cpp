/*
 * Shows one purchase draft line as a card: number, name and two buttons above a divider, and
 * quantity, cost and total below. The constructor builds it all inside a body widget, and the card
 * answers its parent's size questions from the body's layout. Heights are remembered per width
 * until the body reports a layout change, and each resize stretches the body over the card. The
 * buttons only call the callbacks they were given; the card itself does not change the line.
 */
#include "views/purchasing_items/widgets/purchase_draft_item_card.h"
#include "core/localization/retranslate_in_place.h"

#include "core/utils/quantity_formatter.h"
#include "core/widgets/serial_badge.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QColor kRemoveRed = QColor::fromRgba(0xFFF75555);
}

// The line is moved into line_, so the body must read line_ and not the emptied parameter. The
// accent colours the border, badge, edit button and total.
PurchaseDraftItemCard::PurchaseDraftItemCard(PurchaseDraftItem line, int serialNumber, QColor accent, Labels labels,
                                             QString currencySymbol, std::function<void()> onEdit,
                                             std::function<void()> onRemove, QWidget *parent)
    : QFrame(parent), line_(std::move(line))
{
    // Must match the selector in the style sheet below, which keeps the border off the child
    // widgets.
    setObjectName(QStringLiteral("purchase_draft_item_card"));
    setStyleSheet(QStringLiteral("#purchase_draft_item_card { border: 1.5px solid %1; border-radius: 12px; }")
                      .arg(accent.name(QColor::HexArgb)));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 2);
    // Alpha 20 of 255, about 8 percent black.
    shadow->setColor(QColor(0, 0, 0, 20));
    setGraphicsEffect(shadow);

    // The card has no layout of its own: its height for a width is measured once from the body and
    // kept, so a long list laid out again does not measure every wrapped text again.
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("purchase_draft_item_body"));
    // The body's layout posts its requests to the body, not to the card, so the card has to listen
    // in.
    body_->installEventFilter(this);
    QSizePolicy policy = sizePolicy();
    // Tells the parent's layout that the height depends on the width, since the wrapped texts grow
    // taller as the card narrows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *column = new QVBoxLayout(body_);
    column->setContentsMargins(12, 10, 12, 10);
    auto *top = new QHBoxLayout();
    auto *badge = new SerialBadge(serialNumber, accent, 30, body_);
    badge->setObjectName(QStringLiteral("line_serial"));
    top->addWidget(badge);
    auto *name = new QLabel(line_.productName, body_);
    name->setObjectName(QStringLiteral("line_product_name"));
    markShowsData(name);
    name->setWordWrap(true);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    // The stretch gives the name all spare width, which keeps the buttons at the row's end.
    top->addWidget(name, 1);
    top->addWidget(_actionButton(accent, QStringLiteral("✎"), QStringLiteral("line_edit"), onEdit));
    top->addWidget(_actionButton(kRemoveRed, QStringLiteral("🗑"), QStringLiteral("line_remove"), onRemove));
    column->addLayout(top);

    auto *divider = new QFrame(body_);
    divider->setFrameShape(QFrame::HLine);
    // Alpha comes first: 1F is 31 of 255, a black of about 12 percent.
    divider->setStyleSheet(QStringLiteral("color: #1F000000;"));
    column->addWidget(divider);

    auto *figures = new QHBoxLayout();
    // Equal stretch factors share the spare width evenly among the three figures.
    figures->addWidget(_statColumn(labels.quantity, formatQty(line_.totalQuantity), QStringLiteral("line_quantity")), 1);
    figures->addWidget(_statColumn(labels.cost, _price(line_.costPrice, currencySymbol), QStringLiteral("line_cost")), 1);
    figures->addWidget(
        _statColumn(labels.total, _price(line_.lineTotal, currencySymbol), QStringLiteral("line_total"), accent), 1);
    column->addLayout(figures);
}

bool PurchaseDraftItemCard::hasHeightForWidth() const { return true; }

// The first call for width 320 measures and stores the height, the next one for 320 returns it,
// and 300 gets an entry of its own. The layout's total includes the body's margins.
int PurchaseDraftItemCard::heightForWidth(int width) const
{
    body_->ensurePolished(); // measured with the fonts of the style sheets
    if (const auto kept = heights_.constFind(width); kept != heights_.cend())
        return *kept;
    const int height = body_->layout()->totalHeightForWidth(width);
    heights_.insert(width, height);
    return height;
}

// Without a layout on the card, Qt's default hint would ignore the body, so the body's total is
// passed on, margins included.
QSize PurchaseDraftItemCard::sizeHint() const
{
    body_->ensurePolished();
    return body_->layout()->totalSizeHint();
}

QSize PurchaseDraftItemCard::minimumSizeHint() const
{
    body_->ensurePolished();
    return body_->layout()->totalMinimumSize();
}

// No layout places the body, so it must follow the card's size by hand.
void PurchaseDraftItemCard::resizeEvent(QResizeEvent *event)
{
    body_->setGeometry(rect());
    QFrame::resizeEvent(event);
}

bool PurchaseDraftItemCard::eventFilter(QObject *watched, QEvent *event)
{
    // The body's measures changed (a font, a style): measure again.
    if (watched == body_ && event->type() == QEvent::LayoutRequest) {
        // Every stored width is dropped, as one font change can alter them all. updateGeometry
        // then makes the parent's layout ask again.
        heights_.clear();
        updateGeometry();
    }
    // The event is not swallowed: the body still has to handle its own layout request.
    return QFrame::eventFilter(watched, event);
}

// Two decimals, then the trimmed symbol: 12.5 with " TL " gives "12.50 TL", and a blank symbol
// gives "12.50" with no trailing space.
QString PurchaseDraftItemCard::_price(double amount, const QString &currencySymbol)
{
    const QString text = QString::number(amount, 'f', 2);
    const QString symbol = currencySymbol.trimmed();
    return symbol.isEmpty() ? text : text + QLatin1Char(' ') + symbol;
}

// Stacks a small grey caption over a bold value. The object name goes to the value label, and
// without a colour the value keeps its inherited one.
QWidget *PurchaseDraftItemCard::_statColumn(const QString &caption, const QString &value, const QString &name,
                                            std::optional<QColor> valueColor)
{
    auto *box = new QWidget(body_);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *captionLabel = new QLabel(caption, box);
    captionLabel->setAlignment(Qt::AlignCenter);
    captionLabel->setWordWrap(true);
    QFont small = captionLabel->font();
    small.setPixelSize(11);
    captionLabel->setFont(small);
    captionLabel->setStyleSheet(QStringLiteral("color: #8A8A8A;"));
    auto *valueLabel = new QLabel(value, box);
    valueLabel->setObjectName(name);
    valueLabel->setAlignment(Qt::AlignCenter);
    QFont bold = valueLabel->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    valueLabel->setFont(bold);
    if (valueColor)
        valueLabel->setStyleSheet(QStringLiteral("color: %1;").arg(valueColor->name(QColor::HexArgb)));
    layout->addWidget(captionLabel);
    layout->addWidget(valueLabel);
    return box;
}

QWidget *PurchaseDraftItemCard::_actionButton(const QColor &color, const QString &icon, const QString &name,
                                              const std::function<void()> &action)
{
    auto *button = new QToolButton(body_);
    button->setObjectName(name);
    button->setText(icon);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(30, 30);
    // The background is the same colour at a tenth of full opacity; the icon keeps the full
    // colour.
    QColor tint = color;
    tint.setAlphaF(0.10);
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 8px; }")
                              .arg(tint.name(QColor::HexArgb), color.name(QColor::HexArgb)));
    // The callback is captured by copy, because the parameter is only a reference and the click
    // comes long after this method returns. An empty callback makes the click do nothing.
    connect(button, &QToolButton::clicked, this, [action] {
        if (action)
            action();
    });
    return button;
}
