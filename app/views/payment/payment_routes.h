#pragma once

// Installs the payment screen's route in the route table.
void registerPaymentRoutes();
