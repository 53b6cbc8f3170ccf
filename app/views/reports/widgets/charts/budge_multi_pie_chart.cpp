/*
 * Builds a report card with a title, a pie inside a ring of callouts, and a legend. The
 * constructor takes one window width from SizeConfig and derives the pie radius, the area ratio
 * and the legend spacing from it. One colour list and one label list, both read by index, feed
 * callouts and legend, so entry i means the same section everywhere. PieArea adopts the pie and
 * the callouts and places them again at each resize, while the radius stays as it was at
 * construction.
 */
#include "views/reports/widgets/charts/budge_multi_pie_chart.h"

#include "views/reports/widgets/charts/basic_pie_chart.h"
#include "views/reports/widgets/charts/build_label.h"
#include "views/reports/widgets/charts/legend_item.h"

#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/responsive.h"

#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace {

// Where each callout stands around the pie, as factors of the half area and of 0.85 r from the
// centre; label order.
struct CalloutPlace {
    // Set for callouts left of the pie: the row is mirrored, so the leader is on the right, and dx
    // marks the callout's right edge instead of its left.
    bool rightToLeft;
    QString value;
    QString unit;
    double dx; // × 0.85 r, from the centre; negative is left
    double dy; // × 0.85 r, from the centre; negative is up
};

const std::array<CalloutPlace, 5> &calloutPlaces()
{
    // Built once, on the first call. The order must match the labels and sectionColors(), since
    // all three are read with the same index.
    static const std::array<CalloutPlace, 5> places = {{
        {false, QStringLiteral("0"), QString(), 0.55, -1.05},              // label 1: above right
        {false, QStringLiteral("0"), QString(), 1.15, -0.1},               // label 2: right, mid height
        {true, QStringLiteral("8000"), QStringLiteral("32.00%"), -1.2, 0.75}, // label 3: lower left
        {true, QStringLiteral("8000"), QStringLiteral("32.00%"), -1.2, 0.2},  // label 4: lower left
        {true, QStringLiteral("0"), QStringLiteral("8.2%"), -0.6, -1.05},     // label 5: above left
    }};
    return places;
}

// The pie area: the pie of radius r in the middle and the callouts placed around it.
class PieArea : public QWidget {
public:
    // Reparenting hands the pie and the callouts to this widget, which deletes them with itself.
    // At most five callouts may be passed, because resizeEvent() looks up a place for each and
    // at() throws beyond the table.
    PieArea(BasicPieChart *pie, QList<BuildLabel *> callouts, double radius, QWidget *parent)
        : QWidget(parent), pie_(pie), callouts_(std::move(callouts)), radius_(radius)
    {
        setObjectName(QStringLiteral("budgePieArea"));
        pie_->setParent(this);
        for (BuildLabel *c : std::as_const(callouts_))
            c->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        const QPointF centre(width() / 2.0, height() / 2.0);
        const int side = int(2 * radius_);
        pie_->setGeometry(int(centre.x() - radius_), int(centre.y() - radius_), side, side);
        // With a radius of 100 the reach is 85, so label 1 starts 46.75 px right of the centre and
        // its middle is 89.25 px above it.
        const double reach = 0.85 * radius_;
        for (int i = 0; i < callouts_.size(); ++i) {
            BuildLabel *c = callouts_.at(i);
            // The size has to be settled first: the right-edge shift, the vertical centring and
            // the clamping below all use it.
            c->adjustSize();
            const CalloutPlace &place = calloutPlaces().at(size_t(i));
            // Callouts with the leader on their left start at the point; the others end there.
            double x = centre.x() + place.dx * reach;
            if (place.rightToLeft)
                x -= c->width();
            const double y = centre.y() + place.dy * reach - c->height() / 2.0;
            // Keeps the callout inside the area. The inner max stops the upper bound from falling
            // below 0, which std::clamp does not allow; a callout wider than the area therefore
            // starts at 0.
            c->move(int(std::clamp(x, 0.0, std::max(0.0, double(width() - c->width())))),
                    int(std::clamp(y, 0.0, std::max(0.0, double(height() - c->height())))));
            c->raise();
        }
        QWidget::resizeEvent(event);
    }

private:
    BasicPieChart *pie_;
    QList<BuildLabel *> callouts_;
    double radius_;
};

} // namespace

QList<QColor> BudgeMultiPieChart::sectionColors()
{
    // The constructor reads indexes 0 to 4, so the list must keep at least five colours.
    return {argb(0xFF8979FF), argb(0xFFFF928A), argb(0xFF3CC3DF), argb(0xFFFFAE4C), ColorsManager::brandBlue()};
}

double BudgeMultiPieChart::radiusFactor(double w)
{
    // The tests run in order and the first match wins; a width of 1500 that matches none of them
    // gives a radius of 150.
    return Responsive::isSmallMobile(w) ? 0.22 : Responsive::isMobile(w) ? 0.2 : Responsive::isTablet(w) ? 0.14
           : Responsive::isLargeTablet(w) ? 0.12 : 0.1;
}

double BudgeMultiPieChart::areaAspectRatio(double w)
{
    return Responsive::isSmallMobile(w) ? 1.4 : Responsive::isMobile(w) ? 1.7 : Responsive::isTablet(w) ? 1.9
           : Responsive::isLargeTablet(w) ? 2.2 : 2.6;
}

int BudgeMultiPieChart::legendSpacing(double w)
{
    return Responsive::isDesktop(w) ? 16 : Responsive::isTablet(w) ? 12 : 8;
}

int BudgeMultiPieChart::legendRunSpacing(double w)
{
    return Responsive::isSmallMobile(w) ? 4 : 8;
}

BudgeMultiPieChart::BudgeMultiPieChart(QString title, QStringList labels, QWidget *parent) : ChartCard(parent)
{
    setObjectName(QStringLiteral("BudgeMultiPieChart"));
    // Has to come before screenWidth is read; without a parent the value SizeConfig already holds
    // is used.
    if (parent)
        SizeConfig::init(parent);
    const double window = SizeConfig::screenWidth;
    const double radius = window * radiusFactor(window);
    const QList<QColor> colours = sectionColors();
    // Pads the list so that at(0) to at(4) below are valid: three labels gain two empty ones.
    // Labels past the fifth are not used.
    while (labels.size() < 5)
        labels << QString();

    column()->addWidget(makeTitle(title, semiBoldTitle(16)));
    addGap(SizeConfig::blockSizeVertical * 3);

    QList<PieChartSectionData> sections;
    // Equal values give each section a fifth of the total; the callouts take their figures from
    // calloutPlaces(), not from here.
    for (int i = 0; i < 5; ++i)
        sections << PieChartSectionData{5000, QString(), radius, colours.at(i)};
    pie_ = new BasicPieChart(sections);
    for (int i = 0; i < 5; ++i) {
        const CalloutPlace &place = calloutPlaces().at(size_t(i));
        auto *callout = new BuildLabel(place.rightToLeft, labels.at(i), place.value, place.unit, colours.at(i));
        callout->setObjectName(QStringLiteral("budgeCallout_%1").arg(i));
        callouts_ << callout;
    }
    auto *area = new PieArea(pie_, callouts_, radius, nullptr);
    // The area is created without a parent because the box adopts it. The lambda keeps the width
    // the radius was derived from, so ratio and radius stay matched.
    column()->addWidget(new AspectRatioBox(area, [window](const QWidget *) { return areaAspectRatio(window); }, this));
    addGap(10);

    QList<LegendItemData> entries;
    for (int i = 0; i < 5; ++i)
        entries << LegendItemData{colours.at(i), labels.at(i)};
    column()->addWidget(buildLegendWrap(entries, true, legendSpacing(window), legendRunSpacing(window), this));
}
