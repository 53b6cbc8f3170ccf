#include "views/reports/widgets/report_export_menu_button.h"

#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/custom_btn_single_select_dropdown.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/modal_layer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {
bool g_running = false;

// The one busy overlay over the window while an export runs.
class BusyOverlay : public QWidget {
public:
    explicit BusyOverlay(QWidget *window) : QWidget(window)
    {
        setObjectName(QStringLiteral("reportExportBusy"));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("QWidget#reportExportBusy{background:rgba(0,0,0,0.25);}"));
        auto *column = new QVBoxLayout(this);
        auto *bar = new QProgressBar(this);
        bar->setRange(0, 0);
        bar->setMaximumWidth(160);
        column->addWidget(bar, 0, Qt::AlignCenter);
        setGeometry(window->rect());
        raise();
        show();
    }
};
} // namespace

QStringList ReportColumnUtils::resolveSelectedColumns(const QStringList &columns, const QStringList &selected)
{
    if (columns.isEmpty())
        return {};
    QStringList out;
    for (const QString &c : columns)
        if (selected.contains(c))
            out << c;
    return out.isEmpty() ? columns : out;
}

QPair<QStringList, QList<QStringList>> ReportColumnUtils::filterExportData(const QStringList &columns, const QList<QStringList> &rows,
                                                                           const QStringList &selected)
{
    const QStringList resolved = resolveSelectedColumns(columns, selected);
    QList<int> positions;
    for (const QString &label : resolved)
        if (const int at = int(columns.indexOf(label)); at >= 0)
            positions << at;
    QList<QStringList> cut;
    cut.reserve(rows.size());
    for (const QStringList &row : rows) {
        QStringList cells;
        for (int at : positions)
            cells << (at < row.size() ? row.at(at) : QString());
        cut << cells;
    }
    return {resolved, cut};
}

QCoro::Task<std::optional<QStringList>> ReportColumnUtils::showColumnsDialog(QWidget *context, QStringList columns, QStringList selected)
{
    auto chosen = std::make_shared<QStringList>(resolveSelectedColumns(columns, selected));
    AppSheet::Builder builder = [columns, chosen]() -> QWidget * {
        auto *panel = new QWidget;
        panel->setObjectName(QStringLiteral("reportColumnsDialog"));
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(20, 16, 20, 16);
        column->addWidget(new QLabel(tx(u"الأعمدة", u"Columns", u"Sütunlar"), panel));
        column->addWidget(new CustomMultiSelectDropdown(columns, *chosen, [chosen](const QStringList &now) { *chosen = now; },
                                                        QStringLiteral("reportColumnsChooser"), panel));
        auto *buttons = new QHBoxLayout;
        auto *ok = new QPushButton(tx(u"تصدير", u"Export", u"Dışa aktar"), panel);
        ok->setObjectName(QStringLiteral("reportColumnsConfirm"));
        auto *cancel = new QPushButton(tx(u"إلغاء", u"Cancel", u"İptal"), panel);
        cancel->setObjectName(QStringLiteral("reportColumnsCancel"));
        QObject::connect(ok, &QPushButton::clicked, panel, [ok] { ModalLayer::close(ok, true); });
        QObject::connect(cancel, &QPushButton::clicked, panel, [cancel] { ModalLayer::close(cancel); });
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        column->addLayout(buttons);
        return panel;
    };
    const QVariant result = co_await AppSheet::show(context, std::move(builder), std::nullopt, 420, 480);
    if (!result.toBool())
        co_return std::nullopt;
    co_return resolveSelectedColumns(columns, *chosen);
}

ReportExportMenuButton::ReportExportMenuButton(QStringList columns, QStringList selectedColumns,
                                               std::function<void(const QStringList &)> onColumnsChanged, Action onSelected, bool compact,
                                               QWidget *parent)
    : QToolButton(parent), columns_(std::move(columns)), selected_(std::move(selectedColumns)), onColumnsChanged_(std::move(onColumnsChanged)),
      onSelected_(std::move(onSelected))
{
    setObjectName(QStringLiteral("reportExportMenuButton"));
    setText(QStringLiteral("🖨"));
    setToolTip(tx(u"طباعة", u"Print", u"Yazdır"));
    setAutoRaise(compact);
    auto *menu = new QMenu(this);
    auto entry = [this, menu](const QString &text, const QString &kind) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QStringLiteral("reportExport_") + kind);
        connect(a, &QAction::triggered, this, [this, kind] { startDetached(choose(kind), this); });
    };
    entry(tx(u"طباعة", u"Print", u"Yazdır"), QStringLiteral("print"));
    entry(tx(u"ملف PDF", u"PDF File", u"PDF Dosyası"), QStringLiteral("pdf"));
    entry(tx(u"ملف Excel", u"Excel File", u"Excel Dosyası"), QStringLiteral("excel"));
    setMenu(menu);
    setPopupMode(QToolButton::InstantPopup);
}

bool ReportExportMenuButton::exportRunning()
{
    return g_running;
}

QCoro::Task<void> ReportExportMenuButton::choose(QString kind)
{
    if (g_running)
        co_return;
    QPointer<ReportExportMenuButton> self(this);
    g_running = true;
    QPointer<QWidget> overlay;
    try {
        if (!columns_.isEmpty()) {
            const std::optional<QStringList> chosen = co_await ReportColumnUtils::showColumnsDialog(this, columns_, selected_);
            if (!chosen || !self) {
                g_running = false;
                co_return;
            }
            selected_ = *chosen;
            if (onColumnsChanged_)
                onColumnsChanged_(*chosen);
        }
        overlay = new BusyOverlay(window());
        const Action action = onSelected_;
        if (action)
            co_await action(kind);
    } catch (...) {
    }
    delete overlay.data();
    g_running = false;
}
