#pragma once

#include "models/suppliers/licensed_supplier.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class LicensedSuppliersController;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// One entry of the directory: the warehouse, its e-mail and, for a permitted user, the plus button.
class _LicensedRow : public QWidget {
    Q_OBJECT
public:
    _LicensedRow(LicensedSupplier supplier, LicensedSuppliersController &controller, std::function<void()> onOpen,
                 QWidget *parent = nullptr);
};

// The details of one directory entry with the opening credit and the maximum balance to add it with.
class _LicensedSupplierDetailsSheet : public QWidget {
    Q_OBJECT
public:
    using OnAdd = std::function<void(double openingCredit, double maxBalance)>;
    _LicensedSupplierDetailsSheet(LicensedSupplier supplier, OnAdd onAdd, QWidget *parent = nullptr);
    void _add();

private:
    OnAdd onAdd_;
    QLineEdit *opening_ = nullptr;
    QLineEdit *max_ = nullptr;
    QLabel *openingError_ = nullptr;
};

// The licensed suppliers the pharmacy has not linked yet. Without a controller given, the screen
// registers one on first build and removes it when it closes.
class LicensedSuppliersScreen : public QWidget {
    Q_OBJECT
public:
    explicit LicensedSuppliersScreen(LicensedSuppliersController *controller = nullptr, QWidget *parent = nullptr);
    ~LicensedSuppliersScreen() override;

    QCoro::Task<void> openDetails(LicensedSupplier supplier);
    QCoro::Task<void> _showAddSupplierBlockedNotice();
    static QCoro::Task<void> _openSupportWhatsApp(QWidget *context);

private:
    QCoro::Task<void> attach(LicensedSupplier supplier, double openingCredit, double maxBalance);
    void render();

    QPointer<LicensedSuppliersController> controller_;
    bool ownsController_ = false;
    QLineEdit *search_ = nullptr;
    QVBoxLayout *body_ = nullptr;
    QWidget *current_ = nullptr;
};
