#pragma once

#include <QObject>
#include <QString>

#include <optional>

// Whether the server is in maintenance, and its explanation. changed() follows every change.
class MaintenanceController : public QObject {
    Q_OBJECT
public:
    MaintenanceController() = default;

    bool isLocked() const { return isLocked_; }
    const std::optional<QString> &message() const { return message_; }

    void lock(std::optional<QString> message);
    void clear();
    void applyFromServer(bool enabled, std::optional<QString> message);

signals:
    void changed();

private:
    bool isLocked_ = false;
    std::optional<QString> message_;
};
