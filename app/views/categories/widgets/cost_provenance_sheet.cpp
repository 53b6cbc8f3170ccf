/*
 * Explains where a product's unit cost comes from: a header of figures over a list of cost layers,
 * with a dialog for correcting a receipt. The sheet opens in its loading state, fetches the
 * provenance and, for FIFO, a fresh quote, stores both and renders again. The header labels are
 * built once and refilled, while the content below is thrown away and rebuilt by each render. A
 * correction runs from a card through the dialog to the products service, and a successful one
 * ends in a reload. Work that waits checks that the sheet still exists before touching it, and a
 * generation number discards loads that were overtaken.
 */
#include "views/categories/widgets/cost_provenance_sheet.h"
#include "core/forms/input_rule.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/utils/business_math.h"
#include "core/utils/detach.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/responsive.h"
#include "core/utils/row_values.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/modal_layer.h"
#include "services/organization_products/organization_products_service.h"
#include "views/categories/widgets/sheet_parts.h"
#include "views/sync/first_sync_gate.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

using SheetParts::label;

namespace {

const QColor kGreen = QColor::fromRgba(0xFF07BD74);
// One page must overflow the visible list, because the next page is fetched by a change of the
// scroll position.
constexpr int kCardsPerPage = 20;

// A rounded card painted by hand: style sheets per card cost too much in a long list.
void paintCard(QWidget *w, QColor background, QColor border, qreal radius)
{
    // An invalid border colour means no outline, which the source chip uses. The rectangle is
    // inset by half a pixel so that the 1 px pen, which is centred on the edge, falls wholly
    // inside the widget.
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(border.isValid() ? QPen(border, 1) : QPen(Qt::NoPen));
    p.setBrush(background);
    p.drawRoundedRect(QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// Waits for the sheet to close and drops its result. The task is taken by value, so it lives in
// this coroutine's frame for the whole wait.
QCoro::Task<void> untilClosed(QCoro::Task<QVariant> shown) { co_await std::move(shown); }

// An unknown amount shows as a dash, which keeps it apart from a real cost of zero.
QString money(std::optional<double> v) { return v ? CurrencyHelper::formatAmount(*v) : QStringLiteral("—"); }

// Shows the stored date in local time, or the stored text itself when it does not parse, so a card
// does not lose its date.
QString layerDateText(const QString &stored)
{
    if (const std::optional<QDateTime> d = RowValues::parseIsoLocal(QStringView(stored)))
        return d->toLocalTime().toString(QStringLiteral("yyyy/MM/dd"));
    return stored;
}

QString averageCostText() { return tx(u"متوسط التكلفة", u"Average cost", u"Ortalama maliyet"); }
QString valueOnHandText() { return tx(u"قيمة المخزون", u"Value on hand", u"Eldeki değer"); }

// A figure of the header: label over value.
QWidget *stat(const QString &name, bool highlight, QLabel *&labelOut, QLabel *&valueOut, QWidget *parent)
{
    // The two labels start empty and are handed back through the reference parameters, so render()
    // can change their text without rebuilding the header.
    auto *box = new QWidget(parent);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    labelOut = label(QString(), name + QStringLiteral("_label"), ColorsManager::grayLight500(), -1, 12, box);
    valueOut = label(QString(), name, highlight ? ColorsManager::brandBlue() : ColorsManager::blackLight900(),
                     highlight ? QFont::Bold : QFont::DemiBold, highlight ? 18 : 15, box);
    l->addWidget(labelOut);
    l->addWidget(valueOut);
    return box;
}

} // namespace

namespace {

// The source of a layer: an icon and a label in the source's colour on a 10 % tint of it.
class _SourceChip : public QFrame {
public:
    struct Look {
        QString label;
        QString glyph;
        QColor color;
    };
    // Maps a source to its text, glyph and colour. The switch has no default branch, so a value
    // without a case of its own also ends at the stock intake look below it.
    static Look lookOf(CostLayerSource source)
    {
        switch (source) {
        case CostLayerSource::stocktaking: return {tx(u"جرد", u"Stocktaking", u"Sayım"), QStringLiteral("☑"), ColorsManager::brandBlue()};
        case CostLayerSource::purchase: return {tx(u"فاتورة شراء", u"Purchase invoice", u"Alış faturası"), QStringLiteral("🧾"), kGreen};
        case CostLayerSource::customerReturn: return {tx(u"مرتجع عميل", u"Customer refund", u"Müşteri iadesi"), QStringLiteral("↶"), ColorsManager::warningOrange()};
        case CostLayerSource::chainTransfer: return {tx(u"تحويل فرع", u"Branch transfer", u"Şube transferi"), QStringLiteral("🚚"), ColorsManager::brandBlue()};
        case CostLayerSource::supplierReturn: return {tx(u"مرتجع مورد", u"Supplier return", u"Tedarikçi iadesi"), QStringLiteral("↩"), ColorsManager::errorRed()};
        case CostLayerSource::other: break;
        }
        return {tx(u"إدخال مخزون", u"Stock intake", u"Stok girişi"), QStringLiteral("▣"), ColorsManager::grayLight500()};
    }

    explicit _SourceChip(CostLayerSource source, QWidget *parent = nullptr) : QFrame(parent)
    {
        const Look look = lookOf(source);
        setObjectName(QStringLiteral("layer_source"));
        // The tint is a copy of the colour, so lowering its alpha leaves the icon and the text
        // opaque.
        tint_ = look.color;
        tint_.setAlphaF(0.1);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 2, 8, 2);
        row->setSpacing(4);
        row->addWidget(label(look.glyph, QStringLiteral("layer_source_icon"), look.color, -1, 12, this));
        row->addWidget(label(look.label, QStringLiteral("layer_source_label"), look.color, QFont::DemiBold, 12, this));
    }

protected:
    void paintEvent(QPaintEvent *) override { paintCard(this, tint_, QColor(), 8); }

private:
    QColor tint_;
};
} // namespace

// One cost layer: source and date, what was received or returned, its share of the shelf, and its
// correction.
class _LayerCard : public QFrame {
public:
    // Builds the whole card once from the layer; nothing on it is updated later, since a reload
    // replaces the cards. The sibling count and the next-pack flag depend on the other layers, so
    // the caller works them out.
    _LayerCard(const CostLayerProvenance &layer, bool canCorrect, std::function<void()> onCorrect, int siblingCount,
               bool nextPack, QWidget *parent = nullptr)
        : QFrame(parent)
    {
        setObjectName(QStringLiteral("cps_layer_card"));
        // Disposals and sold-through receipts are greyed, as they add nothing to the units now on
        // the shelf.
        const bool dimmed = layer.layer.isDisposal || layer.isSoldThrough();
        setProperty("dimmed", dimmed);
        background_ = dimmed ? ColorsManager::grayScaleLight100() : ColorsManager::white();
        // The blue outline marks layers that still hold units, independent of the grey background.
        border_ = layer.onHandQty > 0 ? ColorsManager::brandBlue() : ColorsManager::lightGray50();
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(12, 10, 12, 10);
        col->setSpacing(4);

        auto *top = new QHBoxLayout;
        top->addWidget(new _SourceChip(layer.source, this));
        top->addStretch(1);
        top->addWidget(label(layerDateText(layer.layer.layerDate), QStringLiteral("layer_date"), ColorsManager::grayLight500(), -1, 12, this));
        col->addLayout(top);

        const QString qty = formatQty(layer.layer.qty);
        auto *main = new QHBoxLayout;
        // A disposal layer has no price in its text and gets no correction button: it takes units
        // back from a receipt and is not one itself.
        const QString mainText = layer.layer.isDisposal
            ? tx(u"أُعيد %1 إلى المورد", u"Returned %1 to the supplier", u"Tedarikçiye %1 iade edildi").arg(qty)
            : tx(u"استُلم %1 بسعر %2", u"Received %1 at %2", u"%1 adet %2 fiyatından alındı").arg(qty, money(layer.layer.unitCost()));
        main->addWidget(label(mainText, QStringLiteral("layer_main"), ColorsManager::blackLight900(), QFont::DemiBold, 14, this), 1);
        if (!layer.layer.isDisposal && canCorrect) {
            auto *correct = new QPushButton(QStringLiteral("✎ ") + tx(u"تصحيح التكلفة", u"Correct cost", u"Maliyeti düzelt"), this);
            correct->setObjectName(QStringLiteral("layer_correct"));
            correct->setCursor(Qt::PointingHandCursor);
            // The callback is moved into the button's connection and so lives as long as the
            // button.
            connect(correct, &QPushButton::clicked, this, [onCorrect = std::move(onCorrect)] { onCorrect(); });
            main->addWidget(correct);
        }
        col->addLayout(main);

        // The first match wins. A layer that is both returned in full and sold through therefore
        // reads as returned, which names the reason more exactly.
        QString status;
        if (layer.layer.isDisposal)
            status = tx(u"يلغي أحدث استلام قبله", u"Cancels the most recent receipt before it", u"Kendinden önceki en son girişi iptal eder");
        else if (layer.isFullyReturned())
            status = tx(u"أُعيد بالكامل إلى المورد — لا يدخل في المتوسط", u"Returned in full to the supplier — not part of the average",
                        u"Tamamı tedarikçiye iade edildi — ortalamaya dahil değil");
        else if (layer.isSoldThrough())
            status = tx(u"بيع بالكامل — لا يدخل في المتوسط", u"Sold through — not part of the average", u"Tamamı satıldı — ortalamaya dahil değil");
        else
            status = tx(u"%1 ما زالت على الرف", u"%1 still on the shelf", u"Rafta hâlâ %1").arg(formatQty(layer.onHandQty));
        col->addWidget(label(status, QStringLiteral("layer_status"), dimmed ? ColorsManager::grayLight500() : kGreen,
                             layer.isSoldThrough() ? QFont::Normal : QFont::DemiBold, 13, this));

        if (nextPack)
            col->addWidget(label(QStringLiteral("↑ ") + tx(u"العلبة التالية تُباع من هذا الاستلام", u"The next pack is sold from this receipt",
                                                           u"Sonraki paket bu girişten satılır"),
                                 QStringLiteral("layer_next_pack"), ColorsManager::brandBlue(), QFont::DemiBold, 13, this));
        // Shown for a partial return only, since a full return is already the status line. A
        // receipt of 10 with 3 sent back gets this line with 3.
        if (layer.returnedQty > 0 && !layer.isFullyReturned())
            col->addWidget(label(tx(u"أُعيد %1 منه إلى المورد", u"%1 of it went back to the supplier", u"Bunun %1 kadarı tedarikçiye iade edildi")
                                     .arg(formatQty(layer.returnedQty)),
                                 QStringLiteral("layer_returned"), ColorsManager::grayLight400(), -1, 13, this));
        // A count of 1 is the layer itself. From 2 on, correcting this card alone moves the
        // average just in part, which the line tells the user.
        if (siblingCount > 1)
            col->addWidget(label(tx(u"هذا الجرد مسجّل على %1 استلامات لهذا الصنف — صحّحها جميعًا لتحريك المتوسط بالكامل",
                                    u"This stocktaking is recorded on %1 receipts for this product — correct them all to move the average fully",
                                    u"Bu sayım bu ürün için %1 girişe kaydedilmiş — ortalamayı tamamen değiştirmek için hepsini düzeltin")
                                     .arg(siblingCount),
                                 QStringLiteral("layer_siblings"), ColorsManager::warningOrange(), -1, 13, this));
        // The document title is preferred and the description used when there is none; with
        // neither, the line is left out.
        if (const std::optional<QString> doc = layer.docTitle ? layer.docTitle : layer.description) {
            QLabel *d = label(*doc, QStringLiteral("layer_doc"), ColorsManager::grayLight400(), -1, 12, this);
            // Wrapping is turned off because the text is cut to a single line of 520 px; the
            // tooltip keeps it in full.
            d->setWordWrap(false);
            d->setText(d->fontMetrics().elidedText(*doc, Qt::ElideRight, 520));
            d->setToolTip(*doc);
            col->addWidget(d);
        }
        // A layer can be marked as restated without its earlier cost being known, so there is a
        // text without the figure.
        if (layer.wasRestated()) {
            const QString text = layer.restatedFrom
                ? tx(u"صُحّح من %1", u"Corrected from %1", u"%1 değerinden düzeltildi").arg(CurrencyHelper::formatAmount(*layer.restatedFrom))
                : tx(u"تم تصحيح التكلفة", u"Cost corrected", u"Maliyet düzeltildi");
            col->addWidget(label(QStringLiteral("⟲ ") + text, QStringLiteral("layer_restated"), ColorsManager::warningOrange(), -1, 12, this));
        }
    }

protected:
    void paintEvent(QPaintEvent *) override { paintCard(this, background_, border_, 12); }

private:
    QColor background_;
    QColor border_;
};

// Opens the sheet and returns a task that finishes when it closes. The arguments are gathered into
// one value that the builder copies, so the sheet does not depend on the caller's variables.
QCoro::Task<void> CostProvenanceSheet::show(QWidget *context, QString organizationId, QString productId, QString productName,
                                            double onHand, std::function<void()> onCorrected, QString costBasis,
                                            std::optional<double> fifoUnitCost, QuoteFifo quoteFifo)
{
    // Not a coroutine itself: the builder and its captures are made here and handed over whole.
    Args args{organizationId, productId, productName, onHand, std::move(onCorrected), costBasis, fifoUnitCost, std::move(quoteFifo)};
    const bool desktop = Responsive::isDesktop(context);
    // Held weakly, because the builder may run after the window has gone; the height limit is then
    // skipped.
    QPointer<QWidget> window = context ? context->window() : nullptr;
    AppSheet::Builder builder = [args, desktop, window]() -> QWidget * {
        auto *sheet = new CostProvenanceSheet(args, desktop);
        // On a phone the sheet leaves part of the page visible: a window 800 px high allows 680
        // px.
        if (!desktop && window)
            sheet->setMaximumHeight(int(window->height() * 0.85));
        return sheet;
    };
    return untilClosed(AppSheet::show(context, std::move(builder), std::nullopt, 620, 720, 24));
}

// The initial FIFO cost is read from args_ and not from the parameter, which has been moved from
// by then. This needs args_ to be declared before _fifoUnitCost, as members are initialised in the
// order of their declaration.
CostProvenanceSheet::CostProvenanceSheet(Args args, bool desktop, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), desktop_(desktop), _fifoUnitCost(args_.fifoUnitCost)
{
    setObjectName(QStringLiteral("cost_provenance_sheet"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, desktop_ ? 12 : 8, 16, 16);
    col->setSpacing(10);
    if (!desktop_)
        col->addWidget(AppSheet::dragHandle(this), 0, Qt::AlignHCenter);

    auto *title = new QHBoxLayout;
    title->addWidget(label(QStringLiteral("🧾"), QStringLiteral("cps_icon"), ColorsManager::brandBlue(), -1, 20, this), 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(label(tx(u"مصدر التكلفة", u"Cost source", u"Maliyet kaynağı"), QStringLiteral("cps_title"),
                           ColorsManager::blackLight900(), QFont::Bold, 17, this));
    QLabel *name = label(args_.productName, QStringLiteral("cps_product_name"), ColorsManager::grayLight400(), -1, 13, this);
    name->setWordWrap(false);
    // Cut to 480 px by hand, since the label does not wrap and a long product name would widen the
    // sheet.
    name->setText(name->fontMetrics().elidedText(args_.productName, Qt::ElideRight, 480));
    names->addWidget(name);
    title->addLayout(names, 1);
    title->addWidget(SheetParts::closeButton(QStringLiteral("cps_close"), [this] { ModalLayer::close(this); }, this), 0, Qt::AlignTop);
    col->addLayout(title);

    auto *stats = new QHBoxLayout;
    stats->addWidget(stat(QStringLiteral("cps_stat_primary"), true, primaryLabel_, primaryValue_, this), 1);
    stats->addWidget(stat(QStringLiteral("cps_stat_quantity"), false, quantityLabel_, quantityValue_, this), 1);
    stats->addWidget(stat(QStringLiteral("cps_stat_value"), false, valueLabel_, valueValue_, this), 1);
    col->addLayout(stats);
    shelfAverage_ = label(QString(), QStringLiteral("cps_shelf_average"), ColorsManager::grayLight400(), -1, 12, this);
    // The FIFO header leads with the next pack's cost, so the shelf average gets a line of its
    // own; otherwise the average is already the main figure.
    shelfAverage_->setVisible(isFifo());
    col->addWidget(shelfAverage_);
    col->addWidget(SheetParts::divider(this));

    // This layout is the part render() empties and refills. The labels above it must exist before
    // the first render, which writes to them without a null check.
    content_ = new QVBoxLayout;
    col->addLayout(content_, 1);
    render();
    // Loading begins after the widgets are complete, because reload() renders at once.
    reload();
}

// Finds the layer the next pack is sold from. It walks from the end, which relies on the layers
// being sorted newest first, so the first hit is the oldest receipt with units left. For on-hand
// quantities 5, 3, 0 it returns index 1; with no such layer it returns -1, which matches no card.
int CostProvenanceSheet::nextUnitLayerIndex(const QList<CostLayerProvenance> &layers)
{
    for (int i = int(layers.size()) - 1; i >= 0; --i)
        if (!layers.at(i).layer.isDisposal && layers.at(i).onHandQty > 0)
            return i;
    return -1;
}

// Counts the layers that one stocktaking was recorded on, the given layer included. They are
// recognised by their shared description within the "ledger" group, so a layer without a
// description counts as 1. Three ledger layers with the same description give 3, and their cards
// then show the note about correcting them all.
int CostProvenanceSheet::_siblingCount(const CostProvenance &provenance, const CostLayerProvenance &layer)
{
    if (layer.groupKind != QLatin1String("ledger") || layer.source != CostLayerSource::stocktaking || !layer.description ||
        layer.description->isEmpty())
        return 1;
    int count = 0;
    for (const CostLayerProvenance &other : provenance.layers)
        if (other.groupKind == QLatin1String("ledger") && other.description == layer.description)
            ++count;
    return count;
}

bool CostProvenanceSheet::_canCorrect() { return SessionContext::roleGrants(QStringLiteral("cost_price_correct")); }

// Switches to the spinner before the fetch starts. The earlier provenance is kept, so the header
// goes on showing the last figures in the meantime.
void CostProvenanceSheet::reload()
{
    loading_ = true;
    render();
    startDetached(_load(), this);
}

// Fetches the provenance and then, in FIFO mode, the quote, and publishes both in one step at the
// end.
QCoro::Task<void> CostProvenanceSheet::_load()
{
    // The sheet can be closed and deleted during each wait, so this weak pointer is checked after
    // both of them before a member is touched.
    QPointer<CostProvenanceSheet> self(this);
    // Marks this load as the latest. With two reloads running, the first holds 1 and the second 2;
    // when the first finishes it sees 2 and leaves without a trace.
    const int generation = ++generation_;
    // Copied into the coroutine's frame, so the values and the quote callback survive even if the
    // sheet does not.
    const Args args = args_;
    std::optional<CostProvenance> provenance =
        co_await SheetParts::productsService().costProvenance(args.organizationId, args.productId, args.onHand);
    if (!self)
        co_return;
    // Starts from the known cost, which stays in use when there is no quote callback or the sheet
    // is not in FIFO mode.
    std::optional<double> fifo = _fifoUnitCost;
    if (isFifo() && args.quoteFifo) {
        // A failing quote counts as none, so the sheet never stays loading.
        bool failed = false;
        try {
            fifo = co_await args.quoteFifo();
        } catch (...) {
            failed = true;
        }
        if (failed)
            fifo = std::nullopt;
    }
    // An overtaken load also leaves loading_ alone, because the newer one is still running and
    // clears it itself.
    if (!self || generation != generation_)
        co_return;
    // There is no wait between these assignments and the render, so the header and the cards are
    // drawn from one consistent set.
    provenance_ = std::move(provenance);
    _fifoUnitCost = fifo;
    loading_ = false;
    render();
}

// Asks for the corrected cost, stores it and refreshes the sheet. Both parameters are taken by
// value: the card that started this can be destroyed by a reload while the dialog is open, and
// references into it would dangle.
QCoro::Task<void> CostProvenanceSheet::_correct(CostProvenance provenance, CostLayerProvenance layer)
{
    QPointer<CostProvenanceSheet> self(this);
    const QVariant entered =
        co_await CustomAlertMixin::showAlert(this, new _CostCorrectionDialog(provenance, layer, args_.onHand), 0.4);
    // An invalid result means the dialog was closed without saving, and nothing is changed.
    if (!self || !entered.isValid())
        co_return;
    const Result<Unit> result = co_await SheetParts::productsService().restateLayerCost(layer, entered.toDouble());
    if (!self)
        co_return;
    // A refused correction is reported and the sheet stays as it was, with no reload and no call
    // to onCorrected.
    if (result.isLeft()) {
        startDetached(AppSnackBar::danger(result.failure().message(), std::nullopt, this), this);
        co_return;
    }
    // The message runs detached, so the reload does not wait for it to disappear.
    startDetached(AppSnackBar::success(tx(u"تم تصحيح التكلفة", u"Cost corrected", u"Maliyet düzeltildi"),
                                       tx(u"يصل إلى التقارير والميزانية بعد المزامنة", u"It reaches the reports and the balance sheet after syncing",
                                          u"Senkronizasyondan sonra raporlara ve bilançoya yansır"),
                                       this),
                  this);
    if (args_.onCorrected)
        args_.onCorrected();
    // Fetches everything again instead of patching the card, because one corrected receipt can
    // change the average and, in FIFO mode, the quoted cost.
    reload();
}

// Writes the header from the current members and rebuilds the content. It can be called at any
// time after construction, with or without provenance.
void CostProvenanceSheet::render()
{
    const std::optional<double> average = provenance_ ? provenance_->averageCost : std::nullopt;
    if (isFifo()) {
        primaryLabel_->setText(tx(u"تكلفة العلبة التالية", u"Next pack cost", u"Sonraki paket maliyeti"));
        primaryValue_->setText(money(_fifoUnitCost));
        shelfAverage_->setText(tx(u"متوسط الرف: ", u"Shelf average: ", u"Raf ortalaması: ") + money(average));
    } else {
        primaryLabel_->setText(averageCostText());
        primaryValue_->setText(money(average));
    }
    quantityLabel_->setText(tx(u"الكمية الحالية", u"Current Quantity", u"الكمية الحالية"));
    quantityValue_->setText(formatQty(args_.onHand));
    valueLabel_->setText(valueOnHandText());
    // The stock value uses the shelf average in both modes, not the FIFO cost: an average of 2.5
    // over 40 units gives 100. Without an average or before the first load it is 0.
    valueValue_->setText(CurrencyHelper::formatAmount(provenance_ ? average.value_or(0) * provenance_->onHand : 0.0));

    // The old content must leave the layout first, or the states would pile up under one another.
    clearLayout(content_);
    content_->addWidget(buildContent(), 1);
}

// Builds the centred message used for the states without a list. The button appears only if a
// callback is given, and the child names derive from the box's name, such as "cps_failed_action"
// for "cps_failed". The box has no parent here; it gets one where it is inserted.
QWidget *CostProvenanceSheet::emptyState(const QString &objectName, const QString &glyph, QColor color, const QString &text,
                                         const QString &action, std::function<void()> onAction)
{
    auto *box = new QWidget;
    box->setObjectName(objectName);
    auto *col = new QVBoxLayout(box);
    col->addStretch(1);
    QLabel *icon = label(glyph, objectName + QStringLiteral("_icon"), color, -1, 40, box);
    icon->setAlignment(Qt::AlignCenter);
    col->addWidget(icon);
    QLabel *body = label(text, objectName + QStringLiteral("_text"), ColorsManager::grayLight400(), -1, 14, box);
    body->setAlignment(Qt::AlignCenter);
    col->addWidget(body);
    if (onAction) {
        auto *button = new QPushButton(QStringLiteral("⟳ ") + action, box);
        button->setObjectName(objectName + QStringLiteral("_action"));
        connect(button, &QPushButton::clicked, this, [onAction = std::move(onAction)] { onAction(); });
        col->addWidget(button, 0, Qt::AlignHCenter);
    }
    col->addStretch(1);
    return box;
}

// Picks one state, and the order of the tests matters: loading hides results of an earlier fetch,
// a failed read is reported before the shelf is judged empty, and the missing-record message is
// left for a product that does have units on hand.
QWidget *CostProvenanceSheet::buildContent()
{
    if (loading_) {
        auto *box = new QWidget;
        auto *l = new QVBoxLayout(box);
        auto *spinner = new CustomLoadingWidget(36, QColor(), box);
        spinner->setObjectName(QStringLiteral("cps_loading"));
        l->addWidget(spinner, 0, Qt::AlignCenter);
        return box;
    }
    if (provenance_ && provenance_->loadFailed)
        return emptyState(QStringLiteral("cps_failed"), QStringLiteral("⚠"), ColorsManager::warningOrange(),
                          tx(u"تعذرت قراءة سجل التكلفة. حاول مرة أخرى.", u"Could not read the cost record. Try again.",
                             u"Maliyet kaydı okunamadı. Tekrar deneyin."),
                          tx(u"إعادة المحاولة", u"Retry", u"Tekrar dene"), [this] { reload(); });
    // Written as a negation so that zero, negative quantities and a NaN all count as an empty
    // shelf.
    if (!(args_.onHand > 0))
        return emptyState(QStringLiteral("cps_empty_shelf"), QStringLiteral("▣"), ColorsManager::grayLight500(),
                          tx(u"لا يوجد شيء على الرف الآن. متوسط التكلفة يُحسب على الوحدات الموجودة فقط — الرقم المعروض هو آخر تكلفة مسجلة لهذا الصنف.",
                             u"Nothing on the shelf right now. The average cost is defined over the units on hand only — the figure shown is the last cost recorded for this product.",
                             u"Şu anda rafta ürün yok. Ortalama maliyet yalnızca eldeki birimler üzerinden hesaplanır — gösterilen rakam bu ürün için kaydedilen son maliyettir."));
    if (provenance_ && !provenance_->isEmpty()) {
        auto *list = new QWidget;
        auto *col = new QVBoxLayout(list);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(10);
        const bool canCorrect = _canCorrect();
        // The average mode has no next pack, and -1 leaves all cards unmarked.
        const int next = isFifo() ? nextUnitLayerIndex(provenance_->layers) : -1;
        // The list works on its own copy, so pages added later still match the first ones even
        // after provenance_ has been replaced.
        const CostProvenance provenance = *provenance_;
        // The stretch stays the last item and keeps a short list at the top; this is why cards are
        // inserted at count() - 1 and not appended.
        col->addStretch(1);
        auto *scroll = new QScrollArea;
        // Cards are built a page at a time as the list scrolls (a product can have thousands of
        // layers); the explainer follows the last card.
        auto added = std::make_shared<int>(0);
        QPointer<CostProvenanceSheet> self(this);
        // This lambda is copied into the scroll connection, so its position lives behind a shared
        // pointer; a plain captured number would let the copies build the same cards twice. With
        // 45 layers the position goes 20, 40, 45, and further calls return at the first check.
        auto appendPage = [self, list, col, added, provenance, canCorrect, next]() {
            if (!self || *added >= provenance.layers.size())
                return;
            const int end = std::min<int>(int(provenance.layers.size()), *added + kCardsPerPage);
            for (int i = *added; i < end; ++i) {
                const CostLayerProvenance &layer = provenance.layers.at(i);
                col->insertWidget(col->count() - 1,
                                  new _LayerCard(layer, canCorrect,
                                                 [self, provenance, layer] {
                                                     if (self)
                                                         startDetached(self->_correct(provenance, layer), self);
                                                 },
                                                 _siblingCount(provenance, layer), i == next, list));
            }
            *added = end;
            // Reached once, by the page that ends the list, because later calls return before it.
            // It lands below the last card and above the stretch.
            if (end == provenance.layers.size())
                col->insertWidget(col->count() - 1, SheetParts::noticeBox(
            QStringLiteral("cps_explainer"), QStringLiteral("ⓘ"),
            tx(u"متوسط التكلفة يشمل الوحدات الموجودة فقط: من أحدث الاستلامات حتى تغطية الكمية. الطبقة التي بيعت بالكامل لم تعد تُحتسب. إعادة كتابة التكلفة في بطاقة الصنف لا تغيّر هذا الرقم — يجب تصحيح الاستلام نفسه. تعرض نقطة البيع إما تكلفة العلبة التالية (FIFO — أقدم استلام ما زال على الرف) أو متوسط الرف؛ زر التبديل في الحقل ينتقل بينهما.",
               u"The average cost covers only the units on hand: newest receipts first until the quantity is covered. A layer that sold through no longer counts. Re-typing the cost on the product card does not move this number — the receipt itself has to be corrected. The register shows either the next pack cost (FIFO — the oldest receipt still on the shelf) or the shelf average; the swap button on the field switches between them.",
               u"Ortalama maliyet yalnızca eldeki birimleri kapsar: miktar karşılanana kadar en yeni girişlerden başlanır. Tamamen satılan bir katman artık sayılmaz. Ürün kartında maliyeti yeniden yazmak bu rakamı değiştirmez — girişin kendisi düzeltilmelidir. Kasa ya sonraki paket maliyetini (FIFO — rafta hâlâ duran en eski giriş) ya da raf ortalamasını gösterir; alandaki değiştirme düğmesi ikisi arasında geçiş yapar."),
            ColorsManager::brandBlue(), list));
        };
        // The first page is built directly, as there is nothing to scroll before it exists.
        appendPage();
        // The list is the connection's context object, so the connection ends with it. The scroll
        // area contains both the list and the bar, so its plain pointer holds whenever this runs.
        connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, list, [appendPage, scroll](int value) {
            // Starts 400 px before the end, so that new cards are usually in place before the user
            // reaches them.
            if (value >= scroll->verticalScrollBar()->maximum() - 400)
                appendPage();
        });
        scroll->setObjectName(QStringLiteral("cps_list"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(list);
        scroll->setMinimumHeight(320);
        return scroll;
    }
    // Reached when units are on hand but no layer explains them, so it names the missing priced
    // receipt and offers no retry.
    QWidget *none = emptyState(QStringLiteral("cps_no_record"), QStringLiteral("?"), ColorsManager::grayLight500(),
                               tx(u"لا يوجد سجل تكلفة لهذه الكمية — دخلت المخزون دون استلام مسعّر.",
                                  u"No cost record for this quantity — it entered stock without a priced receipt.",
                                  u"Bu miktar için maliyet kaydı yok — stoğa fiyatlı bir giriş olmadan girdi."));
    return new FirstSyncGate(none, true, true);
}

// --- Correction dialog ---

namespace {

// One preview line: the label, the old value struck through, an arrow and the new value.
QLabel *previewRow(QWidget *parent, QVBoxLayout *col, const QString &name, const QString &caption, const QString &oldValue)
{
    // Adds one line to the column and returns just the label of the new value; the old value stays
    // fixed while the dialog is open.
    auto *row = new QHBoxLayout;
    row->addWidget(label(caption, name + QStringLiteral("_label"), ColorsManager::grayLight400(), -1, 13, parent), 1);
    QLabel *old = label(oldValue, name + QStringLiteral("_old"), ColorsManager::grayLight500(), -1, 13, parent);
    QFont f = old->font();
    f.setStrikeOut(true);
    old->setFont(f);
    row->addWidget(old);
    row->addWidget(label(QStringLiteral("→"), QString(), ColorsManager::grayLight500(), -1, 13, parent));
    QLabel *fresh = label(QString(), name, ColorsManager::blackLight900(), QFont::DemiBold, 13, parent);
    row->addWidget(fresh);
    col->addLayout(row);
    return fresh;
}

} // namespace

// Builds the correction form for one receipt. It saves nothing itself: it closes with the entered
// cost, and the sheet's _correct() passes that to the service.
_CostCorrectionDialog::_CostCorrectionDialog(CostProvenance provenance, CostLayerProvenance layer, double onHand, QWidget *parent)
    : QWidget(parent), provenance_(std::move(provenance)), layer_(std::move(layer)), onHand_(onHand)
{
    setObjectName(QStringLiteral("cost_correction_dialog"));
    auto *col = new QVBoxLayout(this);
    col->setSpacing(10);
    col->addWidget(label(tx(u"تصحيح التكلفة", u"Correct cost", u"Maliyeti düzelt"), QStringLiteral("ccd_title"),
                         ColorsManager::blackLight900(), QFont::Bold, 17, this));
    col->addWidget(label(tx(u"أدخل تكلفة الوحدة الفعلية لهذا الاستلام.", u"Enter the actual unit cost of this receipt.",
                            u"Bu girişin gerçek birim maliyetini girin."),
                         QStringLiteral("ccd_hint"), ColorsManager::grayLight400(), -1, 13, this));
    col->addWidget(label(tx(u"التكلفة المصححة", u"Corrected cost", u"Düzeltilmiş maliyet"), QStringLiteral("ccd_field_label"),
                         ColorsManager::blackLight900(), QFont::DemiBold, 13, this));
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("ccd_field"));
    field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    InputRule::attach(field_, InputKind::amount);
    // The field starts with the receipt's present unit cost. entered_ has to be set here by hand,
    // because textEdited reports typing by the user and not a setText call. A receipt without a
    // unit cost starts empty, with saving disabled.
    if (const std::optional<double> unit = layer_.layer.unitCost()) {
        entered_ = unit;
        field_->setText(formatEditableNumber(*unit));
    }
    connect(field_, &QLineEdit::textEdited, this, [this](const QString &text) {
        entered_ = readCost(text);
        refreshPreview();
    });
    col->addWidget(field_);

    const std::optional<double> average = provenance_.averageCost;
    averageNew_ = previewRow(this, col, QStringLiteral("ccd_preview_average"), averageCostText(), money(average));
    valueNew_ = previewRow(this, col, QStringLiteral("ccd_preview_value"), valueOnHandText(),
                           CurrencyHelper::formatAmount(average.value_or(0) * provenance_.onHand));
    col->addWidget(SheetParts::noticeBox(
        QStringLiteral("ccd_warning"), QStringLiteral("⚠"),
        tx(u"يغيّر متوسط التكلفة وقيمة المخزون من الآن فصاعدًا. المبيعات المسجلة تحتفظ بالتكلفة التي بيعت بها. يُسجَّل في سجل التصحيحات.",
           u"Changes the average cost and the inventory value from now on. Booked sales keep the cost they were sold at. It is recorded in the correction log.",
           u"Ortalama maliyeti ve stok değerini bundan sonrası için değiştirir. Kaydedilmiş satışlar satıldıkları maliyeti korur. Düzeltme kaydına işlenir."),
        ColorsManager::warningOrange(), this));

    auto *actions = new QHBoxLayout;
    auto *cancel = new QPushButton(tx(u"إلغاء", u"Cancel", u"İptal"), this);
    cancel->setObjectName(QStringLiteral("ccd_cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { ModalLayer::close(this); });
    save_ = new QPushButton(tx(u"حفظ", u"Save", u"Kaydet"), this);
    save_->setObjectName(QStringLiteral("ccd_save"));
    // Repeats the condition that enables the button, so a value that is not positive cannot leave
    // the dialog. Closing with a value is what tells _correct() to go on.
    connect(save_, &QPushButton::clicked, this, [this] {
        if (entered_ && *entered_ > 0)
            ModalLayer::close(this, *entered_);
    });
    actions->addWidget(cancel, 1);
    actions->addWidget(save_, 1);
    col->addLayout(actions);
    // Needs the preview labels and the save button, so it comes after all of them are created. It
    // fills the new values for the prefilled cost.
    refreshPreview();
    // Focus is set on the next turn of the event loop, when the dialog can already be on screen.
    // With the field as context object the call is dropped if the field is gone by then.
    QTimer::singleShot(0, field_, [f = field_] { f->setFocus(); });
}

std::optional<double> _CostCorrectionDialog::readCost(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Works out the average as it would stand after the correction, without storing anything. It
// copies the layers, swaps the cost of the corrected one and runs them through the averaging over
// the units on hand.
std::optional<double> _CostCorrectionDialog::previewAverage() const
{
    if (!entered_ || !(*entered_ > 0))
        return std::nullopt;
    QList<CostLayer> layers;
    layers.reserve(provenance_.layers.size());
    for (const CostLayerProvenance &p : provenance_.layers) {
        // Matched by group kind and key together, so all layers that share both take the new cost,
        // not just the one whose card was clicked.
        const bool corrected = p.groupKind == layer_.groupKind && p.groupKey == layer_.groupKey;
        // A layer carries its total cost and not its unit cost, hence the multiplication: 10 units
        // corrected to 4 give a total of 40. The quantity and the date stay, so the layer keeps
        // its place in the averaging.
        layers.append(corrected ? CostLayer{p.layer.qty, p.layer.qty * *entered_, p.layer.layerDate, false} : p.layer);
    }
    return CurrentStockCost::averageForOnHand(layers, onHand_);
}

// Runs after each edit and once at the start. Without a usable entry both new values show a dash
// and saving is disabled; an average of 3 over 12 units shows a stock value of 36.
void _CostCorrectionDialog::refreshPreview()
{
    const std::optional<double> preview = previewAverage();
    averageNew_->setText(money(preview));
    valueNew_->setText(preview ? CurrencyHelper::formatAmount(*preview * onHand_) : QStringLiteral("—"));
    // Depends on the entry alone, so a positive cost can be saved even when no average can be
    // previewed.
    save_->setEnabled(entered_ && *entered_ > 0);
}
