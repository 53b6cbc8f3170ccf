#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AppLocalizations;

// One section of the about page or of the legal texts: a heading with a paragraph, a bulleted list,
// or a lead-in paragraph and a bulleted list.
struct About {
    QString title;
    std::optional<QString> text;
    std::optional<QStringList> list;
    bool bulleted = false;
};

QList<About> getAboutList(const AppLocalizations *l10n);
QList<About> getTermsConditionsAbout(const AppLocalizations *l10n);
QList<About> getPrivacyPolicyAbout(const AppLocalizations *l10n);
