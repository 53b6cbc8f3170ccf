/*
 * Lets a person search a list of lookup options, pick one or create a new one, and hands the
 * outcome back through a coroutine. openLookupPicker puts a LookupPickerPanel in a modal layer and
 * waits; each edit of the search field runs refilter, and a clicked row goes to choose, which
 * stores an option or starts runCreate. The panel and the waiting coroutine share one optional
 * result, which must be written before the layer closes because it is read right after.
 * showCreateActiveIngredientDialog works the same way with a name field and a create callback, and
 * stays open when creation fails.
 */
#include "views/products/widgets/product_lookup_pickers.h"

#include "core/forms/app_text_form_field.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/modal_layer.h"
#include "views/sync/first_sync_gate.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

const QColor kBlue = QColor::fromRgba(0xFF0277BF);
constexpr int kRowHeight = 44;

// Both the filter and the create test pass through here, so that they agree on what counts as
// blank and on letter case.
QString normalizedTerm(const QString &text)
{
    return text.trimmed().toLower();
}

QWidget *cardFrame(const QString &name)
{
    auto *card = new QWidget;
    card->setObjectName(name);
    // A plain QWidget paints a style sheet background only with this attribute. The rule selects
    // by object name, so the children of the card do not inherit the white rounded box.
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 16px; }").arg(name, ColorsManager::white().name()));
    return card;
}

QLabel *titleLabel(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setWordWrap(true);
    QFont font = title->font();
    font.setBold(true);
    font.setPixelSize(16);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(kBlue.name()));
    return title;
}

} // namespace

QList<ProductLookupOption> filterLookupOptions(const QList<ProductLookupOption> &options,
                                               const QHash<QString, QString> &labels, const QString &text)
{
    // A label missing from the hash is lower-cased on the spot, so the hash only saves work and
    // may be incomplete. For example " Para " becomes "para" and finds "Paracetamol 500", as a
    // match may start anywhere in the label.
    const QString term = normalizedTerm(text);
    if (term.isEmpty())
        return options;
    QList<ProductLookupOption> shown;
    for (const ProductLookupOption &option : options) {
        const QString label = labels.value(option.id, option.displayLabel().toLower());
        if (label.contains(term))
            shown << option;
    }
    return shown;
}

// Compares whole labels, while the filter looks for a part of them. With the single option
// "Paracetamol", typing "para" shows the match and still offers to create "para"; typing
// "PARACETAMOL" offers nothing new.
bool lookupOffersCreate(const QList<ProductLookupOption> &options, const QHash<QString, QString> &labels,
                        const QString &text)
{
    const QString term = normalizedTerm(text);
    if (term.isEmpty())
        return false;
    for (const ProductLookupOption &option : options) {
        if (labels.value(option.id, option.displayLabel().toLower()) == term)
            return false;
    }
    return true;
}

QString createIngredientText(const QString &term)
{
    const QString quoted = QLatin1Char('"') + term + QLatin1Char('"');
    switch (activeLanguage()) {
    case AppLanguage::English:
        return QStringLiteral("Add ") + quoted + QStringLiteral(" as a new active ingredient");
    case AppLanguage::Turkish:
        return quoted + QStringLiteral(" yeni bir etkin madde olarak ekle");
    default:
        return QStringLiteral("إضافة ") + quoted + QStringLiteral(" كمادة فعالة جديدة");
    }
}

LookupPickerPanel::LookupPickerPanel(QList<ProductLookupOption> options, LookupPickerArgs args,
                                     std::shared_ptr<std::optional<ProductLookupOption>> result, QWidget *parent)
    : QWidget(parent), options_(std::move(options)), args_(std::move(args)), result_(std::move(result))
{
    setObjectName(QStringLiteral("lookup_picker"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#lookup_picker { background: %1; border-radius: 16px; }").arg(ColorsManager::white().name()));
    // Lower-cased once here, because every keystroke compares the term with all labels. The hash
    // is keyed by id, so options that share an id share one entry.
    for (const ProductLookupOption &option : options_)
        labels_.insert(option.id, option.displayLabel().toLower());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 12);
    column->setSpacing(10);
    auto *title = titleLabel(args_.title, this);
    title->setObjectName(QStringLiteral("lookup_picker_title"));
    column->addWidget(title);
    AppTextFormField::Options fieldOptions;
    fieldOptions.placeholder = args_.searchHint + QStringLiteral("...");
    search_ = new AppTextFormField(fieldOptions, this);
    search_->setObjectName(QStringLiteral("lookup_picker_search"));
    connect(search_, &QLineEdit::textChanged, this, [this] { refilter(); });
    search_->addAction(QIcon(ImageHelper::appSvgImage(QStringLiteral("search-normal"), ColorsManager::grayLight400(), 18, 18)),
                       QLineEdit::LeadingPosition);
    column->addWidget(search_);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    // The order of the two pages matters: refilter shows index 0 for the list and index 1 for the
    // empty text behind its sync gate.
    auto *body = new QWidget(this);
    stack_ = new QStackedLayout(body);
    list_ = new QListWidget(body);
    list_->setObjectName(QStringLiteral("lookup_picker_list"));
    list_->setUniformItemSizes(true);
    list_->setTextElideMode(Qt::ElideRight);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setFrameShape(QFrame::NoFrame);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(list_->row(item)); });
    stack_->addWidget(list_);
    empty_ = new QLabel(args_.emptyText);
    empty_->setObjectName(QStringLiteral("lookup_picker_empty"));
    empty_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(new FirstSyncGate(empty_, true, true, body));
    column->addWidget(body, 1);
    // Comes last, since it reads the search field and fills the list and the stack made above.
    refilter();
}

void LookupPickerPanel::refilter()
{
    // Trimmed but kept in the typed letter case, because the create row shows this text and
    // onCreate receives it. The comparisons lower-case it themselves.
    term_ = search_->text().trimmed();
    shown_ = filterLookupOptions(options_, labels_, term_);
    createRow_ = args_.onCreate && lookupOffersCreate(options_, labels_, term_);
    // The rows are rebuilt from nothing, so that row i of the list stays option i of shown_;
    // choose relies on that.
    list_->clear();
    for (const ProductLookupOption &option : shown_) {
        auto *item = new QListWidgetItem(option.displayLabel(), list_);
        item->setSizeHint(QSize(0, kRowHeight));
        item->setToolTip(option.displayLabel());
    }
    // Added after the options, so its row number equals shown_.size(): with three matches they
    // take rows 0 to 2 and the create row is row 3.
    if (createRow_) {
        auto *item = new QListWidgetItem(QIcon(ImageHelper::appSvgImage(QStringLiteral("add"), kBlue, 18, 18)),
                                         createIngredientText(term_), list_);
        item->setSizeHint(QSize(0, kRowHeight));
        item->setForeground(kBlue);
        item->setData(Qt::UserRole, QStringLiteral("create"));
    }
    stack_->setCurrentIndex(list_->count() == 0 ? 1 : 0);
}

void LookupPickerPanel::choose(int row)
{
    // QListWidget::row gives -1 for an item that is not in the list.
    if (row < 0)
        return;
    if (row < shown_.size()) {
        *result_ = shown_.at(row);
        // The result is written before this call, since openLookupPicker reads it as soon as the
        // layer has finished.
        ModalLayer::close(this, true);
        return;
    }
    if (createRow_ && row == shown_.size())
        runCreate(term_);
}

// May outlive the panel, as onCreate can wait for a dialog or a request. The term is taken by
// value, so later typing does not change what is being created.
QCoro::Task<void> LookupPickerPanel::runCreate(QString term)
{
    QPointer<LookupPickerPanel> self(this);
    // Copied into the coroutine, because args_ goes away with the panel while the wait may still
    // be running.
    auto onCreate = args_.onCreate;
    auto onCreated = args_.onCreated;
    const std::optional<ProductLookupOption> created = co_await onCreate(this, term);
    if (!created)
        co_return;
    // The caller's list grows (it drops a stale answer itself); then the picker closes with it.
    if (onCreated)
        onCreated(*created);
    // Tested only after onCreated: the caller should learn of the new option even when the panel
    // was closed in the meantime, but everything below touches the panel.
    if (!self)
        co_return;
    labels_.insert(created->id, created->displayLabel().toLower());
    *result_ = *created;
    ModalLayer::close(this, true);
}

QCoro::Task<std::optional<ProductLookupOption>> openLookupPicker(QWidget *context, QList<ProductLookupOption> options,
                                                                LookupPickerArgs args)
{
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    // Held by the panel and by this coroutine, so it outlives the panel. It stays empty when the
    // layer is dismissed, and that is how the caller sees that nothing was chosen.
    auto result = std::make_shared<std::optional<ProductLookupOption>>();
    // Read out before args is moved into the panel, and then captured by value in the adjust
    // function.
    const int desktopWidth = args.desktopWidth;
    const int narrowWidth = args.narrowWidth;
    const double share = args.heightShare;
    auto *panel = new LookupPickerPanel(std::move(options), std::move(args), result);
    ModalLayer::Options layer;
    layer.margins = QMargins(16, 16, 16, 16);
    layer.adjust = [desktopWidth, narrowWidth, share](const QWidget *host, ModalLayer::Options &o) {
        // The scaled narrow width never exceeds the desktop one: if sx(400) gives 520, the default
        // limit of 480 wins.
        o.width = Responsive::isDesktop(host) ? desktopWidth : std::min<int>(desktopWidth, int(sx(narrowWidth)));
        // With a host 800 pixels high and the default share of 0.5, the panel may grow to 400
        // pixels.
        o.maxHeight = int(host->height() * share);
    };
    panel->setMinimumHeight(200);
    co_await ModalLayer::open(context, panel, layer);
    co_return *result;
}

QCoro::Task<std::optional<ProductLookupOption>> showCreateActiveIngredientDialog(
    QWidget *context, QString term, bool editMode,
    std::function<QCoro::Task<std::optional<ProductLookupOption>>(QString name)> create)
{
    auto result = std::make_shared<std::optional<ProductLookupOption>>();
    QWidget *card = cardFrame(QStringLiteral("create_ingredient_dialog"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    // Built once from the term passed in; editing the name field below does not change this title.
    column->addWidget(titleLabel(createIngredientText(term), card));
    const QString nameLabel = tx(u"الاسم", u"Name", u"Ad");
    LabeledTextField::Args fieldArgs;
    fieldArgs.label = nameLabel;
    fieldArgs.hint = nameLabel;
    fieldArgs.textInputAction = FormFocusAction::done;
    auto *field = new CustomShapeTextField(fieldArgs, nameLabel + QLatin1Char(' ') + tx(u"مطلوب", u"is required", u"gerekli"), card);
    field->setObjectName(QStringLiteral("create_ingredient_name"));
    field->field()->setText(term);
    column->addWidget(field);
    auto *error = new QLabel(card);
    error->setObjectName(QStringLiteral("create_ingredient_error"));
    error->setStyleSheet(QStringLiteral("color: #F75555;"));
    error->setWordWrap(true);
    error->hide();
    column->addWidget(error);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(tx(u"إلغاء", u"Cancel", u"İptal"), card);
    cancel->setObjectName(QStringLiteral("create_ingredient_cancel"));
    const QString confirmText = editMode ? tx(u"إرسال للمراجعة", u"Send for review", u"إرسال للمراجعة") : tx(u"حفظ", u"Save", u"Kaydet");
    auto *confirm = new QPushButton(confirmText, card);
    confirm->setObjectName(QStringLiteral("create_ingredient_confirm"));
    auto *spinner = new CustomLoadingWidget(18, Qt::white, confirm);
    spinner->hide();
    // A layout inside the button centres the spinner over its face. setBusy clears the button text
    // meanwhile, so the two do not overlap.
    auto *center = new QHBoxLayout(confirm);
    center->setContentsMargins(0, 0, 0, 0);
    center->addWidget(spinner, 0, Qt::AlignCenter);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);

    // The lambdas below capture by value, so the flag lives behind a shared pointer; a plain bool
    // would give each of them its own copy.
    auto busy = std::make_shared<bool>(false);
    auto setBusy = [=](bool on) {
        *busy = on;
        cancel->setEnabled(!on);
        confirm->setEnabled(!on);
        confirm->setText(on ? QString() : confirmText);
        spinner->setVisible(on);
    };
    auto showError = [error](const QString &text) {
        error->setText(text);
        error->setVisible(!text.isEmpty());
    };
    auto submit = [=]() -> QCoro::Task<void> {
        // A local of the coroutine, unlike card and the other captures, which belong to the lambda
        // held by the signal connection and go when the card is destroyed. After the wait, alive
        // must be tested before any capture is read.
        QPointer<QWidget> alive(card);
        // The disabled button stops clicks, but Enter in the name field still arrives here during
        // a running request.
        if (*busy)
            co_return;
        const QString name = field->field()->text().trimmed();
        if (name.isEmpty()) {
            showError(nameLabel + QLatin1Char(' ') + tx(u"مطلوب", u"is required", u"gerekli"));
            co_return;
        }
        setBusy(true);
        showError(QString());
        const std::optional<ProductLookupOption> created = co_await create(name);
        if (!alive)
            co_return;
        // An empty answer counts as a failure: the dialog becomes usable again with the typed name
        // kept, so the person can retry or cancel.
        if (!created) {
            setBusy(false);
            showError(tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti"));
            co_return;
        }
        *result = *created;
        ModalLayer::close(card, true);
    };
    // Closes without writing the result, so a cancelled dialog returns none.
    QObject::connect(cancel, &QPushButton::clicked, card, [card] { ModalLayer::close(card); });
    QObject::connect(confirm, &QPushButton::clicked, card, [submit] { submit(); });
    QObject::connect(field->field(), &QLineEdit::returnPressed, card, [submit] { submit(); });
    ModalLayer::Options layer;
    layer.maxWidth = 480;
    layer.margins = QMargins(16, 16, 16, 16);
    co_await ModalLayer::open(context, card, layer);
    co_return *result;
}
