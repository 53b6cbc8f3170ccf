/*
 * Shows a value in a box and, on a tap, floats a list of choices over the window. _showDropdown
 * copies the items and options into a DropdownBody, puts it in a FloatingCard and lays that on a
 * DropdownOverlay, and place() then sets the card against the box. A pick runs the caller's
 * callbacks and then closes the list; it does not change value_, so the caller must call setValue
 * to show the new choice. Event filters on the box and its ancestors keep the open list in step
 * with the page.
 */
#include "core/widgets/custom_one_select_dropdown.h"

#include "core/helper/image_helper.h"
#include "core/localization/retranslate_in_place.h"
#include "core/localization/text_catalogue.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/styles/styles.h"
#include "core/utils/arabic_search.h"
#include "core/widgets/btn_widget.h"
#include "core/widgets/modal_layer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

// --- DropdownOverlay ---

namespace {
// Inside a modal layer the list must be a child of that layer; elsewhere it covers the whole
// window of the anchor.
QWidget *overlayHost(QWidget *anchor)
{
    if (ModalLayer *layer = ModalLayer::of(anchor))
        return layer;
    return anchor->window();
}
}

// The overlay becomes a child of the host and the card a child of the overlay, so deleting the
// overlay deletes the whole list, and closing the window does too.
DropdownOverlay::DropdownOverlay(QWidget *anchor, QWidget *card) : QWidget(overlayHost(anchor)), card_(card)
{
    QWidget *window = parentWidget();
    setObjectName(QStringLiteral("dropdown_overlay"));
    setGeometry(window->rect());
    card_->setParent(this);
    // The host's size changes do not reach a child by themselves, so they are watched to keep the
    // overlay covering it.
    window->installEventFilter(this);
    show();
    raise();
}

QRect DropdownOverlay::rectOf(const QWidget *w) const
{
    // Goes through global coordinates because the widget and the overlay sit in different branches
    // of the widget tree.
    return {mapFromGlobal(w->mapToGlobal(QPoint(0, 0))), w->size()};
}

void DropdownOverlay::mousePressEvent(QMouseEvent *e)
{
    // Presses that the card's children leave unhandled travel up to here, so the position must be
    // tested or a press on the card would close the list.
    if (!card_->geometry().contains(e->position().toPoint()))
        emit dismissed();
}

bool DropdownOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The event is only observed; the host still handles it.
    return false;
}

// --- CustomContainer ---

CustomContainer::CustomContainer(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CustomContainer::setArgs(Args args)
{
    args_ = std::move(args);
    update();
}

bool CustomContainer::showsHint() const
{
    // An unset value and an empty one are treated alike: both show the hint in its paler colour.
    return !args_.value || args_.value->isEmpty();
}

QString CustomContainer::shownText() const
{
    return showsHint() ? args_.hint : *args_.value;
}

QSize CustomContainer::sizeHint() const
{
    // A font 16 high gives 12 + 16 + 12 + 4 = 44.
    return {160, 12 + fontMetrics().height() + 12 + 4};
}

void CustomContainer::mouseReleaseEvent(QMouseEvent *e)
{
    // Acts on release, and only inside the box, so sliding off before letting go cancels the tap.
    if (rect().contains(e->position().toPoint()) && args_.onTap)
        args_.onTap();
}

void CustomContainer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    p.fillPath(path, args_.containerBackground.isValid() ? args_.containerBackground : ColorsManager::white());
    p.setPen(QPen(ColorsManager::backgroundLightWhiteColor(), 2));
    p.drawPath(path);
    const bool party = args_.userType == UserType::supplier || args_.userType == UserType::customer;
    const QColor icon = args_.iconColor.isValid() ? args_.iconColor : ColorsManager::grayLight400();
    // The space still free. Icons and gaps are cut from it first, and the text gets what remains.
    QRect inner = rect().adjusted(10, 12, -10, -12);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto take = [&](int w) {  // a slice at the start side
        // QRect::right() is the last pixel inside, hence the + 1. With inner from 10 to 149,
        // taking 22 gives 10 to 31 from the left, or 128 to 149 in right-to-left layout.
        QRect r = rtl ? QRect(inner.right() - w + 1, inner.top(), w, inner.height()) : QRect(inner.left(), inner.top(), w, inner.height());
        if (rtl)
            inner.setRight(inner.right() - w);
        else
            inner.setLeft(inner.left() + w);
        return r;
    };
    if (party) {
        const QRect r = take(22);
        p.drawPixmap(QRect(r.left(), r.center().y() - 11, 22, 22), ImageHelper::appSvgImage(QStringLiteral("search-normal"), icon, 22, 22));
        // The returned slice is dropped on purpose: this is the gap between icon and text.
        take(10);
    } else {
        const int s = int(args_.iconSize);
        const QRect end = rtl ? QRect(inner.left(), inner.top(), s, inner.height()) : QRect(inner.right() - s + 1, inner.top(), s, inner.height());
        p.setPen(QPen(icon, 1.6));
        const QPointF c = QRectF(end).center();
        // An open V pointing down. With s = 9 it runs from (-4.5, -2.25) over (0, 2.25) to (4.5,
        // -2.25) round the centre.
        p.drawPolyline(QPolygonF({c + QPointF(-s / 2.0, -s / 4.0), c + QPointF(0, s / 4.0), c + QPointF(s / 2.0, -s / 4.0)}));
        if (rtl)
            inner.setLeft(inner.left() + s + (args_.width ? *args_.width : 8));
        else
            inner.setRight(inner.right() - s - (args_.width ? *args_.width : 8));
    }
    QFont f = font();
    f.setWeight(QFont::Weight(args_.fontWeight));
    p.setFont(f);
    p.setPen(showsHint() ? ColorsManager::grayLight300()
                         : (args_.textColor.isValid() ? args_.textColor : ColorsManager::blackLight900()));
    QRect textRect = inner;
    // A fixed text width counts only when flexible text is off; otherwise the text takes all the
    // space left.
    if (!args_.useFlexibleForText && args_.textWidth)
        textRect = take(*args_.textWidth);
    p.drawText(textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
               p.fontMetrics().elidedText(shownText(), Qt::ElideRight, textRect.width()));
}

// --- DropdownBody ---

namespace {
class BadgeChip : public QLabel {
public:
    BadgeChip(const PickerBadge &badge, QWidget *parent) : QLabel(badge.label, parent)
    {
        setObjectName(QStringLiteral("badge_chip"));
        const QColor c = QColor::fromRgba(badge.isHard ? 0xFFEF1A1A : 0xFFFF5C00);
        QColor bg = c;
        bg.setAlphaF(0.1);
        // The HexArgb form keeps the 10% alpha of the background; the plain colour name would drop
        // it.
        setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border:1px solid %1;border-radius:4px;padding:1px 6px;font-size:10px;font-weight:700;}")
                          .arg(c.name(QColor::HexArgb), bg.name(QColor::HexArgb)));
    }
};

// One tappable row with two separate marks: selected_ is fixed when the row is built, while
// current follows the arrow keys.
class DropdownRow : public QWidget {
public:
    DropdownRow(std::function<void()> onTap, bool selected, QWidget *parent) : QWidget(parent), onTap_(std::move(onTap)), selected_(selected)
    {
        setCursor(Qt::PointingHandCursor);
    }
    // Written by DropdownBody, which must also call update() to make the change visible.
    bool current = false;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (rect().contains(e->position().toPoint()) && onTap_)
            onTap_();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(6, 2, -6, -2);
        if (selected_)
            StyleHelper::selectedDecoration().paint(p, r, layoutDirection());
        if (current) {
            p.setPen(QPen(ColorsManager::brandBlue(), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r, 8, 8);
        }
    }

private:
    std::function<void()> onTap_;
    bool selected_;
};
}

DropdownBody::DropdownBody(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("dropdown_body"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (args_.searchable) {
        search_ = new QLineEdit(this);
        search_->setObjectName(QStringLiteral("dropdown_search"));
        search_->setPlaceholderText(args_.searchHint);
        search_->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid %1;border-radius:6px;padding:4px 8px;font-size:13px;}"
                                              "QLineEdit:focus{border-color:%2;}")
                                   .arg(ColorsManager::lightGray50().name(QColor::HexArgb), ColorsManager::brandBlue().name(QColor::HexArgb)));
        // Lets the body see arrow keys and Enter first while the focus stays in the search box.
        search_->installEventFilter(this);
        auto *wrap = new QHBoxLayout;
        wrap->setContentsMargins(8, 8, 8, 4);
        wrap->addWidget(search_);
        column->addLayout(wrap);
        connect(search_, &QLineEdit::textChanged, this, [this](const QString &t) {
            const QString term = ArabicSearch::normalizeTerm(t);
            // Comparing the normalised terms means an edit that normalises to the same text
            // neither rebuilds the rows nor loses the keyboard position.
            if (term != term_) {
                term_ = term;
                rebuild();
            }
        });
    }
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget(scroll);
    rows_ = new QVBoxLayout(inner);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);
    // Without a search box the body itself must take the focus to receive the arrow keys.
    setFocusPolicy(Qt::StrongFocus);
    rebuild();
}

bool DropdownBody::isParty() const
{
    return args_.userType == UserType::supplier || args_.userType == UserType::customer;
}

// An empty term matches every item. Otherwise a ready search key decides alone, and only items
// without one are matched by text and then by subtitle.
bool DropdownBody::_matches(int i) const
{
    if (term_.isEmpty())
        return true;
    if (args_.searchKeys && i < args_.searchKeys->size())
        return args_.searchKeys->at(i).contains(term_);
    if (ArabicSearch::normalizeTerm(args_.items[i]).contains(term_))
        return true;
    if (i < args_.subTitles.size() && ArabicSearch::normalizeTerm(args_.subTitles[i]).contains(term_))
        return true;
    return false;
}

QWidget *DropdownBody::row(int index) const
{
    // The number in the name is the item's index in args_.items, not its place among the filtered
    // rows.
    return findChild<QWidget *>(QStringLiteral("dropdown_row_%1").arg(index));
}

// Throws away all rows and builds those that match term_. Runs at construction, on a changed
// search term and on a changed layout direction.
void DropdownBody::rebuild()
{
    while (QLayoutItem *item = rows_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // The old row lives until the event loop deletes it. Clearing its name stops row()
            // from finding it in place of the new row with the same index.
            w->setObjectName(QString());
            w->deleteLater();
        }
        // takeAt hands over the layout item, which does not own its widget, so the two are
        // released separately.
        delete item;
    }
    // shown_ maps visible places to item indexes: if only items 2 and 5 match, it is {2, 5}.
    // current_ is a place in shown_, so it must be reset together with it.
    shown_.clear();
    current_ = -1;
    for (int i = 0; i < args_.items.size(); ++i) {
        if (!_matches(i))
            continue;
        shown_ << i;
        const QString text = args_.items[i];
        // Compared by text, so items with equal text are all marked.
        const bool selected = args_.selected && *args_.selected == text;
        // Text and index are captured by value. The index callback runs before the text callback,
        // so a caller can tell equal texts apart.
        auto *r = new DropdownRow([this, text, i] {
            if (args_.onSelectIndex)
                args_.onSelectIndex(i);
            if (args_.onSelect)
                args_.onSelect(text);
        }, selected, rows_->parentWidget());
        r->setObjectName(QStringLiteral("dropdown_row_%1").arg(i));
        auto *h = new QHBoxLayout(r);
        // The 6 and 2 repeat the inset used when the row paints its frame; the 16 and 6 are the
        // padding inside that frame.
        h->setContentsMargins(6 + 16, 2 + 6, 6 + 16, 2 + 6);
        auto *lead = new QVBoxLayout;
        auto *line = new QHBoxLayout;
        auto *name = new QLabel(text, r);
        name->setObjectName(QStringLiteral("dropdown_row_text"));
        QFont f = name->font();
        f.setBold(true);
        if (args_.fontSize)
            setFontPixelSize(f, *args_.fontSize);
        name->setFont(f);
        name->setWordWrap(true);
        name->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        line->addWidget(name);
        if (i < args_.badges.size() && args_.badges[i]) {
            line->addSpacing(8);
            line->addWidget(new BadgeChip(*args_.badges[i], r));
        }
        line->addStretch();
        lead->addLayout(line);
        if (isParty()) {
            // The label is added even when there is no subtitle, so party rows keep the same
            // structure.
            auto *sub = new QLabel(i < args_.subTitles.size() ? args_.subTitles[i] : QString(), r);
            sub->setObjectName(QStringLiteral("dropdown_row_subtitle"));
            // digits carry no direction of their own: place them at the start side explicitly
            sub->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
                              | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
            QFont sf = sub->font();
            setFontPixelSize(sf, 12);
            sub->setFont(sf);
            QPalette sp = sub->palette();
            sp.setColor(QPalette::WindowText, ColorsManager::grayLight400());
            sub->setPalette(sp);
            lead->addWidget(sub);
            lead->addSpacing(2);
        }
        h->addLayout(lead, 1);
        // The repeat icon takes the place of the check mark: an order list never shows a check,
        // and neither does a party list.
        if (args_.isOrder) {
            BtnWidget::Args ra;
            ra.icon = QStringLiteral("repeat");
            ra.iconColor = ColorsManager::white();
            ra.background = ColorsManager::brandBlue();
            ra.iconWidth = ra.iconHeight = 16;
            ra.verticalPadding = ra.horizontalPadding = 6;
            ra.enabled = true;
            auto *repeat = new BtnWidget(std::move(ra), r);
            repeat->setAttribute(Qt::WA_TransparentForMouseEvents);  // the whole row is the tap target
            repeat->setObjectName(QStringLiteral("dropdown_row_repeat"));
            h->addWidget(repeat);
        } else if (selected && !isParty()) {
            auto *check = new QLabel(QStringLiteral("✓"), r);
            check->setObjectName(QStringLiteral("dropdown_row_check"));
            QPalette cp = check->palette();
            cp.setColor(QPalette::WindowText, ColorsManager::brandBlue());
            check->setPalette(cp);
            h->addWidget(check);
        }
        rows_->addWidget(r);
        r->show();  // rebuilt while the list is on screen
    }
    // Keeps a short list at the top instead of spreading its rows over the height.
    rows_->addStretch();
}

void DropdownBody::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // The subtitle alignment is fixed when a row is built, so a new direction needs new rows.
    if (e->type() == QEvent::LayoutDirectionChange)
        rebuild();
}

// Moves the keyboard mark by one visible row and repaints the old and the new one. It does nothing
// when the filter leaves no rows.
void DropdownBody::moveCurrent(int step)
{
    if (shown_.isEmpty())
        return;
    // With no current row the lookup gives -1, no widget has that name, and the step is skipped.
    // The cast holds because rebuild gives these names only to DropdownRow objects.
    if (auto *old = static_cast<DropdownRow *>(row(shown_.value(current_, -1))))
        old->current = false, old->update();
    // With five rows and none current, Down starts at 0 and Up at 4. After that the ends hold:
    // Down at 4 stays at 4.
    current_ = current_ < 0 ? (step > 0 ? 0 : int(shown_.size()) - 1) : std::clamp(current_ + step, 0, int(shown_.size()) - 1);
    if (auto *now = static_cast<DropdownRow *>(row(shown_[current_])))
        now->current = true, now->update();
}

void DropdownBody::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Down)
        moveCurrent(+1);
    else if (e->key() == Qt::Key_Up)
        moveCurrent(-1);
    else if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && current_ >= 0 && args_.onSelect) {
        // Same order as a tap, index and then text. Enter without a current row falls through to
        // the default handling.
        if (args_.onSelectIndex)
            args_.onSelectIndex(shown_[current_]);
        args_.onSelect(args_.items[shown_[current_]]);
    }
    else
        QWidget::keyPressEvent(e);
}

bool DropdownBody::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Just these keys are taken from the line edit; Left, Right and typed characters still
        // edit the term.
        if (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- placement ---

DropdownPlacement DropdownPlacement::searchable(const QRect &box, const QSize &window, int listWidth, int maxHeight,
                                                int topInset, int bottomInset)
{
    // Free height on each side of the box, less a gap of 4 to the box and a margin of 8 to the
    // edge. In a window 800 high without insets, a box at top 600 and 44 high has 144 below and
    // 588 above.
    const int below = window.height() - bottomInset - (box.top() + box.height() + 4) - 8;
    const int above = (box.top() - 4) - 8 - topInset;
    // Opens upwards only when there is little room below and more above; 144 against 588 goes up.
    const bool up = below < 200 && above > below;
    // The inner max keeps the upper bound from falling under 120, as std::clamp needs ordered
    // bounds. With 588 free and a maximum of 250 the limit is 250, so the top becomes 596 - 250 =
    // 346.
    const int limit = std::clamp(up ? above : below, 120, std::max(120, maxHeight));
    int top = up ? (box.top() - 4) - limit : box.top() + box.height() + 4;
    // The minimum of 120 can exceed the room above, so the top is held inside the window margin.
    top = std::max(top, topInset + 8);
    int left = box.left();
    // In a window 400 wide, a list 160 wide at left 300 would end at 460, so it moves to 232.
    if (left + listWidth > window.width() - 8)
        left = window.width() - listWidth - 8;
    // Tested last, so the left margin wins when the list is wider than the window.
    if (left < 8)
        left = 8;
    return {QRect(left, top, listWidth, limit), up};
}

// --- CustomOneSelectDropdown ---

FloatingCard::FloatingCard(quint32 darkFill, quint32 lightFill, int outlineAlpha, QWidget *parent)
    : QWidget(parent), dark_(darkFill), light_(lightFill), outlineAlpha_(outlineAlpha)
{
}

void FloatingCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // The fill is chosen again at each paint from the two stored colours.
    p.fillPath(path, themed(dark_, light_));
    p.setPen(QPen(QColor(0, 0, 0, outlineAlpha_), 1));
    p.drawPath(path);
}

CustomOneSelectDropdown::CustomOneSelectDropdown(std::function<void(const QString &)> onChanged, QStringList items,
                                                 std::optional<QString> value, Options options, QWidget *parent)
    : QWidget(parent), onChanged_(std::move(onChanged)), items_(std::move(items)), value_(std::move(value)), o_(std::move(options))
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    box_ = new CustomContainer({}, this);
    box_->setObjectName(QStringLiteral("dropdown_box"));
    l->addWidget(box_);
    // Fills the box made above with empty arguments and connects its tap. The parameter is a copy,
    // so moving it back into value_ is harmless.
    setValue(value_);
}

CustomOneSelectDropdown::~CustomOneSelectDropdown()
{
    // The overlay belongs to the host, not to this widget, so it would outlive it and keep
    // callbacks that point here.
    _removeDropdown();
}

// Stores the value and rebuilds all the box's arguments from the options. It does not call
// onChanged_, and a list already open keeps the mark it was built with.
void CustomOneSelectDropdown::setValue(std::optional<QString> value)
{
    value_ = std::move(value);
    CustomContainer::Args a;
    a.iconColor = o_.iconColor;
    a.value = value_;
    a.userType = o_.userType;
    a.hint = o_.hint;
    a.containerBackground = o_.containerBackgroundColor;
    a.width = o_.width;
    a.textWidth = o_.textWidth;
    a.iconSize = o_.iconSize.value_or(9);
    a.textColor = o_.textColor;
    a.fontWeight = o_.fontWeight;
    a.useFlexibleForText = o_.useFlexibleForText;
    a.onTap = [this] { _toggleDropdown(); };
    box_->setArgs(std::move(a));
}

// Turns the texts held here from the language they are in to the new active one. A repeated event
// for the same language does nothing.
void CustomOneSelectDropdown::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    const AppLanguage to = activeLanguage();
    if (e->type() != QEvent::LanguageChange || to == shownIn_ || leftByRetranslation(this))
        return;
    // The old language is needed as the source of the translation, and the new one is stored at
    // once.
    const AppLanguage from = std::exchange(shownIn_, to);
    // A text the catalogue cannot translate stays as it is.
    const auto turned = [from, to](const QString &text) { return TextCatalogue::translate(text, from, to).value_or(text); };
    for (QString &item : items_)
        item = turned(item);
    o_.hint = turned(o_.hint);
    o_.searchHint = turned(o_.searchHint);
    // An open list is built again, in the new language, at the next tap.
    _removeDropdown();
    const std::optional<QString> before = value_;
    setValue(value_ ? std::optional<QString>(turned(*value_)) : std::nullopt);
    // Runs last, when items and box are already in the new language, and only if the value's text
    // really changed.
    if (value_ && value_ != before && onTurned_)
        onTurned_(*value_);
}

void CustomOneSelectDropdown::_toggleDropdown()
{
    if (isOpen())
        _removeDropdown();
    else
        _showDropdown();
}

// Null while the list is closed.
DropdownBody *CustomOneSelectDropdown::body() const
{
    return overlay_ ? overlay_->findChild<DropdownBody *>() : nullptr;
}

QWidget *CustomOneSelectDropdown::card() const
{
    return overlay_ ? overlay_->card() : nullptr;
}

void CustomOneSelectDropdown::_showDropdown()
{
    // The list works on a copy, so options changed while it is open show at the next opening.
    DropdownBody::Args b;
    b.items = items_;
    b.subTitles = o_.subTitles;
    b.selected = value_;
    b.userType = o_.userType;
    b.isOrder = o_.isOrder;
    b.fontSize = o_.fontSize;
    b.searchable = o_.searchable;
    b.searchHint = o_.searchHint;
    b.searchKeys = o_.searchKeys;
    b.badges = o_.badges;
    b.onSelectIndex = o_.onIndexChanged;
    b.onSelect = [this](const QString &text) {
        // the callback may replace this drop-down: keep a guard
        QPointer<CustomOneSelectDropdown> self(this);
        // The caller's callback runs while the list is still open; the list closes only
        // afterwards.
        if (onChanged_)
            onChanged_(text);
        if (self)
            _removeDropdown();
    };
    auto *body = new DropdownBody(std::move(b));
    // The list hangs under the overlay, not under this widget, so the direction is passed on by
    // hand.
    body->setLayoutDirection(layoutDirection());
    auto *cardWidget = new FloatingCard(0xFF181D25, 0xFFFFFFFF, 30);
    cardWidget->setObjectName(QStringLiteral("dropdown_card"));
    auto *cardLayout = new QVBoxLayout(cardWidget);
    cardLayout->setContentsMargins(0, 4, 0, 4);
    cardLayout->addWidget(body);
    overlay_ = new DropdownOverlay(this, cardWidget);
    connect(overlay_, &DropdownOverlay::dismissed, this, &CustomOneSelectDropdown::_removeDropdown);
    // follow the box while its page scrolls or the window changes
    for (QWidget *w = box_; w && w != window(); w = w->parentWidget())
        w->installEventFilter(this);
    window()->installEventFilter(this);
    place();
    cardWidget->show();
    // Gives the focus to whichever part handles keys, so typing or the arrow keys work at once.
    if (body->searchBox())
        body->searchBox()->setFocus();
    else
        body->setFocus();
}

// Puts the card against the box. Does nothing while the list is closed, so event handlers can call
// it freely.
void CustomOneSelectDropdown::place()
{
    if (!overlay_)
        return;
    QWidget *c = overlay_->card();
    const QRect boxRect = overlay_->rectOf(box_);
    const int listWidth = o_.maxWidth.value_or(boxRect.width());
    const int maxHeight = o_.maxHeight.value_or(250);
    if (o_.searchable) {
        const DropdownPlacement pl = DropdownPlacement::searchable(boxRect, overlay_->size(), listWidth, maxHeight);
        // the list grows with its rows up to the limit
        QRect r = pl.rect;
        // With a limit of 250, content 90 high gives 120, 180 gives 180 and 400 gives 250.
        r.setHeight(std::min(pl.rect.height(), std::max(c->sizeHint().height(), 120)));
        c->setGeometry(r);
        return;
    }
    int dx = 0;
    if (o_.width) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // An explicit offsetX wins, then right-to-left, then the desktop shift. On a left-to-right
        // desktop a box at left 500 puts the list at 380. Without a width there is no shift.
        dx = o_.offsetX.value_or(rtl ? -40 : (o_.isDesktopDx ? -120 : 6));
    }
    const int h = std::min(maxHeight, c->sizeHint().height());
    // The top is a fixed 55 below the top of the box, whatever the box's height; the card is at
    // least 40 high.
    c->setGeometry(boxRect.left() + dx, boxRect.top() + 55, listWidth, std::max(h, 40));
}

bool CustomOneSelectDropdown::eventFilter(QObject *watched, QEvent *event)
{
    // Reacts only while a list is open and lets the events pass on in any case.
    if (overlay_ && watched->isWidgetType()) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            place();
        else if (event->type() == QEvent::Hide && watched != window())
            QTimer::singleShot(0, this, [self = QPointer<CustomOneSelectDropdown>(this)] {
                // Checked on the next turn of the event loop, so an ancestor hidden and shown
                // again at once leaves the list open.
                if (self && !self->box_->isVisible())
                    self->_removeDropdown();
            });
    }
    return QWidget::eventFilter(watched, event);
}

void CustomOneSelectDropdown::_removeDropdown()
{
    // Undoes the filters set at opening, up to and including the window. Removing a filter that
    // was not installed has no effect, so this can also run while closed.
    for (QWidget *w = box_; w; w = w->parentWidget())
        w->removeEventFilter(this);
    if (overlay_) {
        overlay_->hide();
        // Deletion is put off because the call can come from a row inside the overlay whose
        // handler is still running. Hiding makes it vanish at once, and the null pointer marks the
        // list as closed.
        overlay_->deleteLater();
        overlay_ = nullptr;
    }
}

void CustomOneSelectDropdown::moveEvent(QMoveEvent *e)
{
    QWidget::moveEvent(e);
    place();
}

void CustomOneSelectDropdown::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    // The list lies on the window, so it would stay visible after the page with this widget is
    // hidden.
    _removeDropdown();
}
