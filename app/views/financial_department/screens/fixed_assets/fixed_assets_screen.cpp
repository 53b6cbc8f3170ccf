/*
 * Shows an organization's fixed assets as tiles under a banner with their total, and lets the user
 * add, edit and delete them. The screen subscribes to the service once, in its constructor; every
 * list that arrives replaces the held one and the page is rebuilt from it. Tiles and buttons start
 * coroutines that open the form or ask for confirmation, and those write through the service
 * without touching the held list, so a change appears on the page when the subscription delivers
 * it. Since the screen can be destroyed while such a coroutine is suspended, its code has to test
 * a QPointer before using the screen again.
 */
#include "views/financial_department/screens/fixed_assets/fixed_assets_screen.h"

#include "bindings/registry.h"
#include "core/forms/input_rule.h"
#include "core/helper/currency_helper.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/utils/arabic_digits_input_formatter.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/modal_layer.h"
#include "services/financial_statements/fixed_assets_service.h"
#include "views/financial_department/screens/cashbox/cashbox_access.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/financial_department/widgets/finance_form_kit.h"
#include "views/financial_department/widgets/finance_sheet_shell.h"

#include <QFrame>
#include <QProgressBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("ممتلكات الصيدلية");
// Shared by the add button, the empty state's action and the sheet's title when adding.
const QString kAdd = QStringLiteral("أضف ممتلكات");

// hasInstance() comes first so that instance() is not called without a registry. The lookup is
// repeated on each call, so a service registered later is used from the next call on.
FixedAssetsService &service()
{
    if (Registry::hasInstance() && Registry::instance().isRegistered<FixedAssetsService>())
        return Registry::instance().get<FixedAssetsService>();
    static FixedAssetsService standalone; // the service keeps no state
    return standalone;
}

// The mode is read at each call, so a tile keeps the colour it was built with until the next
// render. The values are 0xAARRGGBB, with FF for full opacity.
QColor green()
{
    return QColor::fromRgba(isDarkMode() ? 0xFF9DD37A : 0xFF49680C);
}

// One asset: name, value, the purchase and life details, the note; a tap opens it, the bin deletes it.
class _AssetTile : public QFrame {
public:
    // onOpen is kept as a member because mouseReleaseEvent needs it later; onDelete lives only in
    // the bin button's connection.
    _AssetTile(const FixedAssetModel &asset, const QString &currency, std::function<void()> onOpen, std::function<void()> onDelete,
               QWidget *parent)
        : QFrame(parent), onOpen_(std::move(onOpen))
    {
        setObjectName(QStringLiteral("asset_tile_") + asset.id);
        setFrameShape(QFrame::StyledPanel);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        auto *texts = new QVBoxLayout;
        texts->addWidget(FinanceKit::nameLabel(asset.name, 14, QFont::Bold, QColor(), this, QStringLiteral("asset_name")));
        texts->addWidget(FinanceKit::label(CurrencyHelper::formatAmount(asset.value) + QLatin1Char(' ') + currency, 13, QFont::ExtraBold, green(), this,
                              QStringLiteral("asset_value")));
        // Only the parts that exist are collected, so the separator appears only between two of
        // them. With a life of 60 months and no purchase date the label holds the life alone, and
        // with neither there is no label.
        QStringList details;
        if (asset.acquiredAt)
            details << QStringLiteral("تاريخ الشراء ") + asset.acquiredAt->date().toString(QStringLiteral("yyyy-MM-dd"));
        if (asset.usefulLifeMonths)
            details << QStringLiteral("العمر الافتراضي ") + QString::number(*asset.usefulLifeMonths) + QStringLiteral(" شهر");
        if (!details.isEmpty())
            texts->addWidget(FinanceKit::label(details.join(QStringLiteral(" · ")), 11, QFont::Normal, ColorsManager::grayLight500(), this,
                                  QStringLiteral("asset_details")));
        if (asset.notes && !asset.notes->isEmpty())
            texts->addWidget(FinanceKit::label(*asset.notes, 11, QFont::Normal, ColorsManager::grayLight500(), this, QStringLiteral("asset_notes")));
        row->addLayout(texts, 1);
        auto *remove = new QToolButton(this);
        remove->setObjectName(QStringLiteral("asset_delete"));
        remove->setText(QStringLiteral("🗑"));
        remove->setToolTip(QStringLiteral("حذف"));
        // Captured by value because the constructor's parameter is gone by the time of a click.
        // The button accepts its own left clicks, so deleting does not also open the asset.
        connect(remove, &QToolButton::clicked, this, [onDelete] { onDelete(); });
        row->addWidget(remove);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        // The release must fall inside the tile, so pressing and then dragging off it cancels the
        // tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onOpen_)
            onOpen_();
    }

private:
    std::function<void()> onOpen_;
};

// The form to add an asset or edit one.
class _AssetForm : public QWidget {
public:
    // Without an existing asset the form adds one; with one it starts filled in and updates it.
    _AssetForm(QString organizationId, std::optional<FixedAssetModel> existing)
        : orgId_(std::move(organizationId)), existing_(std::move(existing))
    {
        setObjectName(QStringLiteral("asset_form"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new FinanceFieldLabel(QStringLiteral("الاسم"), this));
        AppTextFormField::Options nameOptions;
        nameOptions.placeholder = QStringLiteral("مثلاً: براد أدوية، رفوف، كمبيوتر");
        nameOptions.validator = FinanceKit::required;
        _nameController = new AppTextFormField(nameOptions, this);
        _nameController->setObjectName(QStringLiteral("asset_name_field"));
        column->addWidget(FinanceKit::withError(_nameController, QStringLiteral("asset_name_field"), &nameError_, this));
        column->addWidget(new FinanceFieldLabel(QStringLiteral("القيمة (₪)"), this));
        _valueController = CashboxWidgets::amountField(this, QStringLiteral("asset_value_field"), [](const QString &text) -> std::optional<QString> {
            const std::optional<double> v = FinanceKit::number(text);
            // Written as !(v > 0) so that NaN is turned down along with zero and negative values.
            if (!v || !(*v > 0))
                return QStringLiteral("قيمة غير صالحة");
            return std::nullopt;
        });
        column->addWidget(FinanceKit::withError(_valueController, QStringLiteral("asset_value_field"), &valueError_, this));
        column->addWidget(new FinanceFieldLabel(QStringLiteral("تاريخ الشراء (اختياري)"), this));
        // Must precede the date field, which takes acquired_ as its starting value and afterwards
        // writes each choice back to it.
        if (existing_ && existing_->acquiredAt)
            acquired_ = existing_->acquiredAt->date();
        auto *date = new FinanceDateField(acquired_, [this](QDate d) { acquired_ = d; }, QStringLiteral("اختر التاريخ"), this);
        date->setObjectName(QStringLiteral("asset_date"));
        column->addWidget(date);
        column->addWidget(new FinanceFieldLabel(QStringLiteral("العمر الافتراضي بالأشهر (اختياري)"), this));
        AppTextFormField::Options lifeOptions;
        lifeOptions.placeholder = QStringLiteral("مثلاً: 60");
        lifeOptions.inputFormatters << &ArabicDigitsInputFormatter::formatEditUpdate;
        _lifeController = new AppTextFormField(lifeOptions, this);
        _lifeController->setObjectName(QStringLiteral("asset_life_field"));
        InputRule::attach(_lifeController, InputKind::count);
        column->addWidget(_lifeController);
        column->addWidget(FinanceKit::label(QStringLiteral("بينحفظ للاستخدام لاحقاً باحتساب الإهلاك"), 11, QFont::Normal, ColorsManager::grayLight500(),
                               this, QStringLiteral("asset_life_help")));
        column->addWidget(new FinanceFieldLabel(QStringLiteral("ملاحظة (اختياري)"), this));
        _notesController = FinanceKit::noteField(this, QStringLiteral("asset_note_field"));
        column->addWidget(_notesController);
        submit_ = FinanceKit::wideButton(submitText(), this, QStringLiteral("asset_submit"));
        connect(submit_, &QPushButton::clicked, this, [this] { startDetached(_submit(), this); });
        column->addSpacing(8);
        column->addWidget(submit_);
        // Runs last because it writes into fields created above. The fixed format with two
        // decimals keeps large values out of exponent notation: 1234567.5 is shown as 1234567.50,
        // where the default format would give 1.23457e+06.
        if (existing_) {
            _nameController->setText(existing_->name);
            _valueController->setText(QString::number(existing_->value, 'f', 2));
            if (existing_->usefulLifeMonths)
                _lifeController->setText(QString::number(*existing_->usefulLifeMonths));
            _notesController->setPlainText(existing_->notes.value_or(QString()));
        }
    }

    bool _isEdit() const { return existing_.has_value(); }

    // Validates, checks permission, copies the input into locals and only then starts the write.
    // Nothing suspends before the final co_await, so the text read is the text that was checked.
    QCoro::Task<void> _submit()
    {
        if (saving_)
            co_return;
        QPointer<_AssetForm> self(this);
        // Both checks run before either result is tested, so that a bad name does not hide a bad
        // value.
        const bool nameOk = FinanceKit::check(_nameController, nameError_);
        const bool valueOk = FinanceKit::check(_valueController, valueError_);
        if (!nameOk || !valueOk)
            co_return;
        // Asked again here because the form may have been open for a while since the screen's own
        // check.
        if (!FinanceKit::allowed()) {
            FinanceKit::deniedSnack(this);
            co_return;
        }
        const QString name = _nameController->text().trimmed();
        const double value = FinanceKit::number(_valueController->text()).value_or(0);
        std::optional<int> life;
        bool ok = false;
        // A blank field fails to parse and leaves life unset, which suits an optional entry; "60"
        // gives 60.
        const int months = _lifeController->text().trimmed().toInt(&ok);
        if (ok)
            life = months;
        const QString note = _notesController->toPlainText().trimmed();
        const std::optional<QString> editedId = _isEdit() ? std::optional<QString>(existing_->id) : std::nullopt;
        const QString org = orgId_;
        const std::optional<QDate> acquired = acquired_;
        // Captures copies of the locals and not the form. As the lambda is a coroutine, its
        // captures live in the closure and not in the coroutine's frame, so write must outlive the
        // task it starts; it does, being a local of _submit, which waits for saveAndClose.
        const std::function<QCoro::Task<void>()> write = [=]() -> QCoro::Task<void> {
            if (editedId)
                co_await service().update(*editedId, name, value, acquired, life, note, org);
            else
                co_await service().create(org, name, value, acquired, life, note);
        };
        // The flag makes a repeated _submit return at once, and the disabled button shows the same
        // state. Unlike write, this captures the form and may be called only while the form
        // exists.
        const std::function<void(bool)> busy = [this](bool on) {
            saving_ = on;
            submit_->setEnabled(!on);
        };
        co_await FinanceKit::saveAndClose(this, write, busy);
    }

private:
    QString submitText() const { return _isEdit() ? QStringLiteral("حفظ التعديل") : QStringLiteral("أضف"); }

    QString orgId_;
    // Its presence decides the mode: the button's text, and update or create on submit.
    std::optional<FixedAssetModel> existing_;
    // Holds the date field's current choice; unset means no purchase date.
    std::optional<QDate> acquired_;
    bool saving_ = false;
    AppTextFormField *_nameController = nullptr;
    AppTextFormField *_valueController = nullptr;
    AppTextFormField *_lifeController = nullptr;
    QPlainTextEdit *_notesController = nullptr;
    QLabel *nameError_ = nullptr;
    QLabel *valueError_ = nullptr;
    QPushButton *submit_ = nullptr;
};
} // namespace

// Subscribes only when there is an organization and the user is allowed; otherwise assets_ stays
// unset and render() relies on gateBody for the page.
FixedAssetsScreen::FixedAssetsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FixedAssetsScreen"));
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    orgId_ = SessionContext::organizationId();
    if (orgId_ && FinanceKit::allowed()) {
        try {
            watch_ = service().watchAssets(*orgId_, this);
            connect(watch_, &FixedAssetsWatch::assets, this, [this](const QList<FixedAssetModel> &list) {
                assets_ = list;
                render();
            });
        } catch (const std::exception &e) {
            // An empty list instead of an unset one, so that the render below no longer reports
            // the assets as missing to gateBody.
            assets_ = QList<FixedAssetModel>();
            startDetached(AppSnackBar::danger(QStringLiteral("تعذر التحميل: ") + QString::fromUtf8(e.what()), std::nullopt, this), this);
        }
    }
    render();
}

// Rebuilds the whole page from orgId_, assets_ and the current permission, so it can be called
// after any change to them.
void FixedAssetsScreen::render()
{
    clearLayout(outer_);
    // A null body means nothing stands in the way of the content. The code below dereferences
    // assets_ only in that case, so gateBody has to return a widget whenever its last argument is
    // true.
    QWidget *body = FinanceKit::gateBody(QStringLiteral("assets"), orgId_.has_value(), !assets_);
    QPushButton *fab = nullptr;
    if (FinanceKit::allowed() && orgId_) {
        fab = new QPushButton(QStringLiteral("+ ") + kAdd);
        fab->setObjectName(QStringLiteral("assets_add"));
        connect(fab, &QPushButton::clicked, this, [this] { startDetached(_openForm(), this); });
        if (!body && assets_->isEmpty()) {
            AppEmptyState::Args args;
            args.icon = QStringLiteral("layers");
            args.iconSize = 80;
            args.title = QStringLiteral("ما في ممتلكات مسجلة");
            args.message = QStringLiteral("سجّل الرفوف، البرادات، الكمبيوترات وأي شي بتملكه الصيدلية — بتظهر في الأصول الثابتة بالميزانية العمومية.");
            args.actionLabel = kAdd;
            args.onAction = [this] { startDetached(_openForm(), this); };
            body = new AppEmptyState(args);
            body->setObjectName(QStringLiteral("assets_empty"));
        } else if (!body) {
            QVBoxLayout *column = nullptr;
            QScrollArea *scroll = CashboxWidgets::scrollingColumn(nullptr, &column);
            QWidget *content = scroll->widget();
            double total = 0;
            // The total is summed afresh on each render: assets of 1500 and 250.5 give 1750.5.
            for (const FixedAssetModel &a : *assets_)
                total += a.value;
            column->addWidget(new FinanceTotalBanner(QStringLiteral("مجموع الأصول الثابتة"),
                                                     CurrencyHelper::formatAmount(total) + QStringLiteral(" ₪"), green(), content));
            // The callbacks copy the asset, because the loop variable refers into assets_, which
            // the next delivered list replaces. A form therefore opens with the values its tile
            // shows.
            for (const FixedAssetModel &a : *assets_)
                column->addWidget(new _AssetTile(
                    a, QStringLiteral("₪"), [this, a] { startDetached(_openForm(a), this); }, [this, a] { startDetached(_delete(a), this); },
                    content));
            // Takes up the spare height so that a short list stays at the top.
            column->addStretch(1);
            body = scroll;
        }
    }
    outer_->addWidget(FinanceKit::page(kTitle, body, fab));
}

// The asset is taken by value so that it lives in the coroutine's frame; a reference could dangle
// once the caller has returned. The add buttons pass nothing, which opens an empty form.
QCoro::Task<void> FixedAssetsScreen::_openForm(std::optional<FixedAssetModel> existing)
{
    QPointer<FixedAssetsScreen> self(this);
    if (!orgId_)
        co_return;
    if (!FinanceKit::allowed()) {
        FinanceKit::deniedSnack(this);
        co_return;
    }
    const QString org = *orgId_;
    const bool edit = existing.has_value();
    // Captures copies and not the screen, so building the sheet does not depend on it.
    const std::function<QWidget *()> builder = [org, existing, edit] {
        return static_cast<QWidget *>(
            new FinanceSheetShell(edit ? QStringLiteral("تعديل ممتلكات") : kAdd, new _AssetForm(org, existing)));
    };
    const bool saved = co_await FinanceKit::sheetClosedWithTrue(this, builder);
    // self is tested after the wait, since the screen may have gone while the sheet was open. The
    // list is not updated here; the subscription does that.
    if (saved && self)
        startDetached(AppSnackBar::success(edit ? QStringLiteral("تم تعديل الممتلكات") : QStringLiteral("تمت إضافة الممتلكات"), std::nullopt, this),
                      this);
}

QCoro::Task<void> FixedAssetsScreen::_delete(FixedAssetModel asset)
{
    QPointer<FixedAssetsScreen> self(this);
    ConfirmDialogArgs args;
    args.message = QStringLiteral("رح تنزل قيمتها من الأصول الثابتة في الميزانية العمومية.");
    args.details << ConfirmDetail{QStringLiteral("القيمة"), CurrencyHelper::formatAmount(asset.value), false};
    const QString id = asset.id;
    const auto org = orgId_;
    // Holds its own id and organization. Like the form's write, it must outlive the task it
    // returns, which being a local of this suspended coroutine ensures.
    const std::function<QCoro::Task<void>()> remove = [id, org]() -> QCoro::Task<void> { co_await service().softDelete(id, org); };
    const QString title = QStringLiteral("حذف «") + asset.name + QStringLiteral("»؟");
    // The left side is awaited first, so self is tested after the dialog and the deletion have
    // ended and the snack bar is shown only on a living screen.
    if (co_await FinanceKit::confirmAndDelete(this, title, args, remove) && self)
        startDetached(AppSnackBar::success(QStringLiteral("تم الحذف"), std::nullopt, this), this);
}
