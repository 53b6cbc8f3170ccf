#pragma once

#include "controllers/ads/ads_controller.h"

#include <QWidget>

#include <functional>

// The home feed's card of job advertisements: the heading "Ads & Jobs" with its "View more" chip
// and the first three jobs, each a circular picture with the title and the company line. Nothing
// at all for an empty list.
class AdsJobsSection : public QWidget {
    Q_OBJECT
public:
    AdsJobsSection(QList<AdsEntity> jobs, std::function<void()> action, QWidget *parent = nullptr);
    int rowCount() const { return rows_; }

    static QWidget *_buildImage(const QString &reference, int size, QWidget *parent);

private:
    int rows_ = 0;
};
