#pragma once

#include "core/utils/coalesced_call.h"
#include "models/order_request/order_request_model.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class InfinitePaginatedListController;
class InfinitePaginatedListView;
class OrderRequestsController;
class QLabel;
class QStackedLayout;

// The pharmacy's purchase order requests (and the purchase invoices the workspace saved): a paged
// list of cards over the controller's live list, with the add, edit and delete actions.
class OrdersRequestsScreen : public QWidget {
    Q_OBJECT
public:
    explicit OrdersRequestsScreen(OrderRequestsController *controller, QWidget *parent = nullptr);

    InfinitePaginatedListView *pagedList() const { return list_; }
    const QList<OrderRequestModel> &handedList() const { return handed_; }

    QCoro::Task<void> _showAddOrderRequestDialog();
    QCoro::Task<void> _showEditOrderRequestDialog(OrderRequestModel request);
    QCoro::Task<void> _deleteRequest(OrderRequestModel request);
    // Pushes the lines screen of a request.
    static std::function<void(const OrderRequestModel &)> &openLines();

protected:
    // A new language builds the page again and starts the list over.
    void changeEvent(QEvent *event) override;

private:
    void _buildFrame();
    void _scheduleRender();
    void _render();
    QWidget *_buildCard(const OrderRequestModel &request);
    // Whether the cards already built still show the list's rows.
    bool _builtCardsCurrent(const QList<OrderRequestModel> &current) const;

    QPointer<OrderRequestsController> controller_;
    InfinitePaginatedListController *pager_ = nullptr;
    InfinitePaginatedListView *list_ = nullptr;
    QList<OrderRequestModel> handed_;
    QStackedLayout *stack_ = nullptr;
    QWidget *frame_ = nullptr;
    QWidget *skeleton_ = nullptr;
    QLabel *error_ = nullptr;
    QWidget *empty_ = nullptr;
    CoalescedCall renderLater_{this, [this] { _render(); }};
    bool resetPending_ = false;
};
