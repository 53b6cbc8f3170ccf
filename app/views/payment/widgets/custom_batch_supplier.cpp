/*
 * Supplies the supplier side of the shared payment form: parties, balances, live count, wording
 * and the bank payment. The base form calls these overrides from start() onwards and reports each
 * change of the chosen name through partyLabelChanged, which mirrors it into a hidden line edit.
 */
#include "views/payment/widgets/custom_batch_supplier.h"

#include "controllers/payment/payment_controller.h"
#include "core/localization/app_language.h"
#include "repositories/suppliers/suppliers_repository.h"
#include "services/money/transactions_service.h"
#include "services/supplier_picker_service/supplier_picker_service.h"

#include <QLineEdit>

CustomBatchSupplier::CustomBatchSupplier(QWidget *parent) : PaymentBatchForm(PaymentParty::supplier, parent)
{
    setObjectName(QStringLiteral("CustomBatchSupplier"));
    // Created before start(), so the mirror exists before the base form can report a name.
    supplierController = new QLineEdit(this);
    supplierController->setObjectName(QStringLiteral("supplierController"));
    supplierController->hide();
    start();
}

void CustomBatchSupplier::partyLabelChanged(const QString &label)
{
    if (supplierController)
        supplierController->setText(label);
}

QCoro::Task<QList<PartyOption>> CustomBatchSupplier::loadOptions()
{
    co_return co_await SupplierPickerService::load();
}

QCoro::Task<double> CustomBatchSupplier::balanceOf(QString id)
{
    co_return co_await TransactionsService::getSupplierBalance(id);
}

QObject *CustomBatchSupplier::watchCount(std::function<void()> onValue)
{
    SupplierCountWatch *watch = SuppliersRepository().watchCount(this);
    connect(watch, &SupplierCountWatch::value, this, [onValue](int) { onValue(); });
    return watch;
}

QString CustomBatchSupplier::pickerTitle() const
{
    return tx(u"اختر المورد", u"Select Supplier", u"Tedarikçi Seç");
}

QString CustomBatchSupplier::searchHint() const
{
    return tx(u"بحث عن اسم المورد", u"Search Supplier Name", u"Tedarikçi adı ara");
}

QString CustomBatchSupplier::noPartyMessage() const
{
    return pickerTitle();
}

// Both fields must hold more than blanks; the customer form asks for the number alone.
bool CustomBatchSupplier::bankFieldsComplete() const
{
    return !bankNameController->text().trimmed().isEmpty() && !bankTransferNumberController->text().trimmed().isEmpty();
}

// The typed number is the eighth argument here. The empty optional stands in the customer's place
// and the supplier id follows it, the reverse of the customer form.
QCoro::Task<std::optional<Payment>> CustomBatchSupplier::createBank(PaymentController &controller, double amount,
                                                                    double discount, std::optional<QDateTime> date)
{
    co_return co_await controller.createBankPayment(bankNameController->text(), isVisa(), bankNotesController->text(),
                                                    transferAccountId(), date, amount, discount,
                                                    bankTransferNumberController->text(), QString(), std::nullopt,
                                                    selectedId(), bondNumber());
}
