/*
 * Draws one chat message as a row: an avatar, a rounded bubble with the text and its time, and
 * extras that depend on who wrote it. The ChatBubble constructor builds the whole tree once from a
 * ChatMessage, so colours and translated texts picked there stay as they were until a new bubble
 * is made. A user's message gets edit and retry buttons that call the handlers passed in, while an
 * assistant's message may get numbered source chips that open web addresses. The constructor sets
 * no width limit on the bubble: fitToWindowWidth does that and has to be called again when the
 * window's width changes.
 */
#include "views/chat/widgets/chat_bubble.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/platform/url_launcher.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/widgets/wrap_layout.h"

#include <QBitmap>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ChatColors {
QColor assistantGreen() { return argb(0xFF7AB002); }
// Also colours the number in a source chip and its pale disc, so a change here reaches further
// than the user's bubbles.
QColor userBlue() { return argb(0xFF0277BF); }
} // namespace ChatColors

// ---------------------------------------------------------------------------------------------
// Avatar

ChatAvatar::ChatAvatar(int radius, QColor ground, QWidget *parent) : QWidget(parent), ground_(std::move(ground))
{
    // The radius is not stored: paintEvent takes the circle from rect(), so the avatar has to stay
    // square to stay round.
    setFixedSize(radius * 2, radius * 2);
}

// Only the ground is cut to the circle; the icon is drawn without a clip, so iconSize has to fit
// inside twice the radius.
ChatAvatar *ChatAvatar::assistant(int radius, int iconSize, QColor ground, QWidget *parent)
{
    auto *a = new ChatAvatar(radius, std::move(ground), parent);
    a->setObjectName(QStringLiteral("chat_avatar_assistant"));
    a->icon_ = ImageHelper::appSvgImage(QStringLiteral("support"), QColor(Qt::white), iconSize, iconSize);
    return a;
}

// Shows the user's photo, or the app's logo when there is none. An address of nothing but spaces
// counts as none, because it is trimmed before the test. The radius of 16 gives the 32 by 32
// square that the photo's size and mask repeat, so these numbers change together.
ChatAvatar *ChatAvatar::user(const std::optional<QString> &photo, QWidget *parent)
{
    auto *a = new ChatAvatar(16, ColorsManager::grayLight200(), parent);
    a->setObjectName(QStringLiteral("chat_avatar_user"));
    const QString address = photo.value_or(QString()).trimmed();
    if (!address.isEmpty()) {
        a->photo_ = ImageHelper::appCacheImage(QUrl(address), Qt::KeepAspectRatioByExpanding, 32, 32, isDarkMode(), a);
        // The photo is a widget of its own, which the clip in paintEvent does not reach; the mask
        // is what makes it round.
        a->photo_->setMask(QRegion(0, 0, 32, 32, QRegion::Ellipse));
    } else {
        QPixmap logo(QStringLiteral(":/assets/images/logo.png"));
        if (logo.isNull())
            logo = QPixmap(QStringLiteral(":/assets/images/kavelo_logo.png"));
        // 28 is the avatar's 32 less the inset of 2 on both sides in paintEvent. When neither
        // image loads, a blank pixmap takes the logo's place, and it has to be filled because a
        // new QPixmap starts with undefined content.
        a->logo_ = logo.isNull() ? QPixmap(28, 28) : logo.scaled(28, 28, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (logo.isNull())
            a->logo_.fill(Qt::transparent);
    }
    return a;
}

void ChatAvatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    // The ground is filled before the clip is set, so it covers the full circle and remains
    // visible as a ring of 2 around the logo.
    p.fillPath(circle, ground_);
    if (!icon_.isNull())
        p.drawPixmap((width() - icon_.width()) / 2, (height() - icon_.height()) / 2, icon_);
    if (!logo_.isNull()) {
        // Inset by 2 and clipped to the circle.
        QPainterPath inner;
        inner.addEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        p.setClipPath(inner);
        p.drawPixmap(QRect(2, 2, width() - 4, height() - 4), logo_);
    }
}

// ---------------------------------------------------------------------------------------------
// Action button

_ActionIconButton::_ActionIconButton(const QString &icon, const QString &tooltip, QColor color, std::function<void()> onTap,
                                     QWidget *parent)
    : QToolButton(parent)
{
    setFixedSize(32, 32);
    setIconSize(QSize(18, 18));
    setIcon(QIcon(ImageHelper::appSvgImage(icon, color, 18, 18)));
    setToolTip(tooltip);
    // The button has an icon and no text, so a screen reader has nothing to announce without this
    // name.
    setAccessibleName(tooltip);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton{border:none;padding:0;background:transparent;}"));
    // An empty handler is allowed and makes the tap do nothing; calling an empty std::function
    // would throw.
    connect(this, &QToolButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

// ---------------------------------------------------------------------------------------------
// Sources

namespace {
constexpr int kChipLabelWidth = 180;

} // namespace

// Stands outside the unnamed namespaces around it, so it can be linked from other source files;
// moving it into one would end that.
QLabel *chatLabel(const QString &text, int px, int weight, QColor color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = appFont(px, weight);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    l->setPalette(pal);
    return l;
}

namespace {

// The width a text takes on one line per paragraph, at most limit.
int naturalWidth(const QString &text, const QFont &font, int limit)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // The 2 extra pixels leave room for rounding, so a line that just fits is not wrapped.
        // With a limit of 272, lines of 40 and 100 give 102, while a line of 271 gives 273 and so
        // returns 272 without measuring the rest. An empty text gives 2.
        widest = std::max(widest, metrics.horizontalAdvance(line) + 2);
        if (widest >= limit)
            return limit;
    }
    return widest;
}
} // namespace

// The parameter has been moved into source_ by the time the body runs, so the body reads the
// member.
_SourceChip::_SourceChip(int number, QString source, QWidget *parent) : QWidget(parent), source_(std::move(source))
{
    setObjectName(QStringLiteral("source_chip_%1").arg(number));
    setCursor(Qt::PointingHandCursor);
    setToolTip(source_);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(0);
    auto *badge = chatLabel(QString::number(number), 10, QFont::Bold, ChatColors::userBlue(), this);
    badge->setObjectName(QStringLiteral("source_number"));
    badge->setFixedSize(16, 16);
    badge->setAlignment(Qt::AlignCenter);
    QColor tint = ChatColors::userBlue();
    tint.setAlphaF(0.12);
    // HexArgb keeps the alpha of 0.12 in the colour's name; the default format drops it and the
    // disc would be solid. A radius of 8 on a 16 by 16 label makes a full circle.
    badge->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:8px;}").arg(tint.name(QColor::HexArgb)));
    row->addWidget(badge);
    row->addSpacing(6);
    // Created empty because the text can be shortened only once the label has its font to measure
    // with.
    label_ = chatLabel(QString(), 12, QFont::Medium, ColorsManager::blackLight900(), this);
    label_->setObjectName(QStringLiteral("source_label"));
    const QString full = _displayLabel(source_);
    label_->setText(label_->fontMetrics().elidedText(full, Qt::ElideRight, kChipLabelWidth));
    label_->setMaximumWidth(kChipLabelWidth);
    // The visible text may end in an ellipsis, so label() reads the whole one from this property.
    label_->setProperty("fullText", full);
    row->addWidget(label_);
    row->addSpacing(4);
    auto *open = new QLabel(this);
    open->setPixmap(ImageHelper::appSvgImage(QStringLiteral("external-link"), ColorsManager::grayLight500(), 12, 12));
    row->addWidget(open);
}

QString _SourceChip::label() const { return label_->property("fullText").toString(); }

QString _SourceChip::_displayLabel(const QString &source)
{
    const QUrl url(source.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return source;
    QString host = url.host();
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    return host;
}

// Trims and parses just as _open does, so the address that is checked is the one that is launched.
// Keep the two in step.
bool _SourceChip::canOpen(const QString &source)
{
    const QUrl url(source.trimmed(), QUrl::StrictMode);
    return UrlLauncher::isWebUrl(url);
}

// The source is taken by value, so the coroutine owns its copy while it waits for canLaunch. A
// reference to source_ would dangle if the chip were deleted in the meantime.
QCoro::Task<void> _SourceChip::_open(QString source)
{
    // Sources are the model's text: only web addresses with a host are handed on, never a file.
    if (!canOpen(source))
        co_return;
    const QUrl url(source.trimmed(), QUrl::StrictMode);
    if (co_await UrlLauncher::canLaunch(url))
        co_await UrlLauncher::launch(url);
}

void _SourceChip::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the chip before the release opens nothing. The callback is empty
    // because nothing follows once the launch ends.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        QCoro::connect(_open(source_), this, [] {});
    QWidget::mouseReleaseEvent(event);
}

void _SourceChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ColorsManager::grayLight300(), 1));
    p.setBrush(ColorsManager::white());
    // The half-pixel inset puts the 1-pixel outline on pixel centres, so it stays sharp and is not
    // cut at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

_SourcesRow::_SourcesRow(const QStringList &sources, const QString &heading, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sources_row"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *head = new QHBoxLayout;
    head->setSpacing(4);
    auto *book = new QLabel(this);
    book->setPixmap(ImageHelper::appSvgImage(QStringLiteral("book"), ColorsManager::grayLight500(), 14, 14));
    head->addWidget(book);
    auto *title = chatLabel(heading, 12, QFont::DemiBold, ColorsManager::grayLight500(), this);
    title->setObjectName(QStringLiteral("sources_heading"));
    QFont f = title->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    title->setFont(f);
    head->addWidget(title);
    head->addStretch(1);
    column->addLayout(head);
    auto *chips = new QWidget(this);
    auto *wrap = new WrapLayout(chips, 6, 6);
    // Chips are numbered from 1 in list order, and a source listed twice gets two chips.
    for (int i = 0; i < sources.size(); ++i)
        wrap->addWidget(new _SourceChip(i + 1, sources[i], chips));
    column->addWidget(chips);
}

// ---------------------------------------------------------------------------------------------
// Bubble

ChatBubbleFrame::ChatBubbleFrame(bool avatarAtStart, QColor ground, QWidget *parent)
    : QWidget(parent), avatarAtStart_(avatarAtStart), ground_(std::move(ground))
{
    setObjectName(QStringLiteral("chat_bubble_frame"));
}

void ChatBubbleFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BoxDecoration d;
    d.color = ground_;
    // The tight corner of 4 changes place with the avatar's side. The path is built with the
    // layout direction, so the corners follow right-to-left layouts.
    d.borderRadius = avatarAtStart_ ? BorderRadiusDirectional{16, 16, 4, 16} : BorderRadiusDirectional{16, 16, 16, 4};
    // The 2 pixels left free below make room for the shade, which is shifted down by 1.5: at a
    // height of 60 the bubble ends at 58 and the shade at 59.5. The shade is filled first, so only
    // its lower rim shows.
    const QRectF box = QRectF(rect()).adjusted(1, 0, -1, -2);
    QColor shade = QColor::fromRgba(0x14000000);
    p.setPen(Qt::NoPen);
    p.fillPath(d.borderRadius.path(box.translated(0, 1.5), layoutDirection()), shade);
    p.fillPath(d.borderRadius.path(box, layoutDirection()), ground_);
}

// Converts to the local time zone and pads both parts to two digits, so five past nine reads
// 09:05.
QString ChatBubble::_formatTime(const QDateTime &time)
{
    const QTime t = time.toLocalTime().time();
    return QStringLiteral("%1:%2").arg(t.hour(), 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
}

QWidget *ChatBubble::_buildAvatar(bool isUser)
{
    if (!isUser)
        return ChatAvatar::assistant(16, 18, ChatColors::assistantGreen(), this);
    return ChatAvatar::user(userPhoto_, this);
}

// Both handlers may be empty, which leaves out their buttons. An assistant's message gets neither
// button, even when handlers are passed.
ChatBubble::ChatBubble(ChatMessage message, std::optional<QString> userPhoto, Handler onEdit, Handler onRetry, QWidget *parent)
    : QWidget(parent), message_(std::move(message)), userPhoto_(std::move(userPhoto))
{
    setObjectName(QStringLiteral("chat_bubble_%1").arg(message_.id));
    const bool user = message_.isUser;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 4, 12, 4);
    outer->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    // Leading and trailing follow the layout direction, so the sides swap in Arabic without
    // further code.
    const Qt::Alignment side = user ? Qt::AlignTrailing : Qt::AlignLeading;

    const QColor ground = user ? (message_.failed ? ColorsManager::errorRed() : ChatColors::userBlue())
                               : ColorsManager::white();
    auto *frame = new ChatBubbleFrame(!user, ground, this);
    bubble_ = frame;
    auto *inside = new QVBoxLayout(frame);
    inside->setContentsMargins(14, 10, 14, 10);
    inside->setSpacing(0);
    auto *text = new QLabel(frame);
    text->setObjectName(QStringLiteral("chat_bubble_text"));
    text->setTextFormat(Qt::RichText);
    // Rich text is needed for the line height, so the message is escaped first; otherwise a
    // less-than sign typed in it would be read as the start of a tag. The pre-wrap style keeps
    // line breaks and repeated spaces, which HTML would collapse.
    text->setText(QStringLiteral("<div style=\"line-height:150%; white-space:pre-wrap;\">%1</div>").arg(message_.text.toHtmlEscaped()));
    // The label's own text is now the HTML, so the message as written is kept here.
    text->setProperty("plainText", message_.text);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setContextMenuPolicy(Qt::DefaultContextMenu);
    text->setFont(appFont(14));
    const QColor textColor = user ? ColorsManager::white() : themed(0xFFE6E9EF, 0xFF212121);
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, textColor);
    pal.setColor(QPalette::Text, textColor);
    text->setPalette(pal);
    inside->addWidget(text, 0, side);
    text_ = text;
    // A failed message is marked twice, by the red ground and by this note. The note appears even
    // without a retry handler, while the button below needs both.
    if (user && message_.failed) {
        inside->addSpacing(6);
        auto *note = chatLabel(tx(u"فشل الإرسال. اضغط على زر الإعادة للمحاولة.", u"Failed to send. Tap retry to try again.",
                                   u"Gönderim başarısız. Yeniden göndermek için dokunun."),
                                12, QFont::Normal, QColor(Qt::white), frame);
        note->setObjectName(QStringLiteral("chat_bubble_failed_note"));
        QFont f = note->font();
        f.setItalic(true);
        note->setFont(f);
        note->setWordWrap(true);
        inside->addWidget(note, 0, side);
    }
    inside->addSpacing(4);
    const QColor timeColor = user ? QColor::fromRgba(0xD9FFFFFF) : ColorsManager::grayLight500();
    auto *time = chatLabel(_formatTime(message_.timestamp.time), 11, QFont::Normal, timeColor, frame);
    time->setObjectName(QStringLiteral("chat_bubble_time"));
    inside->addWidget(time, 0, side);

    if (user) {
        // The stretch comes first here and last for the assistant, which pushes the bubble to the
        // writer's side of the row.
        row->addStretch(1);
        auto *actions = new QVBoxLayout;
        actions->setSpacing(0);
        if (message_.failed && onRetry) {
            // The button's callback holds its own copies of the handler and the message, so what
            // it passes on does not depend on the constructor's parameters, which are gone by the
            // time of a tap.
            auto *retry = new _ActionIconButton(QStringLiteral("refresh"), tx(u"إعادة الإرسال", u"Resend", u"Yeniden gönder"),
                                                ColorsManager::errorRed(), [onRetry, m = message_] { onRetry(m); }, this);
            retry->setObjectName(QStringLiteral("chat_action_resend"));
            actions->addWidget(retry);
        }
        if (onEdit) {
            auto *edit = new _ActionIconButton(QStringLiteral("edit"), tx(u"تعديل الرسالة", u"Edit message", u"Mesajı düzenle"),
                                               ColorsManager::grayLight500(), [onEdit, m = message_] { onEdit(m); }, this);
            edit->setObjectName(QStringLiteral("chat_action_edit"));
            actions->addWidget(edit);
        }
        row->addLayout(actions);
        row->addWidget(frame, 0, Qt::AlignBottom);
        row->addSpacing(8);
        row->addWidget(_buildAvatar(true), 0, Qt::AlignBottom);
    } else {
        row->addWidget(_buildAvatar(false), 0, Qt::AlignBottom);
        row->addSpacing(8);
        row->addWidget(frame, 0, Qt::AlignBottom);
        row->addStretch(1);
    }
    outer->addLayout(row);

    if (!user && !message_.sources.isEmpty()) {
        outer->addSpacing(6);
        auto *indent = new QHBoxLayout;
        indent->setContentsMargins(0, 0, 0, 0);
        // 40 is the avatar's width of 32 plus the gap of 8, so the sources line up with the bubble
        // rather than the avatar.
        indent->addSpacing(40);
        indent->addWidget(new _SourcesRow(message_.sources, tx(u"المصادر", u"Sources", u"Kaynaklar"), this), 1);
        outer->addLayout(indent);
    }
}

// Caps the bubble at maxBubbleWidth, but never below 80, so the text keeps at least 52 in a very
// narrow window.
void ChatBubble::fitToWindowWidth(int windowWidth)
{
    const int widest = std::max(80, maxBubbleWidth(windowWidth));
    bubble_->setMaximumWidth(widest);
    // Short texts stay on one line; longer ones wrap at the bubble's widest.
    text_->setMinimumWidth(naturalWidth(message_.text, text_->font(), widest - 28));
}
