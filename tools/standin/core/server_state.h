// Internal state shared by the REST side and the sync side of the stand-in.
#pragma once

#include "backend.h"
#include "server.h"
#include "store.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <thread>

class QDate;
class QDateTime;

namespace standin {

struct Server::State {
  Options options;
  std::unique_ptr<Store> store;
  std::unique_ptr<Backend> backend;
  httplib::Server rest;
  httplib::Server sync;
  std::unique_ptr<httplib::SSLServer> syncTls; // only with a certificate
  std::thread restThread;
  std::thread syncThread;
  std::thread syncTlsThread;
  int syncTlsPort = 0;
  int restPort = 0;
  int syncPort = 0;
  bool started = false;
  std::string signingKey;

  // Test control and short-lived server memory.
  mutable std::mutex controlMutex;
  std::map<std::string, std::deque<ScriptedAnswer>> scripts; // "METHOD path"
  std::map<std::string, int> requestCounts;                   // "METHOD path"
  std::deque<LoggedRequest> requestLog;                       // the last 20,000 requests
  long long requestSerial = 0;                                // of the newest entry of requestLog
  bool keepUploadedRows = false;
  std::vector<UploadedRow> uploadedRows;
  std::map<std::string, std::string> lastBodies;              // "METHOD path": kept by the handlers that note them
  int dropAfterLines = -1;
  bool corruptChecksum = false;
  long long streamDropSerial = 0; // raised to end the open streams
  int stallAfterLines = -1;
  int stallMs = 0;
  bool repeatCheckpoint = false;
  int syncTokenLifetime = 3600;
  std::string announcedSyncUrl;
  std::map<std::string, std::string> lastCodes; // e-mail in lower case -> code
  std::map<std::string, int> pinFailures;       // employee id -> wrong PINs in a row
  std::map<std::string, long long> pinLockedUntil;
  // Assistant requests of the last minute, per user.
  std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> aiChatRequests;
  int aiChatPerMinute = 10;

  // Wake-up of open streams.
  std::mutex changeMutex;
  std::condition_variable changeCv;
  long long changeSerial = 0;
  std::atomic<bool> stopping{false};

  void changed()
  {
    {
      std::lock_guard lock(changeMutex);
      ++changeSerial;
    }
    changeCv.notify_all();
  }
};

// Shared helpers of both sides.
long long nowSeconds();
std::string isoUtc(long long epochSeconds);
void sendJson(httplib::Response &res, int status, const Json &body);
Json messageBody(const std::string &message);
// The English message in the request's language (Arabic and Turkish from a table; others unchanged).
std::string localizedMessage(const std::string &english, const std::string &language);
// Notes the language of the request being handled on this thread; its answers follow it.
void noteRequestLanguage(const httplib::Request &req);
// Adds a pharmacy the request being handled on this thread names in its body to its entry of the log.
void noteRequestPharmacy(Server::State &state, const std::string &organizationId);
// "ar", "en" or "tr": the noted language of the request being handled.
std::string answerLanguageCode();
// The answer with its "message" and "errors" texts in the noted language.
Json localizedAnswer(const Json &body);
// The body of a JSON request as an object; answers 400 itself and returns nullopt otherwise.
std::optional<Json> jsonBody(const httplib::Request &req, httplib::Response &res);
// The user of the "Authorization: Bearer" API token; answers 401 itself and returns nullopt.
std::optional<std::string> authenticate(Server::State &state, const httplib::Request &req, httplib::Response &res);

// Sync tokens: signed with the server's key, for one user and one pharmacy, with an expiry.
std::string issueSyncToken(Server::State &state, const StreamIdentity &who, long long expiresAt);
// The identity and expiry of a valid token, or nullopt (bad signature, malformed, expired).
std::optional<std::pair<StreamIdentity, long long>> verifySyncToken(Server::State &state, const std::string &token);

void installRestRoutes(Server::State &state);
// A picture of the seed's "media" folder; empty without a seed file.
std::string mediaFile(const std::string &seedFile, const std::string &name);
// The manual invoices and seal images of each pharmacy (manual_invoices_api.cpp), manager only.
void installManualInvoiceRoutes(Server::State &state);
// Seeds a pharmacy's manual invoices and seal images from the seed section "manual_invoices_demo".
void seedManualInvoices(Server::State &state, const Json &section);
// The demo section of that seed for a pharmacy and its manager's name.
Json manualInvoicesDemoSection(const std::string &organizationId);
// The assistant's answers (ai_chat_api.cpp).
void installAiChatRoutes(Server::State &state);
// Approving a stocktaking and withdrawing the approval (stocktaking_api.cpp).
void installStocktakingRoutes(Server::State &state);
// The staff notices of a manager: targets, history and sending (staff_notices_api.cpp).
void installStaffNoticeRoutes(Server::State &state);
// The demo notification feeds and staff notices from the seed section "notifications_demo"
// (seed_notifications.cpp), dated from the day the seed is applied.
void addDemoNotifications(Server::State &state, const Json &section);
// Student mode: join-code preview, registration, card resubmission and the card files (students_api.cpp).
void installStudentRoutes(Server::State &state);
// Whether an upload may write this `students` row: a PATCH of the decision only, by the manager or a
// holder of the "students" right; then the server stamps the reviewer and tells the student.
bool studentDecisionAllowed(Server::State &state, const std::string &userId, const std::string &organizationId,
                            const std::string &verb, const Json &existing, const Json &data);
void recordStudentDecision(Server::State &state, const std::string &userId, const std::string &studentId);
// The demo students of Kavelo Chain North and of the demo pharmacy (seed_students.cpp).
void addDemoStudents(Server::State &state, const Json &seed);
void installSyncRoutes(Server::State &state, httplib::Server &server);
// The home feed and the questionnaire votes of each pharmacy (seed_home_feed.cpp).
void installHomeFeedRoutes(Server::State &state);
// Notes the day the feed's dates count from.
void seedHomeFeed(Server::State &state, const QDate &day);
// Applies the seed to an empty store (inside one transaction).
void applySeed(Server::State &state, const Json &seed);
Json buildDemoSeed(int products, const std::string &demoPassword);
// The purchasing side of the demo pharmacy from its seed section "purchasing_demo".
Json purchasingDemoTables(const Json &section);
// The cost history of a few demo products, from the same section.
Json costHistoryTables(const Json &section);
// The cost history's products cost what its receipts cost: their records and their opening stock
// are brought to that cost once the catalogue is written.
void alignCostHistoryProducts(Server::State &state, const Json &section);
// The purchase history of the demo pharmacy (seed_purchase_history.cpp), dated back from today.
Json purchaseHistoryDemoTables(const Json &section, const Json &catalogue, const QDateTime &now);
// After an upload changed the cost of a stock movement: stamps cost_restated_at and
// cost_restated_from on it and re-derives avg_cost_price of its product.
void restateMovementCost(Backend &backend, Store &store, const std::string &movementId, const Json &previousCost,
                         const std::string &now);
// The demo pharmacy's bank accounts, counts, payments and money ledger (seed_money.cpp).
void addDemoMoney(Json &tables, const std::string &org, const std::string &manager);
// The financial department's money records: fixed assets, the cashier's advances and limit, the terminal's
// opening credit, bank counts (seed_finance.cpp); into the history tables, the seed's own tables read.
void addDemoFinance(Json &tables, const Json &seedTables, const std::string &org, const std::string &manager);
// Two expenses of the demo pharmacy due next month from the given day (owed, not yet paid).
Json owedDemoExpenses(const std::string &org, const std::string &manager, const QDateTime &now);
// The demo stocktakings from the seed section "stocktaking_demo", over the seeded catalogue and
// stock (seed_stocktaking.cpp).
void addDemoStocktakings(Server::State &state, const Json &section);
// The stock reports' demo (seed_stock_reports.cpp) from the same section: idle products dated back
// from now, a storage transfer out and back, an imported opening stock and a purchase with free units.
void addDemoStockReports(Server::State &state, const Json &section, const QDateTime &now);
// The item movement sheet's demo (seed_item_movement.cpp): the cost history's first product sold
// today and yesterday.
void addDemoItemMovementSales(Server::State &state, const Json &section, const QDateTime &now);
// The demo pharmacy's past sales and returns up to today, over the products of its seed section
// "catalogue" (seed_sales.cpp).
void addDemoSales(Json &tables, const Json &catalogue, const QDateTime &now);
// The customer's ledger rows of a cash sale paid in full, as the point of sale writes them: the
// invoice ("فاتورة بيع <order id>") and its payment ("دفع فاتورة <order id>"), by the employee, and
// the cash it brought into the cash box (a "sale" money-ledger row); each with the table it belongs to.
std::vector<std::pair<std::string, Json>> cashSaleLedgerRows(const std::string &org, const std::string &customer,
                                                             const std::string &employee, const std::string &orderId, double total,
                                                             const std::string &at);
void addCashSaleLedger(Json &tables, const std::string &org, const std::string &customer, const std::string &employee,
                       const std::string &orderId, double total, const std::string &at);
// The unit costs stamped on the demo sale lines, two products sold without one, and a supplier
// payment with a discount (seed_profit.cpp); after addDemoSales.
void addProfitDemo(Json &tables, const std::string &org, const QDate &today);
// The document behind a party's invoice on account (seed_employee_reports.cpp): a sale of one box of
// the product to the party row's customer, or a purchase of ten boxes from its supplier, for the
// row's amount less its discount, with its line and its stock movement; the tables it writes exist.
void addOnAccountDocument(Json &tables, const std::string &org, const std::string &employee, const std::string &key, int product,
                          const std::string &invoiceNumber, const Json &party, bool purchase);
// The products the profit demo adds to the catalogue (sold without a stamped cost).
constexpr int kProfitDemoProducts = 2;
// The demo pharmacy's customers with their allergies and ledger (seed_customers.cpp); after addDemoMoney.
void addDemoCustomers(Json &tables, const std::string &org, const std::string &manager, const std::string &cashier);
// The demo pharmacy's and the demo chain's staff with permissions, opening credits and a week of
// shifts (seed_employees.cpp); after the seed's own users and employees.
void addDemoEmployees(Json &tables, const std::string &org, const std::string &manager);
// The demo pharmacy's supplier sell-through story over the first demo supplier: deliveries, sales (one
// under the cashier's user id), a return to the supplier, a cancelled purchase and a stocktaking
// (seed_supplier_reports.cpp); after the catalogue and the seed's own employees.
void addDemoSupplierReports(Json &tables, const std::string &org, int products, const std::string &cashierUser,
                            const std::string &storage);
// The demo pharmacy's cheques, supplier bank transfers and two refunds with their party and ledger
// rows (seed_payments.cpp), added when the seed's history is applied.
void addDemoPayments(Json &tables, const std::string &org, const std::string &managerUser);
// What the account statements show beyond purchases and sales (seed_statements.cpp): notes, payments
// on account, shared invoice numbers, a rejected and a return request, rows the cashier recorded.
void addStatementDemoSuppliers(Json &purchasingTables, const Json &purchasingSection);
void addStatementDemoCustomers(Json &historyTables, const std::string &org);
// A customer's card payment on the statement (seed_party_statements.cpp).
void addStatementCardPayment(Json &historyTables, const std::string &org);
// Debtors in each bucket of the receivables ageing, counted back from the seeding day, and a walk-in balance.
void addCustomerReportsDemo(Json &historyTables, const std::string &org, const std::string &manager, const QDate &today);
// One demo expense whose receipt is a file on the server, with its ledger row (seed_expense_reports.cpp).
void addExpenseReportDemo(Json &historyTables, const std::string &org, const std::string &manager, const QDate &today);
// The cashier's salary and last payment and two recent months of ledger rows the cashier recorded
// (seed_employee_reports.cpp), added when the seed's history is applied.
void addDemoEmployeeReports(Json &historyTables, const Json &seedTables, const std::string &org, const QDateTime &now);
// The counter staff's customer and supplier ledger rows of the two months before the day, each pair
// settling itself ("customer_transactions" and "supplier_transactions"); part of the above.
Json demoStaffLedger(const std::string &org, const std::string &supplier, const QDate &today);
// The checkout's credit-limit demo: C1 ends over its limit, C2 just under it (balance adjustments).
void addCreditLimitDemo(Json &tables, const Json &seedTables, const std::string &org);

// Chain transfers of the demo chain in every state, with the stock movements each branch would
// have written (seed_chain_transfers.cpp); after the branches' opening stock.
void addDemoChainTransfers(Json &tables, Json &movements, const std::string &chainManager);
// The north branch's transfers between its own storages, with their lines and movements.
void addNorthStorageTransfers(Json &tables, Json &movements);

// The demo chain's zakat calculations (seed_zakat.cpp): the north branch's of about a year ago.
void addDemoZakat(Json &tables, const QDate &today);

} // namespace standin
