/*
 * Gives the selected product its tool buttons: equivalents, active ingredients and the shortages
 * list. The first two share one path: a click copies the product id, loads the data under a modal
 * spinner, drops the answer if the button is gone or has moved to another product, and otherwise
 * opens a panel built from it. The shortages button instead follows a live set of listed product
 * ids for the current pharmacy and draws itself from that set, while its click adds or removes the
 * product through the service. PosSelectedProductTools builds the buttons on the first selection
 * and afterwards hands them new products.
 */
#include "views/pos/widgets/pos_product_tool_buttons.h"

#include "bindings/registered.h"
#include "bindings/registry.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "core/utils/quantity_formatter.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/quiet_updates.h"
#include "services/active_ingredients/active_ingredients_service.h"
#include "services/products/equivalence_service.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/shortages_service/shortages_service.h"
#include "views/active_ingredients/screens/active_ingredient_details_screen.h"
#include "views/sync/first_sync_gate.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Opens a layer without waiting for its answer.
template <typename T>
void openUnawaited(QCoro::Task<T> task, QObject *context)
{
    // QCoro::connect ties its callback to an object's lifetime. Without a context the application
    // object takes that role, and the result is received and ignored.
    QCoro::connect(std::move(task), context ? context : QCoreApplication::instance(), [](const T &) {});
}

void styleRound(QToolButton *b, const QString &colour, const QString &glyph)
{
    b->setText(glyph);
    b->setFixedSize(32, 32);
    // A radius of 16 on a 32 by 32 button gives a full circle. The QToolButton selector keeps the
    // colours off the button's tooltip, which would otherwise pick up the same sheet.
    b->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; border-radius: 16px; }").arg(colour));
}

// The centred spinner that cannot be dismissed; closed by its opener.
QWidget *openLoadingDialog(QWidget *context)
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("pos_tools_loading"));
    auto *col = new QVBoxLayout(card);
    col->addWidget(new CustomLoadingWidget(40, QColor(), card), 0, Qt::AlignCenter);
    ModalLayer::Options options;
    options.width = 96;
    options.barrierDismissible = false;
    options.escapeDismisses = false;
    openUnawaited(ModalLayer::open(context, card, options), context);
    // The card is the handle that ModalLayer::close takes later to remove the spinner.
    return card;
}

void showLoadFailure(const QString &error)
{
    startDetached(AppSnackBar::danger(tx(u"خطأ", u"mistake", u"hata"),
                                      tx(u"حدث خطأ في جلب البيانات", u"An error occurred retrieving data", u"Veri alınırken bir hata oluştu") +
                                          QStringLiteral(": ") + error));
}

// An exception_ptr cannot be read directly, so the error is rethrown to reach its what() text.
// Anything not derived from std::exception gives an empty string, and the snack bar message then
// ends after its colon. The pointer must not be null, because rethrowing a null one is undefined.
QString exceptionText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

// A panel with its title and circular close button.
QVBoxLayout *panelFrame(QWidget *panel, const QString &objectName, const QString &title)
{
    panel->setObjectName(objectName);
    // A palette fill, not a style sheet: a sheet on the panel would be applied to every card.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    // The automatic fill paints with the Window role, so that role is given the Base colour to
    // change the panel's background.
    p.setColor(QPalette::Window, p.color(QPalette::Base));
    panel->setPalette(p);
    auto *col = new QVBoxLayout(panel);
    col->setContentsMargins(16, 16, 16, 16);
    QHBoxLayout *header = AppSheet::headerRow();
    auto *t = new QLabel(title, panel);
    t->setObjectName(objectName + QStringLiteral("_title"));
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    header->addWidget(t, 1);
    header->addWidget(AppSheet::closeButton(QString(), panel));
    col->addLayout(header);
    // The title row is already in place, and the caller appends the body below it.
    return col;
}

// The centred empty text, inside the compact strict first-sync gate.
QWidget *gatedEmptyText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("pos_tools_empty"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return new FirstSyncGate(label, true, true, parent);
}

QWidget *scrolling(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    // With a resizable widget the list follows the viewport's width, so long section titles wrap
    // instead of running off sideways. The content should have its layout before setWidget, which
    // both panels ensure by filling their list first.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    scroll->setMinimumHeight(240);
    return scroll;
}

// Colours go through palettes, not style sheets: a panel of a few hundred cards stays quick to build.
void tint(QWidget *w, const QColor &text, QPalette::ColorRole role = QPalette::WindowText)
{
    // Works on a copy of the widget's current palette, so one call changes a single role. The
    // expiry pill relies on this: its second call sets the background and keeps the white text of
    // the first.
    QPalette p = w->palette();
    p.setColor(role, text);
    w->setPalette(p);
}

QWidget *equivalentCard(const EquivalentProduct &p, bool exact, EquivalentProductsBtn::OnSelected onSelected, QWidget *parent)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("equivalent_card_body"));
    card->setFrameStyle(QFrame::Box | QFrame::Plain);
    // A plain frame is drawn in the WindowText colour, so tinting that role colours the border:
    // green for an exact equivalent, red for an alternative. Child labels inherit the tint, which
    // is why each label below sets its own colour.
    tint(card, exact ? QColor::fromRgb(0x07BD74) : QColor::fromRgb(0xF75555));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(10, 8, 10, 8);
    auto *first = new QHBoxLayout;
    auto *name = new QLabel(p.productName, card);
    QFont f = name->font();
    f.setBold(true);
    name->setFont(f);
    tint(name, card->parentWidget() ? card->parentWidget()->palette().text().color() : QApplication::palette().text().color());
    first->addWidget(name, 1);
    // A missing price and a price of zero or less are treated alike: 12.5 is formatted as an
    // amount in blue, while 0 or no value shows a grey dash. The optional is tested first because
    // reading an empty one is undefined.
    const bool priced = p.sellPrice && *p.sellPrice > 0;
    auto *price = new QLabel(priced ? CurrencyHelper::formatAmount(p.sellPrice) : QStringLiteral("—"), card);
    price->setObjectName(QStringLiteral("equivalent_price"));
    tint(price, priced ? QColor::fromRgb(0x0277BF) : QColor(Qt::gray));
    first->addWidget(price);
    col->addLayout(first);
    QLabel *stock = nullptr;
    // A count of 0 or -3 takes the second branch and reads as available to order. The card can be
    // tapped in both cases.
    if (p.onHand > 0) {
        stock = new QLabel(tx(u"الكمية", u"Quantity", u"Miktar") + QStringLiteral(": ") + formatQty(p.onHand), card);
        tint(stock, QApplication::palette().text().color());
    } else {
        stock = new QLabel(tx(u"غير متوفر بالمخزون — متاح للطلب", u"Not in stock — available to order",
                              u"Stokta yok — sipariş edilebilir"),
                           card);
        tint(stock, QColor::fromRgb(0xF75555));
    }
    stock->setObjectName(QStringLiteral("equivalent_stock"));
    col->addWidget(stock);
    for (EquivalenceBadge badge : p.badges) {
        Q_UNUSED(badge);
        auto *pill = new QLabel(tx(u"قارب على الانتهاء", u"Nearest expiry", u"Son kullanıma yakın"), card);
        pill->setObjectName(QStringLiteral("equivalent_badge"));
        pill->setAutoFillBackground(true);
        pill->setContentsMargins(8, 2, 8, 2);
        tint(pill, Qt::white);
        tint(pill, QColor::fromRgb(0xF75555), QPalette::Window);
        // Maximum keeps the pill no wider than its text; otherwise the column would stretch it
        // across the card.
        pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        col->addWidget(pill);
    }
    const QString id = p.productId;
    auto *tappable = new AppTappable(card, {}, {}, parent);
    tappable->setObjectName(exact ? QStringLiteral("equivalent_card_exact") : QStringLiteral("equivalent_card_alternative"));
    tappable->setProperty("productId", p.productId);
    // The panel's layer is told to close before the choice is reported, so the callback does not
    // have to deal with the panel. The id is the copy taken when the card was built, as p refers
    // to a result that does not outlive the panel.
    tappable->setOnTap([tappable, id, onSelected] {
        ModalLayer::close(tappable);
        if (onSelected)
            onSelected(id);
    });
    return tappable;
}

QLabel *sectionTitle(const QString &text, const QString &colour, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    tint(l, QColor(colour));
    return l;
}

} // namespace

namespace {

// The monograph opens as a page on top; the panel's layer steps aside until that page is gone, then
// shows again where it was.
void openIngredientOnTop(QWidget *from, const ActiveIngredient &ingredient)
{
    // The layer is looked up before the page opens and held in a QPointer, so the test below
    // notices if it was destroyed in the meantime.
    QPointer<ModalLayer> layer = ModalLayer::of(from);
    ActiveIngredientDetailsScreen::open(ingredient);
    QStackedWidget *stack = AppNavigator::stack();
    QWidget *page = stack ? stack->currentWidget() : nullptr;
    // The layer is hidden only if the details screen really is the current page. Without this test
    // it could be hidden behind a page that has nothing to do with it, and would return only when
    // that page is destroyed.
    if (!layer || !page || !qobject_cast<ActiveIngredientDetailsScreen *>(page))
        return;
    // Hiding instead of closing keeps the panel and its cards alive, so the user comes back to the
    // same list.
    layer->hide();
    // The layer is also the connection's context, so if it is destroyed before the page, the
    // connection goes with it and nothing is called.
    QObject::connect(page, &QObject::destroyed, layer, [layer] {
        if (layer)
            layer->show();
    });
}

} // namespace

// Returns a panel without a parent, which _show passes to ModalLayer::open. A section without
// entries is left out together with its title, so 0 exact and 3 alternatives give one title and
// three cards.
QWidget *buildEquivalentsPanel(const EquivalenceResult &result, EquivalentProductsBtn::OnSelected onSelected)
{
    auto *panel = new QWidget;
    QVBoxLayout *col = panelFrame(panel, QStringLiteral("equivalents_panel"),
                                  tx(u"البدائل والمثائل", u"Equivalents & alternatives", u"Eşdeğerler ve alternatifler"));
    if (result.isEmpty()) {
        col->addWidget(gatedEmptyText(tx(u"لا توجد بدائل", u"No equivalents found", u"Eşdeğer bulunamadı"), panel), 1);
        return panel;
    }
    auto *list = new QWidget;
    auto *cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(8);
    if (!result.exact.isEmpty()) {
        cards->addWidget(sectionTitle(tx(u"مثيل تام — استبدال مباشر", u"Exact equivalent — direct substitute",
                                         u"Tam eşdeğer — doğrudan ikame"),
                                      QStringLiteral("#07BD74"), list));
        for (const EquivalentProduct &p : result.exact)
            cards->addWidget(equivalentCard(p, true, onSelected, list));
    }
    if (!result.alternatives.isEmpty()) {
        cards->addWidget(sectionTitle(tx(u"بديل علاجي — يحتاج مراجعة (تركيز/شكل مختلف)",
                                         u"Therapeutic alternative — needs review (different strength/form)",
                                         u"Terapötik alternatif — inceleme gerektirir (farklı doz/form)"),
                                      QStringLiteral("#F75555"), list));
        for (const EquivalentProduct &p : result.alternatives)
            cards->addWidget(equivalentCard(p, false, onSelected, list));
    }
    // The stretch takes the spare height, so a short list stays packed at the top instead of
    // spreading over the panel.
    cards->addStretch(1);
    col->addWidget(scrolling(list, panel), 1);
    return panel;
}

QWidget *buildActiveIngredientsPanel(const QList<ActiveIngredient> &ingredients)
{
    auto *panel = new QWidget;
    QVBoxLayout *col = panelFrame(panel, QStringLiteral("ingredients_panel"),
                                  tx(u"المواد الفعالة للصنف", u"Active ingredients of the variety", u"Çeşitliliğin aktif maddeleri"));
    if (ingredients.isEmpty()) {
        col->addWidget(gatedEmptyText(tx(u"لا توجد مواد فعالة مرتبطة بهذا الصنف",
                                         u"There are no active ingredients associated with this product",
                                         u"Bu ürünle ilişkili hiçbir aktif madde bulunmamaktadır") +
                                          QStringLiteral("."),
                                      panel),
                      1);
        return panel;
    }
    auto *list = new QWidget;
    auto *cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    // A missing, empty or blank text becomes "-". The trimmed form is used just for the test: "  "
    // gives "-", while " mg " is shown with its spaces.
    const auto orDash = [](const std::optional<QString> &v) {
        return v && !v->trimmed().isEmpty() ? *v : QStringLiteral("-");
    };
    for (const ActiveIngredient &ingredient : ingredients) {
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("ingredient_card_body"));
        // A plain QWidget paints its style sheet box only with this attribute. The id selector in
        // the sheet keeps the border on the card; a bare rule would draw it around every label
        // inside as well.
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("#ingredient_card_body { border: 1px solid #0277BF; border-radius: 10px; }"));
        auto *c = new QVBoxLayout(card);
        auto *top = new QHBoxLayout;
        top->addWidget(new QLabel(QStringLiteral("⚗"), card));
        auto *name = new QLabel(orDash(ingredient.name), card);
        name->setObjectName(QStringLiteral("ingredient_name"));
        QFont f = name->font();
        f.setBold(true);
        name->setFont(f);
        top->addWidget(name, 1);
        top->addWidget(new QLabel(QStringLiteral("›"), card));
        c->addLayout(top);
        auto *figures = new QHBoxLayout;
        const auto figure = [card](const QString &label, const QString &value, const QString &objectName) {
            auto *box = new QVBoxLayout;
            box->addWidget(new QLabel(label, card));
            auto *v = new QLabel(value, card);
            v->setObjectName(objectName);
            box->addWidget(v);
            return box;
        };
        figures->addLayout(figure(tx(u"القوة", u"power", u"güç"), orDash(ingredient.strength), QStringLiteral("ingredient_strength")), 1);
        figures->addLayout(figure(tx(u"الوحدة", u"Unit", u"Birim"), orDash(ingredient.unit), QStringLiteral("ingredient_unit")), 1);
        c->addLayout(figures);
        // The tap can come long after this function has returned and the caller's list is gone, so
        // the handler carries its own copy of the ingredient.
        const ActiveIngredient chosen = ingredient;
        auto *tappable = new AppTappable(card, {}, {}, list);
        tappable->setObjectName(QStringLiteral("ingredient_card"));
        tappable->setOnTap([tappable, chosen] { openIngredientOnTop(tappable, chosen); });
        cards->addWidget(tappable);
    }
    cards->addStretch(1);
    col->addWidget(scrolling(list, panel), 1);
    return panel;
}

namespace {

// Runs a panel's load under the non-dismissible spinner: closes the spinner while the button lives
// and shows the error snack bar on a failure. None on a failure or once the button is gone.
template <typename T>
QCoro::Task<std::optional<T>> loadUnderSpinner(QWidget *button, std::function<QCoro::Task<T>(QString)> load, QString productId)
{
    // The button may be destroyed while the load is suspended, so after the co_await it is reached
    // only through self. load and productId are taken by value for the same reason: the coroutine
    // frame owns them, where references could dangle.
    QPointer<QWidget> self(button);
    QPointer<QWidget> loading = openLoadingDialog(button);
    std::optional<T> value;
    std::exception_ptr failure;
    try {
        value = co_await load(productId);
    } catch (...) {
        // The error is kept and not handled here, so that success and failure both pass the
        // closing of the spinner first and the snack bar comes after it.
        failure = std::current_exception();
    }
    if (self && loading)
        ModalLayer::close(loading);
    // A failure that arrives after the button is gone is dropped without a message. In both cases
    // the caller sees nullopt, so it needs no error handling of its own.
    if (failure) {
        if (self)
            showLoadFailure(exceptionText(failure));
        co_return std::nullopt;
    }
    if (!self)
        co_return std::nullopt;
    co_return value;
}

ModalLayer::Options panelOptions()
{
    ModalLayer::Options options;
    options.maxWidth = 560;
    options.maxHeight = 640;
    options.margins = QMargins(24, 24, 24, 24);
    return options;
}

} // namespace

// --- EquivalentProductsBtn ---

std::function<QCoro::Task<EquivalenceResult>(QString)> &EquivalentProductsBtn::loader()
{
    // One function object is shared by all buttons and returned by reference, so assigning to
    // loader() changes the load for every later click. The service is a local of the coroutine,
    // which keeps it alive until the answer is in.
    static std::function<QCoro::Task<EquivalenceResult>(QString)> load = [](QString productId) -> QCoro::Task<EquivalenceResult> {
        EquivalenceService service;
        co_return co_await service.getEquivalents(std::move(productId));
    };
    return load;
}

EquivalentProductsBtn::EquivalentProductsBtn(QString productId, OnSelected onSelected, QWidget *parent)
    : QToolButton(parent), productId_(std::move(productId)), onSelected_(std::move(onSelected))
{
    setObjectName(QStringLiteral("pos_equivalents_button"));
    styleRound(this, QStringLiteral("#07BD74"), QStringLiteral("⇆"));
    setToolTip(tx(u"عرض البدائل والمثائل المتوفرة", u"Show equivalents & alternatives", u"Eşdeğer ve alternatifleri göster"));
    // The click handler cannot wait, so the coroutine is started detached with the button as its
    // context.
    connect(this, &QToolButton::clicked, this, [this] { startDetached(_show(), this); });
}

void EquivalentProductsBtn::setProduct(QString productId, OnSelected onSelected)
{
    productId_ = std::move(productId);
    onSelected_ = std::move(onSelected);
    // The text is asked for again with each product, so a language change shows up without
    // rebuilding the button.
    putToolTip(this, tx(u"عرض البدائل والمثائل المتوفرة", u"Show equivalents & alternatives", u"Eşdeğer ve alternatifleri göster"));
}

QCoro::Task<void> EquivalentProductsBtn::_show()
{
    QPointer<EquivalentProductsBtn> self(this);
    // The loader and the id are copied before the wait, because setProduct may change the members
    // while the load runs.
    const auto load = loader();
    const QString productId = productId_;
    const std::optional<EquivalenceResult> result = co_await loadUnderSpinner<EquivalenceResult>(this, load, productId);
    // The order matters: self is tested before productId_, which must not be read on a destroyed
    // button. If "p1" was tapped and setProduct moved on to "p2" during the load, the answer for
    // "p1" is dropped instead of opening a panel for the wrong product.
    if (!self || !result || productId_ != productId)
        co_return;
    // Read after the wait, so the panel gets the callback that is current when it opens.
    const OnSelected onSelected = onSelected_;
    QWidget *panel = buildEquivalentsPanel(*result, onSelected);
    openUnawaited(ModalLayer::open(this, panel, panelOptions()), this);
}

// --- ActiveIngredientsBtn ---

std::function<QCoro::Task<QList<ActiveIngredient>>(QString)> &ActiveIngredientsBtn::loader()
{
    // Replaceable like the loader for equivalents. The service call is static and its task is
    // passed on as it is, so no service object has to be kept alive here.
    static std::function<QCoro::Task<QList<ActiveIngredient>>(QString)> load = [](QString productId) {
        return ActiveIngredientsService::getForProduct(std::move(productId));
    };
    return load;
}

ActiveIngredientsBtn::ActiveIngredientsBtn(QString productId, QWidget *parent) : QToolButton(parent), productId_(std::move(productId))
{
    setObjectName(QStringLiteral("pos_ingredients_button"));
    styleRound(this, QStringLiteral("#0277BF"), QStringLiteral("⚗"));
    setToolTip(tx(u"عرض المواد الفعالة", u"Display the active ingredients", u"Aktif maddeleri göster"));
    connect(this, &QToolButton::clicked, this, [this] { startDetached(_showActiveIngredients(), this); });
}

void ActiveIngredientsBtn::setProductId(QString productId)
{
    productId_ = std::move(productId);
    putToolTip(this, tx(u"عرض المواد الفعالة", u"Display the active ingredients", u"Aktif maddeleri göster"));
}

QCoro::Task<void> ActiveIngredientsBtn::_showActiveIngredients()
{
    QPointer<ActiveIngredientsBtn> self(this);
    const auto load = loader();
    const QString productId = productId_;
    const std::optional<QList<ActiveIngredient>> ingredients =
        co_await loadUnderSpinner<QList<ActiveIngredient>>(this, load, productId);
    // Same rule as for equivalents: an answer for a product that is no longer selected is dropped.
    if (!self || !ingredients || productId_ != productId)
        co_return;
    QWidget *panel = buildActiveIngredientsPanel(*ingredients);
    openUnawaited(ModalLayer::open(this, panel, panelOptions()), this);
}

// --- AddToShortagesBtn ---

AddToShortagesBtn::AddToShortagesBtn(QString productId, std::optional<QString> fallbackName, QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("pos_add_to_shortages_button"));
    setAutoRaise(true);
    setIconSize(QSize(18, 18));
    setContentsMargins(2, 2, 2, 2);
    connect(this, &QToolButton::clicked, this, [this] { startDetached(_toggle(), this); });
    // Going through setProduct means the first product also starts the watch and draws the button,
    // just as later ones do.
    setProduct(std::move(productId), std::move(fallbackName));
}

void AddToShortagesBtn::setProduct(QString productId, std::optional<QString> fallbackName)
{
    productId_ = std::move(productId);
    fallbackName_ = std::move(fallbackName);
    const QString org = currentOrganizationIdFromCache().value_or(QString());
    // The watch belongs to the pharmacy, not to the product. Moving from "p1" to "p2" in the same
    // pharmacy keeps it and just looks "p2" up in the set already received; a new watch starts on
    // the first call or when the pharmacy changes.
    if (!followed_ || org != organizationId_)
        follow(org);
    // Without a pharmacy the button stays hidden.
    if (org.isEmpty() != hiddenWithoutPharmacy_) {
        // Visibility is touched only when the answer flips, so an ordinary change of product
        // leaves it as it is.
        hiddenWithoutPharmacy_ = org.isEmpty();
        setVisible(!hiddenWithoutPharmacy_);
    }
    if (org.isEmpty())
        return;
    // This answers from the last set received. Right after a new watch starts the set is empty, so
    // the product counts as not listed until the first results arrive.
    listed_ = listedIds_.contains(productId_);
    redraw();
}

void AddToShortagesBtn::follow(const QString &organizationId)
{
    followed_ = true;
    organizationId_ = organizationId;
    listedIds_.clear();
    // Deleting the old watch also ends its connection, so ids of the previous pharmacy cannot
    // arrive after the set was cleared. Deleting a null pointer on the first call does nothing.
    delete watch_.data();
    if (organizationId.isEmpty())
        return;
    // Without a registered service there is no watch; the set stays empty and the button offers to
    // add.
    if (ShortagesService *service = registered<ShortagesService>()) {
        try {
            watch_ = service->watchShortageProductIds(organizationId, this);
            connect(watch_, &ShortageProductIdsWatch::results, this, [this](const QSet<QString> &ids) {
                listedIds_ = ids;
                // productId_ is read when the results arrive, not when the watch starts, so one
                // connection serves every product shown later.
                listed_ = ids.contains(productId_);
                redraw();
            });
        } catch (...) {
            // Without an open database the product counts as not listed.
        }
    }
}

// Brings the glyph, colour and tooltip in line with listed_, so call it after each change of that
// field: a green check offers removal, the blue list sign offers adding.
void AddToShortagesBtn::redraw()
{
    putButtonText(this, listed_ ? QStringLiteral("☑") : QStringLiteral("☰+"));
    restyle(this, QStringLiteral("QToolButton { color: %1; border-radius: 6px; font-size: 16px; }")
                      .arg(listed_ ? QStringLiteral("#07BD74") : QStringLiteral("#0277BF")));
    putToolTip(this, listed_ ? tx(u"إزالة من قائمة النواقص", u"Remove from the shortages list", u"Eksik listesinden çıkar")
                             : tx(u"إضافة إلى النواقص", u"Add to the shortages list", u"Eksik listesine ekle"));
}

QCoro::Task<void> AddToShortagesBtn::_toggle()
{
    const std::optional<QString> orgOpt = currentOrganizationIdFromCache();
    ShortagesService *service = registered<ShortagesService>();
    // With no pharmacy or no service the click ends here without a message.
    if (!orgOpt || orgOpt->isEmpty() || !service)
        co_return;
    // Everything needed from the button is copied before the first wait. Past that point no member
    // is read, so a change of product meanwhile cannot redirect the action to another product.
    const QString org = *orgOpt;
    const QString productId = productId_;
    const std::optional<QString> fallback = fallbackName_;
    const QString alertTitle = tx(u"تنبيه", u"alert", u"uyarı");
    const QString wrong = tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti");
    const QString done = tx(u"تم", u"Done", u"Tamam");
    // The service decides between adding and removing, not listed_, which may lag behind. Nor does
    // this method set listed_ afterwards: the button redraws when the watch reports the new ids.
    const std::optional<QString> rowId = co_await service->findLiveShortageId(org, productId);
    if (rowId) {
        const QStringList ids{*rowId};
        const Result<Unit> removed = co_await service->removeShortages(ids);
        if (removed.isLeft())
            startDetached(AppSnackBar::danger(alertTitle, wrong));
        else
            startDetached(AppSnackBar::success(done, tx(u"إزالة من قائمة النواقص", u"Remove from the shortages list",
                                                        u"Eksik listesinden çıkar")));
        co_return;
    }
    PurchasingItemsService &purchasing = service->purchasing();
    std::optional<PurchaseSearchProductModel> product;
    // A failed lookup is treated like an unknown product and does not stop the adding. The entry
    // then gets the fallback name and no organization product id.
    try {
        product = co_await purchasing.getPurchaseProductById(org, productId);
    } catch (...) {
        product.reset();
    }
    // The creator is optional: without a signed-in user id it stays empty and the shortage is
    // still added.
    std::optional<QString> creator;
    const std::optional<QString> userId = SessionContext::userId();
    if (userId && !userId->isEmpty())
        creator = co_await purchasing.getEmployeeIdByUserAndOrganization(*userId, org);
    // The looked-up name wins over the fallback, even if it differs from the name shown at
    // selection. With neither, the name is an empty string.
    const QString name = product ? product->productName : fallback.value_or(QString());
    // A product that has no organization product of its own is listed by productId alone.
    const std::optional<QString> orgProductId = product && product->hasOrganizationProduct() ? product->organizationProductId
                                                                                              : std::nullopt;
    const Result<bool> added = co_await service->addShortage(creator, org, orgProductId, productId, name);
    if (added.isLeft()) {
        startDetached(AppSnackBar::danger(alertTitle, wrong));
        co_return;
    }
    // The result has three outcomes: an error was handled above, true means a new entry, and false
    // means the product was already listed and its entry was updated. The last can happen although
    // no live entry was found earlier, as several waits lie between that lookup and this call.
    startDetached(AppSnackBar::success(done, added.value() ? tx(u"تمت الإضافة إلى النواقص", u"Added to the shortages list",
                                                                u"Eksik listesine eklendi")
                                                           : tx(u"موجود في القائمة — تم تحديثه", u"Already on the list — updated",
                                                                u"Listede zaten var — güncellendi")));
}

// --- PosSelectedProductTools ---

PosSelectedProductTools::PosSelectedProductTools(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pos_selected_product_tools"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(8);
    // The row starts hidden because it has no buttons until the first product is set.
    setVisible(false);
}

void PosSelectedProductTools::setProduct(const QString &productId, const QString &selectedName,
                                         EquivalentProductsBtn::OnSelected onEquivalentSelected)
{
    // Repeating the same id and name ends here, so the buttons are not updated and their tooltips
    // not rewritten for nothing.
    if (productId == productId_ && selectedName == name_ && (productId.isEmpty() || ingredients_))
        return;
    productId_ = productId;
    name_ = selectedName;
    // An empty id skips this block. The buttons then keep the last product, out of sight, and
    // choosing it again passes the test above because productId_ was emptied in between.
    if (!productId.isEmpty()) {
        // An empty name becomes nullopt, so the shortages button sees no fallback at all instead
        // of a blank one.
        std::optional<QString> fallbackName = selectedName.isEmpty() ? std::nullopt : std::optional<QString>(selectedName);
        // All buttons are created together, so ingredients_ alone tells whether they exist. The
        // order of the addWidget calls is their order on screen.
        if (!ingredients_) {
            ingredients_ = new ActiveIngredientsBtn(productId, this);
            equivalents_ = new EquivalentProductsBtn(productId, std::move(onEquivalentSelected), this);
            shortages_ = new AddToShortagesBtn(productId, std::move(fallbackName), this);
            row_->addWidget(ingredients_);
            row_->addWidget(equivalents_);
            row_->addWidget(shortages_);
        } else {
            ingredients_->setProductId(productId);
            equivalents_->setProduct(productId, std::move(onEquivalentSelected));
            shortages_->setProduct(productId, std::move(fallbackName));
        }
    }
    // The buttons stay built while no product is selected.
    setVisible(!productId.isEmpty());
}
