#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The monograph of one active ingredient as shown to the pharmacist, with the strength and unit of
// the product link it was read through. Every field is absent when its value is missing or blank.
struct ActiveIngredient {
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> atcCode;
    std::optional<QString> mechanismOfAction;
    std::optional<QString> indicationsDosage;
    std::optional<QString> offLabelUses;
    std::optional<QString> childrenDoses;
    std::optional<QString> contraindications;
    std::optional<QString> cautions;
    std::optional<QString> drugInteractions;
    std::optional<QString> sideEffects;
    std::optional<QString> pregnancyCategoryFda;
    std::optional<QString> pregnancyCategoryTga;
    std::optional<QString> lactation;
    std::optional<QString> pharmacokineticParameters;
    std::optional<QString> patientEducation;
    std::optional<QString> strength;
    std::optional<QString> unit;

    // Any value is taken through its text form, trimmed; where two keys are named the second is used
    // when the first gives nothing.
    static ActiveIngredient fromMap(const QVariantMap &row);
};

// One ingredient line of a product form.
struct ActiveIngredientEntry {
    QString activeIngredientId;
    std::optional<QString> strength; // as typed
    std::optional<QString> unitId;

    bool operator==(const ActiveIngredientEntry &) const = default;
};
