#include "views/invoices/invoice_card_parts.h"

#include "core/helper/currency_helper.h"
#include "core/helper/image_helper.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/styles/theme_manager.h"
#include "core/utils/row_values.h"
#include "core/widgets/measured_once.h"
#include "core/widgets/quiet_updates.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// A label whose text repeats from card to card.
class RepeatedLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override
    {
        return measuredOnce('h', 0, text(), font(), contentsMargins(), wordWrap(), [this] { return QLabel::sizeHint(); });
    }
    QSize minimumSizeHint() const override
    {
        return measuredOnce('m', 0, text(), font(), contentsMargins(), wordWrap(), [this] { return QLabel::minimumSizeHint(); });
    }
};

// A label on a rounded tint of its own colour.
class PillLabel : public RepeatedLabel {
public:
    PillLabel(const QString &text, const QColor &color, QWidget *parent) : RepeatedLabel(text, parent), tint_(color)
    {
        tint_.setAlphaF(0.12);
        setContentsMargins(8, 2, 8, 2);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(tint_);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        p.end();
        QLabel::paintEvent(event);
    }

private:
    QColor tint_;
};

// The card's rounded frame: a 1.5-pixel border over its background.
class CardFrame : public QFrame {
public:
    CardFrame(const QColor &border, const QColor &background) : border_(border), background_(background) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(border_, 1.5));
        p.setBrush(background_.isValid() ? QBrush(background_) : QBrush(Qt::NoBrush));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    }

private:
    QColor border_, background_;
};

// A flat button outlined in its text colour.
class OutlineButton : public QPushButton {
public:
    OutlineButton(const QString &text, const QColor &color, QWidget *parent) : QPushButton(text, parent), color_(color)
    {
        putTextColor(this, color);
    }
    QSize sizeHint() const override
    {
        return measuredOnce('b', 0, text(), font(), {}, false, [this] {
            const QFontMetrics fm(font());
            return QSize(fm.horizontalAdvance(text()) + 22, fm.height() + 8);
        });
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(color_, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor color_;
};

} // namespace

namespace InvoiceCardParts {

QColor primaryColor()
{
    return (isDarkMode() ? ThemeManager::getDarkThemeData() : ThemeManager::getThemeData()).primary;
}

QLabel *label(const QString &text, int px, bool bold, const QColor &color, QWidget *parent, const QString &name, bool repeated)
{
    auto *l = repeated ? new RepeatedLabel(text, parent) : new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    if (color.isValid())
        putTextColor(l, color);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

QWidget *pill(const QString &text, const QColor &color, QWidget *parent, const QString &name)
{
    auto *l = new PillLabel(text, color, parent);
    QFont f = l->font();
    f.setPixelSize(11);
    f.setBold(true);
    l->setFont(f);
    putTextColor(l, color);
    l->setObjectName(name);
    return l;
}

// An icon of the set, drawn at the given size in the colour.
QLabel *iconLabel(const QString &icon, int px, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QStringLiteral("icon_") + icon);
    l->setPixmap(ImageHelper::appSvgImage(icon, color, px, px));
    l->setFixedSize(px, px);
    return l;
}

// _infoChip: a 14-pixel icon and a 12-pixel text in the secondary text colour.
QWidget *infoChip(const QString &icon, const QString &text, QWidget *parent, const QString &name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(iconLabel(icon, 14, ColorsManager::grayLight500(), w));
    row->addWidget(label(text, 12, false, ColorsManager::grayLight500(), w, QStringLiteral("text")));
    // The text as wide as it is, beside its icon: a wider label would draw a Latin name at its left end in
    // right to left, across the card from its icon.
    row->addStretch(1);
    return w;
}

// An amount as every screen writes it: two decimals and the pharmacy's currency symbol.
QString totalText(const QVariant &total)
{
    return CurrencyHelper::formatAmount(RowValues::toDouble(total));
}

int intOf(const QVariant &v)
{
    return int(RowValues::toDouble(v));
}

QFrame *cardFrame(const QColor &border, const QColor &background)
{
    return new CardFrame(border, background);
}

QPushButton *outlineButton(const QString &text, const QColor &color, QWidget *parent)
{
    return new OutlineButton(text, color, parent);
}

} // namespace InvoiceCardParts
