/*
 * Shows the acting operator as a header button whose menu fits that operator. Three observables of
 * the terminal state and the active language lead into refresh, which hides the button or redraws
 * its text and colour. Opening the menu rebuilds its actions from menuValues, and a triggered
 * action passes its value to choose, which calls the service, opens the idle dialog or raises the
 * flag for the manager picker. Separately, OperatorScopedGates lets a screen re-read its cached
 * permissions when the same active-operator observable changes.
 */
#include "views/terminal/terminal_operator_chip.h"

#include "core/localization/app_language.h"
#include "core/styles/dark_mode.h"
#include "core/utils/detach.h"
#include "core/widgets/modal_layer.h"
#include "services/terminal/terminal_operator_service.h"
#include "views/terminal/terminal_lock_overlay.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
bool overrideInForce() { return TerminalOperatorService::instance().overriddenOperator.get().has_value(); }
QString idleTitle() { return tx(u"القفل التلقائي عند عدم الاستخدام", u"Auto-lock after inactivity", u"Hareketsizlikte otomatik kilit"); }
QString switchText() { return tx(u"تبديل الموظف", u"Switch employee", u"Çalışan değiştir"); }
} // namespace

TerminalOperatorChip::TerminalOperatorChip(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("TerminalOperatorChip"));
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setPopupMode(QToolButton::InstantPopup);
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("terminal-chip-menu"));
    setMenu(menu_);
    // Filling the menu just before it appears keeps its texts and choices in step with the
    // language and operator of that moment, so refresh can leave it alone.
    connect(menu_, &QMenu::aboutToShow, this, &TerminalOperatorChip::rebuildMenu);
    TerminalOperatorService &service = TerminalOperatorService::instance();
    connect(&service.terminalMode, &ObservableBase::changed, this, &TerminalOperatorChip::refresh);
    connect(&service.overriddenOperator, &ObservableBase::changed, this, &TerminalOperatorChip::refresh);
    connect(&TerminalOperatorState::active(), &ObservableBase::changed, this, &TerminalOperatorChip::refresh);
    connect(&activeLanguageObs(), &ObservableBase::changed, this, &TerminalOperatorChip::refresh);
    // The signals above report later changes only, so the first state is drawn here.
    refresh();
}

QString TerminalOperatorChip::labelText() const
{
    const std::optional<TerminalOperator> &op = TerminalOperatorState::active().get();
    // An operator without a name gives an empty string; during an override the label then ends
    // after its prefix.
    const QString name = op ? op->name.value_or(QString()) : QString();
    if (overrideInForce())
        return tx(u"موافقة المدير: ", u"Manager approval: ", u"Yönetici onayı: ") + name;
    return name;
}

void TerminalOperatorChip::refresh()
{
    const std::optional<TerminalOperator> &op = TerminalOperatorState::active().get();
    // The test of op also guards the dereferences below.
    if (!TerminalOperatorService::instance().terminalMode.get() || !op) {
        hide();
        return;
    }
    const QString icon = op->isManager() ? QStringLiteral("🛡 ") : QStringLiteral("👤 ");
    // Only the label is cut, to 160 pixels, so the icon and the arrow stay whole however long the
    // name is.
    const QString label = fontMetrics().elidedText(labelText(), Qt::ElideRight, 160);
    setText(icon + label + QStringLiteral(" ⇄"));
    setToolTip(switchText());
    const bool dark = isDarkMode();
    const QString fill = overrideInForce() ? (dark ? QStringLiteral("#312B16") : QStringLiteral("#FEF3C7"))
                                           : (dark ? QStringLiteral("#15293A") : QStringLiteral("#DFEFFA"));
    setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 14px; padding: 4px 10px; }"
                                 "QToolButton::menu-indicator { image: none; }")
                      .arg(fill));
    show();
}

// The override is tested first, because a manager acting under it would otherwise be offered
// "idle". Without an override a manager gets "switch" and "idle", another operator gets "switch"
// and "override", and with no operator only "switch" is left.
QStringList TerminalOperatorChip::menuValues() const
{
    QStringList values{QStringLiteral("switch")};
    const std::optional<TerminalOperator> &op = TerminalOperatorState::active().get();
    if (overrideInForce())
        values << QStringLiteral("end_override");
    else if (op && !op->isManager())
        values << QStringLiteral("override");
    else if (op && op->isManager())
        values << QStringLiteral("idle");
    return values;
}

void TerminalOperatorChip::rebuildMenu()
{
    menu_->clear();
    for (const QString &value : menuValues()) {
        QString text;
        if (value == QLatin1String("switch"))
            text = switchText();
        else if (value == QLatin1String("end_override"))
            text = tx(u"إنهاء موافقة المدير", u"End manager approval", u"Yönetici onayını bitir");
        else if (value == QLatin1String("override"))
            text = tx(u"موافقة المدير لعملية واحدة", u"Manager approval for one operation", u"Tek işlem için yönetici onayı");
        else
            text = idleTitle();
        QAction *action = menu_->addAction(text);
        action->setObjectName(QStringLiteral("terminal-chip-") + value);
        action->setData(value);
        // The value is captured by copy, because the loop's reference is gone by the time the
        // action fires.
        connect(action, &QAction::triggered, this, [this, value] { choose(value); });
    }
}

void TerminalOperatorChip::choose(const QString &value)
{
    TerminalOperatorService &service = TerminalOperatorService::instance();
    if (value == QLatin1String("switch"))
        startDetached(service.lock(), this);
    else if (value == QLatin1String("override"))
        terminalOverridePickerRequested().set(true);
    else if (value == QLatin1String("end_override"))
        startDetached(service.endManagerOverride(), this);
    else if (value == QLatin1String("idle"))
        startDetached(openIdleDialog(), this);
}

QWidget *buildIdleLockCard(int currentMinutes)
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("terminal-idle-dialog"));
    auto *col = new QVBoxLayout(card);
    auto *title = new QLabel(idleTitle(), card);
    col->addWidget(title);
    for (int minutes : TerminalOperatorChip::kIdleChoices) {
        // A current value outside the choices, such as 20, leaves every option unmarked.
        const QString mark = minutes == currentMinutes ? QStringLiteral("◉ ") : QStringLiteral("○ ");
        auto *option = new QPushButton(mark + QString::number(minutes) + tx(u" دقيقة", u" min", u" dk"), card);
        option->setObjectName(QStringLiteral("terminal-idle-") + QString::number(minutes));
        option->setProperty("selectedChoice", minutes == currentMinutes);
        option->setFlat(true);
        QObject::connect(option, &QPushButton::clicked, card, [card, minutes] { ModalLayer::close(card, minutes); });
        col->addWidget(option);
    }
    return card;
}

QCoro::Task<void> TerminalOperatorChip::openIdleDialog()
{
    TerminalOperatorService &service = TerminalOperatorService::instance();
    QWidget *card = buildIdleLockCard(service.idleMinutes());
    ModalLayer::Options options;
    options.maxWidth = 320;
    const QVariant chosen = co_await ModalLayer::open(this, card, options);
    // An invalid result means no option was picked, and the stored minutes stay as they were.
    if (chosen.isValid())
        co_await TerminalOperatorService::instance().setIdleMinutes(chosen.toInt());
}

// The listener holds a plain pointer to this object, which is no QObject, so its end has to cut
// the connection explicitly.
OperatorScopedGates::~OperatorScopedGates() { stopOperatorScopedGates(); }

void OperatorScopedGates::startOperatorScopedGates(QWidget *host)
{
    host_ = host;
    // This calls the derived class's override, so a start belongs after the base constructor has
    // finished.
    readRoleGates();
    // Dropping an earlier connection keeps a second start from reading the gates twice for one
    // change.
    stopOperatorScopedGates();
    // With host as the context, Qt ends the connection when that widget is destroyed, even if stop
    // was not called.
    connection_ = QObject::connect(&TerminalOperatorState::active(), &ObservableBase::changed, host, [this] {
        if (!host_)
            return;
        readRoleGates();
        host_->update();
    });
}

void OperatorScopedGates::stopOperatorScopedGates()
{
    if (connection_)
        QObject::disconnect(connection_);
    connection_ = {};
}
