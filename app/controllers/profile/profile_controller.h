#pragma once

#include "bindings/lifecycle.h"

#include <QObject>

// The signed-in user's profile screen state. Started at start-up.
class ProfileController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    ProfileController() = default;
    void onInit() override {}
};
