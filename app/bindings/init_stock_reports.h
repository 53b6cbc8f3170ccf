#pragma once

class Registry;

// The stock report controllers (current items, item movements and their lookup, reorder points,
// expired and slow-moving items, stocktakings): re-created in each database phase and dropped at
// sign-out and at a pharmacy switch.
void registerStockReportControllers(Registry &registry);
