// The demo pharmacy's cheques and their neighbours on the payment screen, as the payment forms write
// them: cheques received from customers and issued to suppliers (some back-dated: recorded on an
// earlier day than they were entered), supplier bank transfers, and two refunds (part of a customer's
// cheque, the whole of a supplier's), each with its party transaction and its money-ledger row. The
// cash and bank collections come from the money history; here are only a Visa collection, one whose
// bank data an older build encoded twice, and a payment of the guest customer outside a sale.
#include "server_state.h"

#include "crypto.h"
#include "seed_ledger.h"

#include <cstdio>
#include <string>

namespace standin {

namespace {

std::string when(int month, int day, int hour)
{
  char buf[32];
  std::snprintf(buf, sizeof buf, "2026-%02d-%02dT%02d:%02d:00.000", month, day, hour, (day * 11) % 60);
  return buf;
}

std::string money(double v)
{
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

struct Writer {
  Json &t;
  std::string org, employee, user;
  int n = 0;

  void party(bool customer, const std::string &partyId, const char *type, double amount, const std::string &description,
             const std::string &at)
  {
    Json r = Json::object();
    r["id"] = stableUuid("payment_party_transaction:demo:" + std::to_string(n++));
    r["organization_id"] = org;
    r["employee_id"] = employee;
    r[customer ? "customer_id" : "supplier_id"] = partyId;
    r["amount"] = money(amount);
    r["discount"] = money(0);
    r["transaction_type"] = type;
    r["description"] = description;
    r["is_visa"] = 0;
    r["created_at"] = at;
    r["updated_at"] = at;
    t[customer ? "customer_transactions" : "supplier_transactions"].push_back(r);
  }

  void ledger(const std::string &paymentId, const std::string &at, const char *kind, const char *direction,
              const std::string &bankId, const std::string &accountId, double amount, const Json &description)
  {
    t["ledger_entries"].push_back(demoLedgerRow(stableUuid("ledger:demo:cheque_payment:" + paymentId), org, user, at, kind, "bank", bankId,
                                                accountId, direction, amount, "Payment", paymentId, description));
  }
};

} // namespace

void addDemoPayments(Json &t, const std::string &org, const std::string &managerUser)
{
  Writer w{t, org, stableUuid("employee:" + managerUser), managerUser};
  const std::string palestine = stableUuid("bank:Bank of Palestine");
  const std::string arab = stableUuid("bank:Arab Bank");
  const std::string palestineMain = stableUuid("organization_bank:demo:palestine:main");
  const std::string arabMain = stableUuid("organization_bank:demo:arab:main");
  // An ordered object keeps its members in a vector: every table is made before any is written to,
  // so that no reference moves.
  for (const char *table : {"payments", "customer_transactions", "supplier_transactions", "ledger_entries"})
    if (!t.contains(table))
      t[table] = Json::array();
  int serial = 0;

  struct Made {
    std::string id;
    Json row;
  };
  auto make = [&](bool customer, int party, const char *type, double amount, const std::string &at,
                  const std::string &entered, const std::string &notes) {
    Json p = Json::object();
    const std::string id = stableUuid("payment:demo:cheque_log:" + std::to_string(serial++));
    p["id"] = id;
    p["organization_id"] = org;
    p["order_id"] = nullptr;
    p["order_request_id"] = nullptr;
    p["parent_id"] = nullptr;
    p["customer_id"] = customer ? Json(stableUuid("customer:" + std::to_string(party))) : Json(nullptr);
    // The suppliers are three of the purchasing history's, whose balances come from their purchases.
    static const int kSupplierKeys[] = {5, 6, 8};
    p["supplier_id"] = customer ? Json(nullptr) : Json(stableUuid("supplier:" + std::to_string(kSupplierKeys[party % 3])));
    p["employee_id"] = w.employee;
    p["payment_type"] = type;
    p["direction"] = "payment";
    p["amount"] = amount;
    p["discount"] = 0.0;
    p["notes"] = notes;
    p["bond_number"] = std::to_string(7000 + serial);
    p["image"] = nullptr;
    p["cash_data"] = nullptr;
    p["bank_check_data"] = nullptr;
    p["bank_transfer_data"] = nullptr;
    p["created_at"] = at;
    p["updated_at"] = entered;
    return Made{id, p};
  };

  // A cheque in the key order of the forms; received from a customer into Bank of Palestine, or
  // issued to a supplier on the Arab Bank account.
  auto cheque = [&](bool customer, int party, double amount, const std::string &at, const std::string &entered,
                    const std::string &due, const std::string &holder) {
    Made m = make(customer, party, "check", amount, at, entered, customer ? "شيك تسديد ذمة" : "شيك دفعة مورد");
    Json d = Json::object();
    d["check_number"] = std::to_string(880100 + serial);
    d["check_date"] = due;
    d["check_holder_name"] = holder;
    d["bank_name"] = customer ? "Bank of Palestine" : "Arab Bank";
    d["amount"] = amount;
    d["discount"] = 0.0;
    d["check_direction"] = customer ? "incoming" : "outgoing";
    d["organization_bank_id"] = customer ? palestineMain : arabMain;
    m.row["bank_check_data"] = d.dump();
    t["payments"].push_back(m.row);
    const std::string description = std::string("دفع check - ") + m.row["notes"].get<std::string>();
    w.party(customer, customer ? m.row["customer_id"].get<std::string>() : m.row["supplier_id"].get<std::string>(),
            customer ? "credit" : "debit", amount, description, at);
    w.ledger(m.id, at, customer ? "debt_collection" : "supplier_payment", customer ? "in" : "out",
             customer ? palestine : arab, customer ? palestineMain : arabMain, amount, m.row["notes"]);
    return m;
  };

  const Made received = cheque(true, 0, 650, when(1, 8, 10), when(1, 8, 10), "15/02/2026", "أبو أحمد");
  cheque(true, 1, 420, when(1, 19, 12), when(1, 19, 12), "28/02/2026", "");
  // Back-dated: entered on a later day than the day they are recorded on.
  cheque(true, 2, 900, when(2, 3, 9), when(2, 6, 17), "10/03/2026", "فاطمة حسن");
  cheque(true, 3, 275.5, when(2, 21, 11), when(2, 21, 11), "21/03/2026", "");
  cheque(false, 0, 600, when(1, 12, 15), when(1, 12, 15), "12/02/2026", "Kavelo Demo Pharmacy");
  const Made issued = cheque(false, 1, 450, when(2, 9, 14), when(2, 11, 10), "09/03/2026", "Kavelo Demo Pharmacy");
  cheque(false, 2, 380, when(3, 2, 13), when(3, 2, 13), "02/04/2026", "");

  // Supplier bank transfers from the Arab Bank account: the typed account number and the bank.
  for (int i = 0; i < 3; ++i) {
    const double amount = 300 - 50 * i;
    const std::string at = when(1 + i, 14 + i, 16);
    Made m = make(false, i, "bank", amount, at, i == 1 ? when(2, 18, 9) : at, "تحويل لحساب المورد");
    Json d = Json::object();
    d["bank_number"] = "PS92PALS0000000" + std::to_string(4000 + i);
    d["transfer_bank"] = "Arab Bank";
    d["transfer_date"] = "";
    d["amount"] = amount;
    d["discount"] = 0.0;
    d["transfer_organization_bank_id"] = arabMain;
    m.row["bank_transfer_data"] = d.dump();
    t["payments"].push_back(m.row);
    w.party(false, m.row["supplier_id"].get<std::string>(), "debit", amount, "دفع bank - تحويل لحساب المورد", at);
    w.ledger(m.id, at, "supplier_payment", "out", arab, arabMain, amount, m.row["notes"]);
  }

  // Two refunds: part of the first customer cheque, the whole of a supplier cheque.
  auto refund = [&](const Made &of, double amount, const std::string &at) {
    const bool customer = of.row["customer_id"].is_string();
    Json r = of.row;
    r["id"] = stableUuid("payment:demo:refund:" + of.id);
    r["parent_id"] = of.id;
    r["direction"] = "return";
    r["amount"] = amount;
    r["discount"] = 0.0;
    r["notes"] = "مردود دفع - " + of.row["notes"].get<std::string>();
    r["created_at"] = at;
    r["updated_at"] = at;
    t["payments"].push_back(r);
    w.party(customer, customer ? r["customer_id"].get<std::string>() : r["supplier_id"].get<std::string>(),
            customer ? "debit" : "credit", amount, r["notes"].get<std::string>(), at);
    w.ledger(r["id"].get<std::string>(), at, customer ? "debt_collection" : "supplier_return", customer ? "out" : "in",
             customer ? palestine : arab, customer ? palestineMain : arabMain, amount, "استرداد دفعة " + of.id);
  };
  refund(received, 150, when(1, 20, 11));
  refund(issued, 450, when(2, 25, 10));

  // Customer bank collections into Bank of Palestine: one paid with a Visa card, and one from an
  // older build that stored its bank data encoded twice (a JSON text holding the JSON text).
  auto collection = [&](int party, double amount, const std::string &at, bool visa, bool encodedTwice) {
    Made m = make(true, party, "bank", amount, at, at, visa ? "دفعة بطاقة فيزا" : "تحويل من الزبون");
    Json d = Json::object();
    d["bank_number"] = "PS55QUDS00000" + std::to_string(6100 + serial);
    d["transfer_bank"] = "Quds Bank";
    d["transfer_date"] = at.substr(0, 10);
    d["amount"] = amount;
    d["discount"] = 0.0;
    d["receiving_bank"] = "Bank of Palestine";
    d["receiving_organization_bank_id"] = palestineMain;
    d["is_visa"] = visa;
    m.row["bank_transfer_data"] = encodedTwice ? Json(d.dump()).dump() : d.dump();
    t["payments"].push_back(m.row);
    w.party(true, m.row["customer_id"].get<std::string>(), "credit", amount, "دفع bank - " + m.row["notes"].get<std::string>(), at);
    w.ledger(m.id, at, "debt_collection", "in", palestine, palestineMain, amount, m.row["notes"]);
  };
  collection(1, 210, when(2, 12, 12), true, false);
  collection(4, 335, when(2, 16, 15), false, true);

  // A cash payment of the guest customer outside any sale invoice: the payment history lists it,
  // while the guest's point-of-sale payments (with an order id) stay hidden there.
  {
    const std::string at = when(2, 27, 18);
    Made m = make(true, 0, "cash", 95, at, at, "دفعة زبون عابر");
    m.row["customer_id"] = stableUuid("customer:guest:" + org);
    Json d = Json::object();
    d["amount"] = 95.0;
    d["discount"] = 0;
    m.row["cash_data"] = d.dump();
    t["payments"].push_back(m.row);
    Json l = Json::object();
    l["id"] = stableUuid("ledger:demo:guest_payment:" + m.id);
    l["organization_id"] = org;
    l["occurred_at"] = at;
    l["kind"] = "debt_collection";
    l["wallet_kind"] = "cash";
    l["bank_id"] = nullptr;
    l["organization_bank_id"] = nullptr;
    l["direction"] = "in";
    l["amount"] = 95.0;
    l["user_id"] = w.user;
    l["source_type"] = "Payment";
    l["source_id"] = m.id;
    l["description"] = m.row["notes"];
    l["is_reversal"] = 0;
    l["created_at"] = at;
    l["updated_at"] = at;
    t["ledger_entries"].push_back(l);
    // The payment lowers what the walk-in customer owes, as the payment form writes it.
    w.party(true, m.row["customer_id"].get<std::string>(), "credit", 95.0, "دفع cash - " + m.row["notes"].get<std::string>(), at);
  }
}

} // namespace standin
