#pragma once

#include "views/categories/widgets/pending_review_sheet.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class CustomLoadingWidget;
class QLabel;

// The display pieces of the add and edit product dialog: title row, action bar, section headers,
// row gap, packaging summary, pending-edit banner and the read-only notice of edit mode.

namespace ProductDialogColors {
inline QColor amber() { return QColor::fromRgba(0xFFF4A261); }
inline QColor green() { return QColor::fromRgba(0xFF6FD195); }
inline QColor red() { return QColor::fromRgba(0xFFF75555); }
inline QColor blue() { return QColor::fromRgba(0xFF0277BF); }
} // namespace ProductDialogColors

// A box filled and bordered with one colour at two opacities, rounded.
void styleTintedBox(QWidget *box, QColor color, double fillAlpha, double borderAlpha, int radius = 12);

// An information icon followed by a text, both in one colour.
class DialogHintLine : public QWidget {
    Q_OBJECT
public:
    DialogHintLine(const QString &text, QColor color, QWidget *parent = nullptr);
    QString text() const;
    QColor color() const { return color_; }
    void set(const QString &text, QColor color);

private:
    QLabel *icon_;
    QLabel *text_;
    QColor color_;
};

class _DialogHeader : public QWidget {
    Q_OBJECT
public:
    _DialogHeader(const QString &title, std::function<void()> onClose, QWidget *parent = nullptr);
};

class _DialogButton : public QPushButton {
    Q_OBJECT
public:
    _DialogButton(const QString &label, QColor background, QColor foreground, std::function<void()> action,
                  bool busy = false, QWidget *parent = nullptr);
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    CustomLoadingWidget *spinner() const { return spinner_; }

private:
    QString label_;
    std::function<void()> action_;
    CustomLoadingWidget *spinner_ = nullptr;
    bool busy_ = false;
};

class _DialogActions : public QWidget {
    Q_OBJECT
public:
    _DialogActions(const QString &cancelLabel, const QString &saveLabel, std::function<void()> onCancel,
                   std::function<void()> onSave, bool busy = false, QWidget *parent = nullptr);
    // While busy neither button acts and the save button shows its spinner.
    void setBusy(bool busy);
    _DialogButton *cancelButton() const { return cancel_; }
    _DialogButton *saveButton() const { return save_; }

private:
    _DialogButton *cancel_;
    _DialogButton *save_;
    std::function<void()> onCancel_;
    std::function<void()> onSave_;
};

class _SectionHeader : public QWidget {
    Q_OBJECT
public:
    _SectionHeader(const QString &title, const QString &badge, bool locked, QWidget *parent = nullptr);
};

class _DialogGap : public QWidget {
    Q_OBJECT
public:
    explicit _DialogGap(QWidget *parent = nullptr);
};

// The line under the strip and pill counts.
class _PackagingSummary : public QWidget {
    Q_OBJECT
public:
    struct Hint {
        QString text;
        QColor color;
    };
    // The hint of two texts, or none (both counts below 1).
    static std::optional<Hint> hintFor(const QString &stripsText, const QString &pillsText);

    explicit _PackagingSummary(QWidget *parent = nullptr);
    void update(const QString &stripsText, const QString &pillsText);
    DialogHintLine *line() const { return line_; }

private:
    DialogHintLine *line_;
};

class _PendingEditBanner : public QWidget {
    Q_OBJECT
public:
    explicit _PendingEditBanner(const PendingProductEdit &pendingEdit, QWidget *parent = nullptr);
};

class _SharedCatalogReadOnlyNotice : public QWidget {
    Q_OBJECT
public:
    explicit _SharedCatalogReadOnlyNotice(QWidget *parent = nullptr);
    // Opens the support chat link; any failure shows "Could not open the link".
    QCoro::Task<void> _openWhatsApp();
};

// The integer value of a trimmed text, 0 when it is not an integer.
int productDialogCount(const QString &text);
