/*
 * Keeps the tabs of the point-of-sale screen in the app's key-value storage, as one JSON text per
 * organization and per mode, sale or refund. saveDraft stores what encode builds, and loadDraft
 * parses it back, pads the tab list and drops a draft it cannot read. The tab count lives under a
 * key of its own, so clearing a draft leaves it alone. With an empty organization id nothing is
 * read or written. encode keeps a static cache without a lock, so saves must stay on one thread.
 */
#include "services/pos/pos_draft_service.h"

#include "core/cache/app_storage.h"
#include "core/error/app_errors.h"

#include <algorithm>

using Json = nlohmann::ordered_json;

QString PosDraftService::_key(bool isRefund, const QString &organizationId)
{
    // The organization id follows the old key after a colon: a sale draft of organization "7" is
    // stored at "pos_draft_state:7".
    return _legacyKey(isRefund) + QLatin1Char(':') + organizationId;
}

QString PosDraftService::_tabCountKey(bool isRefund, const QString &organizationId)
{
    return (isRefund ? QStringLiteral("pos_refund_tab_count") : QStringLiteral("pos_tab_count")) + QLatin1Char(':')
           + organizationId;
}

QString PosDraftService::_legacyKey(bool isRefund)
{
    return isRefund ? QStringLiteral("pos_refund_draft_state") : QStringLiteral("pos_draft_state");
}

std::string PosDraftService::encode(int selectedTabIndex, const QList<InvoiceTabData> &tabs)
{
    // Every tab switch rewrites the draft while most tabs stay as they were: each tab's text is kept
    // with the tab it came from and made again only when the tab's stored form changed. The document
    // is the compact dump of {"selectedTabIndex": n, "tabs": [...]}, put together from those texts.
    struct EncodedTab {
        InvoiceTabData tab;
        std::string text;
    };
    // Slots go by tab position only, so sales, refunds and all organizations share them. A slot
    // left by another draft costs a new encoding, not a wrong text, because it is compared with
    // the tab before reuse.
    static std::vector<EncodedTab> encoded;
    // The cache only grows; slots beyond a shorter list stay unread. Resizing before the loop
    // keeps the slot references valid.
    if (encoded.size() < size_t(tabs.size()))
        encoded.resize(tabs.size());
    std::string out = "{\"selectedTabIndex\":" + std::to_string(selectedTabIndex) + ",\"tabs\":[";
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        EncodedTab &slot = encoded[size_t(i)];
        // An empty text marks a slot not filled yet, as a dumped JSON value has at least one
        // character.
        if (slot.text.empty() || !slot.tab.sameStoredForm(tabs[i])) {
            slot.tab = tabs[i];
            slot.text = tabs[i].toJson().dump();
        } else if (!slot.tab.invoiceItems.isSharedWith(tabs[i].invoiceItems)) {
            // Equal rows of another list (a tab read back from a stored draft): sharing the caller's
            // makes the next comparison a pointer check.
            slot.tab = tabs[i];
        }
        if (i > 0)
            out += ',';
        out += slot.text;
    }
    out += "]}";
    return out;
}

void PosDraftService::saveDraft(bool isRefund, const QString &organizationId, int selectedTabIndex,
                                const QList<InvoiceTabData> &tabs)
{
    if (organizationId.isEmpty())
        return;
    // The document is stored as one string, which is why loadDraft accepts only a string and
    // parses it itself.
    AppStorage::box().write(_key(isRefund, organizationId), encode(selectedTabIndex, tabs));
}

std::optional<PosDraftData> PosDraftService::loadDraft(bool isRefund, const QString &organizationId)
{
    if (organizationId.isEmpty())
        return std::nullopt;
    // The old draft names no organization, so it is deleted unread rather than handed to whichever
    // one loads first.
    _discardLegacyDraft(isRefund);
    StorageBox box = AppStorage::box();
    const QString key = _key(isRefund, organizationId);
    const std::optional<Json> stored = box.read(key);
    // Nothing stored is a normal state: it returns none without a report, unlike the corrupt
    // drafts below.
    if (!stored || stored->is_null() || (stored->is_string() && stored->get<std::string>().empty()))
        return std::nullopt;
    // Whatever throws in here, a parse error or a single bad tab included, rejects the whole
    // draft.
    try {
        if (!stored->is_string())
            throw std::invalid_argument("draft is not JSON text");
        const Json document = Json::parse(stored->get<std::string>());
        if (!document.is_object())
            throw std::invalid_argument("draft is not an object");
        PosDraftData draft;
        // A missing index means the first tab, while one of another type, even 2.0, counts as
        // corrupt.
        qint64 selected = 0;
        const auto index = document.find("selectedTabIndex");
        if (index != document.end()) {
            if (!index->is_number_integer())
                throw std::invalid_argument("selectedTabIndex is not an integer");
            selected = index->get<qint64>();
        }
        const auto tabs = document.find("tabs");
        if (tabs != document.end()) {
            if (!tabs->is_array())
                throw std::invalid_argument("tabs is not an array");
            for (const Json &tab : *tabs)
                draft.tabs.append(InvoiceTabData::fromJson(tab));
        }
        // Short lists are filled with blank tabs; longer ones are not cut.
        while (draft.tabs.size() < InvoiceTabCount::kMaxTabs)
            draft.tabs.append(InvoiceTabData{});
        // Clamped in 64 bits before narrowing: with five tabs, 9 becomes 4 and -2 becomes 0.
        draft.selectedTabIndex = int(std::clamp<qint64>(selected, 0, draft.tabs.size() - 1));
        return draft;
    } catch (const std::exception &error) {
        AppErrors::report(error, QStringLiteral("PosDraftService.load(corrupt)"), {},
                          QStringLiteral("PosDraftService::loadDraft"));
        // Without the removal, every later load would fail and report again.
        box.remove(key);
        return std::nullopt;
    }
}

void PosDraftService::clearTab(bool isRefund, const QString &organizationId, int selectedTabIndex, int tabIndex,
                               QList<InvoiceTabData> &tabs)
{
    // The caller's own list is changed. An index out of range clears nothing, yet the draft is
    // still saved.
    if (tabIndex >= 0 && tabIndex < tabs.size())
        tabs[tabIndex].clear();
    saveDraft(isRefund, organizationId, selectedTabIndex, tabs);
}

void PosDraftService::clearAll(bool isRefund, const QString &organizationId)
{
    if (organizationId.isEmpty())
        return;
    AppStorage::box().remove(_key(isRefund, organizationId));
}

std::optional<int> PosDraftService::loadTabCount(bool isRefund, const QString &organizationId)
{
    if (organizationId.isEmpty())
        return std::nullopt;
    const std::optional<Json> stored = AppStorage::box().read(_tabCountKey(isRefund, organizationId));
    if (!stored || stored->is_null())
        return std::nullopt;
    qint64 count = 0;
    if (stored->is_number_integer()) {
        count = stored->get<qint64>();
    } else {
        // Text such as " 3 " is accepted too. Other types go through their dump, so 3.0 or true
        // fails the conversion and gives none.
        const QString text = stored->is_string() ? QString::fromStdString(stored->get<std::string>())
                                                 : QString::fromStdString(stored->dump());
        bool ok = false;
        count = text.trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    // A stored 0 becomes 1, so a caller that gets a count has at least one tab.
    return int(std::clamp<qint64>(count, 1, InvoiceTabCount::kMaxTabs));
}

void PosDraftService::saveTabCount(int count, bool isRefund, const QString &organizationId)
{
    if (organizationId.isEmpty())
        return;
    AppStorage::box().write(_tabCountKey(isRefund, organizationId), std::clamp(count, 1, InvoiceTabCount::kMaxTabs));
}

void PosDraftService::_discardLegacyDraft(bool isRefund)
{
    StorageBox box = AppStorage::box();
    if (box.hasData(_legacyKey(isRefund)))
        box.remove(_legacyKey(isRefund));
}
