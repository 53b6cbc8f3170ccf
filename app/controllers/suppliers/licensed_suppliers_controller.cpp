/*
 * Loads the directory of licensed suppliers, filters it in memory and attaches a chosen one
 * through the service. search() only stores the text; suppliers() applies it to the full list on
 * every call, so clearing the search brings back all rows without a new read. A successful attach
 * removes the supplier from the loaded list and then asks the separate suppliers list to reload.
 */
#include "controllers/suppliers/licensed_suppliers_controller.h"

#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/detach.h"
#include "services/licensed_suppliers_service/licensed_suppliers_service.h"

#include <QPointer>

LicensedSuppliersController::LicensedSuppliersController(LicensedSuppliersService &service)
    : canAttach([] { return SessionContext::roleGrants(kPermission); }), service_(service)
{
}

void LicensedSuppliersController::onInit() { startDetached(load(), this); }

QCoro::Task<void> LicensedSuppliersController::load()
{
    QPointer<LicensedSuppliersController> self(this);
    loading = true;
    error.clear();
    emit refresh();
    Result<QList<LicensedSupplier>> result = co_await service_.getLicensedSuppliers();
    if (!self)
        co_return;
    // A failed load sets the error but keeps the rows read earlier.
    if (result.isLeft())
        error = result.failure().message();
    else
        allSuppliers = result.value();
    loading = false;
    emit refresh();
}

void LicensedSuppliersController::search(const QString &text)
{
    searchText = text.trimmed();
    emit refresh();
}

QList<LicensedSupplier> LicensedSuppliersController::suppliers() const
{
    if (searchText.isEmpty())
        return allSuppliers;
    const QString term = searchText.toLower();
    QList<LicensedSupplier> out;
    for (const LicensedSupplier &s : allSuppliers)
        if (s.name.value_or(QString()).toLower().contains(term))
            out << s;
    return out;
}

QCoro::Task<bool> LicensedSuppliersController::attach(LicensedSupplier supplier, double openingCredit, double maxBalance)
{
    QPointer<LicensedSuppliersController> self(this);
    // attachingId doubles as the lock: a second attach during the wait returns false without a
    // message.
    if (attachingId)
        co_return false;
    // The operator may have changed since the buttons were drawn.
    if (!canAttach || !canAttach()) {
        error = tx(u"ليس لديك صلاحية إضافة الموردين", u"You don't have permission to add suppliers",
                   u"Tedarikçi ekleme izniniz yok");
        emit refresh();
        co_return false;
    }
    attachingId = supplier.id;
    emit refresh();
    Result<bool> result = co_await service_.attachSupplier(supplier.id, openingCredit, maxBalance);
    if (!self)
        co_return false;
    attachingId.reset();
    const bool ok = result.isRight();
    if (ok) {
        // Removed by id from the list in memory, so the row disappears without calling load()
        // again.
        allSuppliers.removeIf([&](const LicensedSupplier &s) { return s.id == supplier.id; });
        if (reloadSuppliers) {
            try {
                co_await reloadSuppliers();
            } catch (...) {
            }
        }
        // The reload is a second wait, so the controller's survival has to be checked again before
        // the signal.
        if (!self)
            co_return ok;
    } else {
        error = result.failure().message();
    }
    emit refresh();
    co_return ok;
}
