/*
 * Runs the employee screens with a network side that fails every request, so what they show comes
 * from the local database and cache. SetUp writes role and user to the cache, fills a registry
 * with factories, then shows the window; a screen from open() works on the same controller that
 * controller() returns. Coroutines, modals and deferred deletes finish through the event loop, so
 * the helpers poll instead of checking once. TearDown undoes this in order: modals first, then the
 * registry, then the cached user, and the database fixture last.
 */
#pragma once

// The employee screens over a local database: a registry with the staff services and controllers,
// the manager of the pharmacy signed in, and a window to show the screens in.

#include "employees_fixture.h"

#include "bindings/registry.h"
#include "controllers/employees/employee_shift_controller.h"
#include "controllers/employees/employees_controller.h"
#include "core/api_helper/api_consumer.h"
#include "core/api_helper/network_info.h"
#include "core/cache/cache_keys.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/person_card.h"
#include "repositories/employees/employees_repository.h"
#include "services/auth/auth_service.h"
#include "services/employees/employees_service.h"
#include "services/users/user_search_service.h"
#include "support/eventually.h"
#include "support/page_stack_window.h"
#include "views/employees/screens/employees_screen.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace employees_screens {

// The co_return after each throw is not reached, but it makes the body a coroutine: the exception
// is kept in the task and rethrown where the task is awaited. A plain function would throw at the
// call itself.
class NoServer : public ApiConsumer {
public:
    QCoro::Task<Json> get(QString, Json, HttpHeaders) override { throw std::runtime_error("offline"); co_return Json(); }
    QCoro::Task<Json> post(QString, std::optional<Json>, HttpHeaders, bool, QMap<QString, FormFile>) override
    {
        throw std::runtime_error("offline");
        co_return Json();
    }
    QCoro::Task<Json> put(QString, Json) override { throw std::runtime_error("offline"); co_return Json(); }
    QCoro::Task<Json> delete_(QString) override { throw std::runtime_error("offline"); co_return Json(); }
};

class Offline : public NetworkInfo {
public:
    QCoro::Task<bool> isConnected() override { co_return false; }
};

} // namespace employees_screens

class EmployeesScreenTest : public EmployeesTest {
protected:
    employees_screens::NoServer api;
    employees_screens::Offline network;
    // Declared after api and network because its factories use both through this. Members are
    // destroyed in reverse order, so the two outlive the registry even if TearDown did not reset
    // it.
    std::unique_ptr<Registry> registry;
    QWidget window;

    void SetUp() override
    {
        EmployeesTest::SetUp();
        activeLanguageObs().set(AppLanguage::English);
        // A temporary CacheController does this writing and the registry builds its own later, so
        // role and user travel through the stored cache and not through a shared object.
        setRole(QStringLiteral("manager"));
        signInAs(JsonQt::Json::array({managerRole(kOrg, "North Pharmacy")}));
        registry = std::make_unique<Registry>();
        // Gets a raw pointer; ownership stays with the fixture's unique_ptr.
        Registry::install(registry.get());
        registry->lazy<CacheController>([](Registry &) { return std::make_unique<CacheController>(); });
        registry->lazy<AuthService>([this](Registry &r) { return std::make_unique<AuthService>(api, r.get<CacheController>(), network); });
        registry->lazy<EmployeesService>([](Registry &) { return std::make_unique<EmployeesService>(); });
        registry->lazy<EmployeesRepository>([](Registry &) { return std::make_unique<EmployeesRepository>(); });
        registry->lazy<EmployeesController>([](Registry &r) {
            auto c = std::make_unique<EmployeesController>(r.get<EmployeesRepository>(), r.get<EmployeesService>());
            AuthService *auth = &r.get<AuthService>();
            // Asks the AuthService on each call instead of storing an answer, so the result
            // follows that service's state. The captured pointer needs the service to live as long
            // as the controller uses it.
            c->isManager = [auth] { return auth->isManager(); };
            return c;
        });
        registry->lazy<EmployeeShiftController>([](Registry &r) {
            return std::make_unique<EmployeeShiftController>(r.get<EmployeesService>());
        });
        registry->lazy<UserSearchService>([this](Registry &) {
            auto service = std::make_unique<UserSearchService>(api, network);
            service->config = [] {
                UserSearchConfig c;
                c.pendingPasswordHash = QStringLiteral("$2y$10$test");
                return c;
            };
            service->currentOrganizationId = [] { return std::optional<QString>(kOrg); };
            return service;
        });
        AppSnackBar::setTiming({2000, 0, 2100});
        // The accessor returns a reference, so this changes a shared setting that stays 0 after
        // the test. No slide time is left for the helpers to wait through.
        ModalLayer::slideDurationMs() = 0;
        showPageStackWindow(window);
        window.resize(1280, 800);
    }
    void TearDown() override
    {
        // Deferred deletes are not handled by processEvents alone here, so they are sent
        // explicitly; otherwise a finished layer could still be found as topmost. Five rounds at
        // most keep a layer that stays from hanging the teardown.
        for (int i = 0; i < 5 && ModalLayer::topmost(&window); ++i) {
            ModalLayer::topmost(&window)->finish();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCoreApplication::processEvents();
        // Goes before the base TearDown, so that services and controllers are destroyed while what
        // the base fixture set up is still there.
        registry.reset();
        awaitTask(CacheController().setter(CacheKeys::user, std::nullopt, true));
        activeLanguageObs().set(AppLanguage::Arabic);
        EmployeesTest::TearDown();
    }
    static JsonQt::Json managerRole(const QString &org, const char *name, const char *type = "manager")
    {
        return JsonQt::Json{{"id", ("role-" + org).toStdString()}, {"type", type},
                            {"organization", {{"id", org.toStdString()}, {"name", name}}}};
    }
    // The signed-in user with these roles.
    static void signInAs(const JsonQt::Json &roles)
    {
        awaitTask(CacheController().setter(
            CacheKeys::user, JsonQt::Json{{"id", kUser.toStdString()}, {"name", "Salma"}, {"roles", roles}}, true));
    }
    // Runs the event loop until cond holds or the time passes; for helpers that return a value.
    template <typename Cond>
    static bool eventually(Cond cond, int ms = 15000)
    {
        // Fatal gtest assertions need a function returning void, hence this bool version. The
        // final cond() call counts a condition that came true during the last wait.
        QDeadlineTimer deadline(qint64(ms) * kaveloTimeScale());
        while (!cond() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(5);
        }
        return cond();
    }
    static bool snack(AppSnackBarType type, const QString &text)
    {
        return AppSnackBar::currentKey() == AppSnackBar::keyFor(type, text, std::nullopt);
    }
    ConfirmDialogBody *dialog() { return window.findChild<ConfirmDialogBody *>(); }
    // Confirms (or cancels) the confirmation dialog on screen.
    void answerDialog(bool confirm)
    {
        QWidget *button = nullptr;
        const char *name = confirm ? "confirm_button" : "cancel_button";
        // Looked up again on each poll, since the dialog may not be built yet; the && keeps
        // isVisible() from being called on null.
        ASSERT_EVENTUALLY((button = window.findChild<QWidget *>(QString::fromLatin1(name))) != nullptr && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void setRole(const QString &type)
    {
        const JsonQt::Json role{{"id", "role-1"}, {"type", type.toStdString()}, {"permissions", JsonQt::Json::array({"employees"})},
                                {"organization", {{"id", kOrg.toStdString()}}}};
        CacheController().write(QStringLiteral("selectedRole"), role, true);
    }
    EmployeesController &controller() { return registry->get<EmployeesController>(); }
    template <typename T>
    T *shown(const char *name = nullptr)
    {
        // Null when nothing matches. Hidden widgets are found too, so a non-null result means that
        // the widget exists, not that it can be seen.
        return name ? window.findChild<T *>(QString::fromLatin1(name)) : window.findChild<T *>();
    }
    EmployeesScreen *open()
    {
        auto *screen = new EmployeesScreen(&controller(), &window);
        window.layout()->addWidget(screen);
        return screen;
    }
    void closeDetails()
    {
        ModalLayer::close(shown<PersonDetailsBottomSheet>());
        // Waits for the sheet to be destroyed, not just hidden, so a later shown() cannot return
        // the old one.
        ASSERT_EVENTUALLY(!shown<PersonDetailsBottomSheet>());
    }
};

