#pragma once

#include "bindings/lifecycle.h"

#include <QObject>

// The settings drawer state. Started at start-up.
class SettingsDrawerController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    SettingsDrawerController() = default;
    void onInit() override {}
};
