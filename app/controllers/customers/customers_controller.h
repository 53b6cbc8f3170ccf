#pragma once

#include "bindings/lifecycle.h"
#include "core/utils/paged_list.h"
#include "models/customers/customer_model.h"
#include "services/customers/customers_service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class CustomersRepository;
class LiveCount;

// The state of the customer list and the entry point of the add and edit dialogs: the loaded rows,
// paging, search, sort and filters, the loading flags and the messages of the last load, add or
// update. The list follows the database by watching the pharmacy's customers and their account rows. Each change of
// a field is followed by changed().
class CustomersController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    CustomersController(CustomersService &service, CustomersRepository &repository, QObject *parent = nullptr);
    ~CustomersController() override;

    QList<CustomerWithUser> customers;
    bool isLoading = false;
    bool isLoadingMore = false;
    QString errorMessage;
    QString successMessage;
    std::optional<QString> lastAddedCustomerId;
    int offset = 0;
    bool hasMore = true;
    QString searchQuery;
    QString sortBy = QStringLiteral("balance_desc");
    std::optional<QString> typeFilter;
    QString balanceFilter = QStringLiteral("all");
    std::optional<QString> createdByFilter;

    void startWatchingCustomers();
    QCoro::Task<void> loadMoreCustomers();
    QCoro::Task<void> searchCustomers(QString text);
    QCoro::Task<void> refreshCustomers();
    QCoro::Task<void> applyFilters(QString balance, std::optional<QString> creator, QString sort, std::optional<QString> type);
    QCoro::Task<QList<CreatorOption>> getCreators();
    bool hasActiveFilters() const;
    bool isSearching() const { return !searchQuery.isEmpty(); }
    // A page-1 reload has not yet come back.
    bool isReloading() const { return pages_.isReloading(); }

    QCoro::Task<bool> addCustomerWithExistingUser(NewCustomerInput input);
    QCoro::Task<bool> updateCustomer(CustomerUpdateInput input);

    void onClose() override;

    static inline const QString kAddedMessage = QStringLiteral("Customer linked successfully");
    static inline const QString kUpdatedMessage = QStringLiteral("Customer updated successfully");

signals:
    void changed();
    // The customers or their account rows changed in the database: a balance looked up before may be stale.
    void balancesChanged();

private:
    QCoro::Task<void> _reloadFirstPage();
    QCoro::Task<Result<QList<CustomerWithUser>>> _fetch(int atOffset);
    void _cancelWatch();

    CustomersService &service_;
    CustomersRepository &repository_;
    QPointer<LiveCount> countSubscription_;
    OwnedPagedList<CustomersController, CustomerWithUser> pages_;
};
