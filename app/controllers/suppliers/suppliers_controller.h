#pragma once

#include "bindings/lifecycle.h"
#include "core/error/result.h"
#include "core/utils/paged_list.h"
#include "models/suppliers/supplier_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

class SuppliersRepository;
class SuppliersService;
class SupplierCountWatch;

// The state of the suppliers screen: the rows loaded so far, paging, search, loading flags and the
// last error; whenever the live count of suppliers delivers, the pages read so far are read again.
class SuppliersController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    SuppliersController(SuppliersRepository &repository, SuppliersService &service);

    QList<SupplierWithUser> suppliers;
    bool isLoading = false;
    bool isLoadingMore = false;
    QString errorMessage;
    int offset = 0;
    bool hasMore = true;
    QString searchQuery;

    void startWatchingSuppliers();
    QCoro::Task<void> loadMoreSuppliers();
    // Whether a load of the first page is still running (a further page waits for none to run).
    bool reloadingFirstPage() const { return pages_.isReloading(); }
    QCoro::Task<void> searchSuppliers(QString text);
    QCoro::Task<void> refreshSuppliers();
    QCoro::Task<bool> updateSupplier(QString supplierId, double maxBalanceLimit);
    void onClose() override;

    QCoro::Task<void> _reloadFirstPage();

signals:
    // Every state change ends with it; the views redraw.
    void refresh();

private:
    // A search page when there is a term, else a plain page.
    QCoro::Task<Result<QList<SupplierWithUser>>> _loadPage(int from, QString query);
    PagedList<SupplierWithUser>::Fields _fields();
    PagedList<SupplierWithUser>::Fetch _fetch();

    SuppliersRepository &repository_;
    SuppliersService &service_;
    QPointer<SupplierCountWatch> countWatch_;
    PagedList<SupplierWithUser> pages_;
};
