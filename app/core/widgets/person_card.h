#pragma once

#include "core/styles/decoration.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/tinted_label.h"

#include <QColor>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class Completion;
class QBoxLayout;
class QVBoxLayout;

// A person's balance as a coloured pill: "…" while the balance loads, then the amount (no decimals
// when whole, else two) and the currency, red above 0, green below 0, grey at 0. A balance that
// fails to load, or loads nothing, reads 0. What a sign means is the caller's matter.
class PersonBalancePill : public TintedLabel {
    Q_OBJECT
public:
    // A balance that may still be loading. The list keeps one per person and hands it to each card it
    // builds, so that scrolling never loads a balance again. Its value is a double; an invalid or
    // non-numeric value counts as 0.
    using PendingBalance = std::shared_ptr<Completion>;
    static PendingBalance pending(QCoro::Task<std::optional<double>> load);
    static PendingBalance ready(std::optional<double> balance);

    PersonBalancePill(PendingBalance balance, std::optional<QString> currency, QWidget *parent = nullptr);

    static QString amountText(double balance, const QString &currency);
    // The pill's text ("…" while loading), colours and font, which the painted cards share.
    struct Look {
        QString text;
        QColor textColor;
        QColor background;
    };
    static Look lookOf(const PendingBalance &balance, const QString &currency);
    static QFont textFont();
    static constexpr int kPadX = 10;
    static constexpr int kPadY = 5;
    static QColor textColorFor(double balance);
    static QColor backgroundColorFor(double balance);

    bool isPending() const { return pending_; }
    QColor textColor() const { return textColor_; }

private:
    void applyLook(const Look &look);

    PendingBalance balance_;
    QString currency_;
    bool pending_ = true;
    QColor textColor_;
};

// The measures of a person card, in the widget card and in the painted grid of cards alike.
struct PersonCardMetrics {
    static constexpr int kOuterH = 16;   // outer margin at both sides, around the card's box
    static constexpr int kInnerH = 14;   // inner margin at both sides, inside the box
    static constexpr int kSpacing = 12;  // between the initial, the texts and the end group
    static int outerV(bool desktop) { return desktop ? 2 : 6; }
    static int innerV(bool desktop) { return desktop ? 6 : 12; }
    static int initial(bool desktop) { return desktop ? 28 : 40; }
    // The box's look; the list paints it inside the outer margins.
    static BoxDecoration decoration();
    static TextStyle nameStyle();
    static TextStyle captionStyle();
    // The initial's circle: the letter in the brand colour on the colour at 10 %.
    static TextStyle initialStyle();
    static QColor initialBackground();
};

// A person of a customer, supplier or employee list: the initial in a circle, the name with the
// nickname in brackets, the phone and e-mail, and at the end a custom trailing group, else the
// balance pill, else a chevron. The whole card is one tap target.
class PersonCard : public AppTappable {
    Q_OBJECT
public:
    struct Args {
        QString name;
        std::optional<QString> phone;
        std::optional<QString> secondPhone;
        std::optional<QString> nickname;
        std::optional<QString> email;
        std::optional<PersonBalancePill::PendingBalance> balance;
        std::optional<QString> currency;
        std::function<void()> onTap;
        // Replaces the pill or the chevron at the end; the card takes the widgets over.
        std::optional<QList<QWidget *>> trailing;
    };
    explicit PersonCard(Args args, QWidget *parent = nullptr);

    static QString initialOf(const QString &name);
    // The first phone when it is non-empty, else the second, else none.
    static std::optional<QString> shownPhone(const std::optional<QString> &phone, const std::optional<QString> &secondPhone);
    bool isDesktopLayout() const { return desktop_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void applyLayout(bool desktop);

    QBoxLayout *outer_ = nullptr;
    QLabel *initial_ = nullptr;
    QWidget *desktopContact_ = nullptr;
    QWidget *narrowContact_ = nullptr;
    bool desktop_ = false;
    bool laidOut_ = false;
};

// The details of one person: a header with the initial, the name and a close control, one line
// per detail map ("icon": an icon name or icon, "label", "value"; a line whose value is empty takes
// no space), then, when there are actions, a divider and the action controls.
class PersonDetailsBottomSheet : public QWidget {
    Q_OBJECT
public:
    // Builds the action controls inside the panel (which ModalLayer::close closes).
    using Actions = std::function<QList<QWidget *>(QWidget *panel)>;

    PersonDetailsBottomSheet(QString name, QList<QVariantMap> details, Actions actions, bool inSheet, QWidget *parent = nullptr);

    // Opens the details over context's window: a dialog of at most 600 × 700 on desktop windows,
    // a draggable bottom sheet elsewhere. Returns at once.
    static void show(Actions actions, QWidget *context, QList<QVariantMap> details, QString name);

    // The text of a detail map's value: absent or null counts as empty.
    static QString valueText(const QVariant &value);

private:
    QWidget *body_ = nullptr;
};
