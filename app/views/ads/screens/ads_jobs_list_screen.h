#pragma once

#include "models/ads/ads_home_models.h"
#include "views/ads/widgets/ads_record_list.h"

// Every job advertisement the home feed was given, one per line.
class AdsJobsListScreen : public AdsRecordListPage {
    Q_OBJECT
public:
    explicit AdsJobsListScreen(QList<AdsJobModel> jobs, QWidget *parent = nullptr);
    const QList<AdsJobModel> &jobs() const { return jobs_; }

private:
    QList<AdsJobModel> jobs_;
};
