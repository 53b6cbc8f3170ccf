#pragma once

#include "core/error/result.h"
#include "models/allergies/allergy_model.h"

#include <QCoroTask>
#include <QList>

// Reads the shared allergy list from the local database.
class AllergiesService {
public:
    // The live allergies by their stored name, or a DatabaseFailure.
    QCoro::Task<Result<QList<AllergyModel>>> getAllergies();
};
