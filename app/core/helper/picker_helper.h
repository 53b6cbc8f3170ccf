#pragma once

#include "core/widgets/phone_input_separated.h"

#include <QDate>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// Where an image is picked from. The desktop has no camera picker: both open the file chooser.
enum class ImageSource { gallery, camera };

// Pickers shared by the forms: the calendar dialog, the country list of phone inputs and the image
// picker.
class PickerHelper {
public:
    PickerHelper() = delete;

    // The shared calendar as a dialog on the initial date; Save hands the day to onPicked, Cancel
    // or a tap outside calls nothing. Days after lastDay cannot be picked when one is given.
    static QCoro::Task<void> showCustomCalendarDialog(QWidget *context, QDate initialDate, std::function<void(QDate)> onPicked,
                                                      std::optional<QDate> lastDay = std::nullopt);
    // The country list with dialling codes and a search box; none when dismissed.
    static QCoro::Task<std::optional<PhoneCountry>> showAdaptiveCountryPicker(QWidget *context);
    // One image through the host's file chooser; the picked file's path, none when cancelled or
    // when the host has no chooser.
    static QCoro::Task<std::optional<QString>> pickImage(ImageSource source = ImageSource::gallery);
};
