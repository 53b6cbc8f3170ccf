/*
 * Shows one employee's stored permission keys as switches, lets them be changed and writes them
 * back as a JSON array. The map of key to on/off is the single source of truth: clicks and loading
 * change the map, and render() then copies it to the widgets. The constructor fills the item lists
 * and the map, builds the widgets, and starts a detached load that first asks whether the students
 * switch applies and then reads the stored keys. Saving collects the keys that are on, asks for
 * confirmation, and hands the JSON to the employees service with the organizations the acting user
 * manages.
 */
#include "views/employees/screens/employee_permissions_screen.h"

#include "bindings/registry.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/theme_manager.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/modal_layer.h"
#include "models/employees/employee_model.h"
#include "services/auth/auth_service.h"
#include "services/employees/employees_service.h"
#include "services/terminal/terminal_operator_state.h"
#include "views/employees/widgets/employee_form_parts.h"
#include "views/employees/widgets/toggle_btn.h"

#include <nlohmann/json.hpp>

#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// This key has a switch of its own but is tied to the report areas: _onToggle() keeps the two in
// step, and _collect() writes it from the state of the areas, not from its own switch.
const QString kReports = QStringLiteral("reports");
const QString kStudents = QStringLiteral("students");
// The trailing underscore matters: "reports_sales" matches the prefix, while the umbrella key
// "reports" does not and so is not taken for one of its own areas.
const QString kAreaPrefix = QStringLiteral("reports_");

// Gives null when there is no registry or the type was not registered, so each caller tests the
// pointer and skips its work instead of failing.
template <typename T>
T *fromRegistry()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<T>())
        return nullptr;
    return &Registry::instance().get<T>();
}

// Reads the theme at the moment of the call. build() uses it once for the dialog title, so that
// title keeps the colour it was built with.
QColor primaryColor()
{
    return (isDarkMode() ? ThemeManager::getDarkThemeData() : ThemeManager::getThemeData()).primary;
}

bool isReportArea(const QString &key) { return key.startsWith(kAreaPrefix); }

// A grid of switches that takes the width it is given: 4 columns from 1000, 3 from 640, else 2;
// cells 66 high with 12 between rows and columns. Hidden cells take no place.
class PermissionGrid : public QWidget {
public:
    // The grid's own margins are zero because the surrounding column already sets the outer
    // spacing.
    explicit PermissionGrid(QWidget *parent) : QWidget(parent), grid_(new QGridLayout(this))
    {
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setHorizontalSpacing(12);
        grid_->setVerticalSpacing(12);
    }
    // Lays all cells out again after each addition, so the cells may be added in any number and
    // keep the order in which they were added.
    void addCell(QWidget *cell)
    {
        cell->setFixedHeight(66);
        cells_ << cell;
        arrange();
    }
    // Takes every cell out of the layout and places the ones in use again from the first position,
    // so a cell that was hidden leaves no gap. Call it after changing the visibility of a cell,
    // since nothing in this class watches for that.
    void arrange()
    {
        const int w = width();
        const int columns = w >= 1000 ? 4 : w >= 640 ? 3 : 2;
        for (QWidget *cell : cells_)
            grid_->removeWidget(cell);
        // Counts placed cells rather than list positions. With 3 columns the fifth placed cell has
        // at = 4, which gives row 4 / 3 = 1 and column 4 % 3 = 1.
        int at = 0;
        for (QWidget *cell : cells_) {
            // A child widget that has not been shown yet also reports isHidden(). The second
            // attribute is set once show or hide was called on the widget itself, so cells still
            // waiting for their first show get their place and deliberately hidden ones do not.
            if (cell->isHidden() && cell->testAttribute(Qt::WA_WState_ExplicitShowHide))
                continue;
            grid_->addWidget(cell, at / columns, at % columns);
            ++at;
        }
        // Runs over 4 columns, the largest count, to clear stretch left from a wider layout. Going
        // from 4 columns to 2, columns 2 and 3 drop to stretch 0 and the first two share the
        // width.
        for (int c = 0; c < 4; ++c)
            grid_->setColumnStretch(c, c < columns ? 1 : 0);
        columns_ = columns;
    }

protected:
    // Rearranges when the width crosses a breakpoint, not on each pixel: 1100 to 1050 stays at 4
    // columns and does nothing, while 1000 to 999 goes to 3. The thresholds here must match those
    // in arrange(), or columns_ would keep differing and each resize would lay out again.
    void resizeEvent(QResizeEvent *event) override
    {
        const int w = event->size().width();
        const int columns = w >= 1000 ? 4 : w >= 640 ? 3 : 2;
        if (columns != columns_)
            arrange();
        QWidget::resizeEvent(event);
    }

private:
    QGridLayout *grid_;
    QList<QWidget *> cells_;
    // Zero equals none of the real column counts, so a resize that comes before the first cell
    // also runs arrange().
    int columns_ = 0;
};

QString somethingWentWrong() { return tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti"); }

} // namespace

// The keys are the texts that get stored, so renaming one here turns the old stored key into a
// kept, unoffered one. List order sets both the place on screen and the order in the saved array.
// Labels are resolved in the language in force at the call.
QList<EmployeePermissionsScreen::ToggleItem> EmployeePermissionsScreen::_buildItems()
{
    return {
        {QStringLiteral("pos"), tx(u"نقطة البيع", u"Point of Sale", u"Satış Noktası")},
        {QStringLiteral("payment"), tx(u"الدفع", u"Payment", u"Ödeme")},
        {QStringLiteral("purchasing_items"), tx(u"شراء الأصناف", u"Item Purchase", u"Ürün Satın Alma")},
        {QStringLiteral("customers"), tx(u"الزبائن", u"Customers", u"Müşteriler")},
        {QStringLiteral("suppliers"), tx(u"الموردين", u"Suppliers", u"Tedarikçiler")},
        {QStringLiteral("items"), tx(u"الأصناف", u"Items", u"Ürünler")},
        {QStringLiteral("employees"), tx(u"الموظفين", u"Employees", u"Çalışanlar")},
        {kStudents, tx(u"طلبات الطلاب", u"Student requests", u"Öğrenci talepleri")},
        {QStringLiteral("expenses"), tx(u"المصروفات", u"Expenses", u"Giderler")},
        {QStringLiteral("inventory"), tx(u"الجرد", u"Inventory", u"Envanter")},
        {kReports, tx(u"التقارير", u"Reports", u"Raporlar")},
        {QStringLiteral("financial"), tx(u"القسم المالي", u"Financial Department", u"Finans Departmanı")},
        {QStringLiteral("purchase_orders"), tx(u"طلبية شراء", u"Purchase Order", u"Satın Alma Siparişi")},
        {QStringLiteral("attach_licensed_supplier"), tx(u"الموردون المرخّصون", u"Licensed Suppliers", u"Lisansli Tedarikciler")},
        {QStringLiteral("cashbox_variance"), tx(u"فائض / عجز الصندوق", u"Cashbox Variance (Over/Short)", u"Kasa Fazla/Eksik")},
        {QStringLiteral("chain_transfer_send"),
         tx(u"إرسال بضاعة إلى فرع آخر", u"Send goods to another branch", u"Başka bir şubeye mal gönder")},
        {QStringLiteral("chain_transfer_accept"),
         tx(u"استلام بضاعة من فرع آخر", u"Receive goods from another branch", u"Başka bir şubeden mal teslim al")},
        {QStringLiteral("cost_price_correct"), tx(u"تصحيح تكلفة الإيصالات", u"Correct recorded cost", u"Kayıtlı maliyeti düzelt")},
        {QStringLiteral("invoice_backdate"),
         tx(u"تأريخ فاتورة البيع بيوم سابق", u"Backdate a sale invoice", u"Satış faturasını geçmiş tarihe kaydet")},
        {QStringLiteral("payment_backdate"),
         tx(u"تأريخ دفعة المورد / الزبون بيوم سابق", u"Backdate a supplier / customer payment",
            u"Tedarikçi / müşteri ödemesini geçmiş tarihe kaydet")},
        {QStringLiteral("item_reports_export"),
         tx(u"طباعة وتصدير التقارير", u"Print & export reports", u"Raporları yazdır ve dışa aktar")},
        {QStringLiteral("view_all_pharmacy_figures"),
         tx(u"عرض كل أرقام الصيدلية (تقرير اليوم وسجل الفواتير)", u"View all pharmacy figures (daily report & invoice history)",
            u"Tüm eczane rakamlarını gör (günlük rapor ve fatura geçmişi)")},
    };
}

// Each key here has to start with the area prefix, because _onToggle() and _collect() recognise an
// area by that prefix and not by membership in this list.
QList<EmployeePermissionsScreen::ToggleItem> EmployeePermissionsScreen::_buildReportItems()
{
    return {
        {QStringLiteral("reports_items"), tx(u"تقارير الأصناف", u"Items Reports", u"Ürün Raporları")},
        {QStringLiteral("reports_suppliers"), tx(u"تقارير الموردين", u"Suppliers Reports", u"Tedarikçi Raporları")},
        {QStringLiteral("reports_customers"), tx(u"تقارير الزبائن", u"Customers Reports", u"Müşteri Raporları")},
        {QStringLiteral("reports_expenses"), tx(u"تقارير المصروفات", u"Expenses Reports", u"Gider Raporları")},
        {QStringLiteral("reports_employees"), tx(u"تقارير الموظفين", u"Employees Reports", u"Çalışan Raporları")},
        {QStringLiteral("reports_sales"), tx(u"المبيعات", u"Sales", u"Satışlar")},
        {QStringLiteral("reports_inventory"), tx(u"كشف الجرد", u"Inventory Report", u"Envanter Raporu")},
        {QStringLiteral("reports_profitability"), tx(u"تقارير الربحية", u"Profitability Reports", u"Kârlılık Raporları")},
    };
}

// These are kept apart from the other lists since switching one on removes something. That is why
// _bulkItems() leaves them out and grantedCount() does not count them.
QList<EmployeePermissionsScreen::ToggleItem> EmployeePermissionsScreen::_buildRestrictionItems()
{
    return {{QStringLiteral("hide_cost_prices"),
             tx(u"إخفاء أسعار التكلفة والربحية", u"Hide cost prices & profit", u"Maliyet fiyatları ve kârı gizle")}};
}

// Uses the employee model's own parser, and turns its "no list" result into an empty list so that
// the caller has one case to handle.
QStringList EmployeePermissionsScreen::_parsePermissions(const QVariant &value)
{
    return EmployeeModel::_parsePermissions(value).value_or(QStringList());
}

// The order of the steps matters: build() reads the item lists and the map, and retranslate() and
// render() use the widgets build() makes. The screen starts in its loading state, so the spinner
// shows until the detached load has finished.
EmployeePermissionsScreen::EmployeePermissionsScreen(QString employeeId, QString displayName, bool inDialog, QWidget *parent)
    : QWidget(parent), employeeId_(std::move(employeeId)), displayName_(std::move(displayName)), inDialog_(inDialog)
{
    setObjectName(QStringLiteral("employee_permissions_screen"));
    // The switch labels keep the language of this moment for the life of the screen.
    items_ = _buildItems();
    reportItems_ = _buildReportItems();
    restrictionItems_ = _buildRestrictionItems();
    // Every offered key gets an entry set to off. Besides the starting value, this makes
    // switches_.contains() the test for "offered by this screen", which _loadPermissions() uses to
    // sort out the keys to keep.
    for (const QList<ToggleItem> *list : {&items_, &reportItems_, &restrictionItems_})
        for (const ToggleItem &item : *list) {
            order_ << item.key;
            switches_.insert(item.key, false);
        }
    build();
    retranslate();
    render();
    startDetached(_loadPermissions(), this);
}

// Takes the form factor at the time of opening. The last constructor argument picks the matching
// chrome: true gives the dialog a close control, false gives the page a back arrow.
void EmployeePermissionsScreen::open(QWidget *context, QString employeeId, QString displayName)
{
    if (Responsive::isDesktop(context)) {
        auto *screen = new EmployeePermissionsScreen(std::move(employeeId), std::move(displayName), true);
        EmployeeForm::showAlertDetached(context, screen, 0.5);
        return;
    }
    AppNavigator::push(QStringLiteral("employee_permissions_screen"),
                       new EmployeePermissionsScreen(std::move(employeeId), std::move(displayName), false));
}

// Runs once, from the constructor. The widgets it makes are used without null checks by
// retranslate() and render(), so a widget added to those must be created here. Texts that depend
// on language or state are left blank and filled in there.
void EmployeePermissionsScreen::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(inDialog_ ? 0 : 16, 0, inDialog_ ? 0 : 16, 12);
    column->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    if (!inDialog_) {
        auto *back = new QToolButton(this);
        back->setObjectName(QStringLiteral("permissions_back"));
        // The arrow points to where the reading direction begins: right in a right-to-left layout,
        // left otherwise. It is chosen at build time and is not updated by retranslate().
        back->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
        back->setAutoRaise(true);
        connect(back, &QToolButton::clicked, this, [] { AppNavigator::pop(); });
        titleRow->addWidget(back);
    }
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("permissions_title"));
    title_->setWordWrap(true);
    QFont f = title_->font();
    f.setPixelSize(20);
    if (inDialog_) {
        f.setWeight(QFont::Bold);
        QPalette p = title_->palette();
        p.setColor(QPalette::WindowText, primaryColor());
        title_->setPalette(p);
    }
    title_->setFont(f);
    titleRow->addWidget(title_, 1);
    if (inDialog_) {
        QWidget *close = AppSheet::closeButton(QString(), this);
        close->setObjectName(QStringLiteral("permissions_close"));
        titleRow->addWidget(close);
    }
    column->addLayout(titleRow);

    loadingView_ = new CustomLoadingWidget(36, QColor(), this);
    loadingView_->setObjectName(QStringLiteral("permissions_loading"));
    column->addWidget(loadingView_, 0, Qt::AlignHCenter);

    // All that can be edited sits in this one container, so render() can swap it for the spinner
    // with a single visibility change.
    content_ = new QWidget(this);
    auto *body = new QVBoxLayout(content_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    toggleAll_ = new QPushButton(content_);
    toggleAll_->setObjectName(QStringLiteral("permissions_toggle_all"));
    toggleAll_->setFlat(true);
    connect(toggleAll_, &QPushButton::clicked, this, [this] { _toggleAll(); });
    body->addWidget(toggleAll_, 0, Qt::AlignTrailing);
    body->addWidget(grid(items_, content_));
    reportHeading_ = new QLabel(content_);
    QFont heading = reportHeading_->font();
    heading.setPixelSize(16);
    heading.setWeight(QFont::DemiBold);
    reportHeading_->setFont(heading);
    body->addWidget(reportHeading_);
    body->addWidget(grid(reportItems_, content_));
    body->addWidget(_buildRestrictionsSection(content_));

    save_ = new QPushButton(content_);
    save_->setObjectName(QStringLiteral("permissions_save"));
    save_->setMinimumHeight(44);
    // A layout inside the button centres the spinner over it. render() blanks the button's text
    // while saving, so the two are not drawn on top of each other.
    auto *saveRow = new QHBoxLayout(save_);
    saveRow->setContentsMargins(0, 0, 0, 0);
    saveSpinner_ = new CustomLoadingWidget(20, QColor(Qt::white), save_);
    saveSpinner_->setFixedSize(20, 20);
    saveRow->addWidget(saveSpinner_, 0, Qt::AlignCenter);
    connect(save_, &QPushButton::clicked, this, [this] { startDetached(_save(), this); });
    body->addWidget(save_);
    column->addWidget(content_);
    column->addStretch();
}

// Makes one cell per item and records its switch under the key in toggles_, which is how render()
// later finds the widgets. A group of switches built without this method would not follow the map.
QWidget *EmployeePermissionsScreen::grid(const QList<ToggleItem> &items, QWidget *parent)
{
    auto *g = new PermissionGrid(parent);
    for (const ToggleItem &item : items) {
        // Copied so that the click callback can own it; the callback outlives this loop and the
        // list reference.
        const QString key = item.key;
        auto *cell = new CustomToggleText(item.label, isOn(key), [this, key] { _onToggle(key); }, g);
        cell->toggle()->setObjectName(QStringLiteral("permission_") + key);
        toggles_.insert(key, cell->toggle());
        // Remembered because this is the one cell that render() hides or shows, depending on the
        // organization's students flag.
        if (key == kStudents)
            studentsCell_ = cell;
        g->addCell(cell);
    }
    return g;
}

// The note and the red frame set these switches apart, as they take rights away. The switches
// themselves come from the same grid() as the others and obey the same map.
QWidget *EmployeePermissionsScreen::_buildRestrictionsSection(QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("permissions_restrictions"));
    // The rule selects by object name, so the border and background stay on this box. Without the
    // selector they would pass to the labels and switches inside it.
    box->setStyleSheet(QStringLiteral("#permissions_restrictions{background: rgba(239,68,68,15); border: 1px solid "
                                      "rgba(239,68,68,89); border-radius: 12px;}"));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(12, 12, 12, 12);
    restrictionsHeading_ = new QLabel(box);
    QFont f = restrictionsHeading_->font();
    f.setPixelSize(16);
    f.setWeight(QFont::DemiBold);
    restrictionsHeading_->setFont(f);
    restrictionsHeading_->setStyleSheet(QStringLiteral("color: #EF4444;"));
    v->addWidget(restrictionsHeading_);
    restrictionsNote_ = new QLabel(box);
    restrictionsNote_->setWordWrap(true);
    v->addWidget(restrictionsNote_);
    v->addWidget(grid(restrictionItems_, box));
    return box;
}

// Renews the fixed texts and then calls render(), because the captions of the select-all and save
// buttons depend on state as well as on language and are set there.
void EmployeePermissionsScreen::retranslate()
{
    title_->setText(tx(u"صلاحيات الموظف - ", u"Employee Permissions - ", u"Çalışan Yetkileri - ") + displayName_);
    reportHeading_->setText(tx(u"صلاحيات أقسام التقارير", u"Report section permissions", u"Rapor bölümü izinleri"));
    restrictionsHeading_->setText(tx(u"قيود", u"Restrictions", u"Kısıtlamalar"));
    restrictionsNote_->setText(tx(u"تفعيل أيٍّ منها يَسلب هذا الموظف شيئاً. «تحديد الكل» لا يفعّلها أبداً.",
                                  u"Switching one on TAKES something away from this employee. «Select all» never switches these on.",
                                  u"Birini açmak bu çalışandan bir şeyi GERİ ALIR. «Tümünü seç» bunları asla açmaz."));
    render();
}

void EmployeePermissionsScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Copies the current state to the widgets and can be called at any time after build(). Each change
// of the switches, the loading or saving flag or the students flag has to be followed by a call,
// since the setters do not repaint anything themselves.
void EmployeePermissionsScreen::render()
{
    loadingView_->setVisible(loading_);
    content_->setVisible(!loading_);
    for (auto it = toggles_.cbegin(); it != toggles_.cend(); ++it)
        if (it.value())
            it.value()->setValue(isOn(it.key()));
    // Both flags start as true, so the cell is left alone until the flag really changes. Hiding it
    // also marks it as explicitly hidden, which arrange() needs to skip it, and arrange() is
    // called at once to close the gap.
    if (studentsCell_ && studentsCellShown_ != studentsEnabled_) {
        studentsCellShown_ = studentsEnabled_;
        studentsCell_->setVisible(studentsEnabled_);
        // A dynamic_cast is used because PermissionGrid has no Q_OBJECT macro, which qobject_cast
        // requires.
        if (auto *g = dynamic_cast<PermissionGrid *>(studentsCell_->parentWidget()))
            g->arrange();
    }
    const bool all = _allSelected();
    toggleAll_->setText(all ? QStringLiteral("✗ ") + tx(u"إلغاء تحديد الكل", u"Deselect all", u"Tüm seçimi kaldır")
                            : QStringLiteral("✓✓ ") + tx(u"تحديد الكل", u"Select all", u"Tümünü seç"));
    save_->setEnabled(!saving_);
    save_->setText(saving_ ? QString() : tx(u"حفظ", u"Save", u"Kaydet"));
    saveSpinner_->setVisible(saving_);
}

// Asks whether the current role's organization uses student requests. With no organization, no
// service or an exception, the flag keeps its value, which is true at the start, so the switch
// stays visible.
QCoro::Task<void> EmployeePermissionsScreen::_loadStudentsGatewayFlag()
{
    // The screen can be closed while a coroutine is suspended. The guarded pointer turns null
    // then, and it must be tested after each co_await before a member is touched.
    QPointer<EmployeePermissionsScreen> self(this);
    const QString organizationId = EmployeeForm::currentRoleOrganizationId();
    if (organizationId.isEmpty())
        co_return;
    EmployeesService *service = fromRegistry<EmployeesService>();
    if (!service)
        co_return;
    try {
        const bool enabled = co_await service->studentsEnabled(organizationId);
        if (!self)
            co_return;
        studentsEnabled_ = enabled;
        render();
    } catch (const std::exception &) {
        // The flag stays as it was.
    }
}

// Waits for the students flag first, so the cell is shown or hidden before the content appears,
// and then fills the map from the stored value.
QCoro::Task<void> EmployeePermissionsScreen::_loadPermissions()
{
    QPointer<EmployeePermissionsScreen> self(this);
    co_await _loadStudentsGatewayFlag();
    if (!self)
        co_return;
    EmployeesService *service = fromRegistry<EmployeesService>();
    try {
        std::optional<QVariant> stored;
        if (service)
            stored = co_await service->readPermissionsValue(employeeId_);
        if (self && stored) {
            const QStringList list = _parsePermissions(*stored);
            // A list with "reports" but no area key grants all reports. Stored as
            // ["pos","reports"], it yields older = true and all eight areas are switched on below;
            // ["reports","reports_sales"] yields false and leaves just the sales area on.
            const bool older = list.contains(kReports) &&
                               std::none_of(list.cbegin(), list.cend(), [](const QString &k) { return isReportArea(k); });
            kept_.clear();
            // Keys without a switch here are set aside, each once, so that _save() can write them
            // back. Dropping this step would silently delete them on the next save.
            for (const QString &key : list)
                if (!switches_.contains(key) && !kept_.contains(key))
                    kept_ << key;
            for (const QString &key : order_)
                switches_[key] = list.contains(key);
            // Has to come after the loop above, which has just set the areas to off because the
            // stored list does not name them.
            if (older)
                for (const ToggleItem &area : reportItems_)
                    switches_[area.key] = true;
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Employee permissions not read: ") + QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    loading_ = false;
    render();
}

// Filters a copy and leaves the map alone: a stored students key stays on while its cell is
// hidden, and _collect() still writes it.
QList<EmployeePermissionsScreen::ToggleItem> EmployeePermissionsScreen::_visibleItems() const
{
    if (studentsEnabled_)
        return items_;
    QList<ToggleItem> out;
    for (const ToggleItem &item : items_)
        if (item.key != kStudents)
            out << item;
    return out;
}

// The keys that "select all" acts on: 22 sections and operations plus 8 areas make 30, or 29 with
// the students switch hidden. Restrictions are left out.
QList<EmployeePermissionsScreen::ToggleItem> EmployeePermissionsScreen::_bulkItems() const
{
    return _visibleItems() + reportItems_;
}

// A hidden students switch is not asked about, so it cannot keep the button on "Select all" when
// everything in view is on.
bool EmployeePermissionsScreen::_allSelected() const
{
    const QList<ToggleItem> bulk = _bulkItems();
    return std::all_of(bulk.cbegin(), bulk.cend(), [this](const ToggleItem &item) { return isOn(item.key); });
}

// Changes the map alone. Callers set several keys in a row and then call render() once.
void EmployeePermissionsScreen::setSwitch(const QString &key, bool on) { switches_[key] = on; }

// Takes the new value from the map and not from the widget, then keeps "reports" and its areas
// consistent: the umbrella sets all areas, and an area sets the umbrella.
void EmployeePermissionsScreen::_onToggle(const QString &key)
{
    const bool value = !isOn(key);
    setSwitch(key, value);
    if (key == kReports) {
        for (const ToggleItem &area : reportItems_)
            setSwitch(area.key, value);
    } else if (isReportArea(key)) {
        // The umbrella is on while at least one area is on. With sales and items on, switching
        // sales off leaves it on; switching items off as well turns it off.
        const bool any = std::any_of(reportItems_.cbegin(), reportItems_.cend(),
                                     [this](const ToggleItem &area) { return isOn(area.key); });
        setSwitch(kReports, any);
    }
    render();
}

void EmployeePermissionsScreen::_toggleAll()
{
    // Decided once before the loop, since the loop changes what _allSelected() would answer. With
    // 29 of 30 on the target is on; with all 30 on it is off. Setting "reports" and its areas to
    // the same value keeps them consistent without _onToggle().
    const bool target = !_allSelected();
    for (const ToggleItem &item : _bulkItems())
        setSwitch(item.key, target);
    render();
}

// With "pos", "reports", "reports_sales" and "hide_cost_prices" on, the result is pos,
// reports_sales, hide_cost_prices, reports. Skipping "reports" in the loop prevents it from being
// written twice.
QStringList EmployeePermissionsScreen::_collect() const
{
    QStringList keys;
    bool anyArea = false;
    for (const QString &key : order_) {
        if (!isOn(key) || key == kReports)
            continue;
        keys << key;
        anyArea = anyArea || isReportArea(key);
    }
    if (anyArea)
        keys << kReports;
    return keys;
}

// Counts what is given and leaves out restrictions. The keys pos, reports_sales, hide_cost_prices,
// reports give 3; the umbrella key counts as one of them.
int EmployeePermissionsScreen::grantedCount(const QStringList &collected)
{
    const QList<ToggleItem> restrictions = _buildRestrictionItems();
    return int(std::count_if(collected.cbegin(), collected.cend(), [&restrictions](const QString &key) {
        return std::none_of(restrictions.cbegin(), restrictions.cend(), [&key](const ToggleItem &r) { return r.key == key; });
    }));
}

// The number stands between two translated parts because its place differs by language: the
// English first part is empty, while Arabic and Turkish have words before it.
QString EmployeePermissionsScreen::confirmationMessage(int count)
{
    const QString n = QString::number(count);
    return tx(u"ستُمنح ", u"", u"Bu çalışana ") + n +
           tx(u" صلاحية لهذا الموظف.", u" permissions will be granted to this employee.", u" izin verilecek.");
}

// Asks first and raises saving_ after the confirmation, so a cancelled dialog leaves the screen as
// it was. From then on every path that still has a screen clears the flag again.
QCoro::Task<void> EmployeePermissionsScreen::_save()
{
    if (saving_)
        co_return;
    QPointer<EmployeePermissionsScreen> self(this);
    // Collected before the dialog opens, so the number the user confirms and the keys that are
    // written come from the same snapshot.
    QStringList keys = _collect();
    ConfirmDialogArgs args;
    args.message = confirmationMessage(grantedCount(keys));
    const QString title = tx(u"حفظ الصلاحيات", u"Save permissions", u"İzinleri kaydet");
    const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::info, title, args);
    if (!confirmed || !self)
        co_return;
    saving_ = true;
    render();
    bool saved = false;
    try {
        // Appended after the count was made: the kept keys are stored again but do not show up in
        // the confirmed number.
        keys += kept_;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const QString &key : keys)
            list.push_back(key.toStdString());
        const QString json = QString::fromStdString(list.dump());
        // Written only into a pharmacy the acting person manages, checked again inside the write.
        QStringList manageable;
        if (AuthService *auth = fromRegistry<AuthService>()) {
            const std::optional<User> user = auth->getCurrentUser();
            // A missing user or missing roles gives an empty role list, which is passed on like
            // any other instead of being dereferenced.
            const QList<Roles> roles = user && user->roles ? *user->roles : QList<Roles>();
            for (const auto &entry : TerminalOperatorState::manageableOrganizationsFor(roles))
                manageable << entry.first;
        }
        if (EmployeesService *service = fromRegistry<EmployeesService>()) {
            const Result<Unit> result = co_await service->savePermissions(employeeId_, json, manageable);
            // Success needs a right-hand result. Without a service, or after an exception, saved
            // keeps its false value and the failure message is shown.
            saved = result.isRight();
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Employee permissions not saved: ") + QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // Cleared after success and failure alike, so the save button works again and a failed save
    // can be repeated with the same switches.
    saving_ = false;
    render();
    if (saved)
        AppSnackBar::success(tx(u"حفظ التغييرات", u"Save Changes", u"Değişiklikleri Kaydet"), std::nullopt, window());
    else
        AppSnackBar::danger(somethingWentWrong(), std::nullopt, window());
}
