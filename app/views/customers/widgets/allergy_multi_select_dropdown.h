#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class CustomContainer;
class FloatingCard;
class QVBoxLayout;

// A select box that opens a floating list of names in which any number can be ticked. It knows
// nothing of what the names stand for: its owner gives the names, the text to show and a callback,
// and turns the chosen names back into ids itself.
class AllergyMultiSelectDropdown : public QWidget {
    Q_OBJECT
public:
    AllergyMultiSelectDropdown(QStringList selected, QStringList options, std::function<void(const QStringList &)> onChanged,
                               std::optional<QString> hint = std::nullopt, QWidget *parent = nullptr);
    ~AllergyMultiSelectDropdown() override;

    void _toggleOverlay();
    void _showOverlay();
    void _removeOverlay();

    // The text shown in the box, for its owner's rebuilds.
    void setHint(std::optional<QString> hint);
    bool isOpen() const { return !panel_.isNull(); }
    const QStringList &selection() const { return _selected; }
    CustomContainer *box() const { return box_; }
    // The open list's rows, in the options' order (empty while closed).
    QList<QWidget *> rows() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refreshBox();
    void rebuildRows();
    void place();
    void toggle(const QString &name);

    QStringList _selected;
    QStringList options_;
    std::function<void(const QStringList &)> onChanged_;
    std::optional<QString> hint_;
    CustomContainer *box_ = nullptr;
    QPointer<QWidget> panel_;
    QVBoxLayout *rows_ = nullptr;
    const void *lastPress_ = nullptr;
    quint64 lastPressTime_ = 0;
};
