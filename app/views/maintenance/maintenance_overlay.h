#pragma once

#include "core/error/result.h"
#include "models/release/release_check_data.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class CustomButton;
class MaintenanceController;
class QLabel;

// The screen that covers the application while the server is in maintenance, with its Retry.
class MaintenanceScreen : public QWidget {
    Q_OBJECT
public:
    using Check = std::function<QCoro::Task<Result<ReleaseCheckData>>()>;
    MaintenanceScreen(MaintenanceController &controller, Check check, QWidget *parent = nullptr);

    bool busy() const { return busy_; }
    bool stillLocked() const { return stillLocked_; }
    QCoro::Task<void> _retry();

private:
    void refresh();

    MaintenanceController &controller_;
    Check check_;
    bool busy_ = false;
    bool stillLocked_ = false;
    QLabel *title_ = nullptr;
    QLabel *body_ = nullptr;
    QLabel *note_ = nullptr;
    CustomButton *retry_ = nullptr;
};

// The topmost layer of the root view: nothing while maintenance is off, the maintenance screen over
// everything while it is on.
class MaintenanceOverlay : public QWidget {
    Q_OBJECT
public:
    // Without a check, the release service of the registry is asked.
    explicit MaintenanceOverlay(MaintenanceController &controller, MaintenanceScreen::Check check = {},
                                QWidget *parent = nullptr);
    MaintenanceScreen *screen() const { return screen_; }

protected:
    bool event(QEvent *event) override;

private:
    void rebuild();

    MaintenanceController &controller_;
    MaintenanceScreen::Check check_;
    MaintenanceScreen *screen_ = nullptr;
};
