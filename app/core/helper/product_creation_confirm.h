#pragma once

#include <QCoro/QCoroTask>

class QWidget;

// The warning asked before a new catalogue product is created: true only when the user chose Create.
QCoro::Task<bool> confirmCreateNewProduct(QWidget *context);
