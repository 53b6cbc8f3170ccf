// The schema of the local database: every table, synced or local only, with its columns and
// indexes (the schema test holds their counts), shared by the sync client and the stand-in sync
// service. Every table also has the text column `id`, added by the sync layer itself.
#include "syncdb/schema.h"

namespace syncdb {

const std::vector<Table> &kaveloSchema()
{
  using T = ColumnType;
  static const std::vector<Table> schema = {
    {"users",
     {{"country_id", T::Text}, {"email", T::Text}, {"password", T::Text}, {"is_active", T::Integer}, {"status", T::Text}, {"id_number", T::Integer}, {"name", T::Text}, {"dob", T::Text}, {"address", T::Text}, {"photo", T::Text}, {"language", T::Text}, {"email_verified_at", T::Text}, {"remember_token", T::Text}, {"is_licensed_supplier", T::Integer}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"users_id_number", {{"id_number", false}}}, {"users_email", {{"email", false}}}, {"users_is_licensed_supplier", {{"is_licensed_supplier", false}}}},
     false},
    {"employees",
     {{"organization_id", T::Text}, {"user_id", T::Text}, {"type", T::Text}, {"salary_amount", T::Real}, {"max_balance_limit", T::Real}, {"is_active", T::Integer}, {"phone_num_1", T::Text}, {"phone_num_2", T::Text}, {"last_transaction_at", T::Text}, {"last_payment_at", T::Text}, {"last_payment_amount", T::Real}, {"suspended_at", T::Text}, {"suspended_by", T::Text}, {"permissions", T::Text}, {"is_terminal", T::Integer}, {"terminal_activated_at", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"employees_org", {{"organization_id", false}}}, {"employees_user", {{"user_id", false}}}},
     false},
    {"students",
     {{"user_id", T::Text}, {"organization_id", T::Text}, {"status", T::Text}, {"card_image", T::Text}, {"university", T::Text}, {"student_number", T::Text}, {"phone_num", T::Text}, {"rejection_reason", T::Text}, {"reviewed_by", T::Text}, {"reviewed_at", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"students_org_status", {{"organization_id", false}, {"status", false}}}, {"students_user", {{"user_id", false}}}},
     false},
    {"employee_shifts",
     {{"organization_id", T::Text}, {"employee_id", T::Text}, {"type", T::Text}, {"start_time", T::Text}, {"end_time", T::Text}, {"day", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"employee_shifts_org_day", {{"organization_id", false}, {"day", false}}}, {"employee_shifts_employee", {{"employee_id", false}}}},
     false},
    {"organizations",
     {{"manager_id", T::Text}, {"name", T::Text}, {"join_code", T::Text}, {"email", T::Text}, {"type", T::Text}, {"address", T::Text}, {"phone_num_1", T::Text}, {"phone_num_2", T::Text}, {"logo", T::Text}, {"country_id", T::Text}, {"is_active", T::Integer}, {"multi_storage_enabled", T::Integer}, {"chain_transfer_enabled", T::Integer}, {"students_enabled", T::Integer}, {"customer_user_edit_enabled", T::Integer}, {"fast_sailing_products", T::Text}, {"tax_id", T::Text}, {"attachments", T::Text}, {"supplier_type", T::Text}, {"supply_fields", T::Text}, {"cash_opening_balance", T::Real}, {"primary_count_completed_at", T::Text}, {"timezone", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {},
     false},
    {"customers",
     {{"user_id", T::Text}, {"organization_id", T::Text}, {"type", T::Text}, {"max_balance_limit", T::Real}, {"is_active", T::Integer}, {"nickname", T::Text}, {"phone_num_1", T::Text}, {"phone_num_2", T::Text}, {"last_transaction_at", T::Text}, {"last_payment_at", T::Text}, {"last_payment_amount", T::Real}, {"allergy_ids", T::Text}, {"other_allergy_names", T::Text}, {"suspended_at", T::Text}, {"suspended_by", T::Text}, {"created_by", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"customers_org", {{"organization_id", false}}}, {"customers_user", {{"user_id", false}}}},
     false},
    {"suppliers",
     {{"user_id", T::Text}, {"organization_id", T::Text}, {"commercial_type", T::Text}, {"supply_field", T::Text}, {"tax_number", T::Text}, {"address", T::Text}, {"lat", T::Text}, {"lng", T::Text}, {"attachments", T::Text}, {"max_balance_limit", T::Real}, {"is_active", T::Integer}, {"phone_num_1", T::Text}, {"phone_num_2", T::Text}, {"last_transaction_at", T::Text}, {"last_payment_at", T::Text}, {"last_payment_amount", T::Real}, {"suspended_at", T::Text}, {"suspended_by", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"suppliers_org", {{"organization_id", false}}}, {"suppliers_user", {{"user_id", false}}}},
     false},
    {"organization_products",
     {{"organization_id", T::Text}, {"product_id", T::Text}, {"cost_price", T::Real}, {"last_purchase_cost", T::Real}, {"avg_cost_price", T::Real}, {"sell_price", T::Real}, {"reorder_limit", T::Integer}, {"expire_date", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"org_products_org_product", {{"organization_id", false}, {"product_id", false}}}, {"org_products_product", {{"product_id", false}}}, {"org_products_id_cost", {{"id", false}, {"deleted_at", false}, {"product_id", false}, {"avg_cost_price", false}, {"cost_price", false}}}},
     false},
    // orders_org_created_list holds what a pharmacy's sales totals over a run of time read of an order
    // (its status and parent tell a real sale): the sums walk the range in the index alone.
    {"orders",
     {{"organization_id", T::Text}, {"customer_id", T::Text}, {"employee_id", T::Text}, {"sub_total", T::Real}, {"discount", T::Real}, {"tax_percentage", T::Real}, {"tax", T::Real}, {"total", T::Real}, {"payment_method", T::Text}, {"payment_status", T::Text}, {"type", T::Text}, {"status", T::Text}, {"parent_id", T::Text}, {"notes", T::Text}, {"bank_number", T::Text}, {"bank_name", T::Text}, {"bank_transfer_date", T::Text}, {"source_order_id", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"orders_org_type", {{"organization_id", false}, {"type", false}}}, {"orders_created_at", {{"created_at", false}}}, {"orders_customer_created", {{"customer_id", false}, {"created_at", false}}}, {"orders_employee_created", {{"employee_id", false}, {"created_at", false}}}, {"orders_employee", {{"employee_id", false}}}, {"orders_source_order", {{"source_order_id", false}}}, {"orders_parent", {{"parent_id", false}}}, {"orders_org_created_list", {{"organization_id", false}, {"created_at", true}, {"id", false}, {"deleted_at", false}, {"type", false}, {"customer_id", false}, {"employee_id", false}, {"total", false}, {"status", false}, {"parent_id", false}}}},
     false},
    // order_items_order holds every column a sales report reads of an order's lines (the item names and
    // costs of the invoice rows, the lines under them and what came back of them) and the stamped cost
    // that the profit reads sum with them: those reads fetch no line's row.
    {"order_items",
     {{"order_id", T::Text}, {"organization_id", T::Text}, {"organization_product_id", T::Text}, {"packs_quantity", T::Real}, {"strips_quantity", T::Real}, {"pills_quantity", T::Real}, {"total_quantity", T::Real}, {"unit_price", T::Real}, {"subtotal", T::Real}, {"total", T::Real}, {"unit_cost", T::Real}, {"cost_basis", T::Text}, {"bonus", T::Text}, {"discount_percentage", T::Real}, {"discount", T::Text}, {"expire_date", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"order_items_order", {{"order_id", false}, {"deleted_at", false}, {"organization_product_id", false}, {"total_quantity", false}, {"id", false}, {"created_at", false}, {"packs_quantity", false}, {"strips_quantity", false}, {"pills_quantity", false}, {"total", false}, {"unit_cost", false}}}, {"order_items_op", {{"organization_product_id", false}}}},
     false},
    {"order_requests",
     {{"organization_id", T::Text}, {"employee_id", T::Text}, {"supplier_id", T::Text}, {"default_storage_id", T::Text}, {"type", T::Text}, {"parent_id", T::Text}, {"invoice_number", T::Text}, {"invoice_date", T::Text}, {"sub_total", T::Text}, {"discount", T::Text}, {"tax_percentage", T::Text}, {"tax", T::Text}, {"total", T::Text}, {"status", T::Text}, {"notes", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"order_requests_org", {{"organization_id", false}}}, {"order_requests_supplier_created", {{"supplier_id", false}, {"created_at", true}}}, {"order_requests_org_created", {{"organization_id", false}, {"created_at", true}}}},
     false},
    {"order_request_items",
     {{"organization_id", T::Text}, {"order_request_id", T::Text}, {"organization_product_id", T::Text}, {"storage_id", T::Text}, {"product_id", T::Text}, {"quantity", T::Real}, {"packs_quantity", T::Real}, {"strips_quantity", T::Real}, {"pills_quantity", T::Real}, {"unit_price", T::Text}, {"cost_price", T::Text}, {"discount", T::Text}, {"bonus", T::Integer}, {"expire_date", T::Text}, {"note", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"ori_request", {{"order_request_id", false}}}, {"ori_op", {{"organization_product_id", false}}}, {"ori_product", {{"product_id", false}}}},
     false},
    {"purchase_drafts",
     {{"organization_id", T::Text}, {"created_by_employee_id", T::Text}, {"is_return_mode", T::Integer}, {"status", T::Text}, {"payload", T::Text}, {"summary_supplier_name", T::Text}, {"summary_item_count", T::Integer}, {"summary_total", T::Text}, {"note_to_manager", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"purchase_drafts_org_created", {{"organization_id", false}, {"created_at", true}}}},
     false},
    {"product_change_requests",
     {{"product_id", T::Text}, {"organization_id", T::Text}, {"requested_by", T::Text}, {"kind", T::Text}, {"before_payload", T::Text}, {"after_payload", T::Text}, {"changed_fields", T::Text}, {"status", T::Text}, {"rejection_reason", T::Text}, {"reviewed_at", T::Text}, {"reverted_at", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"pcr_product_status", {{"product_id", false}, {"status", false}}}},
     false},
    {"shortage_items",
     {{"organization_id", T::Text}, {"product_id", T::Text}, {"organization_product_id", T::Text}, {"product_name", T::Text}, {"quantity", T::Real}, {"note", T::Text}, {"created_by_employee_id", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"shortage_items_org_created", {{"organization_id", false}, {"created_at", true}}}, {"shortage_items_product", {{"organization_id", false}, {"product_id", false}}}},
     false},
    {"payments",
     {{"organization_id", T::Text}, {"order_id", T::Text}, {"customer_id", T::Text}, {"order_request_id", T::Text}, {"supplier_id", T::Text}, {"employee_id", T::Text}, {"payment_type", T::Text}, {"direction", T::Text}, {"parent_id", T::Text}, {"bank_check_data", T::Text}, {"cash_data", T::Text}, {"bank_transfer_data", T::Text}, {"bond_number", T::Text}, {"discount", T::Real}, {"amount", T::Real}, {"notes", T::Text}, {"image", T::Text}, {"account_id", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"payments_customer_created", {{"customer_id", false}, {"created_at", false}}}, {"payments_supplier_created", {{"supplier_id", false}, {"created_at", false}}}, {"payments_org", {{"organization_id", false}}}, {"payments_order", {{"order_id", false}}}, {"payments_created_at", {{"created_at", false}}}, {"payments_parent", {{"parent_id", false}}}},
     false},
    {"expenses",
     {{"organization_id", T::Text}, {"user_id", T::Text}, {"name", T::Text}, {"total", T::Real}, {"type", T::Text}, {"daily_amount", T::Real}, {"description", T::Text}, {"image", T::Text}, {"from_date", T::Text}, {"to_date", T::Text}, {"due_date", T::Text}, {"account_id", T::Text}, {"account_name", T::Text}, {"paid_amount", T::Real}, {"payment_status", T::Text}, {"wallet_id", T::Text}, {"posted_at", T::Text}, {"system_key", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"expenses_org", {{"organization_id", false}}}, {"expenses_posted_due", {{"posted_at", false}, {"due_date", false}}}},
     false},
    {"expense_payments",
     {{"organization_id", T::Text}, {"expense_id", T::Text}, {"account_id", T::Text}, {"account_name", T::Text}, {"amount", T::Real}, {"paid_at", T::Text}, {"created_by", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"expense_payments_expense", {{"expense_id", false}}}, {"expense_payments_org", {{"organization_id", false}}}},
     false},
    // opt_op_type holds every column the stock-on-hand sum reads (expiry and pharmacy included), so
    // that the grouped sum, of all pharmacies or of one, walks the index alone, in product order. opt_op_created also holds the description,
    // which an invoice's detail lines match in the index before they read any movement's row, and what tells a stock receipt
    // (type, deleted_at, quantity, transfer_id, stocktaking_id): each record's last receipt is found walking it alone.
    // With the cost and the pharmacy it holds every column of a product's cost replay, which reads no movement's row; with the
    // chain transfer, every column of the income statement's stock pass, which reads no movement's row either.
    {"organization_product_transactions",
     {{"organization_id", T::Text}, {"employee_id", T::Text}, {"organization_product_id", T::Text}, {"storage_id", T::Text}, {"transfer_id", T::Text}, {"chain_transfer_id", T::Text}, {"stocktaking_id", T::Text}, {"type", T::Text}, {"quantity", T::Text}, {"bonus_quantity", T::Text}, {"cost_price", T::Text}, {"cost_restated_at", T::Text}, {"cost_restated_from", T::Text}, {"expire_date", T::Text}, {"batch_id", T::Text}, {"description", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"opt_op_type", {{"organization_product_id", false}, {"type", false}, {"deleted_at", false}, {"quantity", false}, {"expire_date", false}, {"organization_id", false}}}, {"opt_op_created", {{"organization_product_id", false}, {"created_at", false}, {"description", false}, {"type", false}, {"deleted_at", false}, {"quantity", false}, {"transfer_id", false}, {"stocktaking_id", false}, {"cost_price", false}, {"organization_id", false}, {"chain_transfer_id", false}}}, {"opt_org", {{"organization_id", false}}}, {"opt_org_created", {{"organization_id", false}, {"created_at", false}}}, {"opt_batch_type", {{"batch_id", false}, {"type", false}}}, {"opt_op_storage_type", {{"organization_product_id", false}, {"storage_id", false}, {"type", false}, {"deleted_at", false}, {"quantity", false}, {"organization_id", false}}}},
     false},
    {"product_identifiers",
     {{"product_id", T::Text}, {"type", T::Text}, {"value", T::Text}, {"packaging_note", T::Text}, {"is_primary", T::Integer}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"product_identifiers_value", {{"value", false}, {"product_id", false}}}, {"product_identifiers_product", {{"product_id", false}}}},
     false},
    {"product_batches",
     {{"organization_product_id", T::Text}, {"organization_id", T::Text}, {"expire_date", T::Text}, {"lot_number", T::Text}, {"gtin", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"product_batches_op_expiry", {{"organization_product_id", false}, {"expire_date", false}}}, {"product_batches_org", {{"organization_id", false}}}, {"product_batches_gtin", {{"gtin", false}}}},
     false},
    // ct_customer_created holds, beside a customer's rows in time order, what a customer's balance
    // sums and what finds the last payment, so that the customer list reads no ledger row.
    // ct_org_created_sums holds every column of the day's receivables sum and of the balance sheet's
    // party balance with its opening rows and of the payment discounts (the description tells an
    // opening balance): each walks its window in the index alone. ct_ and st_org_employee_created find the rows a person recorded in
    // a pharmacy (the employee's account statement).
    {"customer_transactions",
     {{"organization_id", T::Text}, {"employee_id", T::Text}, {"customer_id", T::Text}, {"amount", T::Text}, {"discount", T::Text}, {"transaction_type", T::Text}, {"description", T::Text}, {"is_visa", T::Integer}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"ct_customer_created", {{"customer_id", false}, {"created_at", false}, {"organization_id", false}, {"deleted_at", false}, {"transaction_type", false}, {"amount", false}, {"discount", false}}}, {"ct_org", {{"organization_id", false}}}, {"ct_org_employee_created", {{"organization_id", false}, {"employee_id", false}, {"created_at", false}}}, {"ct_org_created_sums", {{"organization_id", false}, {"created_at", false}, {"deleted_at", false}, {"employee_id", false}, {"transaction_type", false}, {"amount", false}, {"discount", false}, {"description", false}}}},
     false},
    {"supplier_transactions",
     {{"organization_id", T::Text}, {"employee_id", T::Text}, {"supplier_id", T::Text}, {"amount", T::Text}, {"discount", T::Text}, {"transaction_type", T::Text}, {"description", T::Text}, {"is_visa", T::Integer}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"st_supplier_created", {{"supplier_id", false}, {"created_at", false}}}, {"st_org", {{"organization_id", false}}}, {"st_org_employee_created", {{"organization_id", false}, {"employee_id", false}, {"created_at", false}}},
      // st_org_type_sums holds what the supplier purchase summary sums, type by type: the summary reads
      // no row of the table and sorts none; with the time and the description, the balance sheet's
      // payables with their opening rows and the payment discounts read none either.
      {"st_org_type_sums", {{"organization_id", false}, {"deleted_at", false}, {"transaction_type", false}, {"amount", false}, {"discount", false}, {"created_at", false}, {"description", false}}}},
     false},
    // et_employee holds what an employee's balance sums: the balances of every employee read no row of the table.
    {"employee_transactions",
     {{"organization_id", T::Text}, {"employee_id", T::Text}, {"amount", T::Text}, {"discount", T::Text}, {"transaction_type", T::Text}, {"description", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"et_employee", {{"employee_id", false}, {"deleted_at", false}, {"transaction_type", false}, {"amount", false}, {"discount", false}}}},
     false},
    {"stocktakings",
     {{"title", T::Text}, {"organization_id", T::Text}, {"storage_id", T::Text}, {"storage_ids", T::Text}, {"status", T::Text}, {"type", T::Text}, {"is_partial", T::Integer}, {"parent_stocktaking_id", T::Text}, {"image", T::Text}, {"notes", T::Text}, {"approved_at", T::Text}, {"approved_by_admin_id", T::Text}, {"unapproved_at", T::Text}, {"cost_price", T::Real}, {"difference", T::Real}, {"difference_cost", T::Real}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"stocktakings_org", {{"organization_id", false}}}, {"stocktakings_storage", {{"storage_id", false}}}},
     false},
    // sp_stocktaking_storage also holds the deleted flag: a stocktaking's live lines per storage are
    // counted from the index alone.
    {"stocktaking_products",
     {{"stocktaking_id", T::Text}, {"organization_id", T::Text}, {"employee_id", T::Text}, {"product_id", T::Text}, {"organization_product_id", T::Text}, {"storage_id", T::Text}, {"expire_date", T::Text}, {"gtin", T::Text}, {"cost_price", T::Real}, {"sell_price", T::Real}, {"reorder_limit", T::Integer}, {"products_count", T::Real}, {"products_count_in_stock", T::Real}, {"difference", T::Real}, {"difference_cost", T::Real}, {"product_packs_count", T::Integer}, {"product_strips_count", T::Integer}, {"product_pills_count", T::Integer}, {"pre_approval_cost_price", T::Real}, {"pre_approval_sell_price", T::Real}, {"pre_approval_expire_date", T::Text}, {"pre_approval_snapshot_at", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"sp_stocktaking", {{"stocktaking_id", false}, {"deleted_at", false}, {"products_count_in_stock", false}, {"cost_price", false}, {"difference", false}, {"difference_cost", false}}}, {"sp_op", {{"organization_product_id", false}}}, {"sp_stocktaking_storage", {{"stocktaking_id", false}, {"storage_id", false}, {"deleted_at", false}}}},
     false},
    {"stocktaking_employees",
     {{"stocktaking_id", T::Text}, {"employee_id", T::Text}, {"organization_id", T::Text}, {"status", T::Text}, {"synced_at", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}},
     {{"se_stocktaking", {{"stocktaking_id", false}}}},
     false},
    // products_live_updated answers the search index's freshness check (count and greatest update
    // time of the live products) without reading the product rows.
    {"products",
     {{"name", T::Text}, {"description", T::Text}, {"category_id", T::Text}, {"dosage_form_id", T::Text}, {"price", T::Real}, {"product_strips_count", T::Integer}, {"product_pills_count", T::Integer}, {"bar_code", T::Text}, {"qr_code", T::Text}, {"alternative_barcodes", T::Text}, {"image", T::Text}, {"company", T::Text}, {"is_active", T::Integer}, {"status", T::Text}, {"equivalence_full_key", T::Text}, {"equivalence_base_key", T::Text}, {"reference_sell_price", T::Real}, {"reference_price_source", T::Text}, {"reference_price_sources", T::Integer}, {"reference_price_at", T::Text}, {"official_public_price", T::Real}, {"official_cost_price", T::Real}, {"official_list_version", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"products_bar_code", {{"bar_code", false}}}, {"products_qr_code", {{"qr_code", false}}}, {"products_equivalence_base", {{"equivalence_base_key", false}}}, {"products_live_updated", {{"deleted_at", false}, {"updated_at", false}}}, {"products_live_name", {{"deleted_at", false}, {"name", false}, {"id", false}}},
      // The catalogue in name order as students browse it: blank names last, then by name without case.
      {"products_catalogue_order", {{"deleted_at", false}, {"(CASE WHEN name IS NULL OR TRIM(name) = '' THEN 1 ELSE 0 END)", false}, {"name COLLATE NOCASE", false}, {"id", false}}}},
     false},
    // product_search_index_folded serves the searches for names that begin with a term, with the
    // ids in the index (no row read per name).
    {"product_search_index",
     {{"folded", T::Text}, {"updated_at", T::Text}},
     {{"product_search_index_folded", {{"folded", false}, {"id", false}}}},
     true},
    {"product_code_index",
     {{"product_id", T::Text}, {"code", T::Text}, {"code_type", T::Integer}},
     {{"product_code_index_code", {{"code", false}}}, {"product_code_index_product", {{"product_id", false}}}},
     true},
    // One row per product of product_code_index (its id the product's): the product's codes in one
    // text and its update time, so that a product edited in anything but its codes is written as a
    // change of this row alone.
    {"product_code_index_products",
     {{"codes", T::Text}, {"updated_at", T::Text}},
     {},
     true},
    {"product_code_index_meta",
     {{"value", T::Text}},
     {},
     true},
    {"terminal_pins",
     {{"organization_id", T::Text}, {"employee_id", T::Text}, {"pin_hash", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}},
     {{"terminal_pins_employee", {{"employee_id", false}}}},
     false},
    {"terminal_operator_sessions",
     {{"organization_id", T::Text}, {"terminal_user_id", T::Text}, {"employee_id", T::Text}, {"started_at", T::Text}, {"ended_at", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}},
     {{"terminal_operator_sessions_terminal", {{"terminal_user_id", false}}}},
     false},
    {"terminal_operator_log",
     {{"first_crud_id", T::Integer}, {"actor_user_id", T::Text}, {"actor_grant_id", T::Text}, {"started_at", T::Text}, {"session_id", T::Text}},
     {{"terminal_operator_log_first", {{"first_crud_id", false}}}},
     true},
    {"active_ingredients",
     {{"name", T::Text}, {"description", T::Text}, {"indications_dosage", T::Text}, {"offlabel_uses", T::Text}, {"contradictions", T::Text}, {"cautions", T::Text}, {"pharmacokinetic_parameters", T::Text}, {"drug_interactions", T::Text}, {"side_effects", T::Text}, {"patient_educations", T::Text}, {"ATCCode", T::Text}, {"pregnancy_category_FDA", T::Text}, {"pregnancy_category_TGA", T::Text}, {"lactation", T::Text}, {"mechanism_of_action", T::Text}, {"children_doses", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {},
     false},
    {"product_active_ingredients",
     {{"product_id", T::Text}, {"active_ingredient_id", T::Text}, {"strength", T::Text}, {"unit_id", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"pai_product", {{"product_id", false}}}, {"pai_ingredient", {{"active_ingredient_id", false}}}},
     false},
    {"units",
     {{"name", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {},
     false},
    {"banks",
     {{"title", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {},
     false},
    {"categories",
     {{"name", T::Text}, {"description", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {},
     false},
    {"dosage_forms",
     {{"name", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {},
     false},
    {"allergies",
     {{"name", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {},
     false},
    {"notifications",
     {{"type", T::Text}, {"notifiable_type", T::Text}, {"notifiable_id", T::Text}, {"organization_id", T::Text}, {"data", T::Text}, {"read_at", T::Text}, {"deleted_at", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}},
     {{"notifications_recipient_created", {{"notifiable_id", false}, {"created_at", true}}}, {"notifications_recipient_unread", {{"notifiable_id", false}, {"read_at", false}}}},
     false},
    {"notification_preferences",
     {{"user_id", T::Text}, {"organization_id", T::Text}, {"group_key", T::Text}, {"enabled", T::Integer}, {"created_at", T::Text}, {"updated_at", T::Text}},
     {{"notification_prefs_owner", {{"user_id", false}, {"group_key", false}}}},
     false},
    {"organization_banks",
     {{"organization_id", T::Text}, {"bank_id", T::Text}, {"opening_balance", T::Real}, {"account_number", T::Text}, {"account_holder", T::Text}, {"label", T::Text}, {"is_active", T::Integer}, {"accepts_visa", T::Integer}, {"notes", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"organization_banks_org_active", {{"organization_id", false}, {"is_active", false}}}},
     false},
    {"cashbox_counts",
     {{"organization_id", T::Text}, {"is_primary", T::Integer}, {"counted_at", T::Text}, {"counted_by", T::Text}, {"total_variance", T::Real}, {"notes", T::Text}, {"status", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"cashbox_counts_org_time_idx", {{"organization_id", false}, {"counted_at", false}}}},
     false},
    {"cashbox_count_lines",
     {{"cashbox_count_id", T::Text}, {"organization_id", T::Text}, {"wallet_kind", T::Text}, {"bank_id", T::Text}, {"organization_bank_id", T::Text}, {"expected_amount", T::Real}, {"counted_amount", T::Real}, {"variance", T::Real}, {"ledger_entry_id", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}},
     {{"cashbox_count_lines_session_box_idx", {{"cashbox_count_id", false}, {"wallet_kind", false}, {"organization_bank_id", false}}}, {"cashbox_count_lines_org_box_time_idx", {{"organization_id", false}, {"wallet_kind", false}, {"organization_bank_id", false}, {"created_at", false}}}},
     false},
    // ledger_org_wallet_at_sums holds every column of the day's figures per wallet: each wallet's
    // window is one index range, read without the table. ledger_org_wallet_acct_at also holds what an
    // account's totals read, so that they walk the account's range without the table. ledger_org_reverses
    // gives the rows a reversal names as one short range, where the table holds hundreds of thousands.
    {"ledger_entries",
     {{"organization_id", T::Text}, {"occurred_at", T::Text}, {"kind", T::Text}, {"wallet_kind", T::Text}, {"bank_id", T::Text}, {"organization_bank_id", T::Text}, {"direction", T::Text}, {"amount", T::Real}, {"user_id", T::Text}, {"source_type", T::Text}, {"source_id", T::Text}, {"description", T::Text}, {"is_reversal", T::Integer}, {"reverses_id", T::Text}, {"cheque_cleared_at", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"ledger_org_wallet_bank_at", {{"organization_id", false}, {"wallet_kind", false}, {"bank_id", false}, {"occurred_at", true}}}, {"ledger_org_wallet_acct_at", {{"organization_id", false}, {"wallet_kind", false}, {"organization_bank_id", false}, {"occurred_at", true}, {"deleted_at", false}, {"direction", false}, {"amount", false}}}, {"ledger_org_at", {{"organization_id", false}, {"occurred_at", true}}}, {"ledger_org_source", {{"organization_id", false}, {"source_type", false}, {"source_id", false}}}, {"ledger_org_kind_at", {{"organization_id", false}, {"kind", false}, {"occurred_at", true}}}, {"ledger_org_reverses", {{"organization_id", false}, {"reverses_id", false}}}, {"ledger_org_wallet_sums", {{"organization_id", false}, {"wallet_kind", false}, {"bank_id", false}, {"organization_bank_id", false}, {"deleted_at", false}, {"direction", false}, {"amount", false}}}, {"ledger_org_wallet_at_sums", {{"organization_id", false}, {"wallet_kind", false}, {"occurred_at", false}, {"deleted_at", false}, {"user_id", false}, {"kind", false}, {"direction", false}, {"amount", false}}}},
     false},
    {"organization_partners",
     {{"organization_id", T::Text}, {"name", T::Text}, {"type", T::Text}, {"profit_share", T::Real}, {"loss_share", T::Real}, {"profit_share_custom", T::Integer}, {"opening_capital_share", T::Real}, {"notes", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"org_partners_org", {{"organization_id", false}}}},
     false},
    {"organization_partner_contributions",
     {{"organization_id", T::Text}, {"organization_partner_id", T::Text}, {"kind", T::Text}, {"amount", T::Real}, {"occurred_at", T::Text}, {"description", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"org_partner_contrib_partner_at", {{"organization_id", false}, {"organization_partner_id", false}, {"occurred_at", true}}}},
     false},
    {"fixed_assets",
     {{"organization_id", T::Text}, {"name", T::Text}, {"value", T::Real}, {"acquired_at", T::Text}, {"useful_life_months", T::Integer}, {"notes", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"fixed_assets_org", {{"organization_id", false}}}},
     false},
    {"loans",
     {{"organization_id", T::Text}, {"lender", T::Text}, {"principal", T::Real}, {"outstanding", T::Real}, {"taken_at", T::Text}, {"notes", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"loans_org", {{"organization_id", false}}}},
     false},
    {"chain_stock_snapshot",
     {{"chain_key", T::Text}, {"organization_id", T::Text}, {"product_id", T::Text}, {"available_qty", T::Real}, {"nearest_expiry", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}},
     {{"chain_stock_snapshot_product", {{"product_id", false}}}, {"chain_stock_snapshot_chain", {{"chain_key", false}}}},
     false},
    {"organization_storages",
     {{"organization_id", T::Text}, {"name", T::Text}, {"code", T::Text}, {"type", T::Text}, {"address", T::Text}, {"notes", T::Text}, {"is_main", T::Integer}, {"is_active", T::Integer}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"storages_org", {{"organization_id", false}}}},
     false},
    // storage_transfers_org gives a pharmacy's transfers newest first, and sti_transfer a transfer's
    // live lines in their order with the first line's record and quantity: the transfer history
    // finds its 200 newest transfers, counts their lines and reads their first lines from the
    // indexes alone.
    {"storage_transfers",
     {{"organization_id", T::Text}, {"from_storage_id", T::Text}, {"to_storage_id", T::Text}, {"employee_id", T::Text}, {"reverses_transfer_id", T::Text}, {"total_cost", T::Real}, {"notes", T::Text}, {"executed_at", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"storage_transfers_org", {{"organization_id", false}, {"(COALESCE(executed_at, created_at))", false}}}, {"storage_transfers_from", {{"from_storage_id", false}}}, {"storage_transfers_to", {{"to_storage_id", false}}}},
     false},
    {"storage_transfer_items",
     {{"organization_id", T::Text}, {"storage_transfer_id", T::Text}, {"organization_product_id", T::Text}, {"quantity", T::Text}, {"cost_price", T::Text}, {"expire_date", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"sti_transfer", {{"storage_transfer_id", false}, {"deleted_at", false}, {"created_at", false}, {"organization_product_id", false}, {"quantity", false}}},
      {"sti_op", {{"organization_product_id", false}}}},
     false},
    {"chain_transfers",
     {{"chain_key", T::Text}, {"from_organization_id", T::Text}, {"to_organization_id", T::Text}, {"status", T::Text}, {"is_pull_request", T::Integer}, {"cost_value", T::Real}, {"initiated_by_employee_id", T::Text}, {"accepted_by_employee_id", T::Text}, {"notes", T::Text}, {"reverses_transfer_id", T::Text}, {"requested_at", T::Text}, {"sent_at", T::Text}, {"received_at", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"chain_transfers_chain", {{"chain_key", false}}}, {"chain_transfers_from", {{"from_organization_id", false}}}, {"chain_transfers_to", {{"to_organization_id", false}}}},
     false},
    {"chain_transfer_items",
     {{"chain_key", T::Text}, {"chain_transfer_id", T::Text}, {"product_id", T::Text}, {"qty_sent", T::Text}, {"qty_received", T::Text}, {"cost_price", T::Text}, {"sell_price", T::Text}, {"expire_date", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"cti_transfer", {{"chain_transfer_id", false}}}, {"cti_product", {{"product_id", false}}}},
     false},
    {"zakat_calculations",
     {{"organization_id", T::Text}, {"created_by", T::Text}, {"calendar", T::Text}, {"hawl_date", T::Text}, {"next_hawl_date", T::Text}, {"lines", T::Text}, {"branch_amount", T::Real}, {"gold_price", T::Real}, {"nisab", T::Real}, {"owner_total", T::Real}, {"zakat_amount", T::Real}, {"partner_split", T::Text}, {"expense_id", T::Text}, {"created_at", T::Text}, {"updated_at", T::Text}, {"deleted_at", T::Text}},
     {{"zakat_calculations_org_created", {{"organization_id", false}, {"created_at", false}}}},
     false},
    // Kept by triggers on ledger_entries and customer_transactions: the day's figures of the point of
    // sale per pharmacy, day and wallet and user (or employee).
    {"ledger_day_totals",
     {{"organization_id", T::Text}, {"day", T::Text}, {"wallet_kind", T::Text}, {"user_id", T::Text}, {"signed", T::Real}, {"sales", T::Real}, {"collections", T::Real}, {"supplier_payments", T::Real}, {"expenses", T::Real}},
     {{"ledger_day_totals_org_day", {{"organization_id", false}, {"day", false}, {"wallet_kind", false}}}},
     true},
    {"customer_transaction_day_totals",
     {{"organization_id", T::Text}, {"day", T::Text}, {"employee_id", T::Text}, {"debit", T::Real}, {"credit", T::Real}},
     {{"customer_transaction_day_totals_org_day", {{"organization_id", false}, {"day", false}}}},
     true},
    // Kept by triggers on the tables the product search and code indexes are made from: how often
    // each was written, which the indexes' freshness check reads instead of counting rows.
    {"catalogue_write_counts",
     {{"writes", T::Integer}},
     {},
     true},
    // Kept by triggers on customer_transactions: each customer's live debits and credits.
    {"customer_balances", {{"debit", T::Real}, {"credit", T::Real}}, {}, true},
    // Kept by triggers on customer_transactions and supplier_transactions: each recording employee
    // key's balance in that ledger per pharmacy.
    {"employee_customer_balances",
     {{"organization_id", T::Text}, {"employee_id", T::Text}, {"balance", T::Real}},
     {{"employee_customer_balances_org", {{"organization_id", false}}}},
     true},
    {"employee_supplier_balances",
     {{"organization_id", T::Text}, {"employee_id", T::Text}, {"balance", T::Real}},
     {{"employee_supplier_balances_org", {{"organization_id", false}}}},
     true},
    // Kept by triggers on organization_product_transactions: each product record's live incoming,
    // outgoing, balance and number of movements per pharmacy (its balances over every pharmacy read
    // from the record's index alone), and the balance's value at the movements' own costs and the
    // quantity of those without one and how many they are.
    {"product_movement_totals",
     {{"organization_id", T::Text}, {"organization_product_id", T::Text}, {"incoming", T::Real}, {"outgoing", T::Real}, {"balance", T::Real}, {"movements", T::Integer}, {"own_cost_value", T::Real}, {"unpriced_balance", T::Real}, {"unpriced_movements", T::Integer}},
     {{"product_movement_totals_org", {{"organization_id", false}, {"organization_product_id", false}}},
      {"product_movement_totals_record", {{"organization_product_id", false}, {"balance", false}}}},
     true},
    // Kept by triggers on organization_product_transactions: each product record's movements per
    // pharmacy and stocktaking that may bring stock in as capital or come of a count, their signed
    // quantity, its value at their own cost and the quantity of those without one.
    {"product_capital_totals",
     {{"organization_id", T::Text}, {"organization_product_id", T::Text}, {"stocktaking_id", T::Text}, {"own_cost_value", T::Real}, {"unpriced_quantity", T::Real}, {"quantity", T::Real}},
     {{"product_capital_totals_org", {{"organization_id", false}}}},
     true},
    // Kept by triggers on organization_product_transactions: each product record's live stock per
    // pharmacy and storage (a row for the movements without a storage), read from its index alone.
    {"product_storage_stock",
     {{"organization_id", T::Text}, {"organization_product_id", T::Text}, {"storage_id", T::Text}, {"balance", T::Real}},
     {{"product_storage_stock_org", {{"organization_id", false}, {"organization_product_id", false}, {"storage_id", false}, {"balance", false}}}},
     true},
    // Kept by triggers on organization_product_transactions: how many live movements of each product
    // record per pharmacy carry each expiry date, read from the top of the record's dates.
    {"product_expiry_dates",
     {{"organization_id", T::Text}, {"organization_product_id", T::Text}, {"expire_date", T::Text}, {"movements", T::Integer}},
     {{"product_expiry_dates_record", {{"organization_product_id", false}, {"expire_date", false}, {"movements", false}}}},
     true},
    // Kept by triggers on orders and order_items: each product record's sales per pharmacy and per
    // year, month and day (level 0, 1, 2 of the bucket), through the scratch table each write's
    // triggers fill and empty.
    {"product_sale_totals_scratch",
     {{"key", T::Text}, {"organization_id", T::Text}, {"level", T::Integer}, {"bucket", T::Text}, {"organization_product_id", T::Text}, {"net_qty", T::Real}, {"sold_qty", T::Real}, {"returned_qty", T::Real}, {"net_revenue", T::Real}, {"returned_value", T::Real}, {"allocated_discount", T::Real}, {"invoice_count", T::Integer}, {"net_cost", T::Real}, {"gross_profit", T::Real}, {"lines_without_cost", T::Integer}, {"sold_groups", T::Integer}},
     {{"product_sale_totals_scratch_key", {{"key", false}}}},
     true},
    {"product_sale_totals",
     {{"organization_id", T::Text}, {"level", T::Integer}, {"bucket", T::Text}, {"organization_product_id", T::Text}, {"net_qty", T::Real}, {"sold_qty", T::Real}, {"returned_qty", T::Real}, {"net_revenue", T::Real}, {"returned_value", T::Real}, {"allocated_discount", T::Real}, {"invoice_count", T::Integer}, {"net_cost", T::Real}, {"gross_profit", T::Real}, {"lines_without_cost", T::Integer}, {"sold_groups", T::Integer}},
     {{"product_sale_totals_org_bucket", {{"organization_id", false}, {"level", false}, {"bucket", false}}},
      {"product_sale_totals_org_record", {{"organization_id", false}, {"level", false}, {"organization_product_id", false}, {"bucket", false}, {"invoice_count", false}}}},
     true},
    // Kept by triggers on orders: each pharmacy's sales and returns per type, day and hour (or UTC
    // minute of a time with a zone), through the scratch table each write's triggers fill and empty.
    {"order_hour_totals_scratch",
     {{"key", T::Text}, {"organization_id", T::Text}, {"type", T::Text}, {"day", T::Text}, {"hour", T::Text}, {"utc", T::Text}, {"orders", T::Integer}, {"amount", T::Real}},
     {{"order_hour_totals_scratch_key", {{"key", false}}}},
     true},
    {"order_hour_totals",
     {{"organization_id", T::Text}, {"type", T::Text}, {"day", T::Text}, {"hour", T::Text}, {"utc", T::Text}, {"orders", T::Integer}, {"amount", T::Real}},
     {{"order_hour_totals_org_day", {{"organization_id", false}, {"type", false}, {"day", false}, {"hour", false}, {"utc", false}, {"orders", false}, {"amount", false}}}},
     true},
    // Kept by triggers on product_sale_totals and product_movement_totals: each product record's last
    // day of real sales per pharmacy, none when never sold (read in order of that day by the
    // slow-moving items report).
    {"product_last_sale_days",
     {{"organization_id", T::Text}, {"organization_product_id", T::Text}, {"day", T::Text}},
     {{"product_last_sale_days_org_day", {{"organization_id", false}, {"day", false}}}},
     true},
  };
  return schema;
}

const Table *findTable(std::string_view name)
{
  for (const Table &t : kaveloSchema())
    if (t.name == name)
      return &t;
  return nullptr;
}

bool Table::hasColumn(std::string_view column) const
{
  for (const Column &c : columns)
    if (c.name == column)
      return true;
  return false;
}

} // namespace syncdb
