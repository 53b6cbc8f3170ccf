/*
 * Draws a whole list of person cards as plain painting, with no child widget per card. setCards
 * stores the cards, subscribes to balances still loading and measures one common height before the
 * base grid lays out its rows. From then on layOut turns a card and its rectangle into the places
 * of its parts, and both painting and the query methods go through it, so they agree on where
 * things stand. The desktop flag feeds the measuring as well as the layout, so a change of it has
 * to be followed by a new measure and relayout.
 */
#include "core/widgets/person_card_grid.h"

#include "core/helper/image_helper.h"
#include "core/styles/colors_manager.h"
#include "core/utils/completion.h"
#include "core/utils/responsive.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using M = PersonCardMetrics;

constexpr int kIcon = 12;       // the phone's and e-mail's icons
constexpr int kIconGap = 4;     // between an icon and its text
constexpr int kChevron = 20;
constexpr int kTrailingGap = 6; // between the end group's pieces
constexpr int kNickGap = 4;
constexpr int kLineGap = 2;     // between the name and the contact lines
constexpr int kDotMargin = 8;   // at both sides of the "·" between phone and e-mail

// Rounded up because the results go into integer rectangles: a text 40.2 wide gets 41 pixels,
// where 40 would cut its edge or bring on an ellipsis.
int lineHeight(const QFont &font) { return int(std::ceil(QFontMetricsF(font).height())); }
int advance(const QFont &font, const QString &text) { return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))); }

// Absent and blank values both come out as an empty string, so callers need one isEmpty test.
QString trimmed(const std::optional<QString> &value) { return value.value_or(QString()).trimmed(); }

// Used both to measure the nickname in layOut and to draw it in paintCard; the two must stay the
// same font or the reserved width no longer fits the text.
QFont nicknameFont()
{
    QFont f = M::captionStyle().font();
    f.setItalic(true);
    return f;
}

// The brackets go round the trimmed text, so " Sam " gives "(Sam)". A blank nickname gives an
// empty string rather than "()", and layOut then leaves its rectangle null.
QString nicknameText(const PersonCardGrid::Card &card)
{
    const QString nick = trimmed(card.nickname);
    return nick.isEmpty() ? QString() : QStringLiteral("(") + nick + QLatin1Char(')');
}

// The height of the contact lines of a card: one line of phone · e-mail on desktop windows, a line
// each elsewhere.
int contactHeight(const PersonCardGrid::Card &card, bool desktop)
{
    // A line is never lower than the icon that stands in it, however small the caption font.
    const int line = std::max(kIcon, lineHeight(M::captionStyle().font()));
    const int lines = int(PersonCard::shownPhone(card.phone, card.secondPhone).has_value()) + int(!trimmed(card.email).isEmpty());
    if (lines == 0)
        return 0;
    // With a line of 17 and both phone and e-mail, this is 17 on desktop and 2 × 17 + 2 = 36
    // elsewhere.
    return desktop ? line : lines * line + (lines - 1) * kLineGap;
}

// Depends on the font alone and not on the amount, so a balance that arrives later cannot change
// the height of the cards.
int pillHeight() { return lineHeight(PersonBalancePill::textFont()) + 2 * PersonBalancePill::kPadY; }

// Swaps the distances to the left and right edges. Within 0 to 99, a rectangle covering 10 to 29
// moves to 0 + 99 - 29 = 70 and covers 70 to 89, again 10 from an edge.
QRect mirrored(const QRect &r, const QRect &within)
{
    return {within.left() + within.right() - r.right(), r.top(), r.width(), r.height()};
}

} // namespace

PersonCardGrid::PersonCardGrid(std::function<void(int)> onTap, QWidget *parent) : PaintedCardGrid(kGap, parent), onTap_(std::move(onTap))
{
    setObjectName(QStringLiteral("person_cards"));
    // A first value taken from the parent; followWindowWidth reads it again from the grid itself
    // on each show and resize.
    desktop_ = Responsive::isDesktop(parent);
}

// Replaces all cards. A balance is tested for null before it is asked whether it is done, and the
// unique connection keeps one balance shared by several cards, or passed in again by a later call,
// from being connected twice.
void PersonCardGrid::setCards(QList<Card> cards, const QString &currency)
{
    cards_ = std::move(cards);
    currency_ = currency.trimmed();
    // A card whose balance is still loading is painted again when it arrives, alone.
    for (const Card &card : cards_)
        if (card.balance && !card.balance->isDone())
            connect(card.balance.get(), &Completion::completed, this, &PersonCardGrid::repaintArrivedBalance, Qt::UniqueConnection);
    // Has to come before relayout, since cardHeight() only returns what measure stored.
    measure();
    relayout(1);
}

// Works only as a slot, because the balance is recognised by the address of the sender. The loop
// does not stop at the first match, as several cards may hold the same balance. A repaint is
// enough: the pill may change its width, which layOut works out anew on each paint, but not its
// height.
void PersonCardGrid::repaintArrivedBalance()
{
    const QObject *arrived = sender();
    for (int i = 0; i < cards_.size(); ++i)
        if (cards_.at(i).balance.get() == arrived)
            update(cardRect(i));
}

void PersonCardGrid::measure()
{
    // One height for every card: the tallest content among them.
    const int nameLine = lineHeight(M::nameStyle().font());
    // The initial's circle is the lower limit, so even an empty list gets a sensible height.
    // Elsewhere than on desktop, a name line of 20 with 36 of contact lines gives 20 + 2 + 36 =
    // 58, more than the circle's 40, and the card becomes 58 + 2 × (6 + 12) = 94 high.
    int content = M::initial(desktop_);
    for (const Card &card : cards_) {
        const int contact = contactHeight(card, desktop_);
        content = std::max(content, nameLine + (contact > 0 ? kLineGap + contact : 0));
        if (card.balance)
            content = std::max(content, pillHeight());
        if (!card.marks.isEmpty())
            content = std::max(content, kMarkSize);
        if (card.chevron)
            content = std::max(content, kChevron);
    }
    cardHeight_ = content + 2 * (M::outerV(desktop_) + M::innerV(desktop_));
}

// Called before the base class handles a resize or show, so that cardHeight() already has its new
// value by then. It returns early while the layout kind stays the same, which spares a measuring
// of all cards at each step of a resize.
void PersonCardGrid::followWindowWidth()
{
    const bool desktop = Responsive::isDesktop(this);
    if (desktop == desktop_)
        return;
    desktop_ = desktop;
    measure();
    relayout();
}

void PersonCardGrid::resizeEvent(QResizeEvent *event)
{
    followWindowWidth();
    PaintedCardGrid::resizeEvent(event);
}

void PersonCardGrid::showEvent(QShowEvent *event)
{
    followWindowWidth();
    PaintedCardGrid::showEvent(event);
}

// A new font changes the heights and needs a full relayout. A new direction only needs a repaint,
// because layOut mirrors the parts each time it is called.
void PersonCardGrid::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        measure();
        relayout();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        // The cache key holds name and size but no direction, so a chevron drawn for the old
        // direction would otherwise be found again.
        icons_.clear(); // the chevron turns
        update();
    }
    PaintedCardGrid::changeEvent(event);
}

QString PersonCardGrid::balanceText(int index) const
{
    const Card &card = cards_.at(index);
    return card.balance ? PersonBalancePill::lookOf(card.balance, currency_).text : QString();
}

PersonCardGrid::Parts PersonCardGrid::partsOf(int index) const { return layOut(cardRect(index), cards_.at(index)); }

// Lays the card out just to learn how wide its name may be. The index must be within the list, as
// for the other methods that take one.
QString PersonCardGrid::shownName(int index) const
{
    return QFontMetrics(M::nameStyle().font(font())).elidedText(cards_.at(index).name, Qt::ElideRight, partsOf(index).name.width());
}

// Everything is placed as for left to right and mirrored in one step at the end, so new parts need
// no direction handling here, only an entry in that last step. A part the card lacks keeps its
// null rectangle, which paintCard reads as "do not draw".
PersonCardGrid::Parts PersonCardGrid::layOut(const QRect &r, const Card &card) const
{
    Parts parts;
    const int outerV = M::outerV(desktop_);
    const int v = outerV + M::innerV(desktop_);
    const int h = M::kOuterH + M::kInnerH;
    parts.box = r.adjusted(M::kOuterH, outerV, -M::kOuterH, -outerV);
    const QRect inner = r.adjusted(h, v, -h, -v);
    const int middleY = inner.top() + inner.height() / 2;
    const auto centred = [middleY](int x, int width, int height) { return QRect(x, middleY - height / 2, width, height); };

    const int size = M::initial(desktop_);
    parts.initial = centred(inner.left(), size, size);

    // The end group from the end side: chevron, marks, pill.
    int end = inner.right() + 1;
    // Here end is the first x past the free room, and each piece moves it inwards. For a desktop
    // card 400 wide at x 0 it starts at 370; the chevron takes 350 to 369 and leaves 344, then a
    // pill 60 wide takes 284 to 343 and leaves 278.
    if (card.chevron) {
        parts.chevron = centred(end - kChevron, kChevron, kChevron);
        end = parts.chevron.left() - kTrailingGap;
    }
    // Runs from the last mark to the first because the room is filled from the end; prepending
    // keeps parts.marks in the order of card.marks, which paintCard relies on when it pairs them
    // by index.
    for (int i = int(card.marks.size()) - 1; i >= 0; --i) {
        parts.marks.prepend(centred(end - kMarkSize, kMarkSize, kMarkSize));
        end -= kMarkSize + kTrailingGap;
    }
    if (card.balance) {
        const QString text = PersonBalancePill::lookOf(card.balance, currency_).text;
        const int width = advance(PersonBalancePill::textFont(), text) + 2 * PersonBalancePill::kPadX;
        parts.pill = centred(end - width, width, pillHeight());
        end = parts.pill.left() - kTrailingGap;
    }
    // Trades the small gap left after the last piece for the wider one before the texts: 278 + 6 -
    // 12 = 272, which is 12 short of the pill at 284.
    end = end + kTrailingGap - M::kSpacing;

    // The texts between them.
    const int start = parts.initial.right() + 1 + M::kSpacing;
    // On a very narrow card the end group can reach past the start of the texts; the width then
    // stops at 0 instead of going negative.
    const int width = std::max(0, end - start);
    const QFont caption = M::captionStyle().font();
    const int nameLine = lineHeight(M::nameStyle().font());
    const int contact = contactHeight(card, desktop_);
    const int block = nameLine + (contact > 0 ? kLineGap + contact : 0);
    // Name and contact lines are centred as one block, so a card without contacts has its name in
    // the middle.
    const int top = middleY - block / 2;
    const QString nick = nicknameText(card);
    const int nickWidth = nick.isEmpty() ? 0 : advance(nicknameFont(), nick);
    // The name goes before the nickname: a long nickname is cut first, and the name keeps at least
    // three fifths of the line.
    const int nameWidth = std::min({advance(M::nameStyle().font(), card.name), width,
                                    nick.isEmpty() ? width : std::max(width * 3 / 5, width - kNickGap - nickWidth)});
    parts.name = QRect(start, top, nameWidth, nameLine);
    // With 200 of room, a long name and a nickname of 100, the name gets max(120, 200 - 4 - 100) =
    // 120 and the nickname the remaining 76. A short name takes only its own width, so the
    // nickname follows right after it.
    if (!nick.isEmpty())
        parts.nickname = QRect(parts.name.right() + 1 + kNickGap, top, std::min(nickWidth, std::max(0, end - parts.name.right() - 1 - kNickGap)), nameLine);

    const std::optional<QString> phone = PersonCard::shownPhone(card.phone, card.secondPhone);
    const QString email = trimmed(card.email);
    const int line = std::max(kIcon, lineHeight(caption));
    int y = top + nameLine + kLineGap;
    // The phone and e-mail rectangles cover the text only; the icon's 12 and the gap of 4 are kept
    // free before them, and paintCard steps back by the same amounts to place the icon.
    const int textStart = start + kIcon + kIconGap;
    if (desktop_) {
        int x = textStart;
        if (phone) {
            parts.phone = QRect(x, y, std::min(advance(caption, *phone), std::max(0, end - x)), line);
            // Keeps room for margin, dot, margin, icon and gap: with a dot 4 wide the e-mail text
            // starts 8 + 4 + 8 + 12 + 4 = 36 after the phone. The dot's place in paintCard depends
            // on the same margin.
            x = parts.phone.right() + 1 + (email.isEmpty() ? 0 : 2 * kDotMargin + advance(caption, QStringLiteral("·")) + kIcon + kIconGap);
        }
        if (!email.isEmpty())
            parts.email = QRect(x, y, std::max(0, end - x), line);
    } else {
        if (phone) {
            parts.phone = QRect(textStart, y, std::max(0, end - textStart), line);
            y += line + kLineGap;
        }
        // Without a phone y has not moved, so the e-mail takes the first contact line.
        if (!email.isEmpty())
            parts.email = QRect(textStart, y, std::max(0, end - textStart), line);
    }

    // The box is left out because its margins are equal on both sides and mirroring would not move
    // it.
    if (layoutDirection() == Qt::RightToLeft) {
        for (QRect *part : {&parts.initial, &parts.name, &parts.nickname, &parts.phone, &parts.email, &parts.pill, &parts.chevron})
            if (!part->isNull())
                *part = mirrored(*part, r);
        for (QRect &mark : parts.marks)
            mark = mirrored(mark, r);
    }
    return parts;
}

// Renders each icon once per name and size. The reference points into the hash and may not outlive
// the next insertion, so use it at once, as the drawPixmap calls do.
const QPixmap &PersonCardGrid::icon(const QString &name, int size) const
{
    const QString key = name + QLatin1Char('/') + QString::number(size);
    auto it = icons_.find(key);
    if (it == icons_.end()) {
        QPixmap pixmap = ImageHelper::appSvgImage(name, ColorsManager::grayLight400(), size, size);
        // The chevron points along the reading direction.
        if (name == QLatin1String("chevron-right") && layoutDirection() == Qt::RightToLeft)
            pixmap = QPixmap::fromImage(pixmap.toImage().mirrored(true, false));
        it = icons_.insert(key, pixmap);
    }
    return it.value();
}

// Draws from the box upwards, and each section sets the pen, brush and font it needs. Keep that
// when adding or moving one, since the painter still carries the settings of the section before.
void PersonCardGrid::paintCard(QPainter &p, const QRect &r, int index) const
{
    const Card &card = cards_.at(index);
    const Parts parts = layOut(r, card);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The start side itself: a plain left or right is turned round again by a right-to-left painter.
    const Qt::Alignment start = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    M::decoration().paint(p, QRectF(parts.box), layoutDirection());

    // The initial.
    p.setPen(Qt::NoPen);
    p.setBrush(M::initialBackground());
    p.drawEllipse(parts.initial);
    const TextStyle initialStyle = M::initialStyle();
    p.setFont(initialStyle.font(font()));
    p.setPen(initialStyle.color);
    p.drawText(parts.initial, Qt::AlignCenter, PersonCard::initialOf(card.name));

    // The name and nickname.
    const TextStyle nameStyle = M::nameStyle();
    const QFont nameFont = nameStyle.font(font());
    p.setFont(nameFont);
    p.setPen(nameStyle.color);
    p.drawText(parts.name, start, shownName(index));
    const TextStyle caption = M::captionStyle();
    if (!parts.nickname.isNull()) {
        const QFont nick = nicknameFont();
        p.setFont(nick);
        p.setPen(caption.color);
        p.drawText(parts.nickname, start, QFontMetrics(nick).elidedText(nicknameText(card), Qt::ElideRight, parts.nickname.width()));
    }

    // Phone and e-mail, each after its icon.
    const QFont captionFont = caption.font(font());
    const QFontMetrics captionMetrics(captionFont);
    p.setFont(captionFont);
    p.setPen(caption.color);
    const auto contact = [&](const QRect &text, const char *iconName, const QString &value) {
        const QRect iconRect(rtl ? text.right() + 1 + kIconGap : text.left() - kIconGap - kIcon, text.center().y() - kIcon / 2 + 1, kIcon, kIcon);
        p.drawPixmap(iconRect, icon(QString::fromLatin1(iconName), kIcon));
        // A phone number and an e-mail read left to right in every language ("+970…", the plus first).
        const Qt::LayoutDirection direction = p.layoutDirection();
        p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(text, start, captionMetrics.elidedText(value, Qt::ElideRight, text.width()));
        p.setLayoutDirection(direction);
    };
    if (!parts.phone.isNull())
        contact(parts.phone, "call", *PersonCard::shownPhone(card.phone, card.secondPhone));
    if (!parts.email.isNull()) {
        if (desktop_ && !parts.phone.isNull()) {
            const int dot = captionMetrics.horizontalAdvance(QStringLiteral("·"));
            const int x = rtl ? parts.phone.left() - kDotMargin - dot : parts.phone.right() + 1 + kDotMargin;
            p.drawText(QRect(x, parts.phone.top(), dot, parts.phone.height()), Qt::AlignCenter, QStringLiteral("·"));
        }
        contact(parts.email, "sms", trimmed(card.email));
    }

    // The balance pill (its digits left to right in every language), the marks and the chevron.
    if (!parts.pill.isNull()) {
        const PersonBalancePill::Look look = PersonBalancePill::lookOf(card.balance, currency_);
        p.setPen(Qt::NoPen);
        p.setBrush(look.background);
        // Half the height makes the ends full half circles: 13.5 for a pill 27 high.
        const qreal radius = parts.pill.height() / 2.0;
        p.drawRoundedRect(QRectF(parts.pill), radius, radius);
        p.setFont(PersonBalancePill::textFont());
        p.setPen(look.textColor);
        p.setLayoutDirection(Qt::LeftToRight);
        p.drawText(parts.pill, Qt::AlignCenter, look.text);
        // Puts the direction back, so that the marks that follow are not drawn with the pill's
        // forced left to right.
        p.setLayoutDirection(layoutDirection());
    }
    p.setFont(font());
    for (int i = 0; i < parts.marks.size(); ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(card.marks.at(i).background);
        p.drawEllipse(parts.marks.at(i));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(parts.marks.at(i), Qt::AlignCenter, card.marks.at(i).text);
    }
    if (!parts.chevron.isNull())
        p.drawPixmap(parts.chevron, icon(QStringLiteral("chevron-right"), kChevron));
}

// A grid built without a callback ignores taps.
void PersonCardGrid::tapCard(int index)
{
    if (onTap_)
        onTap_(index);
}
