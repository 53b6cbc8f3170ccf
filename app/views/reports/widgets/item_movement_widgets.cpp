/*
 * Builds two bordered chart cards and the title row with a drop-down that the first of them uses.
 * Both cards get their frame and column from cardColumn and their legend from legendRow, and are
 * filled completely in their constructors. Colours, bar widths and texts are therefore those in
 * force when a card is made, and new data or another theme needs a new card.
 */
#include "views/reports/widgets/item_movement_widgets.h"

#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/styles/dark_mode.h"
#include "core/styles/theme_manager.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "views/reports/widgets/charts/chart_card.h"
#include "views/reports/widgets/charts/custom_dount_chart.h"
#include "views/reports/widgets/charts/custom_stacked_bar_chart.h"
#include "views/reports/widgets/charts/legend_item.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QHBoxLayout *legendRow(const QList<std::pair<QColor, QString>> &entries)
{
    // The layout and its items have no parent yet; adding the layout to a card's column gives them
    // the card as parent. The stretches at both ends keep the entries centred.
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (const auto &[color, label] : entries)
        row->addWidget(new LegendItem(color, label, true));
    row->addStretch();
    return row;
}

QVBoxLayout *cardColumn(QWidget *card)
{
    // The selector uses the object name so that the border stays on the card and is not inherited
    // by its children. The name must therefore be set before this call.
    card->setStyleSheet(QStringLiteral("#%1 { border: 1px solid palette(mid); border-radius: 12px; }").arg(card->objectName()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    return column;
}

} // namespace

CustomTitleDropdownRow::CustomTitleDropdownRow(QString title, QStringList options, QString selected,
                                               std::function<void(const QString &)> onChanged, int dropdownMaxWidth, double iconSize,
                                               int dropdownWidth, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomTitleDropdownRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(title, this);
    label->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
    row->addWidget(label, 1);
    CustomOneSelectDropdown::Options o;
    o.maxWidth = dropdownMaxWidth;
    o.iconSize = iconSize;
    o.width = dropdownWidth;
    // Chosen from the direction at construction; a later change of direction does not move the
    // offset.
    o.offsetX = layoutDirection() == Qt::RightToLeft ? -10 : -100;
    auto *dropdown = new CustomOneSelectDropdown(std::move(onChanged), options, selected, o, this);
    dropdown->setObjectName(QStringLiteral("chart_period_dropdown"));
    row->addWidget(dropdown);
}

double CustomQuantitiesWidget::chartTop(const QList<QList<Bucket>> &data)
{
    // Starting at 0 means that empty data and bars summing to 0 or less both end in the fallback
    // of 10, so the axis always has a height. With bars (30, 20) and (10, 5) the tallest is 50 and
    // the top is 60.
    double tallest = 0;
    for (const QList<Bucket> &group : data)
        for (const Bucket &b : group)
            tallest = std::max(tallest, b.first + b.second);
    return tallest > 0 ? tallest * 1.2 : 10;
}

CustomQuantitiesWidget::CustomQuantitiesWidget(QStringList options, QString selected, QList<QList<Bucket>> data, QStringList bottomTitles,
                                               std::function<void(const QString &)> onChanged, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomQuantitiesWidget"));
    QVBoxLayout *column = cardColumn(this);
    column->addWidget(new CustomTitleDropdownRow(tx(u"الكميات", u"Quantities", u"Miktarlar"), options, selected, std::move(onChanged)));
    // Read once, so the bar width and minimum height stay as chosen here when the window is
    // resized later.
    const bool large = Responsive::windowWidth(this) >= 768;
    CustomStackedBarChart::Args a;
    // Each group becomes one page of the chart, and each bucket keeps its order: outgoing first as
    // the lower segment, then incoming as the upper one.
    for (const QList<Bucket> &group : data) {
        CustomStackedBarChart::Page page;
        for (const Bucket &b : group)
            page.append(CustomStackedBarChart::Bar{b.first, b.second});
        a.pages.append(page);
    }
    a.bottomLabels = bottomTitles;
    a.maxY = chartTop(data);
    a.barWidth = large ? 48 : 10;
    a.leftLabelReserve = 45;
    // The legend below repeats these two colours as literals, so a change here has to be made
    // there too. QColor built from a plain number ignores the alpha byte and is opaque.
    a.lowerColor = QColor(0xFF537FF1);
    a.upperColor = QColor(0xFF6FD195);
    a.showTrack = false;
    a.valueLabelCount = 6;
    a.showArrows = false;
    auto *chart = new CustomStackedBarChart(a, this);
    chart->setObjectName(QStringLiteral("item_movement_stacked_chart"));
    chart->setMinimumHeight(large ? 240 : 200);
    column->addWidget(chart, 1);
    column->addLayout(legendRow({{QColor(0xFF6FD195), tx(u"الكميات الداخلة", u"Incoming Quantities", u"Giren Miktarlar")},
                                 {QColor(0xFF537FF1), tx(u"الكميات الخارجة", u"Outgoing Quantities", u"Çıkan Miktarlar")}}));
}

CustomDistributionMovement::CustomDistributionMovement(QList<PieChartSectionData> sections, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomDistributionMovement"));
    QVBoxLayout *column = cardColumn(this);
    auto *title = new QLabel(tx(u"توزيع أنواع الحركات", u"Transaction Types Distribution", u"İşlem Türleri Dağılımı"), this);
    title->setStyleSheet(QStringLiteral("font-size: 14px;"));
    column->addWidget(title);
    column->addWidget(new CustomDonutChart(std::move(sections), this), 1);
    // The legend does not read the sections: its four entries are fixed here and appear even when
    // a kind has no slice. This green is chosen for the theme in force at construction.
    const QColor salesReturn = isDarkMode() ? QColor(0xFF9DD37A) : QColor(0xFF49680C);
    column->addLayout(legendRow({{ThemeManager::currentPrimary(), tx(u"مردود شراء", u"Purchase Return", u"Alış İadesi")},
                                 {salesReturn, tx(u"مردود بيع", u"Sales Return", u"Satış İadesi")},
                                 {QColor(0xFFF4A261), tx(u"شراء", u"Purchase", u"Satın Alma")},
                                 {QColor(0xFFEF4444), tx(u"المبيعات", u"Sales", u"Satışlar")}}));
}
