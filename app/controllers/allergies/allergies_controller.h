#pragma once

#include "bindings/lifecycle.h"
#include "models/allergies/allergy_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class AllergiesService;

// The allergy list held in memory from the database phase to sign-out, and the translation between
// the ids customers store and the names, in the user's language, the customer forms show.
class AllergiesController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    explicit AllergiesController(AllergiesService &service, QObject *parent = nullptr);

    QList<AllergyModel> allergies;
    bool isLoading = false;
    QString error;

    void onInit() override;
    QCoro::Task<void> loadAllergies();

    std::optional<AllergyModel> getAllergyById(const QString &id) const;
    std::optional<QString> getAllergyNameById(const QString &id) const;
    QStringList getAllergyNamesByIds(const QStringList &ids) const;
    std::optional<QString> getAllergyIdByName(const QString &name) const;
    QStringList getAllergyIdsByNames(const QStringList &names) const;
    QStringList allergyNames() const;

signals:
    void changed();

private:
    AllergiesService &service_;
};
