/*
 * Turns the figures of one period, or of two compared ones, into tinted cards, a grid that
 * arranges them and a footer with the totals. An item is prepared first: the change is computed,
 * then the tone, colours and texts are fixed, and the card builds its labels once from that
 * finished item. The grid owns its cards and places them by hand, using one set of rules for
 * columns, gap and tile height both when it reports its height and when it positions the tiles.
 * The footer applies the same change formula to the two totals, so cards and footer agree on sign
 * and rounding.
 */
#include "views/reports/widgets/period_comparison_card.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/dark_mode.h"
#include "core/utils/responsive.h"
#include "core/widgets/color_dot.h"
#include "views/reports/widgets/profit_view_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor kGreen = QColor::fromRgba(0xFF12B76A);
const QColor kBlue = QColor::fromRgba(0xFF2E90FA);
const QColor kRed = QColor::fromRgba(0xFFEF4444);
const QString kUpArrow = QStringLiteral(u"↑");
const QString kDownArrow = QStringLiteral(u"↓");

QString twoDigits(int n, int width)
{
    // Pads with zeros on the left and never cuts, so a number longer than width comes out whole: 7
    // at width 2 gives "07", 123 gives "123".
    return QString::number(n).rightJustified(width, QLatin1Char('0'));
}

QString dateText(const std::optional<QDate> &date)
{
    // A missing date and an invalid one both become empty text, which is how formatPeriodRange
    // recognises an absent end.
    if (!date || !date->isValid())
        return QString();
    return twoDigits(date->year(), 4) + QLatin1Char('-') + twoDigits(date->month(), 2) + QLatin1Char('-') +
           twoDigits(date->day(), 2);
}

QLabel *label(const QString &text, QColor color, int pixelSize, int weight, QWidget *parent, const QString &name = {})
{
    QLabel *l = profitLabel(text, pixelSize, weight, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    setLabelColor(l, color);
    return l;
}

QHBoxLayout *row(QWidget *parent = nullptr, int spacing = 6)
{
    // With a parent the layout installs itself on that widget; without one the caller has to add
    // it to another layout, which then takes ownership.
    auto *r = parent ? new QHBoxLayout(parent) : new QHBoxLayout;
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(spacing);
    return r;
}

// Below desktop width lengths follow the screen-size adapter.
double scaled(const QWidget *context, double units)
{
    return Responsive::isDesktop(context) ? units : ScreenUtil::w(units);
}

} // namespace

std::pair<int, QString> computePeriodDelta(double a, double b)
{
    // Zero has no percentage change and would divide by zero. The dash returned here is also what
    // the footer tests for to leave out its arrow.
    if (a == 0)
        return {0, QStringLiteral(u"—")};
    // Dividing by |a| keeps the sign tied to the movement when a is negative: −100 to −50 gives
    // +50, an upward change, where dividing by a would give −50.
    const double d = (b - a) / std::fabs(a) * 100.0;
    // The sign comes from the unrounded change, so 100000 to 100001 is direction 1 although its
    // text reads "0.0%".
    const int direction = d > 0 ? 1 : (d < 0 ? -1 : 0);
    return {direction, QString::number(std::fabs(d), 'f', 1) + QLatin1Char('%')};
}

QString formatPeriodRange(const std::optional<QDate> &from, const std::optional<QDate> &to)
{
    const QString a = dateText(from);
    const QString b = dateText(to);
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + QStringLiteral(u" – ") + b;
}

// The tone depends on favourable alone: accent, background and trend arrow follow it, while
// deltaDirection is merely stored, so a favourable figure stays green when it falls. Dark mode is
// read once here, and the item keeps those colours until it is built again.
PeriodComparisonItem PeriodComparisonItem::_themed(QString icon, bool favourable, QString label,
                                                   std::optional<QString> secondaryValue, QString value,
                                                   std::optional<QString> deltaText, int deltaDirection)
{
    const bool dark = isDarkMode();
    PeriodComparisonItem item;
    item.label = std::move(label);
    item.value = std::move(value);
    item.icon = std::move(icon);
    item.accentColor = favourable ? kGreen : kRed;
    item.backgroundColor = QColor::fromRgba(favourable ? (dark ? 0xFF14301F : 0xFFEAFBF3) : (dark ? 0xFF33201F : 0xFFFFECEC));
    item.trendIcon = favourable ? QStringLiteral(u"↗") : QStringLiteral(u"↙");
    item.secondaryValue = std::move(secondaryValue);
    item.deltaText = std::move(deltaText);
    item.deltaDirection = deltaDirection;
    return item;
}

PeriodComparisonItem PeriodComparisonItem::fromValues(const std::function<QString(double)> &format, QString icon,
                                                      bool favourable, QString label, std::optional<double> previous,
                                                      double current)
{
    // Without a second period neither secondaryValue nor deltaText is set, and the card then takes
    // its single-value layout. The format function is called on every path, so it must not be
    // empty.
    if (!previous)
        return _themed(std::move(icon), favourable, std::move(label), std::nullopt, format(current));
    // The current value is the base and the previous one is measured against it: current 200 and
    // previous 150 give −25, hence direction −1 and "25.0%".
    const auto [direction, text] = computePeriodDelta(current, *previous);
    return _themed(std::move(icon), favourable, std::move(label), format(*previous), format(current), text, direction);
}

// No change text is passed on, so even with a secondary value the card shows two rows and no chip.
PeriodComparisonItem PeriodComparisonItem::fromText(QString icon, QString label, QString value,
                                                    std::optional<QString> secondaryValue)
{
    return _themed(std::move(icon), true, std::move(label), std::move(secondaryValue), std::move(value));
}

int periodComparisonColumns(bool compare, double width)
{
    // Rounding lets tiles become somewhat narrower than the nominal width instead of leaving a
    // wide gap: in compare mode 900 ÷ 380 = 2.37 gives 2 columns and 950 ÷ 380 = 2.5 gives 3.
    // Without comparison 2000 ÷ 300 rounds to 7 and is held at 5.
    const int n = int(std::lround(width / (compare ? 380.0 : 300.0)));
    return std::clamp(n, 2, 5);
}

double periodComparisonCardHeight(bool compare, double textScale)
{
    const double base = compare ? 148 : 120;
    // A scale below 1 does not shrink the tile: 120 stays 120 at 0.8 and becomes 150 at 1.25.
    return textScale > 1 ? base * textScale : base;
}

double periodComparisonCardHeight(const QWidget *, bool compare)
{
    // The desktop application has no text scale of its own: texts are drawn at their given sizes.
    return periodComparisonCardHeight(compare, 1.0);
}

// ---- PeriodComparisonCard ----

QColor PeriodComparisonCard::neutralGrey()
{
    return QColor::fromRgba(isDarkMode() ? 0xFF7C838F : 0xFF8E8E93);
}

// All children are built here from item_, so the item must be moved in first, and sizes are taken
// once and not refreshed on a later resize. Whether secondaryValue is set, not its content,
// decides between the two bodies.
PeriodComparisonCard::PeriodComparisonCard(PeriodComparisonItem item, QWidget *parent)
    : QWidget(parent), item_(std::move(item))
{
    setObjectName(QStringLiteral("PeriodComparisonCard"));
    const int pad = int(scaled(this, 14));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(int(scaled(this, 10)));

    auto *header = row(nullptr, int(scaled(this, 8)));
    auto *tile = new QLabel(this);
    tile->setObjectName(QStringLiteral("periodCardIcon"));
    tile->setFixedSize(32, 32);
    tile->setAlignment(Qt::AlignCenter);
    // Needed for the palette's Window colour to be painted behind the icon; with an empty icon the
    // tinted square still appears.
    tile->setAutoFillBackground(true);
    QPalette tp = tile->palette();
    QColor light = item_.accentColor;
    light.setAlphaF(0.12);
    tp.setColor(QPalette::Window, light);
    tile->setPalette(tp);
    if (!item_.icon.isEmpty())
        tile->setPixmap(ImageHelper::appSvgImage(item_.icon, item_.accentColor, 18, 18));
    header->addWidget(tile, 0, Qt::AlignTop);
    QLabel *title = label(item_.label, neutralGrey(), int(scaled(this, 13)), 500, this, QStringLiteral("periodCardLabel"));
    title->setWordWrap(true);
    // The grid gives tiles a set height, so a long label is limited to two lines and cannot push
    // the values out of the card.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2);
    header->addWidget(title, 1);
    column->addLayout(header);
    column->addWidget(item_.secondaryValue ? _buildComparisonValues() : _buildSingleValue());
    column->addStretch(1);
}

QWidget *PeriodComparisonCard::_buildSingleValue()
{
    auto *box = new QWidget(this);
    auto *r = row(box);
    QLabel *value = label(item_.value, item_.accentColor, int(scaled(this, 20)), 800, box, QStringLiteral("periodCardValue"));
    value->setMinimumWidth(0);
    r->addWidget(value, 1);
    r->addWidget(label(item_.trendIcon, item_.accentColor, int(scaled(this, 18)), 700, box, QStringLiteral("periodTrendIcon")));
    return box;
}

QWidget *PeriodComparisonCard::_periodValueRow(QColor dot, const QString &value, QColor accent, QWidget *trailing)
{
    auto *box = new QWidget(this);
    auto *r = row(box);
    r->addWidget(new ColorDot(dot, 8, box), 0, Qt::AlignVCenter);
    QLabel *text = label(value, accent, int(scaled(this, 17)), 800, box);
    // An explicit minimum overrides the label's own size hint, so a long amount can be squeezed in
    // a narrow tile instead of widening the row; the tooltip still gives the full text.
    text->setMinimumWidth(1);
    text->setToolTip(value);
    r->addWidget(text, 1);
    if (trailing) {
        // The trailing widget was created as a child of the card and moves under this row, which
        // then owns it. Null is accepted and adds nothing.
        trailing->setParent(box);
        r->addWidget(trailing);
    }
    return box;
}

QWidget *PeriodComparisonCard::_buildComparisonValues()
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QWidget *a = _periodValueRow(kGreen, item_.value, item_.accentColor);
    // This row has no chip, so its last label is the value.
    a->findChildren<QLabel *>().constLast()->setObjectName(QStringLiteral("periodCardValue"));
    column->addWidget(a);
    QWidget *b = _periodValueRow(kBlue, item_.secondaryValue.value_or(QString()), item_.accentColor, _buildDeltaChip());
    // The chip's labels are children of the chip, one level deeper, so searching direct children
    // keeps them out and the name lands on a label of the row itself.
    b->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).constFirst()->setObjectName(QStringLiteral("periodCardSecondary"));
    column->addWidget(b);
    return box;
}

QWidget *PeriodComparisonCard::_buildDeltaChip()
{
    if (!item_.deltaText)
        return nullptr;
    auto *chip = new QWidget(this);
    chip->setObjectName(QStringLiteral("periodDeltaChip"));
    auto *r = row(chip, 2);
    const QColor grey = neutralGrey();
    // Direction 0 covers both an unchanged value and the dash for a zero base; neither gets an
    // arrow.
    if (item_.deltaDirection != 0)
        r->addWidget(label(item_.deltaDirection > 0 ? kUpArrow : kDownArrow, grey, 12, 700, chip,
                           QStringLiteral("periodDeltaArrow")));
    r->addWidget(label(*item_.deltaText, grey, 12, 600, chip, QStringLiteral("periodDeltaText")));
    return chip;
}

void PeriodComparisonCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the border and the shifted shadow. In a tile 120 high the card
    // spans 1 to 118 and the shadow 2.5 to 119.5, so neither is cut off at the bottom. The shadow
    // has to be painted first, as the card covers most of it.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -2);
    // A soft shadow one pixel below the card.
    QColor shadow(0, 0, 0, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawRoundedRect(r.translated(0, 1.5), 16, 16);
    QColor border = item_.accentColor;
    border.setAlphaF(0.14);
    p.setPen(QPen(border, 1));
    p.setBrush(item_.backgroundColor);
    p.drawRoundedRect(r, 16, 16);
}

// ---- PeriodComparisonGrid ----

PeriodComparisonGrid::PeriodComparisonGrid(QList<PeriodComparisonItem> items, bool compare, QWidget *parent)
    : QWidget(parent), compare_(compare)
{
    setObjectName(QStringLiteral("PeriodComparisonGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The cards are plain children without a layout, so they get their geometry from relayout
    // alone.
    for (PeriodComparisonItem &item : items)
        cards_ << new PeriodComparisonCard(std::move(item), this);
}

int PeriodComparisonGrid::columnsFor(int width) const
{
    return Responsive::isDesktop(this) ? periodComparisonColumns(compare_, width) : 2;
}

double PeriodComparisonGrid::tileHeight(int width, int columns) const
{
    if (Responsive::isDesktop(this))
        return periodComparisonCardHeight(this, compare_);
    const double gap = ScreenUtil::w(12);
    // Below desktop the height follows the tile's proportions. With a width of 332 and a gap of
    // 12, two columns give tiles 160 wide, about 103 high, or about 139 in compare mode.
    const double tileWidth = (width - (columns - 1) * gap) / columns;
    return tileWidth / (compare_ ? 1.15 : 1.55);
}

int PeriodComparisonGrid::heightForWidth(int width) const
{
    if (cards_.isEmpty())
        return 0;
    const int columns = columnsFor(width);
    // Integer division rounded up: 7 cards in 3 columns give (7 + 2) ÷ 3 = 3 lines. At 120 a tile
    // and a gap of 12 that makes 360 + 24 = 384.
    const int lines = int((cards_.size() + columns - 1) / columns);
    const double gap = Responsive::isDesktop(this) ? 12 : ScreenUtil::w(12);
    return int(std::ceil(lines * tileHeight(width, columns) + (lines - 1) * gap));
}

QSize PeriodComparisonGrid::sizeHint() const
{
    const int w = width() > 0 ? width() : 800;
    return {w, heightForWidth(w)};
}

void PeriodComparisonGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void PeriodComparisonGrid::relayout()
{
    const int w = width();
    // columns_ stays 0 until the first resize brings control here.
    columns_ = columnsFor(w);
    const double gap = Responsive::isDesktop(this) ? 12 : ScreenUtil::w(12);
    const double tileW = (w - (columns_ - 1) * gap) / columns_;
    const double tileH = tileHeight(w, columns_);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < cards_.size(); ++i) {
        const int c = i % columns_;
        const int line = i / columns_;
        const double x = c * (tileW + gap);
        // In right-to-left layouts the same positions are mirrored, so the first card stands at
        // the right edge. At width 936 with 3 columns and a gap of 12 tiles are 304 wide; the
        // third has x = 632 and lands at 936 − 632 − 304 = 0.
        const QRect r(int(rtl ? w - x - tileW : x), int(line * (tileH + gap)), int(tileW), int(tileH));
        cards_[i]->setGeometry(r);
    }
    // The minimum makes the surrounding layout grant the full height. updateGeometry can lead to
    // another resize and back here, so it is called only when the height differs; a second pass at
    // the same width then stops.
    if (minimumHeight() != heightForWidth(w)) {
        setMinimumHeight(heightForWidth(w));
        updateGeometry();
    }
}

// ---- PeriodCompareFooter ----

QColor PeriodCompareFooter::grey()
{
    return QColor::fromRgba(isDarkMode() ? 0xFFD2D7DF : 0xFF616161);
}

PeriodCompareFooter::PeriodCompareFooter(double totalA, double totalB, QString rangeA, QString rangeB,
                                         std::function<QString(double)> formatter, QColor colorA, QColor colorB,
                                         QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PeriodCompareFooter"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Captures by reference, which holds because it is called only inside this constructor. The
    // suffix keeps the object names of the two rows apart, such as footerLabelA and footerLabelB.
    const auto periodRow = [&](const QString &suffix, const QString &caption, const QString &range, double total, QColor color) {
        auto *r = row(nullptr, 8);
        r->addWidget(new ColorDot(color, 10, this), 0, Qt::AlignVCenter);
        const QString text = range.isEmpty() ? caption : caption + QStringLiteral("  ·  ") + range;
        QLabel *l = label(text, grey(), 13, 500, this, QStringLiteral("footerLabel") + suffix);
        l->setMinimumWidth(1);
        l->setToolTip(text);
        r->addWidget(l, 1);
        // An empty formatter is allowed here and falls back to a plain number with two decimals.
        r->addWidget(label(formatter ? formatter(total) : QString::number(total, 'f', 2), color, 14, 800, this,
                           QStringLiteral("footerTotal") + suffix));
        column->addLayout(r);
    };
    periodRow(QStringLiteral("A"), tx(u"إجمالي الفترة الأولى", u"Period A Total", u"Birinci Dönem Toplamı"), rangeA, totalA, colorA);
    periodRow(QStringLiteral("B"), tx(u"إجمالي الفترة الثانية", u"Period B Total", u"İkinci Dönem Toplamı"), rangeB, totalB, colorB);
    column->addSpacing(4 - column->spacing());
    auto *last = row(nullptr, 4);
    last->addWidget(label(tx(u"مقارنة فترتين", u"Compare Two Periods", u"İki Dönemi Karşılaştır"), grey(), 13, 500, this), 1);
    const auto [direction, text] = computePeriodDelta(totalA, totalB);
    if (text == QStringLiteral(u"—")) {
        last->addWidget(label(text, grey(), 13, 700, this, QStringLiteral("footerChangeText")));
    } else {
        // An unchanged total counts as upward here, so it shows the up arrow with "0.0%" in
        // colorB, unlike the chip on a card. A fall from 400 to 300 shows the down arrow and
        // "25.0%" in red.
        const QColor color = direction >= 0 ? colorB : kRed;
        last->addWidget(label(direction >= 0 ? kUpArrow : kDownArrow, color, 13, 700, this, QStringLiteral("footerChangeArrow")));
        last->addWidget(label(text, color, 13, 700, this, QStringLiteral("footerChangeText")));
    }
    column->addLayout(last);
}
