#include "views/financial_department/widgets/finance_form_kit.h"

#include "core/widgets/wrapped_label.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "core/routers/app_navigator.h"
#include "views/financial_department/screens/cashbox/cashbox_access.h"
#include "views/financial_department/screens/cashbox/cashbox_texts.h"
#include "views/financial_department/screens/cashbox/cashbox_widgets.h"
#include "views/shell/desktop_layout.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace FinanceKit {

QString shekel(double amount)
{
    return CurrencyHelper::formatAmount(amount) + QLatin1Char(' ') + CashboxTexts::kCurrencySign;
}

std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString cashLabel()
{
    return tx(u"كاش", u"Cash", u"Nakit");
}

bool allowed(const QString &key)
{
    return CashboxAccess::hasPermission(key);
}

QLabel *label(const QString &text, int px, QFont::Weight weight, QColor color, QWidget *parent, const QString &name)
{
    // wrapped, its measures kept: a page of tiles asks each label many times per layout pass
    auto *l = new WrappedLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(weight);
    l->setFont(f);
    if (color.isValid()) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, color);
        l->setPalette(p);
    }
    return l;
}

void parkForm(QWidget *form, QWidget *owner)
{
    if (QWidget *viewport = form->parentWidget(); viewport && viewport != owner) {
        if (auto *scroll = qobject_cast<QScrollArea *>(viewport->parentWidget()))
            scroll->takeWidget();
    }
    form->setParent(owner);
    form->hide();
}

QScrollArea *formScroll(QWidget *form)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(form);
    form->show();
    return scroll;
}

QWidget *centred(const QString &text, QWidget *parent, const QString &name)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    auto *label = new QLabel(text, box);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addStretch(1);
    column->addWidget(label);
    column->addStretch(1);
    return box;
}

QWidget *gateBody(const QString &prefix, bool hasPharmacy, bool loading)
{
    if (!allowed())
        return CashboxAccess::accessDeniedPanel(nullptr);
    if (!hasPharmacy)
        return centred(QStringLiteral("لا توجد صيدلية محددة"), nullptr, prefix + QStringLiteral("_no_pharmacy"));
    if (!loading)
        return nullptr;
    QWidget *body = centred(QString(), nullptr);
    body->layout()->addWidget(CashboxWidgets::spinner(body, prefix + QStringLiteral("_loading")));
    return body;
}

QWidget *withError(QWidget *field, const QString &name, QLabel **error, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    field->setParent(box);
    column->addWidget(field);
    auto *label = CashboxWidgets::coloured(QString(), ColorsManager::errorRed(), box, name + QStringLiteral("_error"));
    label->setWordWrap(true);
    label->hide();
    column->addWidget(label);
    *error = label;
    return box;
}

bool check(AppTextFormField *field, QLabel *error)
{
    const std::optional<QString> message = field->validate();
    error->setText(message.value_or(QString()));
    error->setVisible(message.has_value());
    return !message;
}

QPlainTextEdit *noteField(QWidget *parent, const QString &name)
{
    auto *note = new QPlainTextEdit(parent);
    note->setObjectName(name);
    note->setMaximumHeight(note->fontMetrics().lineSpacing() * 2 + 16);
    return note;
}

QPushButton *wideButton(const QString &text, QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setMinimumHeight(44);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

QWidget *page(const QString &title, QWidget *body, QWidget *floatingButton)
{
    return new DesktopPageScaffold(title, body, {}, std::nullopt, floatingButton, true);
}

QCoro::Task<bool> sheetClosedWithTrue(QWidget *context, std::function<QWidget *()> builder)
{
    return CashboxWidgets::closedWithTrue(AppSheet::show(context, AppSheet::Builder(std::move(builder))));
}

void deniedSnack(QWidget *context)
{
    startDetached(AppSnackBar::danger(CashboxTexts::accessDeniedTitle(), CashboxTexts::accessDeniedMessage(), context), context);
}

bool allowedOrSnack(QWidget *context)
{
    if (allowed())
        return true;
    deniedSnack(context);
    return false;
}

namespace {
// Runs a write; the text of its failure (failureText of the error, else `prefix` and the error's
// text), none when it went through.
QCoro::Task<std::optional<QString>> attempt(std::function<QCoro::Task<void>()> write, QString prefix,
                                            std::function<QString(const std::exception &)> failureText)
{
    std::optional<QString> failure;
    try {
        co_await write();
    } catch (const std::exception &e) {
        failure = failureText ? failureText(e) : prefix + QString::fromUtf8(e.what());
    }
    co_return failure;
}
} // namespace

QCoro::Task<void> saveAndClose(QWidget *form, std::function<QCoro::Task<void>()> write, std::function<void(bool)> busy,
                               std::function<QString(const std::exception &)> failureText)
{
    QPointer<QWidget> self(form);
    busy(true);
    const std::optional<QString> failure = co_await attempt(write, QStringLiteral("تعذر الحفظ: "), failureText);
    if (!self)
        co_return;
    if (!failure) {
        ModalLayer::close(form, true);
        co_return;
    }
    busy(false);
    startDetached(AppSnackBar::danger(*failure, std::nullopt, form), form);
}

QCoro::Task<void> saveAndGoBack(QWidget *form, std::function<QCoro::Task<void>()> write, std::function<void(bool)> busy,
                                QString doneText)
{
    QPointer<QWidget> self(form);
    busy(true);
    const std::function<QString(const std::exception &)> defaultText;
    const std::optional<QString> failure = co_await attempt(write, QStringLiteral("تعذر الحفظ: "), defaultText);
    if (!self)
        co_return;
    if (failure) {
        busy(false);
        startDetached(AppSnackBar::danger(*failure, std::nullopt, form), form);
        co_return;
    }
    startDetached(AppSnackBar::success(doneText, std::nullopt, form), form);
    AppNavigator::pop();
}

QCoro::Task<bool> confirmAndDelete(QWidget *context, QString title, ConfirmDialogArgs args,
                                   std::function<QCoro::Task<void>()> remove,
                                   std::function<QString(const std::exception &)> failureText)
{
    QPointer<QWidget> self(context);
    const bool confirmed = co_await AppConfirmDialog::show(context, ConfirmKind::danger, title, args);
    if (!confirmed || !self)
        co_return false;
    if (!allowedOrSnack(context))
        co_return false;
    const std::optional<QString> failure = co_await attempt(remove, QStringLiteral("تعذر الحذف: "), failureText);
    if (!self)
        co_return false;
    if (failure) {
        startDetached(AppSnackBar::danger(*failure, std::nullopt, context), context);
        co_return false;
    }
    co_return true;
}

} // namespace FinanceKit
