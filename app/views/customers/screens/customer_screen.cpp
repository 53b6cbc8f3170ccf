/*
 * Builds the customer list page and the details panel that opens from a card. CustomersController
 * holds the rows, filters and loading state; its changed signal leads to render(), which turns the
 * rows into cards for PartyListFrame. User actions travel the other way, through the frame's
 * callbacks and the toolbar buttons into controller coroutines. The cards and the details share
 * one balance cache, so it has to be emptied before a redraw that should show new amounts. Once
 * the controller is gone, the page stays up but its list stops updating.
 */
#include "views/customers/screens/customer_screen.h"
#include "core/utils/date_input_formatter.h"

#include "bindings/registry.h"
#include "controllers/allergies/allergies_controller.h"
#include "controllers/customers/customers_controller.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/completion.h"
#include "core/utils/detach.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/party_list_frame.h"
#include "services/auth/auth_service.h"
#include "services/money/transactions_service.h"
#include "views/reports/screens/statement/party_statement_screen.h"
#include "views/customers/widgets/customers_filter_sheet.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Folds a missing value and an empty one into the same empty string, so callers need a single
// isEmpty() test.
QString textOf(const std::optional<QString> &v) { return v.value_or(QString()); }

// Gives null when there is no registry or the service was never registered, so the page can be
// built without it; callers have to test the result.
AuthService *authService()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return nullptr;
    return &Registry::instance().get<AuthService>();
}

AllergiesController *allergiesController()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AllergiesController>())
        return nullptr;
    return &Registry::instance().get<AllergiesController>();
}

// The filter button's small filled dot at its top-right corner while filters are active.
class FilterButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    bool active = false;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QToolButton::paintEvent(e);
        if (!active)
            return;
        // Painted after the base class so that the dot lies on top of the button. At the 40 by 40
        // size set by the screen its centre is (33, 7) with radius 4, covering x 29 to 37 and y 3
        // to 11.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFF0277BF));
        p.drawEllipse(QPointF(width() - 7, 7), 4, 4);
    }
};

// Waits for a lookup that may be shared with a card. The handle is taken by value, so the
// coroutine keeps its own copy while suspended. isDone() has to be tested first: a lookup that
// already finished has emitted completed, and waiting for that signal again would never resume.
QCoro::Task<QVariant> awaitBalance(PersonBalancePill::PendingBalance balance)
{
    if (!balance->isDone())
        co_await qCoro(balance.get(), &Completion::completed);
    co_return balance->value();
}

} // namespace

CustomersEmptyState::CustomersEmptyState(bool isSearching, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("customers_empty"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    AppEmptyState::Args args;
    args.icon = isSearching ? QStringLiteral("search-status") : QStringLiteral("people");
    args.iconSize = 80;
    args.title = isSearching ? tx(u"لا توجد نتائج", u"No results found", u"Sonuç bulunamadı")
                             : tx(u"لا يوجد عملاء", u"No customers found", u"Müşteri bulunamadı");
    column->addWidget(new AppEmptyState(args, this));
}

// Hands out a reference to one function shared by all screens, so assigning to the result installs
// the dialog. It starts empty, and calling an empty std::function throws, which is why the callers
// test it first.
std::function<void(QWidget *)> &CustomerScreen::openAddDialog()
{
    static std::function<void(QWidget *)> open;
    return open;
}

std::function<void(QWidget *, CustomerWithUser)> &CustomerScreen::openEditDialog()
{
    static std::function<void(QWidget *, CustomerWithUser)> open;
    return open;
}

// Creates the widgets, then wires the controller, draws once and leaves the start of the watch to
// the event loop. A null controller is accepted: the signal connections are skipped and the
// callbacks test the pointer again each time, since it also turns null when the controller is
// destroyed.
CustomerScreen::CustomerScreen(CustomersController *controller, QWidget *parent) : QWidget(parent), controller_(controller)
{
    setObjectName(QStringLiteral("/customer_screen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("customers_title"));
    QFont big = title_->font();
    big.setBold(true);
    big.setPixelSize(20);
    title_->setFont(big);
    column->addWidget(title_);

    auto *toolbar = new QHBoxLayout;
    toolbar->addStretch();
    refreshButton_ = new QPushButton(QStringLiteral("⟳"), this);
    refreshButton_->setObjectName(QStringLiteral("customers_refresh"));
    connect(refreshButton_, &QPushButton::clicked, this, [this] { startDetached(_onRefresh(), this); });
    toolbar->addWidget(refreshButton_);
    filter_ = new FilterButton(this);
    filter_->setObjectName(QStringLiteral("customers_filter"));
    filter_->setText(QStringLiteral("☰"));
    filter_->setFixedSize(40, 40);
    connect(filter_, &QToolButton::clicked, this, [this] {
        if (controller_)
            startDetached(CustomersFilterSheet::show(this, controller_), this);
    });
    toolbar->addWidget(filter_);
    add_ = new QPushButton(this);
    add_->setObjectName(QStringLiteral("customers_add"));
    connect(add_, &QPushButton::clicked, this, [this] {
        if (openAddDialog())
            openAddDialog()(this);
    });
    toolbar->addWidget(add_);
    column->addLayout(toolbar);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("customers_search"));
    search_->setClearButtonEnabled(true);
    column->addWidget(search_);
    PartyListFrame::Args frame;
    frame.prefix = QStringLiteral("customers");
    // Runs when the frame asks for an empty state, so isSearching() is read at that moment and not
    // when the page is built.
    frame.emptyState = [this](QWidget *parent) -> QWidget * {
        return new CustomersEmptyState(controller_ && controller_->isSearching(), parent);
    };
    frame.onNearEnd = [this] {
        if (controller_)
            startDetached(controller_->loadMoreCustomers(), controller_);
    };
    // The index refers to the painted cards, so it is checked against the current rows, which may
    // have become fewer since. showDetails takes its row by value and does not depend on the list
    // afterwards.
    frame.onCardTap = [this](int index) {
        if (controller_ && index < controller_->customers.size())
            startDetached(showDetails(controller_->customers.at(index)), this);
    };
    frame_ = new PartyListFrame(frame, this);
    column->addWidget(frame_, 1);
    // Has to come after the title, search field, filter and add button exist, because it writes to
    // all four without testing them.
    retranslate();
    startOperatorScopedGates(this);
    if (controller_)
        connect(controller_, &CustomersController::changed, this, [this] { render(); });
    // A payment, sale or return elsewhere: the cards and the details look their balances up again.
    if (controller_)
        connect(controller_, &CustomersController::balancesChanged, this, [this] {
            // Order matters: render() asks balanceOf() for every row, and with the cache still
            // filled it would get the old finished lookups back.
            balanceCache_.clear();
            frame_->resetCards();
            render();
        });
    render();
    // A zero timer runs on the next turn of the event loop, after the constructor has returned,
    // and is dropped if the screen is destroyed first. An exception from the start is logged and
    // goes no further, so the search field is connected in either case. Text set before that turn
    // starts no search.
    QTimer::singleShot(0, this, [this] {
        try {
            if (controller_)
                controller_->startWatchingCustomers();
            (void)allergiesController();
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("Error starting customer watch: ") + QString::fromUtf8(e.what());
        }
        connect(search_, &QLineEdit::textChanged, this, [this] { _onSearchChanged(); });
    });
}

CustomerScreen::~CustomerScreen()
{
    // Stopped here while the object is still a CustomerScreen; once this destructor has finished,
    // a virtual call to readRoleGates() would no longer reach this class.
    stopOperatorScopedGates();
}

// Without an AuthService both rights become false, which hides the edit button and the "Added by"
// row.
void CustomerScreen::readRoleGates()
{
    AuthService *auth = authService();
    canEdit_ = auth && auth->canEditCustomers();
    isManager_ = auth && auth->isManager();
}

void CustomerScreen::retranslate()
{
    title_->setText(tx(u"الزبائن", u"Customers", u"Müşteriler"));
    search_->setPlaceholderText(tx(u"بحث", u"Search", u"Ara"));
    filter_->setToolTip(tx(u"فلترة", u"Filter", u"Filtre"));
    add_->setText(QStringLiteral("+ ") + tx(u"إضافة زبون جديد", u"Add New Customer", u"Müşteri Ekle"));
}

// tx() yields plain strings that the widgets keep, so a language change has to set the fixed texts
// again, rebuild the frame and redraw the cards.
void CustomerScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        frame_->rebuild();
        render();
    }
    QWidget::changeEvent(event);
}

void CustomerScreen::resizeEvent(QResizeEvent *event)
{
    // Measures the whole window, not this widget: at 1199 pixels the title shows, at 1200 it is
    // hidden.
    title_->setVisible(window()->width() < 1200);
    QWidget::resizeEvent(event);
}

void CustomerScreen::_onSearchChanged()
{
    // The text is read when the pause ends, so the search uses what the field holds then and not
    // what it held at the first keystroke.
    frame_->searchAfterPause([this] {
        if (controller_)
            startDetached(controller_->searchCustomers(search_->text()), controller_);
    });
}

void CustomerScreen::_onScroll() { frame_->onScroll(); }

// Drops the cached balances before the rows are fetched again. It does not redraw by itself; that
// happens through the controller's changed signal. The controller pointer is copied into the
// coroutine, so nothing after the wait reads a member of the screen.
QCoro::Task<void> CustomerScreen::_onRefresh()
{
    balanceCache_.clear();
    frame_->resetCards(); // the cards are built again with fresh lookups
    QPointer<CustomersController> controller = controller_;
    if (controller)
        co_await controller->refreshCustomers();
}

// Returns the cached lookup for this id, finished or not, or starts one and stores it. Several
// callers therefore share one request: opening the details while the card is still loading waits
// for the same lookup.
PersonBalancePill::PendingBalance CustomerScreen::balanceOf(const QString &customerId)
{
    auto it = balanceCache_.find(customerId);
    if (it != balanceCache_.end())
        return it.value();
    PersonBalancePill::PendingBalance balance =
        PersonBalancePill::pending([](QString id) -> QCoro::Task<std::optional<double>> {
            const double value = co_await TransactionsService::getCustomerBalance(id);
            co_return value;
        }(customerId));
    balanceCache_.insert(customerId, balance);
    return balance;
}

void CustomerScreen::paintFilterButton()
{
    const bool active = controller_ && controller_->hasActiveFilters();
    // The cast relies on filter_ being created as a FilterButton in the constructor. The header
    // knows it only as QToolButton because the subclass is local to this file.
    auto *button = static_cast<FilterButton *>(filter_);
    button->active = active;
    button->setProperty("activeFilters", active);
    button->setStyleSheet(active ? QStringLiteral("QToolButton { color: #0277BF; background: rgba(2, 119, 191, 20); "
                                                  "border: 1px solid #0277BF; border-radius: 8px; }")
                                 : QStringLiteral("QToolButton { border: 1px solid rgba(0, 0, 0, 30); border-radius: 8px; }"));
    // active is a plain field, so changing it schedules no repaint; this call makes the dot appear
    // or vanish.
    button->update();
}

// Redraws the page from the controller's present state and can be called any number of times. The
// filter button is painted before the null test, so without a controller it still gets its
// inactive look.
void CustomerScreen::render()
{
    paintFilterButton();
    if (!controller_)
        return;
    const CustomersController &c = *controller_;
    const PartyListFrame::Mode mode = PartyListFrame::modeOf(c.isLoading, c.errorMessage, c.customers.isEmpty());
    // The cards are painted by one grid from the rows: a page more costs no widgets.
    QList<PersonCardGrid::Card> cards;
    // In the other modes the cards stay empty and no balance lookup is started.
    if (mode == PartyListFrame::Mode::list) {
        cards.reserve(c.customers.size());
        for (const CustomerWithUser &row : c.customers) {
            PersonCardGrid::Card card;
            card.name = row.user.name.value_or(QString());
            card.phone = row.customer.phoneNum1;
            card.secondPhone = row.customer.phoneNum2;
            card.nickname = row.customer.nickname;
            card.email = row.user.email;
            // Starts a lookup only for ids not seen since the cache was last cleared. When a
            // second page of 30 arrives, the loop covers 60 rows but starts 30 lookups, given
            // distinct ids.
            card.balance = balanceOf(row.customer.id);
            card.chevron = false;
            cards << std::move(card);
        }
    }
    frame_->showPainted(mode, c.errorMessage, std::move(cards), CurrencyHelper::symbol(), c.isLoadingMore);
}

// Compares in lower case, so "insuranceCompany" and "INSURANCE_COMPANY" both give the insurance
// label. An unknown type comes back with its own spelling: "VIP" stays "VIP".
QString CustomerScreen::_translateCustomerType(const QString &type)
{
    const QString key = type.toLower();
    if (key == QLatin1String("personal"))
        return tx(u"شخصي", u"Personal", u"Bireysel");
    if (key == QLatin1String("company"))
        return tx(u"شركة", u"Company", u"Şirket");
    if (key == QLatin1String("insurance_company") || key == QLatin1String("insurancecompany"))
        return tx(u"شركة تأمين", u"Insurance Company", u"Sigorta Şirketi");
    if (key == QLatin1String("organization"))
        return tx(u"مؤسسة", u"Organization", u"Organizasyon");
    return type;
}

// Builds ten rows in a fixed order, plus an eleventh for managers when the creator's name is
// known. It is static and reads no screen state, so everything it needs comes in as arguments.
QList<QVariantMap> CustomerScreen::detailRows(const CustomerWithUser &c, double balance, bool isManager,
                                              const QStringList &allergyNames)
{
    const auto row = [](const char *icon, const QString &label, const QString &value) {
        return QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(icon)},
                           {QStringLiteral("label"), label},
                           {QStringLiteral("value"), value}};
    };
    // Falls back in three steps: the resolved names, such as "Penicillin, Latex", then the
    // customer's free text, then a dash.
    QString allergies = allergyNames.join(QStringLiteral(", "));
    if (allergies.isEmpty())
        allergies = textOf(c.customer.otherAllergyNames);
    if (allergies.isEmpty())
        allergies = QStringLiteral("-");
    const QString birth = c.user.birthDate && c.user.birthDate->isValid()
            ? formatDdMmYyyy(*c.user.birthDate)
            : QString();
    QList<QVariantMap> rows{
        row("email", tx(u"الايميل", u"Email", u"E-posta"), textOf(c.user.email)),
        row("badge", tx(u"رقم الهوية", u"ID Number", u"Kimlik Numarası"), textOf(c.user.idNumber)),
        row("cake", tx(u"تاريخ الميلاد", u"Birth Date", u"Doğum Tarihi"), birth),
        row("phone", tx(u"رقم جوال 1", u"Mobile Number 1", u"Mobil Numara 1"), textOf(c.customer.phoneNum1)),
        row("phone", tx(u"رقم جوال 2", u"Mobile Number 2", u"Mobil Numara 2"), textOf(c.customer.phoneNum2)),
        row("medical_services", tx(u"نوع الحساسية", u"Allergy Type", u"Alerji Türü"), allergies),
        row("person", tx(u"نوع الزبون", u"Customer Type", u"Müşteri Türü"), _translateCustomerType(c.customer.type)),
        row("wallet", tx(u"الحد الأقصى للرصيد", u"Maximum Balance", u"Maksimum Bakiye"),
            QString::number(c.customer.maxBalanceLimit.value_or(0), 'f', 2)),
        row("payment", tx(u"مبلغ أخر دفعة", u"Last Payment Amount", u"Son Ödeme Tutarı"),
            QString::number(c.customer.lastPaymentAmount, 'f', 2)),
        row("account_balance", tx(u"الرصيد الحالي", u"Current Balance", u"Mevcut Bakiye"), QString::number(balance, 'f', 2)),
    };
    // A non-empty text proves that the optional holds a value, which is what allows the
    // dereference below.
    if (isManager && !textOf(c.createdByName).isEmpty())
        rows << row("person_add", tx(u"أُضيف بواسطة", u"Added by", u"Ekleyen"), *c.createdByName);
    return rows;
}

// Waits for the balance and then opens the panel. The customer is a copy held by the coroutine, so
// a list reloaded during the wait does not change what is shown.
QCoro::Task<void> CustomerScreen::showDetails(CustomerWithUser customer)
{
    // The screen can be destroyed during the wait, so members may be touched afterwards only once
    // this pointer has been tested.
    QPointer<CustomerScreen> self(this);
    const QVariant looked = co_await awaitBalance(balanceOf(customer.customer.id));
    // A lookup that failed opens no details.
    if (!self || !looked.isValid())
        co_return;
    QStringList allergyNames;
    if (AllergiesController *allergies = allergiesController(); allergies && customer.customer.allergyIds)
        allergyNames = allergies->getAllergyNamesByIds(*customer.customer.allergyIds);
    const QString name = customer.user.name.value_or(QString());
    // Copied now, so an open panel keeps the edit right it was opened with even if canEdit_
    // changes later.
    const bool canEdit = canEdit_;
    PersonDetailsBottomSheet::show(
        [customer, name, canEdit, self](QWidget *panel) -> QList<QWidget *> {
            QList<QWidget *> actions;
            auto *statement = new QPushButton(QStringLiteral("🧾 ") + tx(u"حركات الزبون", u"Customer movements", u"Müşteri hareketleri"));
            statement->setObjectName(QStringLiteral("customer_statement"));
            const QString id = customer.customer.id;
            QObject::connect(statement, &QPushButton::clicked, panel, [panel, id, name] {
                ModalLayer::close(panel);
                AppNavigator::push(QStringLiteral("PartyStatementScreen"), PartyStatementScreen::customer(id, name));
            });
            actions << statement;
            if (canEdit) {
                auto *edit = new QPushButton(QStringLiteral("✎ ") + tx(u"تعديل", u"Edit", u"Düzenle"));
                edit->setObjectName(QStringLiteral("customer_edit"));
                QObject::connect(edit, &QPushButton::clicked, panel, [panel, customer, self] {
                    ModalLayer::close(panel);
                    // The panel's button holds only a guarded pointer to the screen, which serves
                    // as the context of the edit dialog; if the screen is gone or no dialog is
                    // installed, the click just closes the panel.
                    if (self && openEditDialog())
                        openEditDialog()(self, customer);
                });
                actions << edit;
            }
            return actions;
        },
        this, detailRows(customer, looked.toDouble(), isManager_, allergyNames), name);
}
