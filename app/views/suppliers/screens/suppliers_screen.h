#pragma once

#include "models/suppliers/supplier_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class PartyListFrame;
class QVBoxLayout;
class SuppliersController;

// The opening credit and the maximum balance of one supplier, inside its details. The current
// balance is shown, never edited.
class _SupplierBalanceEditor : public QWidget {
    Q_OBJECT
public:
    explicit _SupplierBalanceEditor(SupplierWithUser supplier, QPointer<SuppliersController> controller,
                                    QWidget *parent = nullptr);

    QCoro::Task<void> _save();
    void _cancel();
    void setEditing(bool editing);
    bool editing() const { return _editing; }
    bool saving() const { return _saving; }
    bool openingLoaded() const { return _openingLoaded; }

    // The shortest decimal form with at least one decimal: 1500 → "1500.0".
    static QString plainText(double value);
    // Whole amounts without decimals, others in plain text.
    static QString openingText(double value);

private:
    QCoro::Task<void> loadOpening();
    void render();

    SupplierWithUser supplier_;
    QPointer<SuppliersController> controller_;
    QLineEdit *_balanceCtrl = nullptr;
    QLineEdit *_maxCtrl = nullptr;
    QLineEdit *_openingCtrl = nullptr;
    QLabel *balanceHelp_ = nullptr;
    QLabel *openingError_ = nullptr;
    QPushButton *toggle_ = nullptr;
    QPushButton *saveButton_ = nullptr;
    double _initialBalance = 0;
    double _initialMax = 0;
    bool _saving = false;
    double _openingAmount = 0;
    bool _openingLoaded = false;
    bool _editing = false;
};

// The suppliers of the selected pharmacy, the largest balance owed first, with a search, endless
// scrolling, their details and the way to the licensed supplier directory.
class SuppliersScreen : public QWidget {
    Q_OBJECT
public:
    explicit SuppliersScreen(SuppliersController *controller, QWidget *parent = nullptr);
    ~SuppliersScreen() override;

    void _onScroll();
    void _onSearchChanged();
    QCoro::Task<void> _onRefresh();
    QCoro::Task<void> showDetails(SupplierWithUser supplier);
    // The rows of the details, in order: maps of "icon", "label" and "value".
    static QList<QVariantMap> detailRows(const SupplierWithUser &supplier);

    // Opens the licensed supplier directory; replaceable so the screen can be shown without it.
    static std::function<void()> &openLicensedDirectory();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void retranslate();

    QPointer<SuppliersController> controller_;
    QLabel *title_ = nullptr;
    QLineEdit *search_ = nullptr;
    QPushButton *add_ = nullptr;
    QPushButton *refreshButton_ = nullptr;
    PartyListFrame *frame_ = nullptr;
};
