/*
 * Shows who counts a stocktaking, how many of them are ready, and a button wherever the viewer may
 * change a status. showEmployeeStatusSheet copies the controller's state into Inputs and builds
 * the widget from it; the widget knows nothing of the controller and acts through the callbacks in
 * Inputs. A click runs changeReadiness, which awaits the controller. When the controller signals a
 * change, a new Inputs is made and setInputs rebuilds the whole content, so no row is updated in
 * place.
 */
#include "views/inventory/widgets/employee_status_bottom_sheet.h"

#include "controllers/stocktaking/stocktaking_details_controller.h"
#include "core/localization/app_language.h"
#include "core/localization/retranslate_in_place.h"
#include "core/utils/detach.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/styles/colors_manager.h"
#include "core/widgets/tinted_label.h"
#include "views/sync/first_sync_gate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr quint32 kOrange = 0xFFF97316;
constexpr quint32 kBlue = 0xFF0277BF;

QColor green() { return themed(0xFF9DD37A, 0xFF49680C); }

// The colour is taken by value, so the caller's own stays opaque; alpha runs from 0 to 1.
QColor faded(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:%1;").arg(ColorsManager::grayLight200().name()));
    return line;
}

} // namespace

EmployeeStatusBottomSheet::EmployeeStatusBottomSheet(Inputs inputs, QWidget *parent)
    : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("employee_status_sheet"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(16, 12, 16, 8);
    rebuild();
}

// Replaces the whole snapshot, callbacks included, so the caller must pass a complete Inputs and
// not just the part that changed.
void EmployeeStatusBottomSheet::setInputs(Inputs inputs)
{
    inputs_ = std::move(inputs);
    rebuild();
}

// An approved employee counts as ready too, both in the header's count and in the choice of row
// action. Case is ignored, so "Approved" gives true.
bool EmployeeStatusBottomSheet::_isReady(const QString &status)
{
    const QString word = status.toLower();
    return word == QStringLiteral("ready") || word == QStringLiteral("approved");
}

// Any status other than ready or approved, an empty or unknown one included, reads as pending.
// _statusColor splits the cases the same way, so a new status needs a branch in both.
QString EmployeeStatusBottomSheet::_statusLabel(const QString &status)
{
    const QString word = status.toLower();
    if (word == QStringLiteral("ready"))
        return tx(u"جاهز", u"Ready", u"Hazir");
    if (word == QStringLiteral("approved"))
        return tx(u"معتمد", u"Approved", u"Onaylandi");
    return tx(u"قيد الانتظار", u"Pending", u"Beklemede");
}

QColor EmployeeStatusBottomSheet::_statusColor(const QString &status)
{
    const QString word = status.toLower();
    if (word == QStringLiteral("ready"))
        return green();
    if (word == QStringLiteral("approved"))
        return argb(kBlue);
    return argb(kOrange);
}

// Decides which button a row gets, if any. An approved stocktaking offers none. A manager can
// switch any row both ways: "pending" leads to "ready", while "ready" and "approved" both lead to
// "pending". Anyone else gets a button on their own row alone, and only towards ready.
std::optional<EmployeeStatusBottomSheet::RowAction>
EmployeeStatusBottomSheet::_rowAction(const StocktakingEmployeeModel &assignment) const
{
    if (inputs_.isApproved)
        return std::nullopt;
    const bool ready = _isReady(assignment.status);
    const auto setStatus = inputs_.onSetStatus;
    if (inputs_.canManage) {
        const QString target = ready ? QStringLiteral("pending") : QStringLiteral("ready");
        // The second member, !ready, is towardsReady, which gives the button its colour in
        // buildRow. The lambda holds copies of the callback and the assignment, so it does not
        // depend on inputs_, which setInputs may replace.
        return RowAction{ready ? tx(u"العودة للانتظار", u"Back to Pending", u"Beklemeye dondur")
                               : tx(u"وضع علامة جاهز", u"Mark as Ready", u"Hazir olarak isaretle"),
                         !ready, [setStatus, assignment, target] {
                             if (setStatus)
                                 setStatus(assignment, target);
                         }};
    }
    // With no known current employee this is false for each row, so a viewer who is not a manager
    // then sees no buttons.
    const bool mine = inputs_.currentEmployeeId && *inputs_.currentEmployeeId == assignment.employeeId;
    if (mine && !ready)
        return RowAction{tx(u"وضع علامة جاهز", u"Mark as Ready", u"Hazir olarak isaretle"), true, inputs_.onMarkMyselfReady};
    return std::nullopt;
}

// The row is created without a parent; the list's layout in rebuild() adopts it, and the list then
// owns it.
QWidget *EmployeeStatusBottomSheet::buildRow(const StocktakingEmployeeModel &assignment)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("employee_status_row"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    const QColor color = _statusColor(assignment.status);
    // Trimming comes first so that a name of blanks counts as empty and shows "?" and "-". For
    // example, " sara " gives the initial "S" and the name "sara".
    const QString name = assignment.employeeName.value_or(QString()).trimmed();
    auto *initial = new TintedLabel(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(), faded(color, 0.15), 18, row);
    initial->setObjectName(QStringLiteral("employee_initial"));
    initial->setFixedSize(36, 36);
    initial->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;").arg(color.name()));
    line->addWidget(initial);
    auto *texts = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    auto *nameLabel = new QLabel(row);
    nameLabel->setObjectName(QStringLiteral("employee_name"));
    markShowsData(nameLabel);
    // The text is shortened to 240 pixels, measured with the label's own font, so a long name
    // cannot push the action button out of the row.
    nameLabel->setText(nameLabel->fontMetrics().elidedText(name.isEmpty() ? QStringLiteral("-") : name, Qt::ElideRight, 240));
    nameRow->addWidget(nameLabel);
    // Marks the viewer's own row, whether or not it offers an action.
    if (inputs_.currentEmployeeId && *inputs_.currentEmployeeId == assignment.employeeId) {
        auto *you = new TintedLabel(tx(u"أنت", u"You", u"Sen"), ColorsManager::blueDegree100Color(), 6, row);
        you->setObjectName(QStringLiteral("employee_you"));
        you->setContentsMargins(6, 1, 6, 1);
        nameRow->addWidget(you);
    }
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    auto *chip = new TintedLabel(_statusLabel(assignment.status), faded(color, 0.12), 6, row);
    chip->setObjectName(QStringLiteral("employee_status_chip"));
    chip->setContentsMargins(8, 2, 8, 2);
    chip->setStyleSheet(QStringLiteral("color:%1;").arg(color.name()));
    texts->addWidget(chip, 0, Qt::AlignLeading);
    line->addLayout(texts, 1);
    if (const std::optional<RowAction> action = _rowAction(assignment)) {
        const QColor tone = action->towardsReady ? green() : argb(kOrange);
        auto *button = new QPushButton(action->label, row);
        button->setObjectName(QStringLiteral("employee_status_action"));
        button->setFixedHeight(34);
        button->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:1.2px solid %1;border-radius:8px;padding:0 12px;"
                                             "font-weight:bold;background:transparent;}")
                                  .arg(tone.name()));
        const std::function<void()> act = action->action;
        connect(button, &QPushButton::clicked, this, [act] {
            if (act)
                act();
        });
        line->addWidget(button);
    }
    return row;
}

void EmployeeStatusBottomSheet::rebuild()
{
    // The old content may hold the very button whose click led here, so it is deleted later, from
    // the event loop, and not at once. Hiding and detaching it first takes it out of the layout,
    // so old and new content never show together.
    if (content_) {
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    auto *column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    int ready = 0;
    // Ready and approved both add one: statuses "ready", "approved" and "pending" give 2, shown as
    // "2/3".
    for (const StocktakingEmployeeModel &e : inputs_.employees)
        ready += _isReady(e.status) ? 1 : 0;
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(QStringLiteral("👥"), content_);
    header->addWidget(icon);
    auto *title = new QLabel(tx(u"حالة الموظفين", u"Employee Status", u"Calisan Durumu"), content_);
    title->setObjectName(QStringLiteral("employee_status_title"));
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPixelSize(16);
    title->setFont(tf);
    header->addWidget(title, 1);
    auto *count = new TintedLabel(QString::number(ready) + QStringLiteral("/") + QString::number(inputs_.employees.size()),
                                  faded(green(), 0.15), -1, content_);
    count->setObjectName(QStringLiteral("employee_status_count"));
    count->setContentsMargins(8, 2, 8, 2);
    count->setStyleSheet(QStringLiteral("color:%1;").arg(green().name()));
    header->addWidget(count);
    column->addLayout(header);
    column->addWidget(divider(content_));
    if (inputs_.employees.isEmpty()) {
        auto *none = new QLabel(tx(u"لا توجد منتجات بعد", u"No products yet", u"لا توجد منتجات بعد"));
        none->setObjectName(QStringLiteral("employee_status_empty"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(new FirstSyncGate(none, true, false, content_));
    } else {
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < inputs_.employees.size(); ++i) {
            // Lines go between rows and not before the first, so three rows get two.
            if (i > 0)
                rows->addWidget(divider(list));
            rows->addWidget(buildRow(inputs_.employees.at(i)));
        }
        // Takes up the spare height, so a short list stays at the top of the scroll area.
        rows->addStretch(1);
        auto *scroll = new QScrollArea(content_);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(list);
        column->addWidget(scroll, 1);
    }
    column->addSpacing(8);
    // column_ lasts as long as the sheet and holds just the current content_, which is why a
    // rebuild can swap that one widget.
    column_->addWidget(content_);
}

namespace {

// A readiness change from the sheet: marks oneself ready (no row id) or sets a row's status; a
// failure shows "An error occurred" while the screen is shown.
QCoro::Task<void> changeReadiness(QPointer<StocktakingDetailsController> details, QPointer<QWidget> screen,
                                  std::optional<QString> rowId, QString status)
{
    // The parameters are taken by value because they must outlive the caller while the coroutine
    // is suspended. If the controller is already gone, nothing is sent and no message appears.
    if (!details)
        co_return;
    bool ok = false;
    if (rowId)
        ok = co_await details->setEmployeeStatus(*rowId, status);
    else
        ok = co_await details->markMyselfReady();
    // screen is tested after the await, since it may have been closed in the meantime; a failure
    // is then dropped silently.
    if (!ok && screen)
        co_await AppSnackBar::danger(tx(u"حدث خطأ", u"An error occurred", u"Bir hata olustu"), std::nullopt, screen);
}

} // namespace

QCoro::Task<void> showEmployeeStatusSheet(QWidget *context, StocktakingDetailsController *details, bool manager)
{
    QPointer<QWidget> self(context);
    QPointer<StocktakingDetailsController> watched(details);
    // Called once to build the sheet and again on each change signal. It captures QPointers, so
    // when the controller is gone it returns a default Inputs with no employees and no callbacks.
    const auto inputs = [self, watched, manager]() {
        EmployeeStatusBottomSheet::Inputs in;
        if (!watched)
            return in;
        in.employees = watched->employees;
        in.currentEmployeeId = watched->currentEmployeeId();
        in.isApproved = watched->isApproved();
        in.canManage = manager;
        // The row id is left out, which makes changeReadiness take the markMyselfReady path; the
        // empty status is not used there.
        in.onMarkMyselfReady = [watched, self] {
            if (watched && self)
                startDetached(changeReadiness(watched, self.data(), std::nullopt, QString()), self);
        };
        in.onSetStatus = [watched, self](const StocktakingEmployeeModel &assignment, const QString &status) {
            // An assignment without an id cannot be addressed, so a click on its button does
            // nothing.
            if (watched && self && assignment.id)
                startDetached(changeReadiness(watched, self.data(), *assignment.id, status), self);
        };
        return in;
    };
    AppSheet::Options options;
    // A named builder: a lambda temporary inside the co_await expression is destroyed twice by this
    // compiler.
    const AppSheet::SheetBuilder builder = [inputs, watched](bool inSheet) -> QWidget * {
        auto *panel = new QWidget;
        QVBoxLayout *column = AppSheet::panelColumn(panel, inSheet);
        auto *sheet = new EmployeeStatusBottomSheet(inputs(), panel);
        column->addWidget(sheet);
        // The sheet is the connection's context object, so the connection ends with the sheet and
        // the captured pointer is not used after its deletion.
        if (watched)
            QObject::connect(watched.data(), &StocktakingDetailsController::changed, sheet,
                             [sheet, inputs] { sheet->setInputs(inputs()); });
        return panel;
    };
    co_await AppSheet::show(context, builder, options);
}
