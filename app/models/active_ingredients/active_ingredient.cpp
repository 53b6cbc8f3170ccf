/*
 * Builds an ActiveIngredient from a row of named values, reading each field through one helper
 * that turns blank text into an absent value.
 */
#include "models/active_ingredients/active_ingredient.h"

#include "core/utils/row_values.h"

namespace {

// When the first key gives blank text, the helper calls itself with the second key and no further
// alternative, so it recurses at most once. A blank "ATCCode" beside an "atc_code" of " N02 "
// gives "N02"; if both are blank the result is nullopt.
std::optional<QString> field(const QVariantMap &row, const char *key, const char *second = nullptr)
{
    const QString text = RowValues::toText(row.value(QString::fromLatin1(key))).trimmed();
    if (!text.isEmpty())
        return text;
    return second ? field(row, second) : std::nullopt;
}

} // namespace

ActiveIngredient ActiveIngredient::fromMap(const QVariantMap &row)
{
    ActiveIngredient a;
    a.name = field(row, "name");
    a.description = field(row, "description");
    a.atcCode = field(row, "ATCCode", "atc_code");
    a.mechanismOfAction = field(row, "mechanism_of_action");
    a.indicationsDosage = field(row, "indications_dosage", "indications_and_dosage");
    a.offLabelUses = field(row, "offlabel_uses", "off_label_uses");
    a.childrenDoses = field(row, "children_doses");
    // "contradictions" is read first and wins when both keys hold text.
    a.contraindications = field(row, "contradictions", "contraindications");
    a.cautions = field(row, "cautions");
    a.drugInteractions = field(row, "drug_interactions");
    a.sideEffects = field(row, "side_effects");
    a.pregnancyCategoryFda = field(row, "pregnancy_category_FDA", "pregnancy_category_fda");
    a.pregnancyCategoryTga = field(row, "pregnancy_category_TGA", "pregnancy_category_tga");
    a.lactation = field(row, "lactation");
    a.pharmacokineticParameters = field(row, "pharmacokinetic_parameters");
    a.patientEducation = field(row, "patient_educations");
    a.strength = field(row, "strength");
    a.unit = field(row, "unit");
    return a;
}
