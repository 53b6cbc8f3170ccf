#include "views/employees/screens/employees_screen.h"

#include "bindings/registry.h"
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
#include "services/auth/auth_service.h"
#include "services/money/transactions_service.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

enum Mode { Loading, Error, Empty, List };

QString textOf(const std::optional<QString> &v) { return v.value_or(QString()); }

AuthService *authService()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return nullptr;
    return &Registry::instance().get<AuthService>();
}

QWidget *spinnerRow(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *h = new QHBoxLayout(holder);
    auto *bar = new QProgressBar(holder);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(48, 6);
    h->addStretch();
    h->addWidget(bar);
    h->addStretch();
    return holder;
}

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

// The status mark of a card: red while suspended, else green.
QLabel *statusMark(bool suspended)
{
    auto *mark = new QLabel(suspended ? QStringLiteral("🔴") : QStringLiteral("🟢"));
    mark->setObjectName(QStringLiteral("employee_status"));
    mark->setAlignment(Qt::AlignCenter);
    mark->setFixedSize(28, 28);
    mark->setStyleSheet(suspended ? QStringLiteral("background:#FDECEC;border-radius:14px;")
                                  : QStringLiteral("background:#E8F8EE;border-radius:14px;"));
    return mark;
}

} // namespace

EmployeesScreen::EmployeesScreen(EmployeesController *controller, QWidget *parent) : QWidget(parent), controller_(controller)
{
    setObjectName(QStringLiteral("/employees_screen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("employees_title"));
    QFont big = title_->font();
    big.setBold(true);
    big.setPixelSize(20);
    title_->setFont(big);
    column->addWidget(title_);

    auto *toolbar = new QHBoxLayout;
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("employees_search"));
    search_->setClearButtonEnabled(true);
    toolbar->addWidget(search_, 1);
    // There is no pull gesture on the desktop: the refresh takes its place.
    refresh_ = new QPushButton(QStringLiteral("⟳"), this);
    refresh_->setObjectName(QStringLiteral("employees_refresh"));
    connect(refresh_, &QPushButton::clicked, this, [this] { startDetached(_onRefresh(), this); });
    toolbar->addWidget(refresh_);
    column->addLayout(toolbar);
    body_ = new QVBoxLayout;
    column->addLayout(body_, 1);
    retranslate();
    startOperatorScopedGates(this);
    if (controller_)
        connect(controller_, &EmployeesController::changed, this, [this] { render(); });
    render();
    QTimer::singleShot(0, this, [this] {
        try {
            if (controller_)
                controller_->startWatchingEmployees();
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("Error starting employee watch: ") + QString::fromUtf8(e.what());
        }
        connect(search_, &QLineEdit::textChanged, this, [this] { _onSearchChanged(); });
    });
}

EmployeesScreen::~EmployeesScreen()
{
    debouncer_.dispose();
    stopOperatorScopedGates();
}

void EmployeesScreen::readRoleGates()
{
    AuthService *auth = authService();
    isManager_ = auth && auth->isManager();
    actingUserId_ = auth ? auth->getActingUserId().value_or(QString()) : QString();
    mode_ = -1;
    if (controller_)
        render();
}

bool EmployeesScreen::_isSelf(const EmployeeWithUser &employee) const
{
    return !actingUserId_.isEmpty() && actingUserId_ == employee.employee.userId;
}

void EmployeesScreen::retranslate()
{
    title_->setText(tx(u"موظفين", u"employees", u"Çalışanlar"));
    search_->setPlaceholderText(tx(u"بحث", u"Search", u"Ara"));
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

void EmployeesScreen::_onSearchChanged()
{
    debouncer_.call([this] {
        if (controller_)
            startDetached(controller_->searchEmployees(search_->text()), controller_);
    });
}

void EmployeesScreen::_onScroll()
{
    if (controller_ && list_ && list_->nearEnd())
        startDetached(controller_->loadMoreEmployees(), controller_);
}

QCoro::Task<void> EmployeesScreen::_onRefresh()
{
    balanceCache_.clear();
    if (list_)
        list_->reset(); // the cards are built again with fresh reads
    QPointer<EmployeesController> controller = controller_;
    if (controller)
        co_await controller->refreshEmployees();
}

PersonBalancePill::PendingBalance EmployeesScreen::balanceOf(const QString &employeeId)
{
    auto it = balanceCache_.find(employeeId);
    if (it != balanceCache_.end())
        return it.value();
    PersonBalancePill::PendingBalance balance =
        PersonBalancePill::pending([](QString id) -> QCoro::Task<std::optional<double>> {
            const double value = co_await TransactionsService::getEmployeeBalance(id);
            co_return value;
        }(employeeId));
    balanceCache_.insert(employeeId, balance);
    return balance;
}

void EmployeesScreen::clearBody()
{
    if (current_)
        current_->deleteLater();
    current_ = nullptr;
    list_ = nullptr;
}

void EmployeesScreen::render()
{
    if (!controller_)
        return;
    const EmployeesController &c = *controller_;
    const int mode = c.isLoading ? Loading : !c.errorMessage.isEmpty() ? Error : c.employees.isEmpty() ? Empty : List;
    if (mode == List && mode_ == List) {
        renderList();
        return;
    }
    if (mode == mode_ && mode != Error)
        return;
    clearBody();
    mode_ = mode;
    switch (mode) {
    case Loading: {
        auto *holder = new QWidget(this);
        auto *v = new QVBoxLayout(holder);
        v->addStretch();
        v->addWidget(spinnerRow(holder));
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
        auto *message = new QLabel(QStringLiteral("⚠ ") + c.errorMessage, holder);
        message->setObjectName(QStringLiteral("employees_error_text"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        message->setStyleSheet(QStringLiteral("color:#F28B82;"));
        v->addWidget(message);
        auto *retry = new QPushButton(tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"), holder);
        retry->setObjectName(QStringLiteral("employees_retry"));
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
        connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _onScroll(); });
        current_ = list_;
        renderList();
        break;
    }
    }
    body_->addWidget(current_);
}

void EmployeesScreen::renderList()
{
    const EmployeesController &c = *controller_;
    QStringList keys;
    keys.reserve(c.employees.size());
    for (const EmployeeWithUser &row : c.employees)
        keys << row.employee.id.value_or(QString()) + QLatin1Char('|') + textOf(row.employee.suspendedAt);
    const QString symbol = CurrencyHelper::symbol();
    const auto card = [this, &c, &symbol](int i, QWidget *parent) -> QWidget * {
        const EmployeeWithUser &row = c.employees.at(i);
        const QString id = row.employee.id.value_or(QString());
        PersonCard::Args args;
        args.name = row.user.name.value_or(QString());
        args.phone = row.employee.phoneNum1;
        args.secondPhone = row.employee.phoneNum2;
        args.email = row.user.email;
        QList<QWidget *> trailing;
        if (!id.isEmpty())
            trailing << new PersonBalancePill(balanceOf(id), symbol);
        trailing << statusMark(row.employee.suspendedAt.has_value());
        trailing << new QLabel(layoutDirection() == Qt::RightToLeft ? QStringLiteral("‹") : QStringLiteral("›"));
        args.trailing = trailing;
        args.onTap = [this, row] { startDetached(showDetails(row), this); };
        auto *person = new PersonCard(args, parent);
        person->setObjectName(QStringLiteral("employee_card"));
        return person;
    };
    QWidget *loading = nullptr;
    if (c.isLoadingMore) {
        loading = spinnerRow(nullptr);
        loading->setObjectName(QStringLiteral("employees_loading_more"));
    }
    list_->showCards(keys, card, loading);
}

QList<QVariantMap> EmployeesScreen::detailRows(const EmployeeWithUser &e, double balance)
{
    const auto row = [](const char *icon, const QString &label, const QString &value) {
        return QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(icon)},
                           {QStringLiteral("label"), label},
                           {QStringLiteral("value"), value}};
    };
    const QString birth = e.user.birthDate && e.user.birthDate->isValid()
            ? e.user.birthDate->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
            : QString();
    const bool suspended = e.employee.suspendedAt.has_value();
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

QCoro::Task<void> EmployeesScreen::showDetails(EmployeeWithUser employee)
{
    QPointer<EmployeesScreen> self(this);
    const QString id = employee.employee.id.value_or(QString());
    QVariant looked;
    if (!id.isEmpty())
        looked = co_await awaitBalance(balanceOf(id));
    // A balance that could not be read opens nothing.
    if (!self || !looked.isValid())
        co_return;
    const QString name = employee.user.name.value_or(QString());
    const bool canDelete = isManager_ && !_isSelf(employee) && !id.isEmpty();
    PersonDetailsBottomSheet::show(
        [employee, canDelete, self](QWidget *panel) -> QList<QWidget *> {
            QList<QWidget *> actions;
            if (canDelete) {
                auto *remove = new QPushButton(QStringLiteral("🗑 ") + tx(u"حذف", u"Delete", u"Sil"));
                remove->setObjectName(QStringLiteral("employee_delete"));
                remove->setStyleSheet(QStringLiteral("color:#E53935;"));
                QObject::connect(remove, &QPushButton::clicked, panel, [panel, employee, self] {
                    ModalLayer::close(panel);
                    if (self)
                        startDetached(self->_onDeleteEmployeeTap(employee), self);
                });
                actions << remove;
            }
            return actions;
        },
        this, detailRows(employee, looked.toDouble()), name);
}

QCoro::Task<void> EmployeesScreen::_onDeleteEmployeeTap(EmployeeWithUser employee)
{
    QPointer<EmployeesScreen> self(this);
    const QString id = employee.employee.id.value_or(QString());
    if (id.isEmpty())
        co_return;
    if (_isSelf(employee)) {
        co_await AppSnackBar::danger(EmployeesController::selfRemovalMessage(), std::nullopt, this);
        co_return;
    }
    const QString name = employee.user.name.value_or(QString());
    const QString undone = tx(u"هذا الإجراء لا يمكن التراجع عنه.  سيتم حذف كافة بيانات اليوم نهائيًا من النظام",
                              u"This action cannot be undone. All data will be permanently deleted.",
                              u"Bu işlem geri alınamaz. Tüm veriler kalıcı olarak silinecek.");
    ConfirmDialogArgs args;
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
