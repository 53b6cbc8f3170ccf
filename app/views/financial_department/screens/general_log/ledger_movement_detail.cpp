/*
 * Looks up one ledger entry by id inside the selected organization, works out which document
 * caused it, and shows both in a sheet with buttons that open that document. Control runs from
 * showLedgerMovementDetail to _loadMovement and then to _resolveSource, which picks a reader by
 * the entry's source type; the reader returns a title, label and value rows, and actions. Both
 * lookups finish before the sheet is built, so the widget code only lays out data it was given.
 * Without a movement nothing opens, while without a source the sheet still opens and shows a fixed
 * text in the source card.
 */
#include "views/financial_department/screens/general_log/ledger_movement_detail.h"
#include "views/purchasing_items/widgets/purchasing_invoice_detail_sheet.h"

#include "core/helper/currency_helper.h"
#include "core/helper/ledger_kind_helper.h"
#include "core/routers/navigation_routes.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/utils/row_values.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"
#include "services/money/expenses_service.h"
#include "services/money/money_db.h"
#include "views/expenses/expense_details_bottom_sheet.h"
#include "views/invoices/invoice_details_opener.h"
#include "views/payment/widgets/payment_details_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString kCash = QStringLiteral("💵 كاش");
const QString kBankPrefix = QStringLiteral("🏦 ");
const QString kBank = QStringLiteral("بنك");
const QColor kRed = QColor::fromRgb(0xF7, 0x55, 0x55);

// A cell as trimmed text; nothing for null or blank.
std::optional<QString> _text(const QVariant &value)
{
    // Trimming happens before the emptiness test, so a cell of spaces counts as absent. Callers
    // rely on this to use the result both as a test and as a value ready for display.
    if (RowValues::isNull(value))
        return std::nullopt;
    const QString t = RowValues::toText(value).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

QString _formatDateTime(const QDateTime &at)
{
    return formatPaymentDate(at);
}

// An absent date shows as a dash, and text that does not parse as a date is shown as stored, so
// the row keeps whatever the database holds.
QString _formatIso(const QVariant &value)
{
    const std::optional<QString> text = _text(value);
    if (!text)
        return QStringLiteral("—");
    const std::optional<QDateTime> parsed = RowValues::parseIsoLocal(*text);
    return parsed ? _formatDateTime(*parsed) : *text;
}

// Reads a cell through its text form, so numbers stored as text work too. Null, unparsable text,
// infinity and NaN all give 0. The parse uses the C locale: " 12.50 " gives 12.5, but "12,5" gives
// 0.
double number(const QVariant &value)
{
    if (RowValues::isNull(value))
        return 0;
    bool ok = false;
    const double v = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

QString money(const QVariant &value)
{
    return CurrencyHelper::formatAmount(number(value));
}

// The label of a wallet from its kind, bank title and account label.
QString walletLabelOf(const QString &walletKind, const std::optional<QString> &bankTitle, const std::optional<QString> &accountLabel)
{
    // Only the exact kind "cash" is treated as cash, and its bank and account are then ignored.
    // Every other kind is labelled as a bank: with no title it falls back to the generic bank
    // word, and the account is appended after a dash only when there is one.
    if (walletKind == QLatin1String("cash"))
        return kCash;
    QString label = kBankPrefix + (bankTitle && !bankTitle->isEmpty() ? *bankTitle : kBank);
    if (accountLabel && !accountLabel->isEmpty())
        label += QStringLiteral(" — ") + *accountLabel;
    return label;
}

// The joins and columns that name a row's bank and account.
const QString kBankJoins = QStringLiteral(
    " LEFT JOIN banks b ON b.id = le.bank_id LEFT JOIN organization_banks ob ON ob.id = le.organization_bank_id ");
// Takes the first filled value among label, holder and number. NULLIF is needed because COALESCE
// skips only NULL, so an empty label would otherwise win over a usable account number. The
// expression uses the alias ob, so a query that selects it must also include kBankJoins.
const QString kAccountLabel = QStringLiteral(
    "COALESCE(NULLIF(ob.label, ''), NULLIF(ob.account_holder, ''), NULLIF(ob.account_number, '')) AS account_label");

// Appends nothing for a null or blank value, so optional fields leave no empty label on the card.
void addIf(QList<_SourceRow> &rows, const QString &label, const QVariant &value)
{
    if (const std::optional<QString> t = _text(value))
        rows << _SourceRow{label, *t};
}

// One row of a source table by id, inside the selected pharmacy.
QCoro::Task<std::optional<QVariantMap>> oneRow(QString sql, QString id)
{
    // The id is bound before the organization, so the SQL passed in needs exactly two placeholders
    // in that order. It must not carry its own LIMIT, since one is appended. With no organization
    // selected the query is not run at all.
    const std::optional<QString> org = MoneyDb::currentOrganizationId();
    if (!org)
        co_return std::nullopt;
    const QVariantList params{id, *org};
    const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, sql + QStringLiteral(" LIMIT 1"), params);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

// Names are reached in two steps, from the payment to the customer or supplier and from there to
// the user row that holds the name. The joins are LEFT joins so that a payment with only one of
// the two parties, or neither, is still found.
QCoro::Task<std::optional<_SourceInfo>> _paymentSource(QString id)
{
    const std::optional<QVariantMap> row = co_await oneRow(
        QStringLiteral("SELECT p.id, p.amount, p.discount, p.payment_type, p.bond_number, p.notes, p.order_id, p.order_request_id, "
                       "p.parent_id, uc.name AS customer_name, us.name AS supplier_name FROM payments p "
                       "LEFT JOIN customers c ON c.id = p.customer_id LEFT JOIN users uc ON uc.id = c.user_id "
                       "LEFT JOIN suppliers s ON s.id = p.supplier_id LEFT JOIN users us ON us.id = s.user_id "
                       "WHERE p.id = ? AND p.deleted_at IS NULL AND p.organization_id = ?"),
        id);
    if (!row)
        co_return std::nullopt;
    const QVariantMap &r = *row;
    _SourceInfo info;
    // A filled parent_id is what marks the payment as a return; it changes only the title, not the
    // rows or actions.
    info.title = _text(r.value(QStringLiteral("parent_id"))) ? QStringLiteral("مردود دفعة") : QStringLiteral("دفعة");
    info.rows << _SourceRow{QStringLiteral("المبلغ"), money(r.value(QStringLiteral("amount")))};
    // A discount under half a hundredth counts as none, which keeps rounding residue off the card:
    // 0.004 is hidden and 0.01 is shown. The absolute value lets a negative discount appear as
    // well.
    if (std::fabs(number(r.value(QStringLiteral("discount")))) >= 0.005)
        info.rows << _SourceRow{QStringLiteral("الخصم"), money(r.value(QStringLiteral("discount")))};
    if (const std::optional<QString> type = _text(r.value(QStringLiteral("payment_type"))))
        info.rows << _SourceRow{QStringLiteral("طريقة الدفع"), paymentTypeArabic(*type)};
    addIf(info.rows, QStringLiteral("العميل"), r.value(QStringLiteral("customer_name")));
    addIf(info.rows, QStringLiteral("المورّد"), r.value(QStringLiteral("supplier_name")));
    addIf(info.rows, QStringLiteral("رقم السند"), r.value(QStringLiteral("bond_number")));
    addIf(info.rows, QStringLiteral("ملاحظات"), r.value(QStringLiteral("notes")));
    const QString paymentId = _text(r.value(QStringLiteral("id"))).value_or(id);
    // The actions run on a later click, when this coroutine has ended, so each captures its id by
    // value. A reference to a local here would dangle.
    info.actions << _SourceAction{QStringLiteral("عرض الدفعة"), QStringLiteral("🧾"),
                                  [paymentId](QWidget *context) { return showPaymentDetailsForPaymentId(context, paymentId); }};
    // At most one invoice button is added, and order_id wins if both ids are filled. The two
    // branches share a label, and the sheet builds the button's object name from the label, so
    // adding both would give two buttons the same name.
    if (const std::optional<QString> orderId = _text(r.value(QStringLiteral("order_id"))))
        info.actions << _SourceAction{QStringLiteral("عرض الفاتورة"), QStringLiteral("📄"), [order = *orderId](QWidget *context) {
                                          return showInvoiceDetailsForOrderId(context, order);
                                      }};
    else if (const std::optional<QString> requestId = _text(r.value(QStringLiteral("order_request_id"))))
        info.actions << _SourceAction{QStringLiteral("عرض الفاتورة"), QStringLiteral("📄"), [request = *requestId](QWidget *context) {
                                          return showPurchasingInvoiceDetailsForOrderRequestId(context, request);
                                      }};
    co_return info;
}

QCoro::Task<std::optional<_SourceInfo>> _expenseSource(QString id)
{
    // The service lives in the coroutine's frame, so it stays alive while the query is awaited.
    ExpensesService service;
    const std::optional<ExpenseModel> expense = co_await service.getExpenseById(id);
    if (!expense)
        co_return std::nullopt;
    _SourceInfo info;
    info.title = QStringLiteral("مصروف");
    info.rows << _SourceRow{QStringLiteral("البند"), expense->name};
    info.rows << _SourceRow{QStringLiteral("الإجمالي"), CurrencyHelper::formatAmount(expense->total)};
    if (const QString d = expense->description.value_or(QString()).trimmed(); !d.isEmpty())
        info.rows << _SourceRow{QStringLiteral("الوصف"), d};
    if (const QString u = expense->userName.value_or(QString()).trimmed(); !u.isEmpty())
        info.rows << _SourceRow{QStringLiteral("سجّله"), u};
    // The action needs the whole expense after this coroutine's optional is destroyed, so it
    // captures its own copy. The details therefore open with the values read here, not with a new
    // lookup.
    const ExpenseModel copy = *expense;
    // Nothing is awaited inside. The lambda is a coroutine only so that it returns a task, as the
    // other actions do.
    info.actions << _SourceAction{QStringLiteral("عرض المصروف"), QStringLiteral("💳"), [copy](QWidget *context) -> QCoro::Task<void> {
                                      ExpenseDetailsBottomSheet::show(context, copy);
                                      co_return;
                                  }};
    co_return info;
}

QCoro::Task<std::optional<_SourceInfo>> _cashboxCountSource(QString id)
{
    const std::optional<QVariantMap> row = co_await oneRow(
        QStringLiteral("SELECT cc.counted_at, cc.total_variance, cc.notes, cc.is_primary, u.name AS counted_by_name FROM cashbox_counts cc "
                       "LEFT JOIN users u ON u.id = cc.counted_by WHERE cc.id = ? AND cc.deleted_at IS NULL AND cc.organization_id = ?"),
        id);
    if (!row)
        co_return std::nullopt;
    _SourceInfo info;
    // The flag is read as a number, so a null counts as 0 and gives the ordinary count title; any
    // nonzero number gives the opening count title.
    info.title = number(row->value(QStringLiteral("is_primary"))) != 0 ? QStringLiteral("الجرد الافتتاحي") : QStringLiteral("جرد صندوق");
    info.rows << _SourceRow{QStringLiteral("تاريخ الجرد"), _formatIso(row->value(QStringLiteral("counted_at")))};
    info.rows << _SourceRow{QStringLiteral("إجمالي الفرق"), money(row->value(QStringLiteral("total_variance")))};
    addIf(info.rows, QStringLiteral("بواسطة"), row->value(QStringLiteral("counted_by_name")));
    addIf(info.rows, QStringLiteral("ملاحظات"), row->value(QStringLiteral("notes")));
    // The widget argument is unused because this action navigates by route name instead of opening
    // on a given window.
    info.actions << _SourceAction{QStringLiteral("عرض الجرد"), QStringLiteral("☑"), [id](QWidget *) -> QCoro::Task<void> {
                                      QVariantMap arguments;
                                      // The id is copied into arguments before the await. Captures
                                      // belong to the lambda object, which may be gone when the
                                      // coroutine resumes, while arguments lives in the
                                      // coroutine's own frame. Code added after the await must not
                                      // read id.
                                      arguments.insert(QStringLiteral("id"), id);
                                      co_await NavigationRoutes::jumpByRouteName(QStringLiteral("/cashbox_jard_detail_screen"), arguments);
                                  }};
    co_return info;
}

// Rebuilds a transfer from the ledger entries that share its source id, instead of reading a
// transfer record. The tapped entry is passed in because it supplies the amount; the other entries
// serve only to name the two wallets.
QCoro::Task<std::optional<_SourceInfo>> _walletTransferSource(QString id, LedgerEntryModel entry)
{
    const std::optional<QString> org = MoneyDb::currentOrganizationId();
    if (!org)
        co_return std::nullopt;
    // The organization comes first here, the reverse of the order in oneRow, because the
    // placeholders in this query are in that order.
    const QVariantList params{*org, id};
    const syncdb::Rows legs = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral("SELECT le.id, le.direction, le.wallet_kind, b.title AS bank_title, ") + kAccountLabel +
            QStringLiteral(" FROM ledger_entries le") + kBankJoins +
            QStringLiteral("WHERE le.organization_id = ? AND le.source_type = 'WalletTransfer' AND le.source_id = ? AND le.deleted_at IS NULL"),
        params);
    if (legs.isEmpty())
        co_return std::nullopt;
    std::optional<QString> from, to;
    // The leg going "out" names the wallet the money left, and any other direction names the
    // receiving one. For example, a cash leg "out" and a bank leg "in" give the cash label under
    // from and the bank label under to, whichever leg was tapped. If two legs have the same
    // direction, the later row replaces the earlier.
    for (const QVariantMap &leg : legs) {
        const QString label = walletLabelOf(RowValues::toText(leg.value(QStringLiteral("wallet_kind"))),
                                            _text(leg.value(QStringLiteral("bank_title"))), _text(leg.value(QStringLiteral("account_label"))));
        if (RowValues::toText(leg.value(QStringLiteral("direction"))).trimmed() == QLatin1String("out"))
            from = label;
        else
            to = label;
    }
    _SourceInfo info;
    info.title = QStringLiteral("تحويل بين المحافظ");
    // A side with no matching leg stays unset and its row is left out, so a transfer with one
    // remaining leg still shows what is known.
    if (from)
        info.rows << _SourceRow{QStringLiteral("من"), *from};
    if (to)
        info.rows << _SourceRow{QStringLiteral("إلى"), *to};
    info.rows << _SourceRow{QStringLiteral("المبلغ"), CurrencyHelper::formatAmount(entry.amount)};
    co_return info;
}

// Returns rows but no actions, so the sheet draws neither the dividing line nor any button for a
// loan.
QCoro::Task<std::optional<_SourceInfo>> _loanSource(QString id)
{
    const std::optional<QVariantMap> row = co_await oneRow(
        QStringLiteral("SELECT lender, principal, outstanding, taken_at, notes FROM loans WHERE id = ? AND deleted_at IS NULL "
                       "AND organization_id = ?"),
        id);
    if (!row)
        co_return std::nullopt;
    _SourceInfo info;
    info.title = QStringLiteral("قرض");
    // The lender row is always present, with a dash when blank, unlike the notes, which disappear
    // when empty.
    info.rows << _SourceRow{QStringLiteral("الجهة المُقرِضة"), _text(row->value(QStringLiteral("lender"))).value_or(QStringLiteral("—"))};
    info.rows << _SourceRow{QStringLiteral("أصل القرض"), money(row->value(QStringLiteral("principal")))};
    info.rows << _SourceRow{QStringLiteral("المتبقي"), money(row->value(QStringLiteral("outstanding")))};
    info.rows << _SourceRow{QStringLiteral("تاريخ القرض"), _formatIso(row->value(QStringLiteral("taken_at")))};
    addIf(info.rows, QStringLiteral("ملاحظات"), row->value(QStringLiteral("notes")));
    co_return info;
}

QCoro::Task<std::optional<_SourceInfo>> _partnerContributionSource(QString id)
{
    const std::optional<QVariantMap> row = co_await oneRow(
        QStringLiteral("SELECT opc.kind, opc.amount, opc.occurred_at, opc.description, op.name AS partner_name "
                       "FROM organization_partner_contributions opc LEFT JOIN organization_partners op ON op.id = opc.organization_partner_id "
                       "WHERE opc.id = ? AND opc.deleted_at IS NULL AND opc.organization_id = ?"),
        id);
    if (!row)
        co_return std::nullopt;
    _SourceInfo info;
    // Only the exact value "withdrawal" gives the withdrawal title; any other kind, null included,
    // is titled as a contribution.
    info.title = RowValues::toText(row->value(QStringLiteral("kind"))) == QLatin1String("withdrawal") ? QStringLiteral("سحب شريك")
                                                                                                       : QStringLiteral("مساهمة شريك");
    info.rows << _SourceRow{QStringLiteral("الشريك"), _text(row->value(QStringLiteral("partner_name"))).value_or(QStringLiteral("—"))};
    info.rows << _SourceRow{QStringLiteral("المبلغ"), money(row->value(QStringLiteral("amount")))};
    info.rows << _SourceRow{QStringLiteral("التاريخ"), _formatIso(row->value(QStringLiteral("occurred_at")))};
    addIf(info.rows, QStringLiteral("الوصف"), row->value(QStringLiteral("description")));
    co_return info;
}

QCoro::Task<std::optional<_SourceInfo>> _employeeTransactionSource(QString id)
{
    const std::optional<QVariantMap> row = co_await oneRow(
        QStringLiteral("SELECT et.amount, et.transaction_type, et.description, et.created_at, u.name AS employee_name "
                       "FROM employee_transactions et LEFT JOIN employees e ON e.id = et.employee_id LEFT JOIN users u ON u.id = e.user_id "
                       "WHERE et.id = ? AND et.deleted_at IS NULL AND et.organization_id = ?"),
        id);
    if (!row)
        co_return std::nullopt;
    _SourceInfo info;
    // "debit" means an advance paid to the employee, and every other transaction type is titled as
    // a repayment. A new type added to the data would need its own case here, or it would show as
    // a repayment.
    info.title = RowValues::toText(row->value(QStringLiteral("transaction_type"))) == QLatin1String("debit") ? QStringLiteral("سلفة موظف")
                                                                                                             : QStringLiteral("تسديد سلفة");
    info.rows << _SourceRow{QStringLiteral("الموظف"), _text(row->value(QStringLiteral("employee_name"))).value_or(QStringLiteral("—"))};
    info.rows << _SourceRow{QStringLiteral("المبلغ"), money(row->value(QStringLiteral("amount")))};
    info.rows << _SourceRow{QStringLiteral("التاريخ"), _formatIso(row->value(QStringLiteral("created_at")))};
    addIf(info.rows, QStringLiteral("الوصف"), row->value(QStringLiteral("description")));
    co_return info;
}

// The text takes the badge colour in full and the background the same colour at 12% opacity. The
// background needs separate red, green and blue numbers because the alpha is written in rgba form.
QLabel *kindBadge(const QString &kind, QWidget *parent)
{
    const LedgerKindBadge badge = LedgerKindHelper::badge(kind);
    auto *label = new QLabel(badge.label, parent);
    label->setObjectName(QStringLiteral("movementKindBadge"));
    label->setStyleSheet(QStringLiteral("QLabel{color:%1;background:rgba(%2,%3,%4,0.12);border-radius:8px;padding:3px 10px;font-weight:bold;}")
                             .arg(badge.color.name())
                             .arg(badge.color.red())
                             .arg(badge.color.green())
                             .arg(badge.color.blue()));
    return label;
}

// A titled panel with its rows.
QFrame *card(const QString &title, QWidget *parent, const QString &name, QVBoxLayout **inner)
{
    // Returns the frame for placing and hands its column back through inner for filling, so inner
    // must not be null. The heading is already the first item, and rows added later fall below it.
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    // The border is tied to this frame's object name. A plain QFrame selector would also match the
    // labels inside, since QLabel derives from QFrame, and would draw a box round each of them.
    frame->setStyleSheet(QStringLiteral("QFrame#%1{border:1px solid %2;border-radius:12px;}").arg(name, ColorsManager::grayLight300().name()));
    auto *column = new QVBoxLayout(frame);
    auto *heading = new QLabel(title, frame);
    heading->setObjectName(name + QStringLiteral("_title"));
    heading->setStyleSheet(QStringLiteral("QLabel{color:grey;font-weight:bold;font-size:12px;border:none;}"));
    column->addWidget(heading);
    *inner = column;
    return frame;
}

// The labels are created without a parent and get one when the row joins the column, so the column
// must already belong to a widget, as the one from card does.
void detailRow(QVBoxLayout *column, const QString &label, const QString &value)
{
    auto *row = new QHBoxLayout;
    auto *l = new QLabel(label);
    // The fixed width lines up the values of all rows. Top alignment, set below, keeps the label
    // beside the first line when a long value wraps.
    l->setFixedWidth(96);
    l->setStyleSheet(QStringLiteral("color:grey;border:none;"));
    auto *v = new QLabel(value);
    v->setWordWrap(true);
    v->setStyleSheet(QStringLiteral("border:none;"));
    // The name comes from the label alone, so it is not unique in the sheet: the movement card and
    // a partner contribution's source card both have a date row. A lookup by name should start
    // from the card.
    v->setObjectName(QStringLiteral("movementRow_") + label);
    row->addWidget(l, 0, Qt::AlignTop);
    row->addWidget(v, 1);
    column->addLayout(row);
}
} // namespace

QString _MovementData::walletLabel() const
{
    return walletLabelOf(entry.walletKind, bankTitle, accountLabel);
}

QCoro::Task<std::optional<_MovementData>> _loadMovement(QString id)
{
    // Any exception becomes an empty result, so a failed query and an unknown or deleted id look
    // alike to the caller, which then opens nothing.
    try {
        const std::optional<QString> org = MoneyDb::currentOrganizationId();
        if (!org)
            co_return std::nullopt;
        const QVariantList params{id, *org};
        // Bank, account and user are LEFT joined because a cash entry has no bank to match. Inner
        // joins would make such entries impossible to open.
        const syncdb::Rows rows = co_await MoneyDb::getAll(
            nullptr,
            QStringLiteral("SELECT le.*, b.title AS bank_title, ") + kAccountLabel +
                QStringLiteral(", u.name AS user_name FROM ledger_entries le") + kBankJoins +
                QStringLiteral("LEFT JOIN users u ON u.id = le.user_id WHERE le.id = ? AND le.organization_id = ? AND le.deleted_at IS NULL LIMIT 1"),
            params);
        if (rows.isEmpty())
            co_return std::nullopt;
        const QVariantMap &row = rows.first();
        _MovementData data;
        data.entry = LedgerEntryModel::fromMap(row);
        data.bankTitle = _text(row.value(QStringLiteral("bank_title")));
        data.accountLabel = _text(row.value(QStringLiteral("account_label")));
        data.userName = _text(row.value(QStringLiteral("user_name")));
        co_return data;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<_SourceInfo>> _resolveSource(LedgerEntryModel entry)
{
    const QString type = entry.sourceType.value_or(QString());
    const QString id = entry.sourceId.value_or(QString());
    // Both parts are needed to find a document: the type chooses the table and the id chooses the
    // row.
    if (type.isEmpty() || id.isEmpty())
        co_return std::nullopt;
    // Each reader is awaited inside the try, so an exception it throws surfaces here and becomes
    // an empty source. The movement's own details can then still be shown.
    try {
        if (type == QLatin1String("Payment"))
            co_return co_await _paymentSource(id);
        if (type == QLatin1String("Expense"))
            co_return co_await _expenseSource(id);
        if (type == QLatin1String("CashboxCount"))
            co_return co_await _cashboxCountSource(id);
        if (type == QLatin1String("WalletTransfer"))
            co_return co_await _walletTransferSource(id, entry);
        if (type == QLatin1String("Loan"))
            co_return co_await _loanSource(id);
        if (type == QLatin1String("OrganizationPartnerContribution"))
            co_return co_await _partnerContributionSource(id);
        if (type == QLatin1String("EmployeeTransaction"))
            co_return co_await _employeeTransactionSource(id);
        // A type with no reader still gives a source, with the raw type name as its title and no
        // rows or actions. The comparisons are case sensitive, so "payment" would end here and not
        // in the payment reader.
        co_return _SourceInfo{type, {}, {}};
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> showLedgerMovementDetail(QWidget *context, QString id)
{
    // The user can close the calling widget while either query is running. The guarded pointer
    // turns null in that case, and it is tested after each await because the widget may disappear
    // during any of them.
    QPointer<QWidget> ctx(context);
    const std::optional<_MovementData> data = co_await _loadMovement(id);
    if (!data || !ctx)
        co_return;
    const std::optional<_SourceInfo> source = co_await _resolveSource(data->entry);
    if (!ctx)
        co_return;
    AppSheet::Options options;
    options.maxWidth = 620;
    options.maxHeight = 700;
    options.cornerRadius = 20;
    options.draggable = DraggableSheetSizes{0.72, 0.4, 0.95};
    const _MovementData shown = *data;
    // The builder captures copies, so the sheet does not depend on this coroutine's locals.
    // AppSheet decides when to call it and passes whether the content sits in a sheet, which
    // selects the scroll area in the constructor.
    AppSheet::SheetBuilder builder = [shown, source](bool inSheet) -> QWidget * { return new _LedgerMovementSheet(shown, source, inSheet); };
    co_await AppSheet::show(ctx, std::move(builder), std::move(options));
}

_LedgerMovementSheet::_LedgerMovementSheet(_MovementData data, std::optional<_SourceInfo> source, bool inSheet, QWidget *parent)
    : QWidget(parent), data_(std::move(data)), source_(std::move(source))
{
    setObjectName(QStringLiteral("_LedgerMovementSheet"));
    auto *outer = AppSheet::panelColumn(this, inSheet);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);
    // The cards are filled in before the stretch is added, so spare height gathers below them and
    // does not spread them apart.
    _content(column);
    column->addStretch(1);
    QScrollArea *scroll = nullptr;
    if (inSheet) {
        scroll = new QScrollArea(this);
        scroll->setWidget(content);
        // Lets the content follow the width of the visible area, which the wrapping labels need in
        // order to break their lines.
        scroll->setWidgetResizable(true);
    } else {
        scroll = new SheetScrollArea(content, this);
    }
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
}

void _LedgerMovementSheet::_content(QVBoxLayout *column)
{
    const LedgerEntryModel &e = data_.entry;
    auto *header = new QHBoxLayout;
    header->addWidget(kindBadge(e.kind, this));
    header->addStretch(1);
    // The sign comes from the direction, not from the stored number. An incoming 250 gets a plus
    // and an outgoing 250 gets U+2212, the true minus character, while an amount that rounds to
    // zero, such as 0.004, gets none. The colour still follows the direction even for zero.
    const QString sign = std::fabs(e.amount) < 0.005 ? QString() : (data_.isIn() ? QStringLiteral("+") : QString(QChar(0x2212)));
    auto *amount = new QLabel(sign + CurrencyHelper::formatAmount(e.amount), this);
    amount->setObjectName(QStringLiteral("movementAmount"));
    amount->setStyleSheet(QStringLiteral("QLabel{color:%1;font-size:22px;font-weight:bold;}")
                              .arg((data_.isIn() ? ColorsManager::successGreenLight800() : kRed).name()));
    header->addWidget(amount);
    column->addLayout(header);

    QVBoxLayout *rows = nullptr;
    column->addWidget(card(QStringLiteral("تفاصيل الحركة"), this, QStringLiteral("movementDetailsCard"), &rows));
    detailRow(rows, QStringLiteral("التاريخ"), _formatDateTime(e.occurredAt));
    detailRow(rows, QStringLiteral("المحفظة"), data_.walletLabel());
    detailRow(rows, QStringLiteral("الاتجاه"), data_.isIn() ? QStringLiteral("وارد") : QStringLiteral("صادر"));
    if (const QString d = e.description.value_or(QString()).trimmed(); !d.isEmpty())
        detailRow(rows, QStringLiteral("الوصف"), d);
    if (data_.userName)
        detailRow(rows, QStringLiteral("سجّلها"), *data_.userName);
    // A reversal is only pointed out in an extra row; its amount, sign and direction are shown as
    // for an ordinary entry.
    if (e.isReversal)
        detailRow(rows, QStringLiteral("ملاحظة"), QStringLiteral("حركة عكسية (تصحيح)"));
    column->addWidget(_sourceSection());
}

QWidget *_LedgerMovementSheet::_sourceSection()
{
    // Filled in by card, which both branches call before they add anything to it.
    QVBoxLayout *rows = nullptr;
    // No source means that the entry names none or that its lookup came back empty. The card keeps
    // the same object name in both branches, so it can be found either way.
    if (!source_) {
        QFrame *frame = card(QStringLiteral("المصدر"), this, QStringLiteral("movementSourceCard"), &rows);
        auto *text = new QLabel(QStringLiteral("حركة مسجّلة مباشرة على الصندوق — لا يوجد مستند مصدر لعرضه."), frame);
        text->setObjectName(QStringLiteral("movementNoSource"));
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("border:none;"));
        rows->addWidget(text);
        return frame;
    }
    QFrame *frame = card(QStringLiteral("المصدر · ") + source_->title, this, QStringLiteral("movementSourceCard"), &rows);
    for (const _SourceRow &row : source_->rows)
        detailRow(rows, row.label, row.value);
    if (!source_->actions.isEmpty()) {
        auto *line = new QFrame(frame);
        line->setFrameShape(QFrame::HLine);
        rows->addWidget(line);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        for (const _SourceAction &action : source_->actions) {
            auto *b = new QPushButton(action.icon + QLatin1Char(' ') + action.label, frame);
            b->setObjectName(QStringLiteral("movementAction_") + action.label);
            b->setFlat(true);
            b->setStyleSheet(QStringLiteral("QPushButton{color:%1;font-weight:bold;border:none;}").arg(ColorsManager::brandBlue().name()));
            // The click handler and the delayed call below each keep their own copy of the
            // callback, because closing the sheet can destroy source_ and the actions stored in
            // it.
            const auto onTap = action.onTap;
            connect(b, &QPushButton::clicked, this, [b, onTap] {
                // The document opens in place of the detail: close it first, then open on the window.
                QPointer<QWidget> window = b->window();
                ModalLayer::close(b);
                // The zero delay lets the close finish its current event before the document
                // opens. The application is the context object, not the sheet or button, because
                // Qt drops the call when its context is destroyed, and the sheet is going away.
                // The window is held by a guarded pointer and tested again, so nothing opens if it
                // has closed in the meantime.
                QTimer::singleShot(0, QCoreApplication::instance(), [window, onTap] {
                    if (window && onTap)
                        startDetached(onTap(window), window);
                });
            });
            buttons->addWidget(b);
        }
        rows->addLayout(buttons);
    }
    return frame;
}
