#pragma once

#include "core/widgets/phone_input_separated.h"

#include <QDate>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// Pickers shared by the forms: the calendar dialog and the country list of phone inputs.
class PickerHelper {
public:
    PickerHelper() = delete;

    // The shared calendar as a dialog on the initial date; Save hands the day to onPicked, Cancel
    // or a tap outside calls nothing. Days after lastDay cannot be picked when one is given.
    static QCoro::Task<void> showCustomCalendarDialog(QWidget *context, QDate initialDate, std::function<void(QDate)> onPicked,
                                                      std::optional<QDate> lastDay = std::nullopt);
    // The country list with dialling codes and a search box; none when dismissed.
    static QCoro::Task<std::optional<PhoneCountry>> showAdaptiveCountryPicker(QWidget *context);
};
