/*
 * Opens the product dialog over its own window and lets a test drive it by field name. open()
 * starts the dialog's coroutine, remembers the dialog it put up and returns a holder that is
 * filled when the dialog closes. Lookups then go two ways: find() and its relatives search the
 * dialog itself, while inTop() and topLabels() search whatever layer is on top, such as a picker
 * or a confirmation. A test calls open() before it uses the field helpers.
 */
#pragma once

// Opening the add and edit product dialog offscreen and reaching into its layers.

#include "core/localization/app_language.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/modal_layer.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "support/eventually.h"
#include "views/products/widgets/add_product_dialog.h"
#include "views/products/widgets/product_lookup_pickers.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Follows one dialog at a time, the one opened last. The field helpers expect it to be open and
// the named input to exist.
class ProductDialogHarness {
public:
    ProductDialogHarness()
    {
        ModalLayer::slideDurationMs() = 0;
        AppSnackBar::setTiming({50, 0, 60});
        window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
    }
    ~ProductDialogHarness()
    {
        // The dialog goes with its window before the shared settings below are put back.
        window.reset();
        // The opener is shared by the process and a test may replace it. This default answers as a
        // scan that returned nothing.
        _AddProductDialogState::scannerOpener() = [](QWidget *) -> QCoro::Task<std::optional<QVariantMap>> { co_return std::nullopt; };
        activeLanguageObs().set(AppLanguage::Arabic);
        QTest::qWait(100);
    }

    // The options are captured by value, so the loader does not depend on the caller's list.
    static AddProductDialogParams::Loader list(QList<ProductLookupOption> options)
    {
        return [options]() -> QCoro::Task<QList<ProductLookupOption>> { co_return options; };
    }

    // The pick lists and the ingredient creation of the purchasing service, as every caller passes them.
    static AddProductDialogParams serviceParams(PurchasingItemsService &service)
    {
        AddProductDialogParams p;
        // The loaders hold the service by reference, so it must outlive any dialog opened with
        // them.
        p.loadCategories = [&service]() { return service.getProductCategories(); };
        p.loadDosageForms = [&service]() { return service.getDosageForms(); };
        p.loadActiveIngredients = [&service]() { return service.getActiveIngredients(); };
        p.loadUnits = [&service]() { return service.getUnits(); };
        p.createActiveIngredient = [&service](QString name) { return service.createActiveIngredient(name); };
        return p;
    }

    template <typename T>
    std::shared_ptr<std::optional<std::optional<T>>> open(AddProductDialogParams params,
                                                          typename AddProductDialog<T>::OnSubmit onSubmit)
    {
        // Empty until the dialog closes. The inner optional is then what the dialog returned, and
        // is itself empty when there is no result.
        auto out = std::make_shared<std::optional<std::optional<T>>>();
        [](QWidget *w, AddProductDialogParams p, typename AddProductDialog<T>::OnSubmit s, auto o) -> QCoro::Task<void> {
            *o = co_await AddProductDialog<T>::show(w, std::move(p), std::move(s));
        }(window.get(), std::move(params), std::move(onSubmit), out);
        // Looked up right after the call, so this relies on show() putting its layer up before it
        // first suspends.
        ModalLayer *layer = ModalLayer::topmost(window.get());
        dialog = layer ? qobject_cast<_AddProductDialogState *>(layer->card()) : nullptr;
        return out;
    }

    template <typename W>
    W *find(const QString &name) const
    {
        return dialog ? dialog->findChild<W *>(name) : nullptr;
    }
    // Inputs are named after their field, so "barcode" finds "barcode_input".
    MyTextField *field(const QString &name) const { return find<MyTextField>(name + QStringLiteral("_input")); }
    void type(const QString &name, const QString &text) const { field(name)->setText(text); }
    QString errorText() const { return find<QLabel>("product_dialog_error")->text(); }

    ModalLayer *topLayer() const { return ModalLayer::topmost(window.get()); }
    // Without a name, any child of type W matches, which suits a layer that holds just one of
    // them.
    template <typename W>
    W *inTop(const QString &name = QString()) const
    {
        ModalLayer *layer = topLayer();
        return layer ? layer->findChild<W *>(name) : nullptr;
    }
    QStringList topLabels() const
    {
        QStringList texts;
        if (ModalLayer *layer = topLayer())
            for (QLabel *label : layer->findChildren<QLabel *>())
                texts << label->text();
        return texts;
    }

    // Picks the option at pick of the picker a tap on the named field opens.
    void pickThrough(const QString &fieldName, int pick)
    {
        QTest::mouseClick(field(fieldName), Qt::LeftButton);
        ASSERT_EVENTUALLY(inTop<LookupPickerPanel>("lookup_picker") != nullptr);
        auto *panel = inTop<LookupPickerPanel>("lookup_picker");
        // The index counts the options shown after filtering. A failed check here leaves only this
        // helper, not the calling test.
        ASSERT_LT(pick, panel->shown().size());
        // Read before the choice, because choosing closes the picker that owns the panel.
        const QString label = panel->shown().at(pick).displayLabel();
        panel->choose(pick);
        // Both conditions are needed: the picker has closed and the dialog has taken over the
        // chosen label.
        ASSERT_EVENTUALLY(inTop<LookupPickerPanel>("lookup_picker") == nullptr && field(fieldName)->text() == label);
    }

    std::unique_ptr<QWidget> window;
    // Turns null by itself when the dialog is deleted, so find() gives null afterwards instead of
    // touching a dead object.
    QPointer<_AddProductDialogState> dialog;
};
