#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;

// The texts of one language that are looked up by key. Screens that carry their own three texts use
// tx(ar, en, tr) instead; both follow the same active language.
struct AppTextTable {
    // Keys the system relies on by name.
    QString bank, cash, check, execute, pleaseEnterValidAmount, pleaseFillBankTransferFields,
        paymentSavedSuccessfully, select_customer, select_payment_type, select_supplier;
    // Texts shared by many screens.
    QString cancel, save, deleteText, edit, retry, done, search, filter, print, somethingWentWrong, noItemsFound,
        isRequired, itemName, quantity, amount, price, costPrice, discount, date, fromDate, toDate, invoiceNumber,
        expiryDate, numberOfBoxes, numberOfStrips, numberOfPills, notes, dateHint;
};

// The text source of one language. There are exactly three implementations; a new one is made each
// time a language is loaded.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    // The canonical locale name: "ar", "en" or "tr".
    const QString &localeName() const { return localeName_; }
    const AppTextTable &texts() const { return *texts_; }

    const QString &bank() const { return texts_->bank; }
    const QString &cash() const { return texts_->cash; }
    const QString &check() const { return texts_->check; }
    const QString &execute() const { return texts_->execute; }
    const QString &pleaseEnterValidAmount() const { return texts_->pleaseEnterValidAmount; }
    const QString &pleaseFillBankTransferFields() const { return texts_->pleaseFillBankTransferFields; }
    const QString &paymentSavedSuccessfully() const { return texts_->paymentSavedSuccessfully; }
    const QString &select_customer() const { return texts_->select_customer; }
    const QString &select_payment_type() const { return texts_->select_payment_type; }
    const QString &select_supplier() const { return texts_->select_supplier; }

    virtual QString shortagePurchaseOrderCount(int count) const = 0;
    virtual QString stagnantDaysCount(int count) const = 0;
    virtual QString salesJournalMoreItems(int count) const = 0;
    virtual QString shortagesItemsCount(const QVariant &value) const = 0;
    // "N customers" with the number's own plural form.
    virtual QString customersCount(int count) const = 0;

    // The text source of the application's localisation scope; null outside it (before the first
    // language was loaded, or for a null context).
    static const AppLocalizations *of(const QWidget *context);
    // The active text source, or null before the first load.
    static const AppLocalizations *current();
    // The texts of the active language, whether or not a set was installed.
    static const AppLocalizations &forActiveLanguage();
    // Replaces the active text source (the language controller does this at each change).
    static void install(std::unique_ptr<AppLocalizations> localizations);

protected:
    AppLocalizations(QString localeName, const AppTextTable &texts) : localeName_(std::move(localeName)), texts_(&texts) {}

private:
    QString localeName_;
    const AppTextTable *texts_;
};

class AppLocalizationsAr : public AppLocalizations {
public:
    AppLocalizationsAr();
    QString shortagePurchaseOrderCount(int count) const override;
    QString stagnantDaysCount(int count) const override;
    QString salesJournalMoreItems(int count) const override;
    QString shortagesItemsCount(const QVariant &value) const override;
    QString customersCount(int count) const override;
};

class AppLocalizationsEn : public AppLocalizations {
public:
    AppLocalizationsEn();
    QString shortagePurchaseOrderCount(int count) const override;
    QString stagnantDaysCount(int count) const override;
    QString salesJournalMoreItems(int count) const override;
    QString shortagesItemsCount(const QVariant &value) const override;
    QString customersCount(int count) const override;
};

class AppLocalizationsTr : public AppLocalizations {
public:
    AppLocalizationsTr();
    QString shortagePurchaseOrderCount(int count) const override;
    QString stagnantDaysCount(int count) const override;
    QString salesJournalMoreItems(int count) const override;
    QString shortagesItemsCount(const QVariant &value) const override;
    QString customersCount(int count) const override;
};

// Thrown by lookupAppLocalizations for a language other than Arabic, English and Turkish.
class UnsupportedLocaleError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Maps a locale ("ar", "en_US", "tr-TR", …) to a new text source of its language.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString &locale);
// The language code of a locale after the mapping of deprecated codes ("iw" → "he", …).
QString canonicalLanguageCode(const QString &locale);
bool isSupportedLocale(const QString &locale);

// Arabic plural categories, chosen after the exact 0/1/2 forms.
enum class ArabicPluralCategory { Few, Many, Other };
ArabicPluralCategory arabicPluralCategory(int count);

// The Arabic texts and formats of the built-in controls, with a forgiving parser for typed dates.
class LenientArabicMaterialLocalizations {
public:
    explicit LenientArabicMaterialLocalizations(QString localeName = QStringLiteral("ar"));
    const QString &localeName() const { return localeName_; }
    // The date and number formats the controls use.
    static QString fullYearFormat() { return QStringLiteral("y"); }
    static QString compactDateFormat() { return QStringLiteral("yMd"); }
    static QString shortDateFormat() { return QStringLiteral("yMMMd"); }
    static QString mediumDateFormat() { return QStringLiteral("MMMEd"); }
    static QString longDateFormat() { return QStringLiteral("yMMMMEEEEd"); }
    static QString yearMonthFormat() { return QStringLiteral("yMMMM"); }
    static QString shortMonthDayFormat() { return QStringLiteral("MMMd"); }
    static QString twoDigitZeroPaddedFormat() { return QStringLiteral("00"); }

    // The standard Arabic compact-date parse, then the lenient one.
    std::optional<QDate> parseCompactDate(const QString &text) const;

private:
    QString localeName_;
};

// Parses d/M/yyyy or yyyy/M/d typed with Arabic-Indic, extended Arabic-Indic or ASCII digits,
// slashes, hyphens or full stops, with direction marks and spaces allowed around the separators.
std::optional<QDate> parseLenientArabicCompactDate(const QString &text);
