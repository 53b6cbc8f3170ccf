#pragma once

#include "bindings/lifecycle.h"
#include "models/suppliers/licensed_supplier.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class LicensedSuppliersService;

// The licensed supplier directory: the list as read, the search, and one attach at a time.
class LicensedSuppliersController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    static inline const QString kPermission = QStringLiteral("attach_licensed_supplier");

    explicit LicensedSuppliersController(LicensedSuppliersService &service);

    bool loading = false;
    QString error;
    std::optional<QString> attachingId;
    QList<LicensedSupplier> allSuppliers;
    QString searchText;

    void onInit() override;
    void onClose() override {}
    QCoro::Task<void> load();
    void search(const QString &text);
    QList<LicensedSupplier> suppliers() const;
    QCoro::Task<bool> attach(LicensedSupplier supplier, double openingCredit, double maxBalance);

    // Asks the suppliers list to reload after an attach; none when no list is registered.
    std::function<QCoro::Task<void>()> reloadSuppliers;
    // Whether the acting user may attach: a manager always, another role when it lists the right;
    // a test may replace it.
    std::function<bool()> canAttach;

signals:
    void refresh();

private:
    LicensedSuppliersService &service_;
};
