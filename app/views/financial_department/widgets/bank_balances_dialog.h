#pragma once

// The bank balances belong to the payment views; older includes reach them here.
#include "views/payment/widgets/bank_balances_dialog.h"
