/*
 * Answers each isConnected call with a fresh probe of the borrowed checker.
 */
#include "core/api_helper/network_info.h"

#include "core/api_helper/reachability_checker.h"

NetworkInfoImpl::NetworkInfoImpl(ReachabilityChecker &checker) : checker_(checker) {}

QCoro::Task<bool> NetworkInfoImpl::isConnected()
{
    co_return co_await checker_.probe();
}
