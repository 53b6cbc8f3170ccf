/*
 * Shows the notification feed, grouped by day, with a page each for loading, the list, the empty
 * feed and an error. The controller's changed signal runs _body(), which picks the page and has
 * the list rebuilt. The rebuild compares row keys: equal keys update existing tiles in place,
 * different keys lay the column out again over several turns of the event loop. Tiles are kept by
 * notification id between rebuilds, while day headings and dividers are made anew. A tap on a tile
 * starts the read mark through a callback, then unfolds a long announcement or hands the
 * notification to the router.
 */
#include "views/notifications/screens/notifications_screen.h"

#include "bindings/registry.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/language/language_controller.h"
#include "controllers/notifications/notifications_controller.h"
#include "core/helper/image_helper.h"
#include "core/helper/notification_router.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/colors_manager.h"
#include "core/widgets/color_dot.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_section_card.h"
#include "core/widgets/clamped_label.h"
#include "core/widgets/custom_loading_widget.h"
#include "views/shell/header.h"
#include "views/sync/first_sync_gate.h"
#include "views/shell/page_drawer.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Some style sheets below repeat these tones as text and have to change with them:
// rgba(108,99,255) and #6C63FF are kViolet, #0277BF is kBlue and #F75555 is kRed.
const QColor kViolet(0x6C, 0x63, 0xFF);
const QColor kBlue(0x02, 0x77, 0xBF);
const QColor kOrange(0xF9, 0x73, 0x16);
const QColor kRed(0xF7, 0x55, 0x55);
const QColor kGreen(0x07, 0xBD, 0x74);

// The colour comes by value, so the shared constants stay opaque; the opacity runs from 0 to 1.
QColor alpha(QColor c, double a)
{
    c.setAlphaF(a);
    return c;
}

QString isoDay(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Decides what a tap does with a long text: announcements unfold in place, other notifications go
// to the router.
bool isAnnouncement(const AppNotification &n) { return n.isFromAdmin() || n.type == QLatin1String("staff_announcement"); }

// The circular type badge.
class Badge : public QWidget {
public:
    Badge(QWidget *parent) : QWidget(parent) { setFixedSize(44, 44); }
    void set(const QString &icon, const QColor &color)
    {
        icon_ = icon;
        color_ = color;
        update();
    }
    QString icon() const { return icon_; }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 3 px inset leaves a circle of 38 px in the 44 px widget. The shadow, moved down by
        // 1.5 px, ends at 42.5 and is not cut off.
        const QRectF circle = QRectF(rect()).adjusted(3, 3, -3, -3);
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(color_, 0.18));
        p.drawEllipse(circle.translated(0, 1.5)); // soft shadow
        QLinearGradient g(circle.topLeft(), circle.bottomRight());
        g.setColorAt(0, alpha(color_, 0.22));
        g.setColorAt(1, alpha(color_, 0.08));
        p.setBrush(g);
        p.setPen(QPen(alpha(color_, 0.35), 1));
        p.drawEllipse(circle);
        const QPixmap pix = ImageHelper::appSvgImage(icon_, color_, 22, 22);
        // Half of the 22 px icon is taken off the centre: 22 - 11 puts its corner at 11, 11.
        p.drawPixmap(QPointF(width() / 2.0 - 11, height() / 2.0 - 11), pix);
    }

private:
    QString icon_;
    QColor color_;
};

// The wrapped title: its height at a width is laid out once until its text or font changes (the
// list's layout asks every tile's height again whenever a tile is added).
class TitleLabel : public QLabel {
public:
    explicit TitleLabel(QWidget *parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("notification_title"));
        setWordWrap(true);
    }
    int heightForWidth(int width) const override
    {
        // The check comes before the lookup, so a changed text or font never gets an old height.
        // Eight widths are kept at most; with eight stored, the next call starts afresh, which
        // bounds the cache while a window is being dragged wider.
        if (text() != text_ || font() != font_ || heights_.size() >= 8) {
            text_ = text();
            font_ = font();
            heights_.clear();
        }
        auto it = heights_.find(width);
        if (it == heights_.end())
            it = heights_.insert(width, QLabel::heightForWidth(width));
        return it.value();
    }

private:
    // Mutable because heightForWidth() is const and still has to fill the cache.
    mutable QHash<int, int> heights_;
    mutable QString text_;
    mutable QFont font_;
};

// The thin line between two tiles of one day.
class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("notification_divider"));
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The colour is read at each paint and not stored, so a repaint picks up the current one.
        p.fillRect(rect(), alpha(ColorsManager::grayLight300(), 0.4));
    }
};

} // namespace

// --- tile ---------------------------------------------------------------------------------------

_NotificationTile::_NotificationTile(AppNotification notification, QString languageCode, std::function<void()> onTap,
                                     QWidget *parent)
    : QWidget(parent), notification_(std::move(notification)), languageCode_(std::move(languageCode)), onTap_(std::move(onTap))
{
    // The id in the name gives each tile of the feed its own object name.
    setObjectName(QStringLiteral("notification_tile_") + notification_.id);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    badge_ = new Badge(this);
    badge_->setObjectName(QStringLiteral("notification_badge"));
    row->addWidget(badge_, 0, Qt::AlignTop);
    // From top to bottom the column holds the pill, the sender, the title row, the body and "See
    // More". The optional ones are inserted later at positions worked out from what is already
    // there.
    column_ = new QVBoxLayout;
    column_->setSpacing(4);
    row->addLayout(column_, 1);

    // The administration pill, the sender line and "See More" are made when a notice needs them.
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    title_ = new TitleLabel(this);
    titleRow->addWidget(title_, 1);
    age_ = new QLabel(this);
    age_->setObjectName(QStringLiteral("notification_age"));
    QFont small = age_->font();
    small.setPixelSize(11);
    age_->setFont(small);
    titleRow->addWidget(age_, 0, Qt::AlignTop);
    dot_ = new ColorDot(kBlue, 8, this);
    dot_->setObjectName(QStringLiteral("notification_dot"));
    titleRow->addWidget(dot_, 0, Qt::AlignVCenter);
    column_->addLayout(titleRow);

    // Three lines is also the limit measureBody() counts against and _toggle() returns to; the
    // three places have to agree, or "See More" would not match what is cut off. The line height
    // is repeated in _toggle() as well.
    body_ = new ClampedLabel(QString(), 3, this);
    body_->setObjectName(QStringLiteral("notification_body"));
    body_->setLineHeight(1.45);
    column_->addWidget(body_);
    // Comes last, since it fills the labels made above.
    render();
}

// An equal notification changes nothing, so the list can hand every tile its notification again
// and only the changed ones render.
void _NotificationTile::setNotification(const AppNotification &notification)
{
    if (notification == notification_)
        return;
    notification_ = notification;
    render();
}

// Icon name for a type; a type not in the table gets the general announcement icon. _typeColor()
// has the same keys, so a new type belongs in both tables, or it shows its own icon in the default
// blue, or the other way round.
QString _NotificationTile::_typeIcon(const QString &type)
{
    static const QHash<QString, QString> icons = {
        {"stock_digest", "ntf_inventory"},      {"low_stock", "ntf_inventory"},
        {"negative_stock", "ntf_trending_down"}, {"expiring_stock", "ntf_event_busy"},
        {"account_approved", "ntf_verified"},    {"product_approved", "ntf_verified"},
        {"purchase_draft_finalized", "ntf_receipt"}, {"account_rejected", "ntf_gpp_bad"},
        {"product_rejected", "ntf_gpp_bad"},     {"cashbox_shortage", "ntf_money_off"},
        {"negative_wallet", "ntf_wallet"},       {"large_expense", "ntf_payments"},
        {"purchase_recorded", "ntf_cart"},       {"order_reversed_admin", "ntf_undo"},
        {"stocktaking_unapproved", "ntf_inventory"}, {"permissions_changed", "ntf_admin"},
        {"chain_transfer_incoming", "ntf_shipping"}, {"chain_transfer_request", "ntf_inbox"},
        {"chain_transfer_received", "ntf_check_circle"}, {"chain_transfer_request_declined", "ntf_cancel"},
        {"chain_transfer_rejected", "ntf_cancel"}, {"chain_transfer_cancelled", "ntf_cancel"},
        {"chain_transfer_request_cancelled", "ntf_cancel"}, {"staff_announcement", "ntf_voice"},
    };
    return icons.value(type, QStringLiteral("ntf_campaign"));
}

// An unknown type is blue. Notifications from the administration do not come here: render() gives
// them violet whatever their type.
QColor _NotificationTile::_typeColor(const QString &type)
{
    static const QHash<QString, QColor> colours = {
        {"stock_digest", kOrange},          {"low_stock", kOrange},
        {"negative_stock", kRed},           {"expiring_stock", kRed},
        {"account_approved", kGreen},       {"product_approved", kGreen},
        {"purchase_draft_finalized", kGreen}, {"account_rejected", kRed},
        {"product_rejected", kRed},         {"cashbox_shortage", kRed},
        {"negative_wallet", kRed},          {"large_expense", kOrange},
        {"purchase_recorded", kBlue},       {"order_reversed_admin", kOrange},
        {"stocktaking_unapproved", kOrange}, {"permissions_changed", kBlue},
        {"chain_transfer_incoming", kBlue}, {"chain_transfer_request", kBlue},
        {"chain_transfer_received", kGreen}, {"chain_transfer_request_declined", kRed},
        {"chain_transfer_rejected", kRed},  {"chain_transfer_cancelled", kRed},
        {"chain_transfer_request_cancelled", kRed}, {"staff_announcement", kBlue},
    };
    return colours.value(type, kBlue);
}

// Age in the largest whole unit, rounded down: 59 s is "Just now", 90 s is "1m ago", 3599 s is
// "59m ago", 86399 s is "23h ago" and six days are "6d ago". From seven days on, the local date is
// shown. A time in the future gives a negative count, which also falls under "Just now".
QString _NotificationTile::_relativeTime(const QDateTime &time, const QDateTime &now)
{
    const qint64 seconds = time.secsTo(now);
    const qint64 minutes = seconds / 60;
    if (minutes < 1)
        return tx(u"الآن", u"Just now", u"Az once");
    const qint64 hours = seconds / 3600;
    const QString m = QString::number(minutes), h = QString::number(hours);
    if (hours < 1)
        return tx(QString(QStringLiteral("قبل ") + m + QStringLiteral(" دقيقة")), QString(m + QStringLiteral("m ago")),
                  QString(m + QStringLiteral(" dk once")));
    const qint64 days = seconds / 86400;
    if (days < 1)
        return tx(QString(QStringLiteral("قبل ") + h + QStringLiteral(" ساعة")), QString(h + QStringLiteral("h ago")),
                  QString(h + QStringLiteral(" sa once")));
    if (days > 6)
        return isoDay(time.toLocalTime().date());
    const QString d = QString::number(days);
    return tx(QString(QStringLiteral("قبل ") + d + QStringLiteral(" يوم")), QString(d + QStringLiteral("d ago")),
              QString(d + QStringLiteral(" g once")));
}

// Brings every part of the tile in line with notification_. It runs for the first display and
// again after each change, so whatever it shows for one state it must also hide for the other.
void _NotificationTile::render()
{
    ++renders_;
    const AppNotification &n = notification_;
    const bool unread = !n.readAt;
    const bool admin = n.isFromAdmin();
    // The cast relies on the constructor having put a Badge into badge_. The administration's look
    // wins over the type's.
    static_cast<Badge *>(badge_)->set(admin ? QStringLiteral("ntf_campaign") : _typeIcon(n.type),
                                      admin ? kViolet : _typeColor(n.type));
    if (admin && !adminPill_) {
        adminPill_ = new QLabel(this);
        adminPill_->setObjectName(QStringLiteral("notification_admin_pill"));
        adminPill_->setStyleSheet(QStringLiteral("QLabel { background: rgba(108,99,255,0.14); color: #6C63FF; border-radius: 9px; "
                                                 "padding: 1px 8px; font-size: 11px; font-weight: 700; }"));
        // Always goes to the top. A sender line made earlier moves down by one, so the pill stays
        // above it whichever came first.
        column_->insertWidget(0, adminPill_, 0, Qt::AlignLeading);
    }
    if (adminPill_) {
        adminPill_->setText(tx(u"من إدارة كافيلو", u"From Kavelo Team", u"Kavelo Yönetiminden"));
        adminPill_->setVisible(admin);
    }
    if (n.isFromManager()) {
        if (!sender_) {
            sender_ = new QLabel(this);
            sender_->setObjectName(QStringLiteral("notification_sender"));
            sender_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(ColorsManager::grayLight500().name()));
            // Below the pill if there is one, else at the top, and in both cases above the title
            // row.
            column_->insertWidget(adminPill_ ? 1 : 0, sender_);
        }
        // Without a name the line speaks of the pharmacy manager in general. The tooltip carries
        // the same line without the symbol.
        const std::optional<QString> name = n.senderName();
        const QString line = name ? tx(u"من ", u"From ", u"Gönderen: ") + *name
                                  : tx(u"من مدير الصيدلية", u"From the pharmacy manager", u"Eczane yöneticisinden");
        sender_->setText(QStringLiteral("👤 ") + line);
        sender_->setToolTip(line);
    }
    if (sender_)
        sender_->setVisible(n.isFromManager());

    title_->setText(n.localizedTitle(languageCode_));
    QFont f = title_->font();
    // Unread titles are heavier. The new font also makes TitleLabel drop its stored heights, since
    // bolder text may wrap differently.
    f.setWeight(unread ? QFont::ExtraBold : QFont::DemiBold);
    title_->setFont(f);
    // Without a creation time there is no age to work out, so the label is hidden.
    age_->setVisible(bool(n.createdAt));
    if (n.createdAt)
        age_->setText(_relativeTime(*n.createdAt, Clock::now()));
    QPalette agePalette = age_->palette();
    agePalette.setColor(QPalette::WindowText, ColorsManager::grayLight500());
    age_->setPalette(agePalette);
    dot_->setVisible(unread);

    QString body = n.localizedBody(languageCode_).trimmed();
    body.replace(QLatin1Char('\n'), QChar::LineSeparator); // the line breaks of the text stay breaks
    body_->setText(body);
    body_->setColor(ColorsManager::grayLight500());
    body_->setVisible(!body.isEmpty());
    // Runs after the text is set, because it measures what the label holds now.
    measureBody();
    update();
}

// Finds out whether the body needs more than three lines, fixes its height for the current width
// and shows or hides "See More". It is called after a change of text, of size or of the unfolded
// state.
void _NotificationTile::measureBody()
{
    const QString text = body_->text();
    bool overflows = false;
    // For a body without a width the estimate takes 84 px off the tile: margins of 14 + 14, the 44
    // px badge and 12 px of spacing. A tile of 400 px gives 316; narrow ones count as at least
    // 120.
    const int width = body_->width() > 0 ? body_->width() : std::max(120, this->width() - 84);
    // Measured again only when the text, the width or the opening changed (a list's layout resizes
    // its tiles many times to the same size).
    const Measure measure{text, width, _expanded, body_};
    // The label itself is part of the comparison, so the replacement made by _toggle() is measured
    // and gets its own height.
    if (measure == measured_)
        return;
    measured_ = measure;
    if (!text.isEmpty()) {
        QTextLayout layout(text, body_->font());
        QTextOption option;
        // Breaks between words, and inside a word where it alone is wider than the line, so a long
        // unbroken string is counted in lines too.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            // The fourth line settles the question, so a long text is not laid out to its end.
            // Exactly three lines leave the counter at 3, which is no overflow.
            if (++lines > 3)
                break;
        }
        layout.endLayout();
        overflows = lines > 3;
    }
    // _handleTap() reads this to decide whether there is anything to unfold.
    _bodyOverflows = overflows;
    // The body keeps the height its lines need at this width (the tile's layout does not ask it).
    if (!text.isEmpty())
        body_->setFixedHeight(body_->heightForWidth(width));
    // An unfolded body keeps its button even if it would now fit in three lines, for instance
    // after the window grew; without it the user could not fold the text again.
    const bool expandable = !text.isEmpty() && (_bodyOverflows || _expanded);
    if (expandable && !seeMore_) {
        seeMore_ = new QPushButton(this);
        seeMore_->setObjectName(QStringLiteral("notification_see_more"));
        seeMore_->setFlat(true);
        seeMore_->setCursor(Qt::PointingHandCursor);
        seeMore_->setStyleSheet(QStringLiteral("QPushButton { color: #0277BF; border: none; font-size: 12px; font-weight: 600; "
                                               "padding: 0; text-align: left; }"));
        connect(seeMore_, &QPushButton::clicked, this, &_NotificationTile::_toggle);
        // Placed directly below the body. The button is made once and afterwards only shown,
        // hidden and relabelled.
        column_->insertWidget(column_->indexOf(body_) + 1, seeMore_, 0, Qt::AlignLeading);
    }
    if (!seeMore_)
        return;
    seeMore_->setVisible(expandable);
    seeMore_->setText(_expanded ? tx(u"عرض أقل", u"See Less", u"Daha az göster") + QStringLiteral(" ▴")
                                : tx(u"عرض المزيد", u"See More", u"Daha Fazla Gör") + QStringLiteral(" ▾"));
}

// Switches between three lines and the whole text. The limit is given when a label is constructed,
// so the body is replaced by a new label with the same text and look; 100000 lines serve as no
// limit.
void _NotificationTile::_toggle()
{
    _expanded = !_expanded;
    auto *fresh = new ClampedLabel(body_->text(), _expanded ? 100000 : 3, this);
    fresh->setObjectName(QStringLiteral("notification_body"));
    fresh->setLineHeight(1.45);
    fresh->setColor(ColorsManager::grayLight500());
    // Asks about visibility within the tile, so the answer is right even while the tile itself is
    // not on screen.
    fresh->setVisible(body_->isVisibleTo(this));
    // The new label takes the old one's place before that is deleted; afterwards its position
    // could no longer be looked up.
    column_->insertWidget(column_->indexOf(body_), fresh);
    delete body_;
    body_ = fresh;
    // The new label has no fixed height yet, and the button's text has to follow the new state.
    measureBody();
}

void _NotificationTile::_handleTap()
{
    // Comes first, so the read mark starts whatever the tap does next.
    if (onTap_)
        onTap_(); // the read mark runs in the background
    // A long announcement opens and closes in place and never reaches the router. One that fits in
    // three lines is routed like any other notification.
    if (isAnnouncement(notification_) && (_bodyOverflows || _expanded)) {
        _toggle();
        return;
    }
    NotificationRouter::route(notification_.data, notification_.type);
}

void _NotificationTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The tint of an unread tile is painted first, so the administration's stripe lies over it.
    if (!notification_.readAt)
        p.fillRect(rect(), themed(0xFF15293A, 0x59DFEFFA));
    if (notification_.isFromAdmin()) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The 4 px stripe marks the leading edge: x = 0 from left to right, and in a 400 px tile x
        // = 396 from right to left.
        p.fillRect(rtl ? QRect(width() - 4, 0, 4, height()) : QRect(0, 0, 4, height()), kViolet);
    }
}

void _NotificationTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Another width can wrap the text into more or fewer lines; an unchanged one returns early
    // from the measuring.
    measureBody();
}

void _NotificationTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Counts as a tap only when released inside the tile, so pressing and dragging away cancels
    // it. "See More" handles its own clicks.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _handleTap();
    QWidget::mouseReleaseEvent(event);
}

// --- screen -------------------------------------------------------------------------------------

std::optional<QString> NotificationsScreen::_dayLabel(const std::optional<QDateTime> &time, const QDateTime &now)
{
    // A notification without a time has no day and so never opens a group.
    if (!time)
        return std::nullopt;
    const QDate today = now.toLocalTime().date();
    const QDate day = time->toLocalTime().date();
    // Counts calendar days in local time, not spans of 24 hours: 23:50 seen at 00:10 is already
    // "Yesterday". A date ahead of today gives a negative number and is labelled "Today".
    const qint64 days = day.daysTo(today);
    if (days > 0) {
        if (days == 1)
            return tx(u"أمس", u"Yesterday", u"Dün");
        return isoDay(day);
    }
    return tx(u"اليوم", u"Today", u"Bugün");
}

// Turns the feed into rows, with a heading wherever the day label changes: two of today, one
// undated and one of yesterday become Today, three notifications, Yesterday, one notification. The
// comparison is with the latest heading alone, so the rows depend on the feed being in date order.
// An empty feed gives no rows.
QList<NotificationsScreen::Entry> NotificationsScreen::_buildEntries(const QList<AppNotification> &notifications,
                                                                    const QDateTime &now)
{
    QList<Entry> entries;
    std::optional<QString> last;
    for (const AppNotification &n : notifications) {
        const std::optional<QString> label = _dayLabel(n.createdAt, now);
        // An undated notification leaves the latest label as it is, so the next one of the same
        // day gets no second heading.
        if (label && label != last) {
            entries.append({label, std::nullopt});
            last = label;
        }
        entries.append({std::nullopt, n});
    }
    return entries;
}

NotificationsScreen::NotificationsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NotificationsScreen"));
    // Without a registered controller the pointer stays null, and _body() then shows the empty
    // view.
    if (Registry::hasInstance() && Registry::instance().isControllerRegistered<NotificationsController>())
        controller_ = &Registry::instance().controller<NotificationsController>();
    build();
    if (controller_)
        connect(controller_, &NotificationsController::changed, this, &NotificationsScreen::_body);
    // Shows at once what the controller already holds; the load below refreshes it later.
    _body();
    QPointer<NotificationsScreen> self(this);
    // Loading starts on the next turn of the event loop, when the constructor has finished. The
    // screen may be gone by then, hence the guarded pointer.
    QTimer::singleShot(0, this, [self] {
        if (self && self->controller_)
            startDetached(self->controller_->loadNotifications(), self->controller_);
    });
}

NotificationsController *NotificationsScreen::_controller() const { return controller_.data(); }

// Language for the notification texts: the language controller's if one is registered, else the
// active one.
QString NotificationsScreen::_lang() const
{
    if (Registry::hasInstance() && Registry::instance().isRegistered<LanguageController>())
        return languageCode(Registry::instance().get<LanguageController>().language());
    return languageCode(activeLanguage());
}

// Creates all bars and pages once; later changes show, hide or fill them. header_ stays null when
// no drawer controller is registered, so its users check it.
void NotificationsScreen::build()
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // Desktop: the standard page header; narrower windows: a title bar with back and the action.
    if (Registry::hasInstance() && Registry::instance().isRegistered<DrawerScreenController>()) {
        header_ = new Header(false, std::nullopt, std::nullopt, false, tx(u"الإشعارات", u"Notifications", u"Bildirimler"), false, false, this);
        page->addWidget(header_);
    }
    narrowBar_ = new QWidget(this);
    narrowBar_->setObjectName(QStringLiteral("notifications_title_bar"));
    auto *bar = new QHBoxLayout(narrowBar_);
    // The arrow points against the reading direction, as it stands when the screen is built.
    auto *back = new QPushButton(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"), narrowBar_);
    back->setObjectName(QStringLiteral("notifications_back"));
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, [] { AppNavigator::pop(); });
    bar->addWidget(back);
    auto *barTitle = new QLabel(tx(u"الإشعارات", u"Notifications", u"Bildirimler"), narrowBar_);
    barTitle->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    bar->addWidget(barTitle, 1);
    narrowMarkAll_ = new QPushButton(tx(u"تعليم الكل كمقروء", u"Mark all read", u"Tumunu okundu isaretle"), narrowBar_);
    narrowMarkAll_->setObjectName(QStringLiteral("notifications_bar_mark_all"));
    narrowMarkAll_->setFlat(true);
    bar->addWidget(narrowMarkAll_);
    bar->addWidget(pageDrawerButton(narrowBar_));
    page->addWidget(narrowBar_);

    pages_ = new QStackedWidget(this);
    page->addWidget(new AppSectionCard(pages_, QMargins(16, 12, 16, 16), QMargins(16, 16, 16, 16), this), 1);

    loadingPage_ = new QWidget(pages_);
    loadingPage_->setObjectName(QStringLiteral("notifications_loading"));
    auto *loading = new QVBoxLayout(loadingPage_);
    loading->addWidget(new CustomLoadingWidget(40, QColor(), loadingPage_), 0, Qt::AlignCenter);
    pages_->addWidget(loadingPage_);

    // The list with its title row.
    listPage_ = new QWidget(pages_);
    auto *list = new QVBoxLayout(listPage_);
    list->setContentsMargins(0, 0, 0, 0);
    titleRow_ = new QWidget(listPage_);
    titleRow_->setObjectName(QStringLiteral("notifications_title_row"));
    auto *row = new QHBoxLayout(titleRow_);
    row->setContentsMargins(0, 0, 0, 8);
    title_ = new QLabel(tx(u"الإشعارات", u"Notifications", u"Bildirimler"), titleRow_);
    title_->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 800;"));
    row->addWidget(title_);
    unreadPill_ = new QLabel(titleRow_);
    unreadPill_->setObjectName(QStringLiteral("notifications_unread_pill"));
    unreadPill_->setStyleSheet(QStringLiteral("QLabel { background: #0277BF; color: white; border-radius: 10px; padding: 2px 10px; "
                                              "font-size: 12px; font-weight: 700; }"));
    row->addWidget(unreadPill_);
    row->addStretch(1);
    markAll_ = new QPushButton(tx(u"تعليم الكل كمقروء", u"Mark all read", u"Tumunu okundu isaretle"), titleRow_);
    markAll_->setObjectName(QStringLiteral("notifications_mark_all"));
    markAll_->setFlat(true);
    markAll_->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("ntf_done_all"), kBlue, 18, 18)));
    markAll_->setStyleSheet(QStringLiteral("QPushButton { color: #0277BF; font-weight: 600; border: none; }"));
    row->addWidget(markAll_);
    list->addWidget(titleRow_);
    _scrollController = new QScrollArea(listPage_);
    _scrollController->setObjectName(QStringLiteral("notifications_list"));
    _scrollController->setWidgetResizable(true);
    _scrollController->setFrameShape(QFrame::NoFrame);
    _scrollController->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(_scrollController);
    content->setAutoFillBackground(false);
    listColumn_ = new QVBoxLayout(content);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(0);
    // Takes up the space below the rows, so that a short list stays at the top.
    listColumn_->addStretch(1);
    _scrollController->setWidget(content);
    AppScrollbar::apply(_scrollController);
    list->addWidget(_scrollController, 1);
    pages_->addWidget(listPage_);

    // The empty view, behind the first-sync gate.
    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto *picture = new QLabel(empty);
    picture->setObjectName(QStringLiteral("notifications_empty_picture"));
    picture->setPixmap(QPixmap(QStringLiteral(":/assets/images/Notifications.png"))
                           .scaled(180, 180, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(picture);
    auto *emptyText = new QLabel(tx(u"لا يوجد لديك إشعارات في الوقت الحالي", u"You have no notifications at the moment",
                                    u"Şu anda bildirim yok"),
                                 empty);
    emptyText->setObjectName(QStringLiteral("notifications_empty_text"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(1);
    emptyPage_ = new FirstSyncGate(new AppScrollView(empty), false, false, pages_);
    emptyPage_->setObjectName(QStringLiteral("notifications_empty"));
    pages_->addWidget(emptyPage_);

    errorPage_ = new QWidget(pages_);
    errorPage_->setObjectName(QStringLiteral("notifications_error"));
    auto *error = new QVBoxLayout(errorPage_);
    error->addStretch(1);
    errorLabel_ = new QLabel(errorPage_);
    errorLabel_->setObjectName(QStringLiteral("notifications_error_text"));
    errorLabel_->setAlignment(Qt::AlignCenter);
    errorLabel_->setWordWrap(true);
    errorLabel_->setStyleSheet(QStringLiteral("color: #F75555;"));
    error->addWidget(errorLabel_);
    auto *retry = new QPushButton(tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"), errorPage_);
    retry->setObjectName(QStringLiteral("notifications_retry"));
    error->addWidget(retry, 0, Qt::AlignCenter);
    error->addStretch(1);
    pages_->addWidget(errorPage_);

    // Shared by the button of the title row and the one of the narrow bar. It waits for nothing:
    // the new state appears when the controller signals a change.
    const auto markAll = [this] {
        if (controller_)
            startDetached(controller_->markAllRead(), controller_);
    };
    connect(markAll_, &QPushButton::clicked, this, markAll);
    connect(narrowMarkAll_, &QPushButton::clicked, this, markAll);
    connect(retry, &QPushButton::clicked, this, [this] {
        if (controller_)
            startDetached(controller_->loadNotifications(), controller_);
    });
    // Needs both bars and the title row, so it comes at the end.
    arrangeBars();
}

// Shows either the narrow bar or the list's title row, never both. The narrow bar's button to mark
// all needs at least one unread notification.
void NotificationsScreen::arrangeBars()
{
    const bool desktop = Responsive::isDesktop(this);
    if (header_)
        header_->setVisible(desktop);
    narrowBar_->setVisible(!desktop);
    titleRow_->setVisible(desktop);
    const int unread = controller_ ? controller_->unreadCount : 0;
    narrowMarkAll_->setVisible(unread >= 1);
}

// Chooses the page from the controller's state. Notifications already there win: they stay visible
// during a reload and after a failed one. With an empty list, loading comes first, then an error,
// and otherwise the empty view.
void NotificationsScreen::_body()
{
    NotificationsController *c = _controller();
    const QList<AppNotification> empty;
    const QList<AppNotification> &list = c ? c->notifications : empty;
    const bool loading = c ? c->isLoading : false;
    const QString errorText = c ? c->errorText : QString();
    const int unread = c ? c->unreadCount : 0;
    unreadPill_->setText(QString::number(unread) + tx(u" غير مقروء", u" unread", u" okunmamış"));
    unreadPill_->setVisible(unread > 0);
    markAll_->setVisible(unread > 0);
    arrangeBars();
    if (loading && list.isEmpty()) {
        pages_->setCurrentWidget(loadingPage_);
        return;
    }
    if (errorText.isEmpty() || !list.isEmpty()) {
        if (list.isEmpty()) {
            // Also runs for an empty list, so the tiles of the notifications that left are
            // deleted.
            rebuildList();
            pages_->setCurrentWidget(emptyPage_);
        } else {
            rebuildList();
            pages_->setCurrentWidget(listPage_);
        }
        return;
    }
    errorLabel_->setText(errorText);
    pages_->setCurrentWidget(errorPage_);
}

// Identifies a row without its content: "d:Today" for a heading, "n:42" for the notification with
// id 42. The prefixes keep an id from matching a label, and a read mark leaves the key as it is.
QString NotificationsScreen::keyOf(const Entry &entry)
{
    return entry.label ? QStringLiteral("d:") + *entry.label : QStringLiteral("n:") + entry.notification->id;
}

// Brings the rows in line with the controller's list, as cheaply as the change allows. Equal keys
// mean the same rows in the same order; any other difference, a day label after midnight included,
// lays out the column again.
void NotificationsScreen::rebuildList()
{
    const QList<AppNotification> list = controller_ ? controller_->notifications : QList<AppNotification>();
    const QList<Entry> entries = _buildEntries(list, Clock::now());
    QStringList keys;
    keys.reserve(entries.size());
    for (const Entry &entry : entries)
        keys << keyOf(entry);
    // This also holds while a long list is still being laid out. The positions are the same, so
    // laidOut_ stays valid, and tiles not made yet are later built from the new entries.
    if (keys == entryKeys_) {
        // The same notifications under the same headers: only the tiles whose notification changed
        // render again (a read mark changes one), and nothing is laid out anew.
        entries_ = entries;
        for (const Entry &entry : entries)
            if (entry.notification)
                if (_NotificationTile *tile = tiles_.value(entry.notification->id))
                    tile->setNotification(*entry.notification);
        return;
    }
    // Take the rows out of the column (the tiles stay), then lay them out again in order.
    while (listColumn_->count() > 0)
        delete listColumn_->takeAt(0);
    qDeleteAll(separators_);
    separators_.clear();
    QSet<QString> ids;
    for (const AppNotification &n : list)
        ids.insert(n.id);
    // Keeps the tiles whose id is still in the feed, along with their unfolded state, and deletes
    // the others.
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        if (ids.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value(); // its notification left the list
        it = tiles_.erase(it);
    }
    entries_ = entries;
    entryKeys_ = keys;
    laidOut_ = 0;
    previousWasTile_ = false;
    // Makes a continuation still queued for the former list stop when its turn comes; otherwise
    // two layouts would fill the same column.
    ++layoutRound_;
    layOutMore();
}

// Adds rows from laidOut_ on and queues itself while some remain. The position and the kind of the
// last row are members, so the next turn carries on exactly where this one stopped.
void NotificationsScreen::layOutMore()
{
    // A long feed is laid out over several turns of the event loop, the newest first, so that the
    // screen never freezes while 200 tiles are made: each turn makes and shows tiles for about 4 ms.
    constexpr int kTurnMs = 4;
    // Two new tiles are made even when the first alone uses up the time, so slow turns still get
    // ahead. At 1 ms a tile, a turn makes four, and 200 tiles take about 50 turns.
    constexpr int kTilesAtLeast = 2;
    // Each turn ends the column with a stretch. It has to go before more rows follow, or they
    // would land below the gap.
    if (listColumn_->count() > 0)
        delete listColumn_->takeAt(listColumn_->count() - 1); // the closing stretch
    QWidget *content = listColumn_->parentWidget();
    const QString lang = _lang();
    QElapsedTimer turn;
    turn.start();
    int made = 0;
    for (; laidOut_ < entries_.size(); ++laidOut_) {
        const Entry &entry = entries_.at(laidOut_);
        if (entry.label) {
            auto *heading = new QLabel(*entry.label, content);
            heading->setObjectName(QStringLiteral("notification_day_header"));
            heading->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
            heading->setContentsMargins(4, 12, 4, 6);
            heading->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 800;")
                                       .arg(ColorsManager::grayLight500().name()));
            listColumn_->addWidget(heading);
            // Remembered so that the next rebuild can delete it; the dividers go into the same
            // list.
            separators_.append(heading);
            previousWasTile_ = false;
            continue;
        }
        const AppNotification &n = *entry.notification;
        _NotificationTile *tile = tiles_.value(n.id);
        // The time is checked for new tiles only, since headings and kept tiles cost little.
        // Stopping before the divider is added leaves no line at the end without a tile below it.
        if (!tile && made >= kTilesAtLeast && turn.elapsed() >= kTurnMs)
            break;
        // A divider separates two tiles in a row; after a heading there is none. This also holds
        // across turns.
        if (previousWasTile_) {
            auto *line = new Divider(content);
            listColumn_->addWidget(line);
            separators_.append(line);
        }
        if (tile) {
            tile->setNotification(n);
            // An earlier turn may have hidden this tile while it waited for its place.
            if (tile->isHidden())
                tile->show();
        } else {
            // The callback lives as long as the tile, so it holds guarded pointers and the id
            // instead of references into the list, which can be replaced in the meantime.
            QPointer<NotificationsController> controller = controller_;
            QPointer<NotificationsScreen> screen(this);
            const QString id = n.id;
            // The read mark of a tap, without waiting; the screen shows nothing for its failure.
            const std::function<void()> onTap = [controller, screen, id] {
                if (!controller || !screen)
                    return;
                // Looked up at the time of the tap, so the controller gets the tile's current
                // notification and not the one it was made with.
                if (_NotificationTile *t = screen->tiles_.value(id))
                    startDetached(controller->markRead(t->notification()), controller);
            };
            tile = new _NotificationTile(n, lang, onTap, content);
            tiles_.insert(n.id, tile);
            ++made;
        }
        listColumn_->addWidget(tile);
        // Shown (styled and laid out inside) here, within this turn's time, rather than all
        // together once the turn has ended.
        if (content->isVisible() && !tile->isVisible())
            tile->show();
        previousWasTile_ = true;
    }
    // Added after every turn, so a half-finished list already sits at the top.
    listColumn_->addStretch(1);
    if (laidOut_ >= entries_.size())
        return;
    // Tiles kept from the list before that are not in the column yet wait out of sight.
    for (int i = laidOut_; i < entries_.size(); ++i)
        if (entries_.at(i).notification)
            if (_NotificationTile *tile = tiles_.value(entries_.at(i).notification->id))
                tile->hide();
    const int round = layoutRound_;
    QPointer<NotificationsScreen> self(this);
    // A timer of zero lets the event loop deal with waiting input and painting between two turns.
    // The round is compared first, so a rebuild in between ends this chain.
    QTimer::singleShot(0, this, [self, round] {
        if (self && self->layoutRound_ == round)
            self->layOutMore();
    });
}

void NotificationsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width decides between the desktop and the narrow arrangement, so the bars are chosen
    // again after each resize.
    arrangeBars();
}

void NotificationsScreen::changeEvent(QEvent *event)
{
    // The header names the feed, not the section it was opened from.
    if (event->type() == QEvent::LanguageChange && header_)
        header_->setSectionTitle(tx(u"الإشعارات", u"Notifications", u"Bildirimler"));
    QWidget::changeEvent(event);
}
