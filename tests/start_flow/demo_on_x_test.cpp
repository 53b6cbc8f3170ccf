// The demo pharmacy as a new user meets it on a plain X server (Xvfb without a compositing manager,
// 1600×1000, the xcb platform), in the application's own look: a fresh start's language list and
// the pharmacy's logo, the permissions dialog of a demo employee, the wide screens with no control
// cut or covered, and every report tile under one header with readable axes. Each case grabs the
// screen into the test's shots folder. The cases below start Xvfb and run this program again on it
// as the child that registers the cases; without Xvfb they are skipped.
#include "controllers/employees/employees_controller.h"
#include "controllers/pharmacy_selection/pharmacy_selection_controller.h"
#include "core/routers/route_table.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/modal_layer.h"
#include "shell_frame_fixture.h"
#include "support/chart_texts.h"
#include "support/language_scope.h"
#include "support/local_db_queries.h"
#include "support/x_server.h"
#include "views/auth/login_screen.h"
#include "views/chat/widgets/floating_chat_button.h"
#include "views/employees/screens/employee_permissions_screen.h"
#include "views/employees/screens/employees_screen.h"
#include "views/employees/widgets/toggle_btn.h"
#include "views/reports/screens/categories/report_dashboard_screen.h"
#include "views/reports/widgets/custom_report_card.h"

#include <QAbstractItemView>
#include <QChartView>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace {

constexpr const char *kChild = "KAVELO_DEMO_ON_X_CHILD";

class DemoOnX : public ShellFrameDemo, public LocalDbQueries {
public:
    using Body = void (DemoOnX::*)();
    explicit DemoOnX(Body body) : body_(body) {}
    void TestBody() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        useTheAppsLook();
        window.move(0, 0);
        (this->*body_)();
    }

    void permissionsDialog();
    void wideScreensAt(QSize size);
    void wideScreensLarge() { wideScreensAt(QSize(1600, 1000)); }
    void wideScreensSmall() { wideScreensAt(QSize(1200, 720)); }
    void reportTiles();
    void freshStart();

protected:
    void showAt(QSize size)
    {
        window.setGeometry(QRect(QPoint(0, 0), size));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }
    static QString languageName(AppLanguage language)
    {
        return language == AppLanguage::Arabic ? "ar" : language == AppLanguage::Turkish ? "tr" : "en";
    }
    // Where the widget stands in the window, cut to every part that holds it (what of it can be seen).
    QRect shownRect(const QWidget *w) const
    {
        QRect shown(w->mapTo(&window, QPoint(0, 0)), w->size());
        for (const QWidget *p = w->parentWidget(); p && p != &window; p = p->parentWidget())
            shown &= QRect(p->mapTo(&window, QPoint(0, 0)), p->size());
        return shown;
    }
    // Scrolled to, as a person scrolls a list or a dialog to it.
    void reach(QWidget *w)
    {
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(p)) {
                scroll->ensureWidgetVisible(w, 0, 8);
                break;
            }
        settle(2);
    }
    // The widget is shown whole on the screen and paints something there (not an empty box).
    void expectPaintedWhole(QWidget *w, const QString &what, int ink = 20)
    {
        ASSERT_NE(w, nullptr) << what.toStdString();
        EXPECT_TRUE(w->isVisible()) << what.toStdString();
        EXPECT_EQ(shownRect(w), QRect(w->mapTo(&window, QPoint(0, 0)), w->size())) << what.toStdString() << " is cut";
        EXPECT_GT(xserver::inkPixels(xserver::shownOnScreen(w), 120), ink) << what.toStdString() << " paints nothing";
    }

private:
    Body body_;
};

// The child's cases: one for each parent below, so that each parent runs one child within its time.
const bool registered = [] {
    if (!qEnvironmentVariableIsSet(kChild))
        return false;
    const QList<std::pair<const char *, DemoOnX::Body>> cases{
        {"ThePermissionsDialog", &DemoOnX::permissionsDialog},
        {"TheWideScreensAt1600x1000", &DemoOnX::wideScreensLarge},
        {"TheWideScreensAt1200x720", &DemoOnX::wideScreensSmall},
        {"TheReportTiles", &DemoOnX::reportTiles},
        {"AFreshStart", &DemoOnX::freshStart},
    };
    for (const auto &[name, body] : cases)
        ::testing::RegisterTest("DemoOnXChild", name, nullptr, nullptr, __FILE__, __LINE__,
                                [body = body]() -> ::testing::Test * { return new DemoOnX(body); });
    return true;
}();

constexpr int kChildWaitMs = 110'000;

} // namespace

// Employees → "Adam Saleh" → Permissions, in the three languages: every switch of the dialog and its
// save button stand inside the dialog and paint on the screen, the switches show the stored grants,
// and a change saves.
TEST(DemoOnX, ThePermissionsDialogListsTheGrantsAndSaves)
{
    KAVELO_RUN_CHILD_ON_XVFB(kChild, "DemoOnXChild.ThePermissionsDialog", QSize(1600, 1000), kChildWaitMs);
}

void DemoOnX::permissionsDialog()
{
    useLanguageAndDirection(AppLanguage::English);
    showAt(QSize(1600, 1000));
    openReportsSection();
    if (HasFatalFailure())
        return;
    QWidget *page = pageShown(open("/employees_screen"));
    auto *screen = page ? (qobject_cast<EmployeesScreen *>(page) ? qobject_cast<EmployeesScreen *>(page) : page->findChild<EmployeesScreen *>())
                        : nullptr;
    ASSERT_NE(screen, nullptr);
    EmployeesController &staff = registry->get<EmployeesController>();
    ASSERT_EVENTUALLY_WITHIN(!staff.employees.isEmpty() && !staff.isLoading, 30'000);
    type(find<QLineEdit>("employees_search"), QStringLiteral("Adam"));
    std::optional<EmployeeWithUser> adam;
    ASSERT_EVENTUALLY([&] {
        for (const EmployeeWithUser &e : staff.employees)
            if (e.user.name == QStringLiteral("Adam Saleh") && !staff.isLoading)
                adam = e;
        return adam.has_value();
    }());
    const QString id = adam->employee.id.value_or(QString());
    const QStringList stored =
        EmployeePermissionsScreen::_parsePermissions(value("SELECT permissions FROM employees WHERE id = ?", {id}));

    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Arabic, AppLanguage::Turkish}) {
        SCOPED_TRACE(languageName(language).toStdString());
        useLanguageAndDirection(language);
        settle(2);
        QCoro::waitFor(screen->_onPermissionsTap(*adam));
        EmployeePermissionsScreen *dialog = nullptr;
        ASSERT_EVENTUALLY((dialog = window.findChild<EmployeePermissionsScreen *>()) != nullptr && !dialog->isLoading());
        ModalLayer *layer = ModalLayer::topmost(&window);
        ASSERT_NE(layer, nullptr);
        QWidget *card = layer->card();
        settle();
        const QString shot = xserver::saveScreen("permissions-" + languageName(language));
        SCOPED_TRACE(shot.toStdString());

        QList<EmployeePermissionsScreen::ToggleItem> items = EmployeePermissionsScreen::_buildItems() +
                                                             EmployeePermissionsScreen::_buildReportItems() +
                                                             EmployeePermissionsScreen::_buildRestrictionItems();
        const QRect cardRect(card->mapTo(&window, QPoint(0, 0)), card->size());
        for (const auto &item : items) {
            if (item.key == "students" && !dialog->studentsShown())
                continue;
            auto *toggle = dialog->findChild<ToggleBtn *>("permission_" + item.key);
            ASSERT_NE(toggle, nullptr) << item.key.toStdString();
            reach(toggle->parentWidget());
            const QString what = item.key + " \"" + item.label + "\"";
            EXPECT_TRUE(cardRect.contains(shownRect(toggle->parentWidget()))) << what.toStdString();
            expectPaintedWhole(toggle->parentWidget(), what);
            // The stored grant is ticked (an older list's "reports" ticks every report area).
            EXPECT_EQ(toggle->value(), dialog->isOn(item.key)) << what.toStdString();
            if (!item.key.startsWith("reports_"))
                EXPECT_EQ(dialog->isOn(item.key), stored.contains(item.key)) << what.toStdString();
        }
        auto *save = dialog->findChild<QPushButton *>("permissions_save");
        ASSERT_NE(save, nullptr);
        reach(save);
        SCOPED_TRACE(xserver::saveScreen("permissions-" + languageName(language) + "-end").toStdString());
        EXPECT_TRUE(cardRect.contains(shownRect(save)));
        expectPaintedWhole(save, "the save button");
        EXPECT_EQ(save->text(), tx(u"حفظ", u"Save", u"Kaydet"));
        if (language != AppLanguage::Turkish) {
            ModalLayer::close(dialog);
            ASSERT_EVENTUALLY(!window.findChild<EmployeePermissionsScreen *>());
            continue;
        }
        // A change saves.
        const QString key = stored.contains("expenses") ? "inventory" : "expenses";
        const bool before = dialog->isOn(key);
        reach(dialog->findChild<ToggleBtn *>("permission_" + key));
        QTest::mouseClick(dialog->findChild<ToggleBtn *>("permission_" + key), Qt::LeftButton);
        reach(save);
        QTest::mouseClick(save, Qt::LeftButton);
        QWidget *confirm = nullptr;
        ASSERT_EVENTUALLY((confirm = window.findChild<QWidget *>("confirm_button")) != nullptr && confirm->isVisible());
        QTest::mouseClick(confirm, Qt::LeftButton);
        ASSERT_EVENTUALLY(EmployeePermissionsScreen::_parsePermissions(value("SELECT permissions FROM employees WHERE id = ?", {id}))
                              .contains(key) == !before);
        ModalLayer::close(dialog);
    }
}

// "Add New Employee", the "+" of the point of sale's and Item Purchase's tabs, Item Purchase's
// upload, the balance sheet's calendar, the partners page's "%" and "Add partner", Settings' "Delete
// your account": at 1600×1000 and 1200×720, in the three languages, each is shown whole inside the
// window and paints, no button is cut at an edge, and the floating assistant button covers nothing.
TEST(DemoOnX, NoControlOfTheWideScreensIsCutOrCoveredAt1600x1000)
{
    KAVELO_RUN_CHILD_ON_XVFB(kChild, "DemoOnXChild.TheWideScreensAt1600x1000", QSize(1600, 1000), kChildWaitMs);
}
TEST(DemoOnX, NoControlOfTheWideScreensIsCutOrCoveredAt1200x720)
{
    KAVELO_RUN_CHILD_ON_XVFB(kChild, "DemoOnXChild.TheWideScreensAt1200x720", QSize(1600, 1000), kChildWaitMs);
}

void DemoOnX::wideScreensAt(QSize size)
{
    useLanguageAndDirection(AppLanguage::English);
    showAt(size);
    openReportsSection();
    if (HasFatalFailure())
        return;
    // The assistant's button floats over the window as over the application's signed-in pages.
    auto *assistant = new FloatingChatButton(&window);
    assistant->show();
    assistant->raise();
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Arabic, AppLanguage::Turkish}) {
        useLanguageAndDirection(language);
        settle(2);
        for (const WideScreen &s : wideScreens()) {
            SCOPED_TRACE(testing::Message() << s.route << " " << languageName(language).toStdString());
            QWidget *page = openWideScreen(s);
            ASSERT_NE(page, nullptr);
            const QString shot = xserver::saveScreen(QStringLiteral("wide-%1x%2-%3-%4")
                                                         .arg(size.width())
                                                         .arg(size.height())
                                                         .arg(languageName(language), QString::fromLatin1(s.route + 1)));
            SCOPED_TRACE(shot.toStdString());
            EXPECT_EQ(window.size(), size);
            expectNoButtonCut(page, size);
            for (const QString &name : s.controls) {
                // Found again once scrolled to: a late load may have built the page again meanwhile.
                if (QWidget *control = page->findChild<QWidget *>(name))
                    reach(control);
                expectPaintedWhole(page->findChild<QWidget *>(name), name);
            }
            // The assistant's button lies over no control or text of the page.
            const QRect floating(assistant->mapTo(&window, QPoint(0, 0)), assistant->size());
            for (QWidget *w : page->findChildren<QWidget *>()) {
                const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
                                     qobject_cast<QComboBox *>(w) || (qobject_cast<QLabel *>(w) && !qobject_cast<QLabel *>(w)->text().isEmpty());
                if (!control || !w->isVisible() || shownRect(w).isEmpty())
                    continue;
                EXPECT_FALSE(shownRect(w).intersects(floating.adjusted(FloatingChatButton::kRoom, FloatingChatButton::kRoom,
                                                                       -FloatingChatButton::kRoom, -FloatingChatButton::kRoom)))
                    << w->metaObject()->className() << " " << w->objectName().toStdString() << " at " << shownRect(w).x() << ","
                    << shownRect(w).y();
            }
            back();
        }
    }
}

// Every tile of the reports hub, and every report screen its hubs open, stands under one shell header
// at 1600×1000; the axis and bar texts of its charts are whole and not cut short with "…".
TEST(DemoOnX, EveryReportTileOpensUnderOneHeaderWithReadableAxes)
{
    KAVELO_RUN_CHILD_ON_XVFB(kChild, "DemoOnXChild.TheReportTiles", QSize(1600, 1000), kChildWaitMs);
}

void DemoOnX::reportTiles()
{
    useLanguageAndDirection(AppLanguage::English);
    showAt(QSize(1600, 1000));
    openReportsSection();
    if (HasFatalFailure())
        return;
    auto *hub = window.findChild<ReportDashboardScreen *>();
    ASSERT_NE(hub, nullptr);
    ASSERT_EVENTUALLY(hub->findChildren<CustomReportCard *>().size() == 8);
    QStringList routes;
    for (CustomReportCard *card : hub->findChildren<CustomReportCard *>())
        routes << card->report().route.value_or(QString());
    const auto expectReadable = [this](QWidget *page, const QString &route) {
        const QString shot = xserver::saveScreen(QStringLiteral("report-%1").arg(route.mid(1)));
        SCOPED_TRACE(shot.toStdString());
        EXPECT_EQ(shownHeaders(page).size(), 1);
        for (QChartView *chart : page->findChildren<QChartView *>()) {
            if (!chart->isVisible())
                continue;
            for (const ChartText &t : chartTexts(chart)) {
                EXPECT_FALSE(t.text.contains(QStringLiteral("…")) || t.text.contains(QStringLiteral("...")))
                    << chart->objectName().toStdString() << ": " << t.text.toStdString();
                EXPECT_TRUE(t.whole) << chart->objectName().toStdString() << ": " << t.text.toStdString();
            }
        }
        // The texts the charts place themselves (bar titles, value labels) and every other label: none
        // is cut short, unless its whole text shows when it is hovered.
        for (QLabel *label : page->findChildren<QLabel *>()) {
            if (!label->isVisible() || shownRect(label).isEmpty() || !label->text().contains(QStringLiteral("…")))
                continue;
            const bool wholeWhenHovered = !label->toolTip().isEmpty() ||
                                          (label->parentWidget() && label->parentWidget()->inherits("_TitleTooltip"));
            EXPECT_TRUE(wholeWhenHovered) << label->objectName().toStdString() << ": " << label->text().toStdString();
        }
    };
    // Then every report screen of the route table, as their hubs open them.
    for (const QString &route : RouteTable::routeNames())
        if (route.contains(QStringLiteral("report"), Qt::CaseInsensitive) && RouteTable::hasScreen(route) && !routes.contains(route) &&
            route != QStringLiteral("/reports_dashboard_screen"))
            routes << route;
    for (const QString &route : routes) {
        SCOPED_TRACE(route.toStdString());
        QWidget *page = pageShown(open(route));
        ASSERT_NE(page, nullptr);
        // Its figures come in: no loading indicator left (or, at the most, a few seconds).
        QDeadlineTimer loading(3000);
        const auto stillLoading = [page] {
            for (CustomLoadingWidget *w : page->findChildren<CustomLoadingWidget *>())
                if (w->isVisible())
                    return true;
            return false;
        };
        while (stillLoading() && !loading.hasExpired())
            QTest::qWait(50);
        settle();
        expectReadable(page, route);
        back();
    }
}

// A fresh start: sign-in, the language screen whose list shows its items when opened, the pharmacy
// choice and the rail with the pharmacy's logo painted.
TEST(DemoOnX, AFreshStartShowsTheLanguageListAndThePharmacysLogo)
{
    KAVELO_RUN_CHILD_ON_XVFB(kChild, "DemoOnXChild.AFreshStart", QSize(1600, 1000), kChildWaitMs);
}

void DemoOnX::freshStart()
{
    useLanguageAndDirection(AppLanguage::English);
    showAt(QSize(1600, 1000));
    PowerSyncManager::_connectBounded = [this](QString organizationId, QString) -> QCoro::Task<void> {
        client = std::make_unique<syncdb::SyncClient>(&PowerSyncManager::db());
        QVariantMap parameters{{"organization_id", organizationId}};
        co_await client->connect(PowerSyncManager::connector, parameters);
    };
    AppNavigator::clearAndShow("LoginScreen", new LoginScreen());
    settle();
    type(find<QWidget>("login_email"), kDemoManager);
    type(find<QWidget>("login_password"), kDemoPassword);
    click(find<QWidget>("login_submit"));
    ASSERT_EVENTUALLY_WITHIN(route() == "LanguageScreen", 30'000);
    for (const QString code : {"en", "ar", "tr"}) {
        SCOPED_TRACE(code.toStdString());
        auto *picker = find<QComboBox>("language_dropdown");
        ASSERT_NE(picker, nullptr);
        settle();
        picker->showPopup();
        QWidget *list = picker->view()->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
        settle();
        SCOPED_TRACE(xserver::saveScreen("language-list-" + code).toStdString());
        xserver::expectReadableOnScreen(list, "the language list");
        picker->hidePopup();
        const int index = picker->findData(code);
        picker->setCurrentIndex(index);
        emit picker->activated(index);
        settle();
        useLanguageAndDirection(code == "ar" ? AppLanguage::Arabic : code == "tr" ? AppLanguage::Turkish : AppLanguage::English);
        settle();
    }
    useLanguageAndDirection(AppLanguage::English);
    click(find<QWidget>("language_continue"));
    ASSERT_EVENTUALLY(route() == "PharmacySelectionScreen");
    PharmacySelectionController &selection = registry->get<PharmacySelectionController>();
    ASSERT_EVENTUALLY(!selection.roles.isEmpty() && find<QWidget>("pharmacy_card_0") != nullptr);
    // The seeded logo (a green round mark) comes in: the box is no longer one grey. Found again at
    // each look, as a late list builds the cards again.
    const auto logoPainted = [this](const QString &holder, const QString &name) {
        QWidget *at = find<QWidget>(holder);
        QWidget *logo = at && !name.isEmpty() ? at->findChild<QWidget *>(name) : at;
        return logo && logo->isVisible() && xserver::inkPixels(xserver::shownOnScreen(logo), 120) > 100;
    };
    const auto expectLogo = [&](const QString &holder, const QString &name, const QString &shot) {
        QDeadlineTimer deadline(15'000);
        while (!logoPainted(holder, name) && !deadline.hasExpired())
            QTest::qWait(50);
        const QString saved = xserver::saveScreen(shot);
        EXPECT_TRUE(logoPainted(holder, name)) << holder.toStdString() << " " << saved.toStdString();
    };
    expectLogo("pharmacy_card_0", "pharmacy_card_logo", "pharmacy-choice");
    click(find<QWidget>("pharmacy_card_0"));
    click(find<QWidget>("pharmacy_continue"));
    ASSERT_EVENTUALLY(route() == "HomeEntry");
    ASSERT_EVENTUALLY_WITHIN(registry->isControllerRegistered<DbInitializationController>() &&
                                 registry->get<DbInitializationController>().stage == InitializationStage::completed,
                             30'000);
    ASSERT_EVENTUALLY_WITHIN(find<QWidget>("drawer_logo") != nullptr, 30'000);
    expectLogo("drawer_logo", QString(), "rail");
}
