#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class BarcodeWedgeScope;
class InfinitePaginatedListController;
class InfinitePaginatedListView;
class ItemReportMovementController;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The one-item movement lookup: every product with stock movements as a card of its incoming and
// outgoing totals and balance, narrowed by typing, and the movement sheet of one product opened from
// its card or from its scanned code (camera or keyboard wedge).
class ItemMovementReportScreen : public QWidget {
    Q_OBJECT
public:
    // controller: the lookup controller; none takes (and registers) the registry's.
    explicit ItemMovementReportScreen(ItemReportMovementController *controller = nullptr, QWidget *parent = nullptr);

    // What the scan path calls; tests replace them.
    struct Platform {
        std::function<QCoro::Task<QStringList>(QString code)> productIdsForCode;
        std::function<QCoro::Task<std::optional<QString>>(QStringList ids, QString organizationId)> firstStockedProductId;
        std::function<QCoro::Task<void>(QWidget *context, QString organizationId, QString productId, QString productName)> openSheet;
        std::function<QCoro::Task<std::optional<QVariantMap>>(QWidget *context)> cameraScan;
        std::function<QString()> organizationId;
    };
    static Platform &platform();

    QCoro::Task<void> _handleScannedCode(QString code);
    QCoro::Task<void> _onBarcodeScanned();
    QLineEdit *searchField() const { return search_; }
    BarcodeWedgeScope *wedgeScope() const { return scope_; }

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QCoro::Task<void> _resolveAndOpen(QString code);
    QString _orgId() const;
    void build();
    void retranslate();
    void render();
    void renderCards();

    QPointer<ItemReportMovementController> controller_;
    QLineEdit *search_ = nullptr;
    QToolButton *scan_ = nullptr;
    QToolButton *clear_ = nullptr;
    QStackedWidget *body_ = nullptr;
    QLabel *error_ = nullptr;
    QLabel *empty_ = nullptr;
    InfinitePaginatedListView *cards_ = nullptr;
    InfinitePaginatedListController *pages_ = nullptr;
    bool cardsChanged_ = true;
    BarcodeWedgeScope *scope_ = nullptr;
};
