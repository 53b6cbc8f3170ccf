#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The product's further codes as removable chips with an add button; in edit mode shown, but
// neither adding nor removing.
class _AlternativeBarcodesSection : public QWidget {
    Q_OBJECT
public:
    _AlternativeBarcodesSection(std::function<void()> onAdd, std::function<void(const QString &)> onRemove,
                                QWidget *parent = nullptr);
    void setCodes(const QStringList &codes);
    void setInteractive(bool interactive);
    QPushButton *addButton() const { return add_; }
    QStringList shownCodes() const { return codes_; }

    static QString titleText();  // "Add alternative barcode"

    // The scan-or-type sheet: "scan", "type", or none when dismissed.
    static QCoro::Task<std::optional<QString>> promptChoice(QWidget *context);
    // The typing dialog: the trimmed text, or none when cancelled.
    static QCoro::Task<std::optional<QString>> promptType(QWidget *context);

private:
    void rebuild();

    std::function<void()> onAdd_;
    std::function<void(const QString &)> onRemove_;
    QStringList codes_;
    bool interactive_ = true;
    QPushButton *add_ = nullptr;
    QWidget *chips_ = nullptr;
    QLabel *empty_ = nullptr;
};
