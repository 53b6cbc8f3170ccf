#pragma once

#include "models/ads/ads_home_models.h"

#include <QColor>
#include <QCoroTask>
#include <QIcon>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

// One round button of a contact row: the WhatsApp picture or an icon, on its ground.
struct _ContactAction {
    QString icon;
    QPixmap picture;
    QColor color;
    QColor backgroundColor;
    std::function<void()> onTap;
};

// One row of the contact card.
struct _DoctorContactEntry {
    QString label;
    QString value;
    QString icon;
    QColor accentColor;
    QColor tintColor;
    QList<_ContactAction> actions;
};

// The featured doctors of the home feed: the heading "Top Doctors" and a strip of doctor cards that
// scrolls sideways; a card opens the doctor's detail with its contact buttons. The measures follow
// the section's own width. Nothing at all for an empty list.
class AdsDoctorSection : public QWidget {
    Q_OBJECT
public:
    explicit AdsDoctorSection(QList<AdsDoctorModel> doctors, QWidget *parent = nullptr);
    int cardCount() const { return int(doctors_.size()); }

    enum class WidthClass { Wide, Medium, Narrow };
    struct Measures {
        double cardWidth, cardHeight, gap, headingGap, sideMargin, verticalMargin;
    };
    static WidthClass widthClassOf(double sectionWidth);
    // windowWidth and windowHeight choose whether the second addend of the height is scaled.
    static Measures measuresFor(double sectionWidth, double windowWidth, double windowHeight);
    Measures measures() const { return measures_; }

    static QList<_DoctorContactEntry> contactEntries(const AdsDoctorModel &doctor);
    static QString _normalizePhone(const QString &number);
    // The links of the contact buttons; none where there is nothing to open.
    static QUrl phoneUrl(const QString &number);
    static QUrl smsUrl(const QString &number);
    static QUrl emailUrl(const QString &address);
    static std::optional<QUrl> whatsAppUrl(const QString &number);

    // Opens the detail: a dialog from 1200, a draggable sheet below.
    static QCoro::Task<void> _showDoctorSheet(QWidget *context, AdsDoctorModel doctor);
    static QWidget *_buildDoctorImageContent(const QString &reference, QWidget *parent, int placeholderIconSize = 46);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void relayout();
    QWidget *buildCard(const AdsDoctorModel &doctor);
    void buildInView();
    QRect cardRect(int index) const;
    QList<AdsDoctorModel> doctors_;
    QWidget *frame_ = nullptr;
    QScrollArea *strip_ = nullptr;
    QWidget *row_ = nullptr;
    QList<QWidget *> cards_; // none until near the view
    Measures measures_{};
};
