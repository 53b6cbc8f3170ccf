#pragma once

#include "core/widgets/app_tappable.h"
#include "models/stocktaking/stocktaking_model.h"

#include <QColor>
#include <QPointer>
#include <QStringList>

#include <functional>

class QLabel;
#include <optional>

class StocktakingController;

// One stocktaking of the list: its title and status, the facts of the chosen columns, the headline
// totals, and the actions its status and the user's rights allow. Holds no state.
class InventoryCard : public AppTappable {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    struct Args {
        StocktakingModel stocktaking;
        StocktakingController *controller = nullptr;
        Action onEdit;           // none without edit rights
        Action onDelete;
        Action onApprove;
        Action onUnapprove;      // none without edit rights
        Action onTap;
        bool canEditPharmacy = false;
        Action onShowReadyStatus;
        Action onEditEmployees;  // none without edit rights
        bool canDelete = false;
        std::optional<QString> readyLabel;
        QStringList visibleColumns; // empty: every row
        std::optional<QString> storageName;
    };
    explicit InventoryCard(Args args, QWidget *parent = nullptr);

    const StocktakingModel &stocktaking() const { return args_.stocktaking; }
    // The menu button shows when the stocktaking is pending and an entry has an action.
    bool hasMenu() const;
    void _showMenu();
    std::optional<QString> _parentTitle() const;
    bool _isVisible(const QString &key) const;

    static QString _statusLabel(const QString &status);
    static QColor _statusColor(const QString &status);
    // The Base64 picture as a rounded square preview; a broken-picture icon when it cannot be read.
    static QWidget *_buildImagePreview(const QString &base64, int side, QWidget *parent);

private:
    // The row's value label.
    QLabel *addRow(QWidget *host, const QString &objectName, const QString &label, const QString &value, int maxLines,
                   bool wrap, QWidget *trailing = nullptr);
    QWidget *buildButtons();

    Args args_;
};
