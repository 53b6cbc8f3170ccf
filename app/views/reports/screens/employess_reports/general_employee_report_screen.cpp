/*
 * Draws the employees report as five section boxes under a search field, each refilled from the
 * observables of a controller taken from the registry. Static functions turn the controller's rows
 * into table texts, slices and chart arguments; the rebuild functions wrap these in widgets and
 * hand them to refill(). A change in an observable schedules redraws of the sections tied to it,
 * while rebuild() makes the whole page again when the language, the rights or the desktop layout
 * change. The section pointers are null while the no-permission page stands, so a late redraw
 * returns at once.
 */
#include "views/reports/screens/employess_reports/general_employee_report_screen.h"

#include "views/reports/widgets/report_figure_note.h"

#include "bindings/registry.h"
#include "core/helper/currency_helper.h"
#include "core/styles/dark_mode.h"
#include "core/widgets/my_text_field.h"
#include "views/reports/screens/employess_reports/employee_card_grid.h"
#include "views/reports/screens/employess_reports/employee_details_sheet.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/party_report_parts.h"
#include "views/reports/widgets/period_comparison_card.h"
#include "views/reports/widgets/profit_breakdown_sections.h"
#include "views/reports/widgets/report_column_utils.h"
#include "views/reports/widgets/report_layout.h"
#include "views/reports/widgets/report_no_permission_state.h"
#include "views/reports/widgets/report_page_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using Parts = SalesPeriodReportParts;

// Takes the language as an argument, unlike tx(), so that one call can build all its headers and
// titles from a single reading of the language. The texts go in the order Arabic, English,
// Turkish.
QString T(AppLanguage l, QStringView ar, QStringView en, QStringView tr)
{
    return Parts::text(l, ar, en, tr);
}

QString reportTitle(AppLanguage l)
{
    return T(l, u"تقرير الموظفين", u"General Employees Report", u"Genel Çalışan Raporu");
}

QString noItemsText(AppLanguage l)
{
    return T(l, u"لم يتم العثور على أصناف", u"No items found", u"Ürün bulunamadı");
}

QString money(double v)
{
    return CurrencyHelper::formatAmount(v);
}

// Only an empty text becomes a dash; this keeps a missing phone or email visible as a cell in
// cards and exports.
QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// The accent colours the bars of a single period. The two period colours are shared by the
// comparison bars and the footer below them, which is how a reader matches a bar to its period.
const QColor kAccent(0x02, 0x77, 0xBF);
const QColor kPeriod1(0x12, 0xB7, 0x6A);
const QColor kPeriod2(0x2E, 0x90, 0xFA);

// A message that fills the place of a missing chart or list. The height is a minimum, so a long
// wrapped message can still grow; without a colour the label keeps the one it inherits.
QLabel *centred(const QString &message, QWidget *parent, const QString &objectName, int height, const QString &colour = {})
{
    auto *label = new QLabel(message, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMinimumHeight(height);
    if (!colour.isEmpty())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

QWidget *loadingBox(QWidget *parent, const QString &objectName, int height)
{
    auto *box = new QWidget(parent);
    box->setObjectName(objectName);
    box->setFixedHeight(height);
    auto *layout = new QVBoxLayout(box);
    auto *bar = new QProgressBar(box);
    // An equal minimum and maximum put a QProgressBar into its busy state, since the length of the
    // load is not known.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(160);
    layout->addWidget(bar, 0, Qt::AlignCenter);
    return box;
}

// A titled card around a chart.
QWidget *chartCard(const QString &title, QWidget *content, QWidget *parent, const QString &objectName)
{
    auto *card = new QWidget(parent);
    card->setObjectName(objectName);
    // A plain QWidget paints the border from its style sheet only with this attribute. The
    // selector uses the object name, so the border stays on the card and is not inherited by the
    // labels and charts inside it; the name must therefore be usable as a style sheet id.
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#%1 { border: 1px solid #E4E7EC; border-radius: 12px; }").arg(objectName));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    auto *heading = new QLabel(title, card);
    heading->setObjectName(objectName + QStringLiteral("Title"));
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    column->addWidget(heading);
    // The card takes ownership here, so callers may build the content without a parent.
    content->setParent(card);
    column->addWidget(content);
    return card;
}

// The small sales share donut: each slice carries its percent, without decimals.
class DonutChart : public QWidget {
public:
    // Takes its own copy of the slices, because painting happens long after the caller's list has
    // gone.
    DonutChart(QList<_DonutSlice> slices, QWidget *parent) : QWidget(parent), slices_(std::move(slices))
    {
        setObjectName(QStringLiteral("employeeShareDonut"));
        setFixedSize(130, 130);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF outer = QRectF(rect()).adjusted(2, 2, -2, -2);
        const QRectF inner = outer.adjusted(28, 28, -28, -28);
        // Negative values count as zero here and in the sweep below, so the visible slices always
        // close the full ring. With nothing above zero the paint stops before the division by the
        // total.
        double total = 0;
        for (const _DonutSlice &s : slices_)
            total += std::max(0.0, s.value);
        if (total <= 0)
            return;
        double angle = 90; // from the top, clockwise
        QFont small = font();
        small.setPixelSize(10);
        p.setFont(small);
        for (const _DonutSlice &s : slices_) {
            // Qt counts angles counter-clockwise, so a negative sweep runs clockwise. With values
            // 25 and 75 the first slice sweeps -90 degrees, from 90 at the top to 0 at the right,
            // and the second takes the other -270.
            const double sweep = -360.0 * std::max(0.0, s.value) / total;
            QPainterPath path;
            path.arcMoveTo(outer, angle);
            path.arcTo(outer, angle, sweep);
            // The inner arc runs back the opposite way from where the outer one ended, so the
            // closed path is a ring segment and not a wedge through the centre.
            path.arcTo(inner, angle + sweep, -sweep);
            path.closeSubpath();
            p.fillPath(path, s.color);
            // The percent in the middle of the ring.
            const double middle = qDegreesToRadians(angle + sweep / 2);
            // A quarter of the two diameters added is the mean of the two radii: the outer circle
            // is 126 wide and the inner 70, so the text sits at (126 + 70) / 4 = 49 from the
            // centre.
            const double radius = (outer.width() + inner.width()) / 4;
            // The sine is subtracted because widget coordinates grow downwards while the angles
            // grow upwards.
            const QPointF at(outer.center().x() + radius * std::cos(middle), outer.center().y() - radius * std::sin(middle));
            // 18 degrees is 5% of the ring; a thinner slice has no room for its text and is named
            // in the legend alone. The text prints the slice's own percent, not one worked out
            // from the sweep.
            if (std::fabs(sweep) >= 18) {
                p.setPen(Qt::white);
                p.drawText(QRectF(at.x() - 16, at.y() - 8, 32, 16), Qt::AlignCenter,
                           QString::number(std::round(s.percent), 'f', 0) + QStringLiteral("%"));
            }
            angle += sweep;
        }
    }

private:
    QList<_DonutSlice> slices_;
};

// One row per slice in the order of the donut, with the same colour and the same rounding, so the
// two can be read against each other. Slices too thin for a text in the ring still get their
// percent here.
QWidget *shareLegend(const QList<_DonutSlice> &slices, QWidget *parent)
{
    auto *legend = new QWidget(parent);
    legend->setObjectName(QStringLiteral("employeeShareLegend"));
    auto *column = new QVBoxLayout(legend);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (const _DonutSlice &s : slices) {
        auto *row = new QHBoxLayout;
        auto *dot = new QLabel(legend);
        dot->setFixedSize(10, 10);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(s.color.name()));
        row->addWidget(dot);
        auto *label = new QLabel(legend);
        label->setObjectName(QStringLiteral("employeeShareLabel"));
        // Keeps a name that contains markup characters as it is written; the default format would
        // try to read it as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setText(s.label);
        label->setToolTip(s.label);
        label->setMinimumWidth(0);
        // The ignored width stops a long name from widening the card: the label takes what space
        // is left and may cut the text, and the tooltip holds the whole name.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(label, 1);
        auto *percent = new QLabel(QString::number(std::round(s.percent), 'f', 0) + QStringLiteral("%"), legend);
        percent->setObjectName(QStringLiteral("employeeSharePercent"));
        row->addWidget(percent);
        column->addLayout(row);
    }
    return legend;
}

// Puts fresh content into a section box, dropping what it held.
void refill(QWidget *box, QWidget *content)
{
    // The cast relies on the box coming from sectionBox(), which gives it a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        // The old widget is deleted from the event loop, because a redraw can start from a signal
        // of that very widget, which must first return. The layout item does not own the widget
        // and is deleted separately.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Null content is allowed and leaves the box empty, which is how the profit section
    // disappears.
    if (content) {
        content->setParent(box);
        layout->addWidget(content);
    }
}

// An empty, marginless place on the page for one section. The boxes stay while their content is
// replaced, so one section can redraw without moving or rebuilding the others.
QWidget *sectionBox(QWidget *parent, const QString &objectName)
{
    auto *box = new QWidget(parent);
    box->setObjectName(objectName);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    return box;
}

// A free function and not a capturing lambda: a coroutine copies its parameters into its own
// frame, whereas captures would live in a closure that may be gone once it suspends. The guarded
// pointer makes a call on a closed screen do nothing.
QCoro::Task<void> filterFrom(QPointer<GeneralEmployeeReportScreen> screen)
{
    if (screen)
        co_await screen->_openFilterDialog();
}

// Both parameters are taken by value for the same reason as in filterFrom(): a reference could
// dangle after the first suspension.
QCoro::Task<void> exportFrom(QPointer<GeneralEmployeeReportScreen> screen, QString kind)
{
    if (screen)
        co_await screen->_handleExport(kind);
}

QString rangeLine(const EmployeeDateRange &r)
{
    return Parts::dateText(r.start.date()) + QStringLiteral(" - ") + Parts::dateText(r.end.date());
}

} // namespace

// ---- pure parts --------------------------------------------------------------------------------

double GeneralEmployeeReportScreen::_niceMaxY(double x)
{
    // Written as a negation so that NaN ends here too, along with zero and negative values; an
    // empty axis then runs to 10 and never has a height of zero.
    if (!(x > 0))
        return 10;
    const double whole = std::floor(x);
    // Values below 1 have a whole part of 0, whose logarithm is not finite, so they are counted as
    // one digit.
    const int digits = whole < 1 ? 1 : int(std::floor(std::log10(whole))) + 1;
    const double step = std::pow(10.0, digits - 1) / 2;
    // The smallest multiple of the step not below x (a tiny slack against binary noise).
    return std::ceil(x / step - 1e-9) * step;
}

QString GeneralEmployeeReportScreen::_compact(double v)
{
    return compactAxisNumber(v);
}

QString GeneralEmployeeReportScreen::_barTitle(const QString &name)
{
    return partyBarTitle(name);
}

// Called on arguments that are otherwise ready, and replaces their top and left labels. Five
// labels include both ends, so a top of 1500 is labelled at 0, 375, 750, 1125 and 1500.
void GeneralEmployeeReportScreen::_setSalesAxis(CustomBarChart::Args &a, double largest)
{
    a.maxY = _niceMaxY(largest);
    a.leftLabelCount = 5; // every quarter of the top
    a.leftLabelFormatter = [](double v) -> std::optional<QString> { return _compact(v); };
}

// Gives the name with its net sales in brackets, or a dash when the period has no top row.
QString GeneralEmployeeReportScreen::_topPerformerText(const std::optional<GeneralEmployeeReportModel> &row)
{
    if (!row)
        return QStringLiteral("-");
    return row->displayName() + QStringLiteral(" (") + money(row->totalSales) + QStringLiteral(")");
}

// The order is a contract: _employeeRows() pairs its values with these headers by index, and
// rebuildList() treats the first two as the head of a card. The header texts also serve as the
// keys by which columns are chosen.
QStringList GeneralEmployeeReportScreen::_tableColumns(AppLanguage l)
{
    return {T(l, u"اسم الموظف", u"Employee Name", u"Çalışan Adı"),
            T(l, u"رقم الهوية", u"ID Number", u"Kimlik Numarası"),
            T(l, u"رقم جوال 1", u"Phone Number 1", u"Telefon Numarası 1"),
            T(l, u"رقم جوال 2", u"Phone Number 2", u"Telefon Numarası 2"),
            T(l, u"الايميل", u"Email", u"E-posta"),
            T(l, u"إجمالي الفواتير", u"Total Invoices", u"Toplam Fatura"),
            T(l, u"المبيعات قبل المرتجعات", u"Gross Sales", u"Brüt Satışlar"),
            T(l, u"إجمالي المرتجعات", u"Total Returns", u"Toplam İade"),
            T(l, u"صافي المبيعات", u"Net Sales", u"Net Satışlar")};
}

QList<QPair<QString, QString>> GeneralEmployeeReportScreen::_employeeRows(AppLanguage l, const GeneralEmployeeReportModel &r)
{
    const QStringList c = _tableColumns(l);
    // The values must stand in the order of _tableColumns(), and there must be one for each
    // header. Note the fields behind the amounts: "Gross Sales" is filled from totalPurchases and
    // "Net Sales" from totalSales.
    const QStringList values{orDash(r.displayName()), orDash(r.idNumber), orDash(r.phone1), orDash(r.phone2), orDash(r.email),
                             QString::number(r.totalInvoices), money(r.totalPurchases), money(r.totalReturns), money(r.totalSales)};
    QList<QPair<QString, QString>> pairs;
    for (int i = 0; i < c.size(); ++i)
        pairs.append({c.at(i), values.at(i)});
    return pairs;
}

// Builds full lines for the given rows first and leaves the choice of columns to
// filterExportData(), so the header and the cells are cut by the same rule. Amounts are exported
// as formatted text, as on the cards.
QPair<QStringList, QList<QStringList>> GeneralEmployeeReportScreen::_exportTable(AppLanguage l, const QList<GeneralEmployeeReportModel> &rows,
                                                                                const QStringList &selected)
{
    QList<QStringList> texts;
    texts.reserve(rows.size());
    for (const GeneralEmployeeReportModel &r : rows) {
        QStringList line;
        for (const QPair<QString, QString> &pair : _employeeRows(l, r))
            line.append(pair.second);
        texts.append(line);
    }
    return ReportColumnUtils::filterExportData(_tableColumns(l), texts, selected);
}

// Shares are taken of the total of all sales, not of the points given, and what the points leave
// over becomes a last slice. With a total of 1000 and points of 500 and 300 the slices are 50%,
// 30% and "Other" at 20%. A total that is not above zero gives no slices, so nothing is divided by
// it.
QList<_DonutSlice> GeneralEmployeeReportScreen::_shareSlices(const QList<EmployeeSalesPoint> &points, double salesTotal, bool dark)
{
    const QList<QColor> palette{QColor(0x02, 0x77, 0xBF), QColor(0x6F, 0xD1, 0x95), QColor(0xF4, 0xA2, 0x61), QColor(0x89, 0x79, 0xFF),
                                QColor(0x3C, 0xC3, 0xDF), QColor(0xFF, 0x92, 0x8A), dark ? QColor(0xA2, 0xA9, 0xB4) : QColor(0x75, 0x75, 0x75)};
    QList<_DonutSlice> slices;
    if (!(salesTotal > 0) || points.isEmpty())
        return slices;
    double shown = 0;
    for (int i = 0; i < points.size(); ++i) {
        const EmployeeSalesPoint &p = points.at(i);
        // The colours repeat after seven points. The last one is also that of "Other", so it stays
        // distinct only while there are at most six points, the number shareChart() asks for.
        slices.append({p.name, p.netSales, p.netSales / salesTotal * 100, palette.at(i % 7)});
        shown += p.netSales;
    }
    const double rest = salesTotal - shown;
    // The threshold drops the tiny remainder that binary addition can leave, and also a negative
    // one, which arises when points outside the list pull the total below the sum shown.
    if (rest > 0.01)
        slices.append({tx(u"أخرى", u"Other", u"Diğer"), rest, rest / salesTotal * 100, palette.at(6)});
    return slices;
}

namespace {

// The sales axis is set after the shared party arguments are made, so its top and labels are the
// ones that hold. Both bar charts go through here and scale alike.
CustomBarChart::Args chartArgs(QList<BarChartGroupData> groups, const QStringList &names, double largest)
{
    CustomBarChart::Args a = partyBarChartArgs(std::move(groups), names);
    GeneralEmployeeReportScreen::_setSalesAxis(a, largest);
    return a;
}

} // namespace

CustomBarChart::Args GeneralEmployeeReportScreen::_netSalesChartArgs(const QList<EmployeeSalesPoint> &points)
{
    QList<BarChartGroupData> groups;
    QStringList names;
    double largest = 0;
    for (int i = 0; i < points.size(); ++i) {
        const EmployeeSalesPoint &p = points.at(i);
        // The index ties the group to its name in the other list, so both must grow together. An
        // employee whose returns exceed the sales keeps a place on the axis with a bar of zero
        // height.
        groups.append(BarChartGroupData{i, {BarChartRodData{std::max(0.0, p.netSales), kAccent, 14, 0}}});
        names.append(p.name);
        // Starting from zero, the largest value stays 0 when no point is positive, and the axis
        // falls back to its top of 10.
        largest = std::max(largest, p.netSales);
    }
    return chartArgs(groups, names, largest);
}

CustomBarChart::Args GeneralEmployeeReportScreen::_compareChartArgs(const QList<EmployeeComparePoint> &records)
{
    QList<BarChartGroupData> groups;
    QStringList names;
    double largest = 0;
    for (int i = 0; i < records.size(); ++i) {
        const EmployeeComparePoint &r = records.at(i);
        groups.append(BarChartGroupData{i,
                                        {BarChartRodData{std::max(0.0, r.netSalesA), kPeriod1, 9, 0},
                                         BarChartRodData{std::max(0.0, r.netSalesB), kPeriod2, 9, 0}}});
        names.append(r.employeeName);
        // Both periods share one axis, or their bars could not be compared. With 800 in the first
        // and 1200 in the second, the top is worked out from 1200 and becomes 1500.
        largest = std::max({largest, r.netSalesA, r.netSalesB});
    }
    return chartArgs(groups, names, largest);
}

// ---- the screen --------------------------------------------------------------------------------

GeneralEmployeeReportScreen::GeneralEmployeeReportScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GeneralEmployeeReportScreen"));
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    // The search field outlives every redraw, so that no key typed is lost to a reload.
    MyTextField::Args f;
    f.hint = [] { return tx(u"ابحث عن اسم الموظف", u"Search by employee name", u"Çalışan Adına Göre Ara"); };
    f.keyboardType = TextKeyboard::search;
    f.prefixIcon = QStringLiteral("search-normal");
    _searchController = new MyTextField(f, this);
    _searchController->setObjectName(QStringLiteral("employeeSearch"));
    _searchController->setClearButtonEnabled(true);
    _searchController->hide();
    Registry &registry = Registry::instance();
    // Registers the controller only when none is there yet, so a screen opened later uses the one
    // already registered.
    if (!registry.isControllerRegistered<GeneralEmployeeReportController>())
        registry.putRecreatable<GeneralEmployeeReportController>();
    _controller = &registry.controller<GeneralEmployeeReportController>();
    GeneralEmployeeReportController &c = *_controller;
    // Each section redraws when what it reads changes, once per turn.
    const auto on = [this](ObservableBase &o, std::initializer_list<CoalescedCall *> calls) {
        // The pointers are copied into a list because the array behind an initializer list ends
        // with the call, while the slot runs later. They point at members of this screen, and the
        // connection ends with it.
        const QList<CoalescedCall *> list(calls);
        connect(&o, &ObservableBase::changed, this, [list] {
            for (CoalescedCall *call : list)
                call->schedule();
        });
    };
    on(c.range, {&chipsLater_, &figuresLater_, &profitLater_});
    on(c.compareRange, {&chipsLater_, &figuresLater_});
    on(c.isLoading, {&figuresLater_, &listLater_});
    on(c.allEmployees, {&figuresLater_});
    on(c.compareSalesById, {&figuresLater_});
    on(c.salesTotal, {&figuresLater_});
    on(c.salesTotalB, {&figuresLater_});
    on(c.employees, {&listLater_});
    on(c.error, {&listLater_});
    on(c.profitBreakdown, {&profitLater_});
    on(c.isProfitLoading, {&profitLater_});
    // The clear button also arrives here as an empty text, so both ways of emptying the field end
    // the search through clearSearch().
    connect(_searchController, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!_controller)
            return;
        if (text.isEmpty())
            _controller->clearSearch();
        else
            _controller->onSearchChanged(text);
    });
    startOperatorScopedGates(this);
    // Fills the page from whatever the controller already holds; later changes come through the
    // connections above, which is why they are made first.
    rebuild();
}

GeneralEmployeeReportScreen::~GeneralEmployeeReportScreen()
{
    // Stopped in the destructor body, while the members that readRoleGates() writes are still
    // alive.
    stopOperatorScopedGates();
}

void GeneralEmployeeReportScreen::readRoleGates()
{
    // Reads both rights and acts only on a difference, so repeated calls cost no rebuild. A
    // controller without a canView callback counts as having no right to the report.
    const bool exportable = Parts::canExportReports();
    // The controller's right to the employees report, read again for each operator.
    const bool viewable = _controller && _controller->canView && _controller->canView();
    if (exportable == _canExport && viewable == canView_)
        return;
    // Worked out before canView_ is overwritten, since it needs the old value. Data is loaded
    // again only when the right is newly granted to a screen that already has a page.
    const bool reload = viewable && !canView_ && page_;
    _canExport = exportable;
    canView_ = viewable;
    rebuildLater_.schedule();
    // No result is awaited: the sections redraw from the observables that the load changes.
    if (reload && _controller)
        QCoro::connect(_controller->loadAll(), _controller.data(), [] {});
}

// The header is redrawn at once to show the new choice; the list is only scheduled, and makes its
// cards again because the columns no longer match those they were made for.
void GeneralEmployeeReportScreen::setSelectedColumns(const QStringList &columns)
{
    _selectedColumns = columns;
    rebuildHeader();
    listLater_.schedule();
}

void GeneralEmployeeReportScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A plain resize leaves the page to its layouts; only crossing between the desktop and the
    // narrow form needs new widgets. Before the first build there is no form to compare with.
    if (builtDesktop_ && *builtDesktop_ != ReportPageFrame::desktopWindow())
        rebuildLater_.schedule();
}

void GeneralEmployeeReportScreen::changeEvent(QEvent *event)
{
    // Texts are fixed when the widgets are made, so a new language needs new widgets.
    if (event->type() == QEvent::LanguageChange)
        rebuildLater_.schedule();
    QWidget::changeEvent(event);
}

void GeneralEmployeeReportScreen::rebuild()
{
    // Remembered because hiding the field and moving it to another parent takes the focus away,
    // and the user may be typing while the page is replaced.
    const bool focused = _searchController->hasFocus();
    // The field sits inside the old page and would be deleted with it, so it moves back to the
    // screen before the page is dropped.
    _searchController->setParent(this);
    _searchController->hide();
    // These widgets belong to the page about to go. Cleared pointers make a redraw that is still
    // scheduled return early, and a null grid forces new cards in the current language and layout.
    chips_ = figures_ = profit_ = header_ = list_ = nullptr;
    cardsGrid_ = nullptr;
    if (page_)
        page_->deleteLater();
    page_ = nullptr;
    const bool desktop = ReportPageFrame::desktopWindow();
    builtDesktop_ = desktop;
    // Without the right, the sections stay null and the search field stays hidden on the screen
    // itself.
    if (!canView_ || !_controller) {
        page_ = reportNoPermissionState(this);
        root_->addWidget(page_);
        return;
    }
    ReportPageFrame::Args f;
    f.title = reportTitle(activeLanguage());
    f.section = f.title;
    f.desktop = desktop;
    f.spacing = 16;
    auto *frame = new ReportPageFrame(f, this);
    QVBoxLayout *body = frame->body();
    _searchController->setParent(frame);
    _searchController->show();
    body->addWidget(_searchController);
    chips_ = sectionBox(frame, QStringLiteral("employeeChips"));
    figures_ = sectionBox(frame, QStringLiteral("employeeFigures"));
    profit_ = sectionBox(frame, QStringLiteral("employeeProfit"));
    header_ = sectionBox(frame, QStringLiteral("employeeReportHeader"));
    list_ = sectionBox(frame, QStringLiteral("employeeList"));
    for (QWidget *box : {chips_, figures_, profit_, header_, list_})
        body->addWidget(box);
    body->addStretch(1);
    page_ = frame;
    root_->addWidget(frame);
    // The boxes must already exist, as each of these functions fills its own and returns when it
    // is null.
    rebuildChips();
    rebuildFigures();
    rebuildProfit();
    rebuildHeader();
    rebuildList();
    if (focused)
        _searchController->setFocus();
}

void GeneralEmployeeReportScreen::rebuildChips()
{
    if (!chips_ || !_controller)
        return;
    // The callbacks may run after the screen has gone, so they hold a guarded pointer and test it
    // before use. The controller is the context of the preset call and the screen that of the
    // dialog.
    QPointer<GeneralEmployeeReportScreen> self(this);
    const EmployeeDateRange range = _controller->range.get();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const std::function<void(QString)> onPreset = [self](QString key) {
        if (self && self->_controller)
            QCoro::connect(self->_controller->applyPreset(key), self->_controller.data(), [] {});
    };
    const std::function<void()> openDialog = [self] {
        if (self)
            QCoro::connect(filterFrom(self), self.data(), [] {});
    };
    column->addWidget(Parts::presetChips(range.key, onPreset, openDialog, box, QStringLiteral("employeeChip_")));
    // A preset is named by its own chip; only a custom range needs its days written out.
    if (range.key == QLatin1String("custom")) {
        auto *days = new QLabel(rangeLine(range), box);
        days->setObjectName(QStringLiteral("employeeRangeLine"));
        column->addWidget(days);
    }
    refill(chips_, box);
}

// Comparing two periods gives a grid with both totals and both top performers; otherwise three
// cards stand side by side. The number of active employees is a single text in either form.
QWidget *GeneralEmployeeReportScreen::figuresStrip(QWidget *parent)
{
    const AppLanguage l = activeLanguage();
    GeneralEmployeeReportController &c = *_controller;
    const QString totalLabel = T(l, u"إجمالي صافي المبيعات", u"Total Net Sales", u"Toplam Net Satış");
    const QString topLabel = T(l, u"أعلى موظف مبيعاً", u"Top Performer", u"En İyi Performans");
    const QString activeLabel = T(l, u"الموظفون النشطون", u"Active Employees", u"Aktif Çalışanlar");
    if (c.compareMode()) {
        QList<PeriodComparisonItem> items{
            PeriodComparisonItem::fromValues(money, QStringLiteral("dollar-circle"), true, totalLabel, c.salesTotalB.get(), c.salesTotal.get()),
            PeriodComparisonItem::fromText(QStringLiteral("people"), topLabel, _topPerformerText(c.topPerformer()),
                                           _topPerformerText(c.topPerformerB())),
            PeriodComparisonItem::fromText(QStringLiteral("user"), activeLabel, QString::number(c.activeCount()))};
        auto *grid = new PeriodComparisonGrid(items, true, parent);
        grid->setObjectName(QStringLiteral("employeeCompareFigures"));
        return grid;
    }
    auto *strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("employeeFiguresStrip"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    const QList<QPair<QString, QString>> figures{
        {totalLabel, money(c.salesTotal.get())}, {topLabel, _topPerformerText(c.topPerformer())}, {activeLabel, QString::number(c.activeCount())}};
    for (int i = 0; i < figures.size(); ++i) {
        auto *card = new QWidget(strip);
        card->setObjectName(QStringLiteral("employeeFigure"));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("#employeeFigure { border: 1px solid #E4E7EC; border-radius: 12px; }"));
        auto *column = new QVBoxLayout(card);
        auto *label = new QLabel(figures.at(i).first, card);
        label->setStyleSheet(QStringLiteral("color: #667085;"));
        column->addWidget(label);
        auto *value = new QLabel(card);
        value->setObjectName(QStringLiteral("employeeFigureValue"));
        value->setTextFormat(Qt::PlainText);
        value->setText(figures.at(i).second);
        value->setWordWrap(true);
        QFont bold = value->font();
        bold.setBold(true);
        bold.setPixelSize(18);
        value->setFont(bold);
        // Only the first card, the net sales total, is set in the accent colour.
        if (i == 0)
            value->setStyleSheet(QStringLiteral("color: #0277BF;"));
        column->addWidget(value);
        row->addWidget(card, 1);
    }
    return strip;
}

// A comparison draws two bars per employee and a footer with both totals; a single period draws up
// to eight points, as asked of chartPoints(). An empty result shows a message in the same card, so
// the page keeps its shape.
QWidget *GeneralEmployeeReportScreen::netSalesChart(QWidget *parent)
{
    const AppLanguage l = activeLanguage();
    GeneralEmployeeReportController &c = *_controller;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    if (c.compareMode()) {
        const QList<EmployeeComparePoint> records = c.comparePoints();
        if (records.isEmpty()) {
            column->addWidget(centred(noItemsText(l), content, QStringLiteral("employeeNetSalesEmpty"), 100));
        } else {
            auto *chart = new CustomBarChart(_compareChartArgs(records), content);
            chart->setObjectName(QStringLiteral("employeeNetSalesChart"));
            column->addWidget(chart);
        }
        const EmployeeDateRange a = c.range.get();
        const std::optional<EmployeeDateRange> b = c.compareRange.get();
        // The footer is added even when there are no bars, so the totals and the dates of both
        // periods remain readable. A second range that is not set is passed on as two empty dates.
        auto *footer = new PeriodCompareFooter(c.salesTotal.get(), c.salesTotalB.get(), formatPeriodRange(a.start.date(), a.end.date()),
                                               b ? formatPeriodRange(b->start.date(), b->end.date()) : formatPeriodRange(std::nullopt, std::nullopt),
                                               money, kPeriod1, kPeriod2, content);
        footer->setObjectName(QStringLiteral("employeeCompareFooter"));
        column->addWidget(footer);
    } else {
        const QList<EmployeeSalesPoint> points = c.chartPoints(8);
        if (points.isEmpty()) {
            column->addWidget(centred(noItemsText(l), content, QStringLiteral("employeeNetSalesEmpty"), 100));
        } else {
            auto *chart = new CustomBarChart(_netSalesChartArgs(points), content);
            chart->setObjectName(QStringLiteral("employeeNetSalesChart"));
            column->addWidget(chart);
        }
    }
    return chartCard(T(l, u"صافي مبيعات الموظف", u"Employee Net Sales", u"Çalışan Net Satışı"), content, parent,
                     QStringLiteral("employeeNetSalesCard"));
}

QWidget *GeneralEmployeeReportScreen::shareChart(QWidget *parent)
{
    const AppLanguage l = activeLanguage();
    GeneralEmployeeReportController &c = *_controller;
    QString title = T(l, u"حصة المبيعات", u"Sales Share", u"Satış Payı");
    // The donut shows one period only, so during a comparison the title says which one.
    if (c.compareMode())
        title += QStringLiteral(" · ") + T(l, u"الفترة الأولى", u"Period 1", u"1. Dönem");
    const QList<_DonutSlice> slices = _shareSlices(c.chartPoints(6), c.salesTotal.get(), isDarkMode());
    QWidget *content = nullptr;
    if (slices.isEmpty()) {
        // Either content is made without a parent; chartCard() adopts it.
        content = centred(noItemsText(l), nullptr, QStringLiteral("employeeShareEmpty"), 100);
    } else {
        content = new QWidget;
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        row->addWidget(new DonutChart(slices, content));
        row->addWidget(shareLegend(slices, content), 1);
    }
    return chartCard(title, content, parent, QStringLiteral("employeeShareCard"));
}

void GeneralEmployeeReportScreen::rebuildFigures()
{
    if (!figures_ || !_controller)
        return;
    GeneralEmployeeReportController &c = *_controller;
    // The busy box appears only when there are no rows to show. While rows from an earlier load
    // are held, a reload leaves their figures in view until the new values arrive.
    if (c.isLoading.get() && c.employees.get().isEmpty()) {
        refill(figures_, loadingBox(nullptr, QStringLiteral("employeeFiguresLoading"), 120));
        return;
    }
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(figuresStrip(box));
    column->addWidget(netSalesChart(box));
    column->addWidget(shareChart(box));
    refill(figures_, box);
}

void GeneralEmployeeReportScreen::rebuildProfit()
{
    if (!profit_ || !_controller)
        return;
    GeneralEmployeeReportController &c = *_controller;
    const GeneralEmployeeReportController::Bundle bundle = c.profitBreakdown.get();
    // Three states: a breakdown is shown even while a newer one loads, a first load shows a small
    // bar with its caption, and with neither the section is emptied and takes no content.
    if (!bundle) {
        if (!c.isProfitLoading.get()) {
            refill(profit_, nullptr);
            return;
        }
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("employeeProfitLoading"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *bar = new QProgressBar(row);
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedSize(60, 4);
        layout->addWidget(bar);
        auto *label = new QLabel(tx(u"الربح حسب الموظف", u"Profit by employee", u"Çalışana göre kâr"), row);
        label->setStyleSheet(QStringLiteral("color: #98A2B3;"));
        layout->addWidget(label);
        layout->addStretch(1);
        refill(profit_, row);
        return;
    }
    const EmployeeDateRange range = c.range.get();
    // An all-time range has no useful first and last day to print, so it is named in words.
    const QString periodLabel = range.isAllTime() ? tx(u"كل الفترات", u"All time", u"Tüm zamanlar") : rangeLine(range);
    auto *section = new EmployeeProfitSection(*bundle, periodLabel, 8);
    section->setObjectName(QStringLiteral("employeeProfitSection"));
    refill(profit_, section);
}

void GeneralEmployeeReportScreen::rebuildHeader()
{
    if (!header_ || !_controller)
        return;
    const AppLanguage l = activeLanguage();
    QPointer<GeneralEmployeeReportScreen> self(this);
    CustomReportHeader::Args h;
    h.title = reportTitle(l);
    h.columns = _tableColumns(l);
    h.selectedColumns = _selectedColumns;
    h.onColumnsChanged = [self](const QStringList &chosen) {
        // Queued because setSelectedColumns() replaces the header, and the header is still inside
        // this callback. If the screen goes before the queued call runs, the call is dropped.
        if (self)
            QMetaObject::invokeMethod(self, [self, chosen] { if (self) self->setSelectedColumns(chosen); }, Qt::QueuedConnection);
    };
    h.onExport = [self](QString kind) { return exportFrom(self, kind); };
    // The right is copied into the header when it is made, so a changed right reaches the button
    // through the rebuild that readRoleGates() schedules.
    h.showExport = _canExport;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *header = new CustomReportHeader(h, box);
    header->setObjectName(QStringLiteral("employeeReportHeaderCard"));
    column->addWidget(header);
    column->addWidget(reportFigureNote(_invoicesNote(l), QStringLiteral("employeeInvoicesNote"), box));
    refill(header_, box);
}

// Explains why an employee's invoice count can be higher than in the sales movement report: with
// 10 sales and 2 returns it is 12 here and 10 there.
QString GeneralEmployeeReportScreen::_invoicesNote(AppLanguage l)
{
    return T(l, u"إجمالي الفواتير يعدّ فواتير البيع والمرتجع التي سجّلها كل موظف؛ تقرير حركة المبيعات يعدّ فواتير البيع فقط.",
             u"Total Invoices counts the sale and the return invoices each employee recorded; the sales movement report counts "
             u"sale invoices only.",
             u"Toplam Fatura, her çalışanın kaydettiği satış ve iade faturalarını sayar; satış hareketi raporu yalnızca satış "
             u"faturalarını sayar.");
}

// Shows one of four things, tested in this order: a busy box, the error text, the cards, or the
// line for no matches. The order matters, because an error or rows from an earlier load may still
// be held while a new one runs.
void GeneralEmployeeReportScreen::rebuildList()
{
    if (!list_ || !_controller)
        return;
    GeneralEmployeeReportController &c = *_controller;
    if (c.isLoading.get()) {
        // refill() drops the box that holds the grid, so the pointer is cleared with it; the next
        // run with rows then makes a new grid and does not touch the dropped one.
        cardsGrid_ = nullptr;
        refill(list_, loadingBox(nullptr, QStringLiteral("employeeListLoading"), 420));
        return;
    }
    if (!c.error.get().isEmpty()) {
        cardsGrid_ = nullptr;
        refill(list_, centred(c.error.get(), nullptr, QStringLiteral("employeeListError"), 220, QStringLiteral("#EF4444")));
        return;
    }
    const QList<GeneralEmployeeReportModel> &shown = c.employees.get();
    // The cards are made once per set of rows and columns; a search only places the matching ones,
    // and one that matches none hides them behind the empty line (they are not made again after it).
    const QList<GeneralEmployeeReportModel> &all = c.allEmployees.get();
    // Any difference in the rows or the columns makes all cards again. The copies kept in
    // cardsFor_ and cardsColumns_ are what the next run compares with, so they must be stored
    // together with the grid.
    if (!cardsGrid_ || cardsFor_ != all || cardsColumns_ != _selectedColumns) {
        const AppLanguage l = activeLanguage();
        const QStringList columns = _tableColumns(l);
        const QStringList visible = ReportColumnUtils::resolveSelectedColumns(columns, _selectedColumns);
        QPointer<GeneralEmployeeReportScreen> self(this);
        const std::function<void(const GeneralEmployeeReportModel &)> onTap = [self](const GeneralEmployeeReportModel &row) {
            if (self)
                self->_showEmployeeDetailsSheet(row);
        };
        QList<EmployeeCardGrid::Card> cards;
        cards.reserve(all.size());
        for (const GeneralEmployeeReportModel &row : all) {
            // The head of the card carries the name and the ID number, or the employee id when
            // there is no ID number.
            EmployeeCardGrid::Card card{row, row.displayName(), row.idNumber.isEmpty() ? row.employeeId : row.idNumber, {}};
            for (const QPair<QString, QString> &line : _employeeRows(l, row))
                if (line.first != columns.at(0) && line.first != columns.at(1) && visible.contains(line.first))
                    card.lines.append(line);
            cards.append(std::move(card));
        }
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        auto *grid = new EmployeeCardGrid(onTap, box);
        grid->setCards(std::move(cards));
        column->addWidget(grid);
        refill(list_, box);
        cardsGrid_ = grid;
        // The old empty line sat in the box that was just replaced, so it must be forgotten too
        // and made anew when needed.
        cardsEmpty_ = nullptr;
        cardsFor_ = all;
        cardsColumns_ = _selectedColumns;
    }
    if (shown.isEmpty()) {
        cardsGrid_->hide();
        if (!cardsEmpty_) {
            cardsEmpty_ = centred(QStringLiteral("No employees found for this search."), cardsGrid_->parentWidget(),
                                  QStringLiteral("employeeListEmpty"), 120);
            // Added beside the grid in the same box, so it is dropped together with the cards. It
            // is made at the first empty result and afterwards only shown or hidden.
            cardsGrid_->parentWidget()->layout()->addWidget(cardsEmpty_);
        }
        cardsEmpty_->show();
        return;
    }
    // The shown rows keep the order of all rows: walk both once.
    QList<int> matching;
    matching.reserve(shown.size());
    for (int i = 0, k = 0; i < all.size() && k < shown.size(); ++i)
        if (shown.at(k) == all.at(i)) {
            matching.append(i);
            ++k;
        }
    // Two cards per row on a desktop window, one on a narrow one, by the form the page was built
    // in and not by the present width.
    const int perRow = builtDesktop_.value_or(true) ? 2 : 1;
    // A keystroke that keeps the same employees leaves the cards where they are.
    if (matching != cardsGrid_->placed() || perRow != cardsGrid_->perRow())
        cardsGrid_->place(std::move(matching), perRow);
    if (cardsEmpty_)
        cardsEmpty_->hide();
    cardsGrid_->show();
}

QCoro::Task<void> GeneralEmployeeReportScreen::_openFilterDialog()
{
    if (!_controller)
        co_return;
    // The screen may close while the dialog is open, so it is passed as a guarded pointer and
    // nothing after the await touches a member.
    co_await openPartyPeriodDialogOf(QPointer<QWidget>(this), _controller, _controller->range.get(), _controller->compareRange.get());
}

QCoro::Task<void> GeneralEmployeeReportScreen::_handleExport(QString kind)
{
    if (!_controller)
        co_return;
    const AppLanguage l = activeLanguage();
    // Exports the rows left by the search, not all of them, with the chosen columns. The table is
    // complete before the await, so a later change of search or columns does not alter an export
    // already under way.
    const QPair<QStringList, QList<QStringList>> table = _exportTable(l, _controller->employees.get(), _selectedColumns);
    co_await Parts::runExport(QPointer<QWidget>(this), kind, QStringLiteral("general_employee_report"), table.first, table.second,
                              table.first, reportTitle(l));
}

void GeneralEmployeeReportScreen::_showEmployeeDetailsSheet(const GeneralEmployeeReportModel &model)
{
    if (!_controller)
        return;
    EmployeeDetailsSheet::show(this, model, *_controller);
}
