#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;

// A compact drop-down of text values for desktop headers: shows the current value and passes the
// chosen one to its callback.
class DesktopDropdownWrapper : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString value;
        QStringList items;
        std::function<void(const QString &)> onSelected;
        int maxWidth = QWIDGETSIZE_MAX;
    };
    explicit DesktopDropdownWrapper(Args args, QWidget *parent = nullptr);

    QComboBox *comboBox() const { return combo_; }
    QString value() const;
    void setValue(const QString &value);

private:
    Args args_;
    QComboBox *combo_ = nullptr;
};
