#pragma once

#include "bindings/lifecycle.h"

#include <QObject>

class ProductsService;

// Registered for the shared catalogue; holds nothing yet.
class ProductsController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    explicit ProductsController(ProductsService &service) : service_(service) {}

private:
    [[maybe_unused]] ProductsService &service_;
};

// Registered for the catalogue edits under review; holds nothing yet.
class CatalogEditRequestsController : public QObject, public Lifecycle {
    Q_OBJECT
};
