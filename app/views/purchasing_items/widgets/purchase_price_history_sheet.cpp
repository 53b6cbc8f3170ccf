/*
 * Reads the earlier purchases of one product and shows them as a list of tiles in a sheet. show is
 * the entry point: it awaits the rows, checks that the calling widget still exists, and gives
 * AppSheet a builder that creates the panel from those rows. The panel creates one
 * _PriceHistoryTile per row in the order received, or a message when there are none. Each tile
 * reads its values straight from the row map by column name and uses _formatDate for its date.
 */
#include "views/purchasing_items/widgets/purchase_price_history_sheet.h"

#include "bindings/registry.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/styles/dark_mode.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/responsive.h"
#include "core/utils/row_values.h"
#include "core/widgets/app_sheet.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "views/sync/first_sync_gate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kBlue = QColor::fromRgba(0xFF0277BF);

// Turns a null or invalid value into an empty string, so callers need only one emptiness test for
// a missing column and a blank one.
QString text(const QVariant &value)
{
    return value.isNull() || !value.isValid() ? QString() : value.toString();
}

// "label: value" after a small muted icon, all at 11.5.
QWidget *miniInfo(const QString &icon, const QString &label, const QString &value, const QString &name, QWidget *parent)
{
    auto *info = new QLabel(parent);
    info->setObjectName(name);
    info->setTextFormat(Qt::RichText);
    // The label and value are escaped because the text is rich text; otherwise a "<" in stored
    // data would be read as markup. The three-argument arg fills all places in one pass, so a
    // percent sign in a value, or the "%" used as the discount icon, is not taken for a place
    // marker.
    info->setText(QStringLiteral("<span style='color:#8A8A8A'>%1 %2: </span><b>%3</b>")
                      .arg(icon, label.toHtmlEscaped(), value.toHtmlEscaped()));
    // Keeps the plain value readable, without the icon, label and markup.
    info->setProperty("value", value);
    info->setStyleSheet(QStringLiteral("font-size: 11.5px;"));
    return info;
}

// Prefers the registered service and otherwise returns one shared fallback. Both outlive the call,
// which matters because show keeps using the service's task across a suspension.
PurchasingItemsService &service()
{
    static PurchasingItemsService fallback;
    if (Registry::hasInstance() && Registry::instance().isRegistered<PurchasingItemsService>())
        return Registry::instance().get<PurchasingItemsService>();
    return fallback;
}

} // namespace


QString PurchasePriceHistorySheet::_formatDate(const QVariantMap &row)
{
    QString raw = text(row.value(QStringLiteral("invoice_date"))).trimmed();
    if (raw.isEmpty())
        raw = text(row.value(QStringLiteral("created_at"))).trimmed();
    if (raw.isEmpty())
        return QStringLiteral("—");
    // Tries the form with milliseconds first, then the one without.
    QDateTime parsed = QDateTime::fromString(raw, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(raw, Qt::ISODate);
    if (!parsed.isValid()) {
        const QDate day = QDate::fromString(raw.left(10), Qt::ISODate);
        // Only a text of at most ten characters is tried as a bare day. A longer one that failed
        // both readings is returned as stored instead of being cut to its first ten characters.
        if (!day.isValid() || raw.size() > 10)
            return raw;
        parsed = QDateTime(day, QTime(0, 0));
    }
    // The conversion can move the day: "2024-03-05T22:30:00Z" shows as 2024-03-06 where local time
    // is three hours ahead of UTC.
    return parsed.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

// Every value is read while building, so the tile keeps no reference to the row.
_PriceHistoryTile::_PriceHistoryTile(const QVariantMap &row, bool isFirst, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("price_history_tile"));
    setProperty("first", isFirst);
    // A plain QWidget subclass does not paint a style sheet border or background without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    QColor edge = kBlue;
    edge.setAlphaF(0.4);
    // The rule selects by object name, so the border applies to the tile and not to the labels
    // inside it. The edge is written with its alpha: 0.4 becomes 66 in hex, giving "#660277bf".
    setStyleSheet(isFirst ? QStringLiteral("#price_history_tile { border: 1.5px solid %1; border-radius: 12px; }").arg(edge.name(QColor::HexArgb))
                          : QStringLiteral("#price_history_tile { border: 1px solid #E0E0E0; border-radius: 12px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    auto *top = new QHBoxLayout();
    const QString stored = text(row.value(QStringLiteral("supplier_name")));
    // Falls back only when the stored name is blank; otherwise the name is shown untrimmed.
    const QString supplier = stored.trimmed().isEmpty() ? tx(u"مورد", u"supplier", u"Tedarikçi Şirket") : stored;
    auto *name = new QLabel(QStringLiteral("👤 ") + supplier, this);
    name->setObjectName(QStringLiteral("price_history_supplier"));
    name->setProperty("value", supplier);
    name->setStyleSheet(QStringLiteral("font-weight: bold;"));
    top->addWidget(name, 1);
    const QString cost = CurrencyHelper::formatAmount(RowValues::toDouble(row.value(QStringLiteral("cost_price"))));
    auto *price = new QLabel(cost, this);
    price->setObjectName(QStringLiteral("price_history_cost"));
    price->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; color: %1;").arg(kBlue.name()));
    top->addWidget(price);
    column->addLayout(top);

    auto *facts = new QHBoxLayout();
    facts->setSpacing(12);
    facts->addWidget(miniInfo(QStringLiteral("📅"), tx(u"التاريخ", u"Date", u"Tarih"), PurchasePriceHistorySheet::_formatDate(row),
                              QStringLiteral("price_history_date"), this));
    const double quantity = RowValues::toDouble(row.value(QStringLiteral("quantity")));
    const double bonus = RowValues::toDouble(row.value(QStringLiteral("bonus")));
    QString amount = formatQty(quantity);
    // The bonus is appended in brackets after the quantity and is not added to it. Zero or a
    // missing bonus leaves the quantity alone.
    if (bonus > 0)
        amount += QStringLiteral(" (+") + formatQty(bonus) + QLatin1Char(')');
    facts->addWidget(miniInfo(QStringLiteral("📦"), tx(u"الكمية", u"Quantity", u"Miktar"), amount,
                              QStringLiteral("price_history_quantity"), this));
    const double discount = RowValues::toDouble(row.value(QStringLiteral("discount")));
    // Shown as a whole percentage, with halves rounded away from zero: 12.5 reads "13%". No
    // discount, no entry.
    if (discount > 0)
        facts->addWidget(miniInfo(QStringLiteral("%"), tx(u"الخصم", u"Discount", u"İndirim"),
                                  QString::number(qint64(std::round(discount))) + QLatin1Char('%'),
                                  QStringLiteral("price_history_discount"), this));
    const QString number = text(row.value(QStringLiteral("invoice_number"))).trimmed();
    if (!number.isEmpty())
        facts->addWidget(miniInfo(QStringLiteral("#"), tx(u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası"), number,
                                  QStringLiteral("price_history_invoice_number"), this));
    facts->addStretch(1);
    column->addLayout(facts);
}

// inSheet is passed on to AppSheet::panelColumn, which supplies the column everything else is
// added to. The rows are used only during construction.
PurchasePriceHistorySheet::PurchasePriceHistorySheet(QString productName, QList<QVariantMap> rows, bool inSheet, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("purchase_price_history_sheet"));
    QVBoxLayout *column = AppSheet::panelColumn(this, inSheet);
    QHBoxLayout *header = AppSheet::headerRow();
    auto *icon = new QLabel(QStringLiteral("🕘"), this);
    icon->setStyleSheet(QStringLiteral("color: %1; font-size: 20px;").arg(kBlue.name()));
    header->addWidget(icon);
    auto *titles = new QVBoxLayout();
    auto *title = new QLabel(tx(u"سجل أسعار الشراء", u"Purchase price history", u"Satın alma fiyat geçmişi"), this);
    title->setObjectName(QStringLiteral("price_history_title"));
    title->setStyleSheet(QStringLiteral("font-weight: 900; font-size: 16px;"));
    titles->addWidget(title);
    if (!productName.trimmed().isEmpty()) {
        auto *product = new QLabel(productName, this);
        product->setObjectName(QStringLiteral("price_history_product"));
        product->setStyleSheet(QStringLiteral("color: #8A8A8A;"));
        titles->addWidget(product);
    }
    header->addLayout(titles, 1);
    header->addWidget(AppSheet::closeButton(tx(u"إغلاق", u"Close", u"Close"), this));
    column->addLayout(header);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);

    if (rows.isEmpty()) {
        auto *empty = new QWidget();
        auto *v = new QVBoxLayout(empty);
        auto *big = new QLabel(QStringLiteral("🧾"), empty);
        big->setAlignment(Qt::AlignCenter);
        big->setStyleSheet(QStringLiteral("font-size: 40px;"));
        v->addWidget(big);
        auto *message = new QLabel(tx(u"لا توجد مشتريات سابقة لهذا الصنف", u"No previous purchases for this item",
                                      u"Bu ürün için önceki satın alma yok"),
                                   empty);
        message->setObjectName(QStringLiteral("price_history_empty"));
        message->setAlignment(Qt::AlignCenter);
        v->addWidget(message);
        column->addWidget(new FirstSyncGate(empty, true, true, this));
        column->addStretch(1);
        // Leaves before the scroll area is made, so the empty panel holds just the header, the
        // rule and the message.
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *tiles = new QVBoxLayout(list);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(10);
    // The highlight goes to index 0 without comparing prices, so it marks the cheapest purchase
    // only while the rows arrive sorted by price.
    for (int i = 0; i < rows.size(); ++i)
        tiles->addWidget(new _PriceHistoryTile(rows.at(i), i == 0, list));
    // Keeps a short list at the top instead of spreading its tiles over the full height.
    tiles->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
}

// The ids and the name are taken by value because a coroutine can outlive its caller's strings. An
// error thrown by the read is not caught here and reaches whoever awaits this task.
QCoro::Task<void> PurchasePriceHistorySheet::show(QWidget *context, QString productId, QString productName)
{
    if (productId.isEmpty())
        co_return;
    // The widget may be destroyed while the read is suspended. The guarded pointer then becomes
    // null, and the sheet is not opened.
    QPointer<QWidget> guard(context);
    const QString organizationId = currentOrganizationIdFromCache().value_or(QString());
    auto reading = service().getProductPurchaseHistory(organizationId, productId);
    const QList<QVariantMap> rows = co_await std::move(reading);
    if (!guard)
        co_return;
    AppSheet::Options options;
    options.maxWidth = 620;
    options.maxHeight = 680;
    options.cornerRadius = 20;
    options.backgroundColor = isDarkMode() ? QColor::fromRgba(0xFF181D25) : QColor(Qt::white);
    options.draggable = DraggableSheetSizes{0.60, 0.35, 0.92};
    // The builder holds its own copies of the name and rows, so it does not depend on the locals
    // of this function.
    const AppSheet::SheetBuilder builder = [productName, rows](bool inSheet) -> QWidget * {
        return new PurchasePriceHistorySheet(productName, rows, inSheet);
    };
    auto showing = AppSheet::show(guard, builder, options);
    co_await std::move(showing);
}
