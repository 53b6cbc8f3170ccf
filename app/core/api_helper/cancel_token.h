#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// Stops a request in flight, or tells a waiting loop to give up. Once cancelled it stays cancelled.
class CancelToken : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<CancelToken> create() { return std::make_shared<CancelToken>(); }

    bool isCancelled() const { return reason_.has_value(); }
    std::optional<QString> reason() const { return reason_; }
    void cancel(const QString &reason = QString())
    {
        if (reason_)
            return;
        reason_ = reason;
        emit cancelled(reason);
    }

signals:
    void cancelled(const QString &reason);

private:
    std::optional<QString> reason_;
};
