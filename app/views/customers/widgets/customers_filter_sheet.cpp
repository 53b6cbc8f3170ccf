#include "views/customers/widgets/customers_filter_sheet.h"

#include "bindings/registry.h"
#include "controllers/customers/customers_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/wrap_layout.h"
#include "services/auth/auth_service.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kDefaultSort = QStringLiteral("balance_desc");
const QString kDefaultBalance = QStringLiteral("all");

QString allText() { return tx(u"الكل", u"all", u"tümü"); }

AuthService *authService()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return nullptr;
    return &Registry::instance().get<AuthService>();
}

} // namespace

CustomersFilterSheet::CustomersFilterSheet(CustomersController *controller, QWidget *parent)
    : QWidget(parent), controller_(controller)
{
    setObjectName(QStringLiteral("customers_filter_sheet"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 20);
    content_ = new QVBoxLayout;
    outer->addLayout(content_);
    if (controller_) {
        _sortBy = controller_->sortBy;
        _typeFilter = controller_->typeFilter;
        _balanceFilter = controller_->balanceFilter;
        _createdByFilter = controller_->createdByFilter;
    } else {
        _sortBy = kDefaultSort;
        _balanceFilter = kDefaultBalance;
    }
    startOperatorScopedGates(this);
    rebuild();
    if (isManager)
        startDetached(_loadCreators(), this);
}

CustomersFilterSheet::~CustomersFilterSheet() { stopOperatorScopedGates(); }

QCoro::Task<void> CustomersFilterSheet::show(QWidget *screen, CustomersController *controller)
{
    const AppSheet::Builder builder = [controller] { return static_cast<QWidget *>(new CustomersFilterSheet(controller)); };
    co_await AppSheet::show(screen, builder, std::nullopt, 520);
}

void CustomersFilterSheet::readRoleGates()
{
    AuthService *auth = authService();
    const bool manager = auth && auth->isManager();
    const bool changed = manager != isManager;
    isManager = manager;
    if (changed && content_)
        rebuild();
}

QCoro::Task<void> CustomersFilterSheet::_loadCreators()
{
    QPointer<CustomersFilterSheet> self(this);
    QPointer<CustomersController> controller = controller_;
    if (!controller)
        co_return;
    QList<CreatorOption> list;
    try {
        list = co_await controller->getCreators();
    } catch (const std::exception &) {
        co_return;
    }
    if (!self)
        co_return;
    creators = list;
    rebuild();
}

void CustomersFilterSheet::_reset()
{
    _sortBy = kDefaultSort;
    _typeFilter.reset();
    _balanceFilter = kDefaultBalance;
    _createdByFilter.reset();
    rebuild();
}

QCoro::Task<void> CustomersFilterSheet::_apply()
{
    QPointer<CustomersFilterSheet> self(this);
    QPointer<CustomersController> controller = controller_;
    if (controller)
        co_await controller->applyFilters(_balanceFilter, _createdByFilter, _sortBy, _typeFilter);
    if (self)
        ModalLayer::close(this);
}

void CustomersFilterSheet::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && content_)
        rebuild();
    QWidget::changeEvent(event);
}

QWidget *CustomersFilterSheet::_sectionTitle(const QString &title)
{
    auto *label = new QLabel(title, this);
    QFont f = label->font();
    f.setBold(true);
    f.setPixelSize(14);
    label->setFont(f);
    label->setContentsMargins(0, 12, 0, 4);
    return label;
}

QWidget *CustomersFilterSheet::_chips(const QString &group, const Chips &chips, const std::optional<QString> &pending,
                                      std::function<void(const std::optional<QString> &)> onPick)
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("customers_filter_") + group);
    auto *wrap = new WrapLayout(box, 8, 8);  // chips 8 px apart across and down
    for (const auto &[key, label] : chips) {
        auto *chip = new QPushButton(label, box);
        chip->setObjectName(QStringLiteral("chip_") + group + QLatin1Char('_') + key.value_or(QStringLiteral("all")));
        const bool selected = key == pending || (!key && pending && pending->isEmpty());
        chip->setProperty("selected", selected);
        chip->setStyleSheet(selected ? QStringLiteral("QPushButton { color: #0277BF; background: rgba(2, 119, 191, 26); "
                                                      "border: 1px solid #0277BF; border-radius: 14px; padding: 4px 12px; "
                                                      "font-weight: bold; }")
                                     : QStringLiteral("QPushButton { border: 1px solid rgba(0, 0, 0, 40); border-radius: 14px; "
                                                      "padding: 4px 12px; }"));
        const std::optional<QString> k = key;
        connect(chip, &QPushButton::clicked, this, [this, onPick, k] {
            onPick(k);
            rebuild();
        });
        wrap->addWidget(chip);
    }
    return box;
}

void CustomersFilterSheet::rebuild()
{
    while (QLayoutItem *item = content_->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        if (item->layout())
            delete item->layout();
        delete item;
    }
    auto *header = new QWidget(this);
    auto *h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("☰  ") + tx(u"فلترة", u"Filter", u"Filtre"), header);
    QFont f = title->font();
    f.setBold(true);
    f.setPixelSize(18);
    title->setFont(f);
    h->addWidget(title);
    h->addStretch();
    auto *clear = new QPushButton(tx(u"مسح", u"Clear", u"Temizle"), header);
    clear->setObjectName(QStringLiteral("customers_filter_clear"));
    clear->setFlat(true);
    connect(clear, &QPushButton::clicked, this, [this] { _reset(); });
    h->addWidget(clear);
    content_->addWidget(header);

    content_->addWidget(_sectionTitle(tx(u"ترتيب", u"Sort", u"Sırala")));
    content_->addWidget(_chips(QStringLiteral("sort"),
                               {{QStringLiteral("balance_desc"), tx(u"الأعلى رصيداً", u"Highest balance", u"En yüksek bakiye")},
                                {QStringLiteral("balance_asc"), tx(u"الأقل رصيداً", u"Lowest balance", u"En düşük bakiye")},
                                {QStringLiteral("name_asc"), tx(u"الاسم", u"Name", u"Ad")},
                                {QStringLiteral("recent"), tx(u"الأحدث حركة", u"Recently active", u"Son işlem")}},
                               _sortBy, [this](const std::optional<QString> &k) { _sortBy = k.value_or(kDefaultSort); }));
    content_->addWidget(_sectionTitle(tx(u"الرصيد", u"Balance", u"Bakiye")));
    content_->addWidget(_chips(QStringLiteral("balance"),
                               {{QStringLiteral("all"), allText()},
                                {QStringLiteral("debtors"), tx(u"مدينون لك", u"Owes you", u"Size borçlu")},
                                {QStringLiteral("creditors"), tx(u"لهم رصيد", u"In credit", u"Alacaklı")},
                                {QStringLiteral("settled"), tx(u"مسدّدون", u"Settled", u"Kapalı")}},
                               _balanceFilter,
                               [this](const std::optional<QString> &k) { _balanceFilter = k.value_or(kDefaultBalance); }));
    content_->addWidget(_sectionTitle(tx(u"نوع الزبون", u"Customer Type", u"Müşteri Türü")));
    content_->addWidget(_chips(QStringLiteral("type"),
                               {{std::nullopt, allText()},
                                {QStringLiteral("personal"), tx(u"شخصي", u"Personal", u"Bireysel")},
                                {QStringLiteral("company"), tx(u"شركة", u"Company", u"Şirket")},
                                {QStringLiteral("insurance_company"), tx(u"شركة تأمين", u"Insurance Company", u"Sigorta Şirketi")},
                                {QStringLiteral("organization"), tx(u"مؤسسة", u"Organization", u"Organizasyon")}},
                               _typeFilter, [this](const std::optional<QString> &k) { _typeFilter = k; }));
    if (isManager && !creators.isEmpty()) {
        Chips chips{{std::nullopt, allText()}};
        for (const CreatorOption &c : creators)
            chips.append({c.id, c.name});
        content_->addWidget(_sectionTitle(tx(u"أُضيف بواسطة", u"Added by", u"Ekleyen")));
        content_->addWidget(_chips(QStringLiteral("creator"), chips, _createdByFilter,
                                   [this](const std::optional<QString> &k) { _createdByFilter = k; }));
    }
    auto *apply = new QPushButton(tx(u"تطبيق", u"Apply", u"Uygula"), this);
    apply->setObjectName(QStringLiteral("customers_filter_apply"));
    apply->setMinimumHeight(44);
    connect(apply, &QPushButton::clicked, this, [this] { startDetached(_apply(), this); });
    content_->addSpacing(16);
    content_->addWidget(apply);
}
