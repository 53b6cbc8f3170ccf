#pragma once

// The point-of-sale screen over a fresh database in a shown 1280×720 window, the demo pharmacy
// signed in as a cashier; a stepping clock keeps separate key presses apart for the wedge.

#include "money/cashbox_screens_fixture.h"

#include "core/cache/app_storage.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "services/pos/pos_draft_service.h"
#include "views/pos/screens/point_of_sales_screen.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

// English texts for the length of a test.
struct English {
    AppLanguage before = activeLanguage();
    English() { activeLanguageObs().set(AppLanguage::English); }
    ~English() { activeLanguageObs().set(before); }
};

class PosScreenTest : public CashboxScreensTest {
protected:
    qint64 clockMs = 0;
    qint64 clockStepMs = 200;

    void SetUp() override
    {
        CashboxScreensTest::SetUp();
        AppStorage::resetForTests(); // a settings store of this test's own home
        awaitTask(AppStorage::init(QStringLiteral("dev")));
        signIn("employee", {"invoice_backdate"});
        clockMs = QDateTime(QDate(2026, 3, 5), QTime(10, 0)).toMSecsSinceEpoch();
        Clock::setNowForTesting([this] {
            clockMs += clockStepMs;
            return QDateTime::fromMSecsSinceEpoch(clockMs);
        });
        PointOfSalesScreenState::multiStorageForTests() = [](QString) -> QCoro::Task<bool> { co_return false; };
    }
    void TearDown() override
    {
        closeScreen();
        PointOfSalesScreenState::multiStorageForTests() = nullptr;
        CashboxScreensTest::TearDown();
    }
    PointOfSalesScreen *openPos(PointOfSalesScreen::Args args = {})
    {
        screen = open(new PointOfSalesScreen(std::move(args)));
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
        return screen;
    }
    // Closes every layer over the screen (the camera scanner, dialogs).
    void closeModals()
    {
        while (ModalLayer *layer = ModalLayer::topmost(&window)) {
            layer->finish();
            QCoreApplication::processEvents();
        }
    }
    void closeScreen()
    {
        closeModals();
        if (screen) {
            AppNavigator::stack()->removeWidget(screen);
            delete screen;
            screen.clear();
        }
    }
    // Cost quotes that answer at once and record nothing.
    static void stubCostSources()
    {
        auto &s = PointOfSalesScreenState::sources();
        s.fifoQuote = [](QString) -> QCoro::Task<std::optional<double>> { co_return std::nullopt; };
        s.averageQuote = [](QString, QString, double) -> QCoro::Task<std::optional<double>> { co_return 7.456; };
        s.lastKnownCost = [](QString, QString) -> QCoro::Task<std::optional<double>> { co_return std::nullopt; };
        s.mainStorageQuantity = [](QString, QString) -> QCoro::Task<std::optional<double>> { co_return 0.0; };
    }
    // The cost quotes, and a fresh catalogue read that finds nothing (the chosen product stays as given).
    static void stubEntrySources()
    {
        stubCostSources();
        PointOfSalesScreenState::sources().productById = [](QString, QString) -> QCoro::Task<std::optional<OrganizationProductModel>> {
            co_return std::nullopt;
        };
    }
    static QString snack() { return AppSnackBar::currentKey().value_or(QString()); }
    QLineEdit *field(const char *name) { return window.findChild<QLineEdit *>(name); }
    template <typename T = QWidget>
    T *child(const QString &name) { return window.findChild<T *>(name); }
    // One key through the window, as the platform delivers it.
    void key(int k, const QString &text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent down(QEvent::KeyPress, k, modifiers, text);
        QApplication::sendEvent(window.windowHandle(), &down);
        QKeyEvent up(QEvent::KeyRelease, k, modifiers, text);
        QApplication::sendEvent(window.windowHandle(), &up);
    }
    static InvoiceTabData tabWith(const QString &boxes)
    {
        InvoiceTabData tab;
        tab.selectedItem = "Panadol";
        tab.boxCount = boxes;
        return tab;
    }
    static void storeDraft(bool refund, const QList<InvoiceTabData> &tabs, int selected = 0)
    {
        PosDraftService::saveDraft(refund, kOrg, selected, tabs);
    }
    std::optional<PosDraftData> storedDraft(bool refund = false) { return PosDraftService::loadDraft(refund, kOrg); }
    static CartRow line(const QString &item, const QString &amount)
    {
        return CartRow{{"Item", item}, {"Amount", amount}};
    }

    QPointer<PointOfSalesScreen> screen;
};
