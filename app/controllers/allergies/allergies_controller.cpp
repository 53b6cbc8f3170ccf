/*
 * Loads the allergy list through the service into memory and answers the lookups from that copy,
 * so a lookup never starts a request. onInit starts the load without waiting for it, and until it
 * succeeds the lookups work on the list as it stood, empty at first. changed() goes out when a
 * load begins and again when it ends, by success or by failure.
 */
#include "controllers/allergies/allergies_controller.h"

#include "core/helper/localization_helper.h"
#include "core/utils/detach.h"
#include "services/allergies/allergies_service.h"

#include <QPointer>

AllergiesController::AllergiesController(AllergiesService &service, QObject *parent) : QObject(parent), service_(service) {}

void AllergiesController::onInit() { startDetached(loadAllergies(), this); }

QCoro::Task<void> AllergiesController::loadAllergies()
{
    // The controller can be destroyed while the request is pending, so self is tested before a
    // member is touched again.
    QPointer<AllergiesController> self(this);
    isLoading = true;
    error.clear();
    emit changed();
    std::optional<QString> thrown;
    try {
        const Result<QList<AllergyModel>> result = co_await service_.getAllergies();
        if (!self)
            co_return;
        // A failure sets only the error; a list from an earlier load stays usable.
        if (result.isRight())
            allergies = result.value();
        else
            error = result.failure().message();
    } catch (const std::exception &e) {
        thrown = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (thrown)
        error = *thrown;
    isLoading = false;
    emit changed();
}

std::optional<AllergyModel> AllergiesController::getAllergyById(const QString &id) const
{
    for (const AllergyModel &a : allergies)
        if (a.id == id)
            return a;
    return std::nullopt;
}

std::optional<QString> AllergiesController::getAllergyNameById(const QString &id) const
{
    const std::optional<AllergyModel> allergy = getAllergyById(id);
    if (!allergy)
        return std::nullopt;
    return LocalizationHelper::parseLocalized(allergy->name);
}

QStringList AllergiesController::getAllergyNamesByIds(const QStringList &ids) const
{
    QStringList names;
    // Ids without a match are left out, so positions need not line up: three ids with one unknown
    // give two names.
    for (const QString &id : ids)
        if (const std::optional<QString> name = getAllergyNameById(id))
            names << *name;
    return names;
}

std::optional<QString> AllergiesController::getAllergyIdByName(const QString &name) const
{
    const QString wanted = name.toLower();
    // Both sides are lowercased, and the first match in list order wins.
    for (const AllergyModel &a : allergies)
        if (LocalizationHelper::parseLocalized(a.name).toLower() == wanted)
            return a.id;
    return std::nullopt;
}

QStringList AllergiesController::getAllergyIdsByNames(const QStringList &names) const
{
    QStringList ids;
    for (const QString &name : names)
        if (const std::optional<QString> id = getAllergyIdByName(name))
            ids << *id;
    return ids;
}

QStringList AllergiesController::allergyNames() const
{
    QStringList names;
    names.reserve(allergies.size());
    for (const AllergyModel &a : allergies)
        names << LocalizationHelper::parseLocalized(a.name);
    return names;
}
