/*
 * Opens the product dialog through a harness and checks what it validates, shows and passes to its
 * submit callback. A test starts from params(), fills fields by their names, then either calls
 * _buildInput() to see validation alone or submits and reads what the callback got. The callback
 * from recording() appends to the fixture's submitted list, so tests that open several dialogs
 * clear it in between. Loading, saving and nested dialogs run as coroutines, so their effects are
 * awaited with ASSERT_EVENTUALLY before they are read.
 */
#include "dialog_test_support.h"

#include "core/utils/clock.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/custom_crud_btn.h"
#include "models/products/code_owner.h"
#include "views/products/widgets/alternative_barcodes_section.h"
#include "views/products/widgets/product_dialog_parts.h"

#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace {

class AddProductDialogTest : public ::testing::Test {
protected:
    // The tests compare against English literals, so the language has to be set before a dialog is
    // opened.
    void SetUp() override { activeLanguageObs().set(AppLanguage::English); }
    // The calendar test installs a fixed time in shared state; without this reset it would carry
    // over into later tests in the same process.
    void TearDown() override { Clock::setNowForTesting(nullptr); }

    // The tests pick options by index, so the order here matters: index 1 of the categories has to
    // be c2.
    AddProductDialogParams params()
    {
        AddProductDialogParams p;
        // The name of c2 is text holding a map of two languages. The edit test relies on it to
        // check that the field shows both, as "Vitamins(فيتامينات)".
        p.loadCategories = ProductDialogHarness::list({{"c1", "Analgesics"}, {"c2", "{'en': 'Vitamins', 'ar': 'فيتامينات'}"}});
        p.loadDosageForms = ProductDialogHarness::list({{"d1", "Tablet"}});
        p.loadActiveIngredients = ProductDialogHarness::list({{"a1", "Paracetamol"}, {"a2", "Caffeine"}});
        p.loadUnits = ProductDialogHarness::list({{"u1", "mg"}});
        p.createActiveIngredient = [](QString) -> QCoro::Task<std::optional<ProductLookupOption>> { co_return std::nullopt; };
        return p;
    }

    // The returned callback holds this, so it must not outlive the fixture.
    AddProductDialog<QString>::OnSubmit recording()
    {
        return [this](CreatePendingProductInput input) -> QCoro::Task<QString> {
            // Appending comes before the reply is built, so the first save answers "saved-1" and
            // not "saved-0".
            submitted << input;
            co_return QStringLiteral("saved-%1").arg(submitted.size());
        };
    }

    // Declared before the harness on purpose to keep: members are destroyed in reverse order, so
    // the harness goes first while the list its callbacks write to still exists.
    QList<CreatePendingProductInput> submitted;
    ProductDialogHarness h;
};

// The edit test uses this product both as the prefill and as the base of the expected submission,
// so a change here shifts both. Its sell price of 10 is also the "Before" value in the
// confirmation.
CreatePendingProductInput editedProduct()
{
    CreatePendingProductInput in;
    in.name = QStringLiteral("Panadol 500");
    in.categoryId = QStringLiteral("c2");
    in.stripsCount = 2;
    in.pillsCount = 20;
    in.costPrice = 7.5;
    in.sellPrice = 10;
    in.reorderLimit = 4;
    in.expiryDate = QStringLiteral("2027-08-15");
    in.barcode = QStringLiteral("6001234567890");
    in.alternativeBarcodes = {QStringLiteral("ALT-1")};
    // The same ingredient appears as an entry, in the id list and as the single id. The three have
    // to agree, because the whole struct is compared with what the form builds.
    in.activeIngredients = {ActiveIngredientEntry{"a1", QStringLiteral("500"), QStringLiteral("u1")}};
    in.activeIngredientIds = {QStringLiteral("a1")};
    in.activeIngredientId = QStringLiteral("a1");
    return in;
}

} // namespace

// One dialog serves the whole table. A case either names the expected error text or gives a check
// for the input that was built.
TEST_F(AddProductDialogTest, ChecksInOrderWithTheirTexts)
{
    h.open<QString>(params(), recording());
    ASSERT_TRUE(h.dialog);
    ASSERT_EVENTUALLY(h.dialog->lookupsLoaded());
    struct Case {
        // Printed in failure messages to tell which row of the table broke.
        const char *label;
        QList<std::pair<const char *, const char *>> fields;
        const char *error; // null: an input is built
        // Stays empty in the error rows. A row with a null error must supply it, since calling an
        // empty std::function throws.
        std::function<void(const CreatePendingProductInput &)> check;
    };
    // The table writes "free" as shorthand for this text, and the loop swaps it in before
    // comparing.
    const QString free = QStringLiteral("Sell price is zero — this would sell for free");
    // Strips and pills go together, and pills may not be fewer than strips: 3 and 2 fails, 3 and 3
    // passes. A sell price that is typed must read as a finite number above zero, so 1e999, which
    // is too large for a double, fails like 0 or plain text.
    const Case cases[] = {
        {"no name", {{"strips_count", "1"}}, "Item Name is required", {}},
        {"strips without pills", {{"item_name", "X"}, {"strips_count", "12"}}, "Fill both strips and pills, or leave both empty", {}},
        {"pills without strips", {{"item_name", "X"}, {"pills_count", "4"}}, "Fill both strips and pills, or leave both empty", {}},
        {"both zero", {{"item_name", "X"}, {"strips_count", "0"}, {"pills_count", "0"}}, nullptr,
         [](const CreatePendingProductInput &in) {
             // A typed 0 counts as filled in, and 0 pills are not fewer than 0 strips, so the
             // zeros are passed on rather than turned into null.
             EXPECT_EQ(in.stripsCount, 0);
             EXPECT_EQ(in.pillsCount, 0);
         }},
        {"fewer pills", {{"item_name", "X"}, {"strips_count", "3"}, {"pills_count", "2"}}, "A box cannot hold fewer pills than it has strips", {}},
        {"pills equal strips", {{"item_name", "X"}, {"strips_count", "3"}, {"pills_count", "3"}}, nullptr,
         [](const CreatePendingProductInput &in) { EXPECT_EQ(in.pillsCount, 3); }},
        {"sell 0", {{"item_name", "X"}, {"sell_price", "0"}}, "free", {}},
        {"sell -5", {{"item_name", "X"}, {"sell_price", "-5"}}, "free", {}},
        {"sell text", {{"item_name", "X"}, {"sell_price", "abc"}}, "free", {}},
        {"sell inf", {{"item_name", "X"}, {"sell_price", "inf"}}, "free", {}},
        {"sell overflowing", {{"item_name", "X"}, {"sell_price", "1e999"}}, "free", {}},
        {"sell nan", {{"item_name", "X"}, {"sell_price", "nan"}}, "free", {}},
        {"empty sell, unreadable cost, fractional reorder, impossible expiry",
         {{"item_name", "  Novamol  "}, {"cost_price", "abc"}, {"reorder_limit", "5.5"}, {"expiry_date", "31/02/2027"},
          {"barcode", "  "}, {"description", " "}},
         nullptr,
         [](const CreatePendingProductInput &in) {
             // This row shows which bad values are tolerated instead of stopping the save; the
             // surrounding spaces of the name are trimmed.
             EXPECT_EQ(in.name, QStringLiteral("Novamol"));
             // Leaving the price empty is allowed and gives null, unlike a typed 0, which is
             // refused.
             EXPECT_EQ(in.sellPrice, std::nullopt);
             // Unreadable cost falls back to 0, while the fractional reorder limit of 5.5 below
             // becomes null and is not rounded.
             EXPECT_EQ(in.costPrice, 0);
             EXPECT_EQ(in.reorderLimit, std::nullopt);
             // 31 February does not exist, so the date is dropped and comes out as an empty
             // string.
             EXPECT_EQ(in.expiryDate, QString());
             // Text of nothing but spaces counts as not given.
             EXPECT_EQ(in.barcode, std::nullopt);
             EXPECT_EQ(in.description, std::nullopt);
             EXPECT_EQ(in.existingProductId, std::nullopt);
             EXPECT_TRUE(in.activeIngredients.isEmpty());
             EXPECT_EQ(in.activeIngredientId, std::nullopt);
         }},
        {"readable values", {{"item_name", "N"}, {"cost_price", "2.5"}, {"sell_price", "3"}, {"reorder_limit", "6"},
                             {"expiry_date", "15/08/2027"}, {"qr_code", " Q1 "}},
         nullptr,
         [](const CreatePendingProductInput &in) {
             EXPECT_EQ(in.costPrice, 2.5);
             EXPECT_EQ(in.sellPrice, 3);
             EXPECT_EQ(in.reorderLimit, 6);
             // The field is read day first, and the input carries year-month-day: 15/08/2027
             // becomes 2027-08-15.
             EXPECT_EQ(in.expiryDate, QStringLiteral("2027-08-15"));
             EXPECT_EQ(in.qrCode, QStringLiteral("Q1"));
         }},
    };
    for (const Case &c : cases) {
        // Without the reset, values leak between rows: the 12 strips of the second row would meet
        // the 4 pills of the third and raise the "fewer pills" error instead of the missing-pair
        // one.
        h.dialog->_resetForm();
        for (const auto &[name, text] : c.fields)
            h.type(QString::fromLatin1(name), QString::fromUtf8(text));
        // Validates without submitting. A failed check gives an empty optional and leaves its text
        // in the dialog's error line.
        const std::optional<CreatePendingProductInput> input = h.dialog->_buildInput();
        if (c.error) {
            EXPECT_FALSE(input) << c.label;
            const QString expected = QString::fromUtf8(c.error) == QLatin1String("free") ? free : QString::fromUtf8(c.error);
            EXPECT_EQ(h.errorText(), expected) << c.label;
        } else {
            // Has to be an ASSERT, because the optional is dereferenced on the next line.
            ASSERT_TRUE(input) << c.label << ": " << h.errorText().toStdString();
            c.check(*input);
        }
    }
}

TEST_F(AddProductDialogTest, IngredientRowsPickersAndTheirChecks)
{
    h.open<QString>(params(), recording());
    ASSERT_EVENTUALLY(h.dialog->lookupsLoaded());
    // Given up front so that the missing name does not fail the builds further down.
    h.type("item_name", "Novamol");
    // The remove button is absent while there is a single row, and appears on both rows once a
    // second is added.
    EXPECT_EQ(h.find<QWidget>("remove_ingredient_0"), nullptr);

    // What is typed stays as typed, and a strength that is no number fails the check.
    h.pickThrough("ingredient_0", 0);
    EXPECT_EQ(h.field("ingredient_0")->text(), QStringLiteral("Paracetamol"));
    h.field("strength_0")->setFocus();
    QTest::keyClicks(h.field("strength_0"), ".");
    EXPECT_EQ(h.field("strength_0")->text(), QStringLiteral("."));
    QTest::keyClicks(h.field("strength_0"), "5.x");
    EXPECT_EQ(h.field("strength_0")->text(), QStringLiteral(".5.x"));
    EXPECT_FALSE(h.dialog->_buildInput());
    EXPECT_EQ(h.errorText(), QStringLiteral("Strength: Please enter a valid amount"));
    h.field("strength_0")->setText(".");
    EXPECT_FALSE(h.dialog->_buildInput());
    EXPECT_EQ(h.errorText(), QStringLiteral("Strength: Please enter a valid amount"));
    h.field("strength_0")->setText("500");
    EXPECT_FALSE(h.dialog->_buildInput());
    // The strength is now valid, so the check moves on to the unit that is still missing.
    EXPECT_EQ(h.errorText(), QStringLiteral("Every active ingredient needs a unit"));
    h.pickThrough("unit_0", 0);
    EXPECT_EQ(h.field("unit_0")->text(), QStringLiteral("mg"));

    // A second row with a strength and a unit but no ingredient is dropped.
    QTest::mouseClick(h.find<QPushButton>("add_ingredient_row"), Qt::LeftButton);
    ASSERT_EQ(h.dialog->ingredientRows().size(), 2);
    EXPECT_NE(h.find<QWidget>("remove_ingredient_0"), nullptr);
    EXPECT_NE(h.find<QWidget>("remove_ingredient_1"), nullptr);
    EXPECT_EQ(h.field("ingredient_0")->text(), QStringLiteral("Paracetamol")); // kept over the rebuild
    h.field("strength_1")->setText("20");
    h.pickThrough("unit_1", 0);
    std::optional<CreatePendingProductInput> input = h.dialog->_buildInput();
    ASSERT_TRUE(input);
    ASSERT_EQ(input->activeIngredients.size(), 1);
    EXPECT_EQ(input->activeIngredients.first(), (ActiveIngredientEntry{"a1", QStringLiteral("500"), QStringLiteral("u1")}));
    EXPECT_EQ(input->activeIngredientId, QStringLiteral("a1"));
    // The single id and the id list are both derived from the rows that were kept, so the dropped
    // row leaves no trace in either.
    EXPECT_EQ(input->activeIngredientIds, QStringList{"a1"});

    // Rows are numbered by position. Once row 0 is gone, the former row 1 takes its number, which
    // shows in its strength of 20 where 500 stood.
    QTest::mouseClick(h.find<QToolButton>("remove_ingredient_0"), Qt::LeftButton);
    ASSERT_EVENTUALLY(h.dialog->ingredientRows().size() == 1);
    EXPECT_EQ(h.find<QWidget>("remove_ingredient_0"), nullptr);
    EXPECT_EQ(h.field("strength_0")->text(), QStringLiteral("20"));
    // Called directly because the last row has no button to click. The request is ignored, so at
    // least one row remains.
    h.dialog->_removeIngredientRow(0);
    EXPECT_EQ(h.dialog->ingredientRows().size(), 1);
}

// Goes through an unchanged price, two confirmed changes, a declined one and an invalid one. The
// same p is used for each dialog, so each starts from the same stored product.
TEST_F(AddProductDialogTest, EditModeAsksOnlyForAChangedSellPrice)
{
    AddProductDialogParams p = params();
    p.initialInput = editedProduct();
    p.productId = QStringLiteral("p1");
    p.pendingEdit = PendingProductEdit{nlohmann::ordered_json{{"name", "Panadol Extra"}, {"mystery", 3}}};
    auto out = h.open<QString>(p, recording());
    ASSERT_EVENTUALLY(h.dialog->lookupsLoaded());
    EXPECT_EQ(h.find<QLabel>("product_dialog_title")->text(), QStringLiteral("Edit Item"));
    EXPECT_EQ(h.find<QLabel>("pending_edit_line_0")->text(), QStringLiteral("Item Name: Panadol Extra"));
    EXPECT_EQ(h.find<QLabel>("pending_edit_line_1")->text(), QStringLiteral("mystery: 3"));
    EXPECT_NE(h.find<QWidget>("read_only_notice"), nullptr);
    EXPECT_NE(h.find<QWidget>("cost_price_info"), nullptr);
    EXPECT_EQ(h.find<QPushButton>("product_dialog_save")->text(), QStringLiteral("Save Changes"));
    // The prefill and the labels of the stored ids.
    EXPECT_EQ(h.field("item_name")->text(), QStringLiteral("Panadol 500"));
    EXPECT_EQ(h.field("item_group")->text(), QStringLiteral("Vitamins(فيتامينات)"));
    EXPECT_EQ(h.field("ingredient_0")->text(), QStringLiteral("Paracetamol"));
    EXPECT_EQ(h.field("unit_0")->text(), QStringLiteral("mg"));
    EXPECT_EQ(h.field("strength_0")->text(), QStringLiteral("500"));
    EXPECT_EQ(h.field("cost_price")->text(), QStringLiteral("7.5"));
    EXPECT_EQ(h.field("expiry_date")->text(), QStringLiteral("15/08/2027"));
    EXPECT_EQ(h.find<_AlternativeBarcodesSection>("alternative_barcodes_section")->shownCodes(), QStringList{"ALT-1"});
    // Shared fields take neither focus nor taps; the cost is read-only.
    EXPECT_FALSE(h.dialog->sharedGroup()->isEnabled());
    EXPECT_EQ(h.field("item_name")->focusPolicy(), Qt::NoFocus);
    h.field("item_name")->setFocus();
    EXPECT_FALSE(h.field("item_name")->hasFocus());
    QTest::mouseClick(h.field("item_group"), Qt::LeftButton);
    // That no picker opens cannot be awaited, so the event loop runs briefly to give a wrong one
    // the chance to appear.
    QTest::qWait(20);
    EXPECT_EQ(h.inTop<LookupPickerPanel>("lookup_picker"), nullptr);
    EXPECT_TRUE(h.field("cost_price")->isReadOnly());

    // Unchanged: saved at once, with the form's own three values.
    h.type("reorder_limit", "9");
    h.type("expiry_date", "01/09/2028");
    // The harness can put text into a shared field, but the submission must still carry the stored
    // name, as the comparison below requires.
    h.type("item_name", "Ignored");
    h.dialog->_submit();
    ASSERT_EVENTUALLY(out->has_value());
    ASSERT_EQ(submitted.size(), 1);
    // Just two fields differ from the stored product, and the sell price stays 10. Everything
    // else, such as the cost and the alternative barcodes, has to come through the form unaltered.
    CreatePendingProductInput expected = editedProduct();
    expected.reorderLimit = 9;
    expected.expiryDate = QStringLiteral("2028-09-01");
    EXPECT_EQ(submitted.first(), expected);

    struct Change {
        const char *text;
        const char *after;
    };
    // Covers 10 to 12 and 10 to empty. Clearing the price also counts as a change; it is shown as
    // a dash and saved as null.
    for (const Change &c : {Change{"12", "12"}, Change{"", "—"}}) {
        submitted.clear();
        out = h.open<QString>(p, recording());
        h.type("sell_price", QString::fromUtf8(c.text));
        h.dialog->_submit();
        ASSERT_EVENTUALLY(h.inTop<ConfirmDialogBody>() != nullptr);
        const QStringList labels = h.topLabels();
        EXPECT_TRUE(labels.contains("Confirm sell-price change"));
        EXPECT_TRUE(labels.contains("Before") && labels.contains("10")) << labels.join('|').toStdString();
        EXPECT_TRUE(labels.contains("After") && labels.contains(QString::fromUtf8(c.after))) << labels.join('|').toStdString();
        // Read before the confirmation is answered, to prove that the callback has not run yet.
        EXPECT_TRUE(submitted.isEmpty());
        h.inTop<ConfirmDialogBody>()->finish(true);
        ASSERT_EVENTUALLY(out->has_value());
        ASSERT_EQ(submitted.size(), 1);
        // For the empty text c.text[0] is the terminating zero, so null is expected; for "12" it
        // is 12.
        EXPECT_EQ(submitted.first().sellPrice, c.text[0] ? std::optional<double>(12) : std::nullopt);
    }
    // A declined change saves nothing and leaves the dialog open.
    submitted.clear();
    out = h.open<QString>(p, recording());
    h.type("sell_price", "11");
    h.dialog->_submit();
    ASSERT_EVENTUALLY(h.inTop<ConfirmDialogBody>() != nullptr);
    h.inTop<ConfirmDialogBody>()->finish(false);
    ASSERT_EVENTUALLY(h.inTop<ConfirmDialogBody>() == nullptr);
    EXPECT_TRUE(submitted.isEmpty());
    // The outer optional tells whether the dialog has closed, the inner one whether it gave a
    // value. Here the outer is still empty.
    EXPECT_FALSE(out->has_value());
    EXPECT_FALSE(h.dialog->isSaving());
    // Edit mode runs the sell-price check only.
    h.type("sell_price", "0");
    // Uses the dialog that the declined change left open.
    EXPECT_FALSE(h.dialog->_buildInput());
    EXPECT_EQ(h.errorText(), QStringLiteral("Sell price is zero — this would sell for free"));
}

// The first pass lets the user bind to the existing product; the second, with bindable false, only
// informs. The flag is passed negated into CodeOwner.
TEST_F(AddProductDialogTest, DuplicateOffersBindOrOnlyInform)
{
    for (const bool bindable : {true, false}) {
        submitted.clear();
        AddProductDialogParams p = params();
        p.keepOpenAfterSave = true;
        auto out = h.open<QString>(p, [this, bindable](CreatePendingProductInput input) -> QCoro::Task<QString> {
            submitted << input;
            // A submission without an existing id fails as a duplicate; a retry that carries one
            // succeeds.
            if (!input.existingProductId)
                throw DuplicateProductCodeException(CodeOwner{"p9", "  ", "600123", !bindable});
            co_return QStringLiteral("bound");
        });
        h.type("item_name", "Novamol");
        h.type("barcode", "600123");
        h.dialog->_submit();
        ASSERT_EVENTUALLY(h.inTop<ConfirmDialogBody>() != nullptr);
        const QStringList labels = h.topLabels();
        // The owner's name is blank, so the texts put the word "product" in its place.
        EXPECT_EQ(h.errorText(), QStringLiteral("Product already exists: this barcode is registered to \"product\"."));
        // The saving state ends before the question is answered, not after.
        EXPECT_FALSE(h.dialog->isSaving());
        if (bindable) {
            EXPECT_TRUE(labels.contains(
                "Barcode 600123 is registered to \"product\". A new product cannot be created with the same barcode."))
                << labels.join('|').toStdString();
        } else {
            EXPECT_TRUE(labels.contains("Barcode 600123 is registered to “product” at another pharmacy and is still under "
                                        "review, so it has not reached this device. Change the barcode or contact support."))
                << labels.join('|').toStdString();
        }
        auto *body = h.inTop<ConfirmDialogBody>();
        QStringList buttonTexts;
        for (CustomCrudBtn *b : body->findChildren<CustomCrudBtn *>())
            buttonTexts << b->label();
        const QString confirm = bindable ? QStringLiteral("Use the existing product") : QStringLiteral("OK");
        EXPECT_TRUE(buttonTexts.contains(confirm)) << buttonTexts.join('|').toStdString();
        // Confirming submits a second time with id p9 when binding is possible. Otherwise it just
        // closes the message.
        body->finish(true);
        if (bindable) {
            ASSERT_EVENTUALLY(out->has_value()); // closes also in keep-open mode
            ASSERT_EQ(submitted.size(), 2);
            EXPECT_EQ(submitted.at(1).existingProductId, QStringLiteral("p9"));
            // The first star opens the holder, the second the outer optional, which leaves the
            // dialog's own result to compare.
            EXPECT_EQ(**out, QStringLiteral("bound"));
        } else {
            ASSERT_EVENTUALLY(h.inTop<ConfirmDialogBody>() == nullptr);
            // Leaves time for a second submission that must not come.
            QTest::qWait(20);
            EXPECT_EQ(submitted.size(), 1);
            EXPECT_FALSE(out->has_value());
            // The dialog is still open after the message, so it is closed from outside and ends
            // without a value.
            h.topLayer()->finish();
            ASSERT_EVENTUALLY(out->has_value());
            EXPECT_FALSE(out->value());
        }
    }
}

TEST_F(AddProductDialogTest, KeepOpenResetsAndFocusesTheName)
{
    AddProductDialogParams p = params();
    p.keepOpenAfterSave = true;
    p.initialBarcode = QStringLiteral("600777");
    auto out = h.open<QString>(p, recording());
    ASSERT_EVENTUALLY(h.dialog->lookupsLoaded());
    EXPECT_NE(h.find<QWidget>("confirm_barcode_hint"), nullptr);
    EXPECT_EQ(h.field("barcode")->text(), QStringLiteral("600777"));
    h.type("item_name", "Novamol");
    h.pickThrough("item_group", 1);
    QTest::mouseClick(h.find<QPushButton>("add_ingredient_row"), Qt::LeftButton);
    h.dialog->_submit();
    // The callback records the input before it returns, so the list size alone could be right
    // while the save is still running and the form not yet reset.
    ASSERT_EVENTUALLY(submitted.size() == 1 && !h.dialog->isSaving());
    EXPECT_EQ(submitted.first().categoryId, QStringLiteral("c2"));
    EXPECT_FALSE(out->has_value());
    EXPECT_EQ(h.field("item_name")->text(), QString());
    // The reset does not put the initial barcode 600777 back.
    EXPECT_EQ(h.field("barcode")->text(), QString());
    EXPECT_EQ(h.field("item_group")->text(), QString());
    EXPECT_EQ(h.dialog->selectedCategoryId(), std::nullopt);
    EXPECT_EQ(h.dialog->ingredientRows().size(), 1);
    ASSERT_EVENTUALLY(AppSnackBar::currentBar() != nullptr);
    EXPECT_EQ(AppSnackBar::currentBar()->title(), QStringLiteral("Add new item - Save"));
    ASSERT_EVENTUALLY(h.field("item_name")->hasFocus());
    // The options stay loaded.
    h.pickThrough("item_group", 0);
    EXPECT_EQ(h.field("item_group")->text(), QStringLiteral("Analgesics"));
    QTest::mouseClick(h.find<QToolButton>("product_dialog_close"), Qt::LeftButton);
    ASSERT_EVENTUALLY(out->has_value());
    // A save in keep-open mode is not handed on as the result: closing afterwards gives no value
    // although one item was saved.
    EXPECT_FALSE(out->value());
}

TEST_F(AddProductDialogTest, ScansLandInTheFieldOfTheirKind)
{
    QVariantMap next;
    // The replacement scanner returns whatever next holds when it runs, so next is set before each
    // scan.
    _AddProductDialogState::scannerOpener() = [&next](QWidget *) -> QCoro::Task<std::optional<QVariantMap>> { co_return next; };
    h.open<QString>(params(), recording());
    // Typing the same code first shows that a QR scan moves it: it ends up in the QR field and is
    // cleared from this one.
    h.type("barcode", "QR-42");
    next = {{"value", " QR-42 "}, {"format", "qrCode"}};
    h.dialog->_scanInto(h.field("barcode"));
    ASSERT_EVENTUALLY(h.field("qr_code")->text() == QStringLiteral("QR-42"));
    EXPECT_EQ(h.field("barcode")->text(), QString());

    // The scanner screen reports no format: its code lands in the barcode field.
    next = {{"value", "QR-42"}, {"format", QVariant()}};
    // The reported format decides the target, not the field the scan was started from.
    h.dialog->_scanInto(h.field("qr_code"));
    ASSERT_EVENTUALLY(h.field("barcode")->text() == QStringLiteral("QR-42"));
    EXPECT_EQ(h.field("qr_code")->text(), QString());
    // A scan that is blank after trimming changes nothing.
    next = {{"value", "  "}};
    h.dialog->_scanInto(h.field("barcode"));
    QTest::qWait(20);
    EXPECT_EQ(h.field("barcode")->text(), QStringLiteral("QR-42"));

    // The format is matched across spellings, since "qrCode" is accepted above and "QR_CODE" here.
    EXPECT_TRUE(_AddProductDialogState::_isQrScanFormat(QStringLiteral("QR_CODE")));
    EXPECT_FALSE(_AddProductDialogState::_isQrScanFormat(QStringLiteral("ean13")));
    EXPECT_FALSE(_AddProductDialogState::_isQrScanFormat(QVariant()));
}

// Time is fixed at 10 March 2026, so the range can be checked against exact dates.
TEST_F(AddProductDialogTest, CalendarOffersTodayToTenYearsOn)
{
    Clock::setNowForTesting([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 0)); });
    h.open<QString>(params(), recording());
    // A date before the first allowed day cannot be preselected, so the calendar starts on today
    // instead.
    h.type("expiry_date", "01/01/2020");
    h.dialog->_pickExpiryDate();
    ASSERT_EVENTUALLY(h.inTop<CustomCalenderWidget>() != nullptr);
    auto *calendar = h.inTop<CustomCalenderWidget>();
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 10));
    EXPECT_EQ(calendar->_firstDay(), QDate(2026, 3, 10));
    // The range ends on 1 January of the year ten years on, not on the same day: 10 March 2026
    // gives 1 January 2036.
    EXPECT_EQ(calendar->_lastDay(), QDate(2036, 1, 1));
    EXPECT_FALSE(calendar->selectDay(QDate(2026, 3, 9)));
    ASSERT_TRUE(calendar->selectDay(QDate(2026, 4, 2)));
    calendar->save();
    ASSERT_EVENTUALLY(h.field("expiry_date")->text() == QStringLiteral("02/04/2026"));

    h.dialog->_pickExpiryDate();
    ASSERT_EVENTUALLY(h.inTop<CustomCalenderWidget>() != nullptr);
    // The saved date lies within the range, so this time the field's own date is preselected.
    EXPECT_EQ(h.inTop<CustomCalenderWidget>()->selectedDate(), QDate(2026, 4, 2));
    h.inTop<CustomCalenderWidget>()->cancel();
    ASSERT_EVENTUALLY(h.inTop<CustomCalenderWidget>() == nullptr);
    EXPECT_EQ(h.field("expiry_date")->text(), QStringLiteral("02/04/2026"));
}

// One loader throws and the other three would succeed, yet no list gets options. Loading still
// counts as finished, and the form can still be saved.
TEST_F(AddProductDialogTest, AFailingLoaderLeavesEveryListEmpty)
{
    AddProductDialogParams p = params();
    p.loadActiveIngredients = []() -> QCoro::Task<QList<ProductLookupOption>> {
        throw std::runtime_error("no table");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of being delivered through the awaited task.
        co_return {};
    };
    auto out = h.open<QString>(p, recording());
    ASSERT_EVENTUALLY(h.dialog->lookupsLoaded());
    QTest::mouseClick(h.field("item_group"), Qt::LeftButton);
    QTest::mouseClick(h.field("dosage_form"), Qt::LeftButton);
    // With no options, the category and dosage form fields open no picker, while the unit and
    // ingredient fields below open one with a message.
    QTest::qWait(20);
    EXPECT_EQ(h.inTop<LookupPickerPanel>("lookup_picker"), nullptr);
    QTest::mouseClick(h.field("unit_0"), Qt::LeftButton);
    ASSERT_EVENTUALLY(h.inTop<LookupPickerPanel>("lookup_picker") != nullptr);
    EXPECT_EQ(h.inTop<LookupPickerPanel>("lookup_picker")->list()->count(), 0);
    EXPECT_EQ(h.inTop<LookupPickerPanel>("lookup_picker")->emptyLabel()->text(), QStringLiteral("No results found"));
    // The picker has to be gone before the next field is tapped, as it lies above the dialog.
    h.topLayer()->finish();
    ASSERT_EVENTUALLY(h.inTop<LookupPickerPanel>("lookup_picker") == nullptr);
    QTest::mouseClick(h.field("ingredient_0"), Qt::LeftButton);
    ASSERT_EVENTUALLY(h.inTop<LookupPickerPanel>("lookup_picker") != nullptr);
    EXPECT_EQ(h.inTop<LookupPickerPanel>("lookup_picker")->emptyLabel()->text(), QStringLiteral("No active ingredients"));
    h.topLayer()->finish();
    ASSERT_EVENTUALLY(h.inTop<LookupPickerPanel>("lookup_picker") == nullptr);
    h.type("item_name", "Plain");
    QTest::mouseClick(h.find<QPushButton>("product_dialog_save"), Qt::LeftButton);
    ASSERT_EVENTUALLY(out->has_value());
    EXPECT_EQ(submitted.first().categoryId, std::nullopt);
    EXPECT_EQ(submitted.first().dosageFormId, std::nullopt);
}

TEST_F(AddProductDialogTest, AnOtherErrorShowsItsTextAndATapOutsideGivesNothing)
{
    auto out = h.open<QString>(params(), [](CreatePendingProductInput) -> QCoro::Task<QString> {
        throw std::runtime_error("disk full");
        co_return QString();
    });
    h.type("item_name", "Novamol");
    QTest::mouseClick(h.find<QPushButton>("product_dialog_save"), Qt::LeftButton);
    ASSERT_EVENTUALLY(h.errorText() == QStringLiteral("disk full"));
    EXPECT_FALSE(h.dialog->isSaving());
    // A failed save keeps what was typed, so the user can try again.
    EXPECT_EQ(h.field("item_name")->text(), QStringLiteral("Novamol"));
    // The point near the corner of the layer lies outside the dialog body, so the tap dismisses
    // the dialog.
    QTest::mouseClick(h.topLayer(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EVENTUALLY(out->has_value());
    EXPECT_FALSE(out->value());
}
