#pragma once

#include "models/financial_statements/fixed_asset_model.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class FixedAssetsWatch;
class QVBoxLayout;

// The pharmacy's fixed-assets register: a live list with its total, the form to add or edit an asset,
// and deletion. Moves no money. Arabic in every language.
class FixedAssetsScreen : public QWidget {
    Q_OBJECT
public:
    explicit FixedAssetsScreen(QWidget *parent = nullptr);

    QCoro::Task<void> _openForm(std::optional<FixedAssetModel> existing = std::nullopt);
    QCoro::Task<void> _delete(FixedAssetModel asset);
    const std::optional<QList<FixedAssetModel>> &assets() const { return assets_; }

private:
    void render();

    std::optional<QString> orgId_;
    std::optional<QList<FixedAssetModel>> assets_; // none until the first list arrives
    QPointer<FixedAssetsWatch> watch_;
    QVBoxLayout *outer_ = nullptr;
};
