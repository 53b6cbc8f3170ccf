/*
 * Turns a row map into an allergy record, checking both texts and both timestamps before the model
 * is returned, so a bad row throws instead of yielding a half-filled record.
 */
#include "models/allergies/allergy_model.h"

#include "core/utils/row_values.h"

#include <stdexcept>

namespace {

QString requiredText(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    // The type is tested first because toString would turn a number into digits and a missing
    // column into an empty text.
    if (value.typeId() != QMetaType::QString)
        throw std::runtime_error(std::string(column) + " is not a text");
    return value.toString();
}

void requireDate(const QVariantMap &row, const char *column)
{
    const QString text = requiredText(row, column);
    if (!RowValues::parseIsoLocal(QStringView(text)))
        throw std::runtime_error(std::string("Invalid date format: ") + text.toStdString());
}

} // namespace

AllergyModel AllergyModel::fromMap(const QVariantMap &row)
{
    AllergyModel model;
    model.id = requiredText(row, "id");
    model.name = requiredText(row, "name");
    requireDate(row, "created_at");
    requireDate(row, "updated_at");
    return model;
}
