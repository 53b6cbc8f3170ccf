/*
 * Shows an organization's storages as clickable tiles and edits or creates one in a separate form.
 * Both pages work on the same registered controller and redraw when it signals a change; the list
 * page asks it to start watching when first shown. A tile pushes the form with its storage, an add
 * button pushes it with none, and that difference decides between update and create. The form
 * compares its fields with the values it started from to know whether leaving needs a question.
 * Its saving steps are coroutines that check that the form still exists after waiting.
 */
#include "views/storages/storages_screen.h"

#include "core/widgets/calendar_arrow.h"

#include "bindings/registered.h"
#include "bindings/registry.h"
#include "controllers/storages/storages_controller.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/routers/route_table.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/layout_clear.h"
#include "views/shell/desktop_layout.h"
#include "views/storages/stock_transfer_screen.h"
#include "views/storages/storage_screen_kit.h"
#include "views/storages/storage_type_labels.h"
#include "views/storages/transfer_history_screen.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace storage_kit;

namespace {

QString onlyMainText()
{
    return tx(u"لديك المخزن الرئيسي فقط. اضغط + لإضافة مستودع أو ثلاجة أو فرع …",
              u"Only Main Storage so far. Tap + to add a warehouse, fridge, branch, …",
              u"Only Main Storage so far. Tap + to add a warehouse, fridge, branch, …");
}
// Used by the button of the empty page, the floating button and the title of the create form, so
// the three read alike.
QString addStorageText() { return tx(u"إضافة مخزن", u"Add Storage", u"Add Storage"); }
// Stands in when a save or deactivation fails and the controller offers no error text.
QString saveFailedText() { return tx(u"فشل الحفظ", u"Save failed", u"Save failed"); }

const QColor kAmber = QColor(0xE0, 0xA8, 0x00);
const QColor kDarkAmber = QColor(0xB0, 0x79, 0x00);
// The same red is written as #F75555 in the style sheets below, so a change of shade has to touch
// both.
const QColor kRed = QColor(0xF7, 0x55, 0x55);

// Takes the names that _StorageTile::_iconFor returns. "box" has no case of its own: it and any
// unknown name end at the last line, so a new name needs an entry here too.
QString iconGlyph(const QString &name)
{
    if (name == QLatin1String("star"))
        return QStringLiteral("★");
    if (name == QLatin1String("fridge"))
        return QStringLiteral("❄");
    if (name == QLatin1String("warehouse"))
        return QStringLiteral("🏭");
    if (name == QLatin1String("modules"))
        return QStringLiteral("▦");
    if (name == QLatin1String("shop"))
        return QStringLiteral("🏪");
    return QStringLiteral("📦");
}

// Only the glyph is visible on the button, so the tooltip is what tells the user its meaning.
QToolButton *headerAction(const QString &objectName, const QString &glyph, const QString &label)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setText(glyph);
    button->setToolTip(label);
    button->setMinimumSize(40, 40);
    return button;
}

// The action may be null for a page that offers nothing to do. Otherwise the layout takes the
// button over, and it lives and dies with the box.
QWidget *emptyState(const QString &objectName, const QString &glyph, const QString &text, QPushButton *action)
{
    auto *box = new QWidget;
    box->setObjectName(objectName);
    auto *column = new QVBoxLayout(box);
    column->addStretch();
    auto *icon = new QLabel(glyph);
    QFont f = icon->font();
    f.setPixelSize(48);
    icon->setFont(f);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *label = new QLabel(text);
    label->setObjectName(objectName + QStringLiteral("-text"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    if (action)
        column->addWidget(action, 0, Qt::AlignCenter);
    column->addStretch();
    return box;
}

// Without a storage the form creates a new one, with a storage it edits that one. The storage is
// taken by value, so the form does not depend on the tile it came from.
void openEditor(const QString &organizationId, std::optional<OrganizationStorageModel> storage)
{
    AppNavigator::push(QStringLiteral("StorageEditScreen"), new StorageEditScreen(organizationId, std::move(storage)));
}

} // namespace

// ---- _StorageTile ----

QString _StorageTile::_iconFor(const OrganizationStorageModel &storage)
{
    // Being main outranks the type: a main storage of type "fridge" still gets the star.
    if (storage.isMain)
        return QStringLiteral("star");
    // The type as stored, only lowered: a leading blank keeps the box icon.
    const QString type = storage.type.value_or(QString()).toLower();
    // The label function trims and this test does not, so " fridge" reads "Fridge" in the subtitle
    // but has the box icon.
    if (type == QLatin1String("fridge"))
        return QStringLiteral("fridge");
    if (type == QLatin1String("warehouse"))
        return QStringLiteral("warehouse");
    if (type == QLatin1String("shelf"))
        return QStringLiteral("modules");
    if (type == QLatin1String("branch"))
        return QStringLiteral("shop");
    return QStringLiteral("box");
}

// Joining only the parts that exist avoids a stray bullet: type "fridge" and code "F1" give
// "Fridge • F1" in English, a code alone gives "F1", and neither gives an empty line.
QString _StorageTile::_subtitleFor(const OrganizationStorageModel &storage)
{
    QStringList parts;
    if (storage.type && !storage.type->isEmpty())
        parts << storageTypeLabel(*storage.type);
    if (storage.code && !storage.code->isEmpty())
        parts << *storage.code;
    return parts.join(QStringLiteral(" • "));
}

_StorageTile::_StorageTile(OrganizationStorageModel storage, QString organizationId, QWidget *parent)
    : QFrame(parent), storage_(std::move(storage)), organizationId_(std::move(organizationId))
{
    // The constructor's arguments have been moved into the members, so from here on only storage_
    // and organizationId_ may be read.
    setObjectName(QStringLiteral("storage-tile-") + storage_.id);
    setFrameShape(QFrame::StyledPanel);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    const QString iconName = _iconFor(storage_);
    auto *icon = new QLabel(iconGlyph(iconName), this);
    icon->setObjectName(QStringLiteral("storage-tile-icon"));
    // The label's text is just a glyph; the property keeps the icon's name readable on the widget.
    icon->setProperty("icon", iconName);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    QColor fg;
    QString bg;
    // Inactive is tested first, so an inactive storage is grey even if it is the main one. The
    // badges below are independent of each other and can both appear.
    if (!storage_.isActive) {
        fg = ColorsManager::grayLight400();
        bg = ColorsManager::grayScaleLight100().name();
    } else if (storage_.isMain) {
        fg = kAmber;
        // Dark mode uses a solid colour, light mode a faint tint: "rgba(254, 243, 199, 0.18)".
        bg = isDarkMode() ? QStringLiteral("#312B16") : rgba(QColor(0xFE, 0xF3, 0xC7), 0.18);
    } else {
        fg = primary();
        bg = rgba(primary(), 0.10);
    }
    icon->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; font-size: 20px; }")
                            .arg(fg.name(), bg));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    auto *name = new QLabel(storage_.name, this);
    name->setObjectName(QStringLiteral("storage-tile-name"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    // The name must not take the mouse for itself, since a click anywhere on the tile is meant to
    // reach mouseReleaseEvent and open the form.
    name->setTextInteractionFlags(Qt::NoTextInteraction);
    nameRow->addWidget(name);
    if (storage_.isMain)
        nameRow->addWidget(tinted(storageTypeLabel(QStringLiteral("main")), kDarkAmber,
                                  QColor(0xFE, 0xF3, 0xC7).name(), QStringLiteral("storage-badge-main"), this));
    if (!storage_.isActive)
        nameRow->addWidget(tinted(tx(u"غير نشط", u"Inactive", u"Aktif Değil"), kRed, rgba(kRed, 0.18),
                                  QStringLiteral("storage-badge-inactive"), this));
    nameRow->addStretch();
    texts->addLayout(nameRow);
    auto *subtitle = new QLabel(_subtitleFor(storage_), this);
    subtitle->setObjectName(QStringLiteral("storage-tile-subtitle"));
    texts->addWidget(subtitle);
    // The stretch gives the texts all spare width and so pushes the chevron to the far edge.
    row->addLayout(texts, 1);
    row->addWidget(new QLabel(forwardChevron(layoutDirection()), this));
}

void _StorageTile::mouseReleaseEvent(QMouseEvent *event)
{
    // The form receives a copy of the storage. It has to, because render() replaces all tiles
    // whenever the controller changes, possibly while the form is open.
    if (event->button() == Qt::LeftButton)
        openEditor(organizationId_, storage_);
    QFrame::mouseReleaseEvent(event);
}

// ---- StoragesScreen ----

StoragesScreen::StoragesScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StoragesScreen"));
    // The organization is settled when the page is made; build(), showEvent() and render() all go
    // by this value.
    organizationId_ = currentOrganization();
    controller_ = registered<StoragesController>();
    // The layout has to exist before build(), which adds the scaffold to it.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
    // Connected only after build(), because render() uses the stack and the tile column without
    // checking them.
    if (controller_)
        connect(controller_, &StoragesController::changed, this, &StoragesScreen::render);
    // The controller is shared and may already hold storages, so the page is filled at once
    // instead of waiting for the next change.
    render();
}

void StoragesScreen::changeEvent(QEvent *event)
{
    // The list holds nothing typed: it is made again in the new language.
    if (event->type() == QEvent::LanguageChange && body_) {
        clearLayout(layout());
        // build() sets these two only when there is an organization, while render() acts on them
        // whenever they are not null. Clearing them keeps render() away from the buttons of the
        // old layout.
        transferAction_ = nullptr;
        fab_ = nullptr;
        build();
        // The new widgets start empty, so they are filled from the controller's present list. The
        // running watch is not started again, since started_ stays set.
        render();
    }
    QWidget::changeEvent(event);
}

void StoragesScreen::build()
{
    QList<QWidget *> actions;
    if (organizationId_) {
        // Kept in a member because render() hides it when a transfer is impossible; the history
        // button next to it stays visible.
        transferAction_ = headerAction(QStringLiteral("storages-stock-transfer"), QStringLiteral("⇄"),
                                       tx(u"تحويل مخزون", u"Stock transfer", u"Stock transfer"));
        connect(transferAction_, &QToolButton::clicked, this,
                [] { AppNavigator::push(QStringLiteral("StockTransferScreen"), new StockTransferScreen); });
        auto *history = headerAction(QStringLiteral("storages-transfer-history"), QStringLiteral("🕘"),
                                     tx(u"سجل التحويلات", u"Transfer history", u"Transfer history"));
        connect(history, &QToolButton::clicked, this,
                [] { AppNavigator::push(QStringLiteral("TransferHistoryScreen"), new TransferHistoryScreen); });
        actions << transferAction_ << history;
    }

    // render() picks pages by number, so the order of the addWidget calls on this stack must not
    // change without changing it too.
    body_ = new QStackedWidget;
    // 0: no pharmacy, 1: loading, 2: empty, 3: list
    body_->addWidget(emptyState(QStringLiteral("storages-no-pharmacy"), QStringLiteral("🏢"),
                                tx(u"لم يتم اختيار صيدلية نشطة.", u"No active pharmacy selected.",
                                   u"No active pharmacy selected."),
                                nullptr));
    auto *loading = new CustomLoadingWidget;
    loading->setObjectName(QStringLiteral("storages-loading"));
    body_->addWidget(loading);
    auto *add = new QPushButton(addStorageText());
    add->setObjectName(QStringLiteral("storages-empty-add"));
    connect(add, &QPushButton::clicked, this, [this] {
        if (organizationId_)
            openEditor(*organizationId_, std::nullopt);
    });
    body_->addWidget(emptyState(QStringLiteral("storages-empty"), QStringLiteral("📦"), onlyMainText(), add));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("storages-list"));
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *inner = new QWidget;
    tiles_ = new QVBoxLayout(inner);
    tiles_->setContentsMargins(16, 16, 16, 96); // room below the last tile for the floating button
    tiles_->setSpacing(10);
    scroll->setWidget(inner);
    body_->addWidget(scroll);

    if (organizationId_) {
        fab_ = new QPushButton(QStringLiteral("+  ") + addStorageText());
        fab_->setObjectName(QStringLiteral("storages-fab"));
        // The organization is read without a check here because the button is made only when there
        // is one.
        connect(fab_, &QPushButton::clicked, this, [this] { openEditor(*organizationId_, std::nullopt); });
    }
    auto *scaffold = new DesktopPageScaffold(tx(u"المخازن", u"Storages", u"Depolar"), body_, actions, std::nullopt,
                                             fab_, false, {}, nullptr, this);
    layout()->addWidget(scaffold);
}

void StoragesScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page can be shown many times, for instance after being covered by the form, but the watch
    // is requested once. Without an organization or a controller started_ stays false, so a later
    // show tries again.
    if (started_ || !organizationId_ || !controller_)
        return;
    started_ = true;
    const QString org = *organizationId_;
    QPointer<StoragesController> controller = controller_;
    // The queued call lets the show event finish before the watch starts and the controller can
    // begin to signal changes. Qt drops the call if the page is destroyed first, and the guarded
    // pointer covers the controller going away in the meantime.
    QMetaObject::invokeMethod(this, [controller, org] {
        if (controller)
            controller->startWatching(org);
    }, Qt::QueuedConnection);
}

void StoragesScreen::render()
{
    // Without a controller the page behaves as if the list were empty and not loading, so it shows
    // the empty page.
    const QList<OrganizationStorageModel> storages = controller_ ? controller_->storages : QList<OrganizationStorageModel>{};
    const bool loading = controller_ && controller_->isLoading;
    if (!organizationId_)
        body_->setCurrentIndex(0);
    else if (loading && storages.isEmpty())
        body_->setCurrentIndex(1);
    else if (storages.isEmpty())
        body_->setCurrentIndex(2);
    else
        body_->setCurrentIndex(3);
    // A transfer needs a source and a different destination, so active storages are counted, not
    // all: with one active and one inactive storage the count is 1 and the button is hidden.
    int active = 0;
    for (const OrganizationStorageModel &s : storages)
        active += s.isActive ? 1 : 0;
    if (transferAction_)
        transferAction_->setVisible(active >= 2);
    if (fab_) {
        // The empty page has its own add button, so the floating one appears only together with
        // tiles.
        fab_->setVisible(!storages.isEmpty());
        fab_->adjustSize();
        // Placed 24 pixels from the right and bottom edges: in a page 1000 wide, a button 160 wide
        // goes to x = 816. If the page is narrower than button and margin, qMax keeps the position
        // at 0 instead of negative. The size is adjusted first because the position depends on it.
        fab_->move(qMax(0, width() - fab_->width() - 24), qMax(0, height() - fab_->height() - 24));
    }
    // The column is rebuilt in full on each change. That includes the closing stretch, which would
    // otherwise pile up between old and new tiles.
    clearLayout(tiles_);
    for (const OrganizationStorageModel &s : storages)
        tiles_->addWidget(new _StorageTile(s, organizationId_.value_or(QString())));
    // Keeps a short list at the top instead of spreading the tiles over the page.
    tiles_->addStretch();
}

// ---- StorageEditScreen ----

StorageEditScreen::StorageEditScreen(QString organizationId, std::optional<OrganizationStorageModel> storage,
                                     QWidget *parent)
    : QWidget(parent), organizationId_(std::move(organizationId)), storage_(std::move(storage))
{
    setObjectName(QStringLiteral("StorageEditScreen"));
    controller_ = registered<StoragesController>();
    // The starting values are kept for _isDirty(). A missing optional field is stored as empty
    // text, which is what its edit returns when untouched, so opening a storage without a code
    // does not count as a change. A new storage starts active.
    _initName = storage_ ? storage_->name : QString();
    _initCode = storage_ ? storage_->code.value_or(QString()) : QString();
    _initType = storage_ ? storage_->type.value_or(QString()) : QString();
    _initAddress = storage_ ? storage_->address.value_or(QString()) : QString();
    _initNotes = storage_ ? storage_->notes.value_or(QString()) : QString();
    _initIsActive = storage_ ? storage_->isActive : true;
    _isActive = _initIsActive;

    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(12);

    mainNotice_ = new QLabel(QStringLiteral("★ ") +
                             tx(u"المخزن الرئيسي مطلوب لكل صيدلية. يمكن تعديل الاسم والتفاصيل، ولكن لا يمكن تعطيله أو حذفه.",
                                u"Main Storage is required for every pharmacy. Name and details can be edited; it cannot be deactivated or removed.",
                                u"Main Storage is required for every pharmacy. Name and details can be edited; it cannot be deactivated or removed."));
    mainNotice_->setObjectName(QStringLiteral("storage-main-notice"));
    static_cast<QLabel *>(mainNotice_)->setWordWrap(true);
    mainNotice_->setStyleSheet(QStringLiteral("QLabel { background: #FEF3C7; color: #B07900; border-radius: 10px; padding: 10px; }"));
    column->addWidget(mainNotice_);

    // Offers a way back for a deactivated storage; render() shows it only while the form's own
    // state is inactive.
    inactiveNotice_ = new QWidget;
    inactiveNotice_->setObjectName(QStringLiteral("storage-inactive-notice"));
    auto *inactiveRow = new QHBoxLayout(inactiveNotice_);
    auto *inactiveText = new QLabel(QStringLiteral("⚠ ") +
                                    tx(u"هذا المخزن غير مفعّل. أعد تفعيله لاستخدامه في الجرد والتحويلات.",
                                       u"This storage is inactive. Reactivate to use it in stocktakes and transfers.",
                                       u"This storage is inactive. Reactivate to use it in stocktakes and transfers."));
    inactiveText->setWordWrap(true);
    inactiveText->setStyleSheet(QStringLiteral("QLabel { color: #F75555; }"));
    inactiveRow->addWidget(inactiveText, 1);
    auto *activate = new QPushButton(tx(u"تفعيل", u"Activate", u"Activate"));
    activate->setObjectName(QStringLiteral("storage-activate"));
    activate->setStyleSheet(QStringLiteral("QPushButton { color: #F75555; border: 1px solid #F75555; border-radius: 8px; padding: 4px 10px; }"));
    connect(activate, &QPushButton::clicked, this, [this] {
        // This changes only the form. The storage becomes active again when the form is saved, and
        // leaving before that asks about discarding.
        _isActive = true;
        render();
    });
    inactiveRow->addWidget(activate);
    column->addWidget(inactiveNotice_);

    // Adds a label and an edit to the form column. A maxLength of 0 means no limit.
    auto field = [column](const QString &objectName, const QString &label, const QString &hint, const QString &value,
                          int maxLength) {
        column->addWidget(new QLabel(label));
        auto *edit = new QLineEdit(value);
        edit->setObjectName(objectName);
        edit->setPlaceholderText(hint);
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        column->addWidget(edit);
        return edit;
    };
    _name = field(QStringLiteral("storage-name"), tx(u"اسم المخزن", u"Storage name", u"Storage name"),
                  tx(u"مثال: المستودع الخلفي", u"e.g., Back Warehouse", u"e.g., Back Warehouse"), _initName, 0);
    nameError_ = new QLabel(tx(u"مطلوب", u"Required", u"Required"));
    nameError_->setObjectName(QStringLiteral("storage-name-error"));
    nameError_->setStyleSheet(QStringLiteral("QLabel { color: #F75555; }"));
    nameError_->hide();
    column->addWidget(nameError_);
    _code = field(QStringLiteral("storage-code"), tx(u"رمز", u"Code", u"Code"),
                  tx(u"مثال: WH1", u"e.g., WH1", u"e.g., WH1"), _initCode, 50);
    _type = field(QStringLiteral("storage-type"), tx(u"النوع", u"Type", u"Type"),
                  tx(u"مستودع، ثلاجة، رف، …", u"warehouse, fridge, shelf, …", u"warehouse, fridge, shelf, …"), _initType,
                  50);
    auto *chipRow = new QHBoxLayout;
    // These are the words written into the type field; the chip shows their translated label.
    // "main" is left out, so no chip offers it. render() recognises a chip by the end of its
    // object name, so the word must stay its last part.
    for (const char *word : {"warehouse", "fridge", "shelf", "branch", "other"}) {
        const QString w = QLatin1String(word);
        auto *chip = new QPushButton(storageTypeLabel(w));
        chip->setObjectName(QStringLiteral("storage-type-chip-") + w);
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, w] {
            _type->setText(w);
            _type->setCursorPosition(w.size());
            // A click on a checkable button flips its state by itself. If the field already holds
            // the word, setText signals no change, so without this call a second click would leave
            // the matching chip unselected.
            render();
        });
        chips_ << chip;
        chipRow->addWidget(chip);
    }
    chipRow->addStretch();
    column->addLayout(chipRow);
    _address = field(QStringLiteral("storage-address"), tx(u"العنوان", u"Address", u"Adres"),
                     tx(u"العنوان", u"Address", u"Adres"), _initAddress, 0);
    column->addWidget(new QLabel(tx(u"ملاحظات", u"Notes", u"Notlar")));
    _notes = new QPlainTextEdit(_initNotes);
    _notes->setObjectName(QStringLiteral("storage-notes"));
    _notes->setPlaceholderText(tx(u"ملاحظات", u"Notes", u"Notlar"));
    _notes->setFixedHeight(72);
    column->addWidget(_notes);

    activeSwitch_ = new QCheckBox(tx(u"نشط", u"Active", u"Aktif"));
    activeSwitch_->setObjectName(QStringLiteral("storage-active"));
    // Set before the handler below is connected. A signal at this point would run render() while
    // the cancel, save and deactivate buttons do not exist yet.
    activeSwitch_->setChecked(_isMain() ? true : _isActive);
    activeSwitch_->setEnabled(!_isMain());
    connect(activeSwitch_, &QCheckBox::toggled, this, [this](bool on) {
        // The main storage's switch is disabled and stays on, so nothing coming from it may alter
        // _isActive.
        if (_isMain())
            return;
        _isActive = on;
        render();
    });
    column->addWidget(activeSwitch_);
    if (_isMain()) {
        auto *always = new QLabel(tx(u"المخزن الرئيسي مفعّل دائماً.", u"Main Storage is always active.",
                                     u"Main Storage is always active."));
        always->setObjectName(QStringLiteral("storage-main-always-active"));
        column->addWidget(always);
    }

    auto *buttons = new QHBoxLayout;
    cancel_ = new QPushButton(tx(u"إلغاء", u"Cancel", u"İptal"));
    cancel_->setObjectName(QStringLiteral("storage-cancel"));
    // Cancel, Escape and the scaffold's back control all run _handleBack(), so none of them skips
    // the question about unsaved changes.
    connect(cancel_, &QPushButton::clicked, this, [this] { startDetached(_handleBack(), this); });
    save_ = new QPushButton(_isEdit() ? tx(u"حفظ", u"Save", u"Kaydet") : tx(u"إنشاء", u"Create", u"Create"));
    save_->setObjectName(QStringLiteral("storage-save"));
    connect(save_, &QPushButton::clicked, this, [this] { startDetached(_submit(), this); });
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);
    deactivate_ = new QPushButton(tx(u"تعطيل", u"Deactivate", u"Deactivate"));
    deactivate_->setObjectName(QStringLiteral("storage-deactivate"));
    deactivate_->setStyleSheet(QStringLiteral("QPushButton { color: #F75555; border: 1px solid #F75555; border-radius: 8px; padding: 6px; }"));
    connect(deactivate_, &QPushButton::clicked, this, [this] { startDetached(_confirmDeactivate(), this); });
    column->addWidget(deactivate_);
    column->addStretch();

    // These fields only ever take the error away, once the name has a non-blank character. Showing
    // it is left to _submit(), so a fresh form does not open with an error.
    for (QLineEdit *edit : {_name, _code, _address})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!_name->text().trimmed().isEmpty())
                nameError_->hide();
        });
    // Typing has to move the chip selection just as a click does. It is connected last because
    // render() needs all the widgets made above.
    connect(_type, &QLineEdit::textChanged, this, &StorageEditScreen::render);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(form);
    const QString title = _isEdit() ? tx(u"تعديل المخزن", u"Edit Storage", u"Edit Storage") : addStorageText();
    auto *scaffold = new DesktopPageScaffold(title, scroll, {}, std::nullopt, nullptr, true,
                                             [this] { startDetached(_handleBack(), this); }, nullptr, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    // Brings in the controller's saving state, which locks the buttons while a save runs.
    if (controller_)
        connect(controller_, &StoragesController::changed, this, &StorageEditScreen::render);
    // Both notices and the deactivate button are visible by default, so a first pass must hide
    // what does not apply.
    render();
}

// Compares the present values with the starting ones instead of recording edits: typing a letter
// and deleting it again leaves the form unchanged. Text is compared untrimmed, so an added blank
// counts as a change.
bool StorageEditScreen::_isDirty() const
{
    return _name->text() != _initName || _code->text() != _initCode || _type->text() != _initType ||
           _address->text() != _initAddress || _notes->toPlainText() != _initNotes || _isActive != _initIsActive;
}

// Brings everything that depends on state into line and may run at any time. It never writes to
// the text fields, so a controller change while the user types costs no input.
void StorageEditScreen::render()
{
    const bool saving = controller_ && controller_->isSaving;
    // At most one of the two notices shows: the first needs the main storage, the second a storage
    // that is not main. A new storage shows neither.
    mainNotice_->setVisible(_isEdit() && _isMain());
    inactiveNotice_->setVisible(_isEdit() && !_isMain() && !_isActive);
    // Typed text is matched loosely: "Shelf " becomes "shelf" and selects the chip named
    // "storage-type-chip-shelf", while a custom type such as "garage" selects none.
    const QString word = _type->text().trimmed().toLower();
    for (QPushButton *chip : chips_) {
        const bool selected = chip->objectName().endsWith(QStringLiteral("-") + word) && !word.isEmpty();
        // The chips listen to clicked, which setChecked does not emit, so no signal has to be
        // blocked here.
        chip->setChecked(selected);
        chip->setStyleSheet(selected ? QStringLiteral("QPushButton { background: %1; color: white; border-radius: 14px; padding: 4px 12px; }")
                                           .arg(primary().name())
                                     : QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 14px; padding: 4px 12px; }")
                                           .arg(rgba(primary(), 0.08), primary().name()));
    }
    {
        // The switch listens to toggled, which setChecked does emit; unblocked, it would call
        // render() again from inside render().
        const QSignalBlocker block(activeSwitch_);
        activeSwitch_->setChecked(_isMain() ? true : _isActive);
    }
    cancel_->setEnabled(!saving);
    save_->setEnabled(!saving);
    save_->setProperty("busy", saving);
    // Follows the form's state, not the stored one: turning the switch off hides this button at
    // once and shows the inactive notice instead.
    deactivate_->setVisible(_isEdit() && !_isMain() && _isActive);
    deactivate_->setEnabled(!saving);
}

void StorageEditScreen::close()
{
    AppNavigator::pop();
}

// Touches no member after the wait, so it may finish even if the form has gone; checking for that
// is the caller's task.
QCoro::Task<bool> StorageEditScreen::_confirmDiscard()
{
    ConfirmDialogArgs args;
    args.message = tx(u"ستفقد تغييراتك.", u"Your changes will be lost.", u"Your changes will be lost.");
    args.confirmText = tx(u"تجاهل", u"Discard", u"Discard");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    const QString title = tx(u"تجاهل التغييرات؟", u"Discard changes?", u"Discard changes?");
    const bool discard = co_await AppConfirmDialog::show(this, ConfirmKind::danger, title, args);
    co_return discard;
}

QCoro::Task<void> StorageEditScreen::_handleBack()
{
    // While the question is open, another Escape or click on cancel must not open a second one.
    if (asking_)
        co_return;
    QPointer<StorageEditScreen> self(this);
    // After a successful save the fields still differ from the starting values, so saved_ is what
    // prevents a pointless question.
    if (!saved_ && _isDirty()) {
        asking_ = true;
        const bool discard = co_await _confirmDiscard();
        // The form can be destroyed while the dialog is open, so self is tested before any member
        // is used again.
        if (!self)
            co_return;
        // Has to be reset before the answer is looked at. Otherwise choosing to stay would leave
        // the flag set and every later attempt to go back would do nothing.
        asking_ = false;
        if (!discard)
            co_return;
    }
    close();
}

void StorageEditScreen::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves like the back control: behind the discard dialog when something changed.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event and returning keeps Escape from also reaching a parent widget.
        event->accept();
        startDetached(_handleBack(), this);
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<void> StorageEditScreen::_submit()
{
    // A name of blanks only counts as missing. This is tested before the controller, so the user
    // sees the error even when there is none to save with.
    if (_name->text().trimmed().isEmpty()) {
        nameError_->show();
        co_return;
    }
    if (!controller_)
        co_return;
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
    // All values are gathered before the wait, so what the user types during the save does not get
    // into it.
    StoragesService::StorageInput input;
    input.organizationId = organizationId_;
    // An empty id goes with the create path; editing passes the id of the stored row.
    input.id = storage_ ? storage_->id : QString();
    input.name = _name->text();
    input.code = _code->text();
    input.type = _type->text();
    input.address = _address->text();
    input.notes = _notes->toPlainText();
    // The main storage is sent as active whatever _isActive says, in line with its locked switch.
    input.isActive = _isMain() ? true : _isActive;
    // Both guards must be made before the wait, since afterwards neither the form nor the
    // controller can be assumed to exist.
    QPointer<StorageEditScreen> self(this);
    QPointer<StoragesController> controller = controller_;
    const bool editing = _isEdit();
    bool ok = false;
    if (editing)
        ok = co_await controller->updateStorage(input);
    else
        ok = co_await controller->createStorage(input);
    if (!self)
        co_return;
    if (ok) {
        // Set before closing, so a back request that arrives in between leaves without asking.
        saved_ = true;
        close();
        // The success message gets no context widget because the form is just being closed. The
        // failure message below does get the form, which stays open with its input.
        startDetached(AppSnackBar::success(editing ? tx(u"تم حفظ المخزن.", u"Storage saved.", u"Storage saved.")
                                                   : tx(u"تم إنشاء المخزن.", u"Storage created.", u"Storage created.")));
        co_return;
    }
    // Read after the wait, when the controller may be gone; then the text is empty and the general
    // message is used.
    const QString error = controller ? controller->error : QString();
    startDetached(AppSnackBar::danger(error.isEmpty() ? saveFailedText() : error, std::nullopt, this));
}

QCoro::Task<void> StorageEditScreen::_confirmDeactivate()
{
    // A storage that was never saved has nothing to deactivate. The test also covers the read of
    // storage_->id further down.
    if (!storage_ || !controller_)
        co_return;
    QPointer<StorageEditScreen> self(this);
    ConfirmDialogArgs args;
    args.message = tx(u"تبقى الحركات التاريخية كما هي. يمكنك إعادة تفعيله لاحقاً من شاشة التعديل.",
                      u"Historical ledger rows stay in place. You can reactivate it later by editing this storage.",
                      u"Historical ledger rows stay in place. You can reactivate it later by editing this storage.");
    args.confirmText = tx(u"تعطيل", u"Deactivate", u"Deactivate");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    const QString title = tx(u"تعطيل هذا المخزن؟", u"Deactivate this storage?", u"Deactivate this storage?");
    const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::danger, title, args);
    // The dialog can stay open for any length of time, so the form and the controller are both
    // checked again before use.
    if (!self || !confirmed || !controller_)
        co_return;
    QPointer<StoragesController> controller = controller_;
    // Only the two ids are sent: other edits in the form are not saved by this, and on success the
    // form closes without asking about them.
    const bool ok = co_await controller->deactivateStorage(storage_->id, organizationId_);
    if (!self)
        co_return;
    if (ok) {
        saved_ = true;
        close();
        startDetached(AppSnackBar::success(tx(u"تم تعطيل المخزن.", u"Storage deactivated.", u"Storage deactivated.")));
        co_return;
    }
    const QString error = controller ? controller->error : QString();
    startDetached(AppSnackBar::danger(error.isEmpty() ? saveFailedText() : error, std::nullopt, this));
}

// Has to run before "/storages_screen" is opened. The builder makes a new page on each call and
// ignores the route's arguments; the cast makes the lambda return a plain QWidget pointer. The
// form, transfer and history pages have no route here, as they are pushed directly.
void registerStoragesRoutes()
{
    RouteTable::setScreen(QStringLiteral("/storages_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new StoragesScreen); });
}
