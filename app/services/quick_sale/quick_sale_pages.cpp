/*
 * Keeps an organization's quick-sale pages, a map from page number to product names, as one JSON
 * text in its organizations row. On saving, the stored text is laid over a set of empty pages, the
 * changed pages go on top and the whole map is written back, so a caller passes just the pages it
 * changed. Adding a name works in memory alone and is stored by the next save.
 */
#include "services/quick_sale/quick_sale_pages.h"

#include "core/utils/clock.h"
#include "services/sync/power_sync_manager.h"

#include <nlohmann/json.hpp>

#include <QDebug>

#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

const QString kSelect = QStringLiteral("SELECT fast_sailing_products FROM organizations WHERE id = ? LIMIT 1");

std::optional<int> pageNumber(const std::string &key)
{
    bool ok = false;
    const int n = QString::fromStdString(key).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace

QuickSalePages::Pages QuickSalePages::emptyPages()
{
    Pages pages;
    for (int i = 1; i <= kPages; ++i)
        pages.insert(i, {});
    return pages;
}

void QuickSalePages::overlay(Pages &pages, const QString &stored)
{
    if (stored.trimmed().isEmpty())
        return;
    Json value;
    try {
        value = Json::parse(stored.toStdString());
        // The stored text may be JSON wrapped in a JSON string, as in "{\"1\":[]}" with its outer
        // quotes; one such layer is removed.
        if (value.is_string())
            value = Json::parse(value.get<std::string>());
    } catch (const Json::exception &e) {
        throw std::runtime_error(std::string("FormatException: ") + e.what());
    }
    if (!value.is_object())
        return;
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::optional<int> page = pageNumber(it.key());
        // Keys that are not whole numbers and values that are not lists are skipped without an
        // error.
        if (!page || !it.value().is_array())
            continue;
        QStringList names;
        for (const Json &element : it.value()) {
            if (!element.is_string())
                throw std::runtime_error("type '" + std::string(element.type_name()) + "' is not a subtype of type 'String'");
            names.append(QString::fromStdString(element.get<std::string>()));
        }
        // The stored list replaces the page as a whole. Page numbers outside 1 to kPages are
        // accepted too.
        pages.insert(*page, names);
    }
}

QString QuickSalePages::encode(const Pages &pages)
{
    Json out = Json::object();
    const auto put = [&out](int page, const QStringList &names) {
        Json list = Json::array();
        for (const QString &n : names)
            list.push_back(n.toStdString());
        out[std::to_string(page)] = list;
    };
    // Pages 1 to kPages are always written, an absent one as an empty list. The loop after this
    // adds the pages outside that range, so they survive a save.
    for (int i = 1; i <= kPages; ++i)
        put(i, pages.value(i));
    for (auto it = pages.begin(); it != pages.end(); ++it)
        if (it.key() < 1 || it.key() > kPages)
            put(it.key(), it.value());
    return QString::fromStdString(out.dump());
}

// False means the page was full or already had the name, and that it was left unchanged.
bool QuickSalePages::add(QStringList &page, const QString &name)
{
    if (page.size() >= kMaxNames || page.contains(name))
        return false;
    page.append(name);
    return true;
}

// A missing organization and a null column both give an empty text, which overlay ignores.
QCoro::Task<QString> QuickSalePages::readStored(QString organizationId)
{
    const QVariantList params{organizationId};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(kSelect, params);
    if (rows.isEmpty())
        co_return QString();
    const QVariant v = rows.first().value(QStringLiteral("fast_sailing_products"));
    co_return v.isNull() ? QString() : v.toString();
}

QCoro::Task<void> QuickSalePages::saveChanged(QString organizationId, Pages changed)
{
    if (organizationId.isEmpty() || changed.isEmpty())
        co_return;
    Pages merged = emptyPages();
    try {
        const QString stored = co_await readStored(organizationId);
        overlay(merged, stored);
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[CustomQuickSale] _saveToDb merge error: ") + QString::fromUtf8(e.what());
    }
    // A changed page replaces the stored one entirely, so an empty list clears it.
    for (auto it = changed.begin(); it != changed.end(); ++it)
        merged.insert(it.key(), it.value());
    const QString json = encode(merged);
    const QString now = Clock::now().toString(Qt::ISODateWithMs);
    const QString sql = QStringLiteral("UPDATE organizations SET fast_sailing_products = ?, updated_at = ? WHERE id = ?");
    const QVariantList params{json, now, organizationId};
    co_await PowerSyncManager::execute(sql, params);
}
