/*
 * Draws the steps of a calculation as rows of sign, label and value, and puts such rows, or
 * another widget, into a titled card. The derivation card hands its steps and money format to the
 * list, which makes one row per step in the given order. No running sum is kept or checked: a
 * subtotal or total shows the value its step carries, so whoever builds the steps must make the
 * figures agree. The widgets are filled in their constructors and have no way to take other
 * figures later; new figures need new widgets.
 */
#include "views/reports/widgets/profit_derivation.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_tappable.h"
#include "views/reports/widgets/profit_view_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Rows of these two kinds get a divider above, more padding and bold texts.
bool isSubtotalOrTotal(ProfitStepKind kind) { return kind == ProfitStepKind::subtotal || kind == ProfitStepKind::total; }

QColor signColor(ProfitStepKind kind)
{
    switch (kind) {
    case ProfitStepKind::add:
        return profitGreen();
    case ProfitStepKind::subtract:
        return profitRed();
    case ProfitStepKind::subtotal:
    case ProfitStepKind::total:
        return profitAccent();
    case ProfitStepKind::start:
        break;
    }
    // Reached for start, whose sign text is empty, so this colour is not seen on a row.
    return profitMutedText();
}

// One derivation line: sign, label with its hint, value and, for a line with an action, a chevron.
class _ProfitStepRow : public AppTappable {
public:
    // An empty onTap makes a plain row, without chevron or hover tint. tappable_ keeps that answer
    // for painting, since the callback itself goes to the base class.
    _ProfitStepRow(const ProfitStep &step, const ProfitMoneyFormat &format, bool desktop, QWidget *parent)
        : AppTappable(nullptr, step.onTap, {}, parent), tappable_(bool(step.onTap))
    {
        const bool strong = isSubtotalOrTotal(step.kind);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        if (strong)
            outer->addWidget(profitDivider(this));
        auto *row = new QHBoxLayout;
        const int pad = strong ? 8 : 6;
        row->setContentsMargins(0, pad, 0, pad);
        row->setSpacing(0);
        outer->addLayout(row);

        auto *sign = profitLabel(profitStepSign(step.kind), strong ? 15 : 14, QFont::Bold, this, signColor(step.kind));
        sign->setObjectName(QStringLiteral("sign"));
        // The fixed width keeps the labels of all rows in one line, also for a start row with no
        // sign.
        sign->setFixedWidth(18);
        sign->setAlignment(Qt::AlignCenter);
        row->addWidget(sign, 0, Qt::AlignTop);
        row->addSpacing(6);

        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        const int labelSize = desktop ? 14 : 13;
        auto *label = profitLabel(step.label, labelSize, strong ? QFont::Bold : QFont::Medium, this,
                                  strong ? profitMainText() : profitMutedText());
        label->setObjectName(QStringLiteral("label"));
        label->setWordWrap(true);
        texts->addWidget(label);
        if (step.hint) {
            auto *hint = profitLabel(*step.hint, 11, QFont::Normal, this, profitMutedText());
            hint->setObjectName(QStringLiteral("hint"));
            hint->setWordWrap(true);
            texts->addWidget(hint);
        }
        row->addLayout(texts, 1);
        row->addSpacing(10);

        QColor valueColor = profitMainText();
        // Only the total is coloured by its value, with 0 counted as green; a negative subtotal
        // stays in the main text colour.
        if (step.kind == ProfitStepKind::total)
            valueColor = step.value >= 0 ? profitGreen() : profitRed();
        const int valueSize = step.kind == ProfitStepKind::total ? (desktop ? 16 : 15) : (desktop ? 14 : 13);
        // Without a format the value falls back to QString::number, which keeps six significant
        // digits: 1234567 would read 1.23457e+06.
        auto *value = profitLabel(format ? format(step.value) : QString::number(step.value), valueSize,
                                  strong ? QFont::ExtraBold : QFont::DemiBold, this, valueColor);
        value->setObjectName(QStringLiteral("value"));
        row->addWidget(value, 0, Qt::AlignTop);
        if (tappable_) {
            row->addSpacing(2);
            auto *chevron = ImageHelper::appSvgLabel(QStringLiteral("chevron-right"), profitMutedText(), 18, this, true);
            chevron->setObjectName(QStringLiteral("chevron"));
            row->addWidget(chevron, 0, Qt::AlignVCenter);
        }
        // Makes Qt send the hover events that event() answers with a repaint; a row without an
        // action does not ask for them.
        setAttribute(Qt::WA_Hover, tappable_);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!tappable_ || !underMouse())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        QColor tint = profitAccent();
        tint.setAlphaF(0.06);
        p.fillPath(path, tint);
    }
    bool event(QEvent *e) override
    {
        // The tint depends on underMouse(), so entering and leaving must each schedule a repaint.
        // The event still goes on to the base class.
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
            update();
        return AppTappable::event(e);
    }

private:
    bool tappable_;
};

} // namespace

ProfitStep signedProfitStep(const QString &label, double value)
{
    // The sign moves into the kind: -12.5 becomes a subtract step of 12.5, so the row shows one
    // minus and not two. Zero is an add step.
    if (value >= 0)
        return ProfitStep{label, value, ProfitStepKind::add, std::nullopt, {}};
    return ProfitStep{label, std::fabs(value), ProfitStepKind::subtract, std::nullopt, {}};
}

QString formatMarginPercent(double value, bool defined)
{
    // The finite check also catches a ratio divided by zero that the caller did not mark as
    // undefined. A finite 12.34 gives 12.3%.
    if (!defined || !std::isfinite(value))
        return QStringLiteral(u"—");
    return QString::number(value, 'f', 1) + QLatin1Char('%');
}

QString profitStepSign(ProfitStepKind kind)
{
    // The sign has its own place before the label, apart from the value: a subtract step of 30
    // shows the minus there and the formatted 30 at the end of the row.
    switch (kind) {
    case ProfitStepKind::add:
        return QStringLiteral("+");
    case ProfitStepKind::subtract:
        return QString(QChar(0x2212));
    case ProfitStepKind::subtotal:
    case ProfitStepKind::total:
        return QStringLiteral("=");
    case ProfitStepKind::start:
        break;
    }
    return QString();
}

ProfitDerivationList::ProfitDerivationList(QList<ProfitStep> steps, ProfitMoneyFormat format, QWidget *parent)
    : QWidget(parent), steps_(std::move(steps))
{
    setObjectName(QStringLiteral("profitDerivationList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Asked once, of the parent where there is one; the font sizes chosen from it stay when the
    // window is resized later. The rows below read steps_, as the parameter has been moved from.
    const bool desktop = profitDesktop(parent ? parent : this);
    for (int i = 0; i < steps_.size(); ++i) {
        auto *row = new _ProfitStepRow(steps_[i], format, desktop, this);
        row->setObjectName(QStringLiteral("profitStep_%1").arg(i));
        column->addWidget(row);
    }
}

QString ProfitDerivationCard::defaultTitle()
{
    return tx(u"كيف وصلنا لهذا الرقم", u"How this number was reached", u"Bu sayıya nasıl ulaşıldı");
}

QString ProfitDerivationCard::hintText()
{
    return tx(u"كل سطر يُضاف إلى ما قبله أو يُطرَح منه، والسطر الأخير هو الرقم الظاهر على البطاقة.",
              u"Every line adds to or subtracts from the one above it. The last line is the number shown on the card.",
              u"Her satır bir üstündekine eklenir veya ondan çıkarılır; son satır kartta görünen sayıdır.");
}

// The frame of the derivation and section cards: a card with the icon and title row on top.
static QVBoxLayout *titledCard(QWidget *self, const QString &icon, const QString &title, const std::optional<QString> &trailing)
{
    // Builds the frame and title row and returns the column they stand in. Callers add their
    // content to that column and use its parentWidget(), the frame, as the parent of what they
    // add.
    const bool desktop = profitDesktop(self->parentWidget() ? self->parentWidget() : self);
    auto *outer = new QVBoxLayout(self);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new ProfitCardFrame(self);
    outer->addWidget(frame);
    auto *column = new QVBoxLayout(frame);
    if (desktop)
        column->setContentsMargins(20, 18, 20, 18);
    else
        column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(ImageHelper::appSvgLabel(icon, profitAccent(), 18, frame));
    auto *titleLabel = profitLabel(title, desktop ? 15 : 14, QFont::Bold, frame, profitMainText());
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    titleLabel->setWordWrap(true);
    head->addWidget(titleLabel, 1);
    if (trailing) {
        auto *t = profitLabel(*trailing, 12, QFont::Bold, frame, profitMutedText());
        t->setObjectName(QStringLiteral("cardTrailing"));
        head->addWidget(t);
    }
    column->addLayout(head);
    return column;
}

ProfitDerivationCard::ProfitDerivationCard(Args args, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("profitDerivationCard"));
    QVBoxLayout *column = titledCard(this, QStringLiteral("receipt-item"), args.title.value_or(defaultTitle()), std::nullopt);
    QWidget *frame = column->parentWidget();
    if (args.showHint) {
        column->addSpacing(6);
        auto *hint = profitLabel(hintText(), 11, QFont::Normal, frame, profitMutedText());
        hint->setObjectName(QStringLiteral("cardHint"));
        hint->setWordWrap(true);
        column->addWidget(hint);
    }
    column->addSpacing(12);
    // Steps and format are moved out of args here, so neither may be read after this; the footnote
    // is a separate member and still whole.
    list_ = new ProfitDerivationList(std::move(args.steps), std::move(args.format), frame);
    column->addWidget(list_);
    if (args.footnote) {
        column->addSpacing(12);
        auto *note = profitLabel(*args.footnote, 11, QFont::Normal, frame, profitMutedText());
        note->setObjectName(QStringLiteral("cardFootnote"));
        note->setWordWrap(true);
        column->addWidget(note);
    }
}

ProfitSectionCard::ProfitSectionCard(QString icon, QString title, QWidget *body, std::optional<QString> trailing, QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *column = titledCard(this, icon, title, trailing);
    column->addSpacing(4);
    // The frame takes ownership of body, which must not be null.
    body->setParent(column->parentWidget());
    column->addWidget(body);
}
