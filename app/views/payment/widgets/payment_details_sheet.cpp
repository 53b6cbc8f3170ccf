/*
 * Builds the sheet that shows one payment, with the small rules that turn a payment's stored
 * fields into labels, colours and dates. Opening by id runs in steps: the payment is loaded, its
 * party names are looked up, an inputs struct is filled with ready texts and button actions, the
 * invoice number is fetched when still blank, and the sheet is shown. The widget does no loading
 * of its own; its constructor lays out the rows once from those inputs. Whether a payment is a
 * refund or belongs to an invoice is decided by its optional ids, and these answers pick colours,
 * rows and buttons throughout. Since the loading steps are coroutines, the opening widget is
 * watched and checked again after each wait.
 */
#include "views/payment/widgets/payment_details_sheet.h"

#include "views/payment/widgets/payment_view_helpers.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/navigation_routes.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/utils/detach.h"
#include "core/utils/row_values.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"
#include "services/money/money_db.h"
#include "services/payments/payments_service.h"
#include "services/record_numbers/record_numbers.h"
#include "views/invoices/invoice_details_opener.h"
#include "views/payment/screens/refund_screen.h"
#include "core/widgets/label_sides.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Shared by the accent of a refund and the receiving bank's box.
const QColor kRefundGreen = QColor::fromRgb(0x07, 0xBD, 0x74);

// Null and empty text both count as absent, so after a true answer the optional may be
// dereferenced without another check.
bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// The fill keeps its alpha by going through paymentRgba, while the text colour is written with
// name(), which yields #rrggbb and drops any alpha. The object name is what finds the label later,
// as all badges share one style.
QLabel *chip(const QString &text, const QColor &fill, const QColor &color, QWidget *parent, const QString &name)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border-radius:10px;padding:3px 10px;font-weight:bold;}")
                             .arg(paymentRgba(fill, fill.alphaF()), color.name()));
    return label;
}
} // namespace

// A refund is known by its link to a parent payment, not by its type or the sign of its amount.
bool paymentIsRefund(const Payment &payment)
{
    return present(payment.parentId);
}

// Callers test this before they dereference orderId, so it must stay false for a null or empty id.
bool paymentHasSaleInvoice(const Payment &payment)
{
    return present(payment.orderId);
}

// The match ignores case and takes the short and the long spelling of a type, so "BANK_CHECK"
// gives the cheque text. A type outside the three comes back exactly as stored, in its own case,
// rather than as an empty label. The branch in _content that picks the detail rows accepts the
// same spellings, so a new one belongs in both places.
QString paymentTypeArabic(const QString &type)
{
    const QString t = type.toLower();
    if (t == QLatin1String("cash"))
        return tx(u"نقدي", u"monetary", u"parasal");
    if (t == QLatin1String("check") || t == QLatin1String("bank_check"))
        return tx(u"شيك", u"Check", u"Çek");
    if (t == QLatin1String("bank") || t == QLatin1String("bank_transfer"))
        return tx(u"بنكي", u"Bank", u"Banka");
    return type;
}

// Returns the stored code, not a text for the user. Missing data, a missing key and an empty value
// all fold into "unknown", the value _buildCheckRows compares against to leave its direction row
// out.
QString paymentCheckDirection(const Payment &payment)
{
    const QString unknown = QStringLiteral("unknown");
    if (!present(payment.bankCheckData))
        return unknown;
    const QMap<QString, QString> data = PaymentsService::_decodeJsonBlob(payment.bankCheckData);
    const auto it = data.find(QStringLiteral("check_direction"));
    // A null value reads as the empty text: unknown as well.
    if (it == data.end() || it->isEmpty())
        return unknown;
    return *it;
}

// Expects the code as paymentCheckDirection returns it and compares it with case; "unknown" and
// other values fall through to the undefined text.
QString paymentCheckDirectionArabic(const QString &direction)
{
    if (direction == QLatin1String("incoming"))
        return tx(u"وارد", u"Incoming", u"Gelen");
    if (direction == QLatin1String("outgoing"))
        return tx(u"صادر", u"Issued", u"Veriliş");
    return tx(u"غير محدد", u"undefined", u"tanımlanmamış");
}

QColor paymentAccentColor(const QWidget *, const Payment &payment)
{
    return paymentIsRefund(payment) ? kRefundGreen : ColorsManager::brandBlue();
}

// The accent at 10% opacity for a refund and 5% otherwise. The tint lives in the alpha channel, so
// writing this colour out with name() would turn it into the full accent.
QColor paymentBackgroundColor(const QWidget *context, const Payment &payment)
{
    QColor c = paymentAccentColor(context, payment);
    c.setAlphaF(paymentIsRefund(payment) ? 0.10 : 0.05);
    return c;
}

// A pill with a faint fill and a border in the colour of its text. The grey for a payment without
// an invoice depends on dark mode at the moment of creation, so a badge already built keeps its
// colour when the mode changes.
QWidget *paymentSourceBadge(const Payment &payment, QWidget *parent)
{
    const bool invoice = paymentHasSaleInvoice(payment);
    const QColor color = invoice ? QColor::fromRgb(0x6C, 0x63, 0xFF) : (isDarkMode() ? QColor::fromRgb(0xA2, 0xA9, 0xB4) : QColor::fromRgb(0x75, 0x75, 0x75));
    const QString text = (invoice ? QStringLiteral("🧾 ") + tx(u"فاتورة بيع", u"Sale invoice", u"Satış faturası")
                                  : QStringLiteral("👛 ") + tx(u"بدون فاتورة", u"No invoice", u"Faturasız"));
    auto *badge = new QLabel(text, parent);
    badge->setObjectName(QStringLiteral("paymentSourceBadge"));
    badge->setStyleSheet(QStringLiteral("QLabel{background:%1;border:1px solid %2;color:%2;border-radius:20px;padding:2px 8px;"
                                        "font-size:11px;font-weight:bold;}")
                             .arg(paymentRgba(color, 0.12), color.name()));
    return badge;
}

// The long wording for the source row. It asks the same question as paymentSourceBadge, so the
// badge and the row cannot disagree.
QString paymentSourceLabel(const Payment &payment)
{
    return paymentHasSaleInvoice(payment)
        ? tx(u"من فاتورة بيع (نقطة البيع)", u"From a sale invoice (POS)", u"Satış faturasından (satış noktası)")
        : tx(u"دفعة مباشرة (بدون فاتورة بيع)", u"Direct payment (no sale invoice)", u"Doğrudan ödeme (satış faturası yok)");
}

// Converts to local time before splitting into parts, so the day may differ from the stored one:
// 2024-03-05 22:30 UTC reads as "2024-03-06 01:30" at UTC+3. Month, day, hour and minute are
// padded to two digits.
QString formatPaymentDate(const QDateTime &dateTime)
{
    const QDateTime local = dateTime.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

// Gives the customer's name first and the supplier's second, each empty when it can't be found.
// The payment is taken by value because the coroutine still reads it after its first wait, when a
// caller's reference could be gone.
QCoro::Task<std::pair<std::optional<QString>, std::optional<QString>>> _paymentPartyNames(Payment payment)
{
    // Captures nothing and takes its arguments by value, so what the inner coroutine needs lives
    // in its own frame across the wait.
    auto nameFrom = [](QString table, std::optional<QString> id, std::optional<QString> org) -> QCoro::Task<std::optional<QString>> {
        if (!present(id))
            co_return std::nullopt;
        // A failed lookup counts as no name: the payment can still be shown, just without that
        // party's row.
        try {
            // The table name comes from the code; the pharmacy keeps a by-id read inside it.
            QString sql = QStringLiteral("SELECT u.name AS name FROM %1 t LEFT JOIN users u ON u.id = t.user_id "
                                         "WHERE t.id = ?")
                              .arg(table);
            // The values must follow the order of the placeholders: the party's id, then the
            // organization when that condition is added.
            QVariantList params;
            params << *id;
            if (org) {
                sql += QStringLiteral(" AND t.organization_id = ?");
                params << *org;
            }
            const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, sql + QStringLiteral(" LIMIT 1"), params);
            if (rows.isEmpty())
                co_return std::nullopt;
            // The left join keeps the party's row even when no user matches, so a row may arrive
            // with a null name; that and an empty name are both reported as absent.
            const std::optional<QString> name = RowValues::toOptionalText(rows.first().value(QStringLiteral("name")));
            if (!present(name))
                co_return std::nullopt;
            co_return name;
        } catch (...) {
            co_return std::nullopt;
        }
    };
    // An empty organization id is turned into null here, so the query drops the condition instead
    // of searching for an organization with an empty id.
    const std::optional<QString> org = present(payment.organizationId) ? payment.organizationId : std::nullopt;
    std::optional<QString> customer = co_await nameFrom(QStringLiteral("customers"), payment.customerId, org);
    std::optional<QString> supplier = co_await nameFrom(QStringLiteral("suppliers"), payment.supplierId, org);
    co_return std::make_pair(customer, supplier);
}

// Works out the texts, colours and actions once, so the widget only has to place them. The context
// must not be null when the payment has an invoice, as its window is read here. The invoice number
// stays blank at this point; _presentPaymentDetailsSheet fills it in.
_PaymentDetailsSheet::Inputs paymentDetailsInputs(QWidget *context, const Payment &payment,
                                                  std::optional<QString> customerName, std::optional<QString> supplierName)
{
    _PaymentDetailsSheet::Inputs in;
    in.payment = payment;
    in.isRefund = paymentIsRefund(payment);
    in.accent = paymentAccentColor(context, payment);
    in.typeLabel = paymentTypeArabic(payment.paymentType);
    in.checkDirection = paymentCheckDirection(payment);
    in.checkDirectionLabel = paymentCheckDirectionArabic(in.checkDirection);
    in.customerName = customerName;
    in.supplierName = supplierName;
    in.formatDate = formatPaymentDate;
    // The action keeps just the id, as it runs after the sheet has been told to close and the
    // payment reference passed in here may no longer exist.
    const QString id = payment.id;
    in.onCreateRefund = [id] {
        QCoro::connect(NavigationRoutes::jump(new RefundScreen(id)), QCoreApplication::instance(), [](const QVariant &) {});
    };
    // Without an invoice onOpenInvoice stays empty, and the sheet takes that emptiness as the sign
    // to leave the button out.
    if (paymentHasSaleInvoice(payment)) {
        const QString orderId = *payment.orderId;
        // The window is held rather than the context, since the widget that asked for the sheet
        // may be gone by the time of the click while its window remains. The pointer turns null if
        // the window goes too, and the action then does nothing.
        const QPointer<QWidget> window = context->window();
        in.onOpenInvoice = [window, orderId] {
            if (window)
                startDetached(showInvoiceDetailsForOrderId(window, orderId), window);
        };
    }
    return in;
}

// Ends quietly, with no message, when no payment is found for the id. The id is taken by value so
// that it outlives the caller's string while the coroutine waits.
QCoro::Task<void> showPaymentDetailsForPaymentId(QWidget *context, QString paymentId)
{
    QPointer<QWidget> ctx(context);
    const std::optional<Payment> payment = co_await PaymentsService::getPaymentById(paymentId);
    // The view may have been closed during the load, so the watched pointer is tested before
    // anything is done with the widget; the same test follows the name lookup.
    if (!payment || !ctx)
        co_return;
    const auto names = co_await _paymentPartyNames(*payment);
    if (!ctx)
        co_return;
    // Named before the co_await: g++ 12 destroys temporaries inside it twice.
    _PaymentDetailsSheet::Inputs inputs = paymentDetailsInputs(ctx, *payment, names.first, names.second);
    co_await _presentPaymentDetailsSheet(ctx, std::move(inputs));
}

// Completes the inputs with the invoice number before the sheet is built, because the sheet reads
// them just once, in its constructor. Inputs that already carry a number skip the lookup.
QCoro::Task<void> _presentPaymentDetailsSheet(QWidget *contextArg, _PaymentDetailsSheet::Inputs inputs)
{
    QPointer<QWidget> context(contextArg);
    if (paymentHasSaleInvoice(inputs.payment) && inputs.invoiceNumber.isEmpty()) {
        try {
            const QString orderId = *inputs.payment.orderId;
            const QString org = inputs.payment.organizationId.value_or(QString());
            QStringList ids;
            ids << orderId;
            const QHash<QString, QString> numbers = co_await RecordNumbers::of(RecordNumbers::Kind::Invoice, org, ids);
            // An order with no entry in the result gives an empty number, which leads to the same
            // display as a failed lookup.
            inputs.invoiceNumber = numbers.value(orderId);
        } catch (const std::exception &) {
            // The sheet still opens; the invoice is then named by its id's short form.
        }
        // Needed in this branch alone, as it holds the one wait before the context is used.
        if (!context)
            co_return;
    }
    AppSheet::Options options;
    options.maxWidth = 640;
    options.maxHeight = 720;
    options.cornerRadius = 20;
    options.draggable = DraggableSheetSizes{0.85, 0.5, 0.95};
    // Captures the inputs by copy: the builder is handed on and may be called while this function
    // is suspended, and each call makes a new widget from the same values.
    AppSheet::SheetBuilder builder = [inputs](bool inSheet) -> QWidget * { return new _PaymentDetailsSheet(inputs, inSheet); };
    co_await AppSheet::show(context, std::move(builder), std::move(options));
}

QMap<QString, QString> _PaymentDetailsSheet::_decodeBankTransferData(const std::optional<QString> &text)
{
    return PaymentsService::_decodeJsonBlob(text);
}

// Lays out the whole sheet at once; nothing here refreshes it later, so a changed payment needs a
// new sheet. Taking the inputs by value and moving them in leaves the widget with its own copy for
// the button actions.
_PaymentDetailsSheet::_PaymentDetailsSheet(Inputs inputs, bool inSheet, QWidget *parent) : QWidget(parent), in_(std::move(inputs))
{
    setObjectName(QStringLiteral("_PaymentDetailsSheet"));
    auto *outer = AppSheet::panelColumn(this, inSheet);
    // The two cases get their content widget at different times: SheetScrollArea receives it in
    // its constructor and is asked for it back, while the plain scroll area is given it further
    // down, once the rows are in place.
    auto *scroll = inSheet ? new QScrollArea(this) : new SheetScrollArea(new QWidget, this);
    auto *content = inSheet ? new QWidget : scroll->widget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(8);
    _content(column);
    // Takes up the spare height, so a payment with few rows keeps them at the top instead of
    // spreading them out.
    column->addStretch(1);
    // QScrollArea wants the content's layout in place before setWidget, hence this comes after the
    // column is filled. The call also hands ownership of the content to the scroll area.
    if (inSheet) {
        scroll->setWidget(content);
        scroll->setWidgetResizable(true);
    }
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
}

// Adds one line of caption and value. The labels are created without a parent and get one when the
// row joins a column that is already installed on a widget, so pass a column that has its widget.
// The value wraps, takes the remaining width and can be selected with the mouse for copying.
void _PaymentDetailsSheet::_row(QVBoxLayout *column, const QString &label, const QString &value, const QString &icon,
                                const QString &name)
{
    auto *row = new QHBoxLayout;
    auto *caption = new QLabel(icon + QLatin1Char(' ') + label + QStringLiteral(": "));
    caption->setStyleSheet(QStringLiteral("color:%1;").arg(ColorsManager::grayLight500().name()));
    auto *text = new QLabel(value);
    text->setObjectName(name.isEmpty() ? QString() : name);
    text->setWordWrap(true);
    alignBySides(text, Qt::AlignTrailing | Qt::AlignVCenter);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(caption);
    row->addWidget(text, 1);
    column->addLayout(row);
}

// Fills the column from top to bottom: badges and net amount, the common rows, the rows of the
// payment's type, the notes, then the buttons. Rows for optional fields are left out when the
// field is absent, so the number of rows varies between payments.
void _PaymentDetailsSheet::_content(QVBoxLayout *column)
{
    const Payment &p = in_.payment;
    auto *header = new QHBoxLayout;
    auto *badges = new QHBoxLayout;
    badges->addWidget(chip(in_.isRefund ? QStringLiteral("↶ ") + tx(u"مردود", u"Return", u"Geri dönmek")
                                        : QStringLiteral("💳 ") + tx(u"دفعة", u"batch", u"grup"),
                           in_.accent, Qt::white, this, QStringLiteral("paymentKindBadge")));
    badges->addWidget(chip(in_.typeLabel, ColorsManager::grayLight200(), ColorsManager::grayLight700(), this,
                           QStringLiteral("paymentMethodBadge")));
    badges->addWidget(paymentSourceBadge(p, this));
    badges->addStretch(1);
    header->addLayout(badges, 1);
    // The headline is what remains after the discount, a missing one counting as 0: an amount of
    // 100 with a discount of 10 shows 90 here, while the payment row further down shows the full
    // 100.
    auto *net = new QLabel(CurrencyHelper::formatAmount(p.amount - p.discount.value_or(0)), this);
    net->setObjectName(QStringLiteral("paymentNetAmount"));
    net->setStyleSheet(QStringLiteral("QLabel{color:%1;font-size:20px;font-weight:bold;}").arg(in_.accent.name()));
    header->addWidget(net);
    column->addLayout(header);
    auto divider = [this, column] {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color:%1;").arg(ColorsManager::grayLight300().name()));
        column->addWidget(line);
    };
    divider();

    _row(column, tx(u"رقم الإيصال", u"Receipt number", u"Makbuz numarası"),
         paymentReceiptNumber(p.id), QStringLiteral("#"), QStringLiteral("paymentReceipt"));
    if (present(in_.customerName))
        _row(column, tx(u"زبون", u"Customer", u"Müşteri"), *in_.customerName, QStringLiteral("👤"), QStringLiteral("paymentCustomer"));
    if (present(in_.supplierName))
        _row(column, tx(u"مورد", u"supplier", u"Tedarikçi Şirket"), *in_.supplierName, QStringLiteral("🏢"), QStringLiteral("paymentSupplier"));
    // Inputs may come without a date formatter, and calling an empty std::function would throw, so
    // the default format steps in.
    _row(column, tx(u"التاريخ", u"Date", u"Tarih"), in_.formatDate ? in_.formatDate(p.createdAt) : formatPaymentDate(p.createdAt),
         QStringLiteral("📅"), QStringLiteral("paymentDate"));
    _row(column, tx(u"مصدر الدفعة", u"Payment source", u"Ödeme kaynağı"), paymentSourceLabel(p),
         paymentHasSaleInvoice(p) ? QStringLiteral("🏪") : QStringLiteral("👛"), QStringLiteral("paymentSource"));
    _row(column, tx(u"الدفعة", u"Payment", u"Ödeme"), CurrencyHelper::formatAmount(p.amount), QStringLiteral("💰"),
         QStringLiteral("paymentGross"));
    // A value above 0 also proves that the discount is set, which makes the dereference below
    // valid. A discount of zero adds no row.
    if (p.discount.value_or(0) > 0)
        _row(column, tx(u"الخصم", u"Discount", u"İndirim"), CurrencyHelper::formatAmount(*p.discount), QStringLiteral("🏷"),
             QStringLiteral("paymentDiscount"));
    if (present(p.bondNumber))
        _row(column, tx(u"رقم السند", u"Bond Number", u"Tahvil Numarası"), *p.bondNumber, QStringLiteral("#"), QStringLiteral("paymentBond"));
    if (paymentHasSaleInvoice(p))
        _row(column, tx(u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası"), DisplayNumber::ofRecord(in_.invoiceNumber, *p.orderId), QStringLiteral("🧾"),
             QStringLiteral("paymentInvoiceNumber"));
    // Dereferences parentId on the strength of the isRefund flag. paymentDetailsInputs derives the
    // flag from that very id; inputs filled in another way must keep the two in step.
    if (in_.isRefund)
        _row(column, tx(u"مردود للدفعة", u"Payback for payment", u"Ödeme için geri ödeme"), DisplayNumber::of(*p.parentId), QStringLiteral("↶"),
             QStringLiteral("paymentParent"));

    // Compared in lower case, as in paymentTypeArabic. A type outside these three adds no rows of
    // its own, and the rest of the sheet is unaffected.
    const QString type = p.paymentType.toLower();
    if (type == QLatin1String("check") || type == QLatin1String("bank_check"))
        _buildCheckRows(column);
    else if (type == QLatin1String("bank") || type == QLatin1String("bank_transfer"))
        _buildBankRows(column);
    else if (type == QLatin1String("cash"))
        _buildCashRows(column);

    if (present(p.notes))
        _row(column, tx(u"الملاحظات", u"Notes", u"Notlar"), *p.notes, QStringLiteral("📝"), QStringLiteral("paymentNotes"));

    // A refund without an invoice has neither button, so the divider and the row are skipped with
    // them. A refund with an invoice gets the invoice button alone, and an ordinary payment with
    // an invoice gets both.
    if (in_.onOpenInvoice || !in_.isRefund) {
        divider();
        auto *actions = new QHBoxLayout;
        actions->addStretch(1);
        auto button = [this, actions](const QString &name, const QString &text, const QString &css, std::function<void()> action) {
            auto *b = new QPushButton(text, this);
            b->setObjectName(name);
            if (!css.isEmpty())
                b->setStyleSheet(css);
            // The sheet is told to close first and the action waits for the next turn of the event
            // loop, so that a new screen does not open from inside this click. The timer is tied
            // to the application object because one tied to the button or the sheet would be
            // cancelled when they are destroyed. The action is captured by copy for the same
            // reason.
            connect(b, &QPushButton::clicked, this, [b, action] {
                ModalLayer::close(b);
                if (action)
                    QTimer::singleShot(0, QCoreApplication::instance(), action);
            });
            actions->addWidget(b);
        };
        if (in_.onOpenInvoice)
            button(QStringLiteral("paymentOpenInvoice"), QStringLiteral("🧾 ") + tx(u"تفاصيل الفاتورة", u"Invoice details", u"Fatura ayrıntıları"),
                   QString(), in_.onOpenInvoice);
        if (!in_.isRefund)
            button(QStringLiteral("paymentCreateRefund"), QStringLiteral("↶ ") + tx(u"إنشاء مردود", u"Create a payoff", u"Bir getiri yaratın"),
                   QStringLiteral("QPushButton{background:#07BD74;color:white;border-radius:8px;padding:6px 14px;font-weight:bold;}"),
                   in_.onCreateRefund);
        column->addLayout(actions);
    }
}

// Shows the amounts as the text stored in the cash data, without the currency formatting of the
// common rows. Absent data, or data that decodes to nothing, adds no rows.
void _PaymentDetailsSheet::_buildCashRows(QVBoxLayout *column)
{
    if (!present(in_.payment.cashData))
        return;
    const QMap<QString, QString> data = PaymentsService::_decodeJsonBlob(in_.payment.cashData);
    if (data.isEmpty())
        return;
    const QString amount = data.value(QStringLiteral("amount"));
    const QString discount = data.value(QStringLiteral("discount"));
    if (!amount.isEmpty())
        _row(column, tx(u"الدفعة", u"Payment", u"Ödeme"), amount, QStringLiteral("💵"), QStringLiteral("paymentCashAmount"));
    // The discount is text here, so zero is recognised by its spelling: "0" and "0.0" add no row,
    // "5" does.
    if (!discount.isEmpty() && discount != QLatin1String("0") && discount != QLatin1String("0.0"))
        _row(column, tx(u"الخصم", u"Discount", u"İndirim"), discount, QStringLiteral("🏷"), QStringLiteral("paymentCashDiscount"));
}

// Each field stands by itself: a cheque stored with just a number and a date shows those two rows
// and no blanks for the holder or the bank.
void _PaymentDetailsSheet::_buildCheckRows(QVBoxLayout *column)
{
    if (!present(in_.payment.bankCheckData))
        return;
    const QMap<QString, QString> data = PaymentsService::_decodeJsonBlob(in_.payment.bankCheckData);
    if (data.isEmpty())
        return;
    const QString number = data.value(QStringLiteral("check_number"));
    const QString holder = data.value(QStringLiteral("check_holder_name"));
    const QString bank = data.value(QStringLiteral("bank_name"));
    const QString date = data.value(QStringLiteral("check_date"));
    if (!number.isEmpty())
        _row(column, tx(u"رقم الشيك", u"Check Number", u"Çek Numarası"), number, QStringLiteral("#"), QStringLiteral("paymentCheckNumber"));
    if (!holder.isEmpty())
        _row(column, tx(u"اسم حامل الشيك", u"Check Holder Name", u"Çek Sahibi Adı"), holder, QStringLiteral("👤"),
             QStringLiteral("paymentCheckHolder"));
    if (!bank.isEmpty())
        _row(column, tx(u"بنكي", u"Bank", u"Banka"), bank, QStringLiteral("🏦"), QStringLiteral("paymentCheckBank"));
    if (!date.isEmpty())
        _row(column, tx(u"شيك", u"Check", u"Çek") + QStringLiteral(" - ") + tx(u"التاريخ", u"Date", u"Tarih"), date, QStringLiteral("📅"),
             QStringLiteral("paymentCheckDate"));
    // The direction comes from the inputs, where it was read from this same cheque data, and
    // "unknown" is the code for no direction stored, so the row is dropped instead of showing an
    // undefined one.
    if (in_.checkDirection != QLatin1String("unknown"))
        _row(column, tx(u"الاتجاه", u"direction", u"yön"), in_.checkDirectionLabel,
             in_.checkDirection == QLatin1String("incoming") ? QStringLiteral("↓") : QStringLiteral("↑"),
             QStringLiteral("paymentCheckDirection"));
}

// Draws a tinted box with a heading and its rows; one colour serves the fill at 6%, the border at
// 25% and the heading in full.
void _PaymentDetailsSheet::_bankSection(QVBoxLayout *column, const QColor &color, const QString &title,
                                        const QList<std::pair<QString, QString>> &rows, const QString &name)
{
    auto *box = new QFrame(this);
    box->setObjectName(name);
    // The selector names this one frame by its object name. QLabel is itself a QFrame, so a bare
    // QFrame rule would draw the border and fill around each label in the box as well. The object
    // name set above must therefore match.
    box->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border:1px solid %3;border-radius:10px;}")
                           .arg(name, paymentRgba(color, 0.06), paymentRgba(color, 0.25)));
    auto *inner = new QVBoxLayout(box);
    auto *heading = new QLabel(title, box);
    heading->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;").arg(color.name()));
    inner->addWidget(heading);
    // The heading already counts as one item when the first name is made, so rows are numbered
    // from 1: "paymentSendingBank_1", then "paymentSendingBank_2".
    for (const auto &[label, value] : rows)
        _row(inner, label, value, QString(), name + QLatin1Char('_') + QString::number(inner->count()));
    column->addWidget(box);
}

// Unlike the cash and cheque rows, this block does not stop on empty data: both boxes and the
// transfer date appear regardless, with a dash for each value that is missing.
void _PaymentDetailsSheet::_buildBankRows(QVBoxLayout *column)
{
    const QMap<QString, QString> data = _decodeBankTransferData(in_.payment.bankTransferData);
    // A value of nothing but spaces is trimmed to empty and shown as a dash too. The lambda refers
    // to the local map, so it must not be kept beyond this function.
    auto text = [&data](const char *key) {
        const QString v = data.value(QLatin1String(key)).trimmed();
        return v.isEmpty() ? QStringLiteral("—") : v;
    };
    const QString visa = data.value(QStringLiteral("is_visa")).trimmed();
    auto *heading = new QLabel(tx(u"بيانات التحويل البنكي", u"Bank Transfer Data", u"Banka Transfer Verisi"), this);
    heading->setStyleSheet(QStringLiteral("font-weight:bold;"));
    column->addWidget(heading);
    // The flag is stored as text and may be spelled either way; another value, or no value, leaves
    // the chip out.
    if (visa == QLatin1String("true") || visa == QLatin1String("1"))
        column->addWidget(chip(QStringLiteral("💳 ") + tx(u"دُفع عبر بطاقة فيزا", u"Paid via Visa card", u"Visa kartı ile ödendi"),
                               QColor::fromRgb(0x02, 0x77, 0xBF), Qt::white, this, QStringLiteral("paymentVisaChip")),
                          0, Qt::AlignLeading);
    const QString bank = tx(u"بنكي", u"Bank", u"Banka");
    _bankSection(column, QColor::fromRgb(0xF9, 0x73, 0x16), tx(u"البنك المرسل", u"Sending Bank", u"Gönderen Banka"),
                 {{bank, text("transfer_bank")},
                  {tx(u"رقم المحفظة/البنك", u"Wallet/Bank Number", u"Cüzdan/Banka Numarası"), text("bank_number")}},
                 QStringLiteral("paymentSendingBank"));
    _bankSection(column, kRefundGreen, tx(u"البنك المستلم", u"Receiving Bank", u"Alıcı Banka"), {{bank, text("receiving_bank")}},
                 QStringLiteral("paymentReceivingBank"));
    _row(column, tx(u"تاريخ التحويل", u"Transfer Date", u"Transfer Tarihi"), text("transfer_date"), QStringLiteral("📅"),
         QStringLiteral("paymentTransferDate"));
}
