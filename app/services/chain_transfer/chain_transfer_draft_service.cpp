/*
 * Stores the tabs of an unfinished chain transfer, and the count of visible tabs, as entries of
 * the key-value box, with separate keys per mode and organization. saveDraft turns the tabs into
 * JSON text and loadDraft turns that text back into a full set of tabs. _rehydrateTabs is the
 * later step, for when siblings and products are at hand, that puts branches and product records
 * back. The class holds no state; what its calls share is the box. With an empty organization id
 * nothing is read or written.
 */
#include "services/chain_transfer/chain_transfer_draft_service.h"

#include "core/cache/app_storage.h"
#include "core/error/app_errors.h"
#include "core/utils/json_qt.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <stdexcept>

// Request mode with organization "o1" gives "chain_transfer_request_draft:o1". A changed prefix
// would leave the drafts saved under the old key unread.
QString ChainTransferDraftService::_key(bool isRequest, const QString &organizationId)
{
    return (isRequest ? QStringLiteral("chain_transfer_request_draft") : QStringLiteral("chain_transfer_send_draft")) +
           QStringLiteral(":") + organizationId;
}

QString ChainTransferDraftService::_tabCountKey(bool isRequest, const QString &organizationId)
{
    return (isRequest ? QStringLiteral("chain_transfer_request_tab_count")
                      : QStringLiteral("chain_transfer_send_tab_count")) +
           QStringLiteral(":") + organizationId;
}

// Returns nullopt for an empty organization id and for an entry that is missing, null or empty. An
// entry that cannot be turned into a draft is reported and removed, so the next load finds nothing
// instead of failing again.
std::optional<ChainTransferDraftData> ChainTransferDraftService::loadDraft(bool isRequest, const QString &organizationId)
{
    if (organizationId.isEmpty())
        return std::nullopt;
    StorageBox box = AppStorage::box();
    const QString key = _key(isRequest, organizationId);
    const std::optional<StorageBox::Json> stored = box.read(key);
    if (!stored || stored->is_null())
        return std::nullopt;
    QString text;
    // saveDraft stores text, which comes back as a JSON string; a value stored as plain JSON is
    // dumped to text, so both take the same parsing path below.
    if (stored->is_string())
        text = QString::fromStdString(stored->get<std::string>());
    else
        text = QString::fromStdString(stored->dump());
    if (text.isEmpty())
        return std::nullopt;
    try {
        // Text that does not parse becomes a null value, fails the object test and so ends in the
        // corrupt branch as well.
        const auto json = JsonQt::parse(text).value_or(JsonQt::Json());
        if (!json.is_object())
            throw std::invalid_argument("draft is not an object");
        ChainTransferDraftData draft;
        const auto index = json.find("selectedTabIndex");
        if (index != json.end() && !index->is_null()) {
            if (!index->is_number_integer())
                throw std::invalid_argument("selectedTabIndex is not an integer");
            const qint64 value = index->get<qint64>();
            // Narrows the 64-bit number before the cast to int. The number of tabs is not known
            // yet, so the real range is applied further down.
            draft.selectedTabIndex = static_cast<int>(std::clamp<qint64>(value, -1, 1 << 20));
        }
        const auto tabs = json.find("tabs");
        if (tabs != json.end() && !tabs->is_null()) {
            if (!tabs->is_array())
                throw std::invalid_argument("tabs is not a list");
            for (const auto &tab : *tabs)
                draft.tabs << ChainTransferTabData::fromJson(tab);
        }
        // Pads with empty tabs up to kMaxTabs; a longer stored list is kept whole.
        while (draft.tabs.size() < kMaxTabs)
            draft.tabs << ChainTransferTabData{};
        // With 20 tabs a stored 50 becomes 19 and a stored -5 becomes 0. The padding above
        // guarantees at least one tab, so the upper bound is not negative.
        draft.selectedTabIndex = std::clamp(draft.selectedTabIndex, 0, int(draft.tabs.size()) - 1);
        return draft;
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("ChainTransferDraftService.load(corrupt)"));
        box.remove(key);
        return std::nullopt;
    }
}

void ChainTransferDraftService::saveDraft(bool isRequest, const QString &organizationId, int selectedTabIndex,
                                          const QList<ChainTransferTabData> &tabs)
{
    if (organizationId.isEmpty())
        return;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // Written as given; loadDraft brings it into range.
    json["selectedTabIndex"] = selectedTabIndex;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const ChainTransferTabData &tab : tabs)
        list.push_back(tab.toJson());
    json["tabs"] = list;
    // The outer ordered_json wraps the dumped text as one JSON string, the form loadDraft looks
    // for first.
    AppStorage::box().write(_key(isRequest, organizationId), nlohmann::ordered_json(json.dump()));
}

// Changes the caller's list and then saves the whole draft. An index out of range clears nothing,
// but the draft is still saved.
void ChainTransferDraftService::clearTab(bool isRequest, const QString &organizationId, int selectedTabIndex,
                                         int indexToClear, QList<ChainTransferTabData> &tabs)
{
    if (indexToClear >= 0 && indexToClear < tabs.size())
        tabs[indexToClear].clear();
    saveDraft(isRequest, organizationId, selectedTabIndex, tabs);
}

// Removes the draft entry only; the tab count has its own key and stays.
void ChainTransferDraftService::clearAll(bool isRequest, const QString &organizationId)
{
    if (organizationId.isEmpty())
        return;
    AppStorage::box().remove(_key(isRequest, organizationId));
}

std::optional<int> ChainTransferDraftService::loadTabCount(bool isRequest, const QString &organizationId)
{
    if (organizationId.isEmpty())
        return std::nullopt;
    const std::optional<StorageBox::Json> stored = AppStorage::box().read(_tabCountKey(isRequest, organizationId));
    std::optional<qint64> count;
    if (stored && stored->is_number_integer()) {
        count = stored->get<qint64>();
    } else {
        QString text;
        if (stored && stored->is_string())
            text = QString::fromStdString(stored->get<std::string>());
        else if (stored && !stored->is_null())
            text = QString::fromStdString(stored->dump());
        bool ok = false;
        const qint64 parsed = text.trimmed().toLongLong(&ok);
        if (ok)
            count = parsed;
    }
    if (!count)
        return std::nullopt;
    // A stored 0 becomes 1 and a stored 50 becomes 20, the same range saveTabCount applies on
    // writing.
    return static_cast<int>(std::clamp<qint64>(*count, 1, kMaxTabs));
}

void ChainTransferDraftService::saveTabCount(int count, bool isRequest, const QString &organizationId)
{
    if (organizationId.isEmpty())
        return;
    AppStorage::box().write(_tabCountKey(isRequest, organizationId), std::clamp(count, 1, kMaxTabs));
}

void _rehydrateTabs(QList<ChainTransferTabData> &tabs, const QList<ChainSiblingBranch> &siblings,
                    const QList<OrganizationProductModel> &products)
{
    QHash<QString, OrganizationProductModel> byId;
    for (const OrganizationProductModel &p : products)
        byId.insert(p.id, p);
    QSet<QString> siblingIds;
    for (const ChainSiblingBranch &b : siblings)
        siblingIds.insert(b.organizationId);
    // The first sibling in the given order; without siblings it is empty, and so is the branch of
    // the tabs afterwards.
    const QString defaultBranch = siblings.isEmpty() ? QString() : siblings.first().organizationId;
    for (ChainTransferTabData &tab : tabs) {
        if (tab.toBranchId.isEmpty() || !siblingIds.contains(tab.toBranchId))
            tab.toBranchId = defaultBranch;
        for (ChainTransferCartLine &line : tab.cart) {
            // A line that already has its product keeps both product and cost, so a second run
            // does not overwrite it.
            if (line.product)
                continue;
            const auto it = byId.constFind(line.organizationProductId);
            if (it == byId.constEnd())
                continue;
            line.product = *it;
            // Takes the first cost above 0, the line's own before those of the product. With a
            // line cost of 0, no average and a cost price of 4.5 the line gets 4.5; if none is
            // above 0 the line's cost stays as it was.
            for (const std::optional<double> &cost : {line.unitCost, it->avgCostPrice, it->costPrice, it->lastPurchaseCost}) {
                if (cost && *cost > 0) {
                    line.unitCost = cost;
                    break;
                }
            }
        }
        if (!tab.pickerProduct && !tab.pickerProductId.isEmpty()) {
            const auto it = byId.constFind(tab.pickerProductId);
            if (it != byId.constEnd())
                tab.pickerProduct = *it;
        }
    }
}
