/*
 * Describes the local database as one value: buildSchema() appends the tables to a Schema one
 * after another, and appSchema() builds that value on first use and hands out the same object from
 * then on. No database is opened or changed here. The tables refer to each other by column names
 * such as product_id alone; no entry declares a foreign key, a required column or a unique index,
 * so the code that writes rows has to keep those rules.
 */
#include "core/database/schema.h"

// The tables of the local database, in their order; columns in their declared order.

namespace {

using syncdb::ColumnType;
// These three constants are initialised at compile time, so appSchema() can be called even while
// another unit's static objects are being constructed.
constexpr ColumnType T = ColumnType::Text;
// Also used for yes-or-no columns such as is_active, as no separate boolean type appears in these
// tables.
constexpr ColumnType I = ColumnType::Integer;
// Floating point: 0.1 + 0.2 does not equal 0.3 exactly, so compare sums of such columns with a
// tolerance or after rounding.
constexpr ColumnType R = ColumnType::Real;

// Returns a complete new schema on each call. The unnamed namespace hides it from other units,
// which leaves appSchema() as its one caller.
syncdb::Schema buildSchema()
{
    syncdb::Schema s;
    // Entries are filled by position: table name, columns with their types, indexes, closing flag.
    // {"users_email", {{"email", true}}} is an index named users_email on the single column email.
    // Names are plain strings, so the compiler does not notice an index that names a column
    // missing from the list above it. There is no organization_id here: employees, students,
    // customers and suppliers each tie a user_id to an organisation.
    s.tables.push_back({"users",
        {{"country_id", T}, {"email", T}, {"password", T}, {"is_active", I}, {"status", T}, {"id_number", I}, {"name", T}, {"dob", T}, {"address", T}, {"photo", T}, {"language", T}, {"email_verified_at", T}, {"remember_token", T}, {"is_licensed_supplier", I}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"users_id_number", {{"id_number", true}}}, {"users_email", {{"email", true}}}, {"users_is_licensed_supplier", {{"is_licensed_supplier", true}}}},
        false});
    // is_active and suspended_at are independent columns; nothing here changes one when the other
    // is written.
    s.tables.push_back({"employees",
        {{"organization_id", T}, {"user_id", T}, {"type", T}, {"salary_amount", R}, {"max_balance_limit", R}, {"is_active", I}, {"phone_num_1", T}, {"phone_num_2", T}, {"last_transaction_at", T}, {"last_payment_at", T}, {"last_payment_amount", R}, {"suspended_at", T}, {"suspended_by", T}, {"permissions", T}, {"is_terminal", I}, {"terminal_activated_at", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"employees_org", {{"organization_id", true}}}, {"employees_user", {{"user_id", true}}}},
        false});
    // The order inside students_org_status matters: it serves an organisation's rows, with or
    // without a status, but not a search by status alone.
    s.tables.push_back({"students",
        {{"user_id", T}, {"organization_id", T}, {"status", T}, {"card_image", T}, {"university", T}, {"student_number", T}, {"phone_num", T}, {"rejection_reason", T}, {"reviewed_by", T}, {"reviewed_at", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"students_org_status", {{"organization_id", true}, {"status", true}}}, {"students_user", {{"user_id", true}}}},
        false});
    // Times are Text and compare character by character: "09:00" sorts before "10:00", but "9:00"
    // sorts after it, so writers need one fixed width.
    s.tables.push_back({"employee_shifts",
        {{"organization_id", T}, {"employee_id", T}, {"type", T}, {"start_time", T}, {"end_time", T}, {"day", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"employee_shifts_org_day", {{"organization_id", true}, {"day", true}}}, {"employee_shifts_employee", {{"employee_id", true}}}},
        false});
    // The empty second list declares no index, so finding an organisation by join_code or
    // manager_id has none to use.
    s.tables.push_back({"organizations",
        {{"manager_id", T}, {"name", T}, {"join_code", T}, {"email", T}, {"type", T}, {"address", T}, {"phone_num_1", T}, {"phone_num_2", T}, {"logo", T}, {"country_id", T}, {"is_active", I}, {"multi_storage_enabled", I}, {"chain_transfer_enabled", I}, {"students_enabled", I}, {"customer_user_edit_enabled", I}, {"fast_sailing_products", T}, {"tax_id", T}, {"attachments", T}, {"supplier_type", T}, {"supply_fields", T}, {"cash_opening_balance", R}, {"primary_count_completed_at", T}, {"timezone", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {},
        false});
    // The last_payment columns are stored values. Nothing here recomputes them when a row of
    // payments changes, so whoever writes the payment has to keep them in step.
    s.tables.push_back({"customers",
        {{"user_id", T}, {"organization_id", T}, {"type", T}, {"max_balance_limit", R}, {"is_active", I}, {"nickname", T}, {"phone_num_1", T}, {"phone_num_2", T}, {"last_transaction_at", T}, {"last_payment_at", T}, {"last_payment_amount", R}, {"allergy_ids", T}, {"other_allergy_names", T}, {"suspended_at", T}, {"suspended_by", T}, {"created_by", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"customers_org", {{"organization_id", true}}}, {"customers_user", {{"user_id", true}}}},
        false});
    // lat and lng are Text: convert them before any comparison or arithmetic, since "9.5" sorts
    // after "35.2" as a string.
    s.tables.push_back({"suppliers",
        {{"user_id", T}, {"organization_id", T}, {"commercial_type", T}, {"supply_field", T}, {"tax_number", T}, {"address", T}, {"lat", T}, {"lng", T}, {"attachments", T}, {"max_balance_limit", R}, {"is_active", I}, {"phone_num_1", T}, {"phone_num_2", T}, {"last_transaction_at", T}, {"last_payment_at", T}, {"last_payment_amount", R}, {"suspended_at", T}, {"suspended_by", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"suppliers_org", {{"organization_id", true}}}, {"suppliers_user", {{"user_id", true}}}},
        false});
    // Holds an organisation's own prices for a shared product. The index on both ids finds that
    // row but does not forbid a second one for the same pair; the index on product_id alone is
    // needed to search across organisations, because the first starts with organization_id.
    s.tables.push_back({"organization_products",
        {{"organization_id", T}, {"product_id", T}, {"cost_price", R}, {"last_purchase_cost", R}, {"avg_cost_price", R}, {"sell_price", R}, {"reorder_limit", I}, {"expire_date", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"org_products_org_product", {{"organization_id", true}, {"product_id", true}}}, {"org_products_product", {{"product_id", true}}}},
        false});
    // With created_at after customer_id or employee_id, one customer's or employee's orders can be
    // read in time order straight from the index, without a separate sort.
    s.tables.push_back({"orders",
        {{"organization_id", T}, {"customer_id", T}, {"employee_id", T}, {"sub_total", R}, {"discount", R}, {"tax_percentage", R}, {"tax", R}, {"total", R}, {"payment_method", T}, {"payment_status", T}, {"type", T}, {"status", T}, {"parent_id", T}, {"notes", T}, {"bank_number", T}, {"bank_name", T}, {"bank_transfer_date", T}, {"source_order_id", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"orders_org_type", {{"organization_id", true}, {"type", true}}}, {"orders_created_at", {{"created_at", true}}}, {"orders_customer_created", {{"customer_id", true}, {"created_at", true}}}, {"orders_employee_created", {{"employee_id", true}, {"created_at", true}}}, {"orders_employee", {{"employee_id", true}}}, {"orders_source_order", {{"source_order_id", true}}}},
        false});
    // Lines point to organization_product_id, not to a product, so reaching the product's name
    // goes through organization_products. discount is Text although discount_percentage and the
    // totals are Real.
    s.tables.push_back({"order_items",
        {{"order_id", T}, {"organization_id", T}, {"organization_product_id", T}, {"packs_quantity", R}, {"strips_quantity", R}, {"pills_quantity", R}, {"total_quantity", R}, {"unit_price", R}, {"subtotal", R}, {"total", R}, {"unit_cost", R}, {"cost_basis", T}, {"bonus", T}, {"discount_percentage", R}, {"discount", T}, {"expire_date", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"order_items_order", {{"order_id", true}}}, {"order_items_op", {{"organization_product_id", true}}}},
        false});
    // The money columns are Text here but Real in orders. Convert before comparing or sorting: as
    // strings, "100" comes before "20".
    s.tables.push_back({"order_requests",
        {{"organization_id", T}, {"employee_id", T}, {"supplier_id", T}, {"default_storage_id", T}, {"type", T}, {"parent_id", T}, {"invoice_number", T}, {"invoice_date", T}, {"sub_total", T}, {"discount", T}, {"tax_percentage", T}, {"tax", T}, {"total", T}, {"status", T}, {"notes", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"order_requests_org", {{"organization_id", true}}}, {"order_requests_supplier_created", {{"supplier_id", true}, {"created_at", false}}}, {"order_requests_org_created", {{"organization_id", true}, {"created_at", false}}}},
        false});
    // Carries both organization_product_id and product_id, each with its own index, while
    // order_items has only the first. bonus is Integer here and Text there, so code shared by both
    // tables cannot read it the same way.
    s.tables.push_back({"order_request_items",
        {{"organization_id", T}, {"order_request_id", T}, {"organization_product_id", T}, {"storage_id", T}, {"product_id", T}, {"quantity", R}, {"packs_quantity", R}, {"strips_quantity", R}, {"pills_quantity", R}, {"unit_price", T}, {"cost_price", T}, {"discount", T}, {"bonus", I}, {"expire_date", T}, {"note", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"ori_request", {{"order_request_id", true}}}, {"ori_op", {{"organization_product_id", true}}}, {"ori_product", {{"product_id", true}}}},
        false});
    // The summary columns let a list of drafts be shown without parsing payload. They are not
    // derived from it, so a change to payload must write them as well.
    s.tables.push_back({"purchase_drafts",
        {{"organization_id", T}, {"created_by_employee_id", T}, {"is_return_mode", I}, {"status", T}, {"payload", T}, {"summary_supplier_name", T}, {"summary_item_count", I}, {"summary_total", T}, {"note_to_manager", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"purchase_drafts_org_created", {{"organization_id", true}, {"created_at", false}}}},
        false});
    // The single index starts with product_id; a search by organisation or by status alone gets no
    // help from it.
    s.tables.push_back({"product_change_requests",
        {{"product_id", T}, {"organization_id", T}, {"requested_by", T}, {"kind", T}, {"before_payload", T}, {"after_payload", T}, {"changed_fields", T}, {"status", T}, {"rejection_reason", T}, {"reviewed_at", T}, {"reverted_at", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"pcr_product_status", {{"product_id", true}, {"status", true}}}},
        false});
    // Both indexes begin with organization_id, so a query by product_id must also give the
    // organisation to use one.
    s.tables.push_back({"shortage_items",
        {{"organization_id", T}, {"product_id", T}, {"organization_product_id", T}, {"product_name", T}, {"quantity", R}, {"note", T}, {"created_by_employee_id", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"shortage_items_org_created", {{"organization_id", true}, {"created_at", false}}}, {"shortage_items_product", {{"organization_id", true}, {"product_id", true}}}},
        false});
    // One table for payments tied to an order, a customer, an order request, a supplier or an
    // employee. The schema does not say which of these ids must be filled, so readers have to
    // allow for null in them. payments_parent finds the rows that point to a given payment.
    s.tables.push_back({"payments",
        {{"organization_id", T}, {"order_id", T}, {"customer_id", T}, {"order_request_id", T}, {"supplier_id", T}, {"employee_id", T}, {"payment_type", T}, {"direction", T}, {"parent_id", T}, {"bank_check_data", T}, {"cash_data", T}, {"bank_transfer_data", T}, {"bond_number", T}, {"discount", R}, {"amount", R}, {"notes", T}, {"image", T}, {"account_id", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"payments_customer_created", {{"customer_id", true}, {"created_at", true}}}, {"payments_supplier_created", {{"supplier_id", true}, {"created_at", true}}}, {"payments_org", {{"organization_id", true}}}, {"payments_order", {{"order_id", true}}}, {"payments_created_at", {{"created_at", true}}}, {"payments_parent", {{"parent_id", true}}}},
        false});
    // expenses_posted_due works when posted_at is fixed, IS NULL included, and can then go on to a
    // range of due_date; a search by due_date alone does not fit its order.
    s.tables.push_back({"expenses",
        {{"organization_id", T}, {"user_id", T}, {"name", T}, {"total", R}, {"type", T}, {"daily_amount", R}, {"description", T}, {"image", T}, {"from_date", T}, {"to_date", T}, {"due_date", T}, {"account_id", T}, {"account_name", T}, {"paid_amount", R}, {"payment_status", T}, {"wallet_id", T}, {"posted_at", T}, {"system_key", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"expenses_org", {{"organization_id", true}}}, {"expenses_posted_due", {{"posted_at", true}, {"due_date", true}}}},
        false});
    // The amounts here and paid_amount in expenses are stored separately, so adding, changing or
    // removing a payment needs a matching write to the expense, best in the same transaction.
    s.tables.push_back({"expense_payments",
        {{"organization_id", T}, {"expense_id", T}, {"account_id", T}, {"account_name", T}, {"amount", R}, {"paid_at", T}, {"created_by", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"expense_payments_expense", {{"expense_id", true}}}, {"expense_payments_org", {{"organization_id", true}}}},
        false});
    // Three indexes start with organization_product_id for different questions.
    // opt_op_storage_type has storage_id in the middle, so a search by type across all storages
    // needs opt_op_type instead. quantity, bonus_quantity and cost_price are Text and need
    // converting before arithmetic outside SQL.
    s.tables.push_back({"organization_product_transactions",
        {{"organization_id", T}, {"employee_id", T}, {"organization_product_id", T}, {"storage_id", T}, {"transfer_id", T}, {"chain_transfer_id", T}, {"stocktaking_id", T}, {"type", T}, {"quantity", T}, {"bonus_quantity", T}, {"cost_price", T}, {"cost_restated_at", T}, {"cost_restated_from", T}, {"expire_date", T}, {"batch_id", T}, {"description", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"opt_op_type", {{"organization_product_id", true}, {"type", true}}}, {"opt_op_created", {{"organization_product_id", true}, {"created_at", true}}}, {"opt_org", {{"organization_id", true}}}, {"opt_batch_type", {{"batch_id", true}, {"type", true}}}, {"opt_op_storage_type", {{"organization_product_id", true}, {"storage_id", true}, {"type", true}}}},
        false});
    // One row for each code of a product. value comes first in the index for lookup by code; two
    // products may share a value, so a lookup must be ready for several rows.
    s.tables.push_back({"product_identifiers",
        {{"product_id", T}, {"type", T}, {"value", T}, {"packaging_note", T}, {"is_primary", I}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"product_identifiers_value", {{"value", true}, {"product_id", true}}}, {"product_identifiers_product", {{"product_id", true}}}},
        false});
    // product_batches_op_expiry returns a product's batches by expiry, but expire_date is Text, so
    // that order matches the calendar only when dates are written year first with fixed width.
    s.tables.push_back({"product_batches",
        {{"organization_product_id", T}, {"organization_id", T}, {"expire_date", T}, {"lot_number", T}, {"gtin", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"product_batches_op_expiry", {{"organization_product_id", true}, {"expire_date", true}}}, {"product_batches_org", {{"organization_id", true}}}, {"product_batches_gtin", {{"gtin", true}}}},
        false});
    // amount and discount are Text, so a total has to convert them first, and ordering by amount
    // as stored is ordering by string.
    s.tables.push_back({"customer_transactions",
        {{"organization_id", T}, {"employee_id", T}, {"customer_id", T}, {"amount", T}, {"discount", T}, {"transaction_type", T}, {"description", T}, {"is_visa", I}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"ct_customer_created", {{"customer_id", true}, {"created_at", true}}}, {"ct_org", {{"organization_id", true}}}},
        false});
    // Has the same columns as customer_transactions with supplier_id in place of customer_id; a
    // column added to one for shared code has to be added to the other.
    s.tables.push_back({"supplier_transactions",
        {{"organization_id", T}, {"employee_id", T}, {"supplier_id", T}, {"amount", T}, {"discount", T}, {"transaction_type", T}, {"description", T}, {"is_visa", I}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"st_supplier_created", {{"supplier_id", true}, {"created_at", true}}}, {"st_org", {{"organization_id", true}}}},
        false});
    // Unlike the customer and supplier tables it has no is_visa column, and its index stops at
    // employee_id, so reading by date needs a sort.
    s.tables.push_back({"employee_transactions",
        {{"organization_id", T}, {"employee_id", T}, {"amount", T}, {"discount", T}, {"transaction_type", T}, {"description", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"et_employee", {{"employee_id", true}}}},
        false});
    // Both storage_id and storage_ids exist, but the index covers only the first. A storage named
    // only inside storage_ids is not found through it.
    s.tables.push_back({"stocktakings",
        {{"title", T}, {"organization_id", T}, {"storage_id", T}, {"storage_ids", T}, {"status", T}, {"type", T}, {"is_partial", I}, {"parent_stocktaking_id", T}, {"image", T}, {"notes", T}, {"approved_at", T}, {"approved_by_admin_id", T}, {"unapproved_at", T}, {"cost_price", R}, {"difference", R}, {"difference_cost", R}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"stocktakings_org", {{"organization_id", true}}}, {"stocktakings_storage", {{"storage_id", true}}}},
        false});
    // The pre_approval columns stand beside cost_price, sell_price and expire_date, with
    // pre_approval_snapshot_at for their time. reorder_limit has no such counterpart, so its
    // earlier value cannot be read back from this row.
    s.tables.push_back({"stocktaking_products",
        {{"stocktaking_id", T}, {"organization_id", T}, {"employee_id", T}, {"product_id", T}, {"organization_product_id", T}, {"storage_id", T}, {"expire_date", T}, {"gtin", T}, {"cost_price", R}, {"sell_price", R}, {"reorder_limit", I}, {"products_count", R}, {"products_count_in_stock", R}, {"difference", R}, {"difference_cost", R}, {"product_packs_count", I}, {"product_strips_count", I}, {"product_pills_count", I}, {"pre_approval_cost_price", R}, {"pre_approval_sell_price", R}, {"pre_approval_expire_date", T}, {"pre_approval_snapshot_at", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"sp_stocktaking", {{"stocktaking_id", true}}}, {"sp_op", {{"organization_product_id", true}}}, {"sp_stocktaking_storage", {{"stocktaking_id", true}, {"storage_id", true}}}},
        false});
    // There is no deleted_at here, so a query copied from stocktakings with a deleted_at filter
    // fails on this table.
    s.tables.push_back({"stocktaking_employees",
        {{"stocktaking_id", T}, {"employee_id", T}, {"organization_id", T}, {"status", T}, {"synced_at", T}, {"created_at", T}, {"updated_at", T}},
        {{"se_stocktaking", {{"stocktaking_id", true}}}},
        false});
    // Has no organization_id: these rows are not divided by organisation, and an organisation's
    // own prices live in organization_products. alternative_barcodes is one unindexed Text column,
    // so a lookup through bar_code or qr_code misses the codes in it. Mind two names one letter
    // apart: reference_price_source is Text, reference_price_sources Integer.
    s.tables.push_back({"products",
        {{"name", T}, {"description", T}, {"category_id", T}, {"dosage_form_id", T}, {"price", R}, {"product_strips_count", I}, {"product_pills_count", I}, {"bar_code", T}, {"qr_code", T}, {"alternative_barcodes", T}, {"image", T}, {"company", T}, {"is_active", I}, {"status", T}, {"equivalence_full_key", T}, {"equivalence_base_key", T}, {"reference_sell_price", R}, {"reference_price_source", T}, {"reference_price_sources", I}, {"reference_price_at", T}, {"official_public_price", R}, {"official_cost_price", R}, {"official_list_version", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"products_bar_code", {{"bar_code", true}}}, {"products_qr_code", {{"qr_code", true}}}, {"products_equivalence_base", {{"equivalence_base_key", true}}}},
        false});
    // The closing flag is true here, for the two product_code_index tables and for
    // terminal_operator_log; the remaining tables pass false. Keep it when copying an entry.
    // folded has no index, so a search in it reads through the rows.
    s.tables.push_back({"product_search_index",
        {{"folded", T}, {"updated_at", T}},
        {},
        true});
    // Several rows can belong to one product. Going from a product back to its codes needs the
    // second index, since the first is ordered by code.
    s.tables.push_back({"product_code_index",
        {{"product_id", T}, {"code", T}, {"code_type", I}, {"updated_at", T}},
        {{"product_code_index_code", {{"code", true}}}, {"product_code_index_product", {{"product_id", true}}}},
        true});
    // Declares nothing but value, so no other column listed here can tell what a row's value
    // belongs to.
    s.tables.push_back({"product_code_index_meta",
        {{"value", T}},
        {},
        true});
    // Without deleted_at a row cannot be marked as removed the way employees can; it has to be
    // overwritten or deleted.
    s.tables.push_back({"terminal_pins",
        {{"organization_id", T}, {"employee_id", T}, {"pin_hash", T}, {"created_at", T}, {"updated_at", T}},
        {{"terminal_pins_employee", {{"employee_id", true}}}},
        false});
    // The terminal's user and the employee working at it are separate columns. Only the former is
    // indexed, so finding the session without ended_at means filtering that terminal's rows.
    s.tables.push_back({"terminal_operator_sessions",
        {{"organization_id", T}, {"terminal_user_id", T}, {"employee_id", T}, {"started_at", T}, {"ended_at", T}, {"created_at", T}, {"updated_at", T}},
        {{"terminal_operator_sessions_terminal", {{"terminal_user_id", true}}}},
        false});
    // first_crud_id is Integer, which keeps 9 before 10; as Text, "10" would come first. Its index
    // can find the greatest value not above a given number: with rows at 5 and 12, the number 9
    // leads to 5.
    s.tables.push_back({"terminal_operator_log",
        {{"first_crud_id", I}, {"actor_user_id", T}, {"actor_grant_id", T}, {"started_at", T}, {"session_id", T}},
        {{"terminal_operator_log_first", {{"first_crud_id", true}}}},
        true});
    // ATCCode and the two pregnancy_category columns contain capitals, unlike the other column
    // names. SQL ignores the case, but code that looks up a result column by string may not.
    s.tables.push_back({"active_ingredients",
        {{"name", T}, {"description", T}, {"indications_dosage", T}, {"offlabel_uses", T}, {"contradictions", T}, {"cautions", T}, {"pharmacokinetic_parameters", T}, {"drug_interactions", T}, {"side_effects", T}, {"patient_educations", T}, {"ATCCode", T}, {"pregnancy_category_FDA", T}, {"pregnancy_category_TGA", T}, {"lactation", T}, {"mechanism_of_action", T}, {"children_doses", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {},
        false});
    // Links products and ingredients many to many, with an index for each direction. strength is
    // Text and its unit a separate id, so two strengths can be compared only after taking both
    // into account.
    s.tables.push_back({"product_active_ingredients",
        {{"product_id", T}, {"active_ingredient_id", T}, {"strength", T}, {"unit_id", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"pai_product", {{"product_id", true}}}, {"pai_ingredient", {{"active_ingredient_id", true}}}},
        false});
    // units, dosage_forms and allergies share the same four columns and have no index, so a lookup
    // by name has none to use.
    s.tables.push_back({"units",
        {{"name", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {},
        false});
    // The display column is title here, not name as in units and categories, so a generic lookup
    // by name does not fit this table.
    s.tables.push_back({"banks",
        {{"title", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {},
        false});
    // Differs from the plain name lists by its description column; products refer to it through
    // category_id, which has no index there.
    s.tables.push_back({"categories",
        {{"name", T}, {"description", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {},
        false});
    // Products point here through dosage_form_id. Listing the products of one form has no index to
    // use, as products declares none on that column.
    s.tables.push_back({"dosage_forms",
        {{"name", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {},
        false});
    // Customers keep allergy_ids in a single Text column, so matching them to these rows takes
    // parsing, not a plain join on equal ids.
    s.tables.push_back({"allergies",
        {{"name", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {},
        false});
    // Both indexes start with notifiable_id and leave out notifiable_type, so a filter on the type
    // is applied to the rows found. Unread rows, those with a null read_at, can be reached through
    // the second. deleted_at stands before created_at here, so do not rely on timestamps having
    // the same positions in each table.
    s.tables.push_back({"notifications",
        {{"type", T}, {"notifiable_type", T}, {"notifiable_id", T}, {"organization_id", T}, {"data", T}, {"read_at", T}, {"deleted_at", T}, {"created_at", T}, {"updated_at", T}},
        {{"notifications_recipient_created", {{"notifiable_id", true}, {"created_at", false}}}, {"notifications_recipient_unread", {{"notifiable_id", true}, {"read_at", true}}}},
        false});
    // The index leaves out organization_id: a user with the same group_key in two organisations
    // gets both rows back, and the query has to tell them apart.
    s.tables.push_back({"notification_preferences",
        {{"user_id", T}, {"organization_id", T}, {"group_key", T}, {"enabled", I}, {"created_at", T}, {"updated_at", T}},
        {{"notification_prefs_owner", {{"user_id", true}, {"group_key", true}}}},
        false});
    // One organisation may have several accounts at the same bank, which bank_id alone cannot
    // distinguish; cashbox_count_lines and ledger_entries therefore have room for
    // organization_bank_id beside bank_id.
    s.tables.push_back({"organization_banks",
        {{"organization_id", T}, {"bank_id", T}, {"opening_balance", R}, {"account_number", T}, {"account_holder", T}, {"label", T}, {"is_active", I}, {"accepts_visa", I}, {"notes", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"organization_banks_org_active", {{"organization_id", true}, {"is_active", true}}}},
        false});
    // The index orders by counted_at, not created_at, so a list sorted by created_at does not
    // profit from it.
    s.tables.push_back({"cashbox_counts",
        {{"organization_id", T}, {"is_primary", I}, {"counted_at", T}, {"counted_by", T}, {"total_variance", R}, {"notes", T}, {"status", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"cashbox_counts_org_time_idx", {{"organization_id", true}, {"counted_at", true}}}},
        false});
    // variance is stored beside the expected and counted amounts, and nothing here recalculates it
    // when either changes. The lines have no deleted_at although cashbox_counts does, so leaving
    // out the lines of a deleted count takes a join through cashbox_count_id.
    s.tables.push_back({"cashbox_count_lines",
        {{"cashbox_count_id", T}, {"organization_id", T}, {"wallet_kind", T}, {"bank_id", T}, {"organization_bank_id", T}, {"expected_amount", R}, {"counted_amount", R}, {"variance", R}, {"ledger_entry_id", T}, {"created_at", T}, {"updated_at", T}},
        {{"cashbox_count_lines_session_box_idx", {{"cashbox_count_id", true}, {"wallet_kind", true}, {"organization_bank_id", true}}}, {"cashbox_count_lines_org_box_time_idx", {{"organization_id", true}, {"wallet_kind", true}, {"organization_bank_id", true}, {"created_at", true}}}},
        false});
    // The two wallet indexes differ only in their third column, bank_id against
    // organization_bank_id; a query must fix the first three columns of one to read its rows by
    // occurred_at. source_id is only meaningful together with source_type, which is why
    // ledger_org_source places the type before it.
    s.tables.push_back({"ledger_entries",
        {{"organization_id", T}, {"occurred_at", T}, {"kind", T}, {"wallet_kind", T}, {"bank_id", T}, {"organization_bank_id", T}, {"direction", T}, {"amount", R}, {"user_id", T}, {"source_type", T}, {"source_id", T}, {"description", T}, {"is_reversal", I}, {"reverses_id", T}, {"cheque_cleared_at", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"ledger_org_wallet_bank_at", {{"organization_id", true}, {"wallet_kind", true}, {"bank_id", true}, {"occurred_at", false}}}, {"ledger_org_wallet_acct_at", {{"organization_id", true}, {"wallet_kind", true}, {"organization_bank_id", true}, {"occurred_at", false}}}, {"ledger_org_at", {{"organization_id", true}, {"occurred_at", false}}}, {"ledger_org_source", {{"organization_id", true}, {"source_type", true}, {"source_id", true}}}, {"ledger_org_kind_at", {{"organization_id", true}, {"kind", true}, {"occurred_at", false}}}},
        false});
    // The shares are plain numbers on each row; nothing here makes the shares of one
    // organisation's partners add up, so a change to one partner does not adjust the others.
    s.tables.push_back({"organization_partners",
        {{"organization_id", T}, {"name", T}, {"type", T}, {"profit_share", R}, {"loss_share", R}, {"profit_share_custom", I}, {"opening_capital_share", R}, {"notes", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"org_partners_org", {{"organization_id", true}}}},
        false});
    // The index needs organization_id before organization_partner_id, so give both even though the
    // partner already belongs to one organisation.
    s.tables.push_back({"organization_partner_contributions",
        {{"organization_id", T}, {"organization_partner_id", T}, {"kind", T}, {"amount", R}, {"occurred_at", T}, {"description", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"org_partner_contrib_partner_at", {{"organization_id", true}, {"organization_partner_id", true}, {"occurred_at", false}}}},
        false});
    // No column holds a reduced value; one has to be worked out from value, acquired_at and
    // useful_life_months, with care for a null or zero number of months before dividing.
    s.tables.push_back({"fixed_assets",
        {{"organization_id", T}, {"name", T}, {"value", R}, {"acquired_at", T}, {"useful_life_months", I}, {"notes", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"fixed_assets_org", {{"organization_id", true}}}},
        false});
    // principal and outstanding are stored independently, so recording a repayment means writing
    // outstanding itself.
    s.tables.push_back({"loans",
        {{"organization_id", T}, {"lender", T}, {"principal", R}, {"outstanding", R}, {"taken_at", T}, {"notes", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"loans_org", {{"organization_id", true}}}},
        false});
    // Rows belong to an organisation within a chain_key, but the indexes cover only product and
    // chain; a search by organisation alone has no index.
    s.tables.push_back({"chain_stock_snapshot",
        {{"chain_key", T}, {"organization_id", T}, {"product_id", T}, {"available_qty", R}, {"nearest_expiry", T}, {"created_at", T}, {"updated_at", T}},
        {{"chain_stock_snapshot_product", {{"product_id", true}}}, {"chain_stock_snapshot_chain", {{"chain_key", true}}}},
        false});
    // is_main is an ordinary column: the schema does not stop an organisation from having two main
    // storages or none, so code that picks the main one must handle both.
    s.tables.push_back({"organization_storages",
        {{"organization_id", T}, {"name", T}, {"code", T}, {"type", T}, {"address", T}, {"notes", T}, {"is_main", I}, {"is_active", I}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"storages_org", {{"organization_id", true}}}},
        false});
    // Source and destination have an index each, because a joint one starting with from_storage_id
    // would not help to find what arrived in a storage.
    s.tables.push_back({"storage_transfers",
        {{"organization_id", T}, {"from_storage_id", T}, {"to_storage_id", T}, {"employee_id", T}, {"reverses_transfer_id", T}, {"total_cost", R}, {"notes", T}, {"executed_at", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"storage_transfers_org", {{"organization_id", true}}}, {"storage_transfers_from", {{"from_storage_id", true}}}, {"storage_transfers_to", {{"to_storage_id", true}}}},
        false});
    // quantity and cost_price are Text while total_cost on the transfer is Real, so checking the
    // items against that total takes a conversion and a rounding.
    s.tables.push_back({"storage_transfer_items",
        {{"organization_id", T}, {"storage_transfer_id", T}, {"organization_product_id", T}, {"quantity", T}, {"cost_price", T}, {"expire_date", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"sti_transfer", {{"storage_transfer_id", true}}}, {"sti_op", {{"organization_product_id", true}}}},
        false});
    // Has no organization_id: an organisation's transfers are those where it is either sender or
    // receiver, so a query has to test both columns, each of which has its own index.
    s.tables.push_back({"chain_transfers",
        {{"chain_key", T}, {"from_organization_id", T}, {"to_organization_id", T}, {"status", T}, {"is_pull_request", I}, {"cost_value", R}, {"initiated_by_employee_id", T}, {"accepted_by_employee_id", T}, {"notes", T}, {"reverses_transfer_id", T}, {"requested_at", T}, {"sent_at", T}, {"received_at", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"chain_transfers_chain", {{"chain_key", true}}}, {"chain_transfers_from", {{"from_organization_id", true}}}, {"chain_transfers_to", {{"to_organization_id", true}}}},
        false});
    // qty_sent and qty_received are Text: "10" and "10.0" differ as strings, so convert both
    // before looking for a shortfall. The organisations are found only through chain_transfer_id.
    s.tables.push_back({"chain_transfer_items",
        {{"chain_key", T}, {"chain_transfer_id", T}, {"product_id", T}, {"qty_sent", T}, {"qty_received", T}, {"cost_price", T}, {"sell_price", T}, {"expire_date", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"cti_transfer", {{"chain_transfer_id", true}}}, {"cti_product", {{"product_id", true}}}},
        false});
    // gold_price and nisab are kept with the result, so an old calculation can be shown with the
    // figures stored at the time. lines and partner_split are single Text columns that cannot be
    // filtered by their parts.
    s.tables.push_back({"zakat_calculations",
        {{"organization_id", T}, {"created_by", T}, {"calendar", T}, {"hawl_date", T}, {"next_hawl_date", T}, {"lines", T}, {"branch_amount", R}, {"gold_price", R}, {"nisab", R}, {"owner_total", R}, {"zakat_amount", R}, {"partner_split", T}, {"expense_id", T}, {"created_at", T}, {"updated_at", T}, {"deleted_at", T}},
        {{"zakat_calculations_org_created", {{"organization_id", true}, {"created_at", true}}}},
        false});
    // The tables are in the order of the pushes above, so inserting an entry shifts the position
    // of those after it.
    return s;
}

} // namespace

// The one way into this schema from other units; they get a const reference and cannot alter it.
const syncdb::Schema &appSchema()
{
    // Built on the first call and only once, even when several threads make that call together;
    // the others wait until it is complete.
    static const syncdb::Schema schema = buildSchema();
    // The object lives until the program's static objects are destroyed, so callers may keep the
    // reference instead of copying the schema.
    return schema;
}
