#include "views/customers/screens/add_customer_screen.h"

AddCustomerScreen::AddCustomerScreen(QWidget *parent) : QWidget(parent) {}

QCoro::Task<std::optional<NewCustomerResult>> AddCustomerScreen::open(QWidget *)
{
    // The customer form itself comes with the customers page.
    co_return std::nullopt;
}
