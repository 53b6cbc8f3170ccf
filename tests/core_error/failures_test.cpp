/*
 * Checks how errors become the text a user reads. Failures take their wording from the active
 * language, server bodies are searched for a usable message, and HTTP errors are rethrown as one
 * exception type that carries the body. The parts meet in messageFromException, which reads a
 * server exception through the same kind of body that parseServerErrorMessage handles. The active
 * language is shared by the whole process, so the test that switches it holds a guard that sets it
 * back.
 */
#include "core/api_helper/http_client.h"
#include "core/error/exceptions.h"
#include "core/error/failure.h"
#include "core/error/result.h"
#include "core/localization/app_language.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Json = nlohmann::ordered_json;

// Sets Arabic when the scope ends, whatever language was active before. Later tests can therefore
// count on Arabic even if this one leaves early.
class LanguageGuard {
public:
    ~LanguageGuard() { activeLanguageObs().set(AppLanguage::Arabic); }
};

TEST(FailureTest, FixedTextsInThreeLanguages)
{
    LanguageGuard guard;
    // The failure is held as a function, not as a finished object, so that it is built anew after
    // each language switch. An object made once could keep the text of the language it was built
    // in.
    struct Case {
        std::function<Failure()> make;
        const char *ar;
        const char *en;
        const char *tr;
    };
    const Case cases[] = {
        {OfflineFailure, "خطأ بالشبكة. يرجى المحاولة مرة أخرى.", "Network Error. Please try again.", "Ağ Hatası. Lütfen tekrar deneyin."},
        {InvalidOrganizationFailure, "خطأ منظمة غير صالحة ، اتصل بمركز الدعم!",
         "Invalid Organization Failure , call support center!", "Geçersiz Organizasyon Hatası, destek merkezini arayın!"},
        {UuidConflictFailure, "حاول مرة أخرى ، خطأ!", "try again, Error!", "tekrar deneyin, Hata!"},
        {CustomerAlreadyExistsFailure, "العميل موجود مسبقًا لهذه المنظمة", "The customer already exists for this organization",
         "Müşteri bu kuruluş için zaten mevcut"},
        {EmailAlreadyExistsFailure, "البريد موجود مسبقًا", "Mail already exists", "Posta zaten mevcut"},
        {EmployeeAlreadyExistsFailure, "الموظف موجود مسبقًا لهذه المنظمة", "The employee already exists for this organization",
         "Çalışan bu kuruluşta zaten mevcut"},
    };
    for (const Case &c : cases) {
        activeLanguageObs().set(AppLanguage::Arabic);
        EXPECT_EQ(c.make().message(), QString::fromUtf8(c.ar));
        activeLanguageObs().set(AppLanguage::English);
        EXPECT_EQ(c.make().message(), QString::fromUtf8(c.en));
        activeLanguageObs().set(AppLanguage::Turkish);
        EXPECT_EQ(c.make().message(), QString::fromUtf8(c.tr));
    }
}

TEST(FailureTest, EqualityByKindOnlyExceptAlreadyLoggedIn)
{
    // Two failures of one kind are equal even when their messages differ, so a test that compares
    // failures says nothing about the wording. The message has to be compared separately.
    EXPECT_EQ(ServerFailure("a"), ServerFailure("b"));
    EXPECT_EQ(DatabaseFailure("x"), DatabaseFailure("y"));
    EXPECT_FALSE(ServerFailure("a") == UnexpectedFailure("a"));
    // Both sides carry the same text here, so only the difference in kind can make them unequal.
    EXPECT_FALSE(OfflineFailure() == ServerFailure(OfflineFailure().message()));
    // This kind compares its content too. The next three lines vary one argument at a time: the
    // second, the last flag and the message.
    EXPECT_EQ(AlreadyLoggedInFailure("m", "desktop", "1", "t", true), AlreadyLoggedInFailure("m", "desktop", "1", "t", true));
    EXPECT_FALSE(AlreadyLoggedInFailure("m", "desktop") == AlreadyLoggedInFailure("m", "mobile"));
    EXPECT_FALSE(AlreadyLoggedInFailure("m", {}, {}, {}, true) == AlreadyLoggedInFailure("m", {}, {}, {}, false));
    EXPECT_FALSE(AlreadyLoggedInFailure("m") == AlreadyLoggedInFailure("n"));

    // A Result is built straight from a value or from a failure: the value lands on the right, the
    // failure on the left.
    Result<Unit> ok = Unit{};
    Result<int> bad = ServerFailure("boom");
    EXPECT_TRUE(ok.isRight());
    EXPECT_TRUE(bad.isLeft());
    EXPECT_EQ(bad.failure().message(), QStringLiteral("boom"));
}

TEST(ServerErrorMessageTest, FirstMatchWins)
{
    // These two lengths sit on either side of the limit: 300 characters are still shown, 301 give
    // the fallback. The strings must outlive the table, which keeps a bare pointer into the first
    // one.
    const std::string long300(300, 'x');
    const std::string long301(301, 'x');
    struct Case {
        const char *name;
        // The alias is an ordered_json, which keeps keys in insertion order, so "first" in the
        // errors map means first as written.
        Json body;
        const char *expected;
    };
    // The order of search is errors, then message, then error, and an unusable value moves the
    // search on instead of ending it. In the second case the empty list, the blank text and the
    // list holding null are passed over, and "d" gives "the one".
    const Case cases[] = {
        {"errors list first, trimmed, over message",
         Json{{"message", "general"}, {"errors", {{"email", {"  taken  ", "second"}}}}}, "taken"},
        {"errors walked past unusable values",
         Json{{"errors", {{"a", Json::array()}, {"b", "   "}, {"c", Json::array({nullptr})}, {"d", {"the one"}}}}}, "the one"},
        {"errors as text ignored, blank message skipped, error taken",
         Json{{"errors", "not a map"}, {"message", "   "}, {"error", " bad thing "}}, "bad thing"},
        {"numeric message", Json{{"message", 42}}, "42"},
        {"number inside errors list", Json{{"errors", {{"x", {7}}}}}, "7"},
        {"plain text", Json("  Plain failure  "), "Plain failure"},
        {"text of 300", Json(long300), long300.c_str()},
        {"text of 301", Json(long301), "fallback"},
        {"markup start", Json("  <p>oops</p>"), "fallback"},
        {"html anywhere", Json("Error: <HTML> page"), "fallback"},
        {"doctype anywhere", Json("x <!DocType html>"), "fallback"},
        {"list body", Json::array({"a"}), "fallback"},
        {"number body", Json(5), "fallback"},
        {"no body", Json(nullptr), "fallback"},
        {"empty map", Json::object(), "fallback"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseServerErrorMessage(c.body, QStringLiteral("fallback")), QString::fromUtf8(c.expected)) << c.name;
    // Without a fallback argument the function supplies its own English text.
    EXPECT_EQ(parseServerErrorMessage(Json(nullptr)), QStringLiteral("Unexpected Error!, try again"));
}

TEST(ExceptionTest, TextFormsAndMessages)
{
    const ValidationException v("Organization ID cannot be empty", "INVALID_ORG_ID");
    // toString joins type name, code in brackets and message, while userMessage leaves out type
    // and code.
    EXPECT_EQ(v.toString(), QStringLiteral("ValidationException [INVALID_ORG_ID]: Organization ID cannot be empty"));
    EXPECT_EQ(v.userMessage(), QStringLiteral("Organization ID cannot be empty"));
    // The technical text "disk" must not reach the user: database and unknown errors answer with a
    // fixed sentence, unlike the validation error above.
    EXPECT_EQ(DatabaseException("disk", "DB").userMessage(), QStringLiteral("Database error occurred. Please try again."));
    EXPECT_EQ(UnknownException("?", "U").userMessage(), QStringLiteral("An unexpected error occurred. Please try again."));
    EXPECT_EQ(QString::fromUtf8(DatabaseException("disk", "DB").what()), QStringLiteral("DatabaseException [DB]: disk"));

    EXPECT_EQ(messageFromException(ServerException(Json{{"message", "Wrong password"}})), QStringLiteral("Wrong password"));
    EXPECT_EQ(messageFromException(ServerException()), QStringLiteral("Unexpected Error!, try again"));
    EXPECT_EQ(messageFromException(std::runtime_error("plain")), QStringLiteral("plain"));
    // An exception_ptr is unpacked first. The validation error inside then yields its toString
    // form, code included, not its userMessage.
    EXPECT_EQ(messageFromException(std::make_exception_ptr(v)), v.toString());
}

TEST(ExceptionTest, EveryClientErrorBecomesServerExceptionWithTheBody)
{
    HttpResponse answer;
    answer.statusCode = 422;
    answer.data = Json{{"errors", {{"name", {"required"}}}}};
    for (int status : {400, 401, 403, 404, 409, 422, 504}) {
        answer.statusCode = status;
        try {
            // This call has to throw. FAIL() catches a plain return, and an exception of another
            // type would pass the catch below and fail the test as well.
            handleException(HttpError(HttpError::Type::BadResponse, {}, answer, "bad"));
            FAIL();
        } catch (const ServerException &e) {
            EXPECT_EQ(e.body, answer.data) << status;
        }
    }
    // These kinds have no response, so the exception must carry a null body.
    for (auto type : {HttpError::Type::ConnectionTimeout, HttpError::Type::SendTimeout, HttpError::Type::ReceiveTimeout,
                      HttpError::Type::BadCertificate, HttpError::Type::Cancel, HttpError::Type::ConnectionError,
                      HttpError::Type::Unknown}) {
        try {
            handleException(HttpError(type, {}, std::nullopt, "x"));
            FAIL();
        } catch (const ServerException &e) {
            EXPECT_TRUE(e.body.is_null());
        }
    }
}

} // namespace
