#pragma once

#include "models/release/release_check_data.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;

// Tells the user about a new release and offers its download link. Closes its modal layer with
// "retry" or "later"; the mandatory form with a link never closes.
class UpdateRequiredDialog : public QWidget {
    Q_OBJECT
public:
    UpdateRequiredDialog(bool mandatory, ReleaseCheckData release, bool offline = false, QWidget *parent = nullptr);

    // The address "Update now" opens: the first best link of windows, android, ios; none offline.
    static std::optional<QString> linkOf(const ReleaseCheckData &release, bool offline);

    // Shows the dialog over context's window (a tap outside does not close it); the text it closed
    // with, or none.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, bool mandatory, ReleaseCheckData release,
                                                    bool offline = false);

private:
    QCoro::Task<void> openLink(QString link);

    bool mandatory_;
    ReleaseCheckData release_;
    bool offline_;
};
