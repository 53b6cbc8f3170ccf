#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QPushButton;

// The actions under the invoice panel: Cancel (when shown) and Save side by side at equal width, with
// the panel's spacing between them. While a save is under way Save shows "⏳" and takes no click.
class PosInvoiceActions : public QWidget {
    Q_OBJECT
public:
    PosInvoiceActions(int spacing, std::function<void()> onSave, QWidget *parent);
    void setSaving(bool saving);
    void render(bool saving, bool showCancel, const QColor &saveColor, const QColor &saveTextColor);

private:
    QPushButton *cancel_;
    QPushButton *save_;
};
