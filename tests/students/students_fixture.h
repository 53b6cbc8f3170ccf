/*
 * Tests set a function as the server's answer, drive the service or a controller from the
 * registry, then look at the recorded calls or the database rows. SetUp publishes a manager of
 * org-1 and installs the registry before the services go into it, so they find the recording
 * client when they ask for an ApiConsumer. The SQL helpers wait for their task, so a row is stored
 * when they return; tests call openDatabase() before them. TearDown closes the database first and
 * drops the registry after it, then clears the session and the caches for the next test.
 */
#pragma once

// Student mode without a server: a recording REST client, the settings store and the local database
// in a temporary home, the session as each test publishes it, and a registry with the students
// service and its controllers.

#include "bindings/registry.h"
#include "bindings/student_bindings.h"
#include "controllers/students/student_catalog_controller.h"
#include "controllers/students/student_registration_controller.h"
#include "controllers/students/student_requests_controller.h"
#include "controllers/students/student_status_controller.h"
#include "core/api_helper/api_consumer.h"
#include "core/cache/app_storage.h"
#include "core/cache/storage_box.h"
#include "core/database/database_key_manager.h"
#include "core/error/exceptions.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "services/students/students_service.h"
#include "services/sync/power_sync_manager.h"
#include "support/await_task.h"
#include "support/eventually.h"
#include "support/local_settings_setup.h"
#include "support/temp_home.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <functional>

namespace students_test {

using Json = nlohmann::ordered_json;

// Answers every call from a function the test sets and records what was sent.
class RecordingApi : public ApiConsumer {
public:
    struct Call {
        QString method, path;
        Json data;
        QMap<QString, FormFile> files;
        bool formData = false;
    };
    // The default has a message and no data. A test that needs a payload sets its own function,
    // and one that throws makes the awaiting caller see the exception.
    std::function<Json(const Call &)> answer = [](const Call &) { return Json{{"message", "ok"}}; };
    QList<Call> calls;
    // While set, calls wait until it is cleared.
    bool hold = false;

    // The second argument and the headers are dropped, so a test can check the path of a read but
    // not its parameters.
    QCoro::Task<Json> get(QString path, Json, HttpHeaders) override
    {
        Call c{QStringLiteral("GET"), path, Json(), {}, false};
        // Recorded before the wait, so a held request is already in calls. The answer is chosen
        // after the wait, so a test can still change it meanwhile.
        calls << c;
        co_await waitWhileHeld();
        co_return answer(c);
    }
    QCoro::Task<Json> post(QString path, std::optional<Json> data, HttpHeaders, bool isFormData, QMap<QString, FormFile> files) override
    {
        // A missing body is recorded as JSON null, which differs from an empty object.
        Call c{QStringLiteral("POST"), path, data.value_or(Json()), files, isFormData};
        calls << c;
        co_await waitWhileHeld();
        co_return answer(c);
    }
    // These two record nothing, so the size of calls counts reads and posts alone.
    QCoro::Task<Json> put(QString, Json) override { co_return Json(); }
    QCoro::Task<Json> delete_(QString) override { co_return Json(); }

private:
    // Looks at hold again after each 5 ms timer, which needs a running event loop. With hold false
    // the loop is skipped and the request finishes without suspending.
    QCoro::Task<void> waitWhileHeld()
    {
        while (hold) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(5);
            co_await timer;
        }
    }
};

// Starts from a fresh SessionState, so nothing of the previous session is carried over.
// std::nullopt publishes a user without an organization.
inline void publishSession(const QString &user, std::optional<QString> organization, QStringList permissions = {},
                           QString roleType = QStringLiteral("employee"))
{
    SessionState s;
    s.userId = user;
    s.organizationId = std::move(organization);
    s.roleType = roleType;
    s.permissions = std::move(permissions);
    SessionContext::publish(s);
}

class StudentsTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        prepareLocalSettings(home);
        // The tests compare English texts; TearDown sets Arabic again.
        activeLanguageObs().set(AppLanguage::English);
        AppSnackBar::setTiming({50, 0, 60});
        ModalLayer::slideDurationMs() = 0;
        publishSession(QStringLiteral("u-manager"), QStringLiteral("org-1"), {}, QStringLiteral("manager"));
        registry = std::make_unique<Registry>();
        Registry::install(registry.get());
        // The factory returns a reference to the fixture's own client, so the test and the
        // services share one list of calls.
        RecordingApi *raw = &api;
        registry->lazyRef<ApiConsumer>([raw](Registry &) -> ApiConsumer & { return *raw; });
        registerStudentServices(*registry);
    }
    void TearDown() override
    {
        // Gives queued work a turn while the services and the database still exist.
        QCoreApplication::processEvents();
        // The database closes while the services stand: a read the screens began and did not wait
        // for ends into them, not into freed ones.
        awaitTask(PowerSyncManager::resetForTests());
        registry.reset();
        Clock::setNowForTesting(nullptr);
        SessionContext::clear();
        DatabaseKeyManager::resetCacheForTests();
        StorageBox::flushAll();
        AppStorage::resetForTests();
        activeLanguageObs().set(AppLanguage::Arabic);
    }

    StudentsService &service() { return registry->get<StudentsService>(); }
    void openDatabase() { awaitTask(PowerSyncManager::initialize()); }
    syncdb::Rows sql(const QString &statement, const QVariantList &params = {})
    {
        return awaitTask(PowerSyncManager::db().execute(statement, params));
    }
    syncdb::Rows query(const QString &statement, const QVariantList &params = {})
    {
        return awaitTask(PowerSyncManager::db().getAll(statement, params));
    }
    void user(const QString &id, const QVariant &name, const QVariant &email)
    {
        sql("INSERT INTO users (id, name, email) VALUES (?, ?, ?)", {id, name, email});
    }
    // The defaults make an undecided request with a card in org-1, the organization SetUp
    // publishes. One time fills both created_at and updated_at, and an empty QVariant is stored as
    // NULL.
    void student(const QString &id, const QString &userId, const QVariant &status, const QString &createdAt,
                 const QString &org = QStringLiteral("org-1"), const QVariant &reason = QVariant(),
                 const QVariant &card = QStringLiteral("students/cards/a.png"), const QVariant &reviewedBy = QVariant())
    {
        sql("INSERT INTO students (id, user_id, organization_id, status, card_image, rejection_reason, reviewed_by, "
            "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, userId, org, status, card, reason, reviewedBy, createdAt, createdAt});
    }
    // A card file in the home, for the multipart parts.
    QString cardFile(const QString &name = QStringLiteral("card.png"))
    {
        // An existing file of that name is overwritten. The QFile closes on return, so the 13
        // bytes, the PNG signature and "-card", are written before the caller uses the path.
        const QString path = QDir(home.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG\r\n\x1a\n-card");
        return path;
    }

    // Declared before the registry and so destroyed after it, because the registry refers to it.
    RecordingApi api;
    std::unique_ptr<Registry> registry;
};

} // namespace students_test
