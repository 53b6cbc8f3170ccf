#pragma once

#include "core/widgets/labeled_text_field.h"

#include <QPointer>
#include <QRect>

class DropdownOverlay;

// A labelled date field whose calendar icon opens a panel beside it on desktop windows.
class OverlayTextField : public QWidget {
    Q_OBJECT
public:
    using PanelBuilder = std::function<QWidget *(std::function<void()> close, std::function<void(const QString &)> select)>;
    OverlayTextField(QString label, QString hint, PanelBuilder builder, int panelWidth = 340, int panelHeight = 420,
                     QColor color = {}, QWidget *parent = nullptr);
    ~OverlayTextField() override;

    LabeledTextField *labeled() const { return field_; }
    MyTextField *field() const { return field_->field(); }
    void toggle();
    void removePanel();
    bool isOpen() const { return overlay_ != nullptr; }
    QWidget *panel() const;
    QSize effectivePanelSize() const;
    // Where the panel goes: below when it fits there (or that side is the larger), else above, kept
    // 8 inside the screen's sides.
    static QRect panelGeometry(const QRect &field, const QSize &screen, const QSize &panel, int topInset = 0, int bottomInset = 0);

private:
    void showPanel();

    PanelBuilder builder_;
    int panelWidth_, panelHeight_;
    LabeledTextField *field_ = nullptr;
    QPointer<DropdownOverlay> overlay_;
};
