/*
 * Shows a list of job advertisements as full cards that can be searched by title. The constructor
 * stores the jobs and gives the base page their titles and a builder, and the builder turns the
 * job at an index into a card through _buildJobCard(). The card is put together from the shared
 * AdsListParts pieces and from the two small helpers here, and optional parts are left out when
 * their text is empty.
 */
#include "views/ads/screens/ads_jobs_list_screen.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/widgets/wrapped_label.h"
#include "views/ads/widgets/ads_list_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace AdsListParts;

namespace {
// The font is the label's own with only size and weight changed, so the family is kept. The size
// is in pixels, not points.
QLabel *wrapped(const QString &text, int pixelSize, bool bold, QWidget *parent)
{
    auto *label = new WrappedLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

// The text has the stretch, so it gets all the width the 18-pixel icon leaves and a long title
// wraps beside it.
QWidget *sectionTitle(const QString &icon, const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 14, 0, 6);
    line->setSpacing(8);
    line->addWidget(ImageHelper::appSvgLabel(icon, ColorsManager::brandBlue(), 18, row));
    line->addWidget(wrapped(text, 15, true, row), 1);
    return row;
}
} // namespace

AdsJobsListScreen::AdsJobsListScreen(QList<AdsJobModel> jobs, QWidget *parent)
    : AdsRecordListPage(tx(u"إعلانات ووظائف", u"Ads & Jobs", u"Reklamlar & İşler"),
                        tx(u"ابحث باسم الإعلان", u"Search by ad name", u"İlan adına göre ara"), parent),
      jobs_(std::move(jobs))
{
    setObjectName(QStringLiteral("AdsJobsListScreen"));
    // Titles and builder are matched by position: index i from the page is used directly in jobs_.
    // jobs_ must therefore keep its order and length after this call. It is filled in the
    // initializer list, so it is ready here.
    setRecords(recordTitles(jobs_), [this](int i) { return _buildJobCard(jobs_.at(i), content()); });
}

// Static and free of page state, so a card depends only on the job it is given. The parts are
// added from top to bottom: picture, title, chips, description, requirements, dates.
QWidget *AdsJobsListScreen::_buildJobCard(const AdsJobModel &job, QWidget *parent)
{
    auto *card = new AdsRecordCard(parent);
    auto *column = card->column();
    QWidget *picture = cardPicture(job.image, card);
    // A layout set on the picture itself places the status chip on top of the image.
    auto *overlay = new QHBoxLayout(picture);
    overlay->setContentsMargins(14, 14, 14, 14);
    // AlignAbsolute keeps the chip at the physical left in right-to-left languages too.
    overlay->addWidget(statusChip(job.status, picture), 0, Qt::AlignTop | Qt::AlignLeft | Qt::AlignAbsolute);
    overlay->addStretch();
    column->addWidget(picture);
    column->addSpacing(14);
    QLabel *title = wrapped(job.title, 20, true, card);
    title->setObjectName(QStringLiteral("card_title"));
    column->addWidget(title);
    column->addSpacing(12);
    auto *chips = new QHBoxLayout();
    chips->setSpacing(8);
    // The company chip is shown even without a name, then with "-", while location and salary have
    // no chip when empty.
    chips->addWidget(infoChip(ColorsManager::bluePrimaryDegree100Color(), ColorsManager::brandBlue(), QStringLiteral("buliding"),
                              job.companyName.isEmpty() ? QStringLiteral("-") : job.companyName, card));
    if (!job.location.isEmpty())
        chips->addWidget(infoChip(ColorsManager::orangeTint(), QColor::fromRgba(0xFFF97316), QStringLiteral("global"), job.location, card));
    if (!job.salaryRange.isEmpty())
        chips->addWidget(infoChip(ColorsManager::greenTint(), QColor::fromRgba(0xFF07BD74), QStringLiteral("dollar-circle"), job.salaryRange, card));
    chips->addStretch();
    column->addLayout(chips);
    // Heading and text are skipped together, so no heading stands without content.
    if (!job.description.isEmpty()) {
        column->addWidget(sectionTitle(QStringLiteral("note"), tx(u"الوصف", u"Description", u"Açıklama"), card));
        QLabel *description = wrapped(job.description, 14, false, card);
        description->setObjectName(QStringLiteral("job_description"));
        column->addWidget(description);
    }
    if (!job.requirements.isEmpty()) {
        column->addWidget(sectionTitle(QStringLiteral("tick"), tx(u"المتطلبات", u"Requirements", u"Gereksinimler"), card));
        // One label for each requirement, so that every bullet starts a line of its own and wraps
        // separately.
        for (const QString &requirement : job.requirements) {
            QLabel *line = wrapped(QStringLiteral("•  ") + requirement, 14, false, card);
            line->setObjectName(QStringLiteral("job_requirement"));
            column->addWidget(line);
        }
    }
    column->addSpacing(14);
    auto *dates = new QHBoxLayout();
    dates->setSpacing(12);
    // Both dates have the same stretch and share the width of the row.
    dates->addWidget(metaBlock(ColorsManager::bluePrimaryDegree100Color(), ColorsManager::brandBlue(), QStringLiteral("calendar"),
                               tx(u"من تاريخ", u"From Date", u"Başlangıç Tarihi"), formatDate(job.startDate), false, card), 1);
    dates->addWidget(metaBlock(ColorsManager::bluePrimaryDegree100Color(), ColorsManager::brandBlue(), QStringLiteral("calendar"),
                               tx(u"إلى تاريخ", u"To Date", u"Bitiş Tarihi"), formatDate(job.endDate), false, card), 1);
    column->addLayout(dates);
    return card;
}
