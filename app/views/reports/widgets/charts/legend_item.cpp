/*
 * Draws the entries of a chart legend and lines them up in rows that wrap. An entry is a text
 * label followed by either a small self-painted dot or an icon, both held in a horizontal layout.
 * buildLegendWrap turns a list of entry data into such widgets, all children of one box that the
 * caller places.
 */
#include "views/reports/widgets/charts/legend_item.h"

#include "core/helper/image_helper.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/responsive.h"
#include "core/widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int kDot = 5;
constexpr int kIcon = 12;

// The 5 × 5 dot of a legend entry.
class LegendDot : public QWidget {
public:
    LegendDot(QColor color, bool circle, QWidget *parent) : QWidget(parent), color_(color), circle_(circle)
    {
        setObjectName(QStringLiteral("legendDot"));
        setFixedSize(kDot, kDot);
        setProperty("circle", circle);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        if (circle_)
            p.drawEllipse(QRectF(rect()));
        else
            p.drawRect(rect());
    }

private:
    QColor color_;
    bool circle_;
};

} // namespace

LegendItem::LegendItem(QColor color, QString label, bool circle, QString iconName, QWidget *parent)
    : QWidget(parent), color_(color), circle_(circle), iconName_(std::move(iconName))
{
    setObjectName(QStringLiteral("LegendItem"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    label_ = new QLabel(label, this);
    label_->setObjectName(QStringLiteral("legendLabel"));
    label_->setWordWrap(true);
    TextStyle style;
    // Chosen once, at construction, and measured on the parent when there is one; an entry that
    // outlives a change of window width keeps its font size.
    style.fontSize = Responsive::isDesktop(parent ? parent : this) ? 16 : 12;
    style.color = ColorsManager::blackLight900();
    style.applyTo(label_);
    // Reads the member because the parameter was already moved from in the initialiser list.
    // drawsDot() makes the same test, so the two must change together.
    if (iconName_.isEmpty()) {
        marker_ = new LegendDot(color_, circle_, this);
    } else {
        marker_ = ImageHelper::appSvgLabel(iconName_, std::nullopt, kIcon, this);
        marker_->setObjectName(QStringLiteral("legendIcon"));
    }
    row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addWidget(marker_, 0, Qt::AlignVCenter);
    // Maximum makes the size hint the upper limit of the width, so spare room in a row does not
    // stretch the entry.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

// Entries built here name no icon, so they carry dots. An empty list gives an empty box, and with
// a null parent the caller owns the result.
QWidget *buildLegendWrap(const QList<LegendItemData> &entries, bool circle, int spacingAcross, int spacingDown, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("legendWrap"));
    auto *wrap = new WrapLayout(box, spacingAcross, spacingDown);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->setAlignmentOfLines(Qt::AlignHCenter);
    for (const LegendItemData &e : entries)
        wrap->addWidget(new LegendItem(e.color, e.label, circle, {}, box));
    return box;
}
