/*
 * Checks the smaller pieces around the product dialog. The plain tests compare text functions with
 * tables of expected results, while the fixture tests put real widgets over a shown window and
 * find them by object name in the topmost modal layer. Dialogs that answer later run as coroutines
 * that write into a shared holder, and the test polls that holder or the widgets until the outcome
 * appears. Language, environment values, messenger and snack bar timing are shared by the whole
 * process, so tests set what they depend on and put it back afterwards.
 */
#include "core/config/env_config.h"
#include "core/forms/app_text_form_field.h"
#include "core/localization/app_language.h"
#include "core/platform/platform_channels.h"
#include "core/platform/url_launcher.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/modal_layer.h"
#include "models/products/product_lookup_option.h"
#include "support/eventually.h"
#include "views/categories/widgets/pending_review_sheet.h"
#include "views/products/widgets/product_dialog_parts.h"
#include "views/products/widgets/product_lookup_pickers.h"

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives a test a shown window to parent widgets and modal layers to. Process-wide settings changed
// by a test body are put back in TearDown, because the next test runs in the same process.
class DialogPiecesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The call returns a reference, so this assignment changes the setting itself and layers
        // open without a slide to wait for.
        ModalLayer::slideDurationMs() = 0;
        AppSnackBar::setTiming({50, 0, 60});
        window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        window->show();
        // A fatal failure in SetUp keeps the test body from running, so the bodies can rely on an
        // exposed window for their mouse clicks.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The window goes first and takes its child widgets with it, so none of them is alive when
        // the language and messenger change below.
        window.reset();
        activeLanguageObs().set(AppLanguage::Arabic);
        // The link test registers a messenger that is a local of its body. Clearing the pointer
        // keeps later code from reaching a destroyed object.
        PlatformChannels::setMessenger(nullptr);
        EnvConfig::resetForTests();
        QTest::qWait(100); // the snack bar guard runs out
    }

    // Searches the topmost layer only, at any depth, by type and object name. It gives null when
    // there is no layer or no match, so it can be polled while a dialog is still opening. Fetch
    // again after a layer closes, since the old pointer belongs to that layer.
    template <typename W>
    W *top(const char *name)
    {
        ModalLayer *layer = ModalLayer::topmost(window.get());
        return layer ? layer->findChild<W *>(QString::fromLatin1(name)) : nullptr;
    }

    // Parent of the widgets the tests create with new, and so the owner that deletes them.
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST(ProductLookupOptionTest, DisplayLabelsAndFromMap)
{
    struct Case {
        const char *name;
        const char *label;
    };
    // A name may hold a small dictionary with en and ar entries. Two different values give
    // "Tablet(قرص)", two equal ones collapse to "Syrup", and a lone one stands by itself. A blank
    // en value gives way to the later "Cream". Text that cannot be read this way, such as a single
    // brace or the upper-case key EN, is shown as it stands.
    const Case cases[] = {
        {"  Tablet ", "Tablet"},
        {"{'en': 'Tablet', 'ar': 'قرص'}", "Tablet(قرص)"},
        {"{\"en\": \"Syrup\", \"ar\": \"Syrup\"}", "Syrup"},
        {"{'ar':'شراب'}", "شراب"},
        {"{'en': '  ', \"en\": \"Cream\"}", "Cream"},
        {"{", "{"},
        {"{'EN': 'x'}", "{'EN': 'x'}"},
        {"", ""},
    };
    for (const Case &c : cases) {
        const ProductLookupOption option(QStringLiteral("id"), QString::fromUtf8(c.name));
        EXPECT_EQ(option.displayLabel(), QString::fromUtf8(c.label)) << c.name;
    }
    // A numeric id of 7 becomes the text "7", and a null name becomes an empty string. QString
    // compares null and empty as equal, so these checks accept either.
    const ProductLookupOption fromRow = ProductLookupOption::fromMap({{"id", 7}, {"name", QVariant()}});
    EXPECT_EQ(fromRow.id, QStringLiteral("7"));
    EXPECT_EQ(fromRow.name, QString());
    EXPECT_EQ(ProductLookupOption::fromMap({}).id, QString());
}

TEST(PackagingSummaryTest, HintTable)
{
    activeLanguageObs().set(AppLanguage::English);
    struct Case {
        const char *strips, *pills;
        const char *text; // null: nothing shown
        // Alpha in the top byte, then red, green and blue, as QColor::fromRgba reads it. The
        // leading FF makes the colour opaque.
        quint32 color;
    };
    // The ratio is pills divided by strips: 10 / 4 gives 2.5, 10 / 2 gives 5 with no decimals, and
    // 10 / 3 is cut to 3.3. Fewer pills than strips, as in 3 against 5, is an error. One filled
    // side alone asks for the other, and a single space counts as unfilled. Two zeros, or a text
    // that is no number beside an empty one, give no hint.
    const Case cases[] = {
        {"4", "10", "Box: 4 strip(s) · 10 pill(s) (2.5 per strip)", 0xFF0277BF},
        {"2", "10", "Box: 2 strip(s) · 10 pill(s) (5 per strip)", 0xFF0277BF},
        {"3", "10", "Box: 3 strip(s) · 10 pill(s) (3.3 per strip)", 0xFF0277BF},
        {"5", "3", "A box cannot hold fewer pills than it has strips", 0xFFF75555},
        {"5", "", "Fill both strips and pills, or leave both empty", 0xFFF4A261},
        {" ", "7", "Fill both strips and pills, or leave both empty", 0xFFF4A261},
        {"0", "0", nullptr, 0},
        {"x", "", nullptr, 0},
    };
    for (const Case &c : cases) {
        const auto hint = _PackagingSummary::hintFor(QString::fromUtf8(c.strips), QString::fromUtf8(c.pills));
        // An expected null means the optional must be empty, so the row ends here before the hint
        // is dereferenced.
        if (!c.text) {
            EXPECT_FALSE(hint) << c.strips << "/" << c.pills;
            continue;
        }
        ASSERT_TRUE(hint) << c.strips << "/" << c.pills;
        EXPECT_EQ(hint->text, QString::fromUtf8(c.text));
        EXPECT_EQ(hint->color, QColor::fromRgba(c.color));
    }
    activeLanguageObs().set(AppLanguage::Turkish); // no Turkish form: Arabic
    EXPECT_EQ(_PackagingSummary::hintFor("5", "")->text, QStringLiteral("املأ عدد الشرائط والحبوب معًا أو اتركهما فارغين"));
    // A plain TEST has no TearDown of its own, so the language is put back by hand.
    activeLanguageObs().set(AppLanguage::Arabic);
}

// Three outcomes under Turkish: a field with a Turkish form uses it, a known field without one
// falls back to Arabic, and an unknown key such as sell_price comes back unchanged.
TEST(CatalogFieldLabelTest, KnownUnknownAndTurkishFallback)
{
    activeLanguageObs().set(AppLanguage::Turkish);
    EXPECT_EQ(catalogFieldLabel("name"), QStringLiteral("Ürün Adı"));
    EXPECT_EQ(catalogFieldLabel("dosage_form_id"), QStringLiteral("شكل الجرعة"));
    EXPECT_EQ(catalogFieldLabel("sell_price"), QStringLiteral("sell_price"));
    activeLanguageObs().set(AppLanguage::English);
    EXPECT_EQ(catalogFieldLabel("alternative_barcodes"), QStringLiteral("Add alternative barcode"));
    // The last language checked is also the one the other tests restore, so no separate reset
    // follows.
    activeLanguageObs().set(AppLanguage::Arabic);
    EXPECT_EQ(catalogFieldLabel("qr_code"), QStringLiteral("رمز QR"));
}

TEST_F(DialogPiecesTest, PendingReviewSheetEmptyAndFilled)
{
    activeLanguageObs().set(AppLanguage::English);
    // With nothing recorded, the sheet still shows its title, the product name and the note, and
    // puts the empty text where the rows would be.
    PendingReviewSheet::show(window.get(), {}, QStringLiteral("Panadol 500"));
    ASSERT_EVENTUALLY(top<QLabel>("pending_review_empty") != nullptr);
    EXPECT_EQ(top<QLabel>("pending_review_title")->text(), QStringLiteral("You have an edit under review on this product"));
    EXPECT_EQ(top<QLabel>("pending_review_name")->text(), QStringLiteral("Panadol 500"));
    EXPECT_EQ(top<QLabel>("pending_review_empty")->text(), QStringLiteral("No details recorded for this request"));
    EXPECT_NE(top<QLabel>("pending_review_note_text"), nullptr);
    ModalLayer::topmost(window.get())->finish();
    // Waiting for the layer to go matters, because top() would otherwise still search the first
    // sheet after the second one is requested.
    ASSERT_EVENTUALLY(ModalLayer::topmost(window.get()) == nullptr);

    // ordered_json keeps insertion order, and the row numbers below depend on it. A plain json
    // object sorts its keys, which would put cost_price in row 0 instead of the strips count.
    PendingReviewSheet::show(window.get(),
                             PendingProductEdit{nlohmann::ordered_json{{"product_strips_count", 10}, {"cost_price", 2.5}, {"name", "Panadol Extra"}}},
                             QStringLiteral("Panadol"));
    ASSERT_EVENTUALLY(top<QLabel>("pending_review_label_0") != nullptr);
    EXPECT_EQ(top<QLabel>("pending_review_empty"), nullptr);
    EXPECT_EQ(top<QLabel>("pending_review_label_0")->text(), QStringLiteral("Strips Count"));
    EXPECT_EQ(top<QLabel>("pending_review_value_0")->text(), QStringLiteral("10"));
    // A key with no label of its own appears as the raw key, and its value 2.5 is printed without
    // padding.
    EXPECT_EQ(top<QLabel>("pending_review_label_1")->text(), QStringLiteral("cost_price"));
    EXPECT_EQ(top<QLabel>("pending_review_value_1")->text(), QStringLiteral("2.5"));
    EXPECT_EQ(top<QLabel>("pending_review_value_2")->text(), QStringLiteral("Panadol Extra"));
    ModalLayer::topmost(window.get())->finish();
}

TEST_F(DialogPiecesTest, ActionBarDoesNothingWhileBusy)
{
    int cancels = 0, saves = 0;
    // The last flag starts the bar busy, and the window passed as parent owns it. The callbacks
    // only count, so a click that gets through shows up as a number.
    auto *bar = new _DialogActions("Cancel", "Save", [&] { ++cancels; }, [&] { ++saves; }, true, window.get());
    bar->show();
    QTest::mouseClick(bar->cancelButton(), Qt::LeftButton);
    QTest::mouseClick(bar->saveButton(), Qt::LeftButton);
    EXPECT_EQ(cancels + saves, 0);
    EXPECT_TRUE(bar->saveButton()->text().isEmpty());
    // isVisibleTo asks whether the spinner would show if the button did, so the answer does not
    // hang on the state of the window.
    EXPECT_TRUE(bar->saveButton()->spinner()->isVisibleTo(bar->saveButton()));
    // Leaving the busy state must bring back both the clicks and the caption, which was blank
    // while the spinner was shown.
    bar->setBusy(false);
    QTest::mouseClick(bar->saveButton(), Qt::LeftButton);
    QTest::mouseClick(bar->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(bar->saveButton()->text(), QStringLiteral("Save"));
}

TEST_F(DialogPiecesTest, SupportLinkOnlyOpensWebAddressesAndReportsFailures)
{
    activeLanguageObs().set(AppLanguage::English);
    QTemporaryDir dir;
    const QString env = dir.filePath(".env");
    // Each call replaces the file and forgets the loaded values before reading it again, so
    // nothing from the previous configuration remains. The file is closed first so that its
    // buffered text is on disk when it is loaded.
    auto writeEnv = [&](const QByteArray &text) {
        QFile f(env);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        EnvConfig::resetForTests();
        EnvConfig::loadFile(env);
    };
    // The plus sign and the spaces are dropped from the number before it is joined to the base
    // address.
    writeEnv("WHATSAPP_BASE_URL=https://wa.me/\nSUPPORT_WHATSAPP_NUMBER=+970 599 000 100\n");
    ASSERT_TRUE(UrlLauncher::supportChatUrl());
    EXPECT_EQ(UrlLauncher::supportChatUrl()->toString(), QStringLiteral("https://wa.me/970599000100"));

    engine::BinaryMessenger messenger;
    PlatformChannels::setMessenger(&messenger);
    engine::MethodChannel launcher(&messenger, QStringLiteral("kavelo/url_launcher"));
    QStringList calls;
    bool canLaunch = false;
    // Plays the host side of the channel. It logs the method and address, answers canLaunch from
    // the flag above and answers true to anything else. The flag is captured by reference, so the
    // test can change the answer without a new handler.
    launcher.setMethodCallHandler([&](const engine::MethodCall &call, engine::MethodResult result) {
        calls << call.method + QLatin1Char(' ') + call.arguments.toMap().value("url").toString();
        result.success(call.method == QLatin1String("canLaunch") ? canLaunch : true);
    });

    auto *notice = new _SharedCatalogReadOnlyNotice(window.get());
    notice->show();
    auto *support = notice->findChild<QPushButton *>("read_only_support");
    ASSERT_NE(support, nullptr);
    QTest::mouseClick(support, Qt::LeftButton);
    ASSERT_EVENTUALLY(AppSnackBar::currentBar() != nullptr);
    EXPECT_EQ(AppSnackBar::currentBar()->title(), QStringLiteral("Could not open the link"));
    // After a refused canLaunch there is exactly one call: launch is not tried, and the user gets
    // the message instead.
    EXPECT_EQ(calls, QStringList{QStringLiteral("canLaunch https://wa.me/970599000100")});
    EXPECT_TRUE(notice->isVisible());
    // The bar must be gone before the later check for a bar, which could otherwise be satisfied by
    // this one.
    ASSERT_EVENTUALLY(!AppSnackBar::isShowing());

    canLaunch = true;
    calls.clear();
    QTest::mouseClick(support, Qt::LeftButton);
    // An accepted address takes two calls, canLaunch first and launch second.
    ASSERT_EVENTUALLY(calls.size() == 2);
    EXPECT_EQ(calls.at(1), QStringLiteral("launch https://wa.me/970599000100"));

    // A configured address that is no web link never reaches the host.
    writeEnv("WHATSAPP_BASE_URL=file:///etc/\nSUPPORT_WHATSAPP_NUMBER=970599000100\n");
    // Two ways to have no chat address: a base that is no web link, and an empty number.
    EXPECT_FALSE(UrlLauncher::supportChatUrl());
    writeEnv("WHATSAPP_BASE_URL=https://wa.me/\nSUPPORT_WHATSAPP_NUMBER=\n");
    EXPECT_FALSE(UrlLauncher::supportChatUrl());
    ASSERT_EVENTUALLY(!AppSnackBar::isShowing());
    calls.clear();
    // The notice was built while the configuration was valid, so this click also shows that the
    // address is looked up at click time. The user still gets a bar, but the host sees no call.
    QTest::mouseClick(support, Qt::LeftButton);
    ASSERT_EVENTUALLY(AppSnackBar::currentBar() != nullptr);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(DialogPiecesTest, IngredientPickerCreateRowAndFiltering)
{
    activeLanguageObs().set(AppLanguage::English);
    // The third option has a name in two languages, so its label is "Caffeine(كافيين)". A search
    // below uses that label.
    QList<ProductLookupOption> options{{"i1", "Paracetamol"}, {"i2", "Ibuprofen"}, {"i3", "{'en': 'Caffeine', 'ar': 'كافيين'}"}};
    QList<ProductLookupOption> created;
    QStringList createCalls;
    auto result = std::make_shared<std::optional<ProductLookupOption>>();
    LookupPickerArgs args;
    args.title = "Select active ingredients";
    args.emptyText = "No active ingredients";
    // Stands in for the service. It records the term it was asked to create and answers with an
    // option whose id is already in the list.
    args.onCreate = [&](QWidget *, QString term) -> QCoro::Task<std::optional<ProductLookupOption>> {
        createCalls << term;
        co_return ProductLookupOption("i1", "Paracetamol"); // an existing name in another case
    };
    args.onCreated = [&](const ProductLookupOption &o) { created << o; };
    // The closure is a temporary that dies right after the call, while the coroutine may still be
    // suspended. Everything it needs is therefore a parameter, copied into its frame, and the
    // shared pointer keeps the result holder alive for both sides.
    [](QWidget *w, QList<ProductLookupOption> o, LookupPickerArgs a, auto out) -> QCoro::Task<void> {
        *out = co_await openLookupPicker(w, o, a);
    }(window.get(), options, args, result);
    ASSERT_EVENTUALLY(top<LookupPickerPanel>("lookup_picker") != nullptr);
    auto *panel = top<LookupPickerPanel>("lookup_picker");
    EXPECT_EQ(panel->list()->count(), 3);
    EXPECT_FALSE(panel->createRowShown());

    // Blanks alone count as no search: the full list stays and nothing is offered for creation.
    panel->searchField()->setText("   ");
    EXPECT_EQ(panel->shown().size(), 3);
    EXPECT_FALSE(panel->createRowShown());
    // A partial match keeps its option and adds the create row after it, so with one option shown
    // the create row is item 1.
    panel->searchField()->setText("para");
    EXPECT_EQ(panel->shown().size(), 1);
    EXPECT_TRUE(panel->createRowShown());
    EXPECT_EQ(panel->list()->item(1)->text(), QStringLiteral("Add \"para\" as a new active ingredient"));
    // A whole name that matches in any case hides the create row, which prevents a duplicate. The
    // same goes for a typed two-language label.
    panel->searchField()->setText("PARACETAMOL");
    EXPECT_EQ(panel->shown().size(), 1);
    EXPECT_FALSE(panel->createRowShown());
    panel->searchField()->setText("caffeine(كافيين)");
    EXPECT_FALSE(panel->createRowShown());
    panel->searchField()->setText("zzz");
    EXPECT_EQ(panel->shown().size(), 0);
    EXPECT_TRUE(panel->createRowShown());

    // The term changes from an existing name to a new one just before the choice. Nothing matches
    // the new term, so the create row moves up to index 0.
    panel->searchField()->setText("PARACETAMOL ");
    panel->searchField()->setText("paracetamol x");
    panel->choose(0); // the create row
    ASSERT_EVENTUALLY(result->has_value());
    // One call with the latest term shows that the create row does not use an earlier search.
    EXPECT_EQ(createCalls, QStringList{"paracetamol x"});
    EXPECT_EQ((*result)->id, QStringLiteral("i1"));
    // onCreated is told once, even though the returned id was already among the options.
    ASSERT_EQ(created.size(), 1);
}

TEST_F(DialogPiecesTest, LookupSheetShowsNoResultsOnAnEmptyList)
{
    activeLanguageObs().set(AppLanguage::English);
    LookupPickerArgs args;
    args.title = "Unit";
    args.emptyText = "No results found";
    auto result = std::make_shared<std::optional<ProductLookupOption>>();
    // An empty option list still opens the panel, with emptyText in place of rows.
    [](QWidget *w, LookupPickerArgs a, auto out) -> QCoro::Task<void> {
        *out = co_await openLookupPicker(w, {}, a);
    }(window.get(), args, result);
    ASSERT_EVENTUALLY(top<LookupPickerPanel>("lookup_picker") != nullptr);
    auto *panel = top<LookupPickerPanel>("lookup_picker");
    EXPECT_EQ(panel->emptyLabel()->text(), QStringLiteral("No results found"));
    EXPECT_FALSE(panel->createRowShown());
    // Closing the layer without a choice ends the picker with no option.
    ModalLayer::topmost(window.get())->finish();
    ASSERT_EVENTUALLY(ModalLayer::topmost(window.get()) == nullptr);
    EXPECT_FALSE(result->has_value());
}

TEST_F(DialogPiecesTest, CreateIngredientDialog)
{
    activeLanguageObs().set(AppLanguage::English);
    QStringList names;
    // What the creation answers, empty meaning failure. The callback reads it by reference, so the
    // test can turn failure into success while the dialog stays open.
    std::optional<ProductLookupOption> answer;
    auto create = [&](QString name) -> QCoro::Task<std::optional<ProductLookupOption>> {
        names << name;
        co_return answer;
    };
    // The outer optional tells whether the dialog has closed, the inner one whether it returned an
    // ingredient. A cancelled dialog is a filled outer with an empty inner.
    auto result = std::make_shared<std::optional<std::optional<ProductLookupOption>>>();
    // The holder is emptied first, or the wait after a second opening would be met by the first
    // result.
    auto open = [&](bool edit) {
        result->reset();
        [](QWidget *w, bool e, auto c, auto out) -> QCoro::Task<void> {
            *out = co_await showCreateActiveIngredientDialog(w, QStringLiteral("Zinc"), e, c);
        }(window.get(), edit, create, result);
    };

    open(true);
    ASSERT_EVENTUALLY(top<QPushButton>("create_ingredient_confirm") != nullptr);
    EXPECT_EQ(top<QPushButton>("create_ingredient_confirm")->text(), QStringLiteral("Send for review"));
    auto *field = top<CustomShapeTextField>("create_ingredient_name");
    EXPECT_EQ(field->field()->text(), QStringLiteral("Zinc"));
    // A blank name is refused at once: the error is set within the click and the create callback
    // is not called.
    field->field()->setText("  ");
    QTest::mouseClick(top<QPushButton>("create_ingredient_confirm"), Qt::LeftButton);
    EXPECT_EQ(top<QLabel>("create_ingredient_error")->text(), QStringLiteral("Name is required"));
    EXPECT_TRUE(names.isEmpty());

    // The name is trimmed before it is passed on, and the empty answer then leads to the general
    // error.
    field->field()->setText(" Zinc oxide ");
    QTest::mouseClick(top<QPushButton>("create_ingredient_confirm"), Qt::LeftButton);
    ASSERT_EVENTUALLY(names.size() == 1);
    EXPECT_EQ(names.first(), QStringLiteral("Zinc oxide"));
    ASSERT_EVENTUALLY(top<QLabel>("create_ingredient_error")->text() == QStringLiteral("Something went wrong"));
    EXPECT_FALSE(result->has_value()); // still open
    // The button has to be usable again after a failure, since the next click retries in the same
    // dialog.
    EXPECT_TRUE(top<QPushButton>("create_ingredient_confirm")->isEnabled());

    answer = ProductLookupOption("z1", "Zinc oxide");
    QTest::mouseClick(top<QPushButton>("create_ingredient_confirm"), Qt::LeftButton);
    ASSERT_EVENTUALLY(result->has_value());
    ASSERT_TRUE(result->value());
    EXPECT_EQ(result->value()->id, QStringLiteral("z1"));

    open(false);
    ASSERT_EVENTUALLY(top<QPushButton>("create_ingredient_confirm") != nullptr);
    EXPECT_EQ(top<QPushButton>("create_ingredient_confirm")->text(), QStringLiteral("Save"));
    // Cancelling fills the outer optional and leaves the inner one empty.
    QTest::mouseClick(top<QPushButton>("create_ingredient_cancel"), Qt::LeftButton);
    ASSERT_EVENTUALLY(result->has_value());
    EXPECT_FALSE(result->value());
}
