/*
 * Shows purchases per supplier on a page built from the values of a registered controller, and
 * builds that page anew when the controller, the operator's rights or the language change. The
 * search field is the one widget kept across pages: rebuild() takes it out of the old page and
 * body() places it in the new one. Typing takes a shorter path that refills the present card grid
 * where it can. The chart functions turn lists of points into chart arguments, and the export
 * turns the filtered suppliers and the range A summary into a table of texts. The dialog and the
 * export run as coroutines that hold the screen through guarded pointers, because it can be closed
 * while they wait.
 */
#include "views/reports/screens/supplier_reports/general_supplier_report_screen.h"

#include "views/reports/widgets/report_figure_note.h"

#include "bindings/registry.h"
#include "core/helper/currency_helper.h"
#include "core/routers/app_navigator.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/period_filter_dialog.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/screens/supplier_reports/supplier_page_screen.h"
#include "views/reports/widgets/party_report_parts.h"
#include "views/reports/widgets/period_comparison_card.h"
#include "views/reports/widgets/report_column_utils.h"
#include "views/reports/widgets/report_export_menu_button.h"
#include "views/reports/widgets/report_layout.h"
#include "views/reports/widgets/report_menus.h"
#include "views/reports/widgets/report_no_permission_state.h"
#include "views/reports/widgets/report_page_frame.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using Parts = SalesPeriodReportParts;

QString text(AppLanguage l, QStringView ar, QStringView en, QStringView tr)
{
    return Parts::text(l, ar, en, tr);
}

QString reportTitle(AppLanguage l)
{
    return text(l, u"تقرير المورد", u"General Supplier Report", u"Genel Tedarikci Raporu");
}

QString noItemsText()
{
    return tx(u"لم يتم العثور على أصناف", u"No items found", u"Ürün bulunamadı");
}

// One summary figure in the form shared by the cards, the comparison and the export, so that
// labels and order agree in all three. The icon and the accent are read by the comparison alone.
struct TotalLine {
    QString label;
    double value;
    QString icon;
    bool accent;
};

// The number and order of the lines do not depend on the values, which lets body() pair the lists
// of two periods by index.
QList<TotalLine> totalLines(AppLanguage l, const GeneralSupplierSummaryModel &s)
{
    return {{text(l, u"إجمالي قيمة الشراء", u"Total Purchase Value", u"Toplam Satın Alma Değeri"), s.totalPurchaseValue,
             QStringLiteral("shopping_cart"), false},
            {text(l, u"إجمالي الدفعات", u"Total payments", u"Toplam Ödemeler"), s.totalPayments, QStringLiteral("payments"), false},
            {text(l, u"إجمالي قيمة المردودات", u"Total Returns Value", u"Toplam İade Değeri"), s.totalReturnsValue,
             QStringLiteral("receipt_long"), true},
            {text(l, u"إجمالي الخصومات", u"Total Discounts", u"Toplam İndirimler"), s.totalDiscounts, QStringLiteral("percent"), false}};
}

// The parent owns the label. With no colour given, no style sheet is set and the label keeps the
// colour it inherits.
QLabel *centred(const QString &message, QWidget *parent, const QString &objectName, const QString &colour = {})
{
    auto *label = new QLabel(message, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    if (!colour.isEmpty())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

// A free function with parameters taken by value keeps the screen pointer and the kind in the
// coroutine's own frame. In a coroutine lambda they would be captures, which are lost once the
// lambda object is gone.
QCoro::Task<void> exportFrom(QPointer<GeneralSupplierReportScreen> screen, QString kind)
{
    if (screen)
        co_await screen->_handleExport(kind);
}

// Takes a guarded pointer for the same reason as exportFrom(), so a screen that is already
// destroyed makes this a call that does nothing.
QCoro::Task<void> filterFrom(QPointer<GeneralSupplierReportScreen> screen)
{
    if (screen)
        co_await screen->_openFilterDialog();
}

// Month and day are padded with zeros to two digits, so 5 March 2024 becomes 2024-03-05 in every
// language.
QString isoDate(const QDateTime &d)
{
    return QStringLiteral("%1-%2-%3")
        .arg(d.date().year())
        .arg(d.date().month(), 2, 10, QLatin1Char('0'))
        .arg(d.date().day(), 2, 10, QLatin1Char('0'));
}

// The comparison widgets receive this formatter together with raw numbers, so their amounts read
// like those on the cards.
std::function<QString(double)> money()
{
    return [](double v) { return CurrencyHelper::formatAmount(v); };
}

} // namespace

SupplierCardGrid::SupplierCardGrid(QWidget *parent) : PaintedCardGrid(kGap, parent)
{
    setObjectName(QStringLiteral("supplierCardGrid"));
}

// The new list must be in place before relayout(), because count() answers from suppliers_.
// updateGeometry() then tells the surrounding layout that the wanted size may have changed.
void SupplierCardGrid::setSuppliers(QList<SupplierListItemModel> suppliers, int perRow)
{
    suppliers_ = std::move(suppliers);
    relayout(perRow);
    updateGeometry();
}

// The avatar and the balance pill are placed first at opposite ends, and the two text lines get
// what remains between them, so a long balance shortens the name instead of covering it. Painter
// coordinates are not mirrored for right-to-left layouts, hence the two variants of each
// horizontal position.
void SupplierCardGrid::paintCard(QPainter &p, const QRect &r, int index) const
{
    const SupplierListItemModel &s = suppliers_.at(index);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    p.setPen(QPen(QColor(0xE4, 0xE7, 0xEC), 1));
    p.setBrush(Qt::white);
    // A pen 1 wide is centred on its path, so moving the path in by half a pixel keeps the outline
    // sharp and inside the card.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // In a card 64 high, 12 above, 40 for the circle and 12 below fill the height exactly, so
    // another kCardHeight would put the avatar off centre.
    const QRect avatar(rtl ? r.right() - 12 - 40 : r.left() + 12, r.top() + 12, 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0xF2, 0xFE));
    p.drawEllipse(avatar);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(QColor(0x02, 0x77, 0xBF));
    p.drawText(avatar, Qt::AlignCenter, s.avatarLetter());

    // The balance pill at the far end.
    const QString balance = CurrencyHelper::formatAmount(s.balance);
    const QFontMetrics plain(font());
    // Measured in the plain font, which is also set again before the balance is drawn. The extra
    // 20 leaves 10 on each side of the text.
    const int pillWidth = plain.horizontalAdvance(balance) + 20;
    const QRect pill(rtl ? r.left() + 12 : r.right() - 12 - pillWidth, r.center().y() - 12, pillWidth, 24);
    // A balance above zero is red, while zero and negative balances are green. The pill's
    // background is the same colour at a tenth of its opacity.
    const QColor tone = s.balance > 0 ? QColor(239, 68, 68) : QColor(111, 209, 149);
    QColor wash = tone;
    wash.setAlphaF(0.1);
    p.setPen(Qt::NoPen);
    p.setBrush(wash);
    p.drawRoundedRect(pill, 10, 10);
    p.setFont(font());
    p.setPen(tone);
    p.drawText(pill, Qt::AlignCenter, balance);

    // The name and the period's purchases between them.
    const int textStart = rtl ? pill.right() + 12 : avatar.right() + 12;
    const int textEnd = rtl ? avatar.left() - 12 : pill.left() - 12;
    // In a left-to-right card from 0 to 299 with a pill 80 wide, the avatar ends at 51 and the
    // text starts at 63. The pill starts at 207 and the text ends at 195, which leaves 132. When
    // the pill takes up all the room the difference turns negative, and the width is held at 0.
    const QRect texts(textStart, r.top() + 10, std::max(0, textEnd - textStart), r.height() - 20);
    const Qt::Alignment side = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    const QRect nameLine(texts.left(), texts.top(), texts.width(), texts.height() / 2);
    const QRect periodLine(texts.left(), texts.top() + texts.height() / 2, texts.width(), texts.height() / 2);
    p.setFont(bold);
    p.setPen(palette().color(QPalette::WindowText));
    // Shortened with bold metrics because the name is drawn bold. Plain metrics would misjudge its
    // width and could let it run past its line.
    p.drawText(nameLine, side, QFontMetrics(bold).elidedText(s.displayName(), Qt::ElideRight, nameLine.width()));
    p.setFont(font());
    p.setPen(QColor(0x66, 0x70, 0x85));
    const QString period = text(activeLanguage(), u"مشتريات الفترة", u"Period Purchases", u"Dönem Alımları") + QStringLiteral(": ")
                           + CurrencyHelper::formatAmount(s.netPurchases);
    p.drawText(periodLine, side, plain.elidedText(period, Qt::ElideRight, periodLine.width()));
}

void SupplierCardGrid::tapCard(int index)
{
    // Copied out of the list, so the id and the name stay valid even if setSuppliers() replaces
    // the list while the page is being opened.
    const SupplierListItemModel s = suppliers_.at(index);
    AppNavigator::push(QStringLiteral("SupplierPageScreen"), new SupplierPageScreen(s.supplierId, s.displayName()));
}

// The three texts state the same rule, so a change in what netPurchases counts has to be carried
// into each of them.
QString GeneralSupplierReportScreen::_purchasesNote(AppLanguage l)
{
    return text(l,
                u"مشتريات الفترة = فواتير المورد المؤرخة في الفترة قبل خصم الفاتورة ومع الضريبة، ناقص المردودات للمورد. "
                u"حركة بضاعة المورد تحسب البضاعة المستلمة بتكلفتها، وكشف حسابه صافي الفواتير.",
                u"Period Purchases = the supplier's invoices dated in the period, before the invoice discount and with tax, "
                u"less returns to the supplier. The supplier's goods movement counts the goods received at cost, and its "
                u"statement the net invoices.",
                u"Dönem Alımları = tedarikçinin dönem içindeki faturaları; fatura indiriminden önce, vergi dahil, tedarikçiye "
                u"iadeler düşülmüş. Tedarikçi mal hareketi teslim alınan malları maliyetle, hesap ekstresi ise net faturaları sayar.");
}

// Rounds to whole cents before formatting, so that the text does not depend on how the binary
// value happens to fall around a half.
QString GeneralSupplierReportExport::_money(double value)
{
    // Anything under half a cent is written as plain zero, so both 0.004 and -0.004 give 0.00
    // without a sign.
    if (std::fabs(value) < 0.005)
        return QStringLiteral("0.00");
    // Halves away from zero at the second decimal, whatever the binary form of the value.
    const double cents = std::round(value * 100.0 + (value > 0 ? 1e-9 : -1e-9));
    return QString::number(cents / 100.0, 'f', 2);
}

// The titles also serve as the keys of the column choice: the export menu hands back chosen
// titles, and compose() filters by them. Their order must match the cells made in rows().
QStringList GeneralSupplierReportExport::headers(AppLanguage l)
{
    return {text(l, u"اسم المورد", u"Supplier Name", u"Tedarikçi Adı"),
            text(l, u"مشتريات الفترة", u"Period Purchases", u"Dönem Alımları"),
            text(l, u"الرصيد الحالي", u"Current balance", u"Mevcut Bakiye")};
}

// The cells stand in the order of headers(): name, net purchases, balance. A column added to one
// must be added to the other at the same place.
QList<QStringList> GeneralSupplierReportExport::rows(const QList<SupplierListItemModel> &suppliers)
{
    QList<QStringList> out;
    out.reserve(suppliers.size());
    for (const SupplierListItemModel &s : suppliers)
        out.append(QStringList{s.displayName(), _money(s.netPurchases), _money(s.balance)});
    return out;
}

// Adds an empty row and then one row per total, each as wide as the header. With three columns a
// total becomes label, empty cell, amount, and with a single column both share the cell, as in
// "Total payments: 120.00".
QList<QStringList> GeneralSupplierReportExport::withTotals(const QStringList &headers, QList<QStringList> rows,
                                                           const GeneralSupplierSummaryModel &summary, AppLanguage l)
{
    const int n = int(headers.size());
    // Without columns there is no first or last cell to write to, so the rows go back unchanged.
    if (n == 0)
        return rows;
    rows.append(QStringList(n, QString()));
    for (const TotalLine &t : totalLines(l, summary)) {
        // With one column first() and last() are the same cell, and the amount would overwrite the
        // label.
        if (n == 1) {
            rows.append(QStringList{t.label + QStringLiteral(": ") + _money(t.value)});
            continue;
        }
        QStringList line(n, QString());
        line.first() = t.label;
        line.last() = _money(t.value);
        rows.append(line);
    }
    return rows;
}

// All time gives the bare title. Other ranges add both days, for example "General Supplier Report
// — 2024-03-01 → 2024-03-31".
QString GeneralSupplierReportExport::documentTitle(AppLanguage l, const SupplierDateRange &range)
{
    const QString title = reportTitle(l);
    if (range.isAllTime())
        return title;
    return title + QStringLiteral(" — ") + isoDate(range.start) + QStringLiteral(" → ") + isoDate(range.end);
}

// The summary is taken from the controller as it stands and is not added up from the rows.
GeneralSupplierReportExport::Table GeneralSupplierReportExport::compose(const GeneralSupplierReportController &c,
                                                                        const std::optional<QStringList> &chosen, AppLanguage l)
{
    const QStringList all = headers(l);
    // The columns are cut before the totals are added, because withTotals() puts each amount in
    // the last remaining column. In the other order, leaving out the balance column would remove
    // the amounts of the totals with it.
    const auto cut = ReportColumnUtils::filterExportData(all, rows(c.filteredSuppliers()), chosen ? *chosen : all);
    return {cut.first, withTotals(cut.first, cut.second, c.summaryA.get(), l), documentTitle(l, c.rangeA.get())};
}

QString supplierBarTitle(const QString &name)
{
    return partyBarTitle(name);
}

// Comparing the shortened title with the name leaves the rule for shortening in partyBarTitle()
// alone.
QString supplierBarTooltip(const QString &name)
{
    return supplierBarTitle(name) == name ? QString() : name;
}

namespace {

// The common finish of the one-period and the two-period chart, so both get the same axis and
// spacing.
CustomBarChart::Args chartArgs(QList<BarChartGroupData> groups, const QStringList &names, double largest)
{
    CustomBarChart::Args a = partyBarChartArgs(std::move(groups), names);
    // A largest value of 500 gives an axis up to 600, which leaves room above the highest bar. If
    // nothing is above zero the fixed 10 keeps the axis from having no height.
    a.maxY = largest > 0 ? largest * 1.2 : 10;
    a.leftLabelCount = 6;
    a.barsSpace = 2;
    return a;
}

} // namespace

// Each bar's index is also the position of its name in the names list, so the two must grow
// together.
CustomBarChart::Args partyBarChartArgs(const QList<std::pair<QString, double>> &bars)
{
    QList<BarChartGroupData> groups;
    QStringList names;
    double largest = 0;
    // The pairs are taken in the order given and are not sorted here. A caller that wants the
    // largest ten has to pass them first.
    for (int i = 0; i < std::min<int>(10, int(bars.size())); ++i) {
        const auto &[name, value] = bars.at(i);
        groups.append(BarChartGroupData{i, {BarChartRodData{std::max(0.0, value), QColor(0x02, 0x77, 0xBF), 14, 0}}});
        names.append(name);
        largest = std::max(largest, value);
    }
    return chartArgs(groups, names, largest);
}

CustomBarChart::Args supplierChartArgs(const QList<SupplierPurchasePointModel> &points)
{
    QList<std::pair<QString, double>> bars;
    // Stops at ten as partyBarChartArgs() does, so later points are not converted just to be
    // dropped.
    for (int i = 0; i < std::min<int>(10, int(points.size())); ++i)
        bars.append({points.at(i).displayName(), points.at(i).netPurchases});
    return partyBarChartArgs(bars);
}

// There is no limit of ten here: each record gets a group of two bars, and the length of the list
// is up to the caller.
CustomBarChart::Args supplierCompareChartArgs(const QList<SupplierComparePoint> &records)
{
    QList<BarChartGroupData> groups;
    QStringList names;
    double largest = 0;
    for (int i = 0; i < int(records.size()); ++i) {
        const SupplierComparePoint &r = records.at(i);
        // The first period is green and the second blue, the same two colours that body() gives to
        // the footer below the chart. They have to change together.
        groups.append(BarChartGroupData{i,
                                        {BarChartRodData{std::max(0.0, r.purchasesA), QColor(0x12, 0xB7, 0x6A), 9, 0},
                                         BarChartRodData{std::max(0.0, r.purchasesB), QColor(0x2E, 0x90, 0xFA), 9, 0}}});
        names.append(r.supplierName);
        // The maximum covers both periods, so that their bars are drawn to one scale and can be
        // compared.
        largest = std::max({largest, r.purchasesA, r.purchasesB});
    }
    return chartArgs(groups, names, largest);
}

namespace {
// The field receives this as a function and not as a finished text, since it is made once and
// outlives a language switch.
QString searchHint() { return tx(u"بحث عن اسم المورد", u"Search for supplier name", u"Tedarikçi Adı Ara"); }
} // namespace

// The search field and the controller are set up before the gates start and before the first
// rebuild(), because readRoleGates() asks the controller for the right to view and rebuild() uses
// the field without a null test.
GeneralSupplierReportScreen::GeneralSupplierReportScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GeneralSupplierReportScreen"));
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    // The search field outlives the redraws, so that no key typed is lost to a reload.
    MyTextField::Args f;
    f.hint = searchHint;
    f.keyboardType = TextKeyboard::search;
    f.prefixIcon = QStringLiteral("search-normal");
    searchField_ = new MyTextField(f, this);
    searchField_->setObjectName(QStringLiteral("supplierSearch"));
    // Hidden until body() gives it a place. As a direct child outside the layout it would
    // otherwise lie over the page.
    searchField_->hide();
    Registry &registry = Registry::instance();
    // A controller that is already registered is used again, so the period it holds carries over
    // to this screen.
    if (!registry.isControllerRegistered<GeneralSupplierReportController>())
        registry.putRecreatable<GeneralSupplierReportController>();
    controller_ = &registry.controller<GeneralSupplierReportController>();
    startOperatorScopedGates(this);
    connect(controller_, &ReportDataController::changed, this, [this] { scheduleRebuild(); });
    connect(searchField_, &QLineEdit::textChanged, this, [this] { _onSearchChanged(); });
    // The first page is built directly, so the screen has content as soon as it is constructed.
    rebuild();
}

GeneralSupplierReportScreen::~GeneralSupplierReportScreen()
{
    // Stopped here while the object is still a complete screen. In the base destructors a call to
    // readRoleGates() could no longer reach this class.
    stopOperatorScopedGates();
}

// Keeps both rights in fields that the page building reads. The right to view decides about the
// whole page, the right to export about the menu alone.
void GeneralSupplierReportScreen::readRoleGates()
{
    canExport_ = Parts::canExportReports();
    // The controller's right to the suppliers report, read again for each operator.
    canView_ = controller_ && controller_->canView && controller_->canView();
    scheduleRebuild();
}

// After the constructor's direct call, this is the one way to reach rebuild(). Going through
// rebuildLater_ keeps a control's own handler from replacing the page that holds it.
void GeneralSupplierReportScreen::scheduleRebuild() { rebuildLater_.schedule(); }

void GeneralSupplierReportScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        scheduleRebuild();
    QWidget::changeEvent(event);
}

// Makes a complete new page and swaps it for the old one, carrying the search field and its focus
// across.
void GeneralSupplierReportScreen::rebuild()
{
    // Read first, because hiding the field and giving it another parent takes the focus away.
    const bool focused = searchField_->hasFocus();
    const bool desktop = ReportPageFrame::desktopFor(this);
    // The field is still a child of the old page at this point and would be deleted along with it.
    searchField_->setParent(this);
    searchField_->hide();
    QWidget *next = nullptr;
    // Without the right, body() is not called, so no figures are put into widgets and the search
    // field stays hidden.
    if (!canView_)
        next = reportNoPermissionState(this);
    else
        next = Parts::page(reportTitle(activeLanguage()), body(desktop), desktop, this, false);
    ReportPageFrame::replacePage(this, page_, next);
    // isVisibleTo() asks whether the field would show once the screen does, so it also works
    // before the screen is visible. After a switch to the no-permission page it is false and the
    // focus is left alone.
    if (focused && searchField_->isVisibleTo(this))
        searchField_->setFocus();
}

// Lays out the page from top to bottom from the controller's present values. The callbacks made
// here hold the guarded self pointer and not the local reference c, since they run long after this
// method has returned.
QWidget *GeneralSupplierReportScreen::body(bool desktop)
{
    const AppLanguage l = activeLanguage();
    GeneralSupplierReportController &c = *controller_;
    QPointer<GeneralSupplierReportScreen> self(this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // The totals: the four cards, or both periods compared.
    const GeneralSupplierSummaryModel a = c.summaryA.get();
    if (c.compareMode()) {
        // If the second period has no summary yet, zeros stand in for it, so the comparison keeps
        // its four entries.
        const GeneralSupplierSummaryModel b = c.summaryB.get().value_or(GeneralSupplierSummaryModel::zero);
        const QList<TotalLine> la = totalLines(l, a), lb = totalLines(l, b);
        QList<PeriodComparisonItem> items;
        // Index i names the same figure in both lists. Period B's value is passed before period
        // A's, and swapping them would turn the comparison round.
        for (int i = 0; i < la.size(); ++i)
            items.append(PeriodComparisonItem::fromValues(money(), la[i].icon, !la[i].accent, la[i].label, lb[i].value, la[i].value));
        auto *grid = new PeriodComparisonGrid(items, true, content);
        grid->setObjectName(QStringLiteral("supplierCompareTotals"));
        column->addWidget(grid);
    } else {
        QList<Report> cards;
        for (const TotalLine &t : totalLines(l, a))
            cards.append(Report{std::nullopt, t.label, std::nullopt, std::nullopt, CurrencyHelper::formatAmount(t.value)});
        auto *grid = new CustomExplinationGrid(cards, false, content);
        grid->setObjectName(QStringLiteral("supplierTotals"));
        column->addWidget(grid);
    }
    column->addWidget(new ReportSectionHeader(text(l, u"المشتريات حسب المورد", u"Purchases by Supplier", u"Tedarikçiye Göre Alımlar"),
                                              QList<QWidget *>{}, 12, 60, content));

    // The preset chips and, for a custom range, its days.
    auto *chips = new QWidget(content);
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    const SupplierDateRange range = c.rangeA.get();
    // The keys are compared with range.key to mark the active chip and are passed to
    // applyPresetA(), so their spelling must match what the controller uses.
    for (const QString key : {QStringLiteral("allTime"), QStringLiteral("today"), QStringLiteral("thisWeek"),
                              QStringLiteral("thisMonth"), QStringLiteral("custom")}) {
        const bool custom = key == QLatin1String("custom");
        // The custom chip opens the dialog, while the others apply their preset at once. The key
        // is captured by value because the loop variable is gone when the chip is tapped.
        std::function<void()> tap = [self, key, custom] {
            if (!self || !self->controller_)
                return;
            if (custom)
                QCoro::connect(filterFrom(self), self.data(), [] {});
            else
                QCoro::connect(self->controller_->applyPresetA(key), self->controller_.data(), [] {});
        };
        chipRow->addWidget(Parts::chip(Parts::presetLabel(l, key), range.key == key, tap, chips,
                                       QStringLiteral("supplierChip_") + key, custom));
    }
    chipRow->addStretch(1);
    column->addWidget(chips);
    if (range.key == QLatin1String("custom")) {
        auto *days = new QLabel(Parts::dateText(range.start.date()) + QStringLiteral(" - ") + Parts::dateText(range.end.date()), content);
        days->setObjectName(QStringLiteral("supplierRangeLine"));
        column->addWidget(days);
    }

    // The chart.
    const bool loading = c.isLoading.get();
    // The busy box appears only while there are no points at all. During a reload the earlier
    // chart stays on the page until new values arrive.
    if (loading && c.pointsA.get().isEmpty() && c.pointsB.get().isEmpty()) {
        auto *box = new QWidget(content);
        box->setObjectName(QStringLiteral("supplierChartLoading"));
        box->setFixedHeight(180);
        auto *boxLayout = new QVBoxLayout(box);
        auto *bar = new QProgressBar(box);
        // A range from 0 to 0 makes the progress bar a busy indicator without a percentage.
        bar->setRange(0, 0);
        boxLayout->addWidget(bar, 0, Qt::AlignCenter);
        column->addWidget(box);
    } else if (c.compareMode()) {
        const QList<SupplierComparePoint> records = c.comparePoints();
        if (records.isEmpty()) {
            column->addWidget(centred(noItemsText(), content, QStringLiteral("supplierChartEmpty")));
        } else {
            auto *chart = new CustomBarChart(supplierCompareChartArgs(records), content);
            chart->setObjectName(QStringLiteral("supplierChart"));
            column->addWidget(chart);
        }
        // The second range may be unset. The footer then gets the text that formatPeriodRange()
        // makes for missing dates.
        const std::optional<SupplierDateRange> b = c.rangeB.get();
        column->addWidget(new PeriodCompareFooter(c.totalA.get(), c.totalB.get(), formatPeriodRange(range.start.date(), range.end.date()),
                                                  b ? formatPeriodRange(b->start.date(), b->end.date()) : formatPeriodRange(std::nullopt, std::nullopt),
                                                  money(), QColor(0x12, 0xB7, 0x6A), QColor(0x2E, 0x90, 0xFA), content));
    } else {
        if (c.pointsA.get().isEmpty()) {
            column->addWidget(centred(noItemsText(), content, QStringLiteral("supplierChartEmpty")));
        } else {
            auto *chart = new CustomBarChart(supplierChartArgs(c.pointsA.get()), content);
            chart->setObjectName(QStringLiteral("supplierChart"));
            column->addWidget(chart);
        }
        // Added outside the chart's own test, so the total is also shown when there are no bars.
        auto *total = new QLabel(QStringLiteral("● ") + text(l, u"إجمالي مشتريات الفترة", u"Period Purchases Total", u"Dönem Alımları Toplamı")
                                     + QStringLiteral("  ") + CurrencyHelper::formatAmount(c.totalA.get()),
                                 content);
        total->setObjectName(QStringLiteral("supplierPeriodTotal"));
        total->setStyleSheet(QStringLiteral("color: #0277BF;"));
        column->addWidget(total);
    }

    // The suppliers: header with the export menu, the search field and the list.
    QString heading = text(l, u"قائمة الموردين", u"Suppliers", u"Tedarikçiler");
    if (c.compareMode())
        heading += QStringLiteral(" · ") + text(l, u"الفترة الأولى", u"Period 1", u"1. Dönem");
    QWidget *exportMenu = nullptr;
    // The menu needs the right, a finished load without error and at least one supplier left by
    // the search. The last condition is why a search that empties the list needs a new page.
    if (canExport_ && !loading && c.error.get().isEmpty() && !c.filteredSuppliers().isEmpty()) {
        const QStringList all = GeneralSupplierReportExport::headers(l);
        // The choice is kept on the screen because the menu is made anew with each page and would
        // forget it.
        std::function<void(const QStringList &)> onColumns = [self](const QStringList &chosen) {
            if (self)
                self->exportColumns_ = chosen;
        };
        auto *menu = new ReportExportMenuButton(all, exportColumns_.value_or(all), onColumns,
                                                [self](QString kind) { return exportFrom(self, kind); }, false, 44, 12);
        menu->setObjectName(QStringLiteral("supplierExportMenu"));
        exportMenu = menu;
    }
    QList<QWidget *> actions;
    if (exportMenu)
        actions.append(exportMenu);
    column->addWidget(new ReportSectionHeader(heading, actions, 12, 60, content));
    column->addWidget(reportFigureNote(_purchasesNote(l), QStringLiteral("supplierPurchasesNote"), content));
    // Giving a widget a new parent hides it, so show() has to follow.
    searchField_->setParent(content);
    searchField_->show();
    column->addWidget(searchField_);
    column->addWidget(supplierList(content, desktop));
    return content;
}

// The checks run from loading to error to empty to cards. The first two apply only while there are
// no suppliers, so a reload or a failed one leaves the earlier cards in view.
QWidget *GeneralSupplierReportScreen::supplierList(QWidget *parent, bool desktop)
{
    GeneralSupplierReportController &c = *controller_;
    const AppLanguage l = activeLanguage();
    if (c.isLoading.get() && c.suppliers.get().isEmpty()) {
        auto *bar = new QProgressBar(parent);
        bar->setObjectName(QStringLiteral("supplierListLoading"));
        bar->setRange(0, 0);
        return bar;
    }
    if (!c.error.get().isEmpty() && c.suppliers.get().isEmpty())
        return centred(c.error.get(), parent, QStringLiteral("supplierListError"), QStringLiteral("#F75555"));
    const QList<SupplierListItemModel> shown = c.filteredSuppliers();
    // The grid of the previous page can still exist here. Clearing the pointer before the empty
    // return makes _onSearchChanged() ask for a new page instead of filling the old cards.
    grid_ = nullptr;
    if (shown.isEmpty())
        return centred(noItemsText(), parent, QStringLiteral("supplierListEmpty"));
    auto *grid = new SupplierCardGrid(parent);
    grid->setSuppliers(shown, desktop ? 2 : 1);
    grid_ = grid;
    return grid;
}

void GeneralSupplierReportScreen::_onSearchChanged()
{
    if (!controller_)
        return;
    // Read before the search is passed on, so it describes the page that was showing when the key
    // was typed.
    const bool wasShown = grid_ != nullptr;
    controller_->setListSearch(searchField_->text());
    const QList<SupplierListItemModel> shown = controller_->filteredSuppliers();
    // The cards narrowed in place; the empty text and the export menu come with a new page.
    if (wasShown && !shown.isEmpty()) {
        // Uses the same number of columns as supplierList(), worked out again for the present
        // width.
        grid_->setSuppliers(shown, ReportPageFrame::desktopFor(this) ? 2 : 1);
        return;
    }
    scheduleRebuild();
}

// Stores nothing on the screen. The ranges live in the controller, and its changed signal brings
// the redraw.
QCoro::Task<void> GeneralSupplierReportScreen::_openFilterDialog()
{
    if (!controller_)
        co_return;
    co_await openPartyPeriodDialogOf(QPointer<QWidget>(this), controller_, controller_->rangeA.get(), controller_->rangeB.get());
}

// The kind is taken by value because a reference could point to a dead string once the coroutine
// has been suspended.
QCoro::Task<void> GeneralSupplierReportScreen::_handleExport(QString kind)
{
    if (!controller_)
        co_return;
    const AppLanguage l = activeLanguage();
    // The table is finished before the first suspension, so a search, period or language changed
    // while the export waits does not get into it.
    const GeneralSupplierReportExport::Table table = GeneralSupplierReportExport::compose(*controller_, exportColumns_, l);
    // The table is already cut to the chosen columns.
    co_await Parts::runExport(QPointer<QWidget>(this), kind, QStringLiteral("supplier_report"), table.headers, table.rows,
                              table.headers, table.title);
}
