#pragma once

#include "controllers/ads/ads_controller.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class LatestSection;
class SurveyCard;

// The landing page of the home feed. It owns the database initialisation controller: creating the
// page registers the controller, whose start runs the database phase as the user sees it. It shows
// what AdsController holds: the questionnaires answered in place, the featured tip, the latest ads
// and products, the jobs and the doctors, with the feed's loading and failure states.
class AdsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdsScreen(QWidget *parent = nullptr);

    enum class ContentState { Placeholders, Error, Empty, Sections };
    ContentState contentState() const { return state_; }
    bool isRefreshing() const { return _isRefreshing; }
    QString bannerText() const;

    QCoro::Task<void> _handleRefresh();
    QCoro::Task<void> _bootstrapScreen();
    static QString _resolveHomeRequestLang();
    static QString _resolveAdsStatusMessage(const QString &message);
    static double _calculateSurveySectionHeight(bool isDesktop, const QList<AdsQuestionnaireModel> &questionnaires);
    // Says so at the context when nothing on the computer opens the link.
    static QCoro::Task<void> _openExternalLink(QString link, QPointer<QWidget> context = nullptr);
    // The web address a tip's link may open: http(s) with a host; none for anything else.
    static std::optional<QUrl> safeExternalLink(const QString &link);
    static int &bannerFadeMs();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Width { Mobile, Tablet, Desktop };
    Width widthClass() const;
    void render();
    void retranslate();
    void _buildContentStateBanner();
    void _buildContent();
    void _buildSurveySection();
    void _buildTipsSection();
    void _buildLatestSections();
    void _buildLowerSections();
    QWidget *_buildStatusCard(const QString &icon, const QString &message, const QString &buttonLabel);
    void openJobsList();
    AdsController &ctl() const { return *_adsController; }

    QPointer<AdsController> _adsController;
    std::optional<QString> _homeRequestLang;
    bool _isRefreshing = false;
    ContentState state_ = ContentState::Placeholders;
    bool renderQueued_ = false;

    QVBoxLayout *page_ = nullptr;
    QWidget *narrowGap_ = nullptr;
    QWidget *refreshRow_ = nullptr;
    QToolButton *refresh_ = nullptr;
    QWidget *refreshBusy_ = nullptr;
    QLabel *pageTitle_ = nullptr;
    QWidget *banner_ = nullptr;
    QString bannerKey_;
    QScrollArea *scroll_ = nullptr;
    QVBoxLayout *content_ = nullptr;
    QWidget *placeholders_ = nullptr;
    QWidget *status_ = nullptr;
    QString statusKey_;
    QWidget *sections_ = nullptr;
    QVBoxLayout *sectionsColumn_ = nullptr;
    QWidget *survey_ = nullptr;
    QStringList surveyIds_;
    QWidget *tip_ = nullptr;
    std::optional<AdsTipModel> tipShown_;
    QWidget *latest_ = nullptr;
    QList<QPointer<LatestSection>> latestSections_;
    QString latestKey_;
    QWidget *lower_ = nullptr;
    QString lowerKey_;
};
