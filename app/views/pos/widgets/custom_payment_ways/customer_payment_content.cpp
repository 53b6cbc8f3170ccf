/*
 * Runs the customer side of the checkout: picking the customer, typing the amount paid now and,
 * for a bank payment, the transfer details. The customer lists load in the background once the
 * panel is built, and a choice from the drop-down, a recent chip, the initial id or a newly added
 * customer goes through _onCustomerSelected, which reads the balance and limit. Handlers change
 * the panel's state first, then call redraw where the look depends on it and _notifyParent to send
 * the owner a fresh values() snapshot. The coroutines hold a QPointer to the panel and test it
 * after a wait before touching members again. Amount checks allow half a cent (0.005) of rounding
 * noise.
 */
#include "views/pos/widgets/custom_payment_ways/customer_payment_content.h"

#include "bindings/registry.h"
#include "controllers/money/banks_controller.h"
#include "core/forms/input_rule.h"
#include "core/helper/currency_helper.h"
#include "core/helper/picker_helper.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_labeled_drop_down.h"
#include "services/customer_picker_service/customer_picker_service.h"
#include "services/money/transactions_service.h"
#include "services/pos/credit_limit_service.h"
#include "views/customers/screens/add_customer_screen.h"
#include "views/financial_department/widgets/bank_dropdown_field.h"
#include "views/payment/widgets/payment_form_controls.h"
#include "views/pos/widgets/customer_last_transactions_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Turns typed text into an amount that can be used in sums. Empty text, text that is not a number,
// and "inf" or "nan" all give 0, so " 12.50 " gives 12.5 and "abc" gives 0.
double parsed(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

QString filledStyle(const QColor &fill, const QColor &text)
{
    // The fill is written with its alpha, so a translucent tint stays translucent; the text colour
    // is written without alpha and is drawn opaque.
    return QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 10px; padding: 8px 12px; }")
        .arg(fill.name(QColor::HexArgb), text.name());
}

// Stacks a label over an input and returns the box. The layout moves the input from its old parent
// into the box, so the input is from then on destroyed with the box unless it is moved out first.
QWidget *field(const QString &label, QWidget *input, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    l->addWidget(new QLabel(label, box));
    l->addWidget(input);
    // Needed for an input that was hidden explicitly, as rebuildPickers does with the balance
    // field: Qt keeps such a widget hidden when it is moved to a new parent.
    input->show();
    return box;
}
} // namespace

// --- Recent customers row ---

QString RecentCustomersRow::_initials(const QString &name)
{
    // Drops anything in parentheses, then takes the first letter of the first and last words: "Ali
    // Can Demir (Shop)" gives "AD" and "Omar" gives "O". A name that is empty, or only a
    // parenthesised part, gives "?".
    QString s = name;
    s.remove(QRegularExpression(QStringLiteral("\\(.*?\\)")));
    s = s.trimmed();
    if (s.isEmpty())
        return QStringLiteral("?");
    const QStringList words = s.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.size() == 1)
        return words.first().left(1).toUpper();
    return (words.first().left(1) + words.last().left(1)).toUpper();
}

// Builds a strip of chips that scrolls sideways. A click reports only the chip's position in
// names, so the caller must map that position back to a customer.
RecentCustomersRow::RecentCustomersRow(QStringList names, QString selected, QList<std::optional<PickerBadge>> badges,
                                       QColor accent, QColor tint, std::function<void(int)> onSelect, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pos_recent_customers"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *caption = new QLabel(tx(u"الأخيرة", u"RECENT", u"SON"), this);
    caption->setStyleSheet(QStringLiteral("color: #8A8A8A; font-weight: bold; letter-spacing: 1px; font-size: 11px;"));
    column->addWidget(caption);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(44);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // Made without a parent because setWidget below hands the strip to the scroll area, which then
    // owns it.
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (int i = 0; i < names.size(); ++i) {
        const bool isSelected = names[i] == selected;
        // The initials and the name are isolated from each other, so that the initials stand at the
        // chip's reading side whatever the name's script (an Arabic name in English read them last).
        const auto isolated = [](const QString &part) { return QChar(0x2068) + part + QChar(0x2069); };
        QString text = isolated(_initials(names[i])) + QStringLiteral("  ") + isolated(names[i]);
        // The badge list may be shorter than the names; a chip past its end, or one with an empty
        // badge, gets no mark.
        if (i < badges.size() && badges[i])
            text += badges[i]->isHard ? QStringLiteral("  ⛔") : QStringLiteral("  ⚠");
        auto *chip = new QPushButton(text, strip);
        chip->setObjectName(QStringLiteral("pos_recent_customer_%1").arg(i));
        chip->setFixedHeight(36);
        chip->setStyleSheet(isSelected ? filledStyle(accent, Qt::white) : filledStyle(tint, accent));
        connect(chip, &QPushButton::clicked, this, [onSelect, i] {
            if (onSelect)
                onSelect(i);
        });
        row->addWidget(chip);
    }
    // The strip is stretched to the scroll area's width, so this filler takes the spare room and
    // keeps a few chips together at the leading edge.
    row->addStretch(1);
    scroll->setWidget(strip);
    column->addWidget(scroll);
}

// --- Rules ---

std::optional<PickerBadge> CustomerPaymentContent::_ceilingBadge(bool display, std::optional<double> balance,
                                                                 std::optional<double> limit, double total)
{
    // No badge when the display is off, when the balance or limit is unknown, or when the limit is
    // zero or below, which here means that no ceiling applies.
    if (!display || !balance || !limit || !(*limit > 0.005))
        return std::nullopt;
    // Hard badge: the balance is over the limit before this sale is added. This is tested first,
    // so a customer already over gets it whatever the total is.
    if (*balance > *limit + 0.005)
        return PickerBadge{tx(u"فوق سقفه", u"Over limit", u"Limit üstü"), true};
    // Soft badge: only this sale takes the balance over. With a limit of 1000, a balance of 900
    // and a total of 150, the excess is 900 + 150 - 1000 = 50 and the badge names 50; with a total
    // of 100 the excess is 0 and there is no badge.
    const double excess = *balance + total - *limit;
    if (excess > 0.005) {
        const QString x = CurrencyHelper::formatAmount(excess);
        return PickerBadge{tx(QString(QStringLiteral("بتتجاوز بـ") + x), QString(QStringLiteral("Exceeds by ") + x),
                              QString(x + QStringLiteral(" aşar"))),
                           false};
    }
    return std::nullopt;
}

// Gives the note's text and whether the limit is exceeded, or nothing when the display is off or
// there is no limit. The value is the part of the sale left unpaid, unlike _ceilingBadge, which
// counts the whole total.
std::optional<std::pair<QString, bool>> CustomerPaymentContent::_creditLimitNote(bool display, double limit, double balance,
                                                                                double value)
{
    if (!display || !(limit > 0.005))
        return std::nullopt;
    const QString L = CurrencyHelper::formatAmount(limit);
    // With a limit of 1000 and a balance of 900, an unpaid 150 gives an excess of 50 and the
    // warning, while 60 gives the plain note with 960. When nothing is left unpaid the warning is
    // not given, even if the balance is already over the limit, because this sale adds nothing to
    // it.
    if (value > 0.005 && balance + value > limit + 0.005) {
        const QString O = CurrencyHelper::formatAmount(balance + value - limit);
        return std::pair{tx(QString(QStringLiteral("تجاوز الحد الأقصى (") + L + QStringLiteral(") بمقدار ") + O + QStringLiteral(".")),
                            QString(QStringLiteral("Over the credit limit (") + L + QStringLiteral(") by ") + O + QStringLiteral(".")),
                            QString(QStringLiteral("Bakiye limiti (") + L + QStringLiteral(") ") + O + QStringLiteral(" aşıldı."))),
                         true};
    }
    const QString A = CurrencyHelper::formatAmount(balance + value);
    return std::pair{tx(QString(QStringLiteral("الحد الأقصى ") + L + QStringLiteral(" · الرصيد بعد الفاتورة ") + A),
                        QString(QStringLiteral("Credit limit ") + L + QStringLiteral(" · balance after this invoice ") + A),
                        QString(QStringLiteral("Bakiye limiti ") + L + QStringLiteral(" · fatura sonrası bakiye ") + A)),
                     false};
}

// --- Panel ---

CustomerPaymentContent::CustomerPaymentContent(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("pos_customer_payment_content"));
    transferDate = QDateTime::currentDateTime();
    cashAmountController = new QLineEdit(this);
    cashAmountController->setObjectName(QStringLiteral("pos_customer_payment_amount"));
    cashAmountController->setPlaceholderText(QStringLiteral("0.00"));
    cashNotesController = new QPlainTextEdit(this);
    cashNotesController->setObjectName(QStringLiteral("pos_customer_payment_notes"));
    currentBalanceController = new QLineEdit(this);
    currentBalanceController->setObjectName(QStringLiteral("pos_customer_current_balance"));
    currentBalanceController->setReadOnly(true);
    currentBalanceController->setPlaceholderText(QStringLiteral("0.00"));
    // Starts at the full total, as nothing has been paid yet; _handleAmountChange and
    // _onCustomerSelected write it afterwards.
    remainingBalanceController = new QLineEdit(QString::number(args_.total, 'f', 2), this);
    remainingBalanceController->setObjectName(QStringLiteral("pos_customer_remaining"));
    remainingBalanceController->setReadOnly(true);
    remainingBalanceController->setPlaceholderText(QStringLiteral("0.00"));
    bankWalletNumberController = new QLineEdit(this);
    bankWalletNumberController->setObjectName(QStringLiteral("pos_customer_bank_number"));
    // The bank drop-downs write their titles here; the fields themselves are not shown.
    transferBankController = new QLineEdit(this);
    transferBankController->hide();
    receivingBankController = new QLineEdit(this);
    receivingBankController->hide();
    transferDateController = new QLineEdit(this);
    transferDateController->setObjectName(QStringLiteral("pos_customer_transfer_date"));
    transferDateController->setReadOnly(true);
    // The field is read-only, so its date comes from the calendar that eventFilter opens on a
    // click.
    transferDateController->installEventFilter(this);

    connect(cashAmountController, &QLineEdit::textChanged, this, [this] { _handleAmountChange(); });
    connect(cashNotesController, &QPlainTextEdit::textChanged, this, [this] { _notifyParent(); });
    connect(bankWalletNumberController, &QLineEdit::textChanged, this, [this] { _notifyParent(); });
    (void)BanksController::started();

    // Read once, so the bank grid keeps the arrangement chosen at construction, while the picker
    // line asks again at each rebuild.
    const bool wide = Responsive::isDesktop(parent ? parent : this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // An empty place at the top of the column. rebuildPickers deletes and recreates its contents
    // without disturbing the fields below.
    pickersSlot_ = new QVBoxLayout;
    pickersSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(pickersSlot_);

    lastTransactions_ = new QPushButton(tx(u"آخر معاملات الزبون", u"Customer's Last Transactions",
                                                                  u"Müşterinin Son İşlemleri"), this);
    lastTransactions_->setObjectName(QStringLiteral("pos_customer_last_transactions"));
    lastTransactions_->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; color: %1; border-radius: 10px; padding: 8px; }")
                                         .arg(args_.accent.name()));
    connect(lastTransactions_, &QPushButton::clicked, this, [this] { _openLastTransactions(); });
    column->addWidget(lastTransactions_);

    InputRule::attach(cashAmountController, InputKind::amount);
    column->addWidget(field(tx(u"الدفعة", u"Payment", u"Ödeme"), cashAmountController, this));

    subButtons_ = new QWidget(this);
    auto *subRow = new QHBoxLayout(subButtons_);
    subRow->setContentsMargins(0, 0, 0, 0);
    subCash_ = new QPushButton(tx(u"نقداً", u"Cash", u"Nakit"), subButtons_);
    subCash_->setObjectName(QStringLiteral("pos_customer_sub_cash"));
    subBank_ = new QPushButton(tx(u"بنكي", u"Bank", u"Banka"), subButtons_);
    subBank_->setObjectName(QStringLiteral("pos_customer_sub_bank"));
    connect(subCash_, &QPushButton::clicked, this, [this] { _onSelectSubPayment(0); });
    connect(subBank_, &QPushButton::clicked, this, [this] { _onSelectSubPayment(1); });
    subRow->addWidget(subCash_);
    subRow->addWidget(subBank_);
    column->addWidget(subButtons_);

    bankFields_ = new QWidget(this);
    auto *grid = new QGridLayout(bankFields_);
    grid->setContentsMargins(0, 0, 0, 0);
    const QString numberLabel = tx(u"رقم المحفظة/البنك", u"Wallet/Bank Number", u"Cüzdan/Banka Numarası");
    bankWalletNumberController->setPlaceholderText(numberLabel);
    QWidget *number = field(numberLabel, bankWalletNumberController, bankFields_);
    auto *transfer = new BankDropdownField(transferBankController, tx(u"البنك المحوّل إليه", u"Destination Bank", u"Alıcı Banka"),
                                           tx(u"البنك المحوّل إليه", u"Destination Bank", u"Alıcı Banka"),
                                           [this](const BankPick &p) { _onTransferBankPicked(p); }, bankFields_);
    transfer->setObjectName(QStringLiteral("pos_customer_transfer_bank"));
    auto *receiving = new BankDropdownField(receivingBankController, tx(u"البنك المستلم", u"Receiving Bank", u"Alıcı Banka"),
                                            tx(u"البنك المستلم", u"Receiving Bank", u"Alıcı Banka"),
                                            [this](const BankPick &p) { _onReceivingBankPicked(p); }, bankFields_);
    receiving->setObjectName(QStringLiteral("pos_customer_receiving_bank"));
    QWidget *date = field(tx(u"تاريخ التحويل", u"Transfer Date", u"Transfer Tarihi"), transferDateController, bankFields_);
    if (wide) {
        grid->addWidget(number, 0, 0);
        grid->addWidget(transfer, 0, 1);
        grid->addWidget(receiving, 1, 0);
        grid->addWidget(date, 1, 1);
    } else {
        grid->addWidget(number, 0, 0);
        grid->addWidget(transfer, 1, 0);
        grid->addWidget(receiving, 2, 0);
        grid->addWidget(date, 3, 0);
    }
    visaSlot_ = new QWidget(bankFields_);
    // A layout created with a widget as its parent installs itself on that widget, which is why
    // layout() can be used on the next line and in redraw.
    new QVBoxLayout(visaSlot_);
    visaSlot_->layout()->setContentsMargins(0, 0, 0, 0);
    // Row 4 is below the last field in both arrangements, which end at row 1 or row 3, and the
    // slot spans both columns.
    grid->addWidget(visaSlot_, 4, 0, 1, 2);
    column->addWidget(bankFields_);

    column->addWidget(field(tx(u"المتبقي", u"Remaining", u"Kalan"), remainingBalanceController, this));
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("pos_credit_limit_note"));
    note_->setWordWrap(true);
    column->addWidget(note_);
    cashNotesController->setPlaceholderText(tx(u"اكتب ملاحظات هنا ...", u"Write notes here...", u"Notlarınızı buraya yazın..."));
    // Room for six lines of text plus 12 pixels: a line spacing of 16 gives 6 * 16 + 12 = 108.
    cashNotesController->setFixedHeight(6 * cashNotesController->fontMetrics().lineSpacing() + 12);
    column->addWidget(field(tx(u"ملاحظات", u"Notes", u"Notlar"), cashNotesController, this));

    // These come last because they use the slot, buttons and labels made above. The load starts
    // after the first drawing: a QCoro task runs at once up to its first real wait, so the panel
    // must already be complete.
    rebuildPickers();
    redraw();
    startDetached(_loadCustomers(), this);
}

CustomerPaymentContent::~CustomerPaymentContent()
{
    // The child fields are deleted by the QWidget base destructor, when args_ and the other
    // members are already gone. Cutting the connections here keeps a late textChanged from running
    // a handler on a half-destroyed panel.
    disconnect(cashAmountController, nullptr, this, nullptr);
    disconnect(cashNotesController, nullptr, this, nullptr);
    disconnect(bankWalletNumberController, nullptr, this, nullptr);
}

// Recreates the recent chips and the picker line from recent, customers and selectedLabel. It must
// be called after any of these changes, since the widgets hold copies and do not follow the
// members.
void CustomerPaymentContent::rebuildPickers()
{
    // The balance field lives on across rebuilds of the picker line.
    currentBalanceController->hide();
    // Must come before the delete: the field sits inside the old picker line and would be
    // destroyed along with it. On the first call pickers_ must be null, which makes the delete do
    // nothing.
    currentBalanceController->setParent(this);
    delete pickers_;
    pickers_ = new QWidget(this);
    auto *column = new QVBoxLayout(pickers_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QPointer<CustomerPaymentContent> self(this);
    if (!recent.isEmpty()) {
        QStringList names;
        QList<std::optional<PickerBadge>> badges;
        for (const PartyOption &o : std::as_const(recent)) {
            names << o.label;
            badges << _ceilingBadge(args_.creditLimitDisplay, o.balance, o.maxBalanceLimit, args_.total);
        }
        // A chip names its customer by id: the one of that id in the full list is chosen.
        auto onRecent = [self](int i) {
            // Besides the panel's life, the index is checked against the present recent list. If
            // the chosen id is not in the full list, the click has no effect.
            if (!self || i < 0 || i >= self->recent.size())
                return;
            const QString id = self->recent[i].id;
            for (int k = 0; k < self->customers.size(); ++k)
                if (self->customers[k].id == id) {
                    startDetached(self->_onCustomerSelected(k), self);
                    return;
                }
        };
        column->addWidget(new RecentCustomersRow(names, selectedLabel, badges, args_.accent, args_.accentTint, onRecent, pickers_));
    }
    auto *line = new QWidget(pickers_);
    auto *grid = new QGridLayout(line);
    grid->setContentsMargins(0, 0, 0, 0);
    CustomLabeledDropDown::Args d;
    // Titles, subtitles, badges and search keys are parallel lists in the order of customers, so
    // the index the drop-down reports can be used directly in _onCustomerSelected. Skipping a
    // customer in one list would shift the rest.
    for (const PartyOption &o : std::as_const(customers)) {
        d.items << o.label;
        d.subTitles << o.email;
        d.badges << _ceilingBadge(args_.creditLimitDisplay, o.balance, o.maxBalanceLimit, args_.total);
        if (!d.searchKeys)
            d.searchKeys = QStringList();
        d.searchKeys->append(o.searchText);
    }
    d.title = tx(u"اختر الزبون", u"Select Customer", u"Müşteri Seç");
    d.placeholder = d.title;
    d.selected = selectedLabel;
    d.userType = UserType::customer;
    d.isOrder = false;
    d.searchable = true;
    d.searchHint = tx(u"البحث عن اسم الزبون", u"Search for customer name", u"Müşteri adı ara");
    d.onIndexChanged = [self](int i) {
        if (self)
            startDetached(self->_onCustomerSelected(i), self);
    };
    auto *picker = new CustomLabeledDropDown(std::move(d), line);
    picker->setObjectName(QStringLiteral("pos_customer_picker"));
    auto *add = new QPushButton(QStringLiteral("+"), line);
    add->setObjectName(QStringLiteral("pos_customer_add"));
    add->setFixedSize(44, 44);
    add->setToolTip(tx(u"إضافة زبون جديد", u"Add New Customer", u"Müşteri Ekle"));
    add->setStyleSheet(filledStyle(args_.accent, Qt::white));
    connect(add, &QPushButton::clicked, this, [this] { startDetached(_openAddCustomerDialog(), this); });
    QWidget *balanceBox = field(tx(u"الرصيد الحالي", u"Current Balance", u"Mevcut Bakiye"), currentBalanceController, line);
    // On a desktop the balance stands beside the picker; otherwise it takes a row of its own under
    // the picker and the add button.
    if (Responsive::isDesktop(this)) {
        grid->addWidget(picker, 0, 0);
        grid->addWidget(add, 0, 1, Qt::AlignBottom);
        grid->addWidget(balanceBox, 0, 2);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(2, 1);
    } else {
        grid->addWidget(picker, 0, 0);
        grid->addWidget(add, 0, 1, Qt::AlignBottom);
        grid->addWidget(balanceBox, 1, 0, 1, 2);
        grid->setColumnStretch(0, 1);
    }
    column->addWidget(line);
    pickersSlot_->addWidget(pickers_);
}

// Derives visibility, colours and the limit note from the members and changes none of those
// choices, so it can be called after any state change. The bank fields show only when an amount
// has been typed and the bank button is chosen.
void CustomerPaymentContent::redraw()
{
    lastTransactions_->setVisible(selectedCustomerId.has_value());
    subButtons_->setVisible(hasPayment);
    subCash_->setStyleSheet(subPayment == 0 ? filledStyle(args_.accent, Qt::white) : filledStyle(args_.accentTint, args_.accent));
    subBank_->setStyleSheet(subPayment == 1 ? filledStyle(args_.accent, Qt::white) : filledStyle(args_.accentTint, args_.accent));
    bankFields_->setVisible(hasPayment && subPayment == 1);
    QLayout *visaLayout = visaSlot_->layout();
    // The toggle is thrown away and made again on each call, with isVisa carrying its state
    // across. takeAt only detaches the item, so both the widget and its layout item must be
    // deleted here.
    while (QLayoutItem *item = visaLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (receivingAcceptsVisa) {
        auto *toggle = new VisaPaymentToggle(isVisa, [this](bool on) { _onVisaChanged(on); }, visaSlot_);
        visaLayout->addWidget(toggle);
    }
    visaSlot_->setVisible(receivingAcceptsVisa);
    const auto note = _creditLimitNote(args_.creditLimitDisplay, limit, balance, noteValue);
    note_->setVisible(note.has_value());
    if (note) {
        note_->setText((note->second ? QStringLiteral("⛔ ") : QString()) + note->first);
        note_->setProperty("exceeded", note->second);
        note_->setStyleSheet(note->second ? QStringLiteral("background: rgba(247,85,85,0.1); color: #F75555; font-weight: bold; "
                                                           "border-radius: 8px; padding: 8px;")
                                          : QStringLiteral("color: #6B7280; border: 1px solid #E5E7EB; border-radius: 8px; padding: 8px;"));
    }
}

// Takes a snapshot of the choices. With no payment the type is not set; with cash, the bank part
// is left at its defaults even if a bank field holds text. Notes are set only when there is some
// text.
CustomerPaymentValues CustomerPaymentContent::values() const
{
    CustomerPaymentValues v;
    v.customerId = selectedCustomerId;
    v.paymentAmount = parsed(cashAmountController->text());
    if (hasPayment)
        v.paymentType = subPayment == 1 ? QStringLiteral("bank") : QStringLiteral("cash");
    if (hasPayment && subPayment == 1) {
        v.bankNumber = bankWalletNumberController->text();
        v.bankName = transferBankController->text();
        v.receivingBankName = receivingBankController->text();
        v.transferOrganizationBankId = transferOrganizationBankId;
        v.receivingOrganizationBankId = receivingOrganizationBankId;
        // Passes the text shown in the field, which stays empty until a day is picked, and not
        // transferDate, which starts at the current time.
        v.bankTransferDate = transferDateController->text();
        v.isVisa = isVisa;
    }
    const QString notes = cashNotesController->toPlainText();
    if (!notes.isEmpty())
        v.notes = notes;
    return v;
}

// Sends the whole snapshot, not just the change, so the owner can replace what it holds. Without a
// callback nothing is built.
void CustomerPaymentContent::_notifyParent()
{
    if (args_.onChanged)
        args_.onChanged(values());
}

// Runs at construction and again after a customer is added. The full list is shown as soon as it
// arrives, then the initial customer is chosen, and the recent chips come last. An exception ends
// the load and leaves in place whatever was already shown.
QCoro::Task<void> CustomerPaymentContent::_loadCustomers()
{
    QPointer<CustomerPaymentContent> self(this);
    const QString org = args_.organizationId;
    const std::optional<QString> initial = args_.initialCustomerId;
    try {
        QList<PartyOption> all = co_await CustomerPickerService::load(org);
        if (!self)
            co_return;
        customers = std::move(all);
        rebuildPickers();
        if (initial && !initial->isEmpty()) {
            for (int i = 0; i < customers.size(); ++i)
                if (customers[i].id == *initial) {
                    // The loop is left right after this wait, because the panel may have gone
                    // during it; the check below must run before any member is used.
                    co_await _onCustomerSelected(i);
                    break;
                }
            if (!self)
                co_return;
        }
        QList<PartyOption> latest = co_await CustomerPickerService::loadRecent(org);
        if (!self)
            co_return;
        recent = std::move(latest);
        rebuildPickers();
    } catch (...) {
    }
}

// Completes a choice only when the reads have succeeded. Nothing is changed before that, so a
// failed read keeps the previous customer, balance and limit together.
QCoro::Task<void> CustomerPaymentContent::_onCustomerSelected(int index)
{
    if (index < 0 || index >= customers.size())
        co_return;
    QPointer<CustomerPaymentContent> self(this);
    // A copy, since a reload can replace customers while the reads are waiting.
    const PartyOption chosen = customers[index];
    const bool display = args_.creditLimitDisplay;
    double readBalance = 0;
    double readLimit = 0;
    try {
        readBalance = co_await TransactionsService::getCustomerBalance(chosen.id);
        // With the display off the limit is not read and stays 0, which the note treats as no
        // limit.
        if (display)
            readLimit = co_await CreditLimitService::readLimit(chosen.id);
    } catch (...) {
        co_return; // the choice is not completed
    }
    if (!self)
        co_return;
    selectedLabel = chosen.label;
    selectedCustomerId = chosen.id;
    balance = readBalance;
    limit = readLimit;
    currentBalanceController->setText(QString::number(balance, 'f', 2));
    // Must follow the change of selectedLabel, from which the new chips and drop-down take their
    // selection.
    rebuildPickers();
    const double paid = parsed(cashAmountController->text());
    remainingBalanceController->setText(QString::number(args_.total - paid, 'f', 2));
    // The new value is never below 0, so it differs from -1 by at least 1 and is sure to be stored
    // when a limit applies.
    noteValue = -1; // forces the note to be recomputed for the new customer
    _refreshCreditLimitNote(args_.total - paid);
    redraw();
    _notifyParent();
}

// Runs on each edit of the amount. With a total of 100, typing 30 leaves "70.00"; typing 120 shows
// "-20.00", while the limit note counts the unpaid part as 0.
void CustomerPaymentContent::_handleAmountChange()
{
    const double paid = parsed(cashAmountController->text());
    const bool had = hasPayment;
    hasPayment = paid > 0;
    // When the amount falls back to zero the payment returns to cash and the bank details are
    // dropped. Emptying the field to type another amount therefore also loses a bank choice.
    if (had && !hasPayment) {
        subPayment = 0;
        _clearBankFields();
    }
    _notifyParent();
    const double remaining = args_.total - paid;
    remainingBalanceController->setText(QString::number(remaining, 'f', 2));
    _refreshCreditLimitNote(remaining);
    redraw();
    _notifyParent();
}

// Only stores the unpaid part for the note; the text changes at the next redraw, so callers redraw
// afterwards. Changes under half a cent keep the stored value.
void CustomerPaymentContent::_refreshCreditLimitNote(double remaining)
{
    if (!args_.creditLimitDisplay || !(limit > 0.005))
        return;
    const double value = remaining > 0.005 ? remaining : 0;
    if (std::fabs(value - noteValue) >= 0.005)
        noteValue = value;
}

void CustomerPaymentContent::_onSelectSubPayment(int sub)
{
    // Pressing the button already chosen keeps the details. Changing to cash clears them, so going
    // back to bank starts with empty fields.
    if (sub != subPayment) {
        subPayment = sub;
        if (sub == 0)
            _clearBankFields();
    }
    redraw();
    _notifyParent();
}

// Resets the texts, the ids and the visa state together, so that no id stays behind without its
// title. It neither redraws nor notifies; both callers do so afterwards.
void CustomerPaymentContent::_clearBankFields()
{
    // Without the blocker, clearing this field would call _notifyParent in the middle of the
    // reset.
    const QSignalBlocker block(bankWalletNumberController);
    bankWalletNumberController->clear();
    transferBankController->clear();
    receivingBankController->clear();
    transferDateController->clear();
    transferOrganizationBankId.reset();
    receivingOrganizationBankId.reset();
    isVisa = false;
    receivingAcceptsVisa = false;
    transferDate = QDateTime::currentDateTime();
}

void CustomerPaymentContent::_onTransferBankPicked(const BankPick &pick)
{
    // Only the id is kept here; values() reads the title from transferBankController.
    transferOrganizationBankId = pick.organizationBankId;
    _notifyParent();
}

void CustomerPaymentContent::_onReceivingBankPicked(const BankPick &pick)
{
    receivingOrganizationBankId = pick.organizationBankId;
    receivingAcceptsVisa = pick.acceptsVisa;
    // Cleared along with the toggle, since a visa mark left on would still go out through values()
    // with no control to turn it off. Changing between two banks that accept visa keeps the mark.
    if (!pick.acceptsVisa)
        isVisa = false;
    redraw();
    _notifyParent();
}

// Does not call redraw, which would delete the toggle while its own callback is still running.
void CustomerPaymentContent::_onVisaChanged(bool on)
{
    isVisa = on;
    _notifyParent();
}

QCoro::Task<void> CustomerPaymentContent::_selectTransferDate()
{
    QPointer<CustomerPaymentContent> self(this);
    // The callback may run after the panel has gone, so it tests the pointer itself. The picked
    // day is stored at midnight and becomes the calendar's starting day next time.
    std::function<void(QDate)> onPicked = [self](QDate day) {
        if (!self)
            return;
        self->transferDate = QDateTime(day, QTime(0, 0));
        self->transferDateController->setText(day.toString(QStringLiteral("yyyy-MM-dd")));
        self->_notifyParent();
    };
    const QDate start = transferDate.date();
    QCoro::Task<void> picker = PickerHelper::showCustomCalendarDialog(this, start, std::move(onPicked));
    co_await std::move(picker);
}

QCoro::Task<void> CustomerPaymentContent::_openAddCustomerDialog()
{
    QPointer<CustomerPaymentContent> self(this);
    const std::optional<NewCustomerResult> added = co_await AddCustomerScreen::open(this);
    // Nothing is reloaded when the screen closes without a result.
    if (!added || !self)
        co_return;
    co_await _loadCustomers();
    if (!self)
        co_return;
    // The new customer is looked up by id in the reloaded list, since its position there is not
    // known. If the reload did not bring it, the selection stays as it is.
    for (int i = 0; i < customers.size(); ++i)
        if (customers[i].id == added->id) {
            co_await _onCustomerSelected(i);
            break;
        }
}

void CustomerPaymentContent::_openLastTransactions()
{
    // redraw shows the button for any set id, so an empty one is turned away here.
    if (!selectedCustomerId || selectedCustomerId->isEmpty())
        return;
    startDetached(CustomerLastTransactionsDialog::show(this, *selectedCustomerId, args_.accent), this);
}

bool CustomerPaymentContent::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the release from reaching the line edit; other events, and those of
    // other objects, take the usual path.
    if (watched == transferDateController && event->type() == QEvent::MouseButtonRelease) {
        startDetached(_selectTransferDate(), this);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
