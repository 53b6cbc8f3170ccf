#pragma once

// Registered beside the order requests service; it holds nothing.
class OrdersRepository {
};
