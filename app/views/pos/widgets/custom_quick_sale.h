#pragma once

#include "services/quick_sale/quick_sale_pages.h"

#include <QAbstractListModel>
#include <QColor>
#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

class QGridLayout;
class QLineEdit;
class QListView;
class QStackedWidget;
class QVBoxLayout;

// The candidate names of the add dialog, filtered by a lower-cased search without a widget per row.
class QuickSaleNamesModel : public QAbstractListModel {
    Q_OBJECT
public:
    QuickSaleNamesModel(QStringList names, QSet<QString> onPage, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Trimmed and lower-cased; empty shows every name.
    void setFilter(const QString &text);
    QString nameAt(int row) const;

private:
    QStringList names_;
    QStringList lower_;
    QSet<QString> onPage_;
    std::vector<int> shown_;
};

// "Quick Sale": ten pages of up to fifteen product names, shared by the pharmacy's cashiers. A tap
// closes the dialog holding the panel and hands the name on; changed pages are saved on close.
class CustomQuickSale : public QWidget {
    Q_OBJECT
public:
    using OnSelected = std::function<void(const QString &name)>;
    CustomQuickSale(QColor panelColour, OnSelected onSelected, QWidget *parent = nullptr);
    ~CustomQuickSale() override;

    // Opens the panel in the shared alert dialog.
    static void open(QWidget *context, QColor panelColour, OnSelected onSelected);
    // The candidates: the catalogue's names in order, without empty names and repeats.
    static QStringList candidateNames();
    static QString _orgId();

    int selectedPage() const { return selectedPage_; }
    const QuickSalePages::Pages &pages() const { return pages_; }
    bool isLoading() const { return loading_; }
    void selectPage(int page);
    void _addProduct(const QString &name);
    QCoro::Task<void> _showAddProductDialog();
    QCoro::Task<void> _confirmDelete(QString name);
    // Opens the add dialog without waiting (for tests and the add tile).
    QWidget *_buildAddDialog();

private:
    QCoro::Task<void> _loadInitialData();
    void _saveToDb();
    void render();
    int columns() const;

    QColor colour_;
    OnSelected onSelected_;
    QString orgId_;
    int selectedPage_ = 1;
    QuickSalePages::Pages pages_;
    QSet<int> changed_;
    bool loading_ = true;
    QStackedWidget *stack_;
    QWidget *chips_;
    QWidget *grid_;
    QGridLayout *gridLayout_;
};
