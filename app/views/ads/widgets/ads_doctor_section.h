#pragma once

#include "models/ads/ads_home_models.h"

#include <QWidget>

// The featured doctors of the home feed: the heading "Top Doctors" and one card per doctor. Nothing
// at all for an empty list.
class AdsDoctorSection : public QWidget {
    Q_OBJECT
public:
    explicit AdsDoctorSection(QList<AdsDoctorModel> doctors, QWidget *parent = nullptr);
    int cardCount() const { return cards_; }

private:
    int cards_ = 0;
};
