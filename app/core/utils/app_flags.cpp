/*
 * Each accessor holds a function-local static reference to one heap-allocated Observable, so every
 * call returns the same object.
 */
#include "core/utils/app_flags.h"

namespace {
// The result must be kept in a static, since each call allocates a new object that nothing frees.
template <typename T>
Observable<T> &leaky(T initial)
{
    // Never destroyed: readers may still be connected while the process ends.
    return *new Observable<T>(std::move(initial));
}
} // namespace

Observable<bool> &sessionInvalidatingObs()
{
    static Observable<bool> &obs = leaky(false);
    return obs;
}
Observable<bool> &initCompleteObs()
{
    static Observable<bool> &obs = leaky(false);
    return obs;
}
Observable<bool> &hasOpenedHomeObs()
{
    static Observable<bool> &obs = leaky(false);
    return obs;
}
Observable<bool> &dbInitControllerReadyObs()
{
    static Observable<bool> &obs = leaky(false);
    return obs;
}
Observable<QString> &currentRouteObs()
{
    static Observable<QString> &obs = leaky(QString());
    return obs;
}
