#pragma once

#include "models/organization_products/organization_product_model.h"
#include "views/categories/widgets/category_dropdown_manual.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

// The product choice that the screens collecting product lines share: the loaded list and the search
// results behind the picker, the search, and scanned codes with their rescue by search. The latest
// search or scan wins; an older one that finishes later changes nothing.
class ProductPickSearch : public QObject {
    Q_OBJECT
public:
    using Subtitle = std::function<QString(const OrganizationProductModel &)>;

    // The host redraws its picker on `changed`; snack bars of the rescue are shown over it.
    ProductPickSearch(QWidget *host, std::optional<QString> organizationId, Subtitle subtitle);

    QList<OrganizationProductModel> products;
    std::optional<QList<OrganizationProductModel>> searchResults;
    bool searching = false;

    // The picker's inputs: names of the loaded products and of the search results, their subtitles.
    CategoryDropdownManual::Args pickerArgs(const QString &shownName, const QString &hint,
                                            std::function<void(const OrganizationProductModel &)> onChosen);
    // The first product of that name among the search results, then the loaded products.
    std::optional<OrganizationProductModel> byName(const QString &name) const;
    void clearSearch();

    QCoro::Task<void> search(QString query);

    // What a scan found: the pharmacy's row of the best-ranked owner, or the single product that the
    // rescue search gave; none when the scan was superseded or found nothing (the warning is shown).
    struct ScanHit {
        QString organizationProductId;
        QString name;
        QString catalogueId;
        std::optional<OrganizationProductModel> product;
    };
    QCoro::Task<std::optional<ScanHit>> scan(QString code);

    static void _collectPickerNames(const QList<OrganizationProductModel> &list, QStringList &names, QSet<QString> &seen,
                                    QHash<QString, QString> &subtitles, const Subtitle &subtitle);

signals:
    void changed();

private:
    QPointer<QWidget> host_;
    QString organizationId_;
    Subtitle subtitle_;
    quint64 searchGeneration_ = 0;
    quint64 scanGeneration_ = 0;
};
