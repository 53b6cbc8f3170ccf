#include "views/pos/widgets/pos_invoice_section.h"

#include "core/localization/app_language.h"
#include "core/localization/retranslate_in_place.h"
#include "core/styles/colors_manager.h"
#include "core/utils/business_math.h"
#include "core/utils/responsive.h"
#include "core/utils/detach.h"
#include "core/widgets/measured_once.h"
#include "core/widgets/custom_btn_single_select_dropdown.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/custom_crud_btn.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/custom_list_tile.h"
#include "core/widgets/growing_column_layout.h"
#include "core/widgets/pos_compact_table.h"
#include "core/widgets/quiet_updates.h"
#include "core/widgets/serial_badge.h"
#include "views/pos/widgets/invoice_status_section.h"

#include <QFontMetrics>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPixmapCache>
#include <QPushButton>
#include <QValidator>
#include <QStyleOptionFrame>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace {
using C = PosCartRow::Column;
const QColor kGreen = QColor::fromRgba(0xFF07BD74);
const QColor kRed = QColor::fromRgba(0xFFF75555);
const QColor kAmber = QColor::fromRgba(0xFFD97706);

// A cell read for the profit: the first cell of that label, else 0; lenient numbers.
double numberOf(const CartRow &row, C column)
{
    return parseFlexibleDouble(PosCartRow::text(row, column).trimmed());
}

double hiddenNumber(const CartRow &row, const QString &label)
{
    return parseFlexibleDouble(PosCartRow::hidden(row, label).trimmed());
}

QString twoDecimals(double value)
{
    const QString text = QString::number(value, 'f', 2);
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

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

// --- PosCellLabel ---

PosCellLabel::PosCellLabel(const QString &text, double size, QWidget *parent)
    : QLabel(text, parent), size_(std::max(1, int(std::lround(size))))
{
    QFont f = font();
    f.setPixelSize(size_);
    setFont(f);
    setWordWrap(true);
    setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    // Room for two lines of the font itself: the Arabic face's lines are far taller than its pixel size.
    setFixedHeight(2 * QFontMetrics(f).lineSpacing());
    putTextColor(this, ColorsManager::grayLight400());
}

int PosCellLabel::fittingPixelSize(const QFont &font, const QString &text, int width, int height, int largest)
{
    QFont f = font;
    const int smallest = std::min(largest, 8);
    for (int px = largest; px > smallest; --px) {
        f.setPixelSize(px);
        const QFontMetrics m(f);
        const QRect r = m.boundingRect(QRect(0, 0, width, 10'000), Qt::TextWordWrap | Qt::AlignHCenter, text);
        if (r.width() <= width && r.height() <= height)
            return px;
    }
    return smallest;
}

void PosCellLabel::fit()
{
    const int width = contentsRect().width();
    if (width <= 0 || text().isEmpty())
        return;
    const int px = fittingPixelSize(font(), text(), width, contentsRect().height(), size_);
    if (font().pixelSize() != px) {
        QFont f = font();
        f.setPixelSize(px);
        setFont(f);
    }
    setToolTip(px < size_ ? text() : QString());
}

void PosCellLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

void PosCellLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        fit();
}

bool PosCellLabel::hasHeightForWidth() const
{
    return false;
}

int PosCellLabel::heightForWidth(int) const
{
    return maximumHeight();
}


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

PosProfitLine PosInvoiceItemCard::profitLine(const CartRow &row)
{
    PosProfitLine line;
    line.unitCost = hiddenNumber(row, PosCartRow::kAvgCostPrice);
    if (!(line.unitCost > 0))
        line.unitCost = hiddenNumber(row, PosCartRow::kCostPrice);
    line.quantity = numberOf(row, C::actualTotal);
    line.revenue = numberOf(row, C::amount);
    if (line.revenue == 0)
        line.revenue = numberOf(row, C::price) * line.quantity;
    line.name = PosCartRow::text(row, C::item);
    return line;
}

std::optional<double> PosInvoiceItemCard::shownProfit(const CartRow &row, bool isReturn)
{
    const std::optional<double> profit = profitLine(row).grossProfit();
    if (!profit)
        return std::nullopt;
    return isReturn ? -*profit : *profit;
}

QString PosInvoiceItemCard::profitText(std::optional<double> profit)
{
    return profit ? twoDecimals(*profit) : QStringLiteral("—");
}

QColor PosInvoiceItemCard::profitColor(std::optional<double> profit)
{
    if (profit && *profit > 0.001)
        return kGreen;
    if (profit && *profit < -0.001)
        return kRed;
    return kAmber;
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
    name_ = new WrappedLabel(this);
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

// --- POSInvoiceSection ---

POSInvoiceSection::POSInvoiceSection(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pos_invoice_section"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *titleRow = new QHBoxLayout;
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("pos_cart_title"));
    QFont tf = title_->font();
    tf.setBold(true);
    tf.setPixelSize(20);
    title_->setFont(tf);
    titleRow->addWidget(title_, 1);
    CustomCrudBtn::Args chip;
    chip.verticalSpace = 12;
    chip.horizontalSpace = 26;
    profit_ = new CustomCrudBtn(chip, this);
    profit_->setObjectName(QStringLiteral("pos_profit"));
    profit_->setTapAction([this] {
        if (!profit_->toolTip().isEmpty())
            QToolTip::showText(profit_->mapToGlobal(profit_->rect().bottomLeft()), profit_->toolTip(), profit_);
    });
    titleRow->addWidget(profit_);
    column->addLayout(titleRow);
    topDivider_ = new CustomDivider(std::nullopt, this);
    column->addWidget(topDivider_);
    lines_ = new QVBoxLayout;
    lines_->setSpacing(0);
    // The cards stand each at its own height: a line joining the cart lays out itself, not every
    // card above it.
    cardColumn_ = new GrowingColumnLayout(nullptr, 0);
    lines_->addLayout(cardColumn_);
    column->addLayout(lines_);
    totals_ = new InvoiceStatusSection({}, this);
    column->addWidget(totals_);
    dateSlot_ = new QVBoxLayout;
    column->addLayout(dateSlot_);
    auto *actions = new QHBoxLayout;
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("pos_invoice_cancel"));
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("pos_save"));
    save_->setCursor(Qt::PointingHandCursor);
    connect(save_, &QPushButton::clicked, this, [this] {
        if (args_.onSave && !args_.isSaving)
            args_.onSave();
    });
    actions->addWidget(cancel_, 1);
    actions->addWidget(save_, 1);
    column->addLayout(actions);
    render();
}

void POSInvoiceSection::setArgs(Args args)
{
    args_ = std::move(args);
    render();
}

void POSInvoiceSection::setSaving(bool saving)
{
    args_.isSaving = saving;
    renderSave();
}

QList<int> POSInvoiceSection::_serials(const QList<CartRow> &rows)
{
    QList<int> out;
    int n = 0;
    for (const CartRow &row : rows)
        out.append(row.isEmpty() ? 0 : ++n);
    return out;
}

int POSInvoiceSection::_lastItemIndex(const QList<CartRow> &rows)
{
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        if (!rows[i].isEmpty())
            return i;
    return -1;
}

PosInvoiceProfit POSInvoiceSection::_calcProfit() const
{
    QList<PosProfitLine> lines;
    for (const CartRow &row : args_.rows)
        lines.append(PosInvoiceItemCard::profitLine(row));
    return PosInvoiceMath::invoiceProfit(args_.isReturn, lines, parseFlexibleDouble(args_.discountText.trimmed()));
}

QString POSInvoiceSection::profitDisplayText(const PosInvoiceProfit &profit)
{
    const QString label = tx(u"الربح الكلي", u"Total Profit", u"Toplam Kar");
    if (!profit.profit)
        return label + QStringLiteral(": —");
    const double p = *profit.profit;
    const QString sign = p > 0.001 ? QStringLiteral("+") : p < -0.001 ? QStringLiteral("-") : QString();
    // The percent sign stands where the language writes it: before the number in Turkish, after it
    // in English and Arabic.
    const QString margin = twoDecimals(std::abs(profit.marginPercent.value_or(0)));
    const QString percent = (activeLanguage() == AppLanguage::Turkish ? QStringLiteral("%%1") : QStringLiteral("%1%")).arg(margin);
    QString text = label + QStringLiteral(": ") + sign + percent + QStringLiteral(" | ") + twoDecimals(std::abs(p));
    if (profit.missingCostCount > 0)
        text += QStringLiteral(" *");
    return text;
}

std::pair<QColor, QColor> POSInvoiceSection::profitColors(const PosInvoiceProfit &profit)
{
    const QColor amberBack = themed(0xFF312B16, 0xFFFEF3C7);
    if (!profit.profit)
        return {kAmber, amberBack};
    if (*profit.profit > 0.001) {
        QColor back = kGreen;
        back.setAlphaF(0.12);
        return {kGreen, back};
    }
    if (*profit.profit < -0.001)
        return {kRed, themed(0xFF2E2020, 0xFFFFF2F2)};
    return {kAmber, amberBack};
}

QString POSInvoiceSection::_missingCostTooltip(const PosInvoiceProfit &profit)
{
    const int count = profit.missingCostCount;
    QString text = QString::number(count)
                   + tx(u" صنف لم تُحتسب تكلفتها بعد — ربحها خارج الإجمالي",
                        u" items have no cost worked out yet — their profit is outside the total",
                        u" urunun maliyeti henuz hesaplanmadi — karlari toplam disinda");
    if (profit.missingCostNames.isEmpty())
        return text;
    const QStringList shown = profit.missingCostNames.mid(0, 3);
    text += QLatin1Char('\n') + shown.join(QStringLiteral("، "));
    const int rest = count - int(shown.size());
    if (rest > 0) {
        const QString r = QString::number(rest);
        text += tx(QStringLiteral(" … و") + r + QStringLiteral(" غيرها"), QStringLiteral(" … and ") + r + QStringLiteral(" more"),
                   QStringLiteral(" … ve ") + r + QStringLiteral(" tane daha"));
    }
    return text;
}

void POSInvoiceSection::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        render();
    QWidget::changeEvent(event);
}

void POSInvoiceSection::renderSave()
{
    save_->setText(args_.isSaving ? QStringLiteral("⏳") : tx(u"حفظ", u"Save", u"Kaydet"));
    save_->setEnabled(!args_.isSaving);
}

void POSInvoiceSection::render()
{
    putLabel(title_, args_.title);
    restyle(title_, QStringLiteral("color: %1;").arg(args_.titleColor.value_or(ColorsManager::brandBlue()).name()));
    const bool firstHasCells = !args_.rows.isEmpty() && !args_.rows.first().isEmpty();
    const bool showProfit = args_.showTotals && firstHasCells && args_.canViewCost;
    profit_->setVisible(showProfit);
    if (showProfit) {
        const PosInvoiceProfit profit = _calcProfit();
        const auto [fg, bg] = profitColors(profit);
        profit_->setLabel(profitDisplayText(profit));
        profit_->setColors(bg, fg);
        profit_->setToolTip(profit.missingCostCount > 0 ? _missingCostTooltip(profit) : QString());
    }
    topDivider_->setVisible(args_.showTotals);

    if (args_.cardMode) {
        if (table_) {
            delete table_;
            table_ = nullptr;
        }
        // Cards are kept and updated in place; only the surplus goes.
        const QList<int> serials = _serials(args_.rows);
        const int last = _lastItemIndex(args_.rows);
        int used = 0;
        for (int i = 0; i < args_.rows.size(); ++i) {
            if (args_.rows[i].isEmpty())
                continue;
            PosInvoiceItemCard::Args a;
            a.row = args_.rows[i];
            a.visibleColumns = args_.visibleColumns;
            a.columnOptions = args_.columnOptions;
            a.onColumnsChanged = args_.onColumnsChanged;
            a.accentColor = args_.cardColor;
            a.isReturn = args_.isReturn;
            a.serial = serials[i];
            a.canViewCost = args_.canViewCost;
            if (args_.onDeleteLine)
                a.onDelete = [f = args_.onDeleteLine, i] { f(i); };
            if (args_.onEditLine)
                a.onEdit = [f = args_.onEditLine, i] { f(i); };
            if (const auto edit = args_.onInlineEdit) {
                a.onPriceCommitted = [edit, i](const QString &t) { edit(i, t, std::nullopt, std::nullopt, std::nullopt); };
                a.onBoxesCommitted = [edit, i](const QString &t) { edit(i, std::nullopt, t, std::nullopt, std::nullopt); };
                a.onStripsCommitted = [edit, i](const QString &t) { edit(i, std::nullopt, std::nullopt, t, std::nullopt); };
                a.onPillsCommitted = [edit, i](const QString &t) { edit(i, std::nullopt, std::nullopt, std::nullopt, t); };
            }
            if (i == last) {
                a.focusRequest = args_.lastLineFocusRequest;
                a.onFocusChanged = args_.onLastLineFocusChanged;
            }
            if (used < cards_.size()) {
                cards_[used]->setArgs(std::move(a));
            } else if (!spare_.isEmpty()) {
                // A card put aside when the cart had fewer lines: cheaper than building one.
                PosInvoiceItemCard *card = spare_.takeLast();
                card->setArgs(std::move(a));
                card->setGeometry(cardColumn_->placeAtEnd(card));
                card->show();
                cards_.append(card);
            } else {
                auto *card = new PosInvoiceItemCard(std::move(a), this);
                cardColumn_->addWidget(card);
                cards_.append(card);
            }
            cards_[used]->setObjectName(QStringLiteral("pos_line_card_%1").arg(i));
            ++used;
        }
        // The surplus is hidden and kept in its place in the column, for the lines that come next.
        while (cards_.size() > used) {
            PosInvoiceItemCard *card = cards_.takeLast();
            card->park();
            card->setObjectName(QStringLiteral("pos_line_card_spare"));
            spare_.append(card);
        }
        // A long cart left behind keeps no more than a cart's worth of hidden cards (the last in the
        // column go first).
        constexpr int kMaxSpare = 40;
        while (spare_.size() > kMaxSpare)
            delete spare_.takeFirst();
    } else {
        while (!cards_.isEmpty())
            delete cards_.takeLast();
        qDeleteAll(spare_);
        spare_.clear();
        TableRows rows;
        for (const CartRow &row : args_.rows) {
            TableRow cells;
            for (const CartCell &cell : row)
                if (args_.visibleColumns.contains(cell.label))
                    cells.append(QVariantMap{{QStringLiteral("label"), cell.label}, {QStringLiteral("value"), cell.value}});
            rows.append(cells);
        }
        if (rows.isEmpty())
            rows.append(TableRow{});
        if (auto *table = qobject_cast<TableSection *>(table_)) {
            table->setRows(rows);
        } else {
            TableSection::Args targs;
            if (args_.tableCheckValue && args_.onTableCheckChanged) {
                targs.selectAllValue = args_.tableCheckValue;
                targs.onSelectAll = args_.onTableCheckChanged;
            }
            table_ = new TableSection(rows, targs, this);
            table_->setObjectName(QStringLiteral("pos_invoice_table"));
            lines_->addWidget(table_);
        }
    }

    totals_->setVisible(args_.showTotals);
    if (args_.showTotals)
        totals_->setTotals(args_.totalsList, args_.currencySuffix);
    cancel_->setVisible(args_.showCancel);
    cancel_->setText(tx(u"إلغاء", u"Cancel", u"İptal"));
    renderSave();
    const QColor saveColor = args_.saveColor.value_or(ColorsManager::brandBlue());
    const QColor saveText = args_.saveTextColor.value_or(QColor(Qt::white));
    restyle(save_, QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 10px; padding: 10px; font-weight: bold; }")
                       .arg(saveColor.name(), saveText.name()));
}
