#include "views/ads/screens/ads_jobs_list_screen.h"

#include "core/localization/app_language.h"

AdsJobsListScreen::AdsJobsListScreen(QList<AdsJobModel> jobs, QWidget *parent)
    : AdsRecordListPage(tx(u"إعلانات ووظائف", u"Ads & Jobs", u"Reklamlar & İşler"), recordTitles(jobs), parent), jobs_(std::move(jobs))
{
    setObjectName(QStringLiteral("AdsJobsListScreen"));
}
