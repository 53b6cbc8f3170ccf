#pragma once

#include <QCoroTask>

class ReachabilityChecker;

// Whether the application's servers answer, asked afresh before each server call.
class NetworkInfo {
public:
    virtual ~NetworkInfo() = default;
    virtual QCoro::Task<bool> isConnected() = 0;
};

class NetworkInfoImpl : public NetworkInfo {
public:
    explicit NetworkInfoImpl(ReachabilityChecker &checker);
    QCoro::Task<bool> isConnected() override;

private:
    ReachabilityChecker &checker_;
};
