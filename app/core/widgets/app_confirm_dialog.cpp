/*
 * Asks the user to confirm something in a modal dialog and returns the answer as a bool.
 * AppConfirmDialog::show builds a ConfirmDialogBody, opens it on a ModalLayer and waits for the
 * result. The buttons, Escape and Enter all end in finish, which closes the layer with the answer.
 * An optional acknowledgement row flips acknowledged_, and applyGate carries that over to the tick
 * box and the confirm button. closed_ makes sure that the first accepted answer is the only one.
 */
#include "core/widgets/app_confirm_dialog.h"

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_crud_btn.h"
#include "core/widgets/modal_layer.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

QString toString(ConfirmKind kind)
{
    switch (kind) {
    case ConfirmKind::info:
        return QStringLiteral("ConfirmKind.info");
    case ConfirmKind::warning:
        return QStringLiteral("ConfirmKind.warning");
    case ConfirmKind::danger:
        return QStringLiteral("ConfirmKind.danger");
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn when a
    // new kind is not handled here.
    return {};
}

namespace {

QColor accentOf(ConfirmKind kind)
{
    switch (kind) {
    case ConfirmKind::warning:
        return argb(0xFFF97316);
    case ConfirmKind::danger:
        return argb(0xFFF75555);
    // Covers info, and would also give any kind added later the brand blue.
    default:
        return ColorsManager::brandBlue();
    }
}

QLabel *textLabel(const QString &text, double px, int weight, const QColor &color, QWidget *parent, const char *name)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Wrapping makes a label's height depend on its width, which is why ConfirmDialogBody has to
    // compute heightForWidth.
    label->setWordWrap(true);
    label->setFont(appFont(px, weight));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    // Left to detect the format itself, QLabel would render text that looks like HTML; a name
    // containing "<b>" must appear as typed.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A rounded tinted box (details, warning note).
class TintBox : public QWidget {
public:
    TintBox(QColor color, QWidget *parent) : QWidget(parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        BoxDecoration d;
        d.color = color_;
        d.borderRadius = BorderRadiusDirectional::all(10);
        d.paint(p, rect());
    }

private:
    QColor color_;
};

// A red "priority" exclamation mark.
class PriorityIcon : public QWidget {
public:
    PriorityIcon(int size, QWidget *parent) : QWidget(parent), size_(size) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor red = argb(0xFFF75555);
        const double s = size_;
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        // All measures scale with the size: at 18 the bar runs from 1.8 to 11.7 and the dot from
        // 12.96 to 16.56.
        p.drawRoundedRect(QRectF(s * 0.4, s * 0.1, s * 0.2, s * 0.55), s * 0.1, s * 0.1);
        p.drawEllipse(QRectF(s * 0.4, s * 0.72, s * 0.2, s * 0.2));
    }

private:
    int size_;
};

} // namespace

ConfirmKindIcon::ConfirmKindIcon(ConfirmKind kind, QColor color, int size, QWidget *parent)
    : QWidget(parent), kind_(kind), color_(color), size_(size)
{
    setObjectName(QStringLiteral("confirm_icon"));
    setFixedSize(size, size);
}

void ConfirmKindIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size_;
    // A 44 px icon gets a line of about 3.7; below 18 px the minimum of 1.5 keeps it visible.
    const double stroke = std::max(1.5, s / 12);
    QPen pen(color_, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The pen is centred on the outline, so half of it falls outside. The inset of a full stroke
    // keeps it from being clipped at the widget's edge.
    const QRectF box(stroke, stroke, s - 2 * stroke, s - 2 * stroke);
    QFont f = font();
    f.setPixelSize(int(s * 0.55));
    f.setBold(true);
    p.setFont(f);
    switch (kind_) {
    case ConfirmKind::info:
        p.drawEllipse(box);
        p.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
        break;
    case ConfirmKind::warning:
        p.drawEllipse(box);
        p.drawText(box, Qt::AlignCenter, QStringLiteral("!"));
        break;
    case ConfirmKind::danger: {
        QPainterPath tri;
        tri.moveTo(s / 2, box.top() + s * 0.04);
        tri.lineTo(box.right(), box.bottom() - s * 0.06);
        tri.lineTo(box.left(), box.bottom() - s * 0.06);
        tri.closeSubpath();
        p.drawPath(tri);
        // The triangle is narrow at the top, so its mark is smaller than in the circles (18 px
        // against 24 at size 44) and its text box starts lower.
        f.setPixelSize(int(s * 0.42));
        p.setFont(f);
        p.drawText(QRectF(box.left(), box.top() + s * 0.22, box.width(), box.height() * 0.7), Qt::AlignCenter, QStringLiteral("!"));
        break;
    }
    }
}

// The box only displays the state. It lets mouse presses through to the row around it, which calls
// toggleAcknowledged; if it took clicks itself, it could show a tick that acknowledged_ doesn't
// have. Without focus it also leaves the keys to the dialog.
AckBox::AckBox(QColor color, QWidget *parent) : QCheckBox(parent), color_(color)
{
    setObjectName(QStringLiteral("confirm_ack_box"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

void AckBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.8, 1.8, 20.4, 20.4);  // 22 × 22, 1 from the top, border 1.6
    const bool ticked = isChecked();
    p.setPen(QPen(ticked ? color_ : ColorsManager::grayLight500(), 1.6));
    p.setBrush(ticked ? QBrush(color_) : Qt::NoBrush);
    p.drawRoundedRect(box, 5, 5);
    if (ticked) {
        QPen mark(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(mark);
        // (22 - 16) / 2 is 3 across, and the box starting 1 lower makes it 4 down.
        const QPointF o(3, 4);  // a 16 px mark centred in the box
        QPainterPath path;
        path.moveTo(o + QPointF(3, 8.5));
        path.lineTo(o + QPointF(6.5, 12));
        path.lineTo(o + QPointF(13, 5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
}

// Title and args are moved into the members first, so everything below reads title_ and args_. The
// sections are added from top to bottom and the optional ones leave no gap, because each adds its
// own spacing. The layout sizes are chosen once from the desktop flag.
ConfirmDialogBody::ConfirmDialogBody(ConfirmKind kind, QString title, ConfirmDialogArgs args, bool desktop, QWidget *parent)
    : QWidget(parent), kind_(kind), title_(std::move(title)), args_(std::move(args)), desktop_(desktop)
{
    setObjectName(QStringLiteral("confirm_dialog"));
    // The dialog must be able to hold the focus for keyPressEvent to see Escape and Enter; the
    // scroll area is denied it for the same reason.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground, false);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->viewport()->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);

    content_ = new QWidget;
    scroll_->setWidget(content_);
    content_->setAutoFillBackground(false);  // setWidget turned it on; the card paints itself
    const int pad = desktop_ ? 24 : 18;
    auto *col = new QVBoxLayout(content_);
    col->setContentsMargins(pad, pad, pad, pad);
    col->setSpacing(0);

    const QColor accent = confirmColor();
    col->addWidget(new ConfirmKindIcon(kind_, accent, desktop_ ? 44 : 34, content_), 0, Qt::AlignHCenter);
    col->addSpacing(12);
    auto *titleLabel = textLabel(title_, desktop_ ? 20 : 16, 700, ColorsManager::blackLight900(), content_, "confirm_title");
    titleLabel->setAlignment(Qt::AlignCenter);
    col->addWidget(titleLabel);

    if (args_.message && !args_.message->isEmpty()) {
        col->addSpacing(10);
        auto *msg = textLabel(*args_.message, desktop_ ? 14 : 13, 400, ColorsManager::grayLight400(), content_, "confirm_message");
        msg->setAlignment(Qt::AlignCenter);
        col->addWidget(msg);
    }

    if (!args_.details.isEmpty()) {
        col->addSpacing(16);
        auto *box = new TintBox(themed(0xFF181D25, 0xFFFDFDFD), content_);
        box->setObjectName(QStringLiteral("confirm_details"));
        auto *rows = new QVBoxLayout(box);
        rows->setContentsMargins(14, 10, 14, 10);
        rows->setSpacing(0);
        const QColor grey = themed(0xFF7C838F, 0xFF8E8E93);
        int i = 0;
        for (const ConfirmDetail &d : args_.details) {
            auto *row = new QHBoxLayout;
            row->setContentsMargins(0, 4, 0, 4);
            row->setSpacing(12);
            auto *label = textLabel(d.label, desktop_ ? 16 : 12, 400, grey, box, "confirm_detail_label");
            label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
            auto *value = textLabel(d.value, desktop_ ? 14 : 13, 700, d.highlighted ? argb(0xFFF75555) : ColorsManager::blackLight900(), box, "confirm_detail_value");
            // Replaces the shared name set by textLabel, so that each value can be found by its
            // row: confirm_detail_value_0 is the first.
            value->setObjectName(QStringLiteral("confirm_detail_value_%1").arg(i++));
            value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
            // The label takes the spare width and the value keeps to its own size at the far side.
            row->addWidget(label, 1);
            row->addWidget(value, 0);
            rows->addLayout(row);
        }
        col->addWidget(box);
    }

    if (args_.warningNote && !args_.warningNote->isEmpty()) {
        col->addSpacing(12);
        auto *box = new TintBox(ColorsManager::orange50Color(), content_);
        box->setObjectName(QStringLiteral("confirm_warning_note"));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(8);
        row->addWidget(new PriorityIcon(desktop_ ? 18 : 16, box), 0, Qt::AlignTop);
        row->addWidget(textLabel(*args_.warningNote, desktop_ ? 16 : 12, 600, ColorsManager::blackLight900(), box, "confirm_warning_text"), 1);
        col->addWidget(box);
    }

    // Only the presence of the label counts here, unlike the message and the note. An empty string
    // still creates the row and still demands a tick, since finish tests the same condition.
    if (args_.confirmCheckLabel) {
        col->addSpacing(16);
        auto *rowBody = new QWidget;
        auto *row = new QHBoxLayout(rowBody);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(10);
        ackBox_ = new AckBox(accent, rowBody);
        row->addWidget(ackBox_, 0, Qt::AlignTop);
        auto *label = textLabel(*args_.confirmCheckLabel, desktop_ ? 14 : 12.5, 600, ColorsManager::blackLight900(), rowBody, "confirm_ack_label");
        row->addWidget(label, 1);
        // The whole row is the tap target, text included, not just the small box.
        auto *tap = new AppTappable(rowBody, [this] { toggleAcknowledged(); }, {}, content_);
        tap->setObjectName(QStringLiteral("confirm_ack_row"));
        col->addWidget(tap);
    }

    col->addSpacing(24);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    CustomCrudBtn::Args confirmArgs;
    confirmArgs.color = accent;
    confirmArgs.textColor = ColorsManager::lightGray50();
    confirmArgs.verticalSpace = 12;
    confirmArgs.horizontalSpace = 26;
    confirmArgs.fontWeight = 700;
    // Created without text or action: retranslate supplies the label and applyGate the callback,
    // so both have to run before the dialog is shown.
    confirm_ = new CustomCrudBtn(confirmArgs, content_);
    confirm_->setObjectName(QStringLiteral("confirm_button"));
    confirmOpacity_ = new QGraphicsOpacityEffect(confirm_);
    confirm_->setGraphicsEffect(confirmOpacity_);
    buttons->addWidget(confirm_, 1);
    // With acknowledgeOnly there is nothing to decline and no cancel button, though Escape still
    // answers false.
    if (!args_.acknowledgeOnly) {
        CustomCrudBtn::Args cancelArgs;
        cancelArgs.color = ColorsManager::grayLight300();
        cancelArgs.textColor = ColorsManager::grayLight700();
        cancelArgs.verticalSpace = 12;
        cancelArgs.horizontalSpace = 26;
        cancelArgs.onTap = [this] { finish(false); };
        cancel_ = new CustomCrudBtn(cancelArgs, content_);
        cancel_->setObjectName(QStringLiteral("cancel_button"));
        buttons->addWidget(cancel_, 1);
    }
    col->addLayout(buttons);
    // These two come last because they use the buttons and the tick box created above.
    retranslate();
    applyGate();
}

// A danger dialog, or one with a tick row, can't be confirmed by a stray Enter. acknowledgeOnly
// takes precedence even over danger, but finish still refuses while a required tick is missing.
bool ConfirmDialogBody::enterConfirms() const
{
    if (args_.acknowledgeOnly)
        return true;
    return kind_ != ConfirmKind::danger && !args_.confirmCheckLabel;
}

QColor ConfirmDialogBody::confirmColor() const { return accentOf(kind_); }

// Text given by the caller wins and stays as it is when the language changes; only the built-in
// labels follow the language.
void ConfirmDialogBody::retranslate()
{
    if (args_.confirmText)
        confirm_->setLabel(*args_.confirmText);
    else if (args_.acknowledgeOnly)
        confirm_->setLabel(tx(u"حسناً", u"OK", u"Tamam"));
    else
        confirm_->setLabel(tx(u"تأكيد", u"Confirm", u"Onayla"));
    if (cancel_)
        cancel_->setLabel(args_.cancelText ? *args_.cancelText : tx(u"الغاء", u"Cancel", u"İptal"));
}

void ConfirmDialogBody::applyGate()
{
    const bool open = gateOpen();
    // An empty callback takes the action away from the button, and the lower opacity shows it.
    // Both are set again on each call, so unticking closes the gate as well.
    confirm_->setTapAction(open ? CustomCrudBtn::Callback([this] { finish(true); }) : CustomCrudBtn::Callback());
    confirmOpacity_->setOpacity(open ? 1.0 : 0.45);
    if (ackBox_)
        ackBox_->setChecked(acknowledged_);
}

void ConfirmDialogBody::toggleAcknowledged()
{
    if (closed_)
        return;
    acknowledged_ = !acknowledged_;
    applyGate();
}

// Declining always goes through; confirming needs the tick if there is a tick row. The test is
// repeated here because Enter doesn't go through the button and its callback.
void ConfirmDialogBody::finish(bool confirmed)
{
    if (closed_)
        return;
    if (confirmed && args_.confirmCheckLabel && !acknowledged_)
        return;
    // Set before closing, so that a second call made while the layer closes returns at once.
    closed_ = true;
    // When there is no layer to close, the body just hides itself.
    if (!ModalLayer::close(this, confirmed))
        hide();
}

// Asks the content's layout directly, as a scroll area doesn't pass on the height its content
// needs. The outer layout has no margins, so the same width applies to both. Given less height
// than this, the content scrolls.
int ConfirmDialogBody::heightForWidth(int w) const
{
    QLayout *l = content_->layout();
    return l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height();
}

QSize ConfirmDialogBody::sizeHint() const
{
    // The same 440 as maxWidth in AppConfirmDialog::show; the two belong together, since the
    // height is computed for that width.
    return {440, heightForWidth(440)};
}

// The card shows through because the viewport and the content don't fill their own backgrounds.
void ConfirmDialogBody::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    BoxDecoration d;
    d.color = ColorsManager::white();
    d.borderRadius = BorderRadiusDirectional::all(16);
    d.paint(p, rect());
}

void ConfirmDialogBody::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        finish(false);
        e->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (enterConfirms())
            finish(true);
        // Accepted even when Enter doesn't confirm, so that the key press doesn't travel on to a
        // parent widget.
        e->accept();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void ConfirmDialogBody::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(e);
}

// Title and args are taken by value, so they live in the coroutine while it waits. After the wait
// neither context nor body is used, so either may be gone by then.
QCoro::Task<bool> AppConfirmDialog::show(QWidget *context, ConfirmKind kind, QString title, ConfirmDialogArgs args)
{
    const bool desktop = Responsive::isDesktop(context);
    auto *body = new ConfirmDialogBody(kind, std::move(title), std::move(args), desktop);
    ModalLayer::Options options;
    options.maxWidth = 440;
    // Works from the layer it is given and captures nothing, so the margins don't depend on
    // context still existing.
    options.adjust = [](const QWidget *layer, ModalLayer::Options &o) {
        o.margins = Responsive::isDesktop(layer) ? QMargins(40, 40, 40, 40) : QMargins(16, 24, 16, 24);
    };
    const QVariant result = co_await ModalLayer::open(context, body, options);
    // Only a real bool counts as an answer. A layer that ends with an empty result gives false,
    // and so would a number or a string, which toBool alone could turn into true.
    co_return result.typeId() == QMetaType::Bool && result.toBool();
}
