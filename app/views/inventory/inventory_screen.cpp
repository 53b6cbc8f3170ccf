#include "views/inventory/inventory_screen.h"

#include "bindings/registry.h"
#include "controllers/stocktaking/stocktaking_controller.h"
#include "core/localization/app_language.h"
#include "core/routers/route_table.h"
#include "core/session/session_context.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/detach.h"
#include "models/stocktaking/stocktaking_type_helper.h"
#include "services/storages/storages_service.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroSignal>

#include <memory>

InventoryScreen::InventoryScreen(StocktakingController *controller, StoragesService *storages, QWidget *parent)
    : QWidget(parent), controller_(controller), storages_(storages)
{
    setObjectName(QStringLiteral("/inventory_screen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("inventory_title"));
    QFont big = title_->font();
    big.setBold(true);
    big.setPixelSize(20);
    title_->setFont(big);
    column->addWidget(title_);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("inventory_search"));
    search_->setClearButtonEnabled(true);
    column->addWidget(search_);
    empty_ = new QLabel(this);
    empty_->setObjectName(QStringLiteral("inventory_empty"));
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("inventory_list"));
    column->addWidget(list_, 1);
    retranslate();
    if (controller_) {
        connect(controller_, &StocktakingController::changed, this, [this] { render(); });
        startDetached(controller_->startWatchingStocktakings(), this);
    }
    connect(search_, &QLineEdit::textChanged, this, [this] { _onSearchChanged(); });
    startDetached(_loadStorageNames(), this);
    // After the first frame: every column, all of them selected.
    QTimer::singleShot(0, this, [this] {
        allColumns_ = columnNames();
        selectedColumns_ = allColumns_;
        render();
    });
    render();
}

QStringList InventoryScreen::columnNames()
{
    return {tx(u"رقم الجرد", u"Inventory Number", u"Envanter Numarası"),
            tx(u"نوع الجرد", u"Inventory Type", u"Envanter Türü"),
            tx(u"موظفين", u"employees", u"Çalışanlar"),
            tx(u"تاريخ الجرد", u"Inventory Date", u"Envanter Tarihi"),
            tx(u"صورة للجرد", u"Inventory Image", u"Envanter Resmi (hatırlatıcı)"),
            tx(u"ملاحظات", u"Notes", u"Notlar"),
            tx(u"إجمالي رصيد أول المدة من البضاعة", u"Total Opening Goods Balance", u"Toplam Açılış Mal Bakiyesi"),
            tx(u"إجمالي تكلفة الفارق", u"Total Missing Cost", u"Toplam Eksik Maliyet")};
}

QString InventoryScreen::statusLabel(const QString &status)
{
    const QString word = status.toLower();
    if (word == QStringLiteral("approved"))
        return isArabic() ? QStringLiteral("معتمد") : QStringLiteral("Approved");
    if (word == QStringLiteral("canceled") || word == QStringLiteral("cancelled"))
        return tx(u"تم الرفض", u"Rejected", u"Reddedildi");
    return tx(u"قيد الانتظار", u"Pending", u"Beklemede");
}

void InventoryScreen::retranslate()
{
    title_->setText(tx(u"الجرد", u"Inventory", u"Envanter"));
    search_->setPlaceholderText(tx(u"بحث", u"Search", u"Ara"));
}

void InventoryScreen::_onSearchChanged()
{
    if (controller_)
        controller_->searchStocktakings(search_->text());
}

QCoro::Task<void> InventoryScreen::_loadStorageNames()
{
    const QString org = SessionContext::organizationId().value_or(QString());
    if (org.isEmpty() || !storages_)
        co_return;
    QPointer<InventoryScreen> self(this);
    QList<OrganizationStorageModel> storages;
    try {
        auto scope = std::make_unique<QObject>();
        OrganizationStoragesWatch *watch = storages_->watchStorages(org, scope.get());
        QTimer limit;
        limit.setSingleShot(true);
        connect(watch, &OrganizationStoragesWatch::results, scope.get(),
                [&storages, &limit](const QList<OrganizationStorageModel> &list) {
                    storages = list;
                    limit.start(0);
                });
        connect(watch, &OrganizationStoragesWatch::error, scope.get(), [&limit](const QString &) { limit.start(0); });
        limit.start(storageNamesWaitMs);
        co_await qCoro(&limit, &QTimer::timeout);
        watch->cancel();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error loading storage names: ") + QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    _storageNames.clear();
    for (const OrganizationStorageModel &s : storages)
        _storageNames.insert(s.id, s.name);
    render();
}

void InventoryScreen::render()
{
    list_->clear();
    const QList<StocktakingModel> shown = controller_ ? controller_->stocktakings : QList<StocktakingModel>{};
    for (const StocktakingModel &s : shown) {
        QStringList parts{s.title, StocktakingTypeHelper::displayLabel(s.type, s.isPartial), statusLabel(s.status),
                          formatDdMmYyyy(s.createdAt)};
        const QString storage = _storageNames.value(s.storageId.value_or(QString()));
        if (!storage.isEmpty())
            parts << storage;
        auto *item = new QListWidgetItem(parts.join(QStringLiteral(" · ")), list_);
        item->setData(Qt::UserRole, s.id.value_or(QString()));
    }
    const bool loading = controller_ && controller_->isLoading;
    empty_->setVisible(shown.isEmpty() && !loading);
    empty_->setText(tx(u"لا يوجد جرد بعد", u"No stocktaking yet", u"Henüz envanter sayımı yok"));
}

void registerInventoryRoutes()
{
    RouteTable::setScreen(QStringLiteral("/inventory_screen"), [](const QVariantMap &) {
        StocktakingController *controller = nullptr;
        StoragesService *storages = nullptr;
        if (Registry::hasInstance()) {
            Registry &registry = Registry::instance();
            // One shared controller: the screen registry's when it has one, else the service
            // registry's, entered there for good.
            if (registry.isControllerRegistered<StocktakingController>())
                controller = &registry.controller<StocktakingController>();
            else if (registry.isRegistered<StocktakingController>())
                controller = &registry.put<StocktakingController>();
            if (registry.isRegistered<StoragesService>())
                storages = &registry.get<StoragesService>();
        }
        return static_cast<QWidget *>(new InventoryScreen(controller, storages));
    });
}
