/*
 * Builds the job card once, in the constructor: a heading, then up to three rows, each joining the
 * picture from _buildImage to two elided text lines. rows_ grows as rows are added, so it both
 * decides where gaps go and feeds rowCount(). Sizes are taken from the parent at that moment, so
 * other jobs or a change between desktop and narrow need a new section.
 */
#include "views/ads/widgets/ads_jobs_section.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_list_tile.h"
#include "views/ads/widgets/ads_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

AdsJobsSection::AdsJobsSection(QList<AdsEntity> jobs, std::function<void()> action, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AdsJobsSection"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // An empty list leaves a zero-sized widget with an empty layout; action is dropped unused and
    // rowCount() stays 0.
    if (jobs.isEmpty()) {
        setFixedSize(0, 0);
        return;
    }
    const bool desktop = Responsive::isDesktop(parent);
    // Runs before blockSizeVertical is read for the desktop margins; with a block of 9.5 the top
    // and bottom margins become int(38.0) = 38.
    SizeConfig::init(parent);
    auto *card = new AdsCard(this);
    outer->addWidget(card);
    const int vertical = desktop ? int(4 * SizeConfig::blockSizeVertical) : 24;
    card->column()->setContentsMargins(16, vertical, 16, vertical);
    card->column()->addWidget(adsSectionHeading(tx(u"إعلانات ووظائف", u"Ads & Jobs", u"Reklamlar & İşler"),
                                                tx(u"عرض المزيد", u"View more", u"Daha Fazla Gör"), std::move(action), card));
    card->column()->addSpacing(desktop ? int(2 * SizeConfig::blockSizeVertical) : 16);
    const int size = desktop ? 50 : 40;
    // mid(0, 3) copes with shorter lists: two jobs give two rows and one gap of 17, as the gap
    // goes before each row but the first.
    for (const AdsEntity &job : jobs.mid(0, 3)) {
        if (rows_ > 0)
            card->column()->addSpacing(17);
        auto *row = new QWidget(card);
        row->setObjectName(QStringLiteral("job_row"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(_buildImage(job.image, size, row));
        auto *texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto *title = new ElidedLabel(job.title, row);
        title->setObjectName(QStringLiteral("job_title"));
        auto *subtitle = new ElidedLabel(job.subtitle, row);
        subtitle->setObjectName(QStringLiteral("job_subtitle"));
        QFont f = subtitle->font();
        f.setWeight(QFont::DemiBold);
        subtitle->setFont(f);
        subtitle->setColor(ColorsManager::brandBlue());
        texts->addWidget(title);
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        card->column()->addWidget(row);
        ++rows_;
    }
}

QWidget *AdsJobsSection::_buildImage(const QString &reference, int size, QWidget *parent)
{
    NetworkPicture::Look look;
    look.circle = true;
    look.spinnerSize = 14;
    auto *picture = new NetworkPicture(reference, look, parent);
    picture->setFixedSize(size, size);
    return picture;
}
