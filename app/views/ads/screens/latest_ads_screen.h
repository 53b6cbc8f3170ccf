#pragma once

#include "models/ads/ads_home_models.h"
#include "views/ads/widgets/ads_record_list.h"

#include <QCoroTask>

// Every latest ad (active offer) the home feed was given, one full card each, searched by title; an
// ad's picture opens in a zoomable preview.
class LatestAdsScreen : public AdsRecordListPage {
    Q_OBJECT
public:
    explicit LatestAdsScreen(QList<AdsOfferModel> offers, QWidget *parent = nullptr);
    const QList<AdsOfferModel> &offers() const { return offers_; }

    QWidget *_buildAdCard(const AdsOfferModel &offer);
    // Opens the preview over the window; completes when it is closed.
    static QCoro::Task<void> _showImagePreview(QWidget *context, AdsOfferModel offer);

private:
    QList<AdsOfferModel> offers_;
};

// Every latest product the home feed was given, one full card each, searched by title.
class LatestProductsScreen : public AdsRecordListPage {
    Q_OBJECT
public:
    explicit LatestProductsScreen(QList<AdsLatestProductModel> products, QWidget *parent = nullptr);
    const QList<AdsLatestProductModel> &products() const { return products_; }

    static QWidget *_buildProductCard(const AdsLatestProductModel &product, QWidget *parent);

private:
    QList<AdsLatestProductModel> products_;
};
