#pragma once

#include "bindings/lifecycle.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class Debouncer;
namespace syncdb {
class Watch;
}

// The read-only catalogue of an approved student: pages of 40 products in name order from the local
// database, searched through the search index and the identifiers, a product found by a scanned code,
// and the live number of products on the device.
class StudentCatalogController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    explicit StudentCatalogController(QObject *parent = nullptr);
    ~StudentCatalogController() override;

    static constexpr int kPageSize = 40;
    static constexpr int kSizeThrottleMs = 2000;

    Debouncer *debouncer = nullptr;
    QList<QVariantMap> items;
    bool isLoading = true;
    bool isLoadingMore = false;
    bool hasMore = true;
    QString query;
    std::optional<QString> error;
    int offset = 0;
    int catalogSize = 0;

    void onInit() override;
    void onClose() override;
    QCoro::Task<void> loadFirstPage();
    QCoro::Task<void> loadMore();
    QCoro::Task<void> searchNow(QString text);
    void onQueryChanged(const QString &text);
    QCoro::Task<std::optional<QVariantMap>> lookupByCode(QString code);
    QCoro::Task<void> refreshCatalog();
    static QVariantMap normalizeRow(const QVariantMap &row);
    // The labels of the stored names already read, by their text.
    using Labels = QHash<QString, std::optional<QString>>;
    // The same, reading each stored name not yet in `labels` and keeping its label there.
    static QVariantMap normalizeRow(const QVariantMap &row, Labels &labels);

    // One page; never fails (a failure leaves its text in error and gives no rows).
    QCoro::Task<QList<QVariantMap>> _fetch(int offset);
    void _watchCatalogSize();

    // The summary columns of the products of the ids, in the order of the ids.
    static QCoro::Task<QList<QVariantMap>> _rowsFor(QStringList ids);
    static const QString &_selectList();

signals:
    void changed();

private:
    void applyFirstPage(const QList<QVariantMap> &rows);
    quint64 generation_ = 0;
    QPointer<syncdb::Watch> sizeWatch_;
};
