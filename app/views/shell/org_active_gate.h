#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
namespace syncdb { class Watch; }

// Shows its page while the selected pharmacy is active, and the suspended notice in its place while
// the pharmacy is marked inactive; it follows the organisation row live.
class OrgActiveGate : public QWidget {
    Q_OBJECT
public:
    explicit OrgActiveGate(QWidget *page, QWidget *parent = nullptr);

    QWidget *page() const { return page_; }
    bool showsPage() const;
    // The decision: the cached flag of the stored role and the watched value (none before the first
    // result, for no row, a NULL column or an error).
    static bool pageAllowed(std::optional<bool> cachedIsActive, std::optional<int> watched);
    // The watch key of an organisation.
    static QString watchKey(const QString &organizationId) { return QStringLiteral("org_active_") + organizationId; }

private:
    void decide();
    void show(bool page);
    void startWatch(const QString &organizationId);

    QPointer<QWidget> page_;
    QWidget *inactive_ = nullptr;
    QStackedLayout *stack_ = nullptr;
    std::optional<bool> cached_;
    std::optional<int> watched_;
    QPointer<syncdb::Watch> watch_;
};

// The full-page notice of a suspended pharmacy, with the switch and sign-out actions.
class _OrgInactiveScreen : public QWidget {
    Q_OBJECT
public:
    explicit _OrgInactiveScreen(QWidget *parent = nullptr);
    QCoro::Task<void> logOut();

protected:
    void changeEvent(QEvent *event) override;

private:
    static bool stillSignedIn();
    void retranslate();
    QLabel *title_ = nullptr;
    QLabel *message_ = nullptr;
    QPushButton *switch_ = nullptr;
    QPushButton *logout_ = nullptr;
};
