/*
 * Asks the user to add a bank first and, if they agree, opens the cash box for it. show() waits
 * for the answer but not for the cash box, which runs as a detached coroutine unless a replacement
 * function is set.
 */
#include "views/payment/widgets/bank_required_dialog.h"

#include "core/localization/app_language.h"
#include "core/routers/navigation_routes.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "views/financial_department/screens/cashbox/cashbox_screen.h"

#include <QPointer>
#include <QWidget>

namespace {
QCoro::Task<void> openCashboxWithAddBank()
{
    co_await NavigationRoutes::jump(new CashboxScreen(true));
}
} // namespace

// An empty function means no replacement, and show() tests for that. The static is shared by all
// calls, so a function set by one test stays until it is cleared.
std::function<void()> &BankRequiredDialog::openCashboxForTests()
{
    static std::function<void()> hook;
    return hook;
}

QCoro::Task<void> BankRequiredDialog::show(QWidget *context)
{
    ConfirmDialogArgs args;
    args.message = tx(u"يجب إضافة بنك في الصندوق قبل أن تتمكن من اختياره هنا. هل تريد إضافة بنك الآن؟",
                      u"You need to add a bank in the cashbox before you can select one here. Would you like to add a bank now?",
                      u"Buradan bir banka secebilmek icin once kasaya bir banka eklemeniz gerekir. Simdi bir banka eklemek ister misiniz?");
    args.confirmText = tx(u"إضافة بنك", u"Add bank", u"Banka ekle");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    const bool add = co_await AppConfirmDialog::show(context, ConfirmKind::info,
                                                     tx(u"برجاء إضافة بنك أولاً", u"Add a bank first", u"Once bir banka ekleyin"), args);
    // Declining ends here and opens nothing. The context widget isn't used after the dialog, so it
    // may be gone by then.
    if (!add)
        co_return;
    // The dialog is closed by now; the cash-box screen opens on its own so that this completes.
    if (openCashboxForTests()) {
        openCashboxForTests()();
        co_return;
    }
    startDetached(openCashboxWithAddBank());
}
