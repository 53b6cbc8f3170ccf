#include "views/ads/screens/latest_ads_screen.h"

#include "core/localization/app_language.h"

LatestAdsScreen::LatestAdsScreen(QList<AdsOfferModel> offers, QWidget *parent)
    : AdsRecordListPage(tx(u"أحدث الإعلانات", u"Latest Ads", u"En Son İlanlar"), recordTitles(offers), parent), offers_(std::move(offers))
{
    setObjectName(QStringLiteral("LatestAdsScreen"));
}

LatestProductsScreen::LatestProductsScreen(QList<AdsLatestProductModel> products, QWidget *parent)
    : AdsRecordListPage(tx(u"أحدث المنتجات", u"Latest Products", u"En Son Ürünler"), recordTitles(products), parent),
      products_(std::move(products))
{
    setObjectName(QStringLiteral("LatestProductsScreen"));
}
