/*
 * Draws one card with an emoji, a label, an amount and an end mark, and optionally a body that
 * folds out below them. The content is fixed in the constructor from args_. A click on the head
 * only calls the caller's onToggle or onTap; these methods do not change the expanded state
 * themselves.
 */
#include "views/financial_department/screens/cashbox/cashbox_kind_card.h"

#include "core/widgets/calendar_arrow.h"

#include "views/financial_department/screens/cashbox/cashbox_texts.h"
#include "views/financial_department/widgets/finance_form_kit.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

CashboxKindCard::CashboxKindCard(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("CashboxKindCard"));
    // A QWidget subclass needs this attribute to paint the background and border of its style
    // sheet. The class selector keeps the border off the child widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("CashboxKindCard{border:1px solid %1;border-radius:12px;background:%2;}")
                      .arg(CashboxLook::colorCss(ColorsManager::grayLight300()), CashboxLook::colorCss(ColorsManager::white())));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 20));
    setGraphicsEffect(shadow);
    auto *column = new QVBoxLayout(this);
    head_ = new QWidget(this);
    auto *head = new QHBoxLayout(head_);
    head->setContentsMargins(0, 0, 0, 0);
    auto *emoji = new QLabel(args_.emoji, this);
    QFont big = emoji->font();
    big.setPixelSize(26);
    emoji->setFont(big);
    head->addWidget(emoji);
    auto *texts = new QVBoxLayout;
    const QString hint = args_.hint.value_or(QString()).trimmed();
    // Label and hint are escaped because the text is read as HTML; a "<" in a name stays visible.
    // A blank hint adds no brackets.
    auto *label = new QLabel(QStringLiteral("<b>%1</b>%2").arg(args_.label.toHtmlEscaped(),
                                                               hint.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(hint.toHtmlEscaped())),
                             this);
    label->setObjectName(QStringLiteral("kind_card_label"));
    label->setWordWrap(true);
    texts->addWidget(label);
    auto *amount = new QLabel(amountText(), this);
    amount->setObjectName(QStringLiteral("kind_card_amount"));
    if (Money::compare(args_.amount, 0) < 0)
        amount->setStyleSheet(QStringLiteral("color:%1;").arg(CashboxLook::colorCss(ColorsManager::errorRed())));
    texts->addWidget(amount);
    head->addLayout(texts, 1);
    end_ = new QLabel(endMark(), this);
    end_->setObjectName(QStringLiteral("kind_card_end"));
    head->addWidget(end_);
    column->addWidget(head_);
    if (args_.body && args_.expanded) {
        auto *divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        column->addWidget(divider);
        args_.body->setParent(this);
        // The body becomes a child of the card in both states. When collapsed it is only hidden
        // and stays out of the layout, so it takes no room.
        column->addWidget(args_.body);
    } else if (args_.body) {
        args_.body->setParent(this);
        args_.body->hide();
    }
    // Matches the cases in which mouseReleaseEvent() calls something: with a body only onToggle
    // counts, and onTap is ignored.
    if ((args_.body && args_.onToggle) || (!args_.body && args_.onTap))
        setCursor(Qt::PointingHandCursor);
}

// The sign is put in front and the amount formatted without it: -12.5 gives kMinus followed by the
// text for 12.5.
QString CashboxKindCard::amountText() const
{
    const bool negative = Money::compare(args_.amount, 0) < 0;
    return (negative ? CashboxTexts::kMinus : QString()) + FinanceKit::shekel(std::fabs(args_.amount));
}

// A body takes precedence over onTap, as it does for clicks. The forward mark follows the layout
// direction.
QString CashboxKindCard::endMark() const
{
    if (args_.body)
        return args_.expanded ? QStringLiteral("▴") : QStringLiteral("▾");
    if (args_.onTap)
        return forwardChevron(layoutDirection());
    return QString();
}

void CashboxKindCard::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Only the head reacts, so a click inside an open body does not fold it. head_ is a direct
    // child, so its geometry and the event position share the card's coordinates.
    if (event->button() != Qt::LeftButton || !head_->geometry().contains(event->position().toPoint()))
        return;
    if (args_.body) {
        if (args_.onToggle)
            args_.onToggle();
    } else if (args_.onTap) {
        args_.onTap();
    }
}
