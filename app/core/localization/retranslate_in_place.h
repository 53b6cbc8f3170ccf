#pragma once

#include "core/localization/app_language.h"

class QWidget;

// Turns every text of the widget and of all widgets under it, shown or hidden, from language `from`
// to language `to` where the text catalogue knows it: labels, buttons, tab titles, the items of a list
// to choose from, hints in empty fields, tool tips, titles, column heads of item models, and the texts
// of widgets of this application that offer them as a property (text, title, label, message). What the
// user typed into a field is never touched, nor which item, tab or row is chosen.
// A widget marked as showing data (a name of a customer, an item, a supplier or an employee) is left
// with all widgets under it, even where the data reads as a text of the interface (a customer "Cash").
void retranslateInPlace(QWidget *root, AppLanguage from, AppLanguage to);

// Marks a widget whose texts are data, not texts of the interface: the walk above leaves it and all
// widgets under it.
void markShowsData(QWidget *widget);

// Marks a widget whose texts are Arabic in every language (the financial statements): the walk above
// leaves it and all widgets under it, as the same screen opened fresh in another language shows them.
void markArabicInEveryLanguage(QWidget *widget);

// Whether the walk above leaves the widget: it, or a widget it stands in, is marked by one of the two.
bool leftByRetranslation(const QWidget *widget);
