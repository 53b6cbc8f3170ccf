/*
 * Paints a small label above a value without child widgets, wrapping each at spaces when the width
 * is short. Text::measure() records the one-line size of each text, and the size hints,
 * heightForWidth() and paintEvent() all work from those figures. They go stale when a text or font
 * changes, so measure() has to follow such a change, as it does in the constructor and refont().
 */
#include "views/financial_department/widgets/finance_stat.h"

#include "core/styles/colors_manager.h"
#include "core/widgets/measured_once.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <limits>

namespace {
constexpr int kGap = 2; // between the label and the value

QFont sized(QFont font, int px, QFont::Weight weight)
{
    font.setPixelSize(px);
    font.setWeight(weight);
    return font;
}
} // namespace

void FinanceStat::Text::measure()
{
    const QSize line = measuredOnce('W', 0, text, font, QMargins(), false, [this] {
        const QFontMetrics metrics(font);
        return QSize(metrics.horizontalAdvance(text), metrics.height());
    });
    width = line.width();
    lineHeight = line.height();
    // Without a plain space the text counts as one unbreakable line, whatever the width.
    breakable = text.contains(QLatin1Char(' '));
}

int FinanceStat::Text::heightAt(int w) const
{
    if (w >= width || !breakable)
        return lineHeight;
    return measuredOnce('B', w, text, font, QMargins(), true, [this, w] {
               // The width is at least 1 so that the rectangle is never empty, and the huge height
               // leaves room for any number of lines.
               return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, w), std::numeric_limits<int>::max() / 2), Qt::TextWordWrap, text).size();
           })
        .height();
}

// A text of spaces alone has no words and gives 0.
int FinanceStat::Text::widestWordWidth() const
{
    if (!breakable)
        return width;
    return measuredOnce('M', 0, text, font, QMargins(), true, [this] {
               const QFontMetrics metrics(font);
               int widest = 0;
               for (const QStringView word : QStringView(text).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                   widest = std::max(widest, metrics.horizontalAdvance(word.toString()));
               return QSize(widest, 0);
           })
        .width();
}

FinanceStat::FinanceStat(const QString &label, const QString &value, QColor valueColor, bool emphasis, const QString &name, QWidget *parent)
    : PaintedTextWidget(parent), color_(valueColor)
{
    setObjectName(name);
    // The texts are painted, so there is no label widget from which a screen reader could take
    // them.
    setAccessibleName(label + QLatin1Char(' ') + value);
    label_.text = label;
    label_.font = sized(font(), 11, QFont::Normal);
    value_.text = value;
    value_.font = sized(font(), emphasis ? 14 : 12, emphasis ? QFont::ExtraBold : QFont::DemiBold);
    measure();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes layouts ask heightForWidth(); without it a wrapped text would not get the height of
    // its extra lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FinanceStat::measure()
{
    label_.measure();
    value_.measure();
}

QColor FinanceStat::valueColor() const
{
    return color_.isValid() ? color_ : palette().color(QPalette::WindowText);
}

// Both texts on one line each: widths 40 and 60 with line heights 13 and 15 give 60 by 30, the gap
// of 2 included.
QSize FinanceStat::sizeHint() const
{
    return QSize(std::max(label_.width, value_.width), label_.lineHeight + kGap + value_.lineHeight);
}

// The narrowest width that cuts no word, with the height the wrapped texts need there.
QSize FinanceStat::minimumSizeHint() const
{
    const int width = std::max(label_.widestWordWidth(), value_.widestWordWidth());
    return QSize(width, heightForWidth(width));
}

int FinanceStat::heightForWidth(int width) const
{
    return label_.heightAt(width) + kGap + value_.heightAt(width);
}

void FinanceStat::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // visualAlignment() turns left into right in a right-to-left layout; the wrap flag must match
    // the one used in heightAt(), or the painted lines would not fit the measured height.
    const int flags = int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignTop)) | Qt::TextWordWrap;
    const int labelHeight = label_.heightAt(width());
    p.setFont(label_.font);
    p.setPen(ColorsManager::grayLight500());
    p.drawText(QRect(0, 0, width(), labelHeight), flags, label_.text);
    p.setFont(value_.font);
    p.setPen(valueColor());
    p.drawText(QRect(0, labelHeight + kGap, width(), height() - labelHeight - kGap), flags, value_.text);
}

// Takes the new widget font but keeps each text's pixel size and weight, read back from its old
// font because the emphasis flag is not stored.
void FinanceStat::refont()
{
    label_.font = sized(font(), label_.font.pixelSize(), QFont::Weight(label_.font.weight()));
    value_.font = sized(font(), value_.font.pixelSize(), QFont::Weight(value_.font.weight()));
    measure();
}
