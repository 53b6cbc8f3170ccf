#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QVBoxLayout;
class QWidget;

// The frame of the stocktaking list's small forms: the column with a header holding the title and a
// close button, and the Save and Cancel footer (the small pair on desktop, the form footer
// elsewhere).
class InventoryFormFrame {
public:
    InventoryFormFrame() = delete;
    static QVBoxLayout *column(QWidget *form, const QString &title);
    // Adds the footer under the name `objectName`; the returned action shows or ends the saving state.
    // Save is held from its first click until the save ends, and while the form closes.
    static std::function<void(bool)> actions(QWidget *form, QVBoxLayout *column, bool desktop, const QString &objectName,
                                             std::function<QCoro::Task<void>()> onSave, std::function<void()> onCancel);
};
