/*
 * Builds three modal forms and turns what the user enters into a value for the caller that awaits
 * them. Each static show() creates the form, awaits the modal layer, and gives back the value
 * passed to ModalLayer::close(), or none when the form closes without one. In the add sheet,
 * typing, the barcode gun and the camera all change a few state fields, and render() redraws the
 * widgets from those fields. Searches and scans are coroutines that can outlive the sheet, so they
 * check that it still exists before touching it.
 */
#include "views/shortages/widgets/shortage_forms.h"

#include "core/localization/app_language.h"
#include "core/localization/retranslate_in_place.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "core/widgets/modal_layer.h"
#include "views/shortages/widgets/shortage_item_card.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// The forms hand their results over inside a QVariant, which can carry these structs only once
// they are declared as metatypes.
Q_DECLARE_METATYPE(ShortageDraftInput)
Q_DECLARE_METATYPE(ShortageEditResult)

namespace {

// The same blue as the rgba(2, 119, 191, ...) in the style sheets below: 0x02 is 2, 0x77 is 119
// and 0xBF is 191.
const QColor kAccent = QColor::fromRgba(0xFF0277BF);

// These texts are functions rather than constants, so tx() is asked again each time a form is
// built.
QString cancelText() { return tx(u"إلغاء", u"Cancel", u"İptal"); }
QString saveText() { return tx(u"حفظ", u"Save", u"Kaydet"); }
QString quantityLabel() { return tx(u"الكمية (اختياري)", u"Quantity (optional)", u"Miktar (isteğe bağlı)"); }
QString noteLabel() { return tx(u"ملاحظة (اختياري)", u"Note (optional)", u"Not (isteğe bağlı)"); }

// The trimmed text as a finite number, or none.
std::optional<double> parsedNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Appends a caption and a line edit to the column, in that order, and returns the edit. The parent
// owns both widgets; the object name lets the field be found with findChild().
QLineEdit *labelledField(QVBoxLayout *column, QWidget *parent, const QString &caption, const QString &name)
{
    auto *l = new QLabel(caption, parent);
    column->addWidget(l);
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    l->setBuddy(field);
    column->addWidget(field);
    return field;
}

} // namespace

// ---- Add sheet ----

int &AddShortageSheet::debounceMs()
{
    // One value shared by all sheets. It is returned by reference so that it can be assigned, and
    // _onQueryChanged() reads it at each timer start, so a change applies from the next keystroke.
    static int ms = 300;
    return ms;
}

// Builds both pages once, whichever is shown first; after that only visibility, texts and list
// rows change. With an initialProduct the sheet opens on the entry page, because render() picks
// the page from chosen_.
AddShortageSheet::AddShortageSheet(ProductSearch search, QSet<QString> listedProductIds,
                                   std::optional<PurchaseSearchProductModel> initialProduct, ProductLookup cameraScan,
                                   CodeResolver codeResolver, QWidget *parent)
    : QWidget(parent), search_(std::move(search)), listed_(std::move(listedProductIds)), cameraScan_(std::move(cameraScan)),
      codeResolver_(std::move(codeResolver)), chosen_(std::move(initialProduct))
{
    setObjectName(QStringLiteral("add_shortage_sheet"));
    timer_.setSingleShot(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    // Everything visible sits inside the scope, which passes a code read by the barcode gun to
    // _onGunCode().
    scope_ = new BarcodeWedgeScope(content, [this](const QString &code) { _onGunCode(code); }, true, this);
    scope_->setObjectName(QStringLiteral("add_shortage_wedge_scope"));
    outer->addWidget(scope_);

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 12, 20, 20);
    column->addWidget(AppSheet::dragHandle(content), 0, Qt::AlignHCenter);
    auto *title = new QLabel(tx(u"إضافة صنف", u"Add item", u"Ürün ekle"), content);
    title->setObjectName(QStringLiteral("add_shortage_title"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    column->addWidget(title);

    // The order of the addWidget() calls matters: the search page becomes index 0 and the entry
    // page index 1, and render() switches by these numbers.
    views_ = new QStackedWidget(content);
    column->addWidget(views_);

    // Search view.
    auto *searchView = new QWidget;
    auto *sv = new QVBoxLayout(searchView);
    sv->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    searchField_ = new QLineEdit(searchView);
    searchField_->setObjectName(QStringLiteral("add_shortage_search"));
    searchField_->setPlaceholderText(
        tx(u"ابحث بالاسم أو الباركود أو المادة الفعّالة", u"Search by name, code or active ingredient", u"Ad, barkod veya etkin madde ile ara"));
    connect(searchField_, &QLineEdit::textChanged, this, &AddShortageSheet::_onQueryChanged);
    row->addWidget(searchField_, 1);
    scanButton_ = new QToolButton(searchView);
    scanButton_->setObjectName(QStringLiteral("add_shortage_scan"));
    scanButton_->setFixedSize(44, 44);
    scanButton_->setToolTip(tx(u"مسح الباركود", u"Scan barcode", u"Barkod tara"));
    scanButton_->setStyleSheet(QStringLiteral("background: rgba(2, 119, 191, 0.12); border-radius: 8px;"));
    connect(scanButton_, &QToolButton::clicked, this, &AddShortageSheet::_scanWithCamera);
    row->addWidget(scanButton_);
    sv->addLayout(row);
    busy_ = new QProgressBar(searchView);
    busy_->setObjectName(QStringLiteral("add_shortage_searching"));
    // An empty range makes the bar a moving busy indicator, since the progress of a search is
    // unknown.
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setFixedHeight(4);
    sv->addWidget(busy_);
    noResults_ = new QLabel(tx(u"لم يتم العثور على منتجات", u"No products found", u"لم يتم العثور على منتجات"), searchView);
    noResults_->setObjectName(QStringLiteral("add_shortage_no_results"));
    noResults_->setAlignment(Qt::AlignCenter);
    sv->addWidget(noResults_);
    resultsView_ = new QListWidget(searchView);
    resultsView_->setObjectName(QStringLiteral("add_shortage_results"));
    resultsView_->setMaximumHeight(280);
    // A clicked row is mapped back to its product by position. This works because renderResults()
    // adds one row per entry of results_ in the same order; whoever sorts or filters the rows must
    // change this lookup too. The range check covers row() returning -1.
    connect(resultsView_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int i = resultsView_->row(item);
        if (i >= 0 && i < results_.size())
            choose(results_.at(i));
    });
    sv->addWidget(resultsView_);
    views_->addWidget(searchView);

    // Entry view.
    auto *entryView = new QWidget;
    auto *ev = new QVBoxLayout(entryView);
    ev->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QWidget(entryView);
    panel->setObjectName(QStringLiteral("add_shortage_chosen_panel"));
    panel->setStyleSheet(QStringLiteral("#add_shortage_chosen_panel { background: rgba(2, 119, 191, 0.08); border-radius: 10px; }"));
    auto *pr = new QHBoxLayout(panel);
    chosenName_ = new QLabel(panel);
    chosenName_->setObjectName(QStringLiteral("add_shortage_chosen_name"));
    chosenName_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    pr->addWidget(chosenName_, 1);
    auto *drop = new QToolButton(panel);
    drop->setObjectName(QStringLiteral("add_shortage_drop"));
    drop->setText(QStringLiteral("✕"));
    drop->setToolTip(cancelText());
    // Quantity and note are emptied before going back to the search page, so that they are not
    // carried over to the next product.
    connect(drop, &QToolButton::clicked, this, [this] {
        quantityField_->clear();
        noteField_->clear();
        choose(std::nullopt);
    });
    pr->addWidget(drop);
    ev->addWidget(panel);
    quantityField_ = labelledField(ev, entryView, quantityLabel(), QStringLiteral("add_shortage_quantity"));
    // This only suggests a keyboard layout to input methods and rejects nothing; parsedNumber()
    // decides in _submit() what counts as a number.
    quantityField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    noteField_ = labelledField(ev, entryView, noteLabel(), QStringLiteral("add_shortage_note"));
    noteField_->setMaxLength(300);
    auto *save = new QPushButton(saveText(), entryView);
    save->setObjectName(QStringLiteral("add_shortage_save"));
    connect(save, &QPushButton::clicked, this, &AddShortageSheet::_submit);
    ev->addWidget(save);
    views_->addWidget(entryView);

    // Runs once typing has paused. The text is read now, not when the timer was started, and
    // raising generation_ here makes any earlier search out of date.
    connect(&timer_, &QTimer::timeout, this, [this] {
        const QString text = searchField_->text();
        startDetached(runSearch(text, ++generation_), this);
    });
    // Has to come after both pages are built, because render() uses widgets of each without null
    // checks.
    render();
    searchField_->setFocus();
}

AddShortageSheet::~AddShortageSheet() { timer_.stop(); }

// Passing none returns to the search page. The query and results_ are left alone, so the earlier
// hits are listed again.
void AddShortageSheet::choose(std::optional<PurchaseSearchProductModel> product)
{
    chosen_ = std::move(product);
    render();
}

void AddShortageSheet::_onQueryChanged(const QString &text)
{
    // Each keystroke cancels the pending start, so a quickly typed word leads to one search
    // instead of one per letter.
    timer_.stop();
    // Spaces at the ends do not count: "a " has one character left and clears the list, while "ab"
    // starts the timer.
    if (text.trimmed().size() >= 2) {
        // Set before the search itself starts, so the busy bar also covers the pause and "no
        // products" does not flash up meanwhile.
        searching_ = true;
        timer_.start(debounceMs());
    } else {
        ++generation_; // a search still running answers for nothing
        results_.clear();
        searching_ = false;
    }
    render();
}

// The text is taken by value because the coroutine goes on after its caller has returned. The
// generation tells answers apart: if search 1 is still running when search 2 starts, generation_
// is 2, and the late answer of search 1 is dropped.
QCoro::Task<void> AddShortageSheet::runSearch(QString text, quint64 generation)
{
    // The sheet may be closed while the search runs. The pointer then becomes null, and it must be
    // tested before any member is read.
    QPointer<AddShortageSheet> self(this);
    // A local copy keeps the function object and its captures alive in the coroutine even if the
    // sheet, and search_ with it, is destroyed.
    const ProductSearch search = search_;
    QList<PurchaseSearchProductModel> found;
    // Without a search function the list stays empty, which shows as a query with no hits.
    if (search)
        found = co_await search(text);
    // Only the answer of the latest search is kept.
    if (!self || generation != generation_)
        co_return;
    results_ = found;
    searching_ = false;
    render();
}

void AddShortageSheet::_onGunCode(const QString &code)
{
    // A code that arrives during a running scan is dropped, not queued.
    if (scanning_ || !codeResolver_)
        return;
    const CodeResolver resolver = codeResolver_;
    // Wraps the resolver and the code, both by value, as a lookup without arguments, so that gun
    // and camera share _scan().
    const ProductLookup lookup = [resolver, code] { return resolver(code); };
    startDetached(_scan(lookup), this);
}

void AddShortageSheet::_scanWithCamera()
{
    if (scanning_ || !cameraScan_)
        return;
    startDetached(_scan(cameraScan_), this);
}

// Runs one lookup and applies its product. The lookup is a by-value parameter, so its captures
// live as long as the coroutine does.
QCoro::Task<void> AddShortageSheet::_scan(ProductLookup lookup)
{
    QPointer<AddShortageSheet> self(this);
    // Set before the first suspension, so that both entry points refuse a second scan while this
    // one is waiting.
    scanning_ = true;
    render();
    std::optional<PurchaseSearchProductModel> product;
    try {
        product = co_await lookup();
    } catch (...) {
        // A failed lookup must release the flag too, or the scan button would stay disabled and
        // later codes would be ignored. The exception then travels on to whoever runs the task.
        if (self) {
            scanning_ = false;
            render();
        }
        throw;
    }
    if (!self)
        co_return;
    scanning_ = false;
    // A scan that finds nothing leaves the current choice in place; one that finds a product goes
    // straight to the entry page.
    if (product)
        chosen_ = std::move(product);
    render();
}

void AddShortageSheet::_submit()
{
    // A draft needs a product, so without one the sheet stays open.
    if (!chosen_)
        return;
    ShortageDraftInput input;
    input.productId = chosen_->productId;
    input.productName = chosen_->productName;
    input.organizationProductId = chosen_->organizationProductId;
    const std::optional<double> quantity = parsedNumber(quantityField_->text());
    // The quantity is optional, so text such as "0", "-3" or "abc" does not block saving; the
    // draft simply goes out without a quantity.
    if (quantity && *quantity > 0)
        input.quantity = quantity;
    const QString note = noteField_->text().trimmed();
    if (!note.isEmpty())
        input.note = note;
    // Ends the wait in show(), which unpacks the draft from the QVariant.
    ModalLayer::close(this, QVariant::fromValue(input));
}

// Brings the widgets in line with chosen_, scanning_, searching_ and results_. Code that changes
// one of these has to call it afterwards, as nothing else updates the page.
void AddShortageSheet::render()
{
    views_->setCurrentIndex(chosen_ ? 1 : 0);
    if (chosen_)
        chosenName_->setText(chosen_->productName);
    scanButton_->setEnabled(!scanning_);
    scanButton_->setText(scanning_ ? QStringLiteral("…") : QStringLiteral("⌗"));
    busy_->setVisible(searching_);
    // The length test repeats the limit from _onQueryChanged(), so an empty or one-letter query
    // shows neither rows nor the "no products" text.
    noResults_->setVisible(!searching_ && results_.isEmpty() && searchField_->text().trimmed().size() >= 2);
    resultsView_->setVisible(!searching_ && !results_.isEmpty());
    renderResults();
}

void AddShortageSheet::renderResults()
{
    resultsView_->clear();
    // The old hits stay in results_ during a search, but are not listed.
    if (searching_)
        return;
    for (const PurchaseSearchProductModel &p : results_) {
        QString text = p.productName;
        // A product already on the list is marked with a second line and orange text, yet it can
        // still be chosen.
        if (listed_.contains(p.productId))
            text += QLatin1Char('\n') + tx(u"موجود في قائمة النواقص", u"Already on the shortages list", u"Eksik listesinde zaten var");
        // Passing the list as parent appends the item and gives the list ownership.
        auto *item = new QListWidgetItem(text + QStringLiteral("   +"), resultsView_);
        item->setData(Qt::UserRole, p.productId);
        if (listed_.contains(p.productId))
            item->setForeground(QColor::fromRgba(0xFFEF6C00));
    }
}

QCoro::Task<std::optional<ShortageDraftInput>> AddShortageSheet::show(QWidget *context,
                                                                      std::optional<PurchaseSearchProductModel> initialProduct,
                                                                      CodeResolver codeResolver, ProductLookup cameraScan,
                                                                      ProductSearch search, QSet<QString> listedProductIds)
{
    // The builder captures copies, so it does not depend on how long this function's parameters
    // live.
    const AppSheet::Builder builder = [=]() -> QWidget * {
        return new AddShortageSheet(search, listedProductIds, initialProduct, cameraScan, codeResolver);
    };
    const std::optional<QColor> background;
    const QVariant result = co_await AppSheet::show(context, builder, background, 600);
    // Closing without a value yields an invalid QVariant, which converts to nothing and becomes
    // none.
    if (!result.canConvert<ShortageDraftInput>())
        co_return std::nullopt;
    co_return result.value<ShortageDraftInput>();
}

// ---- Edit dialog ----

EditShortageDialog::EditShortageDialog(const ShortageItemModel &row, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("edit_shortage_dialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    auto *title = new QLabel(tx(u"تعديل الطلب", u"Edit request", u"Talebi düzenle"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    column->addWidget(title);
    auto *name = new QLabel(row.productName, this);
    name->setObjectName(QStringLiteral("edit_shortage_name"));
    markShowsData(name);
    name->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(name);
    quantityField_ = labelledField(column, this, quantityLabel(), QStringLiteral("edit_shortage_quantity"));
    // A row without a quantity starts with an empty field, which _save() reads back as none rather
    // than as zero.
    quantityField_->setText(row.quantity ? ShortageItemCard::numberText(*row.quantity) : QString());
    noteField_ = labelledField(column, this, noteLabel(), QStringLiteral("edit_shortage_note"));
    noteField_->setMaxLength(300);
    noteField_->setText(row.note.value_or(QString()));
    // Enter moves from quantity to note, and Enter in the note saves. qOverload<> picks the
    // setFocus() without arguments.
    connect(quantityField_, &QLineEdit::returnPressed, noteField_, qOverload<>(&QWidget::setFocus));
    connect(noteField_, &QLineEdit::returnPressed, this, &EditShortageDialog::_save);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new QPushButton(cancelText(), this);
    cancel->setObjectName(QStringLiteral("edit_shortage_cancel"));
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, this, [this] { ModalLayer::close(this); });
    actions->addWidget(cancel);
    auto *save = new QPushButton(saveText(), this);
    save->setObjectName(QStringLiteral("edit_shortage_save"));
    connect(save, &QPushButton::clicked, this, &EditShortageDialog::_save);
    actions->addWidget(save);
    column->addLayout(actions);
    quantityField_->setFocus();
}

// Passes on both fields as they stand: an emptied quantity becomes none, and an emptied note
// becomes an empty string.
void EditShortageDialog::_save()
{
    ModalLayer::close(this, QVariant::fromValue(ShortageEditResult{parsedNumber(quantityField_->text()),
                                                                   noteField_->text().trimmed()}));
}

QCoro::Task<std::optional<ShortageEditResult>> EditShortageDialog::show(QWidget *context, ShortageItemModel row)
{
    auto *dialog = new EditShortageDialog(row);
    ModalLayer::Options options;
    // The fixed width applies on desktop only; elsewhere the width is left to the modal layer's
    // defaults.
    if (Responsive::isDesktop(context))
        options.width = 420;
    options.margins = QMargins(16, 16, 16, 16);
    const QVariant result = co_await ModalLayer::open(context, dialog, options);
    if (!result.canConvert<ShortageEditResult>())
        co_return std::nullopt;
    co_return result.value<ShortageEditResult>();
}

// ---- Tab picker ----

PurchaseTabPickerDialog::PurchaseTabPickerDialog(int activeIndex, QList<PurchaseDraftSlot> tabs, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("purchase_tab_picker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    auto *title = new QLabel(tx(u"في أي تاب تُفتح الفاتورة؟", u"Which tab should the invoice open in?", u"Fatura hangi sekmede açılsın?"), this);
    title->setObjectName(QStringLiteral("purchase_tab_picker_title"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    title->setWordWrap(true);
    column->addWidget(title);
    auto *hint = new QLabel(tx(u"التاب الذي يحتوي مسودة يبقى كما هو — تُضاف الأصناف الجديدة فوقها.",
                               u"A tab that already holds a draft keeps it — the new lines are added on top of it.",
                               u"Taslağı olan bir sekme korunur — yeni satırlar üstüne eklenir."),
                            this);
    hint->setWordWrap(true);
    column->addWidget(hint);
    auto *chips = new QWidget;
    auto *grid = new QGridLayout(chips);
    grid->setSpacing(8);
    // Makes one chip per tab. The index i counts from 0 and is what the dialog returns, while the
    // label shows i + 1, so the chip named "Tab 1" closes with 0.
    for (int i = 0; i < tabs.size(); ++i) {
        const PurchaseDraftSlot &tab = tabs.at(i);
        const bool data = tab.hasData();
        auto *chip = new QPushButton(chips);
        chip->setObjectName(QStringLiteral("purchase_tab_chip_%1").arg(i));
        const QString count = data ? QString::number(tab.items.size()) + tx(u" صنف", u" items", u" ürün")
                                   : tx(u"فارغ", u"Empty", u"Boş");
        chip->setText(tx(u"تاب ", u"Tab ", u"Sekme ") + QString::number(i + 1) + QLatin1Char('\n') + count);
        chip->setProperty("lineCount", count);
        chip->setProperty("active", i == activeIndex);
        chip->setMinimumSize(96, 52);
        // Text colour tells whether the tab holds data; fill and border tell whether it is the
        // active one. The two are independent, so an empty active tab has grey text in a blue
        // frame.
        const QString colour = data ? kAccent.name() : QStringLiteral("#9E9E9E");
        chip->setStyleSheet(i == activeIndex
                                ? QStringLiteral("QPushButton { color: %1; background: rgba(2,119,191,0.12); border: 2px solid #0277BF; border-radius: 10px; }").arg(colour)
                                : QStringLiteral("QPushButton { color: %1; border: 1px solid rgba(2,119,191,0.35); border-radius: 10px; }").arg(colour));
        connect(chip, &QPushButton::clicked, this, [this, i] { ModalLayer::close(this, i); });
        // Four chips to a row: index 5 lands in row 5 / 4 = 1, column 5 % 4 = 1.
        grid->addWidget(chip, i / 4, i % 4);
    }
    auto *scroll = new SheetScrollArea(chips, this);
    column->addWidget(scroll, 1);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new QPushButton(cancelText(), this);
    cancel->setObjectName(QStringLiteral("purchase_tab_picker_cancel"));
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, this, [this] { ModalLayer::close(this); });
    actions->addWidget(cancel);
    column->addLayout(actions);
}

QCoro::Task<std::optional<int>> PurchaseTabPickerDialog::show(QWidget *context, int activeIndex, QList<PurchaseDraftSlot> tabs)
{
    auto *dialog = new PurchaseTabPickerDialog(activeIndex, tabs);
    ModalLayer::Options options;
    options.maxWidth = 520;
    options.margins = QMargins(16, 16, 16, 16);
    const QVariant result = co_await ModalLayer::open(context, dialog, options);
    // Cancelling has to be told apart from choosing the first tab. toInt() on an invalid QVariant
    // would return 0, which is a real tab index, so the type is checked first.
    if (!result.isValid() || result.typeId() != QMetaType::Int)
        co_return std::nullopt;
    co_return result.toInt();
}
