/*
 * Draws a session-expired card and runs it as a modal that the caller can await. showModal()
 * builds the card and hands it to ModalLayer, and the OK button ends the wait through
 * acknowledge(). The texts are set in one place, retranslate(), which serves both construction and
 * later language changes. Because the message wraps, the card reports its height from its width.
 */
#include "views/auth/unauthenticated_dialog.h"

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_crud_btn.h"
#include "core/widgets/modal_layer.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The colour goes into the WindowText palette role, which QLabel uses for its text. PlainText
// keeps markup in a translation from being interpreted.
QLabel *textLabel(double px, int weight, const QColor &color, QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(px, weight));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

} // namespace

UnauthenticatedBadge::UnauthenticatedBadge(int size, QWidget *parent) : QWidget(parent), size_(size)
{
    setObjectName(QStringLiteral("unauthenticated_badge"));
    setFixedSize(size, size);
}

void UnauthenticatedBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size_;
    p.setPen(Qt::NoPen);
    p.setBrush(ColorsManager::redTint());
    p.drawEllipse(QRectF(0, 0, s, s));
    // The error icon: a filled red disc with a white exclamation mark.
    const double icon = s * 0.5;
    const QRectF disc((s - icon) / 2, (s - icon) / 2, icon, icon);
    p.setBrush(ColorsManager::errorRed());
    p.drawEllipse(disc);
    // The bar never gets thinner than 2 px. For a badge of 72 the disc is 36 wide and starts at
    // 18, the bar is 4 wide and runs from 25.92 to 38.88, and the dot is centred at 44.64 with
    // radius 2.4.
    const double bar = std::max(2.0, icon / 9);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(disc.center().x() - bar / 2, disc.top() + icon * 0.22, bar, icon * 0.36), bar / 2, bar / 2);
    p.drawEllipse(QPointF(disc.center().x(), disc.top() + icon * 0.74), bar * 0.6, bar * 0.6);
}

UnauthenticatedDialog::UnauthenticatedDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("unauthenticated_dialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 24);
    column->setSpacing(0);
    column->addWidget(new UnauthenticatedBadge(72, this), 0, Qt::AlignHCenter);
    column->addSpacing(18);
    title_ = textLabel(20, 700, ColorsManager::blackLight900(), this, "unauthenticated_title");
    column->addWidget(title_);
    column->addSpacing(10);
    message_ = textLabel(15, 400, ColorsManager::grayLight700(), this, "unauthenticated_message");
    column->addWidget(message_);
    column->addSpacing(24);
    CustomCrudBtn::Args okArgs;
    okArgs.color = ColorsManager::brandBlue();
    okArgs.textColor = argb(0xFFFFFFFF);
    okArgs.verticalSpace = 12;
    okArgs.fontWeight = 700;
    okArgs.onTap = [this] { acknowledge(); };
    ok_ = new CustomCrudBtn(okArgs, this);
    ok_->setObjectName(QStringLiteral("unauthenticated_ok"));
    ok_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(ok_);
    // Comes last because it writes to both labels and the button, which must exist by then.
    retranslate();
}

void UnauthenticatedDialog::retranslate()
{
    title_->setText(tx(u"انتهت الجلسة", u"Session Expired", u"Oturum Süresi Doldu"));
    message_->setText(tx(u"انتهت صلاحية جلستك. يرجى تسجيل الدخول مرة أخرى للمتابعة.",
                         u"Your session has expired. Please login again to continue.",
                         u"Oturumunuzun süresi doldu. Devam etmek için lütfen tekrar giriş yapın."));
    ok_->setLabel(tx(u"حسناً", u"OK", u"Tamam"));
}

void UnauthenticatedDialog::acknowledge()
{
    // When ModalLayer::close() returns false, the card hides itself, so OK still makes it
    // disappear.
    if (!ModalLayer::close(this, true))
        hide();
}

int UnauthenticatedDialog::heightForWidth(int w) const
{
    // The wrapped labels need more lines on a narrow card, so the layout is asked for the height
    // at this width; its plain size hint serves when it has no such dependency.
    QLayout *l = layout();
    return l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height();
}

QSize UnauthenticatedDialog::sizeHint() const
{
    // The preferred size is measured at the full 460 px, the same limit showModal() gives the
    // layer.
    return {kMaxWidth, heightForWidth(kMaxWidth)};
}

void UnauthenticatedDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    BoxDecoration d;
    // The rounded white background is painted here, beneath the child widgets, which draw
    // themselves afterwards.
    d.color = ColorsManager::white();
    d.borderRadius = BorderRadiusDirectional::all(16);
    d.paint(p, rect());
}

void UnauthenticatedDialog::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(e);
}

QCoro::Task<void> UnauthenticatedDialog::showModal(QWidget *context)
{
    auto *card = new UnauthenticatedDialog();
    ModalLayer::Options options;
    options.maxWidth = kMaxWidth;
    // With both ways of dismissal off, the OK button is the user's way out of the dialog.
    options.barrierDismissible = false;
    options.escapeDismisses = false;
    // The margins depend on the layer's size class: 40 px all round on desktop, otherwise 16 at
    // the sides and 24 above and below.
    options.adjust = [](const QWidget *layer, ModalLayer::Options &o) {
        o.margins = Responsive::isDesktop(layer) ? QMargins(40, 40, 40, 40) : QMargins(16, 24, 16, 24);
    };
    co_await ModalLayer::open(context, card, options);
}
