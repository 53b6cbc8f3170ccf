/*
 * Holds the confirmation and the dialog opener as replaceable coroutine functions. Callers reach
 * them through the one instance behind hooks(), and reset() puts the default pair back.
 */
#pragma once

#include "models/purchasing_items/purchase_search_product_model.h"
#include "views/products/widgets/add_product_dialog.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// What the point of sale's side roads open; tests replace them.
struct PosSideTools {
    using Confirm = std::function<QCoro::Task<bool>(QWidget *context)>;
    using OpenDialog = std::function<QCoro::Task<std::optional<PurchaseSearchProductModel>>(
        QWidget *context, AddProductDialogParams params, AddProductDialog<PurchaseSearchProductModel>::OnSubmit onSubmit)>;
    Confirm confirm;
    OpenDialog openDialog;
    static PosSideTools &hooks();
    static void reset();
};
