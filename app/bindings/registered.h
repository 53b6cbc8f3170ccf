#pragma once

#include "bindings/registry.h"

// The installed registry's instance of a service or controller, built on first use; null without an
// installed registry or without a registration of the type (outside the running app).
template <typename T>
T *registered()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<T>())
        return nullptr;
    return &Registry::instance().get<T>();
}
