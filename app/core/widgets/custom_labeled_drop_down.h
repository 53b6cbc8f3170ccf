/*
 * Declares the two wrappers, which keep a plain pointer to an inner drop-down that is their Qt
 * child and is deleted with them.
 */
#pragma once

#include "core/widgets/custom_one_select_dropdown.h"

// A title above a party drop-down (suppliers by default).
class CustomLabeledDropDown : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QStringList items;
        // Matched to items by position; a row past the end gets an empty subtitle.
        QStringList subTitles;
        QString selected;
        QString title;        // empty: "Select Supplier"
        QString placeholder;  // empty: "Supplier 1"
        // Unset means supplier.
        std::optional<UserType> userType;
        // Unset means true.
        std::optional<bool> isOrder;
        std::function<void(const QString &)> onChanged;
        bool searchable = false;
        QString searchHint;
        // One key per item, compared unchanged with the normalised search term, so the keys must
        // already be normalised.
        std::optional<QStringList> searchKeys;
        // Matched by position; an empty or absent entry shows no chip.
        QList<std::optional<PickerBadge>> badges;
        std::function<void(int)> onIndexChanged; // the picked entry's position, before onChanged
    };
    explicit CustomLabeledDropDown(Args args, QWidget *parent = nullptr);
    CustomOneSelectDropdown *dropdown() const { return dropdown_; }
    QString titleText() const;

private:
    CustomOneSelectDropdown *dropdown_ = nullptr;
    QString title_;
};

// The page-size choice (10, 20, 50, 100) of paged screens.
class DesktopDropdownWrapper : public QWidget {
    Q_OBJECT
public:
    DesktopDropdownWrapper(QString title, std::function<void(const QString &)> onSelect, std::optional<int> maxWidth = std::nullopt,
                           bool isStartWrapperDx = false, QWidget *parent = nullptr);
    CustomOneSelectDropdown *dropdown() const { return dropdown_; }

private:
    CustomOneSelectDropdown *dropdown_ = nullptr;
};
