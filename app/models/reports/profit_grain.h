#pragma once

// The grain of the profit trend series the profitability screen asks for: one point per calendar day
// for weekly and monthly, one per calendar month for yearly.
enum class ProfitGrain { weekly, monthly, yearly };
