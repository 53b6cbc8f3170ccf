#include "views/pos/widgets/pos_invoice_item_card.h"

#include "core/localization/app_language.h"
#include "core/localization/retranslate_in_place.h"
#include "core/styles/colors_manager.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_list_tile.h"
#include "core/widgets/measured_once.h"
#include "core/widgets/quiet_updates.h"
#include "core/widgets/serial_badge.h"
#include "core/widgets/wrapped_label.h"
#include "views/pos/widgets/pos_cell_label.h"
#include "views/pos/widgets/pos_invoice_ink.h"
#include "views/pos/widgets/pos_item_details_sheet.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QValidator>
#include <QVBoxLayout>

#include <cmath>

namespace {
using C = PosCartRow::Column;
using PosInvoiceInk::kGreen;
using PosInvoiceInk::kRed;

const QStringList kBoxNames = {QStringLiteral("box"), QStringLiteral("strip"), QStringLiteral("pill"), QStringLiteral("price")};

// The cards take their colours from palettes and paint their boxes and buttons themselves: a style
// sheet per box, label and button costs a polish each, and a style-sheet rounded background is an
// antialiased fill cut into many spans, which the raster engine hands to its thread pool.

// A rounded box of one fill and an optional border (1 pixel unless said), drawn once for its size
// and colours and then copied.
QPixmap roundedBoxPixmap(const QSize &size, const QColor &fill, const QColor &border, qreal radius, qreal penWidth, qreal ratio)
{
    const QString key = QStringLiteral("pos_card_box:%1x%2:%3:%4:%5:%6:%7")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(fill.rgba())
                            .arg(border.isValid() ? border.rgba() : 0u)
                            .arg(radius)
                            .arg(ratio)
                            .arg(penWidth);
    QPixmap box;
    if (!QPixmapCache::find(key, &box)) {
        box = QPixmap(size * ratio);
        box.setDevicePixelRatio(ratio);
        box.fill(Qt::transparent);
        QPainter q(&box);
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(border.isValid() ? QPen(border, penWidth) : QPen(Qt::NoPen));
        q.setBrush(fill);
        const QRectF r(QPointF(0, 0), QSizeF(size));
        // As a style sheet's border-radius: the outer edge is rounded by the radius, the pen's middle by half a pen less.
        const qreal half = penWidth / 2;
        if (border.isValid())
            q.drawRoundedRect(r.adjusted(half, half, -half, -half), radius - half, radius - half);
        else
            q.drawRoundedRect(r, radius, radius);
        q.end();
        QPixmapCache::insert(key, box);
    }
    return box;
}

void paintRoundedBox(QPainter &p, const QRect &rect, const QColor &fill, const QColor &border, qreal radius)
{
    p.drawPixmap(rect.topLeft(), roundedBoxPixmap(rect.size(), fill, border, radius, 1, p.device()->devicePixelRatioF()));
}

// A large rounded box of an opaque fill: its corners and edges are copied from one small box, and its
// inside is a plain fill, so a card-sized box blends only its rim.
void paintRoundedFrame(QPainter &p, const QRect &rect, const QColor &fill, const QColor &border, int radius, qreal penWidth)
{
    const int r = radius;
    if (rect.width() <= 2 * r + 1 || rect.height() <= 2 * r + 1) {
        p.drawPixmap(rect.topLeft(), roundedBoxPixmap(rect.size(), fill, border, radius, penWidth, p.device()->devicePixelRatioF()));
        return;
    }
    const qreal ratio = p.device()->devicePixelRatioF();
    const QPixmap box = roundedBoxPixmap(QSize(2 * r + 1, 2 * r + 1), fill, border, radius, penWidth, ratio);
    const int x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const int inner = w - 2 * r, tall = h - 2 * r;
    // Source slices in the small box's device pixels: the corner, the one-pixel middle, the far corner.
    const auto src = [ratio](int sx, int sy, int sw, int sh) { return QRectF(sx * ratio, sy * ratio, sw * ratio, sh * ratio); };
    p.drawPixmap(QRectF(x, y, r, r), box, src(0, 0, r, r));
    p.drawPixmap(QRectF(x + w - r, y, r, r), box, src(r + 1, 0, r, r));
    p.drawPixmap(QRectF(x, y + h - r, r, r), box, src(0, r + 1, r, r));
    p.drawPixmap(QRectF(x + w - r, y + h - r, r, r), box, src(r + 1, r + 1, r, r));
    p.drawPixmap(QRectF(x + r, y, inner, r), box, src(r, 0, 1, r));
    p.drawPixmap(QRectF(x + r, y + h - r, inner, r), box, src(r, r + 1, 1, r));
    p.drawPixmap(QRectF(x, y + r, r, tall), box, src(0, r, r, 1));
    p.drawPixmap(QRectF(x + w - r, y + r, r, tall), box, src(r + 1, r, r, 1));
    p.fillRect(QRect(x + r, y + r, inner, tall), fill);
}

// A product's name: it wraps at its spaces and, where one word is wider than the line, inside that
// word, so that a long word ("Acetylsalicylic") never widens the card past the invoice panel and
// pushes its figures and buttons out of sight.
class CartNameLabel : public WrappedLabel {
public:
    using WrappedLabel::WrappedLabel;
    QSize minimumSizeHint() const override
    {
        const QMargins m = contentsMargins();
        return {std::min(WrappedLabel::minimumSizeHint().width(), fontMetrics().averageCharWidth() * 4 + m.left() + m.right()),
                WrappedLabel::minimumSizeHint().height()};
    }
    int heightForWidth(int width) const override
    {
        if (wordsFit(width))
            return WrappedLabel::heightForWidth(width);
        const QMargins m = contentsMargins();
        QTextLayout layout(text(), font());
        return int(std::ceil(laidOut(layout, width - m.left() - m.right()))) + m.top() + m.bottom();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (wordsFit(width())) {
            WrappedLabel::paintEvent(event);
            return;
        }
        const QRect area = contentsRect();
        QTextLayout layout(text(), font());
        const qreal height = laidOut(layout, area.width());
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        layout.draw(&painter, QPointF(area.left(), area.top() + std::max<qreal>(0, (area.height() - height) / 2)));
    }

private:
    bool wordsFit(int width) const { return width >= WrappedLabel::minimumSizeHint().width(); }
    // Lays the text out in lines of the width, breaking inside a word only where it must; gives the height.
    // A line keeps one pixel spare: a glyph's ink may reach a little past its advance (the interface's
    // face does), and a word broken to the last pixel would lose that edge.
    qreal laidOut(QTextLayout &layout, int width) const
    {
        QTextOption option(QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, width - 1));
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        return y;
    }
};

// An editable figure of a card: centred bold text on a rounded tint with a grey border, the border in
// the card's accent while it has the focus.
class CardBox : public QLineEdit {
public:
    CardBox(const QColor &fill, const QColor &border, const QColor &focusBorder)
        : fill_(fill), border_(border), focusBorder_(focusBorder)
    {
        setTextMargins(1, 1, 1, 1); // where the border was
        connect(this, &QLineEdit::textChanged, this, [this] { updateGeometry(); });
    }
    // Never narrower than its figure: a price shows whole.
    QSize minimumSizeHint() const override
    {
        QSize size = QLineEdit::minimumSizeHint();
        size.setWidth(std::max(size.width(), fontMetrics().horizontalAdvance(text()) + 12));
        return size;
    }

protected:
    // The style draws no panel of its own: neither a frame nor a base under the painted box.
    void initStyleOption(QStyleOptionFrame *option) const override
    {
        QLineEdit::initStyleOption(option);
        option->lineWidth = 0;
        option->palette.setBrush(QPalette::Base, Qt::transparent);
    }

    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter p(this);
            paintRoundedBox(p, rect(), fill_, hasFocus() ? focusBorder_ : border_, 6);
        }
        QLineEdit::paintEvent(event);
    }

private:
    QColor fill_, border_, focusBorder_;
};

// The size of a card label's text, kept across cards and tabs: a switch of tabs puts texts measured
// before back into the cards.
QSize measuredOnce(const QLabel *label, char what, int width, const std::function<QSize()> &measure)
{
    return measuredOnce(what, width, label->text(), label->font(), label->contentsMargins(), label->wordWrap(), measure);
}

// A figure of a card: a one-line label whose size is measured once per text.
class FigureLabel : public QLabel {
public:
    QSize sizeHint() const override
    {
        return measuredOnce(this, 'h', 0, [this] { return QLabel::sizeHint(); });
    }
    QSize minimumSizeHint() const override
    {
        return measuredOnce(this, 'm', 0, [this] { return QLabel::minimumSizeHint(); });
    }
};

// What a card's box takes, typed or pasted: digits and points only. Checked on every text the box is
// given, so without a regular expression.
class FigureValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        for (const QChar c : std::as_const(input))
            if ((c < u'0' || c > u'9') && c != u'.')
                return Invalid;
        return Acceptable;
    }
};

// The edit and delete buttons of a card: a glyph in its colour on a faint tint of it.
class CardAction : public QPushButton {
public:
    CardAction(const QString &glyph, const QColor &color, QWidget *parent) : QPushButton(glyph, parent), back_(color)
    {
        back_.setAlphaF(0.1);
        putTextColor(this, color);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintRoundedBox(p, rect(), back_, QColor(), 6);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }

private:
    QColor back_;
};

} // namespace

// --- PosInvoiceItemCard ---

PosInvoiceItemCard::PosInvoiceItemCard(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("pos_line_card"));
    build();
    render();
    _listenTo(args_.focusRequest);
}

PosInvoiceItemCard::~PosInvoiceItemCard()
{
    if (listenConnection_)
        disconnect(listenConnection_);
    if (args_.onFocusChanged)
        args_.onFocusChanged(std::nullopt);
}

QString PosInvoiceItemCard::avgCostDisplay(const CartRow &row)
{
    const QString value = PosCartRow::hidden(row, PosCartRow::kAvgCostPrice).trimmed();
    if (value.isEmpty())
        return QStringLiteral("--");
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? QString::number(number, 'f', 2) : value;
}

QString PosInvoiceItemCard::_valOf(const QString &label) const
{
    for (const CartCell &cell : args_.row)
        if (cell.label == label)
            return cell.value;
    return QStringLiteral("--");
}

QString PosInvoiceItemCard::_fieldValue(const QString &label) const
{
    const QString v = _valOf(label);
    return v == QLatin1String("--") ? QString() : v;
}

void PosInvoiceItemCard::build()
{
    const bool desktop = Responsive::isDesktop(this);
    const double labelSize = desktop ? 10 : 9;
    const QColor accent = args_.accentColor.value_or(kGreen);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, desktop ? 5 : 6, 8, desktop ? 5 : 6);
    auto *top = new QHBoxLayout;
    badge_ = new SerialBadge(args_.serial, accent, desktop ? 28 : 32, this);
    badge_->setObjectName(QStringLiteral("pos_line_serial"));
    top->addWidget(badge_);
    name_ = new CartNameLabel(this);
    name_->setObjectName(QStringLiteral("pos_line_name"));
    markShowsData(name_);
    QFont nf = name_->font();
    nf.setBold(true);
    nf.setPointSizeF(desktop ? 12.5 : 14);
    name_->setFont(nf);
    top->addWidget(name_, 8);

    auto *figures = new QGridLayout;
    figures->setHorizontalSpacing(desktop ? 6 : 6);
    figures->setVerticalSpacing(10);
    int position = 0;
    const int perRow = desktop ? 8 : 4;
    const auto place = [&](const QString &name, const QString &label, QWidget *value) {
        auto *column = new QWidget(this);
        column->setObjectName(QStringLiteral("pos_line_col_") + name);
        auto *c = new QVBoxLayout(column);
        c->setContentsMargins(3, 0, 3, 0);
        c->setSpacing(4);
        c->addWidget(new PosCellLabel(label, labelSize, column));
        value->setParent(column);
        c->addWidget(value);
        if (desktop)
            top->addWidget(column, 4);
        else
            figures->addWidget(column, position / perRow, position % perRow);
        ++position;
        return column;
    };
    const auto stat = [&](const QString &name, const QString &label) {
        auto *value = new FigureLabel;
        value->setObjectName(QStringLiteral("pos_line_") + name);
        value->setAlignment(Qt::AlignCenter);
        QFont f = value->font();
        f.setBold(true);
        f.setPixelSize(12);
        value->setFont(f);
        figures_.insert(name, value);
        return place(name, label, value);
    };
    const auto editable = [&](const QString &name, const QString &label, const Commit &commit) -> QLineEdit * {
        if (!commit) {
            stat(name, label);
            return nullptr;
        }
        QColor fill = ColorsManager::grayLight300();
        fill.setAlphaF(0.5);
        auto *box = new CardBox(fill, ColorsManager::grayLight300(), accent);
        box->setObjectName(QStringLiteral("pos_line_") + name);
        box->setAlignment(Qt::AlignCenter);
        box->setFixedHeight(30);
        box->setValidator(new FigureValidator(box));
        QFont f = box->font();
        f.setBold(true);
        f.setPixelSize(12);
        box->setFont(f);
        box->installEventFilter(this);
        connect(box, &QLineEdit::returnPressed, this, [this, box] {
            if (const Commit c = commitFor(box))
                c(box->text().trimmed());
        });
        place(name, label, box);
        return box;
    };
    if (!desktop) {
        stat(QStringLiteral("current"), PosCartRow::title(C::currentQty));
    }
    boxCtrl_ = editable(QStringLiteral("box"), PosCartRow::title(C::boxes), args_.onBoxesCommitted);
    stripCtrl_ = editable(QStringLiteral("strip"), PosCartRow::title(C::strips), args_.onStripsCommitted);
    pillCtrl_ = editable(QStringLiteral("pill"), PosCartRow::title(C::pills), args_.onPillsCommitted);
    stat(QStringLiteral("actual"), PosCartRow::title(C::actualTotal));
    priceCtrl_ = editable(QStringLiteral("price"), PosCartRow::title(C::price), args_.onPriceCommitted);
    avgCostColumn_ = stat(QStringLiteral("avg"), tx(u"متوسط التكلفة", u"Average cost", u"Ortalama maliyet"));
    stat(QStringLiteral("amount"), PosCartRow::title(C::amount));
    profitColumn_ = stat(QStringLiteral("profit"), tx(u"الربح", u"Profit", u"Kâr"));

    const auto action = [this](const QString &name, const QString &glyph, const QColor &color, std::function<void()> onTap) {
        auto *button = new CardAction(glyph, color, this);
        button->setObjectName(name);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(26, 26);
        connect(button, &QPushButton::clicked, this, [onTap] {
            if (onTap)
                onTap();
        });
        return button;
    };
    edit_ = action(QStringLiteral("pos_line_edit"), QStringLiteral("✎"), accent, [this] {
        if (args_.onEdit)
            args_.onEdit();
    });
    delete_ = action(QStringLiteral("pos_line_delete"), QStringLiteral("🗑"), kRed, [this] {
        if (args_.onDelete)
            args_.onDelete();
    });
    top->addWidget(edit_);
    top->addWidget(delete_);
    outer->addLayout(top);
    if (!desktop) {
        outer->addWidget(new CustomDivider(std::nullopt, this));
        outer->addLayout(figures);
    } else {
        delete figures;
    }
}

PosInvoiceItemCard::Commit PosInvoiceItemCard::commitFor(QLineEdit *box) const
{
    if (box == boxCtrl_)
        return args_.onBoxesCommitted;
    if (box == stripCtrl_)
        return args_.onStripsCommitted;
    if (box == pillCtrl_)
        return args_.onPillsCommitted;
    if (box == priceCtrl_)
        return args_.onPriceCommitted;
    return {};
}

void PosInvoiceItemCard::setArgs(Args args)
{
    LastLineFocusSource *source = args.focusRequest;
    // What the card shows: when none of it changed, the card stays as it is drawn (one line changing
    // repaints the cart, and each card would otherwise compare and restyle all its figures).
    const bool sameLook = args.row == args_.row && args.accentColor == args_.accentColor && args.isReturn == args_.isReturn
                          && args.canViewCost == args_.canViewCost && bool(args.onEdit) == bool(args_.onEdit)
                          && bool(args.onDelete) == bool(args_.onDelete) && drawnInk_ == ColorsManager::blackLight900();
    args_ = std::move(args);
    if (sameLook)
        _reseedBoxes(); // a refused edit puts the line's own figure back in its box
    else
        render();
    if (source != listening_.data())
        _listenTo(source);
}

void PosInvoiceItemCard::park()
{
    // As a card's end would: the last line's focus report is let go of.
    _listenTo(nullptr);
    if (args_.onFocusChanged)
        args_.onFocusChanged(std::nullopt);
    args_.onFocusChanged = {};
    args_.focusRequest = nullptr;
    hide();
}

void PosInvoiceItemCard::render()
{
    const CartRow &row = args_.row;
    drawnInk_ = ColorsManager::blackLight900(); // a theme change draws the card again
    putLabel(name_, PosCartRow::text(row, C::item));
    const auto show = [this](const QString &name, const QString &value, const QColor &color = QColor()) {
        QLabel *label = figures_.value(name);
        if (!label)
            return;
        putLabel(label, value.isEmpty() || value == QLatin1String("--") ? QStringLiteral("--") : value);
        putTextColor(label, color.isValid() ? color : ColorsManager::blackLight900());
    };
    const QColor accent = args_.accentColor.value_or(kGreen);
    const QString current = PosCartRow::text(row, C::currentQty);
    bool ok = false;
    const double onHand = current.trimmed().toDouble(&ok);
    show(QStringLiteral("current"), current, ok && onHand <= 0 ? kRed : QColor());
    show(QStringLiteral("box"), PosCartRow::text(row, C::boxes));
    show(QStringLiteral("strip"), PosCartRow::text(row, C::strips));
    show(QStringLiteral("pill"), PosCartRow::text(row, C::pills));
    show(QStringLiteral("actual"), PosCartRow::text(row, C::actualTotal), accent);
    show(QStringLiteral("price"), PosCartRow::text(row, C::price));
    show(QStringLiteral("avg"), avgCostDisplay(row));
    show(QStringLiteral("amount"), PosCartRow::text(row, C::amount), accent);
    const std::optional<double> profit = shownProfit(row, args_.isReturn);
    show(QStringLiteral("profit"), profitText(profit), profitColor(profit));
    avgCostColumn_->setVisible(args_.canViewCost);
    profitColumn_->setVisible(args_.canViewCost);
    edit_->setVisible(bool(args_.onEdit));
    delete_->setVisible(bool(args_.onDelete));
    _reseedBoxes();
}

void PosInvoiceItemCard::_reseedBoxes()
{
    const CartRow &row = args_.row;
    _reseed(boxCtrl_, PosCartRow::text(row, C::boxes));
    _reseed(stripCtrl_, PosCartRow::text(row, C::strips));
    _reseed(pillCtrl_, PosCartRow::text(row, C::pills));
    _reseed(priceCtrl_, PosCartRow::text(row, C::price));
}

void PosInvoiceItemCard::_reseed(QLineEdit *box, const QString &value)
{
    // A box being typed into keeps its text.
    if (!box || box->hasFocus() || box->text() == value)
        return;
    box->setText(value);
}

QLineEdit *PosInvoiceItemCard::box(const QString &name) const
{
    if (name == QLatin1String("box"))
        return boxCtrl_;
    if (name == QLatin1String("strip"))
        return stripCtrl_;
    if (name == QLatin1String("pill"))
        return pillCtrl_;
    if (name == QLatin1String("price"))
        return priceCtrl_;
    return nullptr;
}

QString PosInvoiceItemCard::figureText(const QString &name) const
{
    const QLabel *label = figures_.value(name);
    return label ? label->text() : QString();
}

void PosInvoiceItemCard::paintEvent(QPaintEvent *)
{
    // The card itself: white, rounded, with a light grey border.
    QPainter p(this);
    paintRoundedFrame(p, rect(), ColorsManager::white(), ColorsManager::grayLight300(), 12, 1.5);
}

bool PosInvoiceItemCard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::FocusIn) {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (event->type() == QEvent::FocusOut && edit)
            if (const Commit c = commitFor(edit)) {
                QPointer<PosInvoiceItemCard> self(this);
                c(edit->text().trimmed()); // every loss of focus commits, changed or not
                // The box left shows its line's figure as the cart writes it ("77" typed, "77.00").
                if (!self)
                    return false;
                _reseedBoxes();
            }
        _reportFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void PosInvoiceItemCard::_reportFocus()
{
    if (!args_.onFocusChanged)
        return;
    std::optional<QString> focused;
    for (const QString &name : kBoxNames)
        if (QLineEdit *b = box(name); b && b->hasFocus()) {
            focused = name;
            break;
        }
    args_.onFocusChanged(focused);
}

void PosInvoiceItemCard::_listenTo(LastLineFocusSource *source)
{
    if (listenConnection_)
        disconnect(listenConnection_);
    listening_ = source;
    if (source)
        listenConnection_ = connect(source, &ObservableBase::changed, this, [this] { _onFocusRequest(); });
}

void PosInvoiceItemCard::_onFocusRequest()
{
    if (!listening_ || !isVisible())
        return;
    const std::optional<LastLineFocusRequest> request = listening_->get();
    if (!request)
        return;
    QLineEdit *target = box(request->field);
    if (target && target->isVisible())
        target->setFocus(Qt::ShortcutFocusReason);
}

void PosInvoiceItemCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap on the card itself (not a box or a button) opens the line's details.
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        ItemDetailsSheet::show(this, args_.row, args_.visibleColumns, args_.columnOptions, args_.onColumnsChanged);
}
