/*
 * Holds the home feed of ads, tips, jobs, products and questionnaires, and derives from it the
 * lists that views show. loadHome puts a cached feed in place first and then replaces it with the
 * service's answer; the getters filter homeData afresh on each call, so there are no derived lists
 * to keep in step. Survey choices are kept apart from the feed, by questionnaire id, and are
 * reconciled with it after each load. The coroutines check after each wait on the service that the
 * controller still exists, and those that load or vote also check that the session has not ended.
 */
#include "controllers/ads/ads_controller.h"

#include "core/session/session_ticket.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"
#include "services/ads/ads_service.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>

namespace {
QString imageOrLogo(const QString &image) { return image.isEmpty() ? AdsController::kLogo : image; }

// An ISO-8601 date or date-time; its calendar date as written (a zone moves it to the local day).
std::optional<QDate> isoDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QDate day = QDate::fromString(t, Qt::ISODate);
    if (day.isValid())
        return day;
    QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(QString(t).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return at.timeSpec() == Qt::LocalTime ? at.date() : at.toLocalTime().date();
}
} // namespace

AdsController::AdsController(AdsService *service) : service_(service) {}

// The pointer leads into homeData and is stale once homeData is replaced, so it must not be used
// after a co_await.
const AdsQuestionnaireModel *AdsController::_findQuestionnaireById(const QString &id) const
{
    for (const AdsQuestionnaireModel &q : homeData.questionnaires)
        if (q.id == id)
            return &q;
    return nullptr;
}

QCoro::Task<void> AdsController::loadHome()
{
    // A call during a running load returns at once and does not wait for that load. Without a
    // service nothing is loaded, and no error is set.
    if (isLoading || !service_)
        co_return;
    QPointer<AdsController> self(this);
    const std::optional<AdsHomeDataModel> cached = service_->getCachedHomeData();
    // Each load brings dismissed sections back; a dismissal lasts no longer than the feed it was
    // made on.
    questionnaireSectionDismissed = false;
    tipSectionDismissed = false;
    if (cached && cached->hasContent()) {
        homeData = *cached;
        // Counts the cached feed as loaded, so a failed request below keeps it on show and only
        // sets errorMessage.
        hasLoadedOnce = true;
        _syncSurveySelectionsWithHome();
        _syncQuestionnaireDismissState();
        notify();
    }
    isLoading = true;
    errorMessage.clear();
    notify();
    // Taken before the request, so that the check after it can tell whether the session ended
    // while waiting.
    const SessionTicket session;
    Result<AdsHomeDataModel> result = co_await service_->getHomeData();
    if (!self)
        co_return;
    if (session.ended()) {
        // The feed of a session that has ended is neither shown nor its failure.
        isLoading = false;
        // isLoading is cleared on this way out too: left set, it would make each later loadHome
        // return at its first check.
        notify();
        co_return;
    }
    if (result) {
        homeData = result.takeValue();
        hasLoadedOnce = true;
        _syncSurveySelectionsWithHome();
        // The user may have dismissed the section while the request ran; the new feed reopens it
        // if a questionnaire still awaits a vote.
        _syncQuestionnaireDismissState();
    } else {
        errorMessage = result.failure().message();
        if (!hasLoadedOnce)
            homeData = AdsHomeDataModel::empty();
    }
    isLoading = false;
    notify();
}

QCoro::Task<void> AdsController::refreshHomeForLanguageChange()
{
    if (!service_)
        co_return;
    QPointer<AdsController> self(this);
    const bool online = co_await service_->networkConnected();
    // Offline, the feed on show stays as it is and no error appears, where loadHome would have
    // reported the failed request.
    if (!self || !online)
        co_return;
    co_await loadHome();
}

void AdsController::dismissTipSection()
{
    tipSectionDismissed = true;
    notify();
}

QCoro::Task<void> AdsController::dismissQuestionnaireSection()
{
    questionnaireSectionDismissed = true;
    notify();
    co_return;
}

// Only records the choice locally; submitSurveyAnswer sends it. A blank option, an unknown
// questionnaire and one already voted on are ignored.
QCoro::Task<void> AdsController::selectSurveyOption(QString questionnaireId, std::optional<QString> optionId)
{
    if (!optionId || optionId->trimmed().isEmpty())
        co_return;
    const AdsQuestionnaireModel *q = _findQuestionnaireById(questionnaireId);
    if (!q || q->hasVoted)
        co_return;
    selectedSurveyOptions[questionnaireId] = *optionId;
    notify();
}

QCoro::Task<void> AdsController::submitSurveyAnswer(QString questionnaireId)
{
    const AdsQuestionnaireModel *q = _findQuestionnaireById(questionnaireId);
    const std::optional<QString> option = selectedSurveyOptionFor(questionnaireId);
    if (!q || q->hasVoted || !option || option->trimmed().isEmpty() || submittingQuestionnaireIds.contains(questionnaireId) ||
        !service_)
        co_return;
    const QString optionId = *option;
    QPointer<AdsController> self(this);
    // Marked before the request is sent, so that a second submit of the same questionnaire is
    // refused while the first is under way. Each path out that still has a controller must remove
    // the id again, or the questionnaire stays locked.
    submittingQuestionnaireIds.insert(questionnaireId);
    notify();
    const SessionTicket session;
    Result<QString> result = co_await service_->voteQuestionnaire(questionnaireId, optionId);
    if (!self)
        co_return;
    if (session.ended()) {
        submittingQuestionnaireIds.remove(questionnaireId);
        notify();
        co_return;
    }
    if (result) {
        // The questionnaire is searched again by id, because a load may have replaced homeData
        // during the request. The vote is then entered locally without a reload: 12 total votes
        // become 13. If the id is gone, the list stays unchanged.
        QList<AdsQuestionnaireModel> list = homeData.questionnaires;
        for (AdsQuestionnaireModel &item : list)
            if (item.id == questionnaireId) {
                item = item.copyWith(optionId, item.totalVotes + 1);
                break;
            }
        homeData = homeData.copyWith(std::move(list));
        // Choosing another option is still possible while the vote is being sent, so the option
        // actually sent is written back here.
        selectedSurveyOptions[questionnaireId] = optionId;
        submittingQuestionnaireIds.remove(questionnaireId);
        _syncQuestionnaireDismissState();
        notify();
        co_return;
    }
    submittingQuestionnaireIds.remove(questionnaireId);
    notify();
    const QString message = result.failure().message();
    // This refusal is recognised by its text, in any letter case. The feed is loaded again to show
    // the recorded vote, and the user gets no error message.
    if (message.toLower().contains(QLatin1String("already voted"))) {
        co_await loadHome();
        co_return;
    }
    // Not awaited, so the submission completes without waiting for the message to go away.
    startDetached(AppSnackBar::danger(message));
}

bool AdsController::isQuestionnaireLocked(const QString &id) const
{
    const AdsQuestionnaireModel *q = _findQuestionnaireById(id);
    // An unknown id counts as not locked; selecting or submitting it does nothing anyway.
    if (!q)
        return false;
    return q->hasVoted || isQuestionnaireSubmitting(id);
}

std::optional<QString> AdsController::selectedSurveyOptionFor(const QString &id) const
{
    auto it = selectedSurveyOptions.constFind(id);
    // A questionnaire without an entry and one whose entry holds no choice give the same empty
    // result.
    return it == selectedSurveyOptions.constEnd() ? std::nullopt : *it;
}

QList<QVariantMap> AdsController::surveyOptionsFor(const QString &id) const
{
    QList<QVariantMap> out;
    if (const AdsQuestionnaireModel *q = _findQuestionnaireById(id))
        for (const AdsQuestionOptionModel &o : q->options)
            out << QVariantMap{{QStringLiteral("value"), o.id}, {QStringLiteral("label"), o.content}};
    return out;
}

QString AdsController::questionnaireRemainingDaysLabel(const QString &id) const
{
    const AdsQuestionnaireModel *q = _findQuestionnaireById(id);
    if (!q)
        return QStringLiteral("-");
    const std::optional<QDate> end = isoDate(q->endDate);
    if (!end)
        return QStringLiteral("-");
    const qint64 days = QDate::currentDate().daysTo(*end);
    // An end date three days ahead gives "3"; today and past dates both give "0". A missing
    // questionnaire or an unreadable date has already given "-".
    return days > 0 ? QString::number(days) : QStringLiteral("0");
}

// Joins only the parts that are present, so a job with a location but no company shows the
// location without a leading dash.
QString AdsController::_buildJobSubtitle(const AdsJobModel &job)
{
    QStringList parts;
    if (!job.companyName.isEmpty())
        parts << job.companyName;
    if (!job.location.isEmpty())
        parts << job.location;
    return parts.join(QStringLiteral(" - "));
}

QString AdsController::_buildLatestProductCost(const AdsLatestProductModel &product)
{
    const QString cost = product.publishCost.trimmed();
    // A cost of "25" becomes "25 IL"; a blank one becomes "-" without the unit.
    return cost.isEmpty() ? QStringLiteral("-") : cost + QStringLiteral(" IL");
}

QList<AdsEntity> AdsController::doctorsList() const
{
    QList<AdsEntity> out;
    for (const AdsDoctorModel &d : homeData.doctors)
        if (d.status)
            out << AdsEntity{d.image, d.name, d.specialty};
    return out;
}

QList<AdsEntity> AdsController::jobsList() const
{
    QList<AdsEntity> out;
    for (const AdsJobModel &j : homeData.jobs)
        if (j.status)
            out << AdsEntity{imageOrLogo(j.image), j.title, _buildJobSubtitle(j)};
    return out;
}

// Built from the latest products, not from a company list of its own. Unlike latestProductItems it
// has no limit of five and shows a date, the creation date standing in for an empty publish date.
QList<AdsEntity> AdsController::companiesList() const
{
    QList<AdsEntity> out;
    for (const AdsLatestProductModel &p : homeData.latestProducts)
        if (p.status)
            out << AdsEntity{imageOrLogo(p.image), p.title, p.publishDate.isEmpty() ? p.createdAt : p.publishDate};
    return out;
}

QList<AdsLatestProductModel> AdsController::latestProducts() const
{
    QList<AdsLatestProductModel> out;
    for (const AdsLatestProductModel &p : homeData.latestProducts)
        if (p.status)
            out << p;
    return out;
}

QList<AdsEntity> AdsController::latestProductItems() const
{
    QList<AdsEntity> out;
    // The first five are taken after inactive products are filtered out, so an inactive one does
    // not use up a place. A shorter list is taken whole.
    for (const AdsLatestProductModel &p : latestProducts().mid(0, 5))
        out << AdsEntity{imageOrLogo(p.image), p.title, _buildLatestProductCost(p)};
    return out;
}

QList<AdsOfferModel> AdsController::latestAds() const
{
    QList<AdsOfferModel> out;
    for (const AdsOfferModel &o : homeData.offers)
        if (o.status)
            out << o;
    return out;
}

QList<AdsEntity> AdsController::latestAdsItems() const
{
    QList<AdsEntity> out;
    for (const AdsOfferModel &o : latestAds().mid(0, 5))
        out << AdsEntity{imageOrLogo(o.image), o.title, o.startDate};
    return out;
}

QList<AdsTipModel> AdsController::tips() const
{
    QList<AdsTipModel> out;
    // A tip whose description is only white space is left out, so featuredTip never returns one
    // with nothing to read.
    for (const AdsTipModel &t : homeData.tips)
        if (t.status && !t.description.trimmed().isEmpty())
            out << t;
    return out;
}

std::optional<AdsTipModel> AdsController::featuredTip() const
{
    if (tipSectionDismissed)
        return std::nullopt;
    const QList<AdsTipModel> list = tips();
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

QList<AdsQuestionnaireModel> AdsController::questionnaires() const
{
    QList<AdsQuestionnaireModel> out;
    // A questionnaire without options cannot be answered and would otherwise stay pending for
    // good.
    for (const AdsQuestionnaireModel &q : homeData.questionnaires)
        if (q.status && !q.options.isEmpty())
            out << q;
    return out;
}

QList<AdsQuestionnaireModel> AdsController::visibleQuestionnaires() const
{
    return questionnaireSectionDismissed ? QList<AdsQuestionnaireModel>() : questionnaires();
}

QList<AdsQuestionnaireModel> AdsController::pendingQuestionnaires() const
{
    QList<AdsQuestionnaireModel> out;
    // Starts from questionnaires() and not from visibleQuestionnaires(): the latter is empty while
    // the section is dismissed, and _syncQuestionnaireDismissState could then never reopen it.
    for (const AdsQuestionnaireModel &q : questionnaires())
        if (!q.hasVoted)
            out << q;
    return out;
}

bool AdsController::hasVisibleContent() const
{
    return hasQuestionnaire() || featuredTip().has_value() || !latestAdsItems().isEmpty() ||
           !latestProductItems().isEmpty() || !companiesList().isEmpty() || !jobsList().isEmpty() ||
           !doctorsList().isEmpty();
}

bool AdsController::isEmpty() const
{
    // During a load or after an error the answer is false even with nothing to show, so "empty"
    // means a finished state without a failure.
    if (isLoading || !errorMessage.isEmpty())
        return false;
    return !hasVisibleContent();
}

// Reconciles the choices with a new feed. Entries of questionnaires no longer in it are dropped, a
// recorded vote overrides the local choice, and an unsent choice on an open questionnaire survives
// the reload. If the user picked B but the feed says A was voted, A is kept.
void AdsController::_syncSurveySelectionsWithHome()
{
    QSet<QString> ids;
    for (const AdsQuestionnaireModel &q : homeData.questionnaires)
        ids.insert(q.id);
    for (auto it = selectedSurveyOptions.begin(); it != selectedSurveyOptions.end();)
        it = ids.contains(it.key()) ? std::next(it) : selectedSurveyOptions.erase(it);
    for (const AdsQuestionnaireModel &q : homeData.questionnaires) {
        if (q.hasVoted && !q.votedOptionId.trimmed().isEmpty())
            selectedSurveyOptions[q.id] = q.votedOptionId;
        else if (!selectedSurveyOptions.contains(q.id))
            selectedSurveyOptions.insert(q.id, std::nullopt);
    }
}

void AdsController::_syncQuestionnaireDismissState()
{
    // With two open questionnaires, voting on one after dismissing the section reopens it for the
    // other; once both are voted on, the dismissal stands.
    if (questionnaireSectionDismissed && !pendingQuestionnaires().isEmpty())
        questionnaireSectionDismissed = false;
}
