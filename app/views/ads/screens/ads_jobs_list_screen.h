#pragma once

#include "models/ads/ads_home_models.h"
#include "views/ads/widgets/ads_record_list.h"

// Every job advertisement the home feed was given, one full card each, searched by title.
class AdsJobsListScreen : public AdsRecordListPage {
    Q_OBJECT
public:
    explicit AdsJobsListScreen(QList<AdsJobModel> jobs, QWidget *parent = nullptr);
    const QList<AdsJobModel> &jobs() const { return jobs_; }

    static QWidget *_buildJobCard(const AdsJobModel &job, QWidget *parent);

private:
    QList<AdsJobModel> jobs_;
};
