#include "views/ads/widgets/ads_doctor_section.h"

#include "core/localization/app_language.h"
#include "core/widgets/custom_list_tile.h"
#include "views/ads/widgets/ads_card.h"

#include <QLabel>
#include <QVBoxLayout>

AdsDoctorSection::AdsDoctorSection(QList<AdsDoctorModel> doctors, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AdsDoctorSection"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (doctors.isEmpty()) {
        setFixedSize(0, 0);
        return;
    }
    auto *card = new AdsCard(this);
    outer->addWidget(card);
    card->column()->addWidget(adsSectionHeading(tx(u"أبرز الأطباء", u"Top Doctors", u"En İyi Doktorlar"), QString(), {}, card));
    card->column()->addSpacing(12);
    for (const AdsDoctorModel &d : doctors) {
        const QString specialty = d.specialty.isEmpty() ? QStringLiteral("-") : d.specialty;
        auto *line = new QLabel(d.name + QStringLiteral(" · ") + specialty, card);
        line->setObjectName(QStringLiteral("doctor_card"));
        card->column()->addWidget(line);
        ++cards_;
    }
}
