/*
 * Supplies the widgets and lookups that storage pages have in common, from styled labels and
 * fields to the current organization and the product behind a scanned code. The functions keep no
 * state of their own: the theme, the cached organization and the database are read anew on a call.
 * Except for the tinted label, which accepts a parent, the widget makers return parentless
 * widgets, so the caller has to put them in a layout or otherwise take ownership.
 */
#include "views/storages/storage_screen_kit.h"
#include "core/forms/input_rule.h"

#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/detach.h"
#include "core/utils/row_values.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/layout_clear.h"
#include "services/products/scanned_code_lookup.h"
#include "services/sync/power_sync_manager.h"
#include "views/scanner/barcode_scanner_screen.h"
#include "core/styles/dark_mode.h"
#include "core/styles/theme_manager.h"

#include <QFrame>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

#include <syncdb/database.h>

namespace storage_kit {

QColor primary() { return (isDarkMode() ? ThemeManager::getDarkThemeData() : ThemeManager::getThemeData()).primary; }

// The colour's own alpha is ignored and only the given one counts: #F75555 with 0.18 gives
// "rgba(247, 85, 85, 0.18)".
QString rgba(const QColor &c, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// The background is style sheet text rather than a QColor, so that both "#FEF3C7" and the result
// of rgba() fit.
QLabel *tinted(const QString &text, const QColor &foreground, const QString &background, const QString &objectName,
               QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 2px 8px; }")
                             .arg(foreground.name(), background));
    return label;
}

QString lineQty(double quantity)
{
    // The tolerance absorbs floating point residue from sums: 3.0000000001 prints as "3", while
    // 2.5 prints as "2.50" and 1.999 rounds to "2.00".
    if (std::abs(quantity - std::round(quantity)) < 1e-9)
        return QString::number(static_cast<qint64>(std::llround(quantity)));
    return QString::number(quantity, 'f', 2);
}

std::optional<QString> currentOrganization()
{
    std::optional<QString> id = currentOrganizationIdFromCache();
    // An empty cached id counts as no organization, so callers need to test only the optional.
    if (id && id->isEmpty())
        return std::nullopt;
    return id;
}

QLabel *errorBanner(const QString &objectName, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral(
        "QLabel { color: #F75555; background: rgba(247, 85, 85, 0.10); border: 1px solid #F75555; border-radius: 10px; "
        "padding: 10px; }"));
    return label;
}

// The column is written without a check, so the caller must pass a valid address. The card owns
// the layout.
QWidget *sectionCard(QVBoxLayout **column)
{
    auto *card = new QFrame;
    card->setFrameShape(QFrame::StyledPanel);
    *column = new QVBoxLayout(card);
    return card;
}

QLineEdit *numberField(const QString &objectName, const QString &hint)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    InputRule::attach(edit, InputKind::amount);
    return edit;
}

QToolButton *scanButton(const QString &objectName, QWidget *host, std::function<void(QString)> onCode)
{
    auto *scan = new QToolButton;
    scan->setObjectName(objectName);
    scan->setText(QStringLiteral("▥"));
    scan->setFixedSize(44, 44);
    // With host as the context object, the connection ends when host is destroyed, even if the
    // button has another parent.
    QObject::connect(scan, &QToolButton::clicked, host, [host, onCode] {
        QPointer<QWidget> self(host);
        auto scanAndUse = [self, onCode]() -> QCoro::Task<void> {
            const std::optional<QVariantMap> result = co_await BarcodeScannerScreen::open(self);
            if (!self || !result)
                co_return;
            const QString value = result->value(QStringLiteral("value")).toString().trimmed();
            if (!value.isEmpty())
                onCode(value);
        };
        startDetached(scanAndUse(), host);
    });
    return scan;
}

// The arguments are taken by value because the coroutine can resume after the caller's own strings
// are gone.
QCoro::Task<std::optional<QVariantMap>> carriedRowForCode(QString organizationId, QStringList rankedIds)
{
    if (rankedIds.isEmpty())
        co_return std::nullopt;
    // One placeholder is made for each id, so three ids give "?, ?, ?" and the ids stay bound
    // values instead of SQL text.
    QString placeholders;
    for (int i = 0; i < rankedIds.size(); ++i)
        placeholders += i ? QStringLiteral(", ?") : QStringLiteral("?");
    const QString sql = QStringLiteral(
        "SELECT organization_products.id AS op_id, products.id AS product_id, products.name AS name "
        "FROM organization_products JOIN products ON products.id = organization_products.product_id "
        "WHERE organization_products.organization_id = ? AND organization_products.deleted_at IS NULL "
        "AND products.deleted_at IS NULL AND products.id IN (") + placeholders + QStringLiteral(")");
    // The binding order follows the SQL: the organization first, then the ids of the IN list.
    QVariantList params{organizationId};
    for (const QString &id : rankedIds)
        params << id;
    const syncdb::Rows found = co_await PowerSyncManager::db().getAll(sql, params);
    QList<QVariantMap> rows;
    for (const syncdb::Row &row : found)
        rows << row;
    // The ranked ids are product ids, so rows are matched by "product_id" and not by "op_id".
    const auto keyOf = [](const QVariantMap &row) {
        return RowValues::toOptionalText(row.value(QStringLiteral("product_id")));
    };
    // IN says nothing about row order, so the ranking has to be applied again to the rows found.
    co_return ScannedCodeLookup::pickByOrder(rows, rankedIds, keyOf);
}

void announceScanRescue(bool exactlyOne, QWidget *context)
{
    if (exactlyOne)
        startDetached(AppSnackBar::info(tx(u"الباركود ما طابق صنف بالضبط — هاي أقرب النتائج",
                                           u"No exact barcode match — showing the closest items",
                                           u"Tam barkod eşleşmesi yok — en yakın ürünler gösteriliyor"),
                                        std::nullopt, context));
    else
        startDetached(AppSnackBar::warning(tx(u"الباركود ما انقرأ صح، أعد المسح", u"Couldn't read the barcode, please re-scan",
                                              u"Barkod okunamadı, lütfen tekrar tarayın"),
                                           std::nullopt, context));
}

} // namespace storage_kit
