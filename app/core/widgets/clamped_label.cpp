#include "core/widgets/clamped_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

ClampedLabel::ClampedLabel(QString text, int maxLines, QWidget *parent) : PaintedTextWidget(parent), text_(std::move(text)), maxLines_(std::max(1, maxLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedLabel::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    forgetLines();
    updateGeometry();
    update();
}

void ClampedLabel::setTextStyle(const TextStyle &style)
{
    style.applyTo(this);
    setColor(style.color);
}

void ClampedLabel::setColor(const QColor &color)
{
    color_ = color;
    update();
}

void ClampedLabel::setLineHeight(double factor)
{
    lineHeight_ = factor;
    updateGeometry();
}

void ClampedLabel::setAlignment(Qt::Alignment a)
{
    alignment_ = a;
    update();
}

double ClampedLabel::lineStep() const
{
    const QFontMetricsF fm(font());
    if (lineHeight_ > 0) {
        const double px = font().pixelSize() > 0 ? font().pixelSize() : fm.height();
        return px * lineHeight_;
    }
    return fm.height();
}

QStringList ClampedLabel::visibleLines(int width) const
{
    QStringList lines;
    if (text_.isEmpty() || width <= 0)
        return lines;
    QTextLayout layout(text_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int consumed = 0;
    int lastStart = 0;
    while (lines.size() < maxLines_) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lastStart = line.textStart();
        consumed = line.textStart() + line.textLength();
        lines.append(text_.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    if (consumed < text_.size() && !lines.isEmpty()) {
        // Elide the rest into the last line.
        const QString rest = text_.mid(lastStart);
        lines.last() = QFontMetricsF(font()).elidedText(rest.simplified(), Qt::ElideRight, width);
    }
    for (QString &l : lines)
        while (l.endsWith(QLatin1Char('\n')))
            l.chop(1);
    return lines;
}

void ClampedLabel::forgetLines()
{
    lines_.clear();
    advance_ = -1;
}

const QStringList &ClampedLabel::linesAt(int width) const
{
    auto it = lines_.find(width);
    if (it != lines_.end())
        return it.value();
    if (lines_.size() >= 8)
        lines_.clear();
    return lines_.insert(width, visibleLines(width)).value();
}

int ClampedLabel::heightForWidth(int w) const
{
    const int n = std::max<qsizetype>(1, linesAt(w).size());
    return int(std::ceil(n * lineStep()));
}

QSize ClampedLabel::sizeHint() const
{
    if (advance_ < 0)
        advance_ = QFontMetricsF(font()).horizontalAdvance(text_);
    const int w = int(std::ceil(std::min(advance_, 600.0)));
    return {w, heightForWidth(std::max(1, w))};
}

QSize ClampedLabel::minimumSizeHint() const { return {0, int(std::ceil(lineStep()))}; }

void ClampedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(color_.isValid() ? color_ : palette().color(QPalette::WindowText));
    const double step = lineStep();
    double y = 0;
    for (const QString &line : linesAt(width())) {
        p.drawText(QRectF(0, y, width(), step), int(QStyle::visualAlignment(layoutDirection(), alignment_) | Qt::AlignVCenter), line);
        y += step;
    }
}

void ClampedLabel::refont() { forgetLines(); }
