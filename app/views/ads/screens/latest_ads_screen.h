#pragma once

#include "models/ads/ads_home_models.h"
#include "views/ads/widgets/ads_record_list.h"

// Every latest ad (active offer) the home feed was given, one per line.
class LatestAdsScreen : public AdsRecordListPage {
    Q_OBJECT
public:
    explicit LatestAdsScreen(QList<AdsOfferModel> offers, QWidget *parent = nullptr);
    const QList<AdsOfferModel> &offers() const { return offers_; }

private:
    QList<AdsOfferModel> offers_;
};

// Every latest product the home feed was given, one per line.
class LatestProductsScreen : public AdsRecordListPage {
    Q_OBJECT
public:
    explicit LatestProductsScreen(QList<AdsLatestProductModel> products, QWidget *parent = nullptr);
    const QList<AdsLatestProductModel> &products() const { return products_; }

private:
    QList<AdsLatestProductModel> products_;
};
