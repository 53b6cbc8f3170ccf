#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
#include "controllers/students/student_catalog_controller.h"
class StudentCatalogModel;

// The line with the number of products on this device, a spinner and the growing count while sync
// downloads.
class _CatalogSizeLine : public QWidget {
    Q_OBJECT
public:
    explicit _CatalogSizeLine(QWidget *parent = nullptr);
    void refresh();
    QString text() const;

private:
    void hookSyncStatus();
    QWidget *spinner_ = nullptr;
    QLabel *label_ = nullptr;
    QPointer<QObject> hooked_;
};

// The read-only catalogue of an approved student: search, scan, the size line and the endless list.
class StudentCatalogScreen : public QWidget {
    Q_OBJECT
public:
    explicit StudentCatalogScreen(QWidget *parent = nullptr);
    ~StudentCatalogScreen() override;

    // The camera scanner page and its result (tests give their own).
    static std::function<QCoro::Task<std::optional<QVariantMap>>(QWidget *context)> &openScanner();
    static constexpr int kLoadAheadPx = 320;

    StudentCatalogController *controller() const { return controller_; }
    QListView *list() const { return list_; }
    QLineEdit *search() const { return search_; }

    void _onScroll();
    void _openProduct(const QVariantMap &row);
    QCoro::Task<void> _scan();

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();
    void retranslate();

    QPointer<StudentCatalogController> controller_;
    QLineEdit *search_ = nullptr;
    QToolButton *clear_ = nullptr;
    QToolButton *scanButton_ = nullptr;
    _CatalogSizeLine *sizeLine_ = nullptr;
    QStackedWidget *content_ = nullptr;
    QWidget *loading_ = nullptr;
    QWidget *empty_ = nullptr;
    QLabel *emptyTitle_ = nullptr;
    QLabel *emptyBody_ = nullptr;
    QLabel *emptyCount_ = nullptr;
    QListView *list_ = nullptr;
    StudentCatalogModel *model_ = nullptr;
    QWidget *loadingRowWidget_ = nullptr;
};
