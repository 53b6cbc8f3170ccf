/*
 * Exercises the registry that builds shared objects on demand and runs the life cycle of
 * controllers. Small local types count constructions, starts and closes, which lets the tests tell
 * a plain lookup from a controller start. Builders receive the registry and fetch their own
 * dependencies from it. The last test runs the real startup configuration and compares the order
 * in which its controllers start.
 */
#include "bindings/init_configuration.h"
#include "bindings/registry.h"
#include "controllers/ads/ads_controller.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/drawer/settings_drawer_controller.h"
#include "controllers/header/header_controller.h"
#include "controllers/language/language_controller.h"
#include "controllers/pharmacy_selection/pharmacy_selection_controller.h"
#include "controllers/profile/profile_controller.h"
#include "controllers/theme/theme_controller.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/network/network_controller.h"
#include "core/cache/cache_controller.h"
#include "core/config/env_config.h"
#include "services/auth/auth_service.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {
struct Counted : Lifecycle {
    // The counters belong to the type, not to an object, so they can still be read after the
    // registry has dropped the instance.
    static inline int built = 0, inits = 0, closes = 0;
    Counted() { ++built; }
    void onInit() override { ++inits; }
    void onClose() override { ++closes; }
};
// Keeps only the address of its dependency, which lets a test compare it with the instance the
// registry hands out.
struct NeedsCounted {
    explicit NeedsCounted(Counted &c) : counted(&c) {}
    Counted *counted;
};
struct Flaky {};
struct SelfLooking {};

class RegistryTest : public ::testing::Test {
protected:
    // Each test gets a new fixture and registry, but static counters outlive both and would carry
    // over without this reset.
    void SetUp() override { Counted::built = Counted::inits = Counted::closes = 0; }
    Registry registry;
};
} // namespace

TEST_F(RegistryTest, OneInstancePerTypeSharedByDependents)
{
    registry.lazy<Counted>([](Registry &) { return std::make_unique<Counted>(); });
    // Looking up the dependency inside the builder means that asking for the dependent type alone
    // also builds Counted.
    registry.lazy<NeedsCounted>([](Registry &r) { return std::make_unique<NeedsCounted>(r.get<Counted>()); });
    EXPECT_EQ(Counted::built, 0); // nothing is built at registration
    NeedsCounted &a = registry.get<NeedsCounted>();
    EXPECT_EQ(&a, &registry.get<NeedsCounted>());
    EXPECT_EQ(a.counted, &registry.get<Counted>());
    EXPECT_EQ(Counted::built, 1);
    EXPECT_EQ(Counted::inits, 0); // a lookup alone starts no life cycle
}

TEST_F(RegistryTest, UnknownTypesAndCyclesFail)
{
    EXPECT_THROW(registry.get<Counted>(), RegistryError);
    // The builder asks for the type it is still building. The registry has to notice this and
    // throw, otherwise the lookup would recurse without end.
    registry.lazy<SelfLooking>([](Registry &r) {
        r.get<SelfLooking>();
        return std::make_unique<SelfLooking>();
    });
    EXPECT_THROW(registry.get<SelfLooking>(), RegistryError);
}

TEST_F(RegistryTest, FailedBuilderIsTriedAgain)
{
    int attempts = 0;
    registry.lazy<Flaky>([&attempts](Registry &) {
        // The first call throws and the second succeeds, so a final count of 2 shows that the
        // failure was not remembered as a result.
        if (++attempts == 1)
            throw std::runtime_error("not yet");
        return std::make_unique<Flaky>();
    });
    EXPECT_THROW(registry.get<Flaky>(), std::runtime_error);
    // A failing builder leaves the registration in place, which is what makes the retry possible.
    EXPECT_TRUE(registry.isRegistered<Flaky>());
    EXPECT_NO_THROW(registry.get<Flaky>());
    EXPECT_EQ(attempts, 2);
}

TEST_F(RegistryTest, ControllerRegistryRulesAndDeleteAndReset)
{
    registry.lazy<Counted>([](Registry &) { return std::make_unique<Counted>(); });
    EXPECT_THROW(registry.controller<Counted>(), RegistryError); // not put: only the locator has it
    // The plain lookup builds the object but does not start it; the start count becomes 1 only
    // through the controller path below.
    EXPECT_NO_THROW(registry.get<Counted>());
    registry.putRecreatable<Counted>();
    Counted *first = &registry.controller<Counted>();
    EXPECT_EQ(Counted::inits, 1);
    EXPECT_EQ(first, &registry.controller<Counted>());
    EXPECT_EQ(Counted::inits, 1);

    // Closes the instance and drops it but keeps the recipe, so the next controller lookup can
    // build a new one.
    registry.deleteAndReset<Counted>();
    EXPECT_EQ(Counted::closes, 1);
    EXPECT_FALSE(registry.hasBuilt<Counted>());
    registry.controller<Counted>(); // built and started again
    // Two constructions in total: one from the plain lookup and one after the reset. The first
    // controller lookup therefore reused the object that was already built.
    EXPECT_EQ(Counted::built, 2);
    EXPECT_EQ(Counted::inits, 2);
}

TEST_F(RegistryTest, PutStartsAtOnceAndOnlyOnce)
{
    registry.lazy<Counted>([](Registry &) { return std::make_unique<Counted>(); });
    registry.put<Counted>();
    // Repeating the call must not run onInit a second time.
    registry.put<Counted>();
    EXPECT_EQ(Counted::inits, 1);
    EXPECT_TRUE(registry.isControllerRegistered<Counted>());
}

TEST_F(RegistryTest, StartupControllersStartInTheirOrder)
{
    SettingsAccess settings;
    EnvConfig::loadFile(QStringLiteral(":/assets/.env.dev"));
    // Waits until the coroutine has finished, so the start order read below is complete.
    QCoro::waitFor(initConfiguration(registry, settings));
    // The text of these type names depends on the compiler, so the list is built with typeid
    // instead of literal strings.
    const std::vector<std::string> expected = {
        typeid(LanguageController).name(),    typeid(ProfileController).name(),
        typeid(PharmacySelectionController).name(), typeid(NetworkController).name(), typeid(HeaderController).name(),
        typeid(DrawerScreenController).name(), typeid(SettingsDrawerController).name(),
        typeid(AdsController).name(),         typeid(AuthController).name(),
        typeid(CacheController).name(),
    };
    EXPECT_EQ(registry.initOrder(), expected);
    EXPECT_TRUE(registry.isRegistered<ThemeController>());
    EXPECT_FALSE(registry.hasBuilt<ThemeController>()); // lazy until looked up
    // The services inside the authentication service are the shared instances.
    AuthService &auth = registry.get<AuthService>();
    EXPECT_EQ(&auth, &registry.get<AuthService>());
    // The controller must hold the very object the registry shares; a second service would pass a
    // comparison of values but not of addresses.
    EXPECT_EQ(&registry.get<AuthController>().service(), &auth);
}
