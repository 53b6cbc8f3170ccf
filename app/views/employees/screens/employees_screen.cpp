/*
 * Shows the staff list and the shift schedule as two tabs. The controller owns the rows and the
 * loading, error and paging state; each time it reports a change, render() picks one of four
 * bodies and either refills the list in place or builds the body anew. Tapping a card waits for
 * that employee's balance and opens a details sheet, from which a manager can reach editing,
 * permissions and deletion. The add, edit and permission views are opened through static function
 * hooks that have to be assigned before they do anything. Role data is cached in the screen and
 * decides which actions are offered.
 */
#include "views/employees/screens/employees_screen.h"
#include "core/utils/date_input_formatter.h"

#include "bindings/registry.h"
#include "controllers/employees/employee_shift_controller.h"
#include "controllers/employees/employees_controller.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/completion.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/paged_card_list.h"
#include "core/widgets/person_card_grid.h"
#include "core/widgets/party_list_frame.h"
#include "services/auth/auth_service.h"
#include "services/employees/employees_service.h"
#include "services/money/transactions_service.h"
#include "services/terminal/terminal_operator_state.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_sheet.h"
#include "views/employees/widgets/employee_attendance_section.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The mode last built is kept as an int in mode_, where -1 stands for "none". As -1 equals no
// value here, setting it makes the next render() build the body again.
enum Mode { Loading, Error, Empty, List };

QString textOf(const std::optional<QString> &v) { return v.value_or(QString()); }

// Null when there is no registry or no auth service in it; callers then act as if nobody with
// rights were signed in.
AuthService *authService()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return nullptr;
    return &Registry::instance().get<AuthService>();
}

// Turns a pending balance into something a coroutine can wait for. A lookup that is already done
// is read directly, because its completed signal has passed and waiting for it would not resume.
// The parameter is held by value, so the pending object lives as long as the wait.
QCoro::Task<QVariant> awaitBalance(PersonBalancePill::PendingBalance balance)
{
    if (!balance->isDone())
        co_await qCoro(balance.get(), &Completion::completed);
    co_return balance->value();
}

QString somethingWentWrong()
{
    return tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti");
}

} // namespace

// Builds the parts that stay for the life of the screen; the area under the toolbar is left to
// render(). Every widget that retranslate() fills must exist before it is called.
EmployeesScreen::EmployeesScreen(EmployeesController *controller, QWidget *parent) : QWidget(parent), controller_(controller)
{
    setObjectName(QStringLiteral("/employees_screen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("employees_tabs"));
    tabs_->addTab(QString());
    tabs_->addTab(QString());
    tabs_->setExpanding(false);
    column->addWidget(tabs_);
    pages_ = new QStackedWidget(this);
    column->addWidget(pages_, 1);

    auto *staff = new QWidget(pages_);
    auto *staffColumn = new QVBoxLayout(staff);
    staffColumn->setContentsMargins(0, 8, 0, 0);
    title_ = new QLabel(staff);
    title_->setObjectName(QStringLiteral("employees_title"));
    title_->hide();
    auto *toolbar = new QHBoxLayout;
    search_ = new QLineEdit(staff);
    search_->setObjectName(QStringLiteral("employees_search"));
    search_->setClearButtonEnabled(true);
    toolbar->addWidget(search_, 1);
    // There is no pull gesture on the desktop: the refresh takes its place.
    refresh_ = new QPushButton(QStringLiteral("⟳"), staff);
    refresh_->setObjectName(QStringLiteral("employees_refresh"));
    connect(refresh_, &QPushButton::clicked, this, [this] { startDetached(_onRefresh(), this); });
    toolbar->addWidget(refresh_);
    add_ = new QPushButton(staff);
    add_->setObjectName(QStringLiteral("employees_add"));
    // The hook is looked up at the click and not here, so it may be assigned after the screen was
    // made. While it is empty the button does nothing.
    connect(add_, &QPushButton::clicked, this, [this] {
        if (openAddDialog())
            openAddDialog()(this);
    });
    toolbar->addWidget(add_);
    staffColumn->addLayout(toolbar);
    body_ = new QVBoxLayout;
    staffColumn->addLayout(body_, 1);
    pages_->addWidget(staff);
    // Connected after the tabs and the staff page exist. Adding the first tab to a QTabBar already
    // changes its current index, and the handler would otherwise run before there is a page to
    // show.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { selectTab(index); });
    retranslate();
    startOperatorScopedGates(this);
    if (controller_)
        connect(controller_, &EmployeesController::changed, this, [this] { render(); });
    // An advance or its settling elsewhere: the cards and the details look their balances up again.
    if (controller_)
        connect(controller_, &EmployeesController::balancesChanged, this, [this] {
            // Must be cleared before render(), which would otherwise take the old balances from
            // the cache again.
            balanceCache_.clear();
            render();
        });
    render();
    // Starts watching on the next turn of the event loop, once construction is over. With this as
    // context, the call is dropped if the screen is destroyed first. An exception is caught and
    // logged here so that it does not escape into the event loop.
    QTimer::singleShot(0, this, [this] {
        try {
            if (controller_)
                controller_->startWatchingEmployees();
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("Error starting employee watch: ") + QString::fromUtf8(e.what());
        }
        // Connected last, so that text changes before this point start no search. It lies outside
        // the try block and therefore also happens when the watch could not be started.
        connect(search_, &QLineEdit::textChanged, this, [this] { _onSearchChanged(); });
    });
}

// Returns a reference to one function shared by all instances, so the same accessor serves to
// assign the hook and to call it. Test it for empty before calling: an empty std::function throws.
std::function<void(QWidget *)> &EmployeesScreen::openAddDialog()
{
    static std::function<void(QWidget *)> open;
    return open;
}

// Same pattern as openAddDialog(); the second argument is the whole row, passed by value.
std::function<void(QWidget *, EmployeeWithUser)> &EmployeesScreen::openEditDialog()
{
    static std::function<void(QWidget *, EmployeeWithUser)> open;
    return open;
}

// Same pattern again. _openPermissionsScreen() passes the screen, the id of the employee row and a
// display title that can include the pharmacy's name.
std::function<void(QWidget *, QString, QString)> &EmployeesScreen::openPermissions()
{
    static std::function<void(QWidget *, QString, QString)> open;
    return open;
}

// Serves both tab clicks and direct calls. The schedule is built on the first visit and then kept,
// so switching back and forth does not rebuild it.
void EmployeesScreen::selectTab(int index)
{
    // Changing the tab bar emits currentChanged, which calls this method again with the same
    // index. From tab 0, selectTab(1) lets that inner call build the schedule, and the outer call
    // then finds attendance_ set and builds no second one.
    if (tabs_->currentIndex() != index)
        tabs_->setCurrentIndex(index);
    if (index == 1 && !attendance_) {
        // The schedule and its live query start when the tab is first shown.
        EmployeeShiftController *shifts = nullptr;
        // Without a registered shift controller the section is still created, with a null
        // controller.
        if (Registry::hasInstance() && Registry::instance().isRegistered<EmployeeShiftController>())
            shifts = &Registry::instance().get<EmployeeShiftController>();
        auto *scroll = new QScrollArea(pages_);
        scroll->setObjectName(QStringLiteral("employees_schedule_scroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        attendance_ = new EmployeeAttendanceSection(shifts, scroll);
        scroll->setWidget(attendance_);
        // Added after the staff page, which makes it page 1 and lets the tab index double as the
        // page index.
        pages_->addWidget(scroll);
    }
    pages_->setCurrentIndex(index == 1 ? 1 : 0);
}

// The pending search callback uses this screen, so the debouncer is disposed before the members
// go. The gates started in the constructor are stopped here as their counterpart.
EmployeesScreen::~EmployeesScreen()
{
    debouncer_.dispose();
    stopOperatorScopedGates();
}

// Caches the manager flag and the acting user's id for the buttons and for _isSelf(). Without an
// auth service they become false and empty, which hides all manager actions.
void EmployeesScreen::readRoleGates()
{
    AuthService *auth = authService();
    isManager_ = auth && auth->isManager();
    actingUserId_ = auth ? auth->getActingUserId().value_or(QString()) : QString();
    // Makes the render() below build the body afresh even though the controller's state did not
    // change.
    mode_ = -1;
    if (add_)
        add_->setVisible(isManager_);
    if (controller_)
        render();
}

// The empty check is needed: with no acting user known, an employee row with an empty user id
// would otherwise be taken for the user's own.
bool EmployeesScreen::_isSelf(const EmployeeWithUser &employee) const
{
    return !actingUserId_.isEmpty() && actingUserId_ == employee.employee.userId;
}

// Covers the fixed widgets alone. Texts in the body are set when the body is built, which is why
// changeEvent() also resets mode_ and renders again.
void EmployeesScreen::retranslate()
{
    title_->setText(tx(u"موظفين", u"employees", u"Çalışanlar"));
    tabs_->setTabText(0, tx(u"موظفين", u"employees", u"Çalışanlar"));
    tabs_->setTabText(1, tx(u"جدول الدوام", u"Shift Schedule", u"Vardiya Programı"));
    search_->setPlaceholderText(QStringLiteral("🔍 ") + tx(u"بحث", u"Search", u"Ara"));
    add_->setText(tx(u"اضافة موظف جديد", u"Add New Employee", u"Yeni Çalışan Ekle"));
}

void EmployeesScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        mode_ = -1;
        render();
    }
    QWidget::changeEvent(event);
}

// The field is read when the delayed call runs, not when it is scheduled, so a fast typist's last
// text is the one searched for.
void EmployeesScreen::_onSearchChanged()
{
    debouncer_.call([this] {
        if (controller_)
            startDetached(controller_->searchEmployees(search_->text()), controller_);
    });
}

// Runs on scroll movement, on changes of the scroll range and from the deferred check in
// renderList(). It acts when the list says its end is near.
void EmployeesScreen::_onScroll()
{
    if (controller_ && list_ && list_->nearEnd())
        startDetached(controller_->loadMoreEmployees(), controller_);
}

// Drops the cached balances first, so that cards rendered from the reloaded rows look them up
// again. After the wait nothing of the screen is used, so it may be closed meanwhile.
QCoro::Task<void> EmployeesScreen::_onRefresh()
{
    balanceCache_.clear();
    QPointer<EmployeesController> controller = controller_;
    if (controller)
        co_await controller->refreshEmployees();
}

// Caches the pending lookup and not its result. A card and the details sheet for the same employee
// thus share one query, even if the sheet is asked for before the answer is there. Entries stay
// until a refresh or a balance change clears the cache.
PersonBalancePill::PendingBalance EmployeesScreen::balanceOf(const QString &employeeId)
{
    auto it = balanceCache_.find(employeeId);
    if (it != balanceCache_.end())
        return it.value();
    PersonBalancePill::PendingBalance balance =
        PersonBalancePill::pending([](QString id) -> QCoro::Task<std::optional<double>> {
            // The lambda captures nothing and takes the id as a parameter on purpose. Parameters
            // are copied into the coroutine's frame, while captures belong to the temporary lambda
            // object and would be gone when the coroutine resumes.
            const double value = co_await TransactionsService::getEmployeeBalance(id);
            co_return value;
        }(employeeId));
    balanceCache_.insert(employeeId, balance);
    return balance;
}

// Uses deleteLater() because a rebuild can be set off by a signal from a widget inside the body,
// such as the retry button. The pointers are cleared at once, so nothing uses the old list or
// cards while they wait for deletion.
void EmployeesScreen::clearBody()
{
    if (current_)
        current_->deleteLater();
    current_ = nullptr;
    list_ = nullptr;
    cards_ = nullptr;
}

// Brings the body in line with the controller. Widgets are replaced when the mode changes; while
// the list stays a list it is refilled, so the list widget itself is not thrown away with each
// change of the rows.
void EmployeesScreen::render()
{
    if (!controller_)
        return;
    const EmployeesController &c = *controller_;
    // The order of the tests sets the priority: loading hides an earlier error, and an error hides
    // rows that are still there. Empty is reached when neither applies and there are no rows.
    const int mode = c.isLoading ? Loading : !c.errorMessage.isEmpty() ? Error : c.employees.isEmpty() ? Empty : List;
    if (mode == List && mode_ == List) {
        renderList();
        return;
    }
    // A spinner or empty notice already in view needs no rebuild. An error does, because its
    // message may have changed.
    if (mode == mode_ && mode != Error)
        return;
    clearBody();
    mode_ = mode;
    switch (mode) {
    case Loading: {
        auto *holder = new QWidget(this);
        auto *v = new QVBoxLayout(holder);
        v->addStretch();
        v->addWidget(PartyListFrame::spinnerRow(holder));
        v->addStretch();
        holder->setObjectName(QStringLiteral("employees_loading"));
        current_ = holder;
        break;
    }
    case Error: {
        auto *holder = new QWidget(this);
        holder->setObjectName(QStringLiteral("employees_error"));
        auto *v = new QVBoxLayout(holder);
        v->addStretch();
        // The message is copied into the label when built, which is the reason render() rebuilds
        // on a repeated error.
        auto *message = new QLabel(QStringLiteral("⚠ ") + c.errorMessage, holder);
        message->setObjectName(QStringLiteral("employees_error_text"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        message->setStyleSheet(QStringLiteral("color:#F28B82;"));
        v->addWidget(message);
        auto *retry = new QPushButton(tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"), holder);
        retry->setObjectName(QStringLiteral("employees_retry"));
        // Starts a fresh load. The screen changes when the controller reports its new state, not
        // from this handler.
        connect(retry, &QPushButton::clicked, this, [this] {
            if (controller_)
                startDetached(controller_->loadEmployees(), controller_);
        });
        v->addWidget(retry, 0, Qt::AlignHCenter);
        v->addStretch();
        current_ = holder;
        break;
    }
    case Empty: {
        AppEmptyState::Args args;
        args.icon = QStringLiteral("people");
        args.iconSize = 80;
        args.title = tx(u"لا يوجد موظفين", u"No employees found", u"Çalışan bulunamadı");
        current_ = new AppEmptyState(args, this);
        current_->setObjectName(QStringLiteral("employees_empty"));
        break;
    }
    case List: {
        list_ = new PagedCardList(this);
        list_->setObjectName(QStringLiteral("employees_list"));
        // Every movement of the bar can ask for the next page; _onScroll() does the test for the
        // end of the list.
        connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _onScroll(); });
        // A list that shrank under a scroll bar scrolled to its end asks for the next page too (one
        // not scrolled, as while the first page is laid out, asks for nothing).
        connect(list_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
            if (list_ && list_->verticalScrollBar()->value() > 0)
                _onScroll();
        });
        // Set before the list is filled, so that current_ and list_ name the same widget from here
        // on and clearBody() removes both.
        current_ = list_;
        renderList();
        break;
    }
    }
    body_->addWidget(current_);
}

// The mark depends on whether a suspension time exists, not on its value: it is not compared with
// the current time.
QString EmployeesScreen::statusMark(const EmployeeWithUser &employee)
{
    return employee.employee.suspendedAt.has_value() ? QStringLiteral("🔴") : QStringLiteral("🟢");
}

// Hands the current rows to the list. It needs list_ to exist, so render() calls it in list mode
// alone.
void EmployeesScreen::renderList()
{
    const EmployeesController &c = *controller_;
    // The cards are painted by one grid from the rows; only the loading row below it is a widget.
    const auto grid = [this](int, QWidget *parent) -> QWidget * {
        // The click handler gets an index and not a row, and the rows may have become fewer since
        // the cards were drawn, hence the bounds check. The row is then passed by value, so later
        // changes of the list do not affect the open details.
        cards_ = new PersonCardGrid([this](int index) {
            if (controller_ && index < controller_->employees.size())
                startDetached(showDetails(controller_->employees.at(index)), this);
        }, parent);
        cards_->setObjectName(QStringLiteral("employee_cards"));
        return cards_;
    };
    QWidget *loading = nullptr;
    // The row with the spinner exists while a further page is being fetched; otherwise null is
    // passed and nothing is shown below the cards.
    if (c.isLoadingMore) {
        loading = PartyListFrame::spinnerRow();
        loading->setObjectName(QStringLiteral("employees_loading_more"));
    }
    // Has to come before setCards(): the builder passed here is what creates the grid and sets
    // cards_.
    list_->showCards({QStringLiteral("cards")}, grid, loading);
    QList<PersonCardGrid::Card> cards;
    cards.reserve(c.employees.size());
    for (const EmployeeWithUser &row : c.employees) {
        const QString id = row.employee.id.value_or(QString());
        PersonCardGrid::Card card;
        card.name = row.user.name.value_or(QString());
        card.phone = row.employee.phoneNum1;
        card.secondPhone = row.employee.phoneNum2;
        card.email = row.user.email;
        // A row without an id has nothing to look up, and without this test all such rows would
        // share one cache entry under the empty key.
        if (!id.isEmpty())
            card.balance = balanceOf(id);
        const bool suspended = row.employee.suspendedAt.has_value();
        card.marks = {{statusMark(row), suspended ? QColor(0xFD, 0xEC, 0xEC) : QColor(0xE8, 0xF8, 0xEE)}};
        cards << std::move(card);
    }
    cards_->setCards(std::move(cards), CurrencyHelper::symbol());
    // A next page refused or dropped while the first page loaded again leaves the end of the list in
    // view with nothing asking for more: ask on the next turn, once the list has taken the height of
    // its cards (measured before that, a list that just grew would still seem to end in view).
    if (!c.isLoadingMore && c.hasMore)
        QTimer::singleShot(0, list_, [this] {
            // The grid's new height reaches the list's inner widget, then the scroll range.
            for (int hop = 0; hop < 2; ++hop)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (list_ && list_->verticalScrollBar()->value() > 0)
                _onScroll();
        });
}

// Builds the eight lines of the details sheet in the order they are shown. A missing value becomes
// an empty text instead of dropping its line.
QList<QVariantMap> EmployeesScreen::detailRows(const EmployeeWithUser &e, double balance)
{
    const auto row = [](const char *icon, const QString &label, const QString &value) {
        return QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(icon)},
                           {QStringLiteral("label"), label},
                           {QStringLiteral("value"), value}};
    };
    // A date that is absent or invalid gives an empty text, so the formatter sees valid dates
    // alone.
    const QString birth = e.user.birthDate && e.user.birthDate->isValid()
            ? formatDdMmYyyy(*e.user.birthDate)
            : QString();
    const bool suspended = e.employee.suspendedAt.has_value();
    // The balance is written with two decimals and without a currency sign: 12.5 becomes 12.50 and
    // -3 becomes -3.00.
    return {
        row("email", tx(u"ايميل الموظف", u"Employee Email", u"Çalışan E-posta"), textOf(e.user.email)),
        row("badge", tx(u"رقم الهوية", u"ID Number", u"Kimlik Numarası"), textOf(e.user.idNumber)),
        row("cake", tx(u"تاريخ الميلاد", u"Birth Date", u"Doğum Tarihi"), birth),
        row("phone", tx(u"رقم جوال 1", u"Phone Number 1", u"Telefon Numarası 1"), textOf(e.employee.phoneNum1)),
        row("phone", tx(u"رقم جوال 2", u"Phone Number 2", u"Telefon Numarası 2"), textOf(e.employee.phoneNum2)),
        row("location", tx(u"العنوان", u"Address", u"Adres"), textOf(e.user.address)),
        row("toggle_on", tx(u"الحالة", u"Status", u"Durum"),
            suspended ? tx(u"معطل", u"Disabled", u"Devre dışı") : tx(u"مفعل", u"Enabled", u"Etkin")),
        row("account_balance", tx(u"الرصيد الحالي", u"Current Balance", u"Mevcut Bakiye"), QString::number(balance, 'f', 2)),
    };
}

// The row is taken by value because the coroutine may be suspended while the controller replaces
// its list. Usually the balance was already requested for the card, and then that same lookup is
// awaited.
QCoro::Task<void> EmployeesScreen::showDetails(EmployeeWithUser employee)
{
    QPointer<EmployeesScreen> self(this);
    const QString id = employee.employee.id.value_or(QString());
    // Stays invalid for a row without an id, which therefore ends at the check below just like a
    // balance that could not be read.
    QVariant looked;
    if (!id.isEmpty())
        looked = co_await awaitBalance(balanceOf(id));
    // A balance that could not be read opens nothing.
    if (!self || !looked.isValid())
        co_return;
    const QString name = employee.user.name.value_or(QString());
    const bool manager = isManager_;
    // Managers may delete others but not themselves. Permissions need a user id instead, because
    // _onPermissionsTap() finds the employee rows through the user. Both answers are fixed at the
    // moment the sheet opens.
    const bool canDelete = manager && !_isSelf(employee) && !id.isEmpty();
    const bool canPermissions = manager && !employee.employee.userId.isEmpty();
    PersonDetailsBottomSheet::show(
        [employee, manager, canDelete, canPermissions, self](QWidget *panel) -> QList<QWidget *> {
            QList<QWidget *> actions;
            // Wraps a button so that a click closes the sheet first and then runs the action,
            // which lets the next dialog open without the details still in front.
            const auto action = [panel](const QString &text, const char *name, std::function<void()> run) {
                auto *button = new QPushButton(text);
                button->setObjectName(QString::fromLatin1(name));
                QObject::connect(button, &QPushButton::clicked, panel, [panel, run] {
                    ModalLayer::close(panel);
                    run();
                });
                return button;
            };
            if (manager)
                actions << action(QStringLiteral("✎ ") + tx(u"تعديل", u"Edit", u"Düzenle"), "employee_edit", [self, employee] {
                    // The screen may have gone while the sheet was open, and the hook may be
                    // unassigned; in either case the click just closes the sheet.
                    if (self && openEditDialog())
                        openEditDialog()(self, employee);
                });
            if (canPermissions)
                actions << action(QStringLiteral("🔐 ") + tx(u"الصلاحيات", u"Permissions", u"Yetkiler"), "employee_permissions",
                                  [self, employee] {
                                      if (self)
                                          startDetached(self->_onPermissionsTap(employee), self);
                                  });
            if (canDelete) {
                QPushButton *remove = action(QStringLiteral("🗑 ") + tx(u"حذف", u"Delete", u"Sil"), "employee_delete", [self, employee] {
                    if (self)
                        startDetached(self->_onDeleteEmployeeTap(employee), self);
                });
                remove->setStyleSheet(QStringLiteral("color:#E53935;"));
                actions << remove;
            }
            return actions;
        },
        this, detailRows(employee, looked.toDouble()), name);
}

// Asks for confirmation, deletes through the controller and reports the outcome. It does not touch
// the cards: those follow from the controller's own change signal.
QCoro::Task<void> EmployeesScreen::_onDeleteEmployeeTap(EmployeeWithUser employee)
{
    QPointer<EmployeesScreen> self(this);
    const QString id = employee.employee.id.value_or(QString());
    if (id.isEmpty())
        co_return;
    // Tested again although the button is not offered for one's own row, since the acting user can
    // change between opening the sheet and tapping delete.
    if (_isSelf(employee)) {
        co_await AppSnackBar::danger(EmployeesController::selfRemovalMessage(), std::nullopt, this);
        co_return;
    }
    const QString name = employee.user.name.value_or(QString());
    const QString undone = tx(u"هذا الإجراء لا يمكن التراجع عنه.  سيتم حذف كافة بيانات اليوم نهائيًا من النظام",
                              u"This action cannot be undone. All data will be permanently deleted.",
                              u"Bu işlem geri alınamaz. Tüm veriler kalıcı olarak silinecek.");
    ConfirmDialogArgs args;
    // With a name known, it stands above the warning, separated by a blank line, so the user sees
    // who is about to be removed.
    args.message = name.isEmpty() ? undone : name + QStringLiteral("\n\n") + undone;
    args.warningNote = tx(u"إن كان على جهاز الموظف مبيعات لم تُرفَع بعد، فحذفه الآن يرفضها نهائياً. "
                          u"اطلب منه فتح التطبيق حتى تكتمل المزامنة، ثم احذفه.",
                          u"If this employee's device still holds sales that have not uploaded, removing them now rejects "
                          u"that work permanently. Ask them to open the app until syncing finishes, then remove them.",
                          u"Bu çalışanın cihazında henüz yüklenmemiş satışlar varsa, şimdi kaldırmak o kaydı kalıcı olarak "
                          u"reddeder. Uygulamayı açıp eşitlemenin bitmesini beklemesini isteyin, sonra kaldırın.");
    args.confirmText = tx(u"حذف", u"Delete", u"Sil");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    const bool confirmed =
        co_await AppConfirmDialog::show(this, ConfirmKind::danger, tx(u"حذف الموظف؟", u"Delete employee?", u"Çalışanı sil?"), args);
    // Both the screen and the controller can disappear while the dialog is open, so each is tested
    // before the deletion starts.
    if (!confirmed || !self || !controller_)
        co_return;
    const bool removed = co_await controller_->deleteEmployee(id);
    if (!self)
        co_return;
    if (removed)
        co_await AppSnackBar::success(tx(u"تم حذف الموظف بنجاح", u"Employee deleted successfully", u"Çalışan başarıyla silindi"),
                                      std::nullopt, this);
    else
        co_await AppSnackBar::danger(somethingWentWrong(), std::nullopt, this);
}

// Joins employee rows (employee id, organization id) with manageable organizations (id, name).
// Rows (e1, o1) and (e2, o3) with organizations o1 "A" and o2 "B" give one target: e1, o1, "A".
// The order of the rows is kept.
QList<_PermissionTarget> EmployeesScreen::permissionTargets(const QList<QPair<QString, QString>> &rows,
                                                           const QList<QPair<QString, QString>> &manageable)
{
    QList<_PermissionTarget> out;
    for (const auto &row : rows)
        for (const auto &org : manageable)
            if (org.first == row.second) {
                out << _PermissionTarget{row.first, row.second, org.second};
                // Stops at the first match, so an organization listed twice still gives one target
                // per employee row.
                break;
            }
    return out;
}

// Without an organization name the dash is left out as well, so the title does not end in a loose
// separator.
QString EmployeesScreen::permissionsTitle(const QString &name, const QString &organizationName)
{
    return organizationName.isEmpty() ? name : name + QStringLiteral(" — ") + organizationName;
}

// Finds out which employee row to edit, as one user can have a row in several pharmacies. It takes
// the organizations the acting user manages, reads the user's rows and matches them: no match
// shows a warning, one opens directly and several go through the picker.
QCoro::Task<void> EmployeesScreen::_onPermissionsTap(EmployeeWithUser employee)
{
    QPointer<EmployeesScreen> self(this);
    const QString userId = employee.employee.userId;
    if (userId.isEmpty())
        co_return;
    QList<QPair<QString, QString>> manageable;
    if (AuthService *auth = authService()) {
        const std::optional<User> user = auth->getCurrentUser();
        manageable = TerminalOperatorState::manageableOrganizationsFor(user && user->roles ? *user->roles : QList<Roles>());
    }
    // Checked before the rows are read, since without a manageable organization no row could
    // match.
    if (manageable.isEmpty()) {
        AppSnackBar::danger(somethingWentWrong(), std::nullopt, this);
        co_return;
    }
    QList<QPair<QString, QString>> rows;
    // One flag covers a missing service and a read that throws, so both end in the same message.
    // That message waits until after the self check, because it needs the screen to be alive.
    bool failed = !Registry::hasInstance() || !Registry::instance().isRegistered<EmployeesService>();
    if (!failed) {
        try {
            rows = co_await Registry::instance().get<EmployeesService>().liveEmployeeRowsOfUser(userId);
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("Employee rows not read: ") + QString::fromUtf8(e.what());
            failed = true;
        }
    }
    if (!self)
        co_return;
    if (failed) {
        AppSnackBar::danger(somethingWentWrong(), std::nullopt, this);
        co_return;
    }
    const QList<_PermissionTarget> targets = permissionTargets(rows, manageable);
    const QString name = employee.user.name.value_or(QString());
    if (targets.isEmpty()) {
        AppSnackBar::warning(somethingWentWrong(), std::nullopt, this);
        co_return;
    }
    // With a single match there is nothing to choose, so the picker is skipped.
    if (targets.size() == 1) {
        _openPermissionsScreen(targets.first(), name);
        co_return;
    }
    // Empty when the picker was closed without a choice; then nothing opens and no message is
    // shown.
    const std::optional<_PermissionTarget> chosen = co_await _showPharmacyPicker(targets, name);
    if (self && chosen)
        _openPermissionsScreen(*chosen, name);
}

// Lets the user choose one target and returns it, or nothing when the sheet is dismissed. The
// arguments are values because the coroutine is suspended while the sheet is open, and the builder
// keeps its own copies.
QCoro::Task<std::optional<_PermissionTarget>> EmployeesScreen::_showPharmacyPicker(QList<_PermissionTarget> targets, QString name)
{
    AppSheet::Options options;
    options.maxWidth = 420;
    const AppSheet::SheetBuilder builder = [targets, name](bool inSheet) -> QWidget * {
        auto *panel = new QWidget;
        panel->setObjectName(QStringLiteral("employees_pharmacy_picker"));
        QVBoxLayout *v = AppSheet::panelColumn(panel, inSheet);
        auto *title = new QLabel(tx(u"صلاحيات الموظف - ", u"Employee Permissions - ", u"Çalışan Yetkileri - ") + name, panel);
        title->setWordWrap(true);
        QFont f = title->font();
        f.setPixelSize(16);
        f.setWeight(QFont::DemiBold);
        title->setFont(f);
        v->addWidget(title);
        for (int i = 0; i < targets.size(); ++i) {
            const _PermissionTarget &t = targets.at(i);
            auto *line = new QToolButton(panel);
            line->setObjectName(QStringLiteral("employees_picker_target"));
            line->setToolButtonStyle(Qt::ToolButtonTextOnly);
            line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            line->setMinimumHeight(44);
            line->setAutoRaise(true);
            // Falls back to the organization's id when it has no name, so that no line is blank.
            line->setText(QStringLiteral("🏥  ") + (t.organizationName.isEmpty() ? t.organizationId : t.organizationName) +
                          QStringLiteral("  ›"));
            // Closes the sheet with the position in targets as its result. The index is captured
            // by value, giving each line its own number.
            QObject::connect(line, &QToolButton::clicked, panel, [panel, i] { ModalLayer::close(panel, i); });
            v->addWidget(line);
        }
        return panel;
    };
    const QVariant picked = co_await AppSheet::show(this, builder, options);
    bool ok = false;
    const int index = picked.toInt(&ok);
    // A dismissed sheet gives no valid number. The range test also keeps any other result from
    // reaching targets.at(), which requires an index within the list.
    if (!picked.isValid() || !ok || index < 0 || index >= targets.size())
        co_return std::nullopt;
    co_return targets.at(index);
}

// Passes the id of the matched employee row and not the user's id, so the permissions opened
// belong to the chosen pharmacy. With no hook assigned it does nothing.
void EmployeesScreen::_openPermissionsScreen(const _PermissionTarget &target, const QString &name)
{
    if (openPermissions())
        openPermissions()(this, target.employeeId, permissionsTitle(name, target.organizationName));
}
