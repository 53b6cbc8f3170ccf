/*
 * Turns a storage type word into display text through a small fixed table, ignoring case and outer
 * blanks.
 */
#include "views/storages/storage_type_labels.h"

QString storageTypeLabel(const QString &type, AppLanguage language)
{
    struct Label {
        const char16_t *word, *english, *arabic;
    };
    static const Label labels[] = {
        {u"main", u"Main", u"رئيسي"},       {u"warehouse", u"Warehouse", u"مستودع"}, {u"fridge", u"Fridge", u"ثلاجة"},
        {u"shelf", u"Shelf", u"رف"},         {u"branch", u"Branch", u"فرع"},          {u"other", u"Other", u"أخرى"},
    };
    const QString word = type.trimmed().toLower();
    for (const Label &label : labels) {
        // Every language but Arabic gets the English label.
        if (word == QStringView(label.word))
            return QString::fromUtf16(language == AppLanguage::Arabic ? label.arabic : label.english);
    }
    // A custom type comes back untouched, with its own case and blanks.
    return type;
}
