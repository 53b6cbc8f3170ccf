#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

// A person of a party list (supplier, customer): the initial of the name, the name with the nickname,
// one phone, the e-mail and a balance pill with the currency symbol. Tapping it runs the action.
class PersonCard : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString name;
        std::optional<QString> phone1;
        std::optional<QString> phone2;
        std::optional<QString> nickname;
        std::optional<QString> email;
        double balance = 0;
        QString currencySymbol;
        std::function<void()> onTap;
    };
    explicit PersonCard(Args args, QWidget *parent = nullptr);

    // The texts shown, for the list and its tests.
    static QString initialOf(const QString &name);
    static QString balanceText(double balance, const QString &symbol);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> onTap_;
};

// The facts of one person: a title with the initial, one line per row (maps of "icon", "label" and
// "value"; a missing value shows as ""), then a divider and the action controls. A dialog of at most
// 600 × 700 on desktop windows, a scrollable bottom sheet otherwise.
class PersonDetailsBottomSheet {
public:
    PersonDetailsBottomSheet() = delete;
    // Builds the action controls inside the panel (which ModalLayer::close closes).
    using Actions = std::function<QList<QWidget *>(QWidget *panel)>;
    static QCoro::Task<void> show(Actions actions, QWidget *context, QList<QVariantMap> rows, QString titleName);
};
