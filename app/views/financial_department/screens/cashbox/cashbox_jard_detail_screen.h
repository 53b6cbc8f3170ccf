#pragma once

#include "models/money/cashbox_count_models.h"
#include "services/money/cashbox_counts_service.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QVBoxLayout;

// The read-only view of one saved count: its time, the opening badge, the total over or short, one
// row per wallet with the balance before and after, and the reason. Loaded once.
class CashboxJardDetailScreen : public QWidget {
    Q_OBJECT
public:
    explicit CashboxJardDetailScreen(QString sourceId, QWidget *parent = nullptr);
    // The count id of the route's arguments: "id", else the one value given.
    static QString sourceIdFrom(const QVariantMap &arguments);
    bool loading() const { return loading_; }

protected:
    // The view holds nothing typed: a language switch makes it again.
    void changeEvent(QEvent *event) override;

private:
    void build();
    QCoro::Task<void> _load();
    void render();

    QString sourceId_;
    CashboxCountsService counts_;
    std::optional<CashboxCountWithLines> count_;
    bool loading_ = true;
    std::optional<QString> error_;
    QVBoxLayout *body_ = nullptr;
};
