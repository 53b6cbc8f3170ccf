/*
 * Narrows the counted lines to those the screen shows, and works out which storages and columns
 * apply. A line passes through search, scan, storage and employee filters in that order, in
 * shownLines, which serves both the list and the export. The setters change one piece of shared
 * state, such as the selected storage or the employee name, and then schedule a render, which
 * reads that state back through these methods. Storage rules rest on the covered ids: the
 * stocktaking's own limit applied to the loaded storages.
 */
#include "views/inventory/screens/transition_inventory_screen.h"

#include "controllers/stocktaking/stocktaking_controller.h"
#include "controllers/stocktaking/stocktaking_line_filter.h"
#include "core/localization/app_language.h"
#include "core/widgets/my_text_field.h"
#include "models/stocktaking/stocktaking_headline.h"
#include "models/stocktaking/stocktaking_type_helper.h"

// ---- filters ----

QStringList TransitionInventoryScreen::_coveredStorageIds() const
{
    QStringList ids;
    // An absent or empty limit means all storages are covered. With storages A, B and C, a limit
    // of [A, C] gives [A, C] and no limit gives all three. The result follows the order of
    // _storages.
    const QStringList limit = _stocktaking && _stocktaking->storageIds ? *_stocktaking->storageIds : QStringList();
    for (const OrganizationStorageModel &s : _storages)
        if (!s.id.isEmpty() && (limit.isEmpty() || limit.contains(s.id)))
            ids << s.id;
    return ids;
}

// The answer is not checked against the stocktaking's limit, so it may be a storage that is not
// covered; selectDefaultStorage makes that check itself.
std::optional<QString> TransitionInventoryScreen::_mainStorageIdOrNull() const
{
    for (const OrganizationStorageModel &s : _storages)
        if (s.isMain)
            return s.id;
    if (!_storages.isEmpty())
        return _storages.first().id;
    return std::nullopt;
}

bool TransitionInventoryScreen::_storageTabsVisible() const
{
    return _multiStorageEnabled && _coveredStorageIds().size() >= 2;
}

bool TransitionInventoryScreen::_isPrimaryJard() const
{
    return _stocktaking && StocktakingTypeHelper::isOpeningJard(_stocktaking->type, _stocktaking->isPartial);
}

QString TransitionInventoryScreen::_totalCostLabel() const { return StocktakingHeadline::label(_isPrimaryJard()); }

QStringList TransitionInventoryScreen::_inventoryColumnOptions(bool openingCount)
{
    // Positions matter here: _exportTable builds its values in this same order and swaps positions
    // 10 and 11, so adding or moving a column means changing both places.
    return {tx(u"رقم تسلسلي", u"Serial Number", u"Seri Numarası"),
            tx(u"اسم الصنف", u"Category Name", u"Kategori Adı"),
            tx(u"سعر التكلفة", u"Cost Price", u"Maliyet Fiyatı"),
            tx(u"كمية النظام", u"System quantity", u"Sistem Miktarı"),
            tx(u"عدد العلب", u"Number of Boxes", u"Kutu Sayısı"),
            tx(u"عدد الأشرطة", u"Number of Strips", u"Şerit Sayısı"),
            tx(u"عدد الحبوب", u"Number of Pills", u"Hap Sayısı"),
            tx(u"الإجمالي الفعلي", u"Actual total", u"Gerçek Toplam"),
            tx(u"الكمية المفقودة", u"Missing Quantity", u"Eksik Miktar"),
            tx(u"تكلفة الفارق(المفقود)", u"Missing Cost", u"Eksik Maliyet"),
            tx(u"الموظف", u"Employee", u"Çalışan"),
            tx(u"تاريخ الانتهاء", u"Expiry Date", u"Son Kullanma Tarihi"),
            tx(u"تاريخ الإضافة", u"Added date", u"Eklenme Tarihi"),
            StocktakingHeadline::label(openingCount)};
}

QStringList TransitionInventoryScreen::visibleColumns() const
{
    return _selectedColumns.isEmpty() ? _inventoryColumnOptions(_isPrimaryJard()) : _selectedColumns;
}

QString TransitionInventoryScreen::storageOf(const StocktakingProductModel &line) const
{
    if (line.storageId && !line.storageId->isEmpty())
        return *line.storageId;
    return _mainStorageIdOrNull().value_or(QString());
}

std::optional<QString> TransitionInventoryScreen::targetStorage() const
{
    if (_storageTabsVisible())
        return _selectedStorageId;
    // Without tabs, a single covered storage still filters the lines. With several covered but
    // multi-storage switched off, no value is returned and _applyStorageFilter keeps all lines.
    const QStringList covered = _coveredStorageIds();
    if (covered.size() == 1)
        return covered.first();
    return std::nullopt;
}

std::optional<QString> TransitionInventoryScreen::storageName(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    for (const OrganizationStorageModel &s : _storages)
        if (s.id == *id)
            return s.name;
    return std::nullopt;
}

QList<StocktakingProductModel> TransitionInventoryScreen::_applyScanFilter(const QList<StocktakingProductModel> &lines) const
{
    return _scanFilterActive() ? StocktakingLineFilter::byProductIds(lines, _scanProductIds) : lines;
}

QList<StocktakingProductModel> TransitionInventoryScreen::_applyStorageFilter(const QList<StocktakingProductModel> &lines) const
{
    const std::optional<QString> target = targetStorage();
    if (!target || target->isEmpty())
        return lines;
    QList<StocktakingProductModel> kept;
    for (const StocktakingProductModel &line : lines)
        if (storageOf(line) == *target)
            kept << line;
    return kept;
}

QList<StocktakingProductModel> TransitionInventoryScreen::_applyEmployeeFilter(const QList<StocktakingProductModel> &lines) const
{
    // Both sides are trimmed and lowercased, so " Sam" matches "sam". A line without a name
    // compares as empty text and cannot match, because an empty filter has already returned.
    const QString wanted = _employeeFilter.trimmed().toLower();
    if (wanted.isEmpty())
        return lines;
    QList<StocktakingProductModel> kept;
    for (const StocktakingProductModel &line : lines)
        if (line.countedByName.value_or(QString()).trimmed().toLower() == wanted)
            kept << line;
    return kept;
}

QList<StocktakingProductModel> TransitionInventoryScreen::shownLines() const
{
    if (!_detailsController)
        return {};
    return _applyEmployeeFilter(_applyStorageFilter(_applyScanFilter(_detailsController->filteredProducts(search_->text()))));
}

void TransitionInventoryScreen::_onSearchChanged()
{
    // Typing drops the scan filter, but text written by _setSearchText must not, so a text equal
    // to the remembered one is ignored.
    if (search_->text() == _lastSearchText)
        return;
    _lastSearchText = search_->text();
    _clearScanFilter();
    scheduleRender();
}

void TransitionInventoryScreen::_clearScanFilter()
{
    _scanProductIds.clear();
    _scanCode.reset();
    _scanProductName.reset();
}

void TransitionInventoryScreen::_setSearchText(const QString &text)
{
    // The text is remembered before the field is changed, because setText emits textChanged at
    // once and _onSearchChanged compares against this value. In the other order the change would
    // look like typing.
    _lastSearchText = text;
    search_->setText(text);
}

void TransitionInventoryScreen::setEmployeeFilter(const QString &name)
{
    _employeeFilter = name;
    scheduleRender();
}

void TransitionInventoryScreen::selectStorage(const QString &storageId)
{
    _selectedStorageId = storageId;
    // A tab click ends up here, and renderTabs deletes the tab buttons, so the redraw goes through
    // scheduleRender instead of a direct render call.
    scheduleRender();
}

void TransitionInventoryScreen::setSelectedColumns(const QStringList &columns)
{
    _selectedColumns = columns;
    scheduleRender();
}
