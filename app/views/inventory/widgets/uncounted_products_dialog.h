#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class StocktakingService;

// The products of one storage that have stock and no count line in the stocktaking, with the
// cost zeroing them would book, and "Add All with Zero Quantity".
class UncountedProductsDialog : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString stocktakingId;
        QString organizationId;
        QString userId;
        std::optional<QString> storageId; // none or empty: the main storage
        std::optional<QString> storageName;
        bool showStorage = false;
        std::function<void()> onDone;
    };
    UncountedProductsDialog(Inputs inputs, StocktakingService &service, QWidget *parent = nullptr);

    // Opens the dialog over the screen and waits until it closes.
    static QCoro::Task<void> show(QWidget *context, Inputs inputs, StocktakingService &service);

    QCoro::Task<void> _load();
    QCoro::Task<void> _addAllWithZeroQuantity();
    static QString _formatMoney(double amount);
    static double _asDouble(const QVariant &value);

    const QList<QVariantMap> &rows() const { return rows_; }
    bool isLoading() const { return loading_; }
    bool isSaving() const { return saving_; }
    const std::optional<QString> &error() const { return error_; }
    bool storageForm() const;

private:
    void render();

    Inputs inputs_;
    StocktakingService &service_;
    QList<QVariantMap> rows_;
    bool loading_ = true;
    bool saving_ = false;
    std::optional<QString> error_;
    QVBoxLayout *body_ = nullptr;
    QPushButton *button_ = nullptr;
};
