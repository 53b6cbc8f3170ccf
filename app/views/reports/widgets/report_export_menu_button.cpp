/*
 * Turns a menu choice into an export run. Each entry starts choose detached with its kind; choose
 * passes the columns, the current selection and two callbacks to ReportExportBusy::runWithColumns.
 * The chosen columns come back through the first callback, which updates selected_ for the next
 * run, and the second calls the screen's action with the kind. Both work on copies, so they stay
 * valid if the button is destroyed during a wait.
 */
#include "views/reports/widgets/report_export_menu_button.h"

#include "views/reports/widgets/report_export_busy.h"

#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"

#include <QMenu>
#include <QPointer>

ReportExportMenuButton::ReportExportMenuButton(QStringList columns, QStringList selectedColumns,
                                               std::function<void(const QStringList &)> onColumnsChanged, Action onSelected, bool compact,
                                               double size, double radius, QWidget *parent)
    : ReportActionSquare(QStringLiteral("printer"), compact ? 32 : int(size), parent), columns_(std::move(columns)),
      selected_(std::move(selectedColumns)), onColumnsChanged_(std::move(onColumnsChanged)), onSelected_(std::move(onSelected))
{
    setObjectName(QStringLiteral("reportExportMenuButton"));
    setToolTip(tx(u"طباعة", u"Print", u"Yazdır"));
    setIconColor(ColorsManager::brandBlue());
    if (!compact)
        setDecoration(ReportStyles::actionBox(radius));
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("reportExportMenu"));
    menu_->setStyleSheet(QStringLiteral("QMenu::item{min-height:48px;padding:0 16px;}"));
    auto entry = [this](const QString &text, const QString &icon, const QString &kind) {
        QAction *a = menu_->addAction(QIcon(ImageHelper::appSvgImage(icon, ColorsManager::brandBlue(), 18, 18)), text);
        a->setObjectName(QStringLiteral("reportExport_") + kind);
        // The kind is captured by value because the entry lambda's parameters are gone by the time
        // the menu is used.
        connect(a, &QAction::triggered, this, [this, kind] { ReportExportBusy::startDetachedExport(choose(kind)); });
    };
    entry(tx(u"طباعة", u"Print", u"Yazdır"), QStringLiteral("printer"), QStringLiteral("print"));
    entry(tx(u"ملف PDF", u"PDF File", u"PDF Dosyası"), QStringLiteral("pdf"), QStringLiteral("pdf"));
    entry(tx(u"ملف Excel", u"Excel File", u"Excel Dosyası"), QStringLiteral("excel"), QStringLiteral("excel"));
    connect(this, &QToolButton::clicked, this, &ReportExportMenuButton::openMenu);
}

void ReportExportMenuButton::openMenu()
{
    // popup returns at once, unlike exec, so no nested event loop runs here; the menu's corner is
    // placed at the button's lower left.
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

QCoro::Task<void> ReportExportMenuButton::choose(QString kind)
{
    QPointer<ReportExportMenuButton> self(this);
    // Copied out of the member because the action may still be running after the button is gone;
    // the lambda below must not reach for this.
    const Action onSelected = onSelected_;
    // The screen hears of the choice also when this button went while the chooser was open.
    ReportExportBusy::ColumnsChanged changed = [self, forward = onColumnsChanged_](const QStringList &chosen) {
        if (self)
            self->selected_ = chosen;
        if (forward)
            forward(chosen);
    };
    ReportExportBusy::Action action = [onSelected, kind]() -> QCoro::Task<void> {
        if (onSelected)
            co_await onSelected(kind);
    };
    // The button is the context, so if it is destroyed while the chooser is open the action does
    // not start.
    co_await ReportExportBusy::runWithColumns(columns_, this, std::move(action), std::move(changed), selected_);
}
