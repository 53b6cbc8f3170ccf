#pragma once

#include "bindings/lifecycle.h"

#include <QObject>

// The home feed state. Started at start-up.
class AdsController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    AdsController() = default;
    void onInit() override {}
};
