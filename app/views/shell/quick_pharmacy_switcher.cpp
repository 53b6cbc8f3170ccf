/*
 * Wraps a logo widget and puts a small round badge on its rim that opens a popup list of the
 * user's pharmacies. A tap on the badge starts the _openList coroutine, which shows the menu,
 * waits for the picked index, filters out the current and the suspended pharmacies and hands the
 * chosen role to the switch action given at construction. refresh() decides whether the badge
 * shows and then calls place(), which sizes the whole switcher around logo and badge. Changes of
 * roles, language or terminal mode go through refresh(), while changes of the logo's size or the
 * layout direction need only place().
 */
#include "views/shell/quick_pharmacy_switcher.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/utils/completion.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"
#include "services/terminal/terminal_operator_service.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int kBadgeBox = 26;   // the badge with its 3-pixel margin
constexpr int kBadgeCircle = 20;
constexpr int kRowHeight = 48;
constexpr int kLogoSize = 30;

// Only an explicit false counts: a role without an organisation, or one whose flag is unset, is
// not suspended.
bool isSuspended(const Roles &role)
{
    return role.organization && role.organization->isActive && !*role.organization->isActive;
}

// Two opposite horizontal arrows, drawn in a square of the given size centred on the origin.
void drawSwapArrows(QPainter &p, double size, const QColor &colour)
{
    const double h = size / 2.0;
    QPen pen(colour, size * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The figure maps onto itself when turned by 180 degrees, so the badge looks the same after
    // each half turn. For size 13, h is 6.5: the shafts run from -5.2 to 5.2 at heights -2.73 and
    // 2.73, with heads 2.47 deep.
    const double top = -h * 0.42, bottom = h * 0.42, head = h * 0.38;
    p.drawLine(QPointF(-h * 0.8, top), QPointF(h * 0.8, top));
    p.drawLine(QPointF(h * 0.8, top), QPointF(h * 0.8 - head, top - head));
    p.drawLine(QPointF(h * 0.8, top), QPointF(h * 0.8 - head, top + head));
    p.drawLine(QPointF(h * 0.8, bottom), QPointF(-h * 0.8, bottom));
    p.drawLine(QPointF(-h * 0.8, bottom), QPointF(-h * 0.8 + head, bottom - head));
    p.drawLine(QPointF(-h * 0.8, bottom), QPointF(-h * 0.8 + head, bottom + head));
}

// The outlined pharmacy icon on a neutral round background: the logo of a pharmacy without one.
class PharmacyIconLogo : public QWidget {
public:
    explicit PharmacyIconLogo(QWidget *parent) : QWidget(parent) { setFixedSize(kLogoSize, kLogoSize); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ColorsManager::grayLight200());
        p.drawEllipse(rect());
        // An 18-pixel outlined shop front with a cross.
        const QRectF icon(QPointF(width() / 2.0 - 9, height() / 2.0 - 9), QSizeF(18, 18));
        p.setPen(QPen(ColorsManager::grayLight500(), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(icon.adjusted(2, 4, -2, -1), 2, 2);
        p.drawLine(QPointF(icon.left() + 1, icon.top() + 4), QPointF(icon.right() - 1, icon.top() + 4));
        // The cross sits in the middle of the shop's body: in the 30-pixel box the icon starts at
        // y 6, the body spans 10 to 23, and 15 + 1.5 gives 16.5.
        const QPointF c(icon.center().x(), icon.center().y() + 1.5);
        p.drawLine(c - QPointF(0, 3.5), c + QPointF(0, 3.5));
        p.drawLine(c - QPointF(3.5, 0), c + QPointF(3.5, 0));
    }
};

// The check-circle of the current pharmacy.
class CurrentMark : public QWidget {
public:
    explicit CurrentMark(QWidget *parent) : QWidget(parent) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ColorsManager::brandBlue());
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        // These points are fixed for the 18-pixel box set in the constructor; another size needs
        // other points.
        tick.moveTo(5, 9.5);
        tick.lineTo(8, 12.5);
        tick.lineTo(13, 6.5);
        p.drawPath(tick);
    }
};

} // namespace

// One menu row: logo, name (with the suspended caption under it) and the current pharmacy's check.
class _PharmacyRow : public QWidget {
public:
    _PharmacyRow(const Roles &role, bool current, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), onTap_(std::move(onTap))
    {
        setFixedHeight(kRowHeight);
        // Hover makes Qt repaint the row when the pointer enters or leaves, which paintEvent
        // relies on to draw and clear its highlight.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        const bool suspended = isSuspended(role);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(0);
        QWidget *logo = QuickPharmacySwitcher::_logo(role.organization ? role.organization->logo : std::nullopt, this);
        if (suspended) {
            // Only the logo is faded, so the name and the red caption stay readable. The logo
            // takes ownership of the effect.
            auto *fade = new QGraphicsOpacityEffect(logo);
            fade->setOpacity(0.4);
            logo->setGraphicsEffect(fade);
        }
        row->addWidget(logo);
        row->addSpacing(10);
        auto *column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addStretch(1);
        auto *name = new QLabel(this);
        name->setObjectName(QStringLiteral("quick-pharmacy-switcher-name"));
        const QString full = role.organization && role.organization->name ? *role.organization->name : QString();
        QFont font = name->font();
        font.setBold(current);
        name->setFont(font);
        // Measured with the font already set to bold for the current pharmacy, since bold text is
        // wider; measured earlier, the name could pass the 200 pixels. The tooltip keeps the full
        // name.
        name->setText(QFontMetrics(font).elidedText(full, Qt::ElideRight, 200));
        name->setToolTip(full);
        QPalette pal = name->palette();
        pal.setColor(QPalette::WindowText, suspended ? ColorsManager::grayLight500()
                                           : current ? ColorsManager::brandBlue()
                                                     : ColorsManager::blackLight900());
        name->setPalette(pal);
        column->addWidget(name);
        if (suspended) {
            auto *caption = new QLabel(tx(u"موقوفة", u"Suspended", u"Askıda"), this);
            caption->setObjectName(QStringLiteral("quick-pharmacy-switcher-suspended"));
            QFont small = caption->font();
            small.setPixelSize(11);
            caption->setFont(small);
            QPalette red = caption->palette();
            red.setColor(QPalette::WindowText, ColorsManager::errorRed());
            caption->setPalette(red);
            column->addWidget(caption);
        }
        column->addStretch(1);
        row->addLayout(column, 1);
        if (current) {
            row->addSpacing(8);
            auto *mark = new CurrentMark(this);
            mark->setObjectName(QStringLiteral("quick-pharmacy-switcher-current"));
            row->addWidget(mark);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!underMouse())
            return;
        QPainter p(this);
        p.fillRect(rect(), ColorsManager::grayScaleLight100());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release outside the row picks nothing. The callback closes the menu while this handler
        // is still running, so the menu must be freed with deleteLater, as _openList does, and not
        // deleted directly.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

// ---------------------------------------------------------------------------------------------
// The badge

int &_SwapBadge::pressDurationMs()
{
    // Handed out by reference, so that a caller can change the duration for all badges at once;
    // zero or less makes the change immediate.
    static int ms = 120;
    return ms;
}

int &_SwapBadge::turnDurationMs()
{
    static int ms = 300;
    return ms;
}

_SwapBadge::_SwapBadge(std::function<void()> onTap, QWidget *parent) : QWidget(parent), onTap_(std::move(onTap))
{
    setFixedSize(kBadgeBox, kBadgeBox);
    setCursor(Qt::PointingHandCursor);
    scaleAnim_ = new QVariantAnimation(this);
    scaleAnim_->setEasingCurve(QEasingCurve::OutCubic);
    connect(scaleAnim_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        scale_ = v.toDouble();
        update();
    });
    turnAnim_ = new QVariantAnimation(this);
    // OutBack runs a little past the end value and settles back, so shownTurns_ can briefly exceed
    // turns_.
    turnAnim_->setEasingCurve(QEasingCurve::OutBack);
    connect(turnAnim_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        shownTurns_ = v.toDouble();
        update();
    });
}

void _SwapBadge::_setPressed(bool pressed)
{
    // A repeated state must not restart the animation; _handleTap and mouseReleaseEvent can thus
    // release without checking first.
    if (pressed_ == pressed)
        return;
    pressed_ = pressed;
    const double target = pressed ? 0.82 : 1.0;
    scaleAnim_->stop();
    if (pressDurationMs() <= 0) {
        scale_ = target;
        update();
        return;
    }
    scaleAnim_->setDuration(pressDurationMs());
    // Starts from the scale now drawn, not from 1.0 or 0.82, so a quick release in the middle of
    // the shrinking turns back without a jump.
    scaleAnim_->setStartValue(scale_);
    scaleAnim_->setEndValue(target);
    scaleAnim_->start();
}

void _SwapBadge::_handleTap()
{
    _setPressed(false);
    // The target adds up instead of being reset: a second tap in mid-turn moves it another half
    // turn on, and the animation carries on from the angle now shown, in the same direction.
    turns_ += 0.5;
    turnAnim_->stop();
    if (turnDurationMs() <= 0) {
        shownTurns_ = turns_;
        update();
    } else {
        turnAnim_->setDuration(turnDurationMs());
        turnAnim_->setStartValue(shownTurns_);
        turnAnim_->setEndValue(turns_);
        turnAnim_->start();
    }
    if (onTap_)
        onTap_();
}

void _SwapBadge::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        _setPressed(true);
}

void _SwapBadge::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A tap needs both a press that began on the badge and a release inside it; dragging off
    // before letting go only restores the size.
    if (pressed_ && rect().contains(event->position().toPoint()))
        _handleTap();
    else
        _setPressed(false); // the press was cancelled
}

void _SwapBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With the origin moved to the centre, the scaling and the rotation below both work around the
    // middle of the badge.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale_, scale_);
    const double r = kBadgeCircle / 2.0;
    // A light shadow under the circle.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QPointF(0, 1.2), r + 0.8, r + 0.8);
    p.setBrush(ColorsManager::brandBlue());
    p.setPen(QPen(Qt::white, 1.5));
    // The 1.5-pixel pen lies half outside its path, so the radius is cut by 0.75 and the outer
    // edge falls at exactly 10, half of kBadgeCircle.
    p.drawEllipse(QPointF(0, 0), r - 0.75, r - 0.75);
    // Rotated only after the shadow and circle are drawn, so the shadow stays underneath while the
    // arrows turn. Half a turn is 0.5 * 360 = 180 degrees.
    p.rotate(shownTurns_ * 360.0);
    drawSwapArrows(p, 13, Qt::white);
}

// ---------------------------------------------------------------------------------------------
// The switcher

QuickPharmacySwitcher::QuickPharmacySwitcher(QWidget *child, std::optional<QList<Roles>> roles,
                                             std::optional<QString> currentRoleId, SwitchAction onSwitch, QWidget *parent)
    : QWidget(parent), child_(child), roles_(std::move(roles)), currentRoleId_(std::move(currentRoleId)),
      onSwitch_(std::move(onSwitch))
{
    setObjectName(QStringLiteral("quick-pharmacy-switcher"));
    if (child_) {
        // setParent hides a widget, hence the show() below. The event filter lets the switcher
        // follow later changes of the logo's size.
        child_->setParent(this);
        child_->installEventFilter(this);
        child_->show();
    }
    // The callback holds a guarded pointer, so a tap that arrives once the switcher is gone does
    // nothing.
    QPointer<QuickPharmacySwitcher> self(this);
    badge_ = new _SwapBadge([self] {
        if (self)
            startDetached(self->_openList(), self);
    }, this);
    badge_->setObjectName(QStringLiteral("quick-pharmacy-switcher-badge"));
    connect(&TerminalOperatorService::instance().terminalMode, &ObservableBase::changed, this,
            &QuickPharmacySwitcher::refresh);
    connect(&activeLanguageObs(), &ObservableBase::changed, this, &QuickPharmacySwitcher::refresh);
    refresh();
}

QList<Roles> QuickPharmacySwitcher::pharmaciesOf(const std::optional<QList<Roles>> &roles)
{
    QList<Roles> list;
    if (!roles)
        return list;
    // Roles without an organisation are left out, so they neither count towards showing the badge
    // nor appear in the menu.
    for (const Roles &role : *roles)
        if (role.organization)
            list << role;
    return list;
}

QPointF QuickPharmacySwitcher::_rimPoint(const QSizeF &size, Qt::LayoutDirection direction)
{
    // 0.7071 is the cosine of 45 degrees, which puts the point on the circle's lower diagonal, at
    // the left or, right to left, at the right. For a 40 by 40 logo the offset is about 14.14,
    // giving (5.86, 34.14) or (34.14, 34.14).
    const double r = std::min(size.width(), size.height()) / 2.0 * 0.7071;
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const double dx = direction == Qt::RightToLeft ? r : -r;
    return centre + QPointF(dx, r);
}

QWidget *QuickPharmacySwitcher::_logo(const std::optional<QString> &address, QWidget *parent)
{
    // An address of blanks only counts as none and gets the drawn icon.
    const QString trimmed = address.value_or(QString()).trimmed();
    QWidget *logo = nullptr;
    if (!trimmed.isEmpty()) {
        QLabel *image = ImageHelper::appCacheImage(QUrl(trimmed), Qt::KeepAspectRatioByExpanding, kLogoSize, kLogoSize,
                                                   isDarkMode(), parent);
        image->setFixedSize(kLogoSize, kLogoSize);
        // The image fills a square, so the mask cuts it to the same round outline as the drawn
        // icon.
        image->setMask(QRegion(0, 0, kLogoSize, kLogoSize, QRegion::Ellipse));
        logo = image;
    } else {
        logo = new PharmacyIconLogo(parent);
    }
    logo->setObjectName(QStringLiteral("quick-pharmacy-switcher-logo"));
    logo->setProperty("placeholder", trimmed.isEmpty());
    return logo;
}

void QuickPharmacySwitcher::setRoles(std::optional<QList<Roles>> roles, std::optional<QString> currentRoleId)
{
    roles_ = std::move(roles);
    currentRoleId_ = std::move(currentRoleId);
    refresh();
}

bool QuickPharmacySwitcher::badgeShown() const { return badge_->isVisibleTo(this); }

void QuickPharmacySwitcher::refresh()
{
    // One pharmacy leaves nothing to switch to, and in terminal mode the badge is hidden however
    // many there are.
    const bool several = pharmaciesOf(roles_).size() >= 2;
    const bool terminal = TerminalOperatorService::instance().terminalMode.get();
    badge_->setToolTip(tx(u"تغيير المؤسسة", u"Switch Pharmacy", u"Eczane Değiştir"));
    badge_->setVisible(several && !terminal);
    // Must follow setVisible, since place() reserves room only for a badge that is shown.
    place();
}

void QuickPharmacySwitcher::place()
{
    if (!child_) {
        setFixedSize(0, 0);
        return;
    }
    // The hint alone is not enough: a plain widget fixed at 40 by 40 can have a hint of -1 by -1,
    // which the minimum raises to 40 by 40. The maximum caps a hint that is too large.
    const QSize childSize = child_->sizeHint().expandedTo(child_->minimumSize()).boundedTo(child_->maximumSize());
    // The badge lies partly outside the logo; the switcher grows by that much so nothing is cut.
    const QPointF rim = _rimPoint(QSizeF(childSize), layoutDirection());
    const QRect badgeInChild(qRound(rim.x()) - kBadgeBox / 2, qRound(rim.y()) - kBadgeBox / 2, kBadgeBox, kBadgeBox);
    QMargins room;
    // isVisibleTo asks whether the badge would show along with the switcher, so the room is right
    // even before the switcher itself is on screen.
    if (badge_->isVisibleTo(this)) {
        // For a 40 by 40 logo, left to right, the badge box starts at (6 - 13, 34 - 13) = (-7, 21)
        // and ends at (19, 47). That needs 7 pixels at the left and 7 at the bottom: the logo
        // moves to (7, 0), the badge to (0, 21), and the switcher becomes 47 by 47.
        room.setLeft(std::max(0, -badgeInChild.left()));
        room.setTop(std::max(0, -badgeInChild.top()));
        // QRect::right() and bottom() name the last pixel inside, so one is added to get the real
        // edge.
        room.setRight(std::max(0, badgeInChild.right() + 1 - childSize.width()));
        room.setBottom(std::max(0, badgeInChild.bottom() + 1 - childSize.height()));
    }
    child_->setGeometry(QRect(QPoint(room.left(), room.top()), childSize));
    badge_->move(child_->pos() + badgeInChild.topLeft());
    badge_->raise();
    setFixedSize(childSize.width() + room.left() + room.right(), childSize.height() + room.top() + room.bottom());
}

bool QuickPharmacySwitcher::eventFilter(QObject *watched, QEvent *event)
{
    // place() resizes the child and so causes a Resize event itself; comparing with the wanted
    // size ends that loop and skips events that change nothing. The event is still passed on.
    if (watched == child_ && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        && child_->size() != child_->sizeHint().expandedTo(child_->minimumSize()).boundedTo(child_->maximumSize()))
        place();
    return QWidget::eventFilter(watched, event);
}

void QuickPharmacySwitcher::changeEvent(QEvent *event)
{
    // The badge changes to the other lower corner and the spare room moves with it.
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
    QWidget::changeEvent(event);
}

QCoro::Task<void> QuickPharmacySwitcher::_openList()
{
    QPointer<QuickPharmacySwitcher> self(this);
    QPointer<QWidget> child = child_;
    // The anchor is the logo's box on screen; without it nothing opens.
    if (!child || !child->isVisible() || !child->window())
        co_return;
    // A copy taken for the whole wait: the menu answers with an index into this list, which must
    // still fit if setRoles replaces the roles while the menu is open.
    const QList<Roles> pharmacies = pharmaciesOf(roles_);
    QPointer<_PharmacyMenu> menu = new _PharmacyMenu(pharmacies, currentRoleId_, this);
    auto sink = std::make_unique<Completion>();
    QPointer<Completion> slot(sink.get());
    connect(menu, &_PharmacyMenu::finished, sink.get(), [slot](int index) {
        if (slot)
            slot->complete(index);
    });
    // A menu destroyed without having reported ends the wait with -1, so the coroutine is not left
    // suspended.
    connect(menu, &QObject::destroyed, sink.get(), [slot] {
        if (slot)
            slot->complete(-1);
    });
    // Anchored 6 pixels below the logo; the logo's width is passed along so that a right-to-left
    // menu can line up with its right edge.
    menu->popupAt(child->mapToGlobal(QPoint(0, child->height() + 6)), child->width(), layoutDirection());
    const int index = (co_await awaitCompletion(std::move(sink))).toInt();
    if (menu)
        menu->deleteLater();
    // Only while the header is still shown.
    if (!self || !self->isVisible() || index < 0 || index >= pharmacies.size())
        co_return;
    const Roles role = pharmacies.at(index);
    // Two empty optionals compare equal, so without the first test a role with no id would pass
    // for the current one when no current id is set. The current id is read afresh here and may
    // have changed while the menu was open.
    if (role.id && role.id == self->currentRoleId_)
        co_return;
    // Suspended rows stay clickable in the menu; the tap is answered here with a warning instead
    // of a switch.
    if (isSuspended(role)) {
        startDetached(AppSnackBar::warning(tx(u"هذه الصيدلية موقوفة — لا يمكن الدخول إليها.",
                                              u"This pharmacy is suspended — it cannot be opened.",
                                              u"Bu eczane askıda — açılamaz."),
                                           std::nullopt, self));
        co_return;
    }
    if (self->onSwitch_) {
        // Copied into the coroutine, so the callable stays alive through the wait even if the
        // action leads to the switcher being destroyed.
        const SwitchAction action = self->onSwitch_;
        co_await action(self, role);
    }
}

// ---------------------------------------------------------------------------------------------
// The menu

_PharmacyMenu::_PharmacyMenu(const QList<Roles> &pharmacies, const std::optional<QString> &currentRoleId, QWidget *parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("quick-pharmacy-switcher-menu"));
    // Leaves the corners outside the rounded panel see-through; paintEvent draws the panel itself.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    for (int i = 0; i < pharmacies.size(); ++i) {
        const Roles &role = pharmacies.at(i);
        const bool current = role.id && role.id == currentRoleId;
        // i is the position in the caller's list, so the rows must be neither sorted nor skipped
        // here.
        auto *row = new _PharmacyRow(role, current, [this, i] { pick(i); }, this);
        row->setObjectName(QStringLiteral("quick-pharmacy-switcher-item-") + role.id.value_or(QString()));
        column->addWidget(row);
    }
    setMinimumWidth(260);
}

void _PharmacyMenu::popupAt(const QPoint &globalAnchor, int anchorWidth, Qt::LayoutDirection direction)
{
    setLayoutDirection(direction);
    // The size has to be settled before the next line reads width().
    adjustSize();
    // Right to left, the right edges line up: an anchor at x 900 that is 40 wide and a menu 260
    // wide give 900 + 40 - 260 = 680, so the menu ends at 940 like the logo.
    const int x = direction == Qt::RightToLeft ? globalAnchor.x() + anchorWidth - width() : globalAnchor.x();
    move(x, globalAnchor.y());
    show();
}

void _PharmacyMenu::pick(int index)
{
    // Stored before close(), because closing runs hideEvent, which reports this value.
    picked_ = index;
    close();
}

void _PharmacyMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ColorsManager::grayLight300(), 1));
    p.setBrush(ColorsManager::white());
    // The half-pixel inset centres the 1-pixel border on whole pixels, so it is drawn sharp and
    // not cut at the edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

void _PharmacyMenu::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void _PharmacyMenu::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // A pick, Escape and a click outside the popup all end in hiding it, so the result is sent
    // from this one place. The flag keeps a later hide from reporting a second time.
    if (finished_)
        return;
    finished_ = true;
    emit finished(picked_);
}
