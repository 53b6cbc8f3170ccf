#pragma once

// The texts of the interface a screen shows, as the user reads them: those of its labels, buttons,
// tabs, list items, hints in fields and tool tips, and the captions of the application's own painted
// widgets; and, of these, those in Arabic letters, to find what stayed in Arabic after a switch.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

// The texts of the widget itself, not of those under it.
inline QStringList ownTextsShown(QWidget *w)
{
    QStringList out;
    auto add = [&out](const QString &text) {
        if (!text.trimmed().isEmpty())
            out << text;
    };
    if (auto *field = qobject_cast<QLineEdit *>(w)) {
        add(field->placeholderText());
    } else if (auto *bar = qobject_cast<QTabBar *>(w)) {
        for (int i = 0; i < bar->count(); ++i)
            add(bar->tabText(i));
    } else if (auto *box = qobject_cast<QComboBox *>(w)) {
        for (int i = 0; i < box->count(); ++i)
            add(box->itemText(i));
    } else {
        const QMetaObject *meta = w->metaObject();
        for (int i = QWidget::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            const QByteArray name(p.name());
            if (p.typeId() == QMetaType::QString && (name == "text" || name == "title" || name == "label"))
                add(p.read(w).toString());
        }
    }
    add(w->toolTip());
    return out;
}

inline QStringList textsShown(QWidget *root)
{
    QStringList out;
    if (!root)
        return out;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets)
        if (w->isVisibleTo(root) || w == root)
            out << ownTextsShown(w);
    return out;
}

inline bool hasArabicLetters(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF)
            return true;
    return false;
}

inline QStringList arabicTextsShown(QWidget *root)
{
    QStringList out;
    for (const QString &text : textsShown(root))
        if (hasArabicLetters(text))
            out << text;
    return out;
}
