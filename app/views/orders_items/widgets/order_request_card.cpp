/*
 * Shows one order request as a card with Edit and Delete chips, and opens its details on a tap.
 * Delete passes through a confirmation before the caller's action runs. The details panel has a
 * button that closes it and goes on to the request's lines. The callbacks come from the owner of
 * the card, which itself changes no data.
 */
#include "views/orders_items/widgets/order_request_card.h"

#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/widgets/app_action_chip.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/modal_layer.h"
#include "views/orders_items/widgets/order_detail_rows.h"

#include <QPointer>

namespace {
QString orDash(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? *text : QStringLiteral("--");
}
} // namespace

// The request is read by argsFor first and moved into request_ afterwards, since the base class is
// initialised before the members. At that point the card itself is not built yet, so argsFor may
// store the pointer to it but not use it.
OrderRequestCard::OrderRequestCard(OrderRequestModel request, std::function<void()> onEdit, std::function<void()> onDelete,
                                   std::function<void()> onOpenLines, QWidget *parent)
    : AppCompactListCard(argsFor(request, this, onEdit, onDelete), parent), request_(std::move(request)),
      onOpenLines_(std::move(onOpenLines))
{
    setObjectName(QStringLiteral("OrderRequestCard"));
    setOnTap([this] { _openDetails(); });
}

// The match is exact and case-sensitive; a request without a status counts as not cancelled.
bool OrderRequestCard::isCancelled(const OrderRequestModel &request)
{
    return request.status && *request.status == QLatin1String("cancelled");
}

QString OrderRequestCard::_invoiceDateStr(const OrderRequestModel &request)
{
    if (!request.invoiceDate || !request.invoiceDate->isValid())
        return QStringLiteral("--");
    return request.invoiceDate->date().toString(QStringLiteral("yyyy-MM-dd"));
}

AppCompactListCard::Args OrderRequestCard::argsFor(const OrderRequestModel &request, OrderRequestCard *self,
                                                   const std::function<void()> &onEdit,
                                                   const std::function<void()> &onDelete)
{
    Args args;
    args.title = orDash(request.invoiceNumber);
    // Without a supplier the subtitle stays unset, unlike the title, which falls back to dashes.
    if (request.supplierName && !request.supplierName->isEmpty())
        args.subtitle = request.supplierName;
    args.stats << AppCompactStat{tx(u"تاريخ الفاتورة", u"Invoice Date", u"Fatura Tarihi"), _invoiceDateStr(request), std::nullopt}
               << AppCompactStat{tx(u"مجموع الفاتورة بعد الخصم", u"Total after discount", u"İndirim sonrası toplam"),
                                 money2(request.total), OrderColors::green()};
    if (onEdit) {
        auto *edit = new AppActionChip(QStringLiteral("edit"), OrderColors::blue(), onEdit, tx(u"تعديل", u"Edit", u"Düzenle"));
        edit->setObjectName(QStringLiteral("order_request_edit"));
        args.actions << edit;
    }
    if (onDelete) {
        // The chip asks first; only a confirmation runs the delete action.
        auto *del = new AppActionChip(
            QStringLiteral("trash"), OrderColors::red(),
            [self, request, onDelete] {
                // The guarded pointer is made when the chip is pressed, so the task can tell
                // whether the card still exists once it runs.
                QPointer<OrderRequestCard> card(self);
                // The lambda captures nothing and takes its values as parameters, because a
                // coroutine copies parameters into its own frame. Captures would stay in the
                // lambda object, which is gone when this handler returns, while the dialog is
                // still open.
                auto ask = [](QPointer<OrderRequestCard> card, OrderRequestModel request,
                              std::function<void()> onDelete) -> QCoro::Task<void> {
                    if (!card)
                        co_return;
                    const bool yes = co_await _confirmDelete(card, request);
                    // onDelete is the coroutine's own copy, so it can run even if the card was
                    // rebuilt or removed while the question was open.
                    if (yes)
                        onDelete();
                };
                startDetached(ask(card, request, onDelete), self);
            },
            tx(u"حذف", u"Delete", u"Sil"));
        del->setObjectName(QStringLiteral("order_request_delete"));
        args.actions << del;
    }
    // A cancelled request is only muted and labelled; its Edit and Delete chips stay.
    args.muted = isCancelled(request);
    if (args.muted)
        args.mutedLabel = tx(u"ملغي", u"Cancelled", u"Iptal edildi");
    return args;
}

// The dialog names the request by invoice number, supplier and total, so the user can tell which
// one is about to go. Taking the request by value keeps it valid for the whole wait.
QCoro::Task<bool> OrderRequestCard::_confirmDelete(QWidget *context, OrderRequestModel request)
{
    ConfirmDialogArgs args;
    args.message = tx(u"هل أنت متأكد من حذف هذه الطلبية؟ لا يمكن التراجع عن هذا الإجراء.",
                      u"Are you sure you want to delete this order request? This action cannot be undone.",
                      u"Bu sipariş isteğini silmek istediğinizden emin misiniz? Bu işlem geri alınamaz.");
    args.details << ConfirmDetail{tx(u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası"), orDash(request.invoiceNumber)};
    // A missing supplier and one made of spaces both end up empty here, and the row is then left
    // out.
    const QString supplier = request.supplierName.value_or(QString()).trimmed();
    if (!supplier.isEmpty())
        args.details << ConfirmDetail{tx(u"اسم المورد", u"Supplier Name", u"Tedarikçi Adı"), supplier};
    args.details << ConfirmDetail{tx(u"مجموع الفاتورة بعد الخصم", u"Total after discount", u"İndirim sonrası toplam"),
                                  money2(request.total)};
    args.confirmText = tx(u"حذف", u"Delete", u"Sil");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    const QString title = tx(u"حذف طلبية الشراء؟", u"Delete order request?", u"Sipariş isteğini sil?");
    const bool yes = co_await AppConfirmDialog::show(context, ConfirmKind::danger, title, args);
    co_return yes;
}

void OrderRequestCard::_openDetails()
{
    // The builder works on copies, including the callback, so the open panel keeps working if a
    // list reset replaces this card.
    const OrderRequestModel request = request_;
    const QString date = _invoiceDateStr(request);
    const std::function<void()> open = onOpenLines_;
    openOrderDetails(
        this, [request, date, open](bool inSheet) { return _OrderRequestDetailsSheet::build(inSheet, request, date, open); },
        560);
}

// Heading and first row show the same invoice number, or dashes without one. The date arrives
// already formatted, and only the discount and the final total are coloured.
QWidget *_OrderRequestDetailsSheet::build(bool inSheet, const OrderRequestModel &request, const QString &invoiceDate,
                                          std::function<void()> onOpenLines)
{
    const QList<_DetailRow> rows{
        {tx(u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası"), orDash(request.invoiceNumber), std::nullopt},
        {tx(u"تاريخ الفاتورة", u"Invoice Date", u"Fatura Tarihi"), invoiceDate, std::nullopt},
        {tx(u"اسم المورد", u"Supplier Name", u"Tedarikçi Adı"), orDash(request.supplierName), std::nullopt},
        {tx(u"اسم الموظف", u"Employee Name", u"Çalışan Adı"), orDash(request.employeeName), std::nullopt},
        {tx(u"مجموع الفاتورة قبل الخصم", u"Total before discount", u"İndirim öncesi toplam"), money2(request.subTotal), std::nullopt},
        {tx(u"مبلغ الخصم", u"Discount Amount", u"İndirim Tutarı"), money2(request.discount), OrderColors::red()},
        {tx(u"مجموع الفاتورة بعد الخصم", u"Total after discount", u"İndirim sonrası toplam"), money2(request.total), OrderColors::green()},
    };
    return buildOrderDetailsPanel(inSheet, orDash(request.invoiceNumber), rows,
                                  tx(u"الوصفة/الفاتورة", u"Prescription/Invoice", u"Reçete/Fatura"),
                                  [onOpenLines](QWidget *panel) {
                                      // The panel closes first, so the lines screen does not open
                                      // underneath it. Without a callback the button just closes
                                      // the panel.
                                      ModalLayer::close(panel);
                                      if (onOpenLines)
                                          onOpenLines();
                                  });
}
