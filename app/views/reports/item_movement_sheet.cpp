#include "views/reports/item_movement_sheet.h"

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/money.h"
#include "core/utils/quantity_formatter.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/custom_loading_widget.h"

#include <QCoroCore>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QLabel *label(const QString &text, const QColor &color, int size, int weight, const QString &name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3;").arg(color.name()).arg(size).arg(weight));
    return l;
}
const QColor kGreen(0x07, 0xBD, 0x74);
const QColor kRed(0xF7, 0x55, 0x55);
} // namespace

ItemMovementSheet::Loader &ItemMovementSheet::loader()
{
    static Loader l = [](QString org, QString product) { return ItemMovementService::movements(std::move(org), std::move(product)); };
    return l;
}

QString ItemMovementSheet::signedQuantity(const ItemMovement &m)
{
    return (m.incoming ? QStringLiteral("+") : QStringLiteral("-")) + formatQty(m.quantity);
}

QString ItemMovementSheet::kindText(const ItemMovement &m)
{
    if (m.stocktaking)
        return tx(u"جرد", u"Stocktaking", u"Sayım");
    if (m.transfer)
        return m.incoming ? tx(u"تحويل وارد", u"Transfer in", u"Gelen transfer") : tx(u"تحويل صادر", u"Transfer out", u"Giden transfer");
    return m.incoming ? tx(u"وارد", u"In", u"Giriş") : tx(u"صادر", u"Out", u"Çıkış");
}

ItemMovementSheet::ItemMovementSheet(QString organizationId, QString productId, QString productName, bool inSheet, QWidget *parent)
    : QWidget(parent), organizationId_(std::move(organizationId)), productId_(std::move(productId))
{
    setObjectName(QStringLiteral("item_movement_sheet"));
    QVBoxLayout *column = AppSheet::panelColumn(this, inSheet);
    QHBoxLayout *header = AppSheet::headerRow();
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(tx(u"تقرير حركة الصنف", u"Item Movement Report", u"Ürün Hareketi Raporu"), ColorsManager::blackText(),
                            16, 700, QStringLiteral("item_movement_title"), this));
    auto *name = label(productName.isEmpty() ? QStringLiteral("-") : productName, ColorsManager::grayLight400(), 13, 500,
                       QStringLiteral("item_movement_product"), this);
    name->setWordWrap(true);
    titles->addWidget(name);
    header->addLayout(titles, 1);
    header->addWidget(AppSheet::closeButton(tx(u"إغلاق", u"Close", u"Kapat"), this), 0, Qt::AlignTop);
    column->addLayout(header);

    auto *lines = new QWidget;
    list_ = new QVBoxLayout(lines);
    list_->setContentsMargins(20, 0, 20, 16);
    list_->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("item_movement_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(lines);
    scroll->setMinimumHeight(240);
    column->addWidget(scroll, 1);

    if (organizationId_.isEmpty() || productId_.isEmpty()) {
        showMessage(tx(u"لم يتم اختيار صيدلية نشطة.", u"No active pharmacy selected.", u"Aktif eczane seçilmedi."));
        return;
    }
    auto *loading = new CustomLoadingWidget(32, QColor(), lines);
    loading->setObjectName(QStringLiteral("item_movement_loading"));
    list_->addWidget(loading, 0, Qt::AlignCenter);
    list_->addStretch(1);
    QCoro::connect(load(), this, [] {});
}

void ItemMovementSheet::clearList()
{
    while (QLayoutItem *item = list_->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

void ItemMovementSheet::showMessage(const QString &text)
{
    clearList();
    auto *message = label(text, ColorsManager::grayLight400(), 13, 400, QStringLiteral("item_movement_message"), nullptr);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setContentsMargins(0, 36, 0, 36);
    list_->addWidget(message);
    list_->addStretch(1);
}

void ItemMovementSheet::showRows(const QList<ItemMovement> &rows)
{
    if (rows.isEmpty()) {
        showMessage(tx(u"لا توجد حركات مخزون لهذا الصنف بعد.", u"No stock movements yet for this product.",
                       u"Bu ürün için henüz stok hareketi yok."));
        return;
    }
    clearList();
    QWidget *host = list_->parentWidget();
    for (int i = 0; i < rows.size(); ++i) {
        const ItemMovement &m = rows.at(i);
        auto *line = new QWidget(host);
        line->setObjectName(QStringLiteral("item_movement_row"));
        line->setProperty("at", m.at);
        auto *l = new QHBoxLayout(line);
        l->setContentsMargins(0, 10, 0, 10);
        auto *left = new QVBoxLayout;
        left->setSpacing(2);
        left->addWidget(label(kindText(m), ColorsManager::blackText(), 13, 600, QStringLiteral("item_movement_kind"), line));
        QStringList caption;
        caption << QStringLiteral("\u2066%1\u2069").arg(m.at.left(16));
        if (!m.storageName.isEmpty())
            caption << m.storageName;
        if (m.unitCost)
            caption << tx(u"التكلفة", u"Cost", u"Maliyet") + QStringLiteral(": ") + Money::centsText(*m.unitCost);
        left->addWidget(label(caption.join(QStringLiteral(" • ")), ColorsManager::grayLight400(), 12, 400,
                              QStringLiteral("item_movement_caption"), line));
        l->addLayout(left, 1);
        auto *qty = label(signedQuantity(m), m.incoming ? kGreen : kRed, 14, 700, QStringLiteral("item_movement_qty"), line);
        qty->setLayoutDirection(Qt::LeftToRight);
        l->addWidget(qty);
        if (i > 0) {
            auto *divider = new QFrame(host);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: %1;").arg(ColorsManager::grayLight300().name()));
            list_->addWidget(divider);
        }
        list_->addWidget(line);
    }
    list_->addStretch(1);
}

QCoro::Task<void> ItemMovementSheet::load()
{
    QPointer<ItemMovementSheet> self(this);
    QList<ItemMovement> rows;
    QString error;
    try {
        const Loader read = loader();
        QCoro::Task<QList<ItemMovement>> reading = read(organizationId_, productId_);
        rows = co_await std::move(reading);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // A sheet closed before the answer changes nothing.
    if (!self)
        co_return;
    if (!error.isEmpty())
        showMessage(error);
    else
        showRows(rows);
}

void ItemMovementSheet::show(QWidget *context, QString organizationId, QString productId, QString productName)
{
    AppSheet::Options options;
    options.backgroundColor = ColorsManager::white();
    options.maxWidth = 640;
    options.maxHeight = 720;
    options.draggable = DraggableSheetSizes{0.75, 0.4, 1.0};
    AppSheet::open(
        context,
        AppSheet::SheetBuilder([org = std::move(organizationId), id = std::move(productId), name = std::move(productName)](bool inSheet)
                                   -> QWidget * { return new ItemMovementSheet(org, id, name, inSheet); }),
        std::move(options));
}
