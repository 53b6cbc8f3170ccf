/*
 * Lays out a pie callout as a leader line beside a title over a value. The constructor does all
 * the work: the layout direction decides which side the leader is on, and the colour is shared by
 * the leader and the value text.
 */
#include "views/reports/widgets/charts/build_label.h"

#include "views/reports/widgets/charts/custom_bar_chart.h"

#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The leader line's 30 × 20 area.
class LeaderLine : public QWidget {
public:
    LeaderLine(QColor color, QWidget *parent) : QWidget(parent), color_(color)
    {
        setObjectName(QStringLiteral("buildLabelLeader"));
        setFixedSize(30, 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The painter's line runs past both ends of the size it gets, here from x = 54 to x = −24
        // at y = 10; the widget clips it, so it fills the whole 30 px.
        ArrowPainter(color_, 24).paint(p, size());
    }

private:
    QColor color_;
};

} // namespace

BuildLabel::BuildLabel(bool rightToLeft, QString title, QString value, QString suffix, QColor color, QWidget *parent)
    : QWidget(parent), rightToLeft_(rightToLeft)
{
    setObjectName(QStringLiteral("BuildLabel"));
    // Set explicitly so that the row does not inherit its parent's direction. The leader is added
    // first, so it lands on the right when this is right to left.
    setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    leader_ = new LeaderLine(color, this);
    row->addWidget(leader_, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("buildLabelTitle"));
    TextStyle titleStyle;
    titleStyle.fontSize = 12;
    titleStyle.color = withOpacity(ColorsManager::blackLight900(), 0.7);
    titleStyle.applyTo(title_);
    // An empty suffix adds no trailing space: "8000" and "32.00%" give "8000 32.00%", while "0"
    // alone stays "0".
    value_ = new QLabel(suffix.isEmpty() ? value : value + QLatin1Char(' ') + suffix, this);
    value_->setObjectName(QStringLiteral("buildLabelValue"));
    TextStyle valueStyle;
    valueStyle.fontSize = 12;
    valueStyle.fontWeight = 800;
    valueStyle.color = color;
    valueStyle.applyTo(value_);
    column->addWidget(title_);
    column->addWidget(value_);
    row->addLayout(column);
}
