#include "manual_invoices_fixture.h"

#include "models/manual_invoices/manual_invoice_model.h"
#include "services/manual_invoices/manual_invoices_service.h"
#include "support/await_task.h"

namespace {

// Json::parse throws on malformed text, so a typo in a test's literal fails the test instead of
// yielding an empty invoice. The fallback organization applies when the JSON names none.
ManualInvoice invoiceOf(const char *json)
{
    return ManualInvoice::fromJson(Json::parse(json), QStringLiteral("org-fallback"));
}

} // namespace

TEST(ManualInvoiceModelTest, TheLenientReadersTakeEveryCommonForm)
{
    // Non-zero numbers count as true, but among texts only "1" and "true" in any letter case are
    // accepted here, so "yes" stays false. A missing or null flag is false as well.
    const QList<QPair<const char *, bool>> truths{
        {R"({"show_stamp": true})", true},   {R"({"show_stamp": 1})", true},     {R"({"show_stamp": "1"})", true},
        {R"({"show_stamp": "TRUE"})", true}, {R"({"show_stamp": 2.5})", true},   {R"({"show_stamp": "yes"})", false},
        {R"({"show_stamp": 0})", false},     {R"({"show_stamp": "0"})", false},  {R"({})", false},
        {R"({"show_stamp": null})", false},  {R"({"show_stamp": false})", false},
    };
    for (const auto &[json, expected] : truths)
        EXPECT_EQ(invoiceOf(json).showStamp, expected) << json;

    // Numeric text is trimmed before it is read. Whatever cannot be read becomes 0 instead of an
    // error, and a boolean is not taken as 1.
    const QList<QPair<const char *, double>> numbers{
        {R"({"discount": 12.5})", 12.5}, {R"({"discount": "12.5"})", 12.5}, {R"({"discount": " 7 "})", 7},
        {R"({"discount": "abc"})", 0},   {R"({"discount": null})", 0},      {R"({})", 0},
        {R"({"discount": true})", 0},
    };
    for (const auto &[json, expected] : numbers)
        EXPECT_DOUBLE_EQ(invoiceOf(json).discount, expected) << json;

    // Numeric ids and invoice numbers are turned into text, since the model holds both as strings,
    // and a null title becomes an empty string.
    const ManualInvoice texts = invoiceOf(R"({"id": 42, "invoice_number": 7, "title": null, "customer_name": "Ali"})");
    EXPECT_EQ(texts.id, "42");
    EXPECT_EQ(texts.invoiceNumber, "7");
    EXPECT_EQ(texts.title, "");
    EXPECT_EQ(texts.customerName, "Ali");
    EXPECT_EQ(texts.organizationId, "org-fallback");
    EXPECT_EQ(invoiceOf(R"({"organization_id": "o-9"})").organizationId, "o-9");

    // The time part is dropped and surrounding blanks are allowed. Text in another date order,
    // such as 5/3/2025, gives no date instead of a guess between day and month.
    const QList<QPair<const char *, std::optional<QDate>>> dates{
        {R"({"invoice_date": "2025-03-05"})", QDate(2025, 3, 5)},
        {R"({"invoice_date": " 2025-03-05T10:11:12Z "})", QDate(2025, 3, 5)},
        {R"({"invoice_date": "2025-03-05T10:11:12.000"})", QDate(2025, 3, 5)},
        {R"({"invoice_date": "  "})", std::nullopt},
        {R"({"invoice_date": "5/3/2025"})", std::nullopt},
        {R"({"invoice_date": null})", std::nullopt},
    };
    for (const auto &[json, expected] : dates)
        EXPECT_EQ(invoiceOf(json).invoiceDate, expected) << json;
}

TEST(ManualInvoiceModelTest, ParseLinesReadsAListOrItsJsonText)
{
    // The entries 3 and "x" are not objects and are skipped, so the line named B ends up at index
    // 1. A blank product_id becomes nullopt, while " p-1 " is trimmed.
    const Json mixed = Json::parse(R"([{"name": "A", "quantity": "2", "price": 1.5, "product_id": "  "}, 3, "x",
                                       {"name": "B", "product_id": " p-1 "}])");
    const QList<ManualInvoiceLine> lines = ManualInvoice::parseLines(mixed);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].productId, std::nullopt);
    EXPECT_DOUBLE_EQ(lines[0].quantity, 2);
    EXPECT_DOUBLE_EQ(lines[0].price, 1.5);
    EXPECT_EQ(lines[1].productId, QStringLiteral("p-1"));
    // Wrapping the dumped text in Json makes one JSON string, not a list, so parseLines has to
    // decode it a second time.
    EXPECT_EQ(ManualInvoice::parseLines(Json(mixed.dump())).size(), 2);
    // Text that decodes to a lone object yields no lines either: the object is not treated as a
    // list of one.
    for (const Json &none : {Json("   "), Json("[not json"), Json(R"({"name": "A"})"), Json(5), Json(nullptr)})
        EXPECT_TRUE(ManualInvoice::parseLines(none).isEmpty()) << none.dump();
}

TEST(ManualInvoiceModelTest, ThePayloadKeepsTheServersKeyOrderAndSendsOnlyPrintableLines)
{
    ManualInvoice invoice;
    invoice.id = "i-1";
    invoice.invoiceNumber = "  A 7 ";
    invoice.title = " T ";
    invoice.customerName = " Ali ";
    // The second line has a product id and a price, yet its blank name alone keeps it out of the
    // payload.
    invoice.lines = {{std::nullopt, QStringLiteral(" Panadol "), 2, 1.25}, {QStringLiteral("p"), QStringLiteral("   "), 1, 9}};
    invoice.discount = 0.5;
    invoice.showSignature = true;
    const Json payload = invoice.toPayload();
    // Json is nlohmann::ordered_json, which keeps insertion order; the default nlohmann::json
    // sorts its keys and would break both this check and the text comparison below. The invoice id
    // is not among the keys, because an update carries it in the request path.
    QStringList keys;
    for (auto it = payload.begin(); it != payload.end(); ++it)
        keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys, (QStringList{"invoice_number", "invoice_date", "title", "header_text", "customer_name", "items",
                                 "discount", "notes", "footer_text", "show_stamp", "show_signature"}));
    // Header texts are trimmed, as "  A 7 " becomes "A 7", but a line's name is sent with its
    // blanks. An unset date is sent as null instead of being left out.
    EXPECT_EQ(payload.dump(),
              R"({"invoice_number":"A 7","invoice_date":null,"title":"T","header_text":"","customer_name":"Ali",)"
              R"("items":[{"product_id":null,"name":" Panadol ","quantity":2.0,"price":1.25}],"discount":0.5,)"
              R"("notes":"","footer_text":"","show_stamp":false,"show_signature":true})");
    invoice.invoiceDate = QDate(2025, 3, 5);
    EXPECT_EQ(invoice.toPayload()["invoice_date"], "2025-03-05");
    // A year below 1000 is padded to four digits, which keeps the text in yyyy-MM-dd form.
    invoice.invoiceDate = QDate(999, 1, 2);
    EXPECT_EQ(invoice.invoiceDateText(), QStringLiteral("0999-01-02"));
}

TEST(ManualInvoiceModelTest, AmountsAreRoundedToCentsAndTheTotalNeverFallsBelowZero)
{
    struct Case {
        QList<ManualInvoiceLine> lines;
        double discount;
        double subTotal, total;
    };
    // In the third case 3 × 10 gives 30, the blank line's 500 is ignored, and the discount of 5
    // leaves 25. In the fourth, 20 less 50 would be -30, so the total stops at 0 while the
    // sub-total stays 20.
    const QList<Case> cases{
        {{{std::nullopt, "a", 0.5, 0.25}}, 0, 0.13, 0.13},                                   // 0.125 rounds up
        {{{std::nullopt, "a", 1, 0.005}, {std::nullopt, "b", 1, 0.005}}, 0, 0.02, 0.02},    // cents first, then the sum
        {{{std::nullopt, "a", 3, 10}, {std::nullopt, " ", 5, 100}}, 5, 30, 25},             // blank names count nothing
        {{{std::nullopt, "a", 2, 10}}, 50, 20, 0},                                          // discount above the sub-total
        {{}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        ManualInvoice invoice;
        invoice.lines = c.lines;
        invoice.discount = c.discount;
        EXPECT_DOUBLE_EQ(invoice.subTotal(), c.subTotal);
        EXPECT_DOUBLE_EQ(invoice.total(), c.total);
    }
    // Halves round away from zero: -0.125 becomes -0.13, not -0.12. A single line may be negative,
    // as the floor at zero belongs to the total.
    EXPECT_DOUBLE_EQ((ManualInvoiceLine{std::nullopt, "x", -0.5, 0.25}).amount(), -0.13);
}

TEST(ManualInvoicesServiceTest, ParsePageWithAndWithoutMeta)
{
    // The stray 7 in the data is skipped instead of spoiling the page. The page number is accepted
    // as text, the next number is turned into text, and an invoice's own organization wins over
    // the one passed in.
    const auto page = ManualInvoicesService::parsePage(
        Json::parse(R"({"data": [{"id": "a"}, 7, {"id": "b", "organization_id": "o2"}],
                        "meta": {"current_page": "3", "last_page": 4, "next_number": 13}})"),
        QStringLiteral("o1"));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->invoices.size(), 2);
    EXPECT_EQ(page->invoices[0].organizationId, "o1");
    EXPECT_EQ(page->invoices[1].organizationId, "o2");
    EXPECT_EQ(page->currentPage, 3);
    EXPECT_EQ(page->lastPage, 4);
    EXPECT_EQ(page->nextNumber, "13");

    // An unreadable current_page and the missing last_page both fall back to 1, and the next
    // number to "1".
    const auto bare = ManualInvoicesService::parsePage(Json::parse(R"({"data": [], "meta": {"current_page": "x"}})"), "o");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->currentPage, 1);
    EXPECT_EQ(bare->lastPage, 1);
    EXPECT_EQ(bare->nextNumber, "1");
    // A meta that is not an object is treated like a missing one, so the page is still usable.
    const auto noMeta = ManualInvoicesService::parsePage(Json::parse(R"({"data": [], "meta": [1]})"), "o");
    ASSERT_TRUE(noMeta);
    EXPECT_EQ(noMeta->nextNumber, "1");
    // A data list is the one thing a page cannot do without: an object in its place, a missing
    // key, or a body that is no object gives no page at all.
    for (const char *bad : {R"({"data": {}})", R"([])", R"({"meta": {}})", R"("x")"})
        EXPECT_FALSE(ManualInvoicesService::parsePage(Json::parse(bad), "o")) << bad;
}

TEST(ManualInvoicesServiceTest, FailureOfEveryKindOfBody)
{
    using R = ManualInvoiceFailureReason;
    // An absent body means that no answer came, hence offline. A body that is not a JSON object,
    // such as an HTML error page, means serverUnavailable. An object with a missing or unfamiliar
    // reason becomes unknown but keeps its message.
    const QList<std::tuple<std::optional<Json>, R, std::optional<QString>>> cases{
        {std::nullopt, R::offline, std::nullopt},
        {Json("<html>404</html>"), R::serverUnavailable, std::nullopt},
        {Json::array(), R::serverUnavailable, std::nullopt},
        {Json::parse(R"({"reason": "not_found", "message": "gone"})"), R::notFound, QStringLiteral("gone")},
        {Json::parse(R"({"reason": "not_manager", "message": "no"})"), R::notManager, QStringLiteral("no")},
        {Json::parse(R"({"reason": "invalid_invoice", "message": "bad"})"), R::invalid, QStringLiteral("bad")},
        {Json::parse(R"({"reason": "other"})"), R::unknown, std::nullopt},
        {Json::parse(R"({"message": "plain"})"), R::unknown, QStringLiteral("plain")},
    };
    for (const auto &[body, reason, message] : cases) {
        const ManualInvoiceFailure failure = ManualInvoicesService::failureOf(body);
        EXPECT_EQ(failure.reason, reason) << (body ? body->dump() : "none");
        EXPECT_EQ(failure.message, message);
    }
    EXPECT_EQ(toString(R::offline), "ManualInvoiceFailureReason.offline");
}

TEST(ManualInvoicesServiceTest, RequestsTheirPathsAndMapsEveryOutcome)
{
    ScriptedApi api;
    ManualInvoicesService service(api);
    api.answers.push_back({Json::parse(R"({"data": [], "meta": {"last_page": 2}})")});
    // The slash in the organization id must be escaped as %2F, or it would split the path into an
    // extra segment. A blank search text is left out of the query instead of being sent as an
    // empty q.
    ASSERT_TRUE(awaitTask(service.list("o/1", 2, "   ")).isRight());
    EXPECT_EQ(api.calls.last().path, "v1/organizations/o%2F1/manual-invoices");
    EXPECT_EQ(api.calls.last().data.dump(), R"({"page":2})");
    api.answers.push_back({Json::parse(R"({"data": []})")});
    awaitTask(service.list("o1", 1, "  ali "));
    EXPECT_EQ(api.calls.last().data.dump(), R"({"page":1,"q":"ali"})");

    // The id decides the request: without one, save posts to the collection; once it is set below,
    // the same call becomes a PUT to that invoice's own path.
    ManualInvoice invoice;
    invoice.organizationId = "o1";
    invoice.lines = {{std::nullopt, "A", 1, 2}};
    api.answers.push_back({Json::parse(R"({"data": {"id": "new-1", "invoice_number": "9"}})")});
    const auto created = awaitTask(service.save(invoice));
    ASSERT_TRUE(created.isRight());
    EXPECT_EQ(api.calls.last().method, "POST");
    EXPECT_EQ(api.calls.last().path, "v1/organizations/o1/manual-invoices");
    EXPECT_EQ(created.value().id, "new-1");
    // The scripted answer names no organization, so this value was carried over from the invoice
    // that was saved.
    EXPECT_EQ(created.value().organizationId, "o1");
    invoice.id = "new-1";
    api.answers.push_back({Json::parse(R"({"data": {"id": "new-1"}})")});
    ASSERT_TRUE(awaitTask(service.save(invoice)).isRight());
    EXPECT_EQ(api.calls.last().method, "PUT");
    EXPECT_EQ(api.calls.last().path, "v1/organizations/o1/manual-invoices/new-1");

    // An unexpected shape, a refusal, no answer and a plain error.
    api.answers.push_back({Json::parse(R"({"data": []})")});
    // The request itself succeeded, but data is a list where one invoice is expected, so the
    // result is unknown without a message.
    EXPECT_EQ(awaitTask(service.save(invoice)).failure(), (ManualInvoiceFailure{ManualInvoiceFailureReason::unknown, {}}));
    // The second member makes the client throw ServerException with that body, and the empty
    // object before it is never returned.
    api.answers.push_back({Json::object(), Json::parse(R"({"reason": "not_found", "message": "gone"})")});
    EXPECT_EQ(awaitTask(service.delete_("o1", "x")).failure().reason, ManualInvoiceFailureReason::notFound);
    EXPECT_EQ(api.calls.last().method, "DELETE");
    // A JSON null still fills the optional, so the client throws and the service reports offline.
    // With std::nullopt here the call would succeed with an empty object.
    api.answers.push_back({Json::object(), Json(nullptr)});
    EXPECT_EQ(awaitTask(service.list("o1", 1, "")).failure().reason, ManualInvoiceFailureReason::offline);
    // The flag is set by name so that serverError stays empty; the client checks serverError first
    // and would throw that instead.
    ScriptedApi::Answer broken;
    broken.plainError = true;
    api.answers.push_back(broken);
    EXPECT_EQ(awaitTask(service.list("o1", 1, "")).failure(),
              (ManualInvoiceFailure{ManualInvoiceFailureReason::unknown, QStringLiteral("socket exploded")}));
}

TEST_F(ManualInvoicesStandinTest, TheManagerListsSearchesCreatesUpdatesAndDeletes)
{
    signIn(kDemoManager);
    // A failed ASSERT inside signIn returns only from signIn, so the test has to stop itself here
    // before using a client that is not signed in.
    ASSERT_FALSE(HasFatalFailure());
    ManualInvoicesService service(*api);
    // The seed holds 12 invoices, shown as a page of 10 and a page of 2. Number 12 comes first and
    // the next free number is 13.
    const auto first = awaitTask(service.list(demoOrganizationId, 1, ""));
    ASSERT_TRUE(first.isRight()) << (first.isLeft() ? first.failure().message.value_or("").toStdString() : "");
    EXPECT_EQ(first.value().invoices.size(), 10);
    EXPECT_EQ(first.value().lastPage, 2);
    EXPECT_EQ(first.value().nextNumber, "13");
    EXPECT_EQ(first.value().invoices.first().invoiceNumber, "12");
    const auto second = awaitTask(service.list(demoOrganizationId, 2, ""));
    ASSERT_TRUE(second.isRight());
    EXPECT_EQ(second.value().invoices.size(), 2);
    EXPECT_EQ(second.value().currentPage, 2);

    // The padded, lower-case text still finds "Ali Hassan", so blanks around it are trimmed and
    // case is ignored.
    const auto found = awaitTask(service.list(demoOrganizationId, 1, " ali hassan "));
    ASSERT_TRUE(found.isRight());
    ASSERT_EQ(found.value().invoices.size(), 1);
    EXPECT_EQ(found.value().invoices.first().customerName, "Ali Hassan");

    ManualInvoice invoice;
    invoice.organizationId = demoOrganizationId;
    invoice.invoiceNumber = "13";
    invoice.invoiceDate = QDate(2026, 2, 1);
    invoice.customerName = "New customer";
    // The blank line is dropped from the payload, so one line comes back. The total is 2 × 12.5 =
    // 25 less the discount of 5, which is 20.
    invoice.lines = {{std::nullopt, "Panadol", 2, 12.5}, {std::nullopt, "  ", 1, 1}};
    invoice.discount = 5;
    invoice.showStamp = true;
    const auto created = awaitTask(service.save(invoice));
    ASSERT_TRUE(created.isRight());
    EXPECT_FALSE(created.value().id.isEmpty());
    EXPECT_EQ(created.value().lines.size(), 1);
    EXPECT_EQ(created.value().invoiceDate, QDate(2026, 2, 1));
    EXPECT_TRUE(created.value().showStamp);
    EXPECT_DOUBLE_EQ(created.value().total(), 20);

    // Copying the created invoice keeps the id given by the server, which is what turns this save
    // into an update.
    ManualInvoice edited = created.value();
    edited.customerName = "Renamed";
    const auto updated = awaitTask(service.save(edited));
    ASSERT_TRUE(updated.isRight());
    EXPECT_EQ(updated.value().id, created.value().id);
    EXPECT_EQ(updated.value().customerName, "Renamed");
    // Saving number 13 moved the next number to 14, and the update after it did not use up another
    // one.
    EXPECT_EQ(awaitTask(service.list(demoOrganizationId, 1, "")).value().nextNumber, "14");

    // With its single line blank, the payload carries an empty item list, and the save is refused
    // as invalid with a message.
    ManualInvoice empty = edited;
    empty.lines = {{std::nullopt, " ", 1, 1}};
    const auto refused = awaitTask(service.save(empty));
    ASSERT_TRUE(refused.isLeft());
    EXPECT_EQ(refused.failure().reason, ManualInvoiceFailureReason::invalid);
    EXPECT_TRUE(refused.failure().message.has_value());

    ASSERT_TRUE(awaitTask(service.delete_(demoOrganizationId, created.value().id)).isRight());
    // Deleting twice is not silently accepted: the second attempt reports notFound.
    EXPECT_EQ(awaitTask(service.delete_(demoOrganizationId, created.value().id)).failure().reason,
              ManualInvoiceFailureReason::notFound);
    // Saving under an id that does not exist is refused, not turned into a new invoice.
    edited.id = QStringLiteral("00000000-0000-4000-8000-000000000000");
    EXPECT_EQ(awaitTask(service.save(edited)).failure().reason, ManualInvoiceFailureReason::notFound);
}

// Runs list, save and delete as an employee; even reading the list is reserved for the manager.
TEST_F(ManualInvoicesStandinTest, ACashierIsRefusedWithTheManagerOnlyReason)
{
    signIn(kDemoCashier);
    ASSERT_FALSE(HasFatalFailure());
    ManualInvoicesService service(*api);
    const auto listed = awaitTask(service.list(demoOrganizationId, 1, ""));
    ASSERT_TRUE(listed.isLeft());
    EXPECT_EQ(listed.failure().reason, ManualInvoiceFailureReason::notManager);
    ManualInvoice invoice;
    invoice.organizationId = demoOrganizationId;
    // A named line makes the invoice valid, so a refusal can come only from the role and not from
    // the content.
    invoice.lines = {{std::nullopt, "A", 1, 1}};
    EXPECT_EQ(awaitTask(service.save(invoice)).failure().reason, ManualInvoiceFailureReason::notManager);
    // No invoice has the id "x", yet the reason is notManager and not notFound, so the role is
    // checked before the invoice is looked up.
    EXPECT_EQ(awaitTask(service.delete_(demoOrganizationId, "x")).failure().reason, ManualInvoiceFailureReason::notManager);
}
