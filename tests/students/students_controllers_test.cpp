// The controllers of student mode: registration, the review of requests, the catalogue and the
// student's own status.

#include "students_fixture.h"

#include "core/localization/access_texts.h"

using namespace students_test;

namespace {

class StudentControllersTest : public StudentsTest {
protected:
    void product(const QString &id, const QVariant &name, const QVariant &barCode = QVariant(),
                 const QVariant &category = QVariant(), const QVariant &deletedAt = QVariant())
    {
        // Arguments left at their default are null variants and are stored as NULL, so a plain
        // product has no bar code, no category and is not deleted.
        sql("INSERT INTO products (id, name, bar_code, category_id, deleted_at) VALUES (?, ?, ?, ?, ?)",
            {id, name, barCode, category, deletedAt});
    }
    QStringList names(const QList<QVariantMap> &rows)
    {
        // The order of the rows is kept, so comparing this list checks the sorting as well as the
        // content.
        QStringList out;
        for (const QVariantMap &r : rows)
            out << r.value("name").toString();
        return out;
    }
};

} // namespace

// Takes a join code through a blank entry, a good check, edits and a failed check. The resolved
// pharmacy must stand only as long as the typed code is the one that was checked.
TEST_F(StudentControllersTest, RegistrationResolvesTheCodeAndHidesTheFormWhenItChanges)
{
    StudentRegistrationController &c = registry->get<StudentRegistrationController>();
    api.answer = [](const RecordingApi::Call &) { return Json{{"data", {{"organization_name", "Kavelo Chain North"}}}}; };

    // A code of spaces only is dropped quietly: no request is sent and no error is shown.
    awaitTask(c.checkJoinCode(QStringLiteral("   ")));
    EXPECT_TRUE(api.calls.isEmpty());
    EXPECT_EQ(c.errorMessage, std::nullopt);

    awaitTask(c.checkJoinCode(QStringLiteral(" NORTH24 ")));
    EXPECT_EQ(c.resolvedPharmacyName, QStringLiteral("Kavelo Chain North"));
    EXPECT_EQ(c.resolvedJoinCode, QStringLiteral("NORTH24"));
    // The typed text is trimmed before it is compared, so added spaces keep the pharmacy. "NORTH2"
    // is a different code and clears both the pharmacy and the stored code.
    c.onJoinCodeChanged(QStringLiteral("  NORTH24  "));
    EXPECT_TRUE(c.isResolved());
    c.onJoinCodeChanged(QStringLiteral("NORTH2"));
    EXPECT_FALSE(c.isResolved());
    EXPECT_EQ(c.resolvedJoinCode, std::nullopt);

    // A failed check after a resolved one clears the pharmacy as it starts.
    awaitTask(c.checkJoinCode(QStringLiteral("NORTH24")));
    // Holding the answer keeps the request open, so the state in the middle of a check can be
    // read. An answer given at once would have ended it already.
    api.hold = true;
    api.answer = [](const RecordingApi::Call &) -> Json { throw ServerException(Json{{"message", "Invalid join code."}}); };
    bool finished = false;
    // Connected instead of awaited, because the held task cannot finish until hold is cleared
    // below.
    QCoro::connect(c.checkJoinCode(QStringLiteral("WRONG")), &c, [&finished] { finished = true; });
    EXPECT_TRUE(c.isCheckingCode);
    EXPECT_FALSE(c.isResolved());
    api.hold = false;
    ASSERT_EVENTUALLY(finished);
    EXPECT_EQ(c.errorMessage, QStringLiteral("Invalid join code."));
    EXPECT_FALSE(c.isCheckingCode);

    // Reset also removes the error left by the failed check.
    c.reset();
    EXPECT_FALSE(c.isResolved());
    EXPECT_EQ(c.errorMessage, std::nullopt);
}

TEST_F(StudentControllersTest, RegistrationSubmitNeedsACardAndKeepsTheFormOnFailure)
{
    StudentRegistrationController &c = registry->get<StudentRegistrationController>();
    // No code has been checked and no card chosen in this test, so submit returns no value and
    // sends nothing.
    EXPECT_EQ(awaitTask(c.submit("s@x.test", "N", "L", "123456", "", "", "")), std::nullopt);
    EXPECT_TRUE(api.calls.isEmpty());

    api.answer = [](const RecordingApi::Call &) { return Json{{"data", {{"organization_name", "North"}}}}; };
    awaitTask(c.checkJoinCode(QStringLiteral("NORTH24")));
    c.setCardImage(cardFile());
    // The reply holds a general message and one for the email field. The field's message is the
    // one shown, as it tells the student what to change.
    api.answer = [](const RecordingApi::Call &) -> Json {
        throw ServerException(Json::parse(R"({"message":"The given data was invalid.","errors":{"email":["The email has already been taken."]}})"));
    };
    EXPECT_EQ(awaitTask(c.submit("s@x.test", "NORTH24", "L", "123456", "", "", "")), std::nullopt);
    EXPECT_EQ(c.errorMessage, QStringLiteral("The email has already been taken."));
    // The pharmacy and the card survive the failure, so the second submit below succeeds without
    // checking the code or choosing the card again.
    EXPECT_TRUE(c.isResolved());
    EXPECT_TRUE(c.cardImage.has_value());
    EXPECT_FALSE(c.isSubmitting);

    api.answer = [](const RecordingApi::Call &) { return Json{{"message", "Your request was sent to the pharmacy."}}; };
    EXPECT_EQ(awaitTask(c.submit("s@x.test", "NORTH24", "L", "123456", "", "", "")), QStringLiteral("Your request was sent to the pharmacy."));
}

TEST_F(StudentControllersTest, RequestsFilterCountAndDecideWithTheRight)
{
    openDatabase();
    // Three requests are pending, and s-4 is rejected with the reason "Blurry", which approving
    // has to clear later.
    for (const auto &[id, status, at] : {std::tuple{"s-1", "pending", "2026-01-01"}, {"s-2", "pending", "2026-01-02"},
                                         {"s-3", "pending", "2026-01-03"}, {"s-4", "rejected", "2026-01-04"}})
        student(QString::fromLatin1(id), QStringLiteral("u-") + id, QString::fromLatin1(status), QString::fromLatin1(at),
                QStringLiteral("org-1"), QString::fromLatin1(status) == "rejected" ? QVariant("Blurry") : QVariant());
    // The controller begins to load when it is put in the registry, so the database has to be open
    // and filled before this line.
    StudentRequestsController &c = registry->put<StudentRequestsController>();
    ASSERT_EVENTUALLY(!c.isLoading && c.requests.size() == 4);
    c.setStatusFilter(QStringLiteral("rejected"));
    // The count covers all requests and not just the visible ones: the filter shows one rejected
    // request while three are pending.
    EXPECT_EQ(c.pendingCount(), 3);
    ASSERT_EQ(c.visibleRequests().size(), 1);
    EXPECT_EQ(c.visibleRequests().first().id, QStringLiteral("s-4"));

    // Without the right nothing is written, whatever reached the screen.
    c.hasPermission = [](const QString &) { return false; };
    // A denied approval returns false with a message. The status is then read from the table
    // itself, since an unchanged list could merely be late.
    EXPECT_FALSE(awaitTask(c.approve(QStringLiteral("s-4"))));
    EXPECT_EQ(c.actionError, AccessTexts::accessDeniedMessage());
    EXPECT_EQ(query("SELECT status FROM students WHERE id = 's-4'").first().value("status").toString(), QStringLiteral("rejected"));

    QStringList asked;
    // Grants the right and records each key it is asked for, so the test can check which right the
    // controller uses.
    c.hasPermission = [&asked](const QString &key) {
        asked << key;
        return true;
    };
    // The right is granted here, so this refusal comes from the blank reason alone.
    EXPECT_FALSE(awaitTask(c.reject(QStringLiteral("s-1"), QStringLiteral("  "))));
    EXPECT_EQ(c.actionError, QStringLiteral("A rejection reason is required"));
    // A rejected request can still be approved.
    EXPECT_TRUE(awaitTask(c.approve(QStringLiteral("s-4"))));
    EXPECT_EQ(asked.last(), QStringLiteral("students"));
    EXPECT_EQ(c.busyId, std::nullopt);
    // The filter is still "rejected", so the list empties once the watch delivers s-4 with its new
    // status.
    ASSERT_EVENTUALLY(c.visibleRequests().isEmpty());
    c.setStatusFilter(QStringLiteral("approved"));
    ASSERT_EQ(c.visibleRequests().size(), 1);
    // The old reason "Blurry" must not stay on a request that is now approved.
    EXPECT_EQ(c.visibleRequests().first().rejectionReason, std::nullopt);
}

TEST_F(StudentControllersTest, RequestsWithTheDatabaseClosedShowAFailedLoad)
{
    // The database is not opened in this test. Creating the controller must not throw; the failure
    // ends the loading state and is kept as text.
    StudentRequestsController &c = registry->put<StudentRequestsController>();
    EXPECT_FALSE(c.isLoading);
    ASSERT_TRUE(c.loadError.has_value());
    EXPECT_TRUE(c.loadError->contains(QStringLiteral("PowerSync not initialized")));
}

TEST_F(StudentControllersTest, CataloguePagesInNameOrderWithBlankNamesLast)
{
    openDatabase();
    // A name of spaces and a null name both count as blank and go last. "Aaa gone" would sort
    // first, so it would show at once if deleted products were listed.
    product(QStringLiteral("blank-1"), QStringLiteral("  "));
    product(QStringLiteral("blank-2"), QVariant());
    product(QStringLiteral("gone"), QStringLiteral("Aaa gone"), QVariant(), QVariant(), QStringLiteral("2026-01-01"));
    // The names alternate between "Drug 00" and "drug 01", so a case-sensitive sort would break
    // the order. Two digits keep text order equal to number order, and 39 names plus 2 blanks make
    // 41 products.
    for (int i = 0; i < 39; ++i)
        product(QStringLiteral("p-%1").arg(i), (i % 2 ? QStringLiteral("drug %1") : QStringLiteral("Drug %1")).arg(i, 2, 10, QLatin1Char('0')));
    StudentCatalogController &c = registry->put<StudentCatalogController>();
    ASSERT_EVENTUALLY(!c.isLoading);
    ASSERT_EQ(c.items.size(), 40);
    EXPECT_TRUE(c.hasMore);
    EXPECT_EQ(c.items.first().value("name").toString(), QStringLiteral("Drug 00"));
    EXPECT_EQ(c.items.at(1).value("name").toString(), QStringLiteral("drug 01"));
    // The first page holds the 39 names and one blank. Either blank product may be that one, so
    // only the start of the id is compared.
    EXPECT_EQ(c.items.last().value("id").toString().left(5), QStringLiteral("blank"));
    // The second page brings the one product left, 40 + 1 = 41, and a page that is not full ends
    // the paging.
    awaitTask(c.loadMore());
    EXPECT_EQ(c.items.size(), 41);
    EXPECT_FALSE(c.hasMore);
    // The size of the catalogue is waited for on its own, as it may arrive after the rows.
    ASSERT_EVENTUALLY(c.catalogSize == 41);

    // Exactly 40: a full page, then an empty one that clears hasMore.
    sql("UPDATE products SET deleted_at = '2026-01-02' WHERE id = 'blank-2'");
    awaitTask(c.loadFirstPage());
    EXPECT_EQ(c.items.size(), 40);
    // A full page cannot tell whether more rows follow, so hasMore stays true until the empty page
    // below has been read.
    EXPECT_TRUE(c.hasMore);
    awaitTask(c.loadMore());
    EXPECT_EQ(c.items.size(), 40);
    EXPECT_FALSE(c.hasMore);
}

TEST_F(StudentControllersTest, CatalogueSearchTakesPercentLiterallyAndLabelsCategories)
{
    openDatabase();
    // One category stores its name as a JSON map of languages, the other as a bare "_". The first
    // is shown by its English text, and the second gets no label at all.
    sql("INSERT INTO categories (id, name) VALUES ('c-map', ?), ('c-bar', '_')",
        {QStringLiteral(R"({"ar":"مسكنات","en":"Pain relief"})")});
    product(QStringLiteral("gel"), QStringLiteral("Relief gel 50%"), QVariant(), QStringLiteral("c-map"));
    product(QStringLiteral("tab"), QStringLiteral("Relief tabs 500"), QVariant(), QStringLiteral("c-bar"));
    StudentCatalogController &c = registry->put<StudentCatalogController>();
    ASSERT_EVENTUALLY(!c.isLoading && c.items.size() == 2);
    EXPECT_EQ(c.items.first().value("category_label").toString(), QStringLiteral("Pain relief"));
    EXPECT_TRUE(c.items.last().value("category_label").isNull());

    // The percent sign has to match itself. As an SQL wildcard it would let "50%" match "Relief
    // tabs 500" as well.
    awaitTask(c.searchNow(QStringLiteral("50%")));
    EXPECT_EQ(names(c.items), QStringList{QStringLiteral("Relief gel 50%")});
    // A search of spaces only is no search and brings back the full list.
    awaitTask(c.searchNow(QStringLiteral("   ")));
    EXPECT_EQ(c.items.size(), 2);

    // Typing reloads once, after the pause.
    c.onQueryChanged(QStringLiteral("tab"));
    // Right after typing the old rows are still there, because onQueryChanged waits before it
    // loads, unlike searchNow.
    EXPECT_EQ(c.items.size(), 2);
    ASSERT_EVENTUALLY(c.items.size() == 1);
    EXPECT_EQ(c.items.first().value("id").toString(), QStringLiteral("tab"));
}

TEST_F(StudentControllersTest, CatalogueSearchFindsLiveIdentifiersAndFollowsTheCatalogue)
{
    openDatabase();
    product(QStringLiteral("a"), QStringLiteral("Alpha"));
    product(QStringLiteral("b"), QStringLiteral("Beta"));
    // Both values contain "xyz", but the one of Alpha is deleted, so the search below may find
    // only Beta. The match ignores case and may begin in the middle, as in "GTIN-XYZ123".
    sql("INSERT INTO product_identifiers (id, product_id, value, deleted_at) VALUES ('i-b', 'b', 'GTIN-XYZ123', NULL), "
        "('i-a', 'a', 'xyz999', '2026-01-01')");
    StudentCatalogController &c = registry->put<StudentCatalogController>();
    ASSERT_EVENTUALLY(!c.isLoading);
    awaitTask(c.searchNow(QStringLiteral("xyz")));
    EXPECT_EQ(names(c.items), QStringList{QStringLiteral("Beta")});
    awaitTask(c.searchNow(QStringLiteral("alp")));
    EXPECT_EQ(names(c.items), QStringList{QStringLiteral("Alpha")});

    // A product that arrived, and a name that changed, are searched once the index is refreshed.
    product(QStringLiteral("c"), QStringLiteral("Xyzal"));
    sql("UPDATE products SET name = 'Gamma', updated_at = '2027-01-01T00:00:00Z' WHERE id = 'a'");
    awaitTask(c.refreshCatalog());
    awaitTask(c.searchNow(QStringLiteral("xyz")));
    // Beta is found by its identifier and Xyzal by its name; the two kinds of match form one list
    // in name order.
    EXPECT_EQ(names(c.items), (QStringList{QStringLiteral("Beta"), QStringLiteral("Xyzal")}));
    awaitTask(c.searchNow(QStringLiteral("alp")));
    // The name "Alpha" was replaced by "Gamma", so the refresh must also remove old text from the
    // index, not just add new text.
    EXPECT_TRUE(c.items.isEmpty());
}

TEST_F(StudentControllersTest, NewestSearchWinsWhenLoadsOverlap)
{
    openDatabase();
    product(QStringLiteral("a"), QStringLiteral("Alpha"));
    product(QStringLiteral("b"), QStringLiteral("Beta"));
    StudentCatalogController &c = registry->put<StudentCatalogController>();
    ASSERT_EVENTUALLY(!c.isLoading);
    bool first = false, second = false;
    // The query is set directly to skip the typing pause, so the second load can start while the
    // first may still be running.
    c.query = QStringLiteral("alpha");
    QCoro::connect(c.loadFirstPage(), &c, [&first] { first = true; });
    c.query = QStringLiteral("beta");
    QCoro::connect(c.loadFirstPage(), &c, [&second] { second = true; });
    // Both loads must end before the rows are read. Otherwise a late answer for "alpha" could
    // replace the list after the check had passed.
    ASSERT_EVENTUALLY(first && second);
    EXPECT_EQ(names(c.items), QStringList{QStringLiteral("Beta")});
}

TEST_F(StudentControllersTest, CodeLookupOpensOnlyASingleOwner)
{
    openDatabase();
    product(QStringLiteral("one"), QStringLiteral("One"), QStringLiteral("111"));
    product(QStringLiteral("twin-a"), QStringLiteral("Twin A"), QStringLiteral("222"));
    product(QStringLiteral("twin-b"), QStringLiteral("Twin B"), QStringLiteral("222"));
    // The code 111 is now the bar code of "one" and also an identifier of "twin-a". The bar code
    // takes precedence, so the lookup still has a single owner.
    sql("INSERT INTO product_identifiers (id, product_id, type, value) VALUES ('i-1', 'twin-a', 'gtin', '111')");
    StudentCatalogController &c = registry->put<StudentCatalogController>();
    const std::optional<QVariantMap> found = awaitTask(c.lookupByCode(QStringLiteral(" 111 ")));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->value("id").toString(), QStringLiteral("one"));
    // Two products share the bar code 222. The lookup gives nothing instead of picking one of
    // them, just as for an unknown or blank code.
    EXPECT_EQ(awaitTask(c.lookupByCode(QStringLiteral("222"))), std::nullopt);
    EXPECT_EQ(awaitTask(c.lookupByCode(QStringLiteral("999"))), std::nullopt);
    EXPECT_EQ(awaitTask(c.lookupByCode(QStringLiteral("  "))), std::nullopt);
}

TEST_F(StudentControllersTest, RefreshWithTheDatabaseClosedKeepsTheRows)
{
    StudentCatalogController c;
    // The row is placed by hand, since no load can bring one while the database is closed. A
    // failed refresh has to report its error and leave this row in place.
    c.items = {QVariantMap{{"id", "kept"}}};
    c.isLoading = false;
    awaitTask(c.refreshCatalog());
    ASSERT_EQ(c.items.size(), 1);
    EXPECT_TRUE(c.error.has_value());
}

TEST_F(StudentControllersTest, StatusPrefersTheWatchedRowOverTheRole)
{
    StudentStatusController &c = registry->get<StudentStatusController>();
    std::optional<Roles> role;
    // The lambda holds a reference to role, so assigning role further down changes what the
    // controller sees without setting this again.
    c.currentRole = [&role] { return role; };
    // With neither a watched row nor a role, the status falls back to "pending".
    EXPECT_EQ(c.status(), QStringLiteral("pending"));
    EXPECT_EQ(c.enrollmentId(), std::nullopt);
    // Without an enrollment id there is nothing to attach the card to, so the call fails before a
    // request is made.
    EXPECT_FALSE(awaitTask(c.resubmitCard(cardFile())));
    EXPECT_TRUE(api.calls.isEmpty());

    Roles r;
    r.id = QStringLiteral("role-s");
    r.studentStatus = QStringLiteral("rejected");
    r.rejectionReason = QStringLiteral("From the role");
    Organization o;
    o.name = QStringLiteral("North");
    r.organization = o;
    role = r;
    // No row has been watched yet, so the status, the reason and the id all come from the role.
    EXPECT_TRUE(c.isRejected());
    EXPECT_EQ(c.rejectionReason(), QStringLiteral("From the role"));
    EXPECT_EQ(c.pharmacyName(), QStringLiteral("North"));
    EXPECT_EQ(c.enrollmentId(), QStringLiteral("role-s"));

    // The role still says "rejected" with id "role-s". The watched row takes over both the status
    // and the id.
    c.enrollment = StudentEnrollment::fromMap({{"id", "row-s"}, {"status", "approved"}});
    EXPECT_EQ(c.status(), QStringLiteral("approved"));
    EXPECT_EQ(c.enrollmentId(), QStringLiteral("row-s"));

    // A successful resubmission refreshes the profile, then keeps the server's message.
    int refreshed = 0;
    c.refreshProfile = [&refreshed]() -> QCoro::Task<bool> {
        ++refreshed;
        co_return true;
    };
    api.answer = [](const RecordingApi::Call &) { return Json{{"message", "Card received."}}; };
    EXPECT_TRUE(awaitTask(c.resubmitCard(cardFile())));
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(c.successMessage, QStringLiteral("Card received."));
    // The card is sent for the watched row's id and not for "role-s".
    EXPECT_EQ(api.calls.last().data["student_id"], "row-s");
}

TEST_F(StudentControllersTest, PageLabelsReadOnceGiveEachRowItsOwnLabels)
{
    // The rows of one page share their stored names: a label read once for a text is the label of
    // that text in every later row, in either column, and a value that is no text is read as it is.
    const QString map = QStringLiteral(R"({"ar":"مسكنات","en":"Pain relief"})");
    // The two maps list their languages in opposite order, so a label taken by position instead of
    // by the "en" key would be wrong in one of them.
    const QString other = QStringLiteral(R"({"en":"Tablet","ar":"أقراص"})");
    const QList<QPair<QVariant, QVariant>> names{{map, other},     {other, map},        {map, QVariant()},
                                                 {QStringLiteral("_"), QStringLiteral("  Syrup ")},
                                                 {QString(), map},  {QStringLiteral("  "), other},
                                                 {QVariant(7), QVariant(7)}, {other, other}, {map, map}};
    // One store of labels serves all rows of the loop, so a text first met in the category column
    // is met again in the dosage form column.
    StudentCatalogController::Labels labels;
    for (const auto &[category, form] : names) {
        const QVariantMap row{{"id", "p"}, {"category_name", category}, {"dosage_form_name", form}};
        const QVariantMap read = StudentCatalogController::normalizeRow(row, labels);
        // The same row read without the shared store gives the expected labels. Any difference
        // means that a stored label reached the wrong text.
        const QVariantMap alone = StudentCatalogController::normalizeRow(row);
        EXPECT_EQ(read.value("category_label"), alone.value("category_label")) << category.toString().toStdString();
        EXPECT_EQ(read.value("dosage_form_label"), alone.value("dosage_form_label")) << form.toString().toStdString();
    }
    // The loop only shows that both ways of reading agree. These fixed texts show that the label
    // itself is right, even after the store has been filled.
    EXPECT_EQ(StudentCatalogController::normalizeRow({{"category_name", map}}, labels).value("category_label").toString(),
              QStringLiteral("Pain relief"));
    // A plain name that is not a map is used as its own label, without the spaces around it.
    EXPECT_EQ(StudentCatalogController::normalizeRow({{"dosage_form_name", QStringLiteral("  Syrup ")}}, labels)
                  .value("dosage_form_label").toString(),
              QStringLiteral("Syrup"));
}
