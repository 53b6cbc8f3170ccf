// The manual-invoice list, form and seals card through their widgets, over a scripted REST client.
#include "manual_invoices_fixture.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "core/utils/detach.h"
#include "support/snack_record.h"
#include "support/await_task.h"
#include "support/eventually.h"
#include "support/page_stack_window.h"
#include "views/manual_invoices/screens/manual_invoice_form_screen.h"
#include "views/manual_invoices/screens/manual_invoices_screen.h"
#include "views/manual_invoices/widgets/manual_invoice_preview.h"
#include "views/manual_invoices/widgets/manual_invoice_session.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

namespace {

// Builds one page of the list answer. Ids join prefix, page and index, as in "i1-0", so a test can
// tell which answer an invoice came from; numbers are page × 100 + index. Each invoice has one
// named item, so it can be exported.
Json pageBody(int current, int last, int count, const QString &prefix = "i")
{
    Json data = Json::array();
    for (int i = 0; i < count; ++i)
        data.push_back(Json{{"id", (prefix + QString::number(current) + "-" + QString::number(i)).toStdString()},
                            {"invoice_number", std::to_string(current * 100 + i)},
                            {"customer_name", "C"},
                            {"items", Json::array({Json{{"name", "A"}, {"quantity", 1}, {"price", 2}}})}});
    return Json{{"data", data}, {"meta", {{"current_page", current}, {"last_page", last}, {"next_number", "77"}}}};
}

// A seals service that counts its cache reads.
class CountingSeals : public PharmacySealsService {
public:
    CountingSeals(ApiConsumer &api, QString base) : PharmacySealsService(api, [base] { return base; }) {}
    // Counts the read and then passes it on, so the card and the export still get the real cache
    // contents.
    PharmacySeals cached(QString organizationId) override
    {
        ++cacheReads;
        return PharmacySealsService::cached(organizationId);
    }
    int cacheReads = 0;
};

// Product search answers scripted per call, each after a delay.
class ScriptedSearch : public ManualInvoicesService {
public:
    using ManualInvoicesService::ManualInvoicesService;
    struct Answer {
        QList<ManualInvoiceItemOption> options;
        int delayMs = 0;
    };
    std::deque<Answer> answers;
    QStringList queries;
    // The query is recorded and its answer taken before the delay. A test can thus see that a
    // search has started while its answer is still on the way, and overlapping searches each keep
    // their own answer. With nothing scripted the result is an empty list at once.
    QCoro::Task<QList<ManualInvoiceItemOption>> searchItems(QString, QString query) override
    {
        queries << query;
        Answer a = answers.empty() ? Answer{} : answers.front();
        if (!answers.empty())
            answers.pop_front();
        if (a.delayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(a.delayMs));
        co_return a.options;
    }
};

class ManualInvoiceScreensTest : public TempHomeTest {
protected:
    QWidget window;
    ScriptedApi api;
    ScriptedApi sealsApi;
    // Built from api, which must therefore be declared before it.
    ScriptedSearch service{api};
    std::unique_ptr<CountingSeals> seals;

    void SetUp() override
    {
        ModalLayer::slideDurationMs() = 0;
        // Short bar times keep the cases quick.
        AppSnackBar::setTiming({50, 1, 60});
        activeLanguageObs().set(AppLanguage::English);
        showPageStackWindow(window);
        seals = std::make_unique<CountingSeals>(sealsApi, home.appData());
        // The seals card asks the server once when it opens: no seals.
        sealsApi.answers.push_back({Json::parse(R"({"data": {"stamp": null, "signature": null}})")});
        // The name has spaces around it on purpose: the form's header text must come out trimmed,
        // as "Kavelo Pharmacy" above "0599".
        manualInvoicesRoleReader() = [] {
            Roles role;
            role.type = "manager";
            Organization org;
            org.id = "org-1";
            org.name = " Kavelo Pharmacy ";
            org.phoneNum = "0599";
            role.organization = org;
            return std::optional<Roles>(role);
        };
    }
    void TearDown() override
    {
        // The role reader, the bar timing and the language outlive the fixture. Left as they are,
        // they would give the next test a manager of org-1.
        manualInvoicesRoleReader() = [] { return std::optional<Roles>(); };
        AppSnackBar::setTiming({});
        activeLanguageObs().set(AppLanguage::Arabic);
    }
    QString snack() { return AppSnackBar::currentBar() ? AppSnackBar::currentBar()->title() : QString(); }
    // Every bar shown during the case: a bar of the short display time set above comes and goes within
    // tens of milliseconds, which a wait on a busy machine can miss between two looks.
    SnackRecord snacks;
    // Opens the list with a search pause of 30 ms, set before the screen is shown so that the
    // first typing already uses it.
    ManualInvoicesScreen *listScreen(bool manager = true)
    {
        ManualInvoicesScreen::Inputs inputs;
        inputs.service = &service;
        inputs.sealsService = seals.get();
        inputs.organizationId = "org-1";
        inputs.isManager = manager;
        auto *screen = new ManualInvoicesScreen(inputs);
        screen->queryDelayMs = 30;
        AppNavigator::push("ManualInvoicesScreen", screen);
        return screen;
    }
    // Opens the form for a new invoice, or for the one given. "42" is the number proposed for a
    // new invoice, and the search pause is cut to 20 ms.
    ManualInvoiceFormScreen *form(std::optional<ManualInvoice> invoice = std::nullopt)
    {
        auto *screen = new ManualInvoiceFormScreen("org-1", invoice, service, *seals, "42");
        screen->searchDelayMs = 20;
        AppNavigator::push("ManualInvoiceFormScreen", screen);
        return screen;
    }
    // Sends real key events, one for each character, so the pause after typing is tested as a user
    // would cause it.
    static void type(QWidget *field, const QString &text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    // The dialog is opened by a running coroutine and may take a moment, so it is awaited. Waiting
    // for it to vanish as well keeps the next call from answering the old dialog.
    static void confirmDialog(QWidget &window, bool yes)
    {
        ConfirmDialogBody *dialog = nullptr;
        ASSERT_EVENTUALLY((dialog = window.findChild<ConfirmDialogBody *>()) != nullptr);
        dialog->finish(yes);
        ASSERT_EVENTUALLY(window.findChild<ConfirmDialogBody *>() == nullptr);
    }
};

} // namespace

TEST_F(ManualInvoiceScreensTest, ANonManagerSeesTheMessageAndSendsNothing)
{
    listScreen(false);
    auto *only = window.findChild<QLabel *>("mi-manager-only");
    ASSERT_TRUE(only);
    EXPECT_EQ(only->text(), "Only the pharmacy manager can create manual invoices");
    // Gives a request that starts a little later the time to show up in api.calls.
    QTest::qWait(50);
    EXPECT_TRUE(api.calls.isEmpty());
}

TEST_F(ManualInvoiceScreensTest, PagesLoadOneAfterAnotherAndAResetOvertakesANextPage)
{
    api.answers.push_back({pageBody(1, 3, 2)});
    ManualInvoicesScreen *screen = listScreen();
    ASSERT_EVENTUALLY(screen->invoices().size() == 2 && !screen->loading());
    EXPECT_EQ(screen->currentPage(), 1);
    EXPECT_TRUE(screen->hasMore());
    EXPECT_EQ(screen->nextNumber(), "77");
    // Each round scripts its answer before the click and looks the button up afresh. The pages are
    // appended, so three pages of two give six invoices, and the last page turns "more" off.
    for (int page = 2; page <= 3; ++page) {
        api.answers.push_back({pageBody(page, 3, 2)});
        QPushButton *more = nullptr;
        ASSERT_EVENTUALLY((more = window.findChild<QPushButton *>("mi-load-more")) != nullptr);
        more->click();
        ASSERT_EVENTUALLY(screen->currentPage() == page && !screen->loading());
    }
    EXPECT_EQ(screen->invoices().size(), 6);
    EXPECT_FALSE(screen->hasMore());
    EXPECT_EQ(api.calls.last().data.dump(), R"({"page":3})");

    // A slow next page, then a reset that answers first: the next page's answer is dropped.
    api.answers.push_back({pageBody(1, 3, 2, "new"), std::nullopt, false, 0});
    // The slow answer goes to the front of the queue because the next page is requested first and
    // takes it; the reset then takes the quick one. The prefixes "late" and "new" tell them apart.
    ScriptedApi::Answer slow{pageBody(2, 3, 2, "late")};
    slow.delayMs = 200;
    api.answers.push_front(slow);
    // Force a next page although "more" is off, as a second "Show more" press would.
    startDetached(screen->_load(false), screen);
    // Must start after the next-page load and while that is still waiting, or the two answers
    // would not overtake each other.
    startDetached(screen->_reload(), screen);
    ASSERT_EVENTUALLY(!screen->loading() && screen->invoices().size() == 2);
    // Longer than the 200 ms delay, so the late answer has arrived by now. If it were used, the
    // list would hold "late" invoices.
    QTest::qWait(300);
    ASSERT_EQ(screen->invoices().size(), 2);
    EXPECT_TRUE(screen->invoices().first().id.startsWith("new"));
}

TEST_F(ManualInvoiceScreensTest, TheQueryWaitsForThePauseAndDeleteAsksFirst)
{
    api.answers.push_back({pageBody(1, 1, 2)});
    ManualInvoicesScreen *screen = listScreen();
    ASSERT_EVENTUALLY(screen->invoices().size() == 2);
    api.answers.push_back({pageBody(1, 1, 1)});
    type(window.findChild<QLineEdit *>("mi-list-search"), "  ali");
    // Five typed characters add a single request to the one of the opening. The query is trimmed
    // to "ali" and the search begins again at page 1.
    ASSERT_EVENTUALLY(api.calls.size() == 2 && !screen->loading());
    EXPECT_EQ(api.calls.last().data.dump(), R"({"page":1,"q":"ali"})");
    ASSERT_EVENTUALLY(screen->invoices().size() == 1);

    // Cancelling sends nothing; confirming removes the invoice without a reload.
    const ManualInvoice target = screen->invoices().first();
    // Started detached because the task stops at its dialog, which the next step has to answer.
    startDetached(screen->_delete(target), screen);
    confirmDialog(window, false);
    QTest::qWait(30);
    EXPECT_EQ(api.calls.size(), 2);
    startDetached(screen->_delete(target), screen);
    confirmDialog(window, true);
    ASSERT_EVENTUALLY(screen->invoices().isEmpty());
    EXPECT_EQ(api.calls.last().method, "DELETE");
    // The first load, the search and the deletion make three requests; a reload would be a fourth.
    EXPECT_EQ(api.calls.size(), 3);
    ASSERT_EVENTUALLY(snacks.takeContaining("|Invoice deleted|"));
}

TEST_F(ManualInvoiceScreensTest, ExportReadsTheSealCacheOnlyForAnInvoiceThatPrintsASeal)
{
    api.answers.push_back({pageBody(1, 1, 1)});
    ManualInvoicesScreen *screen = listScreen();
    ASSERT_EVENTUALLY(screen->invoices().size() == 1);
    QStringList handed;
    // Stands in for the real delivery and notes the print flag, whether the bytes are a PDF, the
    // file name and whether page images came along. Its failure without a text leads to the
    // general message about a missing viewer.
    screen->handOut = [&handed](bool print, QByteArray pdf, QString name, QList<QByteArray> pages) -> QCoro::Task<ExportResult> {
        handed << QString("%1 %2 %3 %4").arg(print).arg(pdf.startsWith("%PDF")).arg(name).arg(!pages.isEmpty());
        co_return ExportResult::failed(std::nullopt);
    };
    // A copy, so setting showStamp further down does not touch the invoice held by the screen.
    ManualInvoice invoice = screen->invoices().first();
    startDetached(screen->_export(invoice, false), screen);
    ASSERT_EVENTUALLY(handed.size() == 1);
    // Read in order: not printing, a valid PDF, the name made of number 100 and customer C, and no
    // page images. The printing call below differs in its first and last figure, since it does get
    // images.
    EXPECT_EQ(handed.first(), "0 1 manual_invoice_100_C 0");
    // No seal is switched on for this invoice, so the cache is left alone. With showStamp set the
    // second export reads it exactly once.
    EXPECT_EQ(seals->cacheReads, 0);
    ASSERT_EVENTUALLY(snacks.takeContaining("|Export failed: no viewer available|"));
    invoice.showStamp = true;
    startDetached(screen->_export(invoice, true), screen);
    ASSERT_EVENTUALLY(handed.size() == 2);
    EXPECT_EQ(handed.last(), "1 1 manual_invoice_100_C 1");
    EXPECT_EQ(seals->cacheReads, 1);
}

TEST_F(ManualInvoiceScreensTest, ANewInvoiceOpensFilledAndItsSecondSaveUpdatesIt)
{
    ManualInvoiceFormScreen *screen = form();
    EXPECT_EQ(window.findChild<QLabel *>("mi-title")->text(), "New manual invoice");
    // Taken from the organization of the role set up in the fixture, with the name trimmed and the
    // phone number on a line of its own.
    EXPECT_EQ(window.findChild<QPlainTextEdit *>("mi-header")->toPlainText(), "Kavelo Pharmacy\n0599");
    EXPECT_EQ(window.findChild<QLineEdit *>("mi-number")->text(), "42");
    EXPECT_EQ(window.findChild<QLineEdit *>("mi-title-field")->text(), "Sales invoice");
    EXPECT_EQ(screen->_current().invoiceDate, QDate::currentDate());

    // Nothing printable: a warning and no request.
    window.findChild<QPushButton *>("mi-save")->click();
    ASSERT_EVENTUALLY(snacks.takeContaining("|Add at least one item|"));
    EXPECT_TRUE(api.calls.isEmpty());

    screen->_addLine(ManualInvoiceLine{std::nullopt, "Panadol", 2, 12.5});
    // The delay of 100 ms holds the save open long enough for the second click to fall into it.
    api.answers.push_back({Json::parse(R"({"data": {"id": "n-1", "invoice_number": "42"}})"), std::nullopt, false, 100});
    auto *save = window.findChild<QPushButton *>("mi-save");
    save->click();
    // The button is switched off at once, before the answer comes, which is what makes the second
    // click harmless.
    EXPECT_FALSE(save->isEnabled());
    save->click(); // refused while the first runs
    ASSERT_EVENTUALLY(!screen->saving());
    EXPECT_EQ(api.calls.size(), 1);
    EXPECT_EQ(api.calls.last().method, "POST");
    // The answer brought the id n-1, so the form now edits that invoice. Its next save is a PUT to
    // that id and not a second POST that would create a duplicate.
    EXPECT_EQ(window.findChild<QLabel *>("mi-title")->text(), "Edit manual invoice");
    ASSERT_EVENTUALLY(snacks.takeContaining("|Invoice saved|"));

    api.answers.push_back({Json::parse(R"({"data": {"id": "n-1"}})")});
    save->click();
    ASSERT_EVENTUALLY(api.calls.size() == 2 && !screen->saving());
    EXPECT_EQ(api.calls.last().method, "PUT");
    EXPECT_EQ(api.calls.last().path, "v1/organizations/org-1/manual-invoices/n-1");

    // A refusal keeps everything typed.
    api.answers.push_back({Json::object(), Json::parse(R"({"reason": "invalid_invoice", "message": "bad price"})")});
    save->click();
    ASSERT_EVENTUALLY(snacks.takeContaining("|Check the invoice: bad price|"));
    // The line is still there after the refusal, so the user can correct the price and save again.
    EXPECT_EQ(screen->lineCount(), 1);
}

TEST_F(ManualInvoiceScreensTest, AnEditedInvoiceFillsItsFieldsAndDeliveryFailuresAreShown)
{
    ManualInvoice invoice;
    invoice.id = "e-1";
    invoice.organizationId = "org-1";
    invoice.title = "Mine";
    invoice.discount = 12.5;
    invoice.lines = {{std::nullopt, "A", 3, 10}};
    ManualInvoiceFormScreen *screen = form(invoice);
    EXPECT_EQ(window.findChild<QLabel *>("mi-title")->text(), "Edit manual invoice");
    EXPECT_EQ(window.findChild<QLineEdit *>("mi-discount")->text(), "12.5");
    // 3 × 10 − 12.5 = 17.50.
    EXPECT_EQ(window.findChild<QLabel *>("mi-total")->text(), "Final Invoice Amount: 17.50");
    // The invoice came without a date, and the form fills in today's.
    EXPECT_EQ(screen->_current().invoiceDate, QDate::currentDate());

    screen->handOut = [](bool, QByteArray, QString, QList<QByteArray>) -> QCoro::Task<ExportResult> {
        co_return ExportResult::failed(QStringLiteral("disk full"));
    };
    api.answers.push_back({Json::parse(R"({"data": {"id": "e-1", "items": [{"name": "A", "quantity": 3, "price": 10}]}})")});
    // This button saves first and exports afterwards, so the PUT has gone out even though the
    // delivery fails.
    window.findChild<QPushButton *>("mi-save-pdf")->click();
    ASSERT_EVENTUALLY(snacks.takeContaining("|Export failed: disk full|"));
    EXPECT_EQ(api.calls.last().method, "PUT");

    // A discount of zero leaves the field empty instead of showing 0, and 10.0 appears without
    // decimals.
    for (const auto &[discount, shown] : {std::pair{0.0, ""}, std::pair{10.0, "10"}}) {
        ManualInvoice other = invoice;
        other.discount = discount;
        form(other);
        auto fields = window.findChildren<QLineEdit *>("mi-discount");
        // The earlier forms are still in the window, so the field of the newest one is the last in
        // the list.
        EXPECT_EQ(fields.last()->text(), shown);
    }
}

TEST_F(ManualInvoiceScreensTest, TheItemSearchAddsLinesAndDropsASlowAnswer)
{
    ManualInvoiceFormScreen *screen = form();
    auto *search = window.findChild<QLineEdit *>("mi-search");
    QList<ManualInvoiceItemOption> many;
    for (int i = 0; i < 12; ++i)
        many << ManualInvoiceItemOption{QString("p%1").arg(i), QString("Pana %1").arg(i), 1.5 + i};
    service.answers.push_back({many});
    type(search, "pan");
    ASSERT_EVENTUALLY(screen->searchResults().size() == 12);
    EXPECT_EQ(service.queries, QStringList{"pan"}); // one search after the pause
    // The screen keeps all twelve results, but its list shows no more than eight.
    EXPECT_EQ(window.findChild<QListWidget *>("mi-search-results")->count(), 8);
    // Enter takes the first result, here p0 at 1.5, and empties the search field.
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_EQ(screen->lineCount(), 1);
    EXPECT_EQ(screen->_current().lines.first().productId, QStringLiteral("p0"));
    EXPECT_DOUBLE_EQ(screen->_current().lines.first().price, 1.5);
    EXPECT_TRUE(search->text().isEmpty());

    // Enter with no results adds the text as typed; blank text adds nothing.
    type(search, "  Hand typed ");
    // Enter comes before the pause is over, so there are no results to choose from. The text is
    // trimmed and becomes a line without a product, with quantity 1.
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_EQ(screen->lineCount(), 2);
    EXPECT_EQ(screen->_current().lines.last().name, "Hand typed");
    EXPECT_DOUBLE_EQ(screen->_current().lines.last().quantity, 1);
    type(search, "   ");
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(screen->lineCount(), 2);

    // A slow answer arriving after a line was added is dropped.
    search->clear();
    service.answers.push_back({many, 300});
    type(search, "slow");
    // The second query is "slow": neither the hand-typed name nor the spaces led to a search.
    ASSERT_EVENTUALLY(service.queries.size() == 2);
    // Adds the typed text as the third line while its search is still running, which makes that
    // search's answer out of date.
    window.findChild<QPushButton *>("mi-add-typed")->click();
    EXPECT_EQ(screen->lineCount(), 3);
    // Outlasts the 300 ms of the answer, which would fill the results again if it were used.
    QTest::qWait(400);
    EXPECT_TRUE(screen->searchResults().isEmpty());
}

TEST_F(ManualInvoiceScreensTest, LinesKeepTheirTextWhenAMiddleOneGoesAndTotalsFollow)
{
    ManualInvoiceFormScreen *screen = form();
    screen->_addLine({std::nullopt, "One", 1, 1});
    screen->_addLine({std::nullopt, "Two", 1, 2});
    screen->_addLine({std::nullopt, "Three", 1, 3});
    auto quantities = window.findChildren<QLineEdit *>("mi-line-quantity");
    ASSERT_EQ(quantities.size(), 3);
    // A comma works as the decimal sign. The change sits in the last line so that removing the one
    // before it shows whether the text moves with its line.
    quantities[2]->setText("1,5");
    // Indexes count from 0, so this removes "Two". What remains is 1 × 1 + 1.5 × 3 = 5.50.
    screen->_removeLine(1);
    const ManualInvoice invoice = screen->_current();
    ASSERT_EQ(invoice.lines.size(), 2);
    EXPECT_EQ(invoice.lines[1].name, "Three");
    EXPECT_DOUBLE_EQ(invoice.lines[1].quantity, 1.5);
    EXPECT_EQ(window.findChild<QLabel *>("mi-total")->text(), "Final Invoice Amount: 5.50");
    auto *discount = window.findChild<QLineEdit *>("mi-discount");
    discount->setText("9");
    // A discount of 9 exceeds the 5.50, and the final amount stops at zero instead of going
    // negative.
    EXPECT_EQ(window.findChild<QLabel *>("mi-total")->text(), "Final Invoice Amount: 0.00");
    // isVisibleTo asks whether the label would show if the screen did, whatever the state of the
    // window.
    EXPECT_TRUE(window.findChild<QLabel *>("mi-subtotal")->isVisibleTo(screen));

    // A comma is read as the decimal sign and not as a thousands separator, so "1,234.5" has two
    // of them and gives 0. Arabic digits and surrounding spaces are accepted; text that is no
    // number, or none at all, also gives 0.
    const QList<QPair<QString, double>> numbers{{"2,5", 2.5},  {QString::fromUtf8("١٢"), 12}, {"1,234.5", 0},
                                                {" 7 ", 7},    {"abc", 0},                   {"", 0}};
    for (const auto &[text, value] : numbers)
        EXPECT_DOUBLE_EQ(parseNumber(text), value) << text.toStdString();
    EXPECT_EQ(_LineEditor::_plain(3), "3");
    EXPECT_EQ(_LineEditor::_plain(2.5), "2.5");
}

TEST_F(ManualInvoiceScreensTest, SeveralQuickChangesRebuildThePreviewOnce)
{
    ManualInvoiceFormScreen *screen = form();
    ManualInvoicePreview *preview = screen->preview();
    // Opening the form already builds the preview once, so the changes below are counted from 1.
    ASSERT_EVENTUALLY(preview->buildCount() == 1 && !preview->building());
    auto *customer = window.findChild<QLineEdit *>("mi-customer");
    // The changes come 100 ms apart, less than the pause before a rebuild, so each one starts the
    // wait again and none has been built when the loop ends.
    for (const char *name : {"A", "Al", "Ali"}) {
        customer->setText(name);
        QTest::qWait(100);
    }
    EXPECT_EQ(preview->buildCount(), 1);
    ASSERT_EVENTUALLY(preview->buildCount() == 2 && !preview->building());
    // Long enough for another rebuild to show itself, if one had been left waiting.
    QTest::qWait(700);
    EXPECT_EQ(preview->buildCount(), 2);
    EXPECT_GE(preview->pageCount(), 1);
    customer->setText("Ali"); // nothing changed in the payload
    QTest::qWait(700);
    EXPECT_EQ(preview->buildCount(), 2);
}

TEST_F(ManualInvoiceScreensTest, TheSealsCardReconcilesOnlyWithTheServerAndChecksTheSize)
{
    // A stamp in the cache, none on the server: the cached one shows, the server's answer unticks.
    seals->_store("org-1", PharmacySeals{PharmacySeal{QByteArray("cached stamp")}, std::nullopt});
    // The stamp switch is on from the start, so the test can see which of the two answers turns it
    // off.
    ManualInvoice invoice;
    invoice.id = "e-1";
    invoice.showStamp = true;
    invoice.lines = {{std::nullopt, "A", 1, 1}};
    // Drops the immediate answer queued by SetUp. The delayed one leaves 200 ms in which the card
    // shows the cached stamp alone.
    sealsApi.answers.clear();
    ScriptedApi::Answer answer{Json::parse(R"({"data": {"stamp": null, "signature": null}})")};
    answer.delayMs = 200;
    sealsApi.answers.push_back(answer);
    ManualInvoiceFormScreen *screen = form(invoice);
    PharmacySealsCard *card = screen->sealsCard();
    // loaded() turns true after the cache read, before the server has answered.
    ASSERT_EVENTUALLY(card->loaded());
    auto *attach = window.findChild<QCheckBox *>("seal-attach-stamp");
    EXPECT_TRUE(attach->isChecked()); // the cache read changes no switch
    EXPECT_TRUE(card->seals().stamp.has_value());
    // The server reports no stamp. The card then unticks its box and passes the change to the
    // form, so a later save does not ask for a stamp that is gone.
    ASSERT_EVENTUALLY(!screen->_current().showStamp);
    EXPECT_FALSE(attach->isChecked());
    EXPECT_FALSE(attach->isEnabled()); // no stamp: it cannot be ticked
    EXPECT_EQ(window.findChild<QLabel *>("seal-preview-stamp")->text(), "Not uploaded yet");

    // Upload: exactly 2 MB goes, one byte more is refused without a request.
    const QString exact = QDir(home.path()).filePath("exact.png"), over = QDir(home.path()).filePath("over.png");
    // The limit itself is still allowed, so the two files lie one byte apart on either side of the
    // check.
    for (const auto &[path, size] : {std::pair{exact, PharmacySealsCard::kMaxUploadBytes},
                                     std::pair{over, PharmacySealsCard::kMaxUploadBytes + 1}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
    }
    QString picked = over;
    // The card was built with the gallery picker; a second card in profile mode takes a scripted one.
    PharmacySealsCard::Inputs inputs;
    inputs.organizationId = "org-1";
    inputs.service = seals.get();
    inputs.printStamp = false;
    bool stampSwitch = false;
    inputs.onPrintStampChanged = [&stampSwitch](bool v) { stampSwitch = v; };
    // The picker reads `picked` by reference when it is called, so changing the variable switches
    // the file for the next upload.
    inputs.pickImage = [&picked](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return picked; };
    // The second card asks the server when it opens, just as the first did, and needs its own
    // answer.
    sealsApi.answers.push_back({Json::parse(R"({"data": {"stamp": null, "signature": null}})")});
    auto *second = new PharmacySealsCard(inputs, &window);
    ASSERT_EVENTUALLY(second->loaded());
    // The earlier requests are in the list already, so the uploads are measured as a difference
    // from this count.
    const int before = int(sealsApi.calls.size());
    awaitTask(second->_upload(SealKind::stamp));
    // The oversized file was refused before anything was sent.
    EXPECT_EQ(int(sealsApi.calls.size()), before);
    ASSERT_EVENTUALLY(snacks.takeContaining("|The image is larger than 2 MB|"));
    picked = exact;
    sealsApi.answers.push_back({Json{{"data", {{"stamp", {{"data", QByteArray("png").toBase64().toStdString()}}}}}}});
    awaitTask(second->_upload(SealKind::stamp));
    EXPECT_EQ(int(sealsApi.calls.size()), before + 1);
    EXPECT_EQ(sealsApi.calls.last().files.value("image").fileName, "exact.png");
    // A successful upload also switches printing of the stamp on, reported through
    // onPrintStampChanged.
    EXPECT_TRUE(stampSwitch);
    ASSERT_EVENTUALLY(snacks.takeContaining("|Image saved|"));

    // Removal offline: the message, nothing changes.
    sealsApi.answers.push_back({Json::object(), Json(nullptr)});
    // Not awaited here, because the removal waits for its dialog and the next line has to confirm
    // it.
    startDetached(second->_remove(SealKind::stamp), second);
    confirmDialog(window, true);
    ASSERT_EVENTUALLY(snacks.takeContaining("|You need an internet connection for this|"));
    // The stamp leaves the card only when the server has agreed, so after a failed removal both
    // the image and the switch stay.
    EXPECT_TRUE(second->seals().stamp.has_value());
    EXPECT_TRUE(stampSwitch);
}

TEST_F(ManualInvoiceScreensTest, ThePreviewStandsBesideTheFormFrom1100Wide)
{
    ManualInvoiceFormScreen *screen = form();
    auto *panel = window.findChild<QWidget *>("mi-preview-panel");
    ASSERT_TRUE(panel);
    // The width crosses the limit in both directions, because the panel has to move back into the
    // column as well as out of it.
    for (const auto &[width, beside] : {std::pair{1099, false}, std::pair{1100, true}, std::pair{1099, false}}) {
        window.resize(width, 720);
        // Lets the resize reach the form before the panel is measured.
        QCoreApplication::processEvents();
        // Beside the form it is no longer inside the scrolling column.
        EXPECT_EQ(panel->width() == 520, beside) << width;
        // The panel is moved to another parent, not just placed differently: below 1100 it belongs
        // to the scroll area's content, and from 1100 on it stands outside with a width of 520.
        EXPECT_EQ(screen->findChild<QScrollArea *>()->widget()->isAncestorOf(panel), !beside) << width;
    }
}
