#include "core/localization/retranslate_in_place.h"

#include "core/localization/text_catalogue.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

#include <functional>

namespace {

// Sets the text through the setter when it turns; returns whether it did. The holder keeps, under the
// slot's name, the text the slot showed when it was first turned and that text's language: while the
// slot still shows what the last turn set, the next turn starts again from that first text, so that
// one text of a language that stands for two (Turkish "Son Kullanma Tarihi" for "Expiry Date" and
// "Expiration Date") turns back into the one the screen was built with.
bool turn(QObject *holder, const QByteArray &slot, const QString &text, AppLanguage from, AppLanguage to,
          const std::function<void(const QString &)> &set)
{
    const QByteArray memoryName = QByteArrayLiteral("kaveloTextOrigin:") + slot;
    const QStringList memory = holder ? holder->property(memoryName.constData()).toStringList() : QStringList();
    QString origin = text;
    AppLanguage originLanguage = from;
    if (memory.size() == 3 && memory.at(2) == text) {
        origin = memory.at(0);
        originLanguage = AppLanguage(memory.at(1).toInt());
    }
    std::optional<QString> turned = originLanguage == to ? std::optional<QString>(origin)
                                                         : TextCatalogue::translate(origin, originLanguage, to);
    if (!turned && origin != text)
        turned = TextCatalogue::translate(text, from, to);
    if (!turned || *turned == text)
        return false;
    set(*turned);
    if (holder)
        holder->setProperty(memoryName.constData(), QStringList{origin, QString::number(int(originLanguage)), *turned});
    return true;
}

// The properties that carry a text of the interface, never one typed by the user.
bool interfaceTextProperty(const QWidget *widget, const char *name)
{
    const QByteArray property(name);
    static const QList<QByteArray> names{"text", "title", "label", "message", "subtitle", "hint", "placeholderText",
                                         "prefix", "suffix", "specialValueText"};
    if (!names.contains(property))
        return false;
    // The text of a field, or of the field inside a number box or a list, is what the user typed.
    if (property == "text"
        && (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
            || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QTextEdit *>(widget)
            || qobject_cast<const QPlainTextEdit *>(widget)))
        return false;
    return true;
}

void turnProperties(QWidget *widget, AppLanguage from, AppLanguage to)
{
    const QMetaObject *meta = widget->metaObject();
    for (int i = QWidget::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.typeId() != QMetaType::QString || !property.isReadable() || !property.isWritable()
            || !interfaceTextProperty(widget, property.name()))
            continue;
        const QString text = property.read(widget).toString();
        turn(widget, property.name(), text, from, to, [&](const QString &turned) { property.write(widget, turned); });
    }
}

void turnWidget(QWidget *widget, AppLanguage from, AppLanguage to)
{
    turnProperties(widget, from, to);
    turn(widget, "toolTip", widget->toolTip(), from, to, [widget](const QString &t) { widget->setToolTip(t); });
    turn(widget, "windowTitle", widget->windowTitle(), from, to, [widget](const QString &t) { widget->setWindowTitle(t); });
    turn(widget, "accessibleName", widget->accessibleName(), from, to, [widget](const QString &t) { widget->setAccessibleName(t); });

    if (auto *bar = qobject_cast<QTabBar *>(widget)) {
        for (int i = 0; i < bar->count(); ++i) {
            turn(bar, "tabText" + QByteArray::number(i), bar->tabText(i), from, to, [bar, i](const QString &t) { bar->setTabText(i, t); });
            turn(bar, "tabToolTip" + QByteArray::number(i), bar->tabToolTip(i), from, to, [bar, i](const QString &t) { bar->setTabToolTip(i, t); });
        }
    }
    if (auto *box = qobject_cast<QComboBox *>(widget)) {
        // In a list the user may type into, the chosen item's text is the field's text.
        for (int i = 0; i < box->count(); ++i)
            if (!box->isEditable() || i != box->currentIndex())
                turn(box, "itemText" + QByteArray::number(i), box->itemText(i), from, to, [box, i](const QString &t) { box->setItemText(i, t); });
    }
    if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
        if (auto *model = qobject_cast<QStandardItemModel *>(view->model())) {
            for (int c = 0; c < model->columnCount(); ++c)
                if (QStandardItem *head = model->horizontalHeaderItem(c))
                    turn(nullptr, {}, head->text(), from, to, [head](const QString &t) { head->setText(t); });
            for (int r = 0; r < model->rowCount(); ++r)
                if (QStandardItem *head = model->verticalHeaderItem(r))
                    turn(nullptr, {}, head->text(), from, to, [head](const QString &t) { head->setText(t); });
        }
    }
    for (QAction *action : widget->actions()) {
        turn(action, "text", action->text(), from, to, [action](const QString &t) { action->setText(t); });
        turn(action, "toolTip", action->toolTip(), from, to, [action](const QString &t) { action->setToolTip(t); });
    }
}

} // namespace

namespace {

constexpr char kShowsData[] = "kaveloShowsData";

bool showsData(const QWidget *widget) { return widget->property(kShowsData).toBool(); }

// The widget and all under it, leaving out what shows data and all under that.
QList<QPointer<QWidget>> interfaceWidgets(QWidget *root)
{
    QList<QPointer<QWidget>> list;
    if (showsData(root))
        return list;
    list << root;
    for (qsizetype at = 0; at < list.size(); ++at)
        for (QObject *child : list.at(at)->children())
            if (auto *widget = qobject_cast<QWidget *>(child); widget && !showsData(widget))
                list << widget;
    return list;
}

} // namespace

void markShowsData(QWidget *widget)
{
    if (widget)
        widget->setProperty(kShowsData, true);
}

void markArabicInEveryLanguage(QWidget *widget)
{
    markShowsData(widget);
}

bool leftByRetranslation(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (showsData(w))
            return true;
    return false;
}

void retranslateInPlace(QWidget *root, AppLanguage from, AppLanguage to)
{
    if (!root || from == to)
        return;
    // The list is taken first: a text set may add or remove widgets under the root.
    for (const QPointer<QWidget> &widget : interfaceWidgets(root))
        if (widget)
            turnWidget(widget, from, to);
}
