#include "core/widgets/bottom_title_widget.h"

#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/responsive.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {
constexpr int kMaxWidth = 60;
constexpr int kAxisGap = 8;
}

BottomTitleWidget::BottomTitleWidget(double value, QStringList labels, QWidget *parent)
    : QWidget(parent), text_(labelFor(value, labels))
{
    setObjectName(QStringLiteral("BottomTitleWidget"));
}

QString BottomTitleWidget::labelFor(double value, const QStringList &labels)
{
    if (!std::isfinite(value))
        return {};
    const double index = std::trunc(value);
    if (index < 0 || index >= labels.size())
        return {};
    return labels.at(int(index));
}

QFont BottomTitleWidget::labelFont() const { return appFont(Responsive::isDesktop(this) ? 14 : 11, 400); }

QSize BottomTitleWidget::sizeHint() const
{
    if (text_.isEmpty())
        return {0, 0};
    const QRect r = QFontMetrics(labelFont()).boundingRect(QRect(0, 0, kMaxWidth, 1000), Qt::AlignHCenter | Qt::TextWordWrap, text_);
    return {std::min(kMaxWidth, r.width()), r.height() + kAxisGap};
}

void BottomTitleWidget::paintEvent(QPaintEvent *)
{
    if (text_.isEmpty())
        return;
    QPainter p(this);
    p.setFont(labelFont());
    p.setPen(withOpacity(ColorsManager::blackText(), 0.7));
    const int w = std::min(kMaxWidth, width());
    p.drawText(QRect((width() - w) / 2, kAxisGap, w, height() - kAxisGap), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text_);
}
