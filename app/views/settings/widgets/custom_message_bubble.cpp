/*
 * Lays out one chat message as a wrapped text bubble with a footer line below it, placed on the
 * side of its speaker. The content comes from the text, time and status entries of the message
 * map, and a missing entry reads as an empty string. Everything is set up in the constructor, so a
 * changed status needs a new bubble.
 */
#include "views/settings/widgets/custom_message_bubble.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

CustomMessageBubble::CustomMessageBubble(bool isUser, QVariantMap message, QWidget *parent)
    : QWidget(parent), isUser_(isUser), message_(std::move(message))
{
    setObjectName(QStringLiteral("chat_bubble"));
    // Leading and trailing swap sides in a right-to-left layout, so the user's messages are on the
    // right in English and on the left in Arabic.
    const Qt::Alignment side = isUser_ ? Qt::AlignTrailing : Qt::AlignLeading;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *bubble = new QLabel(message_.value(QStringLiteral("text")).toString(), this);
    bubble->setObjectName(QStringLiteral("chat_bubble_text"));
    bubble->setWordWrap(true);
    // As wide as the text on one line, up to 420; longer texts wrap.
    bubble->setMinimumWidth(std::min(bubble->fontMetrics().horizontalAdvance(bubble->text()) + 30, 420));
    bubble->setMaximumWidth(420);
    bubble->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Every corner rounded but the bottom one on the speaker's side.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The user is on the right in left-to-right layouts and the support side is there in
    // right-to-left ones, which is what the inequality expresses: user with rtl false gives right,
    // user with rtl true gives left.
    const bool squareRight = isUser_ != rtl;
    bubble->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; padding: 10px 14px; border-radius: 14px; "
                                         "border-bottom-%3-radius: 2px; }")
                              .arg(isUser_ ? QStringLiteral("#0277BF") : QStringLiteral("#F1F2F4"),
                                   isUser_ ? QStringLiteral("#FFFFFF") : QStringLiteral("#1F252F"),
                                   squareRight ? QStringLiteral("right") : QStringLiteral("left")));
    column->addWidget(bubble, 0, side);
    auto *foot = new QHBoxLayout;
    foot->setSpacing(4);
    auto *time = new QLabel(message_.value(QStringLiteral("time")).toString(), this);
    time->setObjectName(QStringLiteral("chat_bubble_time"));
    time->setStyleSheet(QStringLiteral("color: #8E8E93; font-size: 11px;"));
    foot->addWidget(time);
    if (isUser_) {
        const bool delivered = tick() == QLatin1String("double");
        auto *mark = new QLabel(delivered ? QStringLiteral("✓✓") : QStringLiteral("✓"), this);
        mark->setObjectName(QStringLiteral("chat_bubble_tick"));
        mark->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(delivered ? QStringLiteral("#07BD74") : QStringLiteral("#8E8E93")));
        foot->addWidget(mark);
    }
    column->addLayout(foot);
    // A nested layout is aligned separately here, because addLayout has no alignment argument as
    // addWidget does.
    column->setAlignment(foot, side);
}

QString CustomMessageBubble::tick() const
{
    if (!isUser_)
        return QString();
    // Any status other than "delivered", including a missing one, gives "single".
    return message_.value(QStringLiteral("status")).toString() == QLatin1String("delivered") ? QStringLiteral("double")
                                                                                            : QStringLiteral("single");
}
