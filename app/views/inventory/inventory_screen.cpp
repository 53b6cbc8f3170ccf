/*
 * Builds the page that lists stocktakings and starts the work offered on them, from adding and
 * approving to export. render() reads the controller's list and rights, rebuilds the header and
 * shows the spinner, the empty page or a new set of cards. It runs again after a controller
 * change, after a column or employee choice, and once the storage names have arrived. Most actions
 * are coroutines started detached, and the callbacks given to cards and header hold the screen in
 * a QPointer, since they can fire after it is gone. Cards pass on their index or a copy of their
 * stocktaking, and index users check the range again where they read the list.
 */
#include "views/inventory/inventory_screen.h"
#include "core/utils/display_number.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/stocktaking/stocktaking_controller.h"
#include "controllers/stocktaking/stocktaking_details_controller.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/route_table.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_section_card.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_btn_single_select_dropdown.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/my_text_field.h"
#include "models/stocktaking/stocktaking_headline.h"
#include "models/stocktaking/stocktaking_type_helper.h"
#include "views/reports/widgets/report_export_menu_button.h"
#include "services/storages/storages_service.h"
#include "views/inventory/inventory_screen_support.h"
#include "views/inventory/screens/transition_inventory_screen.h"
#include "views/inventory/widgets/addition_inventory.h"
#include "views/inventory/widgets/desktop_inventory_header.h"
#include "views/inventory/widgets/edit_inventory_employees_dialog.h"
#include "views/inventory/widgets/employee_status_bottom_sheet.h"
#include "views/inventory/widgets/inventory_card.h"
#include "views/shell/desktop_layout.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroSignal>

#include <memory>

namespace {

// Runs a card's flow for the index while the screen is shown.
QCoro::Task<void> runCardFlow(InventoryScreen::CardFlow flow, QPointer<InventoryScreen> screen, int index)
{
    // The flow and the guarded pointer are parameters taken by value, so they live in the
    // coroutine's frame until the flow ends. An empty flow or a destroyed screen makes this a
    // no-op.
    if (flow && screen)
        co_await flow(screen.data(), index);
}

// This label is also the value that means no employee filter: _onSelectEmployee() compares the
// chosen label with it, so the dropdown entry and the comparison must both come from here.
QString allText() { return tx(u"الكل", u"all", u"tümü"); }

QString addText() { return tx(u"إضافة جرد", u"Add Inventory", u"Envantere Ekle"); }

} // namespace

// Returns a reference to one static shared by all screens, so assigning to it replaces the flow
// everywhere. The default calls the screen's own handler. unapproveFlow() and deleteFlow() work
// the same way.
InventoryScreen::CardFlow &InventoryScreen::approveFlow()
{
    static CardFlow flow = [](InventoryScreen *screen, int index) { return screen->_onApprove(index); };
    return flow;
}

InventoryScreen::CardFlow &InventoryScreen::unapproveFlow()
{
    static CardFlow flow = [](InventoryScreen *screen, int index) { return screen->_onUnapprove(index); };
    return flow;
}

InventoryScreen::CardFlow &InventoryScreen::deleteFlow()
{
    static CardFlow flow = [](InventoryScreen *screen, int index) { return screen->_onDeleteStocktaking(index); };
    return flow;
}

// Starts out empty and is shared by all screens; _handleExport() passes it on as it stands at the
// time of the export.
InventoryScreen::Exporter &InventoryScreen::exporter()
{
    static Exporter deliver;
    return deliver;
}

InventoryScreen::InventoryScreen(StocktakingController *controller, StoragesService *storages, AuthController *auth,
                                 QWidget *parent)
    : QWidget(parent), controller_(controller), storages_(storages), auth_(auth)
{
    setObjectName(QStringLiteral("/inventory_screen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(desktop() ? 32 : 16, 12, desktop() ? 32 : 16, 12);
    column->setSpacing(8);

    auto *titleRow = new QHBoxLayout;
    title_ = new QLabel(tx(u"الجرد", u"Inventory", u"Envanter"), this);
    title_->setObjectName(QStringLiteral("inventory_title"));
    QFont big = title_->font();
    big.setBold(true);
    big.setPixelSize(20);
    title_->setFont(big);
    titleRow->addWidget(title_, 1);
    // The title row has to stay the first item of the column: render() fetches it with itemAt(0)
    // and casts it to a QHBoxLayout to add the manager's button.
    column->addLayout(titleRow);
    headerHost_ = new QWidget(this);
    auto *headerColumn = new QVBoxLayout(headerHost_);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(headerHost_);

    MyTextField::Args searchArgs;
    searchArgs.hintText = tx(u"الجرد", u"Inventory", u"Envanter");
    searchArgs.prefixIcon = QStringLiteral("search-normal");
    search_ = new MyTextField(searchArgs, this);
    search_->setObjectName(QStringLiteral("inventory_search"));
    column->addWidget(search_);

    auto *stackHost = new QWidget(this);
    stack_ = new QStackedLayout(stackHost);
    loadingPage_ = new QWidget;
    auto *loadingColumn = new QVBoxLayout(loadingPage_);
    auto *spinner = new CustomLoadingWidget(40);
    spinner->setObjectName(QStringLiteral("inventory_loading"));
    loadingColumn->addWidget(spinner, 1, Qt::AlignCenter);
    emptyPage_ = new QWidget;
    // The layout installs itself on the page, so no pointer is kept; render() reaches it through
    // emptyPage_->layout().
    new QVBoxLayout(emptyPage_);
    listPage_ = new QWidget;
    auto *listColumn = new QVBoxLayout(listPage_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    auto *refresh = new QPushButton(QStringLiteral("⟳"), listPage_);
    refresh->setObjectName(QStringLiteral("inventory_refresh"));
    refresh->setFlat(true);
    connect(refresh, &QPushButton::clicked, this, [this] {
        if (controller_)
            startDetached(controller_->refreshStocktakings(), this);
    });
    listColumn->addWidget(refresh, 0, Qt::AlignTrailing);
    auto *scroll = new QScrollArea(listPage_);
    scroll->setObjectName(QStringLiteral("inventory_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    AppScrollbar::apply(scroll);
    auto *content = new QWidget(scroll);
    cardsLayout_ = new QVBoxLayout(content);
    cardsLayout_->setSpacing(10);
    // The stretch stays behind the cards, which are inserted by index in front of it, and so
    // pushes a short list to the top.
    cardsLayout_->addStretch(1);
    scroll->setWidget(content);
    listColumn->addWidget(scroll, 1);
    stack_->addWidget(loadingPage_);
    stack_->addWidget(emptyPage_);
    stack_->addWidget(listPage_);
    column->addWidget(stackHost, 1);

    if (controller_) {
        // Connected before the watch starts, so that a change reported while it starts is not
        // missed.
        connect(controller_, &StocktakingController::changed, this, [this] { scheduleRender(); });
        startDetached(controller_->startWatchingStocktakings(), this);
    }
    connect(search_, &QLineEdit::textChanged, this, [this] { _onSearchChanged(); });
    startDetached(_loadStorageNames(), this);
    // After the first frame: every column, all of them selected.
    QTimer::singleShot(0, this, [this] {
        // Replaces any column selection made before this turn of the event loop. The render() at
        // the end of the constructor runs earlier, so the page is drawn a second time here with
        // the full set.
        allColumns_ = columnNames();
        selectedColumns_ = allColumns_;
        render();
    });
    render();
}

InventoryScreen::~InventoryScreen() = default;

// A value set for tests wins over the measured width, including when it is false. The answer is
// asked for anew on each render, so header and add button follow the current width; the margins
// are set once in the constructor.
bool InventoryScreen::desktop() const
{
    if (DesktopPageScaffold::desktopForTests())
        return *DesktopPageScaffold::desktopForTests();
    return Responsive::isDesktop(this);
}

// The labels serve as keys as well as headings: selectedColumns_ holds them, the cards receive
// them, and the export matches on them. Their order is also the order of the cells in
// _exportTable(), after the title, so a column added or moved here needs the same change there.
QStringList InventoryScreen::columnNames()
{
    return {tx(u"رقم الجرد", u"Inventory Number", u"Envanter Numarası"),
            tx(u"نوع الجرد", u"Inventory Type", u"Envanter Türü"),
            tx(u"موظفين", u"employees", u"Çalışanlar"),
            tx(u"تاريخ الجرد", u"Inventory Date", u"Envanter Tarihi"),
            tx(u"صورة للجرد", u"Inventory Image", u"Envanter Resmi (hatırlatıcı)"),
            tx(u"ملاحظات", u"Notes", u"Notlar"),
            StocktakingHeadline::openingBalanceLabel(),
            StocktakingHeadline::missingCostLabel()};
}

QString InventoryScreen::titleText() { return tx(u"الجرد", u"Inventory", u"Envanter"); }

void InventoryScreen::setSelectedColumns(const QStringList &columns)
{
    selectedColumns_ = columns;
    render();
}

void InventoryScreen::_onSearchChanged()
{
    if (controller_)
        controller_->searchStocktakings(search_->text());
}

// Fills the id-to-name map that renderList() uses for the storage name on a card. Without an
// organization or a storage service it stops early, and the cards are built without that name.
QCoro::Task<void> InventoryScreen::_loadStorageNames()
{
    const QString org = SessionContext::organizationId().value_or(QString());
    if (org.isEmpty() || !storages_)
        co_return;
    QPointer<InventoryScreen> self(this);
    const QList<OrganizationStorageModel> storages = co_await inventory_screens::firstStorages(storages_, org, storageNamesWaitMs);
    // The screen may have been destroyed during the wait, so nothing of it is touched before this
    // test. The old names are cleared only afterwards and stay usable while the new ones load.
    if (!self)
        co_return;
    _storageNames.clear();
    for (const OrganizationStorageModel &s : storages)
        _storageNames.insert(s.id, s.name);
    render();
}

void InventoryScreen::scheduleRender()
{
    renderLater_.schedule();
}

// Makes a new button without a parent on each call; the layout it is put into adopts it. One
// button could not serve both the title row and the header, as each of them deletes its own when
// it is rebuilt.
QWidget *InventoryScreen::addButton()
{
    CustomButton::Args a;
    a.text = addText();
    a.prefixIcon = QStringLiteral("add");
    a.onTap = [this] { startDetached(_showAddStocktakingDialog(), this); };
    auto *add = new CustomButton(a);
    add->setObjectName(QStringLiteral("inventory_add"));
    return add;
}

// Works without a controller too: the user then counts as no manager, the list as empty and not
// loading, which leads to the empty page.
void InventoryScreen::render()
{
    const bool manager = controller_ && controller_->hasManagerRights();
    const QList<StocktakingModel> shown = controller_ ? controller_->stocktakings : QList<StocktakingModel>{};
    // The spinner is for a first load only. A reload with five stocktakings already listed keeps
    // the five cards on show instead of blanking the page.
    const bool loading = controller_ && controller_->isLoading && shown.isEmpty();
    title_->parentWidget()->setVisible(true);
    // Below desktop width, a manager's add button sits in the title row.
    if (titleAdd_) {
        titleAdd_->deleteLater();
        titleAdd_ = nullptr;
    }
    // On desktop the header carries the add button instead, so the two places never offer it
    // together.
    if (!desktop() && manager && !loading) {
        titleAdd_ = addButton();
        static_cast<QHBoxLayout *>(static_cast<QVBoxLayout *>(layout())->itemAt(0)->layout())->addWidget(titleAdd_);
    }
    title_->setVisible(!loading);
    search_->setVisible(!loading);
    renderHeader(manager);
    headerHost_->setVisible(!loading && desktop());
    if (loading) {
        stack_->setCurrentWidget(loadingPage_);
        return;
    }
    if (shown.isEmpty()) {
        // Hiding and detaching take the old widget off the page at once, while deleteLater() waits
        // for the event loop. Deleting it directly could destroy a widget whose own click led to
        // this render.
        if (empty_) {
            empty_->hide();
            empty_->setParent(nullptr);
            empty_->deleteLater();
        }
        empty_ = _buildEmptyState(manager);
        emptyPage_->layout()->addWidget(empty_);
        // The list page is about to be hidden, yet its cards are dropped as well: they show
        // stocktakings that are no longer in the list, and cards_ must not keep pointers to
        // widgets due for deletion.
        for (InventoryCard *card : cards_) {
            card->hide();
            card->setParent(nullptr);
            card->deleteLater();
        }
        cards_.clear();
        stack_->setCurrentWidget(emptyPage_);
        return;
    }
    renderList(manager);
    stack_->setCurrentWidget(listPage_);
}

// Discards the old header and, on desktop, builds a new one from the current choices. Nothing in
// the header survives a render, so the column selection and the employee label are kept in the
// screen's members and passed in again.
void InventoryScreen::renderHeader(bool manager)
{
    if (header_) {
        header_->hide();
        header_->setParent(nullptr);
        header_->deleteLater();
        header_ = nullptr;
    }
    if (!desktop())
        return;
    DesktopInventoryHeader::Args a;
    a.columns = allColumns_;
    a.selectedColumns = selectedColumns_;
    QPointer<InventoryScreen> self(this);
    a.onColumnsChanged = [self](const QStringList &columns) {
        if (!self)
            return;
        // The chooser that called stays until the next turn.
        QTimer::singleShot(0, self, [self, columns] {
            if (self)
                self->setSelectedColumns(columns);
        });
    };
    a.employeeItems = _employeeDropdownItems();
    a.selectedEmployee = selectedEmployeeLabel_;
    a.onEmployeeSelected = [self](const QString &label) {
        if (!self)
            return;
        // Put off to the next turn as well: _onSelectEmployee() renders, and that replaces the
        // header whose dropdown is still making this call. The inner test covers a screen
        // destroyed in between.
        QTimer::singleShot(0, self, [self, label] {
            if (self)
                self->_onSelectEmployee(label);
        });
    };
    a.trailing = manager ? addButton() : nullptr;
    a.onExport = [self](const QString &kind) {
        if (self)
            startDetached(self->_handleExport(kind), self);
    };
    a.viewType = InventoryViewType::all;
    header_ = new DesktopInventoryHeader(a, headerHost_);
    headerHost_->layout()->addWidget(header_);
}

// Needs a controller. render() gets here only with a non-empty list, which cannot exist without
// one.
void InventoryScreen::renderList(bool manager)
{
    for (InventoryCard *card : cards_) {
        card->hide();
        card->setParent(nullptr);
        card->deleteLater();
    }
    cards_.clear();
    const QList<StocktakingModel> shown = controller_->stocktakings;
    QPointer<InventoryScreen> self(this);
    // Takes the address of the accessor, not the flow itself, so the flow is looked up at the
    // moment of the tap and one assigned after the cards were built is still used.
    const auto flow = [self](CardFlow &(*which)(), int i) {
        return [self, which, i] {
            if (self)
                startDetached(runCardFlow(which(), self, i), self);
        };
    };
    for (int i = 0; i < shown.size(); ++i) {
        const StocktakingModel &s = shown.at(i);
        InventoryCard::Args a;
        a.stocktaking = s;
        a.controller = controller_;
        // A callback left unset here means the action was not granted: edit, unapprove and
        // employee editing are given to managers only, whereas delete and approve are set for
        // everyone, with canDelete passed separately.
        if (manager)
            a.onEdit = [self, i] {
                if (self)
                    startDetached(self->_showAddStocktakingDialog(i), self);
            };
        a.onDelete = flow(&InventoryScreen::deleteFlow, i);
        a.onApprove = flow(&InventoryScreen::approveFlow, i);
        if (manager)
            a.onUnapprove = flow(&InventoryScreen::unapproveFlow, i);
        // Captures the position, not the stocktaking, so the handler reads whatever stands at that
        // index when the tap comes and has to check the range first.
        a.onTap = [self, i] {
            if (self)
                self->_onGoToStocktaking(i);
        };
        a.canEditPharmacy = manager;
        // Captures a copy of the stocktaking, since s refers into a list local to this function.
        // The sheet therefore shows the stocktaking this card was built from, even if the list has
        // been reordered since.
        a.onShowReadyStatus = [self, s] {
            if (self)
                startDetached(self->_showReadyStatusSheet(s), self);
        };
        if (manager)
            a.onEditEmployees = [self, s] {
                if (self)
                    startDetached(self->_showEditEmployeesDialog(s), self);
            };
        a.canDelete = controller_->canDeleteStocktaking(s);
        // Two ready out of five employees gives "2/5". With no employees the label is left unset
        // instead of reading "0/0".
        if (s.totalEmployeesCount >= 1)
            a.readyLabel = QString::number(s.readyEmployeesCount) + QStringLiteral("/") + QString::number(s.totalEmployeesCount);
        a.visibleColumns = selectedColumns_;
        if (s.storageId && _storageNames.contains(*s.storageId))
            a.storageName = _storageNames.value(*s.storageId);
        auto *card = new InventoryCard(a);
        // Detaching the old cards removed them from the layout, so positions start at 0 again:
        // card 0 goes in before the stretch, card 1 after card 0, and the stretch ends up last.
        cardsLayout_->insertWidget(i, card);
        cards_ << card;
    }
}

QWidget *InventoryScreen::_buildEmptyState(bool manager)
{
    AppEmptyState::Args a;
    // Text in the search field decides which message is shown, because an empty result then says
    // nothing about whether any stocktaking exists. Only the other case offers the add action, and
    // only to a manager.
    if (!search_->text().isEmpty()) {
        a.icon = QStringLiteral("search-off");
        a.title = isArabic() || activeLanguage() == AppLanguage::Turkish ? QStringLiteral("لم يتم العثور على منتجات")
                                                                          : QStringLiteral("No products found");
        a.message = isArabic() || activeLanguage() == AppLanguage::Turkish ? QStringLiteral("حاول تعديل البحث أو الفلاتر")
                                                                            : QStringLiteral("Try adjusting your search or filters");
    } else {
        a.illustration = AppEmptyIllustrations::inventory();
        a.title = tx(u"لا يوجد جرد بعد", u"No stocktaking yet", u"Henüz envanter sayımı yok");
        a.message = tx(u"ابدأ بإضافة أول جرد", u"Start by adding your first stocktaking", u"İlk envanter sayımınızı ekleyerek başlayın");
        if (manager) {
            a.actionLabel = addText();
            a.actionIcon = QStringLiteral("add");
            QPointer<InventoryScreen> self(this);
            a.onAction = [self] {
                if (self)
                    startDetached(self->_showAddStocktakingDialog(), self);
            };
        }
    }
    auto *empty = new AppEmptyState(a);
    empty->setObjectName(QStringLiteral("inventory_empty"));
    return empty;
}

bool InventoryScreen::showsLoading() const { return stack_->currentWidget() == loadingPage_; }

// Also asks for the empty widget itself, so the page being current is not enough before a message
// has been put on it.
bool InventoryScreen::showsEmptyState() const { return stack_->currentWidget() == emptyPage_ && empty_; }

QList<DropdownItem> InventoryScreen::_employeeDropdownItems() const
{
    QList<DropdownItem> items;
    DropdownItem all;
    all.name = allText();
    items << all;
    if (controller_)
        for (const QVariantMap &e : controller_->employees) {
            DropdownItem item;
            item.name = e.value(QStringLiteral("name")).toString();
            items << item;
        }
    return items;
}

void InventoryScreen::_onSelectEmployee(const QString &label)
{
    selectedEmployeeLabel_ = label;
    if (controller_) {
        // The controller filters by id while the dropdown yields a name, so the name is looked up
        // first. An empty label and the "all" entry both clear the filter.
        if (!label.isEmpty() && label != allText())
            controller_->setEmployeeFilter(controller_->getEmployeeIdByName(label));
        else
            controller_->setEmployeeFilter(std::nullopt);
    }
    render();
}

void InventoryScreen::_onGoToStocktaking(int index)
{
    if (!controller_ || index < 0 || index >= controller_->stocktakings.size())
        return;
    // Copied out of the list before selectStocktaking() is called, so the id and model passed to
    // the opener stay valid whatever that call does to the list.
    const StocktakingModel s = controller_->stocktakings.at(index);
    controller_->selectStocktaking(s);
    if (openTransitionInventoryScreen())
        openTransitionInventoryScreen()(InventoryViewType::all, s.id, s);
}

// Without an index it adds a stocktaking, with one it edits that entry. Manager rights and the
// wait for a pending stocktaking are checked for adding only, rights first, so a user without them
// sees the refusal and not the pending notice.
QCoro::Task<void> InventoryScreen::_showAddStocktakingDialog(std::optional<int> index)
{
    if (!controller_)
        co_return;
    QPointer<InventoryScreen> self(this);
    if (!index && !controller_->hasManagerRights()) {
        co_await AppSnackBar::warning(tx(u"لا تملك صلاحية الوصول", u"Access denied", u"Erişim reddedildi"), std::nullopt, this);
        co_return;
    }
    if (!index && controller_->hasPendingStocktaking()) {
        co_await _showPendingStocktakingCaution();
        co_return;
    }
    std::optional<StocktakingModel> editing;
    if (index) {
        // The index dates from when the card was built and the list may have shrunk since: index 4
        // in a list of three ends here without a message.
        if (*index < 0 || *index >= controller_->stocktakings.size())
            co_return;
        editing = controller_->stocktakings.at(*index);
    }
    auto *form = new AdditionInventory(editing, controller_, desktop(), storages_);
    co_await CustomAlertMixin::showAlert(this, form, 0.5);
}

QCoro::Task<void> InventoryScreen::_showPendingStocktakingCaution()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("pending_caution"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // Selecting by object name keeps the background and the rounding on the panel, away from the
    // labels and the button inside it.
    panel->setStyleSheet(QStringLiteral("#pending_caution{background:%1;border-radius:16px;}")
                             .arg(ColorsManager::white().name()));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 20);
    auto *icon = new QLabel(QStringLiteral("!"), panel);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(56, 56);
    icon->setStyleSheet(QStringLiteral("background:%1;color:white;border-radius:16px;font-size:28px;font-weight:bold;")
                            .arg(argb(0xFFF75555).name()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new QLabel(tx(u"يجب إنهاء الجرد المعلق قبل بدء جرد جديد", u"Finish the pending inventory before starting a new one",
                                u"Yeni bir envanter başlatmadan önce bekleyen envanteri tamamlayın"),
                             panel);
    title->setObjectName(QStringLiteral("pending_caution_title"));
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *ok = new QPushButton(tx(u"حسناً", u"OK", u"Tamam"), panel);
    ok->setObjectName(QStringLiteral("pending_caution_ok"));
    connect(ok, &QPushButton::clicked, panel, [panel] { ModalLayer::close(panel); });
    column->addWidget(ok);
    ModalLayer::Options options;
    // A click beside the panel does not close it, so the caution has to be answered with its
    // button.
    options.barrierDismissible = false;
    options.maxWidth = 420;
    co_await ModalLayer::open(this, panel, options);
}

QCoro::Task<void> InventoryScreen::_showEditEmployeesDialog(StocktakingModel stocktaking)
{
    auto *dialog = new EditInventoryEmployeesDialog(std::move(stocktaking), controller_, desktop());
    co_await CustomAlertMixin::showAlert(this, dialog, 0.4);
}

// Shows the readiness of the employees through a details controller tagged with the stocktaking's
// id. It reuses one registered under that tag, else makes one and registers it, or keeps it local
// when there is no registry. A stocktaking without an id has no tag to look up and ends the call
// at once.
QCoro::Task<void> InventoryScreen::_showReadyStatusSheet(StocktakingModel stocktaking)
{
    if (!stocktaking.id || stocktaking.id->isEmpty() || !controller_)
        co_return;
    const QString tag = *stocktaking.id;
    QPointer<InventoryScreen> self(this);
    StocktakingDetailsController *details = nullptr;
    bool created = false;
    std::unique_ptr<StocktakingDetailsController> local; // without a registry, the sheet owns it
    StocktakingService *service = nullptr;
    if (Registry::hasInstance() && Registry::instance().isRegistered<StocktakingService>())
        service = &Registry::instance().get<StocktakingService>();
    if (Registry::hasInstance())
        details = Registry::instance().findTagged<StocktakingDetailsController>(tag);
    if (!details) {
        // Static so that it still exists while the sheet is open; a plain local would be gone at
        // the end of this block, before the sheet is awaited.
        static StocktakingService fallback;
        auto made = std::make_unique<StocktakingDetailsController>(auth_.data(), tag, service ? *service : fallback);
        if (Registry::hasInstance()) {
            details = &Registry::instance().putTagged(tag, std::move(made));
            // Marks the controller as registered by this call, so it is taken out again after the
            // sheet closes. One that was found under the tag was there before, may be in use
            // elsewhere and stays.
            created = true;
        } else {
            local = std::move(made);
            // With no registry to look after it, the local controller is started here and closed
            // by hand after the sheet.
            local->onInit();
            details = local.get();
        }
    }
    co_await showEmployeeStatusSheet(this, details, controller_->hasManagerRights());
    QPointer<StocktakingDetailsController> watched(details);
    if (local)
        local->onClose();
    if (created && Registry::hasInstance() &&
        Registry::instance().findTagged<StocktakingDetailsController>(tag) == watched.data())
        Registry::instance().deleteTagged<StocktakingDetailsController>(tag);
}

// Returns all nine columns, the title and then those of columnNames(), whatever is selected;
// _handleExport() does the cutting. Without a controller the headings come back with no rows.
QPair<QStringList, QList<QStringList>> InventoryScreen::_exportTable() const
{
    QStringList columns{titleText()};
    columns << columnNames();
    QList<QStringList> rows;
    if (!controller_)
        return {columns, rows};
    const QString opening = StocktakingHeadline::openingBalanceLabel();
    const QString missing = StocktakingHeadline::missingCostLabel();
    // Exports the filtered list the controller returns, not the cards on the page.
    for (const StocktakingModel &s : controller_->filteredStocktakings()) {
        const QString type = s.isPartial ? StocktakingTypeHelper::partialLabel() : StocktakingTypeHelper::labelFromCanonical(s.type);
        const QString employees = controller_->getEmployeeNames(s.employeesIds);
        QMap<QString, double> totals;
        for (const auto &[label, amount] : StocktakingHeadline::jardTotals(s.isPartial, s.type, s.countedValue, s.differenceCost))
            totals.insert(label, amount);
        // Which totals a stocktaking has depends on its kind, so they are looked up by label. If
        // only the opening balance is returned, its cell holds the formatted amount and the
        // missing cost shows "-", which keeps an absent total apart from a zero one.
        const auto amount = [&totals](const QString &label) {
            return totals.contains(label) ? CurrencyHelper::formatAmount(totals.value(label)) : QStringLiteral("-");
        };
        // The cells must follow the order of the headings above: title first, then the eight of
        // columnNames(). Absent values become "-", so each row has nine cells and stays in line
        // with the headings.
        rows << QStringList{s.title,
                            s.id ? DisplayNumber::of(*s.id) : QStringLiteral("-"),
                            type,
                            employees.isEmpty() ? QStringLiteral("-") : employees,
                            formatDdMmYyyy(s.createdAt),
                            s.image && !s.image->isEmpty() ? QStringLiteral("✓") : QStringLiteral("-"),
                            s.notes.value_or(QStringLiteral("-")),
                            amount(opening),
                            amount(missing)};
    }
    return {columns, rows};
}

QCoro::Task<void> InventoryScreen::_handleExport(QString kind)
{
    // Any other kind ends the export silently, before a table is built.
    if (kind != QStringLiteral("pdf") && kind != QStringLiteral("excel") && kind != QStringLiteral("print"))
        co_return;
    QPointer<InventoryScreen> self(this);
    const auto [columns, rows] = _exportTable();
    // The title is always kept. The loop walks columnNames() and not the user's selection, so the
    // order is fixed: ticking the notes first and the date second still lists the date before the
    // notes.
    QStringList selection{titleText()};
    for (const QString &c : columnNames())
        if (selectedColumns_.contains(c))
            selection << c;
    const auto [cutColumns, cutRows] = ReportColumnUtils::filterExportData(columns, rows, selection);
    const QString title = titleText();
    const QString base = QStringLiteral("inventory_report");
    co_await inventory_screens::deliverExport(this, exporter(), kind, base, cutColumns, cutRows, title);
}

void registerInventoryRoutes()
{
    TransitionInventoryScreen::registerRoutes();
    RouteTable::setScreen(QStringLiteral("/inventory_screen"), [](const QVariantMap &) {
        // The lookups run each time the route is opened, not when it is registered, so services
        // registered later are still found. Whatever is missing stays null, which the screen
        // accepts: without a controller it shows its empty page.
        StocktakingController *controller = nullptr;
        StoragesService *storages = nullptr;
        AuthController *auth = nullptr;
        if (Registry::hasInstance()) {
            Registry &registry = Registry::instance();
            // One shared controller: the screen registry's when it has one, else the service
            // registry's, entered there for good.
            if (registry.isControllerRegistered<StocktakingController>())
                controller = &registry.controller<StocktakingController>();
            else if (registry.isRegistered<StocktakingController>())
                controller = &registry.put<StocktakingController>();
            if (registry.isRegistered<StoragesService>())
                storages = &registry.get<StoragesService>();
            if (registry.isControllerRegistered<AuthController>())
                auth = &registry.controller<AuthController>();
        }
        return static_cast<QWidget *>(new InventoryScreen(controller, storages, auth));
    });
}
