/*
 * Supplies the customer side of the shared payment form: where the parties and balances come from,
 * the wording, and how a bank payment is handed to the controller. The base form drives it through
 * the overrides, from start() onwards. On top of that it adds a button that creates a customer and
 * selects it straight away, after which the party list is loaded again.
 */
#include "views/payment/widgets/custom_batch_customer.h"

#include "controllers/payment/payment_controller.h"
#include "core/localization/app_language.h"
#include "core/localization/follow_language.h"
#include "core/utils/detach.h"
#include "repositories/_shared/live_count.h"
#include "repositories/customers/customers_repository.h"
#include "services/customer_picker_service/customer_picker_service.h"
#include "services/money/transactions_service.h"
#include "views/customers/screens/add_customer_screen.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

// The reference is to one static shared by all forms, so an assignment changes the dialog for the
// whole process.
std::function<QCoro::Task<std::optional<NewCustomerResult>>(QWidget *)> &CustomBatchCustomer::addCustomerDialog()
{
    static std::function<QCoro::Task<std::optional<NewCustomerResult>>(QWidget *)> open =
        [](QWidget *context) { return AddCustomerScreen::open(context); };
    return open;
}

CustomBatchCustomer::CustomBatchCustomer(QWidget *parent) : PaymentBatchForm(PaymentParty::customer, parent)
{
    setObjectName(QStringLiteral("CustomBatchCustomer"));
    // start() calls the virtual hooks, so it has to run here, where the overrides of this class
    // are in force, and not in the base constructor. It also builds the row that the button joins
    // below.
    start();
    addButton_ = new QToolButton(this);
    addButton_->setObjectName(QStringLiteral("addCustomerButton"));
    addButton_->setFixedSize(48, 48);
    addButton_->setText(QStringLiteral("+"));
    followLanguage(addButton_, [button = addButton_] { button->setToolTip(tx(u"إضافة زبون جديد", u"Add New Customer", u"Müşteri Ekle")); });
    addButton_->setStyleSheet(QStringLiteral("QToolButton { background: #0277BF; color: white; border-radius: 8px; "
                                             "font-size: 22px; }"));
    connect(addButton_, &QToolButton::clicked, this, [this] { startDetached(_openAddCustomerDialog(), this); });
    pickerRow()->addWidget(addButton_, 0, Qt::AlignBottom);
}

QCoro::Task<void> CustomBatchCustomer::_openAddCustomerDialog()
{
    // The form may be closed while the dialog or the balance lookup is pending, so self is checked
    // after each of them before a member is touched.
    QPointer<CustomBatchCustomer> self(this);
    const std::optional<NewCustomerResult> added = co_await addCustomerDialog()(this);
    if (!self || !added)
        co_return;
    const double balance = co_await TransactionsService::getCustomerBalance(added->id);
    if (!self)
        co_return;
    // Selecting comes before the reload: the new customer is shown at once, and the reload then
    // rebuilds the picker with the kept label.
    selectParty(added->id, added->label, balance);
    co_await _loadCustomers();
}

QCoro::Task<QList<PartyOption>> CustomBatchCustomer::loadOptions()
{
    co_return co_await CustomerPickerService::load();
}

QCoro::Task<double> CustomBatchCustomer::balanceOf(QString id)
{
    co_return co_await TransactionsService::getCustomerBalance(id);
}

// The count itself is dropped; only its arrival matters. The base form keeps the returned object
// and deletes it in its destructor.
QObject *CustomBatchCustomer::watchCount(std::function<void()> onValue)
{
    LiveCount *watch = CustomersRepository().watchCount(this);
    connect(watch, &LiveCount::count, this, [onValue](int) { onValue(); });
    return watch;
}

QString CustomBatchCustomer::pickerTitle() const
{
    return tx(u"اختر الزبون", u"Select Customer", u"Müşteri Seç");
}

QString CustomBatchCustomer::searchHint() const
{
    return tx(u"البحث عن اسم الزبون", u"Search for customer name", u"Müşteri adı ara");
}

QString CustomBatchCustomer::noPartyMessage() const
{
    return pickerTitle();
}

std::optional<QString> CustomBatchCustomer::bankPickerLabel() const
{
    return tx(u"البنك المحوّل إليه", u"Destination Bank", u"Alıcı Banka");
}

bool CustomBatchCustomer::bankFieldsComplete() const
{
    return !bankTransferNumberController->text().trimmed().isEmpty();
}

// The customer id is the tenth argument and the supplier's place after it stays empty; the number
// goes last, while the supplier form passes it as the eighth. Several neighbours share a type, so
// a swap would still compile.
QCoro::Task<std::optional<Payment>> CustomBatchCustomer::createBank(PaymentController &controller, double amount,
                                                                    double discount, std::optional<QDateTime> date)
{
    // The chosen bank is the pharmacy's receiving account: its title is the receiving bank; the
    // typed number is the customer's wallet or bank number.
    co_return co_await controller.createBankPayment(bankNameController->text(), isVisa(), bankNotesController->text(),
                                                    transferAccountId(), date, amount, discount, QString(), QString(),
                                                    selectedId(), std::nullopt, bondNumber(),
                                                    bankTransferNumberController->text());
}
