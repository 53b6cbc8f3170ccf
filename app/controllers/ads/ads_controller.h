#pragma once

#include "bindings/lifecycle.h"
#include "models/ads/ads_home_models.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

class AdsService;

// One row of a home feed card: a picture reference and two lines.
struct AdsEntity {
    QString image;
    QString title;
    QString subtitle;
    bool operator==(const AdsEntity &) const = default;
};

// The state of the home feed for the landing page and its sections: the feed on show (the cached
// one at once, then the fresh one), the load and its failure, the picks and votes of the
// questionnaires and the closed sections. One for the process; nothing of it is stored.
class AdsController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    static inline const QString kLogo = QStringLiteral("assets/images/logo.png");

    explicit AdsController(AdsService *service = nullptr);
    void onInit() override {}

    bool isLoading = false;
    bool hasLoadedOnce = false;
    QString errorMessage;
    AdsHomeDataModel homeData;
    QMap<QString, std::optional<QString>> selectedSurveyOptions;
    QSet<QString> submittingQuestionnaireIds;
    bool questionnaireSectionDismissed = false;
    bool tipSectionDismissed = false;

    QCoro::Task<void> loadHome();
    QCoro::Task<void> refreshHomeForLanguageChange();
    void dismissTipSection();
    QCoro::Task<void> dismissQuestionnaireSection();
    QCoro::Task<void> selectSurveyOption(QString questionnaireId, std::optional<QString> optionId);
    QCoro::Task<void> submitSurveyAnswer(QString questionnaireId);

    bool isQuestionnaireSubmitting(const QString &id) const { return submittingQuestionnaireIds.contains(id); }
    bool isQuestionnaireLocked(const QString &id) const;
    std::optional<QString> selectedSurveyOptionFor(const QString &id) const;
    // {"value": option id, "label": option content} per option, in option order.
    QList<QVariantMap> surveyOptionsFor(const QString &id) const;
    QString questionnaireRemainingDaysLabel(const QString &id) const;

    QList<AdsEntity> doctorsList() const;
    QList<AdsEntity> jobsList() const;
    QList<AdsEntity> companiesList() const;
    QList<AdsLatestProductModel> latestProducts() const;
    QList<AdsEntity> latestProductItems() const;
    QList<AdsOfferModel> latestAds() const;
    QList<AdsEntity> latestAdsItems() const;
    QList<AdsTipModel> tips() const;
    std::optional<AdsTipModel> featuredTip() const;
    bool hasTips() const { return featuredTip().has_value(); }
    QList<AdsQuestionnaireModel> questionnaires() const;
    QList<AdsQuestionnaireModel> visibleQuestionnaires() const;
    bool hasQuestionnaire() const { return !visibleQuestionnaires().isEmpty(); }
    QList<AdsQuestionnaireModel> pendingQuestionnaires() const;
    bool hasVisibleContent() const;
    bool isEmpty() const;
    bool hasError() const { return !errorMessage.trimmed().isEmpty() && !isLoading; }
    bool hasBackgroundError() const { return hasError() && hasVisibleContent(); }
    bool isRefreshingVisibleContent() const { return isLoading && hasVisibleContent(); }

    static QString _buildJobSubtitle(const AdsJobModel &job);
    static QString _buildLatestProductCost(const AdsLatestProductModel &product);

signals:
    void changed();

private:
    const AdsQuestionnaireModel *_findQuestionnaireById(const QString &id) const;
    void _syncSurveySelectionsWithHome();
    void _syncQuestionnaireDismissState();
    void notify() { emit changed(); }

    AdsService *service_;
};
