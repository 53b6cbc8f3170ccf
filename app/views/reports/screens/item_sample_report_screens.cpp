/*
 * Draws the item turnover and item profit pages from fixed sample figures. The base screen builds
 * the frame once; each redraw() replaces the body and calls the derived fill(), which adds the
 * summary figures, the chart and the table. Paging, page size and language changes queue a redraw,
 * because it deletes the very widgets that may have sent the change. The filter dialog is separate
 * from the body and rebuilds itself when one of its choices changes.
 */
#include "views/reports/screens/item_sample_report_screens.h"

#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/styles/dark_mode.h"
#include "core/styles/theme_manager.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/custom_crud_btn.h"
#include "models/reports/report_entity.h"
#include "views/reports/screens/item_report_screen_kit.h"
#include "views/reports/widgets/charts/custom_stacked_bar_chart.h"
#include "views/reports/widgets/item_movement_widgets.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_layout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString itemName() { return tx(u"اسم الصنف", u"Item Name", u"Ürün Adı"); }
QString salesQuantity() { return tx(u"الكمية المباعة", u"Sales Quantity", u"Satış Miktarı"); }
QString daily() { return tx(u"يومي", u"Daily", u"Günlük"); }

// The keys are fixed words, while the label holds the column's translated title; the rows below
// take it from the same list as the columns.
QVariantMap cell(const QString &label, const QString &value)
{
    return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

Report kpi(const QString &title, const QString &value, std::optional<QString> icon = std::nullopt)
{
    Report r;
    r.title = title;
    r.value = value;
    r.changePercent = 0;
    r.iconName = std::move(icon);
    return r;
}

} // namespace

// ---- CustomReportAnalysis ----------------------------------------------------------------------

CustomReportAnalysis::CustomReportAnalysis(Args args, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomReportAnalysis"));
    // The rule names this object, so the border does not spread to the title and the chart inside,
    // as a bare declaration would.
    setStyleSheet(QStringLiteral("#CustomReportAnalysis { border: 1px solid palette(mid); border-radius: 12px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    // The drop-down's choice handler does nothing: picking an option leaves the chart as it is.
    if (args.showDropdown) {
        column->addWidget(new CustomTitleDropdownRow(args.title, args.options, args.selectedOption, [](const QString &) {}));
    } else {
        auto *title = new QLabel(args.title, this);
        title->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
        column->addWidget(title);
    }
    const double width = Responsive::windowWidth(this);
    CustomStackedBarChart::Args c;
    // Copies the pages bar by bar into the chart's own page type, keeping their order.
    for (const auto &page : args.pages) {
        CustomStackedBarChart::Page p;
        for (const auto &bar : page)
            p.append(bar);
        c.pages.append(p);
    }
    c.bottomLabels = args.bottomLabels;
    c.maxY = args.top;
    // The window's width is read once, when the section is built. At 768 pixels the bars are 88
    // wide, at 767 they are 20; a later redraw reads the width again.
    c.barWidth = width >= 768 ? 88 : 20;
    c.leftLabelReserve = args.leftLabelReserve.value_or(42);
    // QColor built from a plain number ignores its alpha byte, so the opacity is set separately to
    // 0.8. A barColor from the caller replaces this colour together with its opacity.
    QColor lower(0xFF07BD74);
    lower.setAlphaF(0.8);
    c.lowerColor = args.barColor.value_or(lower);
    c.upperColor = isDarkMode() ? QColor(0xFF39414C) : QColor(0xFFD6DBED);
    c.showTrack = true;
    c.valueLabelCount = args.valueLabelCount;
    c.showArrows = true;
    auto *chart = new CustomStackedBarChart(c, this);
    chart->setObjectName(QStringLiteral("analysis_chart"));
    chart->setMinimumHeight(width >= 376 ? 220 : 180);
    column->addWidget(chart, 1);
}

ContainerTable::ContainerTable(BtnProparties properties, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ContainerTable"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    CustomCrudBtn::Args a;
    a.label = QStringLiteral("0%");
    a.color = properties.backgroundColor;
    a.textColor = properties.textColor;
    a.radius = 999;
    a.horizontalSpace = 12;
    a.verticalSpace = 4;
    row->addWidget(new CustomCrudBtn(a, this), 0, Qt::AlignVCenter);
    // The stretch takes the rest of the cell, so the button keeps its own width at the start of
    // the row.
    row->addStretch();
}

// ---- the shared sample frame -------------------------------------------------------------------

_ItemSampleScreen::_ItemSampleScreen(QString objectName, std::function<QString()> pageTitle, QWidget *parent) : QWidget(parent), pageTitle_(std::move(pageTitle))
{
    // Builds the frame and the title but no body. fill() is virtual, and a call from this
    // constructor could not reach the derived class, so each derived constructor calls redraw()
    // itself.
    setObjectName(objectName);
    QVBoxLayout *outer = ItemReportScreenKit::frame(this, pageTitle_);
    auto *page = new QWidget;
    content_ = new QVBoxLayout(page);
    // Chosen once, at construction: 32 on a desktop layout, otherwise 16. redraw() leaves these
    // margins alone.
    const int inset = Responsive::isDesktop(this) ? 32 : 16;
    content_->setContentsMargins(inset, 12, inset, 12);
    content_->addWidget(new CustomDesktopLabel(pageTitle_, true, page));
    outer->addWidget(new ReportScrollView(page), 1);
}

// freshBody() runs first and sets body_, so fill() can already use it as a parent. Anything that
// fill() places in the column goes away with the body at the next redraw.
void _ItemSampleScreen::redraw()
{
    fill(ItemReportScreenKit::freshBody(body_, content_, QStringLiteral("sample_body"), 16));
}

void _ItemSampleScreen::setPage(int page)
{
    page_ = page;
    // The call comes from the table section inside the body, which redraw() deletes. Queued, it
    // runs after the section's handler has returned, and Qt drops it if the screen is destroyed
    // first.
    QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
}

void _ItemSampleScreen::setPageSize(const QString &text)
{
    bool ok = false;
    // Only a whole number above zero is taken: " 25 " gives 25, while "abc", "0" and "-5" keep the
    // old size. The redraw follows in either case, so the section is made again with the size in
    // force.
    const int n = text.trimmed().toInt(&ok);
    if (ok && n > 0)
        pageSize_ = n;
    QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
}

void _ItemSampleScreen::changeEvent(QEvent *event)
{
    // Events can arrive before the constructor has made content_, and then there is nothing to
    // redraw. Otherwise the body is built anew, which reads every text in the new language.
    if (event->type() == QEvent::LanguageChange && content_)
        QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
    QWidget::changeEvent(event);
}

// Completes the caller's title, columns and sample row with the paging state and the handlers
// shared by the sample screens. The arguments come by value, so the caller's copy stays unchanged.
// It must run from within fill(), when body_ is the new body.
QWidget *_ItemSampleScreen::sampleSection(CustomReportMovementLowerSection::Args l)
{
    // The handlers hold a QPointer rather than this, so a late call from the section finds null
    // once the screen is gone.
    QPointer<_ItemSampleScreen> self(this);
    l.onColumnsChanged = [](const QStringList &) {};
    l.sortable = true;
    l.pageSize = pageSize_;
    l.currentPage = page_;
    l.onPageSizeChanged = [self](const QString &t) { if (self) self->setPageSize(t); };
    l.onPageChanged = [self](int p) { if (self) self->setPage(p); };
    l.onFilterTap = [self] { if (self) self->openFilterDialog(); };
    // Made inside the body, so that the section and its table take the layout of the screen's window
    // at once rather than that of a window of their own until they are first shown.
    auto *lower = new CustomReportMovementLowerSection(l, body_);
    lower->setObjectName(QStringLiteral("sample_table_section"));
    return lower;
}

// label points to a member of this screen that keeps the choice while the dialog rebuilds. Picking
// "Weekly" stores it there and then asks for a redraw, and the new picker starts from the stored
// text. The pointer is valid only as long as the screen, so the handler checks self before
// writing.
QWidget *_ItemSampleScreen::labelPicker(const QStringList &items, const QString &caption, QString *label, Redraw redraw)
{
    QPointer<_ItemSampleScreen> self(this);
    return new CustomLabeledOneSelectDropItem(items, caption, *label,
                                              [self, label, redraw](const QString &t) {
                                                  if (!self)
                                                      return;
                                                  *label = t;
                                                  redraw();
                                              },
                                              12);
}

// leading and trailing each make one extra part of the dialog and may be left empty. They are
// called again at each rebuild, so they have to return a new widget every time and must not hold
// references to the caller's locals.
void _ItemSampleScreen::openSampleFilter(std::function<QWidget *(Redraw)> leading, std::function<QWidget *(Redraw)> trailing)
{
    // redraw is needed for the arguments before the picker exists, so both share this holder,
    // which is filled once the picker is made. It turns null when the picker is deleted, and a
    // redraw asked for after that does nothing.
    auto made = std::make_shared<QPointer<CustomFilterDatePickerWidget>>();
    // The dialog redraws one turn later, so that the drop-down is not deleted under its own choice.
    const Redraw redraw = [made] {
        if (*made)
            QMetaObject::invokeMethod(*made, [made] { if (*made) (*made)->rebuild(); }, Qt::QueuedConnection);
    };
    CustomFilterDatePickerWidget::Args a;
    // Both dates are members of the screen, handed over by address, so they have to outlive the
    // picker's use of them.
    a.fromDateController = &from_;
    a.toDateController = &to_;
    a.title = tx(u"فلترة", u"Filter", u"Filtre");
    if (leading)
        a.leading = [leading, redraw] { return leading(redraw); };
    if (trailing)
        a.trailing = [trailing, redraw] { return trailing(redraw); };
    auto *picker = new CustomFilterDatePickerWidget(a);
    *made = picker;
    ItemReportScreenKit::showDialog(this, picker);
}

// ---- item turnover -----------------------------------------------------------------------------

ItemTurnoverReportsScreen::ItemTurnoverReportsScreen(QWidget *parent)
    : _ItemSampleScreen(QStringLiteral("item_turnover_reports_screen"), [] { return tx(u"تقارير دوران الأصناف", u"Item Turnover Reports", u"Ürün Devir Hızı Raporları"); },
                        parent)
{
    // By now the object is an ItemTurnoverReportsScreen, so redraw() reaches this class's fill().
    redraw();
}

void ItemTurnoverReportsScreen::fill(QVBoxLayout *column)
{
    periodLabel_ = itemName();
    const QString zeroDaily = QStringLiteral("0 ") + daily();
    column->addWidget(new ReportsRowWidget({kpi(tx(u"متوسط دوران المخزون", u"Average Inventory Turnover", u"Ortalama Envanter Devir Hızı"), zeroDaily),
                                            kpi(tx(u"أسرع الأصناف دورًا", u"Fastest Turning Items", u"En Hızlı Dönen Ürünler"), zeroDaily)},
                                           true, false));
    CustomReportAnalysis::Args a;
    a.title = tx(u"معدل دوران الأصناف", u"Item Turnover Rate", u"Ürün Devir Hızı Oranı");
    a.bottomLabels = {QStringLiteral("Acamol"), QStringLiteral("Augmentin"), QStringLiteral("Dexamol"), QStringLiteral("Panadol Extra"),
                      QStringLiteral("Panadol Extra")};
    a.barColor = QColor(0xFF246BFD);
    a.leftLabelReserve = 25;
    a.valueLabelCount = 5;
    a.top = 15;
    // Two pages of five bars, in the order of the five labels above. A page with more or fewer
    // bars would no longer match the labels.
    a.pages = {{{12, 115}, {5, 50}, {6, 30}, {15, 20}, {3, 70}}, {{10, 90}, {50, 50}, {60, 40}, {15, 20}, {3, 70}}};
    column->addWidget(new CustomReportAnalysis(a));

    const QStringList cols{itemName(), salesQuantity(), tx(u"المخزون المالي", u"Financial Stock", u"Mali Stok"),
                           tx(u"عدد مرات الدوران", u"Turnover Count", u"Devir Sayısı"),
                           tx(u"معدل دوران المخزون", u"Inventory Turnover Rate", u"Envanter Devir Hızı Oranı")};
    CustomReportMovementLowerSection::Args l;
    l.title = tx(u"تقرير دوران الأصناف", u"Item Turnover Report", u"Ürün Devir Hızı Raporu");
    l.columns = cols;
    // One cell for each of the five columns, in the same order; the labels come from cols, so a
    // renamed column changes in both places.
    l.fallbackRow = {cell(cols.at(0), itemName()), cell(cols.at(1), QStringLiteral("0")), cell(cols.at(2), QStringLiteral("00.00")),
                     cell(cols.at(3), QStringLiteral("0")), cell(cols.at(4), zeroDaily)};
    l.labelFlex = 2.5;
    l.valueFlex = 2;
    l.trailingFlex = 0.1;
    column->addWidget(sampleSection(l));
}

void ItemTurnoverReportsScreen::openFilterDialog()
{
    const QStringList periods{daily(), tx(u"أسبوعي", u"Weekly", u"Haftalık"), tx(u"شهري", u"Monthly", u"Aylık")};
    // periods is captured by copy, because the picker is made again at each rebuild, long after
    // this method has returned. The empty second argument leaves the dialog without a trailing
    // part.
    openSampleFilter(
        [this, periods](Redraw redraw) { return labelPicker(periods, tx(u"الفترة الزمنية", u"Time Period", u"Zaman Aralığı"), &periodLabel_, redraw); },
        {});
}

// ---- item profit -------------------------------------------------------------------------------

ProfitReportsItemsScreen::ProfitReportsItemsScreen(QWidget *parent)
    : _ItemSampleScreen(QStringLiteral("profit_reports_items_screen"), [] { return tx(u"تقارير أرباح الأصناف", u"Item Profit Reports", u"Ürün Kâr Raporları"); },
                        parent)
{
    // Called here and not in the base constructor, for fill() to be the one of this class.
    redraw();
}

void ProfitReportsItemsScreen::fill(QVBoxLayout *column)
{
    sortingLabel_ = tx(u"الترتيب", u"Sorting", u"Sıralama");
    const QString zero = QStringLiteral("00.00 %");
    column->addWidget(new ReportsRowWidget({kpi(tx(u"إجمالي الربح", u"Total Profit", u"Toplam Kâr"), zero, QStringLiteral("dollar-circle")),
                                            kpi(tx(u"هامش الربح العام", u"Total Profit Margin", u"Toplam Kâr Marjı"), zero,
                                                QStringLiteral("discount-shape"))},
                                           true, true));
    CustomReportAnalysis::Args a;
    a.title = tx(u"تحليل الأرباح", u"Profit Analysis", u"Kâr Analizi");
    a.showDropdown = true;
    a.options = {QStringLiteral("partsmol")};
    a.selectedOption = tx(u"صنف", u"Item", u"Ürün");
    a.bottomLabels = {tx(u"يناير", u"January", u"Ocak"), tx(u"فبراير", u"February", u"Şubat"), tx(u"مارس", u"March", u"Mart"),
                      tx(u"ابريل", u"April", u"Nisan"), tx(u"مايو", u"May", u"Mayıs")};
    a.top = 200;
    a.pages = {{{50, 115}, {120, 50}, {50, 30}, {170, 20}, {70, 70}}, {{30, 115}, {40, 50}, {50, 30}, {100, 20}, {90, 70}}};
    column->addWidget(new CustomReportAnalysis(a));

    const QStringList cols{itemName(), salesQuantity(), tx(u"إجمالي الربح", u"Total Profit", u"Toplam Kâr"),
                           tx(u"هامش الربح", u"Profit Margin", u"Kâr Marjı")};
    CustomReportMovementLowerSection::Args l;
    l.title = tx(u"تقرير حركة الصنف", u"Item Movement Report", u"Ürün Hareketi Raporu");
    l.columns = cols;
    // The fourth cell has no text, since the pill set in cellWidgets below stands for it. The
    // positions there follow the columns: three nulls, then the widget for the profit margin.
    l.fallbackRow = {cell(cols.at(0), itemName()), cell(cols.at(1), QStringLiteral("0")), cell(cols.at(2), QStringLiteral("00.00 lL")),
                     cell(cols.at(3), QString())};
    // Read at each fill, so a redraw gives the pill the colours of the theme in force at that
    // time.
    const ThemeData theme = isDarkMode() ? ThemeManager::getDarkThemeData() : ThemeManager::getThemeData();
    // The pill belongs to the body from the start: a body redrawn again before its table placed the
    // pill takes the pill with it.
    l.cellWidgets = {nullptr, nullptr, nullptr,
                     new ContainerTable(BtnProparties{QStringLiteral("0%"), theme.secondaryText, theme.surface}, column->parentWidget())};
    column->addWidget(sampleSection(l));
}

void ProfitReportsItemsScreen::openFilterDialog()
{
    const QStringList sorts{tx(u"من الأعلى للأسفل", u"From Top to Bottom", u"Yukarıdan Aşağıya"),
                            tx(u"من الأسفل للأعلى", u"From Bottom to Top", u"Aşağıdan Yukarıya")};
    // The leading picker has no items and a handler that does nothing, so it takes no redraw. The
    // trailing one stores the sort order in sortingLabel_ and rebuilds the dialog; its list is
    // captured by copy for those later calls.
    openSampleFilter(
        [](Redraw) -> QWidget * {
            return new CustomLabeledOneSelectDropItem({}, tx(u"صنف", u"Item", u"Ürün"), tx(u"صنف", u"Item", u"Ürün"), [](const QString &) {}, 12);
        },
        [this, sorts](Redraw redraw) { return labelPicker(sorts, tx(u"الترتيب", u"Sorting", u"Sıralama"), &sortingLabel_, redraw); });
}
