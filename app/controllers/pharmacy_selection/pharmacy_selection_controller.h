#pragma once

#include "bindings/lifecycle.h"

#include <QObject>

// The pharmacy selection state. Started at start-up.
class PharmacySelectionController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    PharmacySelectionController() = default;
    void onInit() override {}
};
