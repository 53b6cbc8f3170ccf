/*
 * Shows the assistant's chat page together with its conversation history sheet and its edit
 * dialog, all working on one AiChatController. Changes of the controller's messages or loading
 * state are gathered into one render() on a later pass of the event loop, which hands the message
 * list fresh item callbacks. In the other direction, the input field, the suggestion chips and the
 * bubbles' edit and retry actions start coroutines that wait for the controller. The page, the
 * sheet or the controller may be gone when such a wait ends, so the coroutines hold guarded
 * pointers and test them before going on. List index 0 is the newest entry, which is the typing
 * indicator while an answer is loading.
 */
#include "views/chat/screens/ai_chat_screen.h"

#include "views/chat/widgets/chat_bubble.h"
#include "views/chat/widgets/chat_message_list.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/chat/ai_chat_controller.h"
#include "core/forms/app_text_form_field.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/clock.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/wrap_layout.h"

#include <QElapsedTimer>
#include <QEasingCurve>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These texts are functions rather than constants so that each call picks the wording anew;
// retranslate() depends on that after a language change.
QString hintText() { return tx(u"اكتب سؤالك هنا...", u"Type your question here...", u"Sorunuzu buraya yazın..."); }
QString newConversationText() { return tx(u"محادثة جديدة", u"New conversation", u"Yeni konuşma"); }
QString historyText() { return tx(u"سجل المحادثات", u"Conversation history", u"Konuşma geçmişi"); }
QString cancelText() { return tx(u"إلغاء", u"Cancel", u"İptal"); }
QString resendText() { return tx(u"إعادة الإرسال", u"Resend", u"Yeniden gönder"); }

QToolButton *iconButton(const QString &name, const QString &icon, QColor color, int iconSize, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(QIcon(ImageHelper::appSvgImage(icon, color, iconSize, iconSize)));
    b->setIconSize(QSize(iconSize, iconSize));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(40, 40);
    return b;
}

QColor lightGreenTint()
{
    QColor c = ChatColors::assistantGreen();
    c.setAlphaF(0.15);
    return c;
}

// The page's ground: the application logo, faint, behind everything and taking no input.
class LogoBackdrop : public QWidget {
public:
    explicit LogoBackdrop(QWidget *parent) : QWidget(parent), logo_(QStringLiteral(":/assets/images/kavelo_logo.png")) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Without the image the page simply has no backdrop, and nothing below has to scale a null
        // pixmap.
        if (logo_.isNull())
            return;
        QPainter p(this);
        p.setOpacity(0.06);
        // The logo takes 60% of the width, so a 1000 pixel page gets 600. A page one pixel wide
        // would come to 0, which the lower bound turns into 1. Only a change of width rescales the
        // picture; a change of height just centres it again.
        const int w = std::max(1, int(width() * 0.6));
        if (scaled_.width() != w)
            scaled_ = logo_.scaledToWidth(w, Qt::SmoothTransformation); // once per width, not per repaint
        p.drawPixmap((width() - scaled_.width()) / 2, (height() - scaled_.height()) / 2, scaled_);
    }

private:
    QPixmap logo_;
    QPixmap scaled_;
};

// A rounded, bordered box around a field.
class FieldBox : public QWidget {
public:
    explicit FieldBox(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ColorsManager::grayLight300(), 1));
        p.setBrush(ColorsManager::white());
        // A one pixel pen is centred on its path. The half pixel inset keeps the whole stroke
        // inside the widget, where it would otherwise be cut at the edges and look blurred.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
    }
};

// A band with a soft shadow along its top.
class ShadowBand : public QWidget {
public:
    explicit ShadowBand(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), ColorsManager::white());
        QLinearGradient g(0, 0, 0, 6);
        // The colours are in ARGB order: black at alpha 0x18, which is 24 of 255, fading to
        // nothing at the sixth pixel.
        g.setColorAt(0, QColor::fromRgba(0x18000000));
        g.setColorAt(1, QColor::fromRgba(0x00000000));
        p.fillRect(QRect(0, 0, width(), 6), g);
    }
};

// A thin rule, indented at both sides. Painted: a list of a hundred rows builds fast.
class Rule : public QWidget {
public:
    explicit Rule(int indent, QWidget *parent = nullptr) : QWidget(parent), indent_(indent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The indent is taken off both ends, so a rule 400 wide with an indent of 20 paints 360
        // pixels.
        p.fillRect(rect().adjusted(indent_, 0, -indent_, 0), ColorsManager::grayLight200());
    }

private:
    int indent_;
};

// An icon centred on a rounded or round ground filling the widget.
void paintBadge(QWidget *w, const QPixmap &icon, const QColor &ground, qreal radius)
{
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(QRectF(w->rect()), radius, radius);
    p.drawPixmap((w->width() - icon.width()) / 2, (w->height() - icon.height()) / 2, icon);
}

// An icon on a rounded or round ground: a plain badge, or a small button drawn so.
template <typename Base>
class Badge : public Base {
public:
    // The size is fixed and square, so a radius of half the size gives a circle: 40 with 20 is
    // round, 32 with 8 is a rounded square.
    Badge(QPixmap icon, QColor ground, int size, qreal radius, QWidget *parent = nullptr)
        : Base(parent), icon_(std::move(icon)), ground_(std::move(ground)), radius_(radius)
    {
        this->setFixedSize(size, size);
    }

protected:
    // On a QToolButton this replaces the style's drawing entirely, so no hover, pressed or focus
    // look appears. Clicks are still handled by the base class.
    void paintEvent(QPaintEvent *) override { paintBadge(this, icon_, ground_, radius_); }

private:
    QPixmap icon_;
    QColor ground_;
    qreal radius_;
};
using IconBadge = Badge<QWidget>;
using BadgeButton = Badge<QToolButton>;

} // namespace

// ---------------------------------------------------------------------------------------------
// Typing dots

std::function<qint64()> &_TypingDots::clock()
{
    // The function is returned by reference, so a caller can put another time source in its place.
    // The default counts milliseconds from its own first call on a monotonic timer, which changes
    // of the system time don't disturb. Only differences between two readings mean anything.
    static std::function<qint64()> c = [] {
        static QElapsedTimer timer;
        if (!timer.isValid())
            timer.start();
        return timer.elapsed();
    };
    return c;
}

// Gives the lift of one dot in pixels, from 0 to 6. Each dot runs the same 800 ms cycle, 400 up
// and 400 down, 150 ms behind the dot before it. For dot 1 at 350 ms, t is 200, half is 0.5 and
// the eased lift is 3. At 550 ms, t is 400 and the dot is at its peak of 6.
double _TypingDots::offsetAt(int dot, qint64 elapsedMs)
{
    const qint64 t = elapsedMs - dot * 150;
    // A dot whose turn hasn't come rests at the bottom. Without this, the remainder of a negative
    // t would be negative and give a progress below 0.
    if (t <= 0)
        return 0;
    const qint64 phase = t % 800;
    const double half = phase < 400 ? phase / 400.0 : (800 - phase) / 400.0;
    return 6.0 * QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(half);
}

_TypingDots::_TypingDots(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("typing_dots"));
    // Three dots at a pitch of 12, each 8 high, plus 6 of headroom for the lift. paintEvent uses
    // the same numbers, so change them together.
    setFixedSize(3 * 12, 8 + 6);
    // It paints its own ground (the bubble's), so a frame of the animation repaints the dots alone.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    tick_ = new QTimer(this);
    // About 60 frames a second. Each tick only asks for a repaint; the positions come from the
    // clock, so late or dropped ticks don't slow the animation.
    tick_->setInterval(16);
    connect(tick_, &QTimer::timeout, this, [this] { update(); });
}

void _TypingDots::showEvent(QShowEvent *)
{
    // The start is taken anew on each show, so the dots begin at rest. paintEvent measures from
    // it.
    start_ = clock()();
    tick_->start();
}

// A hidden indicator needs no frames, so the timer stops until the next show.
void _TypingDots::hideEvent(QHideEvent *) { tick_->stop(); }

void _TypingDots::paintEvent(QPaintEvent *)
{
    ++paints_;
    QPainter p(this);
    p.fillRect(rect(), ColorsManager::white());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ColorsManager::grayLight500());
    const qint64 elapsed = clock()() - start_;
    for (int i = 0; i < 3; ++i) {
        const double up = offsetAt(i, elapsed);
        // The top edge moves from 6 at rest to 0 at full lift. The last dot spans 26 to 34 across,
        // inside the width of 36.
        p.drawEllipse(QRectF(2 + i * 12, 6 - up, 8, 8));
    }
}

// ---------------------------------------------------------------------------------------------
// Edit dialog

_EditMessageDialog::_EditMessageDialog(const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("edit_message_dialog"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    auto *title = chatLabel(tx(u"تعديل الرسالة", u"Edit message", u"Mesajı düzenle"), 18, QFont::Bold, ColorsManager::blackLight900(), this);
    title->setObjectName(QStringLiteral("edit_message_title"));
    column->addWidget(title);
    AppMultiLineTextFormField::Options options;
    options.minLines = 1;
    options.maxLines = 6;
    options.autofocus = true;
    options.placeholder = hintText();
    _controller = new AppMultiLineTextFormField(options, this);
    _controller->setObjectName(QStringLiteral("edit_message_field"));
    _controller->setText(text);
    _controller->setStyleSheet(QStringLiteral("QPlainTextEdit{border:1px solid %1;border-radius:8px;padding:6px;}")
                                   .arg(ColorsManager::grayLight400().name()));
    column->addWidget(_controller);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(cancelText(), this);
    cancel->setObjectName(QStringLiteral("edit_message_cancel"));
    cancel->setFlat(true);
    auto *resend = new QPushButton(resendText(), this);
    resend->setObjectName(QStringLiteral("edit_message_resend"));
    buttons->addWidget(cancel);
    buttons->addWidget(resend);
    column->addLayout(buttons);
    // Cancel closes without a value, which show() reports as no result; resend below closes with
    // the trimmed text.
    connect(cancel, &QPushButton::clicked, this, [this] { ModalLayer::close(this); });
    connect(resend, &QPushButton::clicked, this, [this] { ModalLayer::close(this, _controller->text().trimmed()); });
}

QCoro::Task<std::optional<QString>> _EditMessageDialog::show(QWidget *context, QString text)
{
    auto *card = new _EditMessageDialog(text);
    ModalLayer::Options options;
    options.maxWidth = 440;
    options.margins = QMargins(24, 24, 24, 24);
    const QVariant result = co_await ModalLayer::open(context, card, options);
    // No valid result means the dialog was closed without an answer. An emptied field is a
    // different case, so the caller has to test for empty text as well.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

// ---------------------------------------------------------------------------------------------
// History sheet

QString _ConversationHistorySheet::_formatDate(const QDateTime &date, const QDateTime &now)
{
    // The whole divisions round down, and the steps count elapsed time rather than calendar days.
    // 90 minutes reads as 1 hour, 47 hours is still one day and reads as yesterday, and 23 hours
    // stays in hours even when midnight lies between. A date in the future gives zero or negative
    // minutes and reads as now.
    const qint64 minutes = date.secsTo(now) / 60;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;
    if (minutes < 1)
        return tx(u"الآن", u"Now", u"Şimdi");
    if (hours < 1)
        return tx(u"منذ %1 دقيقة", u"%1 minutes ago", u"%1 dakika önce").arg(minutes);
    if (days < 1)
        return tx(u"منذ %1 ساعة", u"%1 hours ago", u"%1 saat önce").arg(hours);
    if (days == 1)
        return tx(u"أمس", u"Yesterday", u"Dün");
    if (days < 7)
        return tx(u"منذ %1 أيام", u"%1 days ago", u"%1 gün önce").arg(days);
    const QDate d = date.date();
    // From seven days on the plain date is shown, without leading zeros, as in 5/3/2024 for the
    // fifth of March.
    return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
}

_ConversationHistorySheet::_ConversationHistorySheet(AiChatController &controller, std::function<void()> onChosen, QWidget *parent)
    : QWidget(parent), controller_(&controller), onChosen_(std::move(onChosen))
{
    setObjectName(QStringLiteral("conversation_history_sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);
    column->addWidget(AppSheet::dragHandle(this), 0, Qt::AlignHCenter);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 12, 12, 8);
    header->setSpacing(8);
    auto *icon = new QLabel(this);
    icon->setPixmap(ImageHelper::appSvgImage(QStringLiteral("history"), ChatColors::userBlue(), 22, 22));
    header->addWidget(icon);
    header->addWidget(chatLabel(historyText(), 16, QFont::Bold, ColorsManager::blackLight900(), this));
    header->addStretch(1);
    auto *fresh = new QToolButton(this);
    fresh->setObjectName(QStringLiteral("history_new_conversation"));
    fresh->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    fresh->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("add"), ChatColors::userBlue(), 18, 18)));
    fresh->setText(newConversationText());
    fresh->setAutoRaise(true);
    fresh->setCursor(Qt::PointingHandCursor);
    header->addWidget(fresh);
    column->addLayout(header);
    column->addWidget(new Rule(0, this));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("history_list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The viewport paints no ground of its own, so the sheet's card shows through behind the rows.
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    list_ = new QVBoxLayout(body);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    connect(fresh, &QToolButton::clicked, this, [this] {
        // The pointer is copied before the close, because the sheet and its members may not
        // outlive it. The new conversation is created from the copy.
        QPointer<AiChatController> c = controller_;
        ModalLayer::close(this);
        if (c)
            c->createNewConversation();
    });
    // One action can change both the conversation list and the open conversation. The flag folds
    // such signals into a single rebuild, and the zero timer runs it after the emitting code has
    // returned. With the sheet as its context, the timer's call is dropped if the sheet is
    // destroyed first.
    auto plan = [this] {
        if (rebuildPlanned_)
            return;
        rebuildPlanned_ = true;
        QTimer::singleShot(0, this, [this] { rebuild(); });
    };
    connect(&controller.conversations, &ObservableBase::changed, this, plan);
    connect(&controller.currentConversationId, &ObservableBase::changed, this, plan);
    // The first fill is direct, so the sheet opens with its rows already in place.
    rebuild();
}

void _ConversationHistorySheet::rebuild()
{
    // Cleared before the work starts, so a change arriving during the rebuild plans another one
    // and isn't lost.
    rebuildPlanned_ = false;
    // A layout item doesn't own its widget, so the two are released separately; the closing
    // stretch has no widget at all. The old row is hidden at once, as it would otherwise stay
    // visible under the new ones until its deferred deletion. Deferring also keeps a row alive
    // while one of its own events is still being handled.
    while (QLayoutItem *item = list_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (!controller_)
        return;
    const QList<ChatConversation> &all = controller_->conversations.get();
    if (all.isEmpty()) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("history_empty"));
        auto *c = new QVBoxLayout(empty);
        c->setContentsMargins(20, 48, 20, 48);
        auto *icon = new QLabel(empty);
        icon->setPixmap(ImageHelper::appSvgImage(QStringLiteral("message-circle"), ColorsManager::grayLight400(), 48, 48));
        c->addWidget(icon, 0, Qt::AlignHCenter);
        auto *text = chatLabel(tx(u"لا توجد محادثات سابقة", u"No previous conversations", u"Önceki konuşma yok"), 14,
                               QFont::Normal, ColorsManager::grayLight500(), empty);
        text->setObjectName(QStringLiteral("history_empty_text"));
        c->addWidget(text, 0, Qt::AlignHCenter);
        list_->addWidget(empty);
        list_->addStretch(1);
        return;
    }
    const std::optional<QString> open = controller_->currentConversationId.get();
    for (qsizetype i = 0; i < all.size(); ++i) {
        // Rules stand only between rows, so three conversations get two rules. The indent of 20
        // matches the tile's leading margin.
        if (i > 0)
            list_->addWidget(new Rule(20));
        // The open id is optional. When it is empty it equals no conversation's id, and no tile is
        // marked.
        list_->addWidget(_buildConversationTile(all[i], open == all[i].id));
    }
    // The stretch takes the spare height, so a few rows stay at the top and aren't spread over the
    // sheet.
    list_->addStretch(1);
}

namespace {

// A conversation's row: a tap opens it.
class ConversationTile : public QWidget {
public:
    ConversationTile(bool isOpen, std::function<void()> onTap) : isOpen_(isOpen), onTap_(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Other rows paint nothing and let the sheet's ground show.
        if (!isOpen_)
            return;
        QPainter p(this);
        p.fillRect(rect(), ColorsManager::bluePrimaryDegree100Color());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QWidget::mouseReleaseEvent(event);
        // The tap counts on release and only inside the row, so pressing and then dragging off
        // cancels it. The callback must stay the last statement: it closes the sheet that holds
        // this tile, so no member may be touched afterwards.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    bool isOpen_;
    std::function<void()> onTap_;
};

} // namespace

QWidget *_ConversationHistorySheet::_buildConversationTile(const ChatConversation &conversation, bool isOpen)
{
    // A copy, since the reference points into the controller's list, which can change long before
    // the row is tapped.
    const QString id = conversation.id;
    QPointer<_ConversationHistorySheet> self(this);
    auto *tile = new ConversationTile(isOpen, [self, id] {
        if (!self || !self->controller_)
            return;
        // The order matters: the conversation is opened while the sheet can still reach the
        // controller, then the callback is copied out, then the sheet closes. The callback runs
        // last, from the copy, because the member may be gone with the sheet.
        self->controller_->openConversation(id);
        const std::function<void()> chosen = self->onChosen_;
        ModalLayer::close(self);
        if (chosen)
            chosen();
    });
    tile->setObjectName(QStringLiteral("history_tile_%1").arg(id));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(20, 10, 16, 10);
    row->setSpacing(12);
    row->addWidget(new IconBadge(ImageHelper::appSvgImage(QStringLiteral("message"), isOpen ? QColor(Qt::white) : ColorsManager::grayLight500(), 20, 20),
                                 isOpen ? ChatColors::userBlue() : ColorsManager::grayLight200(), 40, 20, tile));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = chatLabel(QString(), 14, isOpen ? QFont::DemiBold : QFont::Normal, ColorsManager::blackLight900(), tile);
    title->setObjectName(QStringLiteral("history_tile_title"));
    // The label is created empty so that its own font can measure the title. Titles wider than 360
    // pixels end in an ellipsis, and the tooltip carries the full text.
    title->setText(title->fontMetrics().elidedText(conversation.title, Qt::ElideRight, 360));
    title->setToolTip(conversation.title);
    // An explicit minimum replaces the one a label derives from its text, so a long title can
    // shrink in a narrow sheet and doesn't push the delete button out.
    title->setMinimumWidth(40);
    texts->addWidget(title);
    // The age is worked out when the tile is built and stays as it is until the next rebuild.
    auto *date = chatLabel(_formatDate(conversation.updatedAt.time, Clock::now()), 12, QFont::Normal, ColorsManager::grayLight500(), tile);
    date->setObjectName(QStringLiteral("history_tile_date"));
    texts->addWidget(date);
    row->addLayout(texts, 1);
    auto *remove = new BadgeButton(ImageHelper::appSvgImage(QStringLiteral("trash"), ColorsManager::errorRed(), 18, 18),
                                   ColorsManager::redTint(), 32, 8, tile);
    remove->setObjectName(QStringLiteral("history_tile_delete"));
    remove->setCursor(Qt::PointingHandCursor);
    row->addWidget(remove);
    // The button takes its own mouse events, so a click on it doesn't also reach the tile and open
    // the conversation being deleted.
    connect(remove, &QToolButton::clicked, this, [self, id] {
        // The sheet and id are parameters and not captures. A coroutine copies its parameters into
        // its frame, but captures live in the lambda object, which is gone as soon as this handler
        // returns at the first wait.
        auto ask = [](QPointer<_ConversationHistorySheet> sheet, QString id) -> QCoro::Task<void> {
            ConfirmDialogArgs args;
            args.message = tx(u"هل أنت متأكد من حذف هذه المحادثة؟", u"Are you sure you want to delete this conversation?",
                              u"Bu konuşmayı silmek istediğinizden emin misiniz?");
            args.confirmText = tx(u"حذف", u"Delete", u"Sil");
            args.cancelText = cancelText();
            const bool confirmed = co_await AppConfirmDialog::show(sheet, ConfirmKind::danger,
                                                                   tx(u"حذف المحادثة", u"Delete conversation", u"Konuşmayı sil"), args);
            // The sheet may have closed while the question was open. In that case a yes is dropped
            // and nothing is deleted.
            if (confirmed && sheet && sheet->controller_)
                sheet->controller_->deleteConversation(id);
        };
        if (self)
            QCoro::connect(ask(self, id), self.data(), [] {});
    });
    return tile;
}

// ---------------------------------------------------------------------------------------------
// Page

int &AiChatScreen::scrollDurationMs()
{
    // Returned by reference, so the duration can be changed for the whole program, for example to
    // skip the animation.
    static int ms = 300;
    return ms;
}

AiChatScreen::AiChatScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(kRouteName);
    controller_ = &AiChatController::ensureRegistered();
    // Has to be known before the list padding and the input bar are set up below. resizeEvent
    // corrects it once the page gets its real size.
    desktop_ = Responsive::isDesktop(this);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // Top bar.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ai_chat_top_bar"));
    bar->setAutoFillBackground(true);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 8, 8);
    auto *back = iconButton(QStringLiteral("ai_chat_back"), QStringLiteral("arrow-back"), ColorsManager::blackLight900(), 22, bar);
    // The back arrow is mirrored when either the page or the application runs right to left. This
    // is decided once, when the page is built.
    if (layoutDirection() == Qt::RightToLeft || QGuiApplication::layoutDirection() == Qt::RightToLeft)
        back->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("arrow-back"), ColorsManager::blackLight900(), 22, 22)
                                .transformed(QTransform().scale(-1, 1))));
    connect(back, &QToolButton::clicked, this, [] { AppNavigator::pop(); });
    barRow->addWidget(back);
    barRow->addStretch(1);
    barRow->addWidget(ChatAvatar::assistant(14, 16, ChatColors::assistantGreen(), bar));
    title_ = chatLabel(QString(), 16, QFont::Bold, ColorsManager::blackLight900(), bar);
    title_->setObjectName(QStringLiteral("ai_chat_title"));
    title_->setMinimumWidth(40);
    barRow->addWidget(title_);
    barRow->addStretch(1);
    newConversation_ = iconButton(QStringLiteral("ai_chat_new_conversation"), QStringLiteral("message-plus"), ColorsManager::blackLight900(), 22, bar);
    history_ = iconButton(QStringLiteral("ai_chat_history"), QStringLiteral("history"), ColorsManager::blackLight900(), 22, bar);
    barRow->addWidget(newConversation_);
    barRow->addWidget(history_);
    page->addWidget(bar);

    // Body: the faint logo behind the messages and the input bar.
    auto *body = new LogoBackdrop(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    area_ = new QStackedWidget(body);
    list_ = new ChatMessageList(area_);
    list_->setPadding(desktop_ ? 40 : 0, 16);
    area_->addWidget(list_);
    column->addWidget(area_, 1);
    // Creates input_ and send_ as well, which retranslate() and render() use, so it has to come
    // before both.
    inputBar_ = _buildInputBar(desktop_);
    column->addWidget(inputBar_);
    page->addWidget(body, 1);

    connect(newConversation_, &QToolButton::clicked, this, [this] {
        if (controller_)
            controller_->createNewConversation();
        input_->clear();
    });
    connect(history_, &QToolButton::clicked, this, [this] { _showConversationHistory(); });
    // Both signals lead to the same planned render, because the loading state changes the number
    // of list items as much as a new message does.
    connect(&controller_->messages, &ObservableBase::changed, this, [this] { planRender(); });
    connect(&controller_->isLoading, &ObservableBase::changed, this, [this] { planRender(); });
    retranslate();
    // Called directly and not planned, so the page has its content from the first paint.
    render();
}

void AiChatScreen::retranslate()
{
    title_->setText(tx(u"المساعد الصيدلاني من كافيلو", u"Kavelo Pharmacist Assistant", u"Kavelo Eczacı Asistanı"));
    setWindowTitle(title_->text()); // the shell's crumb names the page
    newConversation_->setToolTip(newConversationText());
    history_->setToolTip(historyText());
    input_->setPlaceholderText(hintText());
}

void AiChatScreen::changeEvent(QEvent *event)
{
    // The greeting and the chips get their texts when they are built, so the empty page is thrown
    // away and render() builds a new one if it is needed. removeWidget only takes it out of the
    // stack; the deletion is separate, and the pointer must be null for render() to build again.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        if (empty_) {
            area_->removeWidget(empty_);
            empty_->deleteLater();
            empty_ = nullptr;
        }
        render();
    }
    QWidget::changeEvent(event);
}

void AiChatScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool desktop = Responsive::isDesktop(this);
    // Work is done only when the width crosses the desktop limit, not on each resize step. The
    // paddings and side margins repeat those of the constructor and _buildInputBar, so change them
    // in both places.
    if (desktop != desktop_) {
        desktop_ = desktop;
        list_->setPadding(desktop ? 40 : 0, 16);
        const int side = desktop ? 48 : 12;
        inputBar_->layout()->setContentsMargins(side, 8, side, 8);
    }
}

QWidget *AiChatScreen::_buildInputBar(bool desktop)
{
    auto *band = new ShadowBand(this);
    band->setObjectName(QStringLiteral("ai_chat_input_bar"));
    auto *row = new QHBoxLayout(band);
    const int side = desktop ? 48 : 12;
    row->setContentsMargins(side, 8, side, 8); // the desktop window has no bottom safe-area inset
    row->setSpacing(8);
    auto *box = new FieldBox(band);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(14, 6, 14, 6);
    AppMultiLineTextFormField::Options options;
    options.minLines = 1;
    options.maxLines = 4;
    options.inputAction = FormFocusAction::newline;
    // Each paragraph reads in the direction of its own text: an English question typed under the
    // right-to-left default showed its question mark at its start.
    options.textDirection = Qt::LayoutDirectionAuto;
    options.autofocus = false;
    options.placeholder = hintText();
    // Submitting from the field, the send button and the suggestion chips all end in _handleSend,
    // which reads the text from the field itself.
    options.onFieldSubmitted = [this](const QString &) { QCoro::connect(_handleSend(), this, [] {}); };
    input_ = new AppMultiLineTextFormField(options, box);
    input_->setObjectName(QStringLiteral("ai_chat_input"));
    input_->setFrameShape(QFrame::NoFrame);
    input_->setStyleSheet(QStringLiteral("QPlainTextEdit{background:transparent;}"));
    input_->setFont(appFont(14));
    boxRow->addWidget(input_);
    row->addWidget(box, 1);
    send_ = new QPushButton(band);
    send_->setObjectName(QStringLiteral("ai_chat_send"));
    send_->setFixedSize(44, 44);
    send_->setIconSize(QSize(22, 22));
    send_->setCursor(Qt::PointingHandCursor);
    connect(send_, &QPushButton::clicked, this, [this] { QCoro::connect(_handleSend(), this, [] {}); });
    // Aligned to the bottom, the button stays beside the last line as the field grows to its four
    // lines.
    row->addWidget(send_, 0, Qt::AlignBottom);
    return band;
}

QWidget *AiChatScreen::_buildSuggestionChip(const QString &text)
{
    auto *chip = new QPushButton(text);
    chip->setObjectName(QStringLiteral("ai_chat_suggestion"));
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFont(appFont(13, QFont::Medium));
    QColor tint = ChatColors::userBlue();
    tint.setAlphaF(0.08);
    // The ground and the border are written with their alpha, because the plain colour name would
    // drop it and paint them solid. The text colour is opaque and needs none.
    chip->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:16px;padding:8px 14px;}")
                            .arg(tint.name(QColor::HexArgb), ChatColors::userBlue().name(),
                                 QColor(ChatColors::userBlue().red(), ChatColors::userBlue().green(), ChatColors::userBlue().blue(), 60).name(QColor::HexArgb)));
    connect(chip, &QPushButton::clicked, this, [this, text] {
        // The question goes through the input field because that is where _handleSend reads it. A
        // draft already in the field is replaced.
        input_->setText(text);
        QCoro::connect(_handleSend(), this, [] {});
    });
    return chip;
}

QWidget *AiChatScreen::_buildEmptyState()
{
    // The scroll area keeps the greeting and chips reachable in a low window. When there is room,
    // the stretches above and below centre them.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ai_chat_empty_state"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(ChatAvatar::assistant(40, 48, lightGreenTint(), content), 0, Qt::AlignHCenter);
    auto *heading = chatLabel(tx(u"مرحبا! أنا المساعد الصيدلاني", u"Hello! I am the pharmacist assistant", u"Merhaba! Ben eczacı asistanıyım"),
                              18, QFont::Bold, ColorsManager::blackLight900(), content);
    heading->setObjectName(QStringLiteral("ai_chat_greeting"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    column->addWidget(heading);
    auto *line = chatLabel(tx(u"يمكنني مساعدتك في الاستفسارات الدوائية والصيدلانية. اطرح سؤالك وسأحاول الإجابة.",
                              u"I can help you with pharmaceutical inquiries. Ask your question and I'll try to answer.",
                              u"Farmasötik sorularınızda size yardımcı olabilirim. Sorunuzu sorun, cevaplamaya çalışayım."),
                           14, QFont::Normal, ColorsManager::grayLight500(), content);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    column->addWidget(line);
    auto *chips = new QWidget(content);
    // The chips flow onto further lines when the page is too narrow for one row, each line
    // centred.
    auto *wrap = new WrapLayout(chips, 8, 8);
    wrap->setAlignmentOfLines(Qt::AlignHCenter);
    for (const QString &q : {tx(u"ما هي التداخلات الدوائية؟", u"What are drug interactions?", u"İlaç etkileşimleri nedir?"),
                             tx(u"كيف أحسب جرعة الدواء؟", u"How do I calculate drug dosage?", u"İlaç dozunu nasıl hesaplarım?"),
                             tx(u"ما بديل هذا الدواء؟", u"What is an alternative to this drug?", u"Bu ilacın alternatifi nedir?")})
        wrap->addWidget(_buildSuggestionChip(q));
    column->addWidget(chips);
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

QWidget *AiChatScreen::_buildTypingIndicator(QWidget *parent)
{
    auto *item = new QWidget(parent);
    item->setObjectName(QStringLiteral("typing_indicator"));
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(8);
    row->addWidget(ChatAvatar::assistant(16, 18, ChatColors::assistantGreen(), item), 0, Qt::AlignBottom);
    auto *frame = new ChatBubbleFrame(true, ColorsManager::white(), item);
    auto *inside = new QHBoxLayout(frame);
    inside->setContentsMargins(14, 10, 14, 10);
    inside->addWidget(new _TypingDots(frame));
    row->addWidget(frame, 0, Qt::AlignBottom);
    row->addStretch(1);
    return item;
}

std::optional<QString> AiChatScreen::_userPhoto() const
{
    // Without a registered auth controller or a signed-in user there is no photo, and the chat
    // still works. The registry is asked before get(), so this never relies on the controller
    // being there.
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthController>())
        return std::nullopt;
    const std::optional<User> &user = Registry::instance().get<AuthController>().user;
    if (!user)
        return std::nullopt;
    return user->photo;
}

void AiChatScreen::planRender()
{
    // Several changes before the next pass, such as a message added and loading switched on, cost
    // one render. The timer is tied to the page, so a destroyed page isn't rendered.
    if (renderPlanned_)
        return;
    renderPlanned_ = true;
    QTimer::singleShot(0, this, [this] { render(); });
}

void AiChatScreen::render()
{
    // Reset before the early return below. Left set, it would make planRender() ignore all later
    // changes.
    renderPlanned_ = false;
    if (!controller_)
        return;
    // The send button is updated before the empty check, so it follows the loading state on the
    // empty page too.
    const bool loading = controller_->isLoading.get();
    send_->setEnabled(!loading);
    send_->setIcon(QIcon(ImageHelper::appSvgImage(loading ? QStringLiteral("hourglass") : QStringLiteral("send2"), QColor(Qt::white), 22, 22)));
    send_->setProperty("loading", loading);
    send_->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:none;border-radius:22px;}")
                             .arg(loading ? ColorsManager::grayLight400().name() : ChatColors::userBlue().name()));

    const QList<ChatMessage> &messages = controller_->messages.get();
    if (messages.isEmpty()) {
        // Built when first needed and then kept for later empty conversations, until a language
        // change discards it.
        if (!empty_) {
            empty_ = _buildEmptyState();
            area_->addWidget(empty_);
        }
        area_->setCurrentWidget(empty_);
        // The list is emptied too, so the previous conversation's messages don't stay behind the
        // empty page.
        list_->setItems(0, {}, {});
        return;
    }
    area_->setCurrentWidget(list_);
    const int n = int(messages.size());
    const std::optional<QString> photo = _userPhoto();
    QPointer<AiChatScreen> self(this);
    // Looks the message up in the controller's current list at each call and keeps no copy. The
    // pointer leads into that list, so use it at once and don't store it. It is null when the page
    // or controller is gone, or when the list has become shorter since the last render.
    auto messageAt = [self, loading](int index) -> const ChatMessage * {
        if (!self || !self->controller_)
            return nullptr;
        const QList<ChatMessage> &all = self->controller_->messages.get();
        // The controller holds the oldest message first and the list counts from the newest. With
        // five messages, index 0 is position 4 and index 4 is position 0. While loading, index 0
        // belongs to the typing row and the rest move up by one, so index 1 is position 4 and
        // index 5 is position 0.
        const int position = loading ? int(all.size()) - index : int(all.size()) - 1 - index;
        return position >= 0 && position < all.size() ? &all[position] : nullptr;
    };
    list_->setItems(
        loading ? n + 1 : n,
        [messageAt, loading](int index) {
            if (loading && index == 0)
                return QStringLiteral("typing");
            const ChatMessage *m = messageAt(index);
            // A failed message gets another key than it had before: m1 becomes m1:f. The failed
            // state shows a retry action, so the two must not pass for the same row. The index in
            // the last form keeps the keys of missing messages apart.
            return m ? m->id + (m->failed ? QStringLiteral(":f") : QString()) : QStringLiteral("none:%1").arg(index);
        },
        [self, messageAt, loading, photo](int index, QWidget *parent) -> QWidget * {
            if (!self)
                return nullptr;
            if (loading && index == 0)
                return self->_buildTypingIndicator(parent);
            const ChatMessage *m = messageAt(index);
            if (!m) {
                // An index whose message has gone since the last render still has to yield a
                // widget, so it gets one without height.
                auto *none = new QWidget(parent);
                none->setFixedHeight(0);
                return none;
            }
            // The handlers stay empty for the assistant's messages. The user's own can be edited,
            // and only those that failed can be sent again.
            ChatBubble::Handler onEdit, onRetry;
            if (m->isUser) {
                onEdit = [self](const ChatMessage &message) {
                    if (self)
                        QCoro::connect(self->_handleEditMessage(message), self.data(), [] {});
                };
                if (m->failed) {
                    onRetry = [self](const ChatMessage &message) {
                        if (self)
                            QCoro::connect(self->_handleRetryMessage(message), self.data(), [] {});
                    };
                }
            }
            auto *bubble = new ChatBubble(*m, photo, onEdit, onRetry, parent);
            bubble->fitToWindowWidth(self->window()->width());
            return bubble;
        });
}

void AiChatScreen::_scrollToBottom()
{
    // Put off to a later pass of the event loop and tested then. While the empty page is showing
    // the stack hides the list, and there is nothing to scroll.
    QPointer<AiChatScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->list_->isVisible())
            self->list_->animateToNewest(scrollDurationMs());
    });
}

QCoro::Task<void> AiChatScreen::_handleSend()
{
    const QString text = input_->text().trimmed();
    // Text made only of spaces or line breaks is not sent, and it stays in the field.
    if (text.isEmpty())
        co_return;
    // Cleared before the wait, so the next question can be typed while the answer is on its way.
    // The local copy is what gets sent.
    input_->clear();
    _scrollToBottom();
    // After the wait the page may no longer exist, so the guarded pointers are taken into the
    // coroutine's frame beforehand. No member may be read again until self has been tested.
    QPointer<AiChatScreen> self(this);
    QPointer<AiChatController> controller = controller_;
    if (!controller)
        co_return;
    co_await controller->sendMessage(text);
    if (!self)
        co_return;
    // Scrolls a second time, now for what arrived during the wait, and gives the keyboard back to
    // the field for the next question.
    _scrollToBottom();
    input_->setFocus(Qt::OtherFocusReason);
}

// The message is taken by value, here and in _handleEditMessage. The coroutine keeps its own copy
// while the bubble and the controller's list may be replaced during the wait.
QCoro::Task<void> AiChatScreen::_handleRetryMessage(ChatMessage message)
{
    QPointer<AiChatScreen> self(this);
    QPointer<AiChatController> controller = controller_;
    if (!controller)
        co_return;
    co_await controller->resendMessage(message.id);
    if (self)
        _scrollToBottom();
}

QCoro::Task<void> AiChatScreen::_handleEditMessage(ChatMessage message)
{
    QPointer<AiChatScreen> self(this);
    const std::optional<QString> text = co_await _EditMessageDialog::show(this, message.text);
    // self has to be tested first, since controller_ is a member and can't be read once the page
    // is gone. A cancelled dialog, an emptied field or an unchanged text leaves the conversation
    // as it was.
    if (!self || !text || text->isEmpty() || *text == message.text || !controller_)
        co_return;
    QPointer<AiChatController> controller = controller_;
    co_await controller->editMessage(message.id, *text);
    if (self)
        _scrollToBottom();
}

void AiChatScreen::_showConversationHistory()
{
    if (!controller_)
        return;
    QPointer<AiChatScreen> self(this);
    // The sheet calls this after it has closed itself, and by then the page may be gone as well,
    // hence the guard.
    auto *sheet = new _ConversationHistorySheet(*controller_, [self] {
        if (self)
            self->_scrollToBottom();
    });
    auto *frame = new DraggableSheetFrame(sheet, DraggableSheetSizes{0.6, 0.3, 0.85});
    auto *card = new SheetCard(frame, ColorsManager::white(), BorderRadiusDirectional::top(20));
    ModalLayer::Options options;
    options.placement = ModalLayer::Placement::Bottom;
    options.maxWidth = 720;
    // The result is ignored: the sheet has already acted through the controller and the callback
    // by the time it closes.
    QCoro::connect(ModalLayer::open(this, card, options), this, [](const QVariant &) {});
}
