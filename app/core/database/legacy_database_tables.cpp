// The statements of the legacy plain database file, one entry per table in creation order.
#include "core/database/legacy_database.h"

namespace {
// The list is built on the first call and then shared. C++ guards the set-up of a local static
// against threads meeting there, which matters because openAt can run on a worker thread.
const std::vector<LegacyDatabase::TableStatements> &tableList()
{
    // A table may name a parent that comes later: account_deletions refers to users, the last
    // entry, and SQLite accepts that when creating a table. The ON DELETE rules take effect only
    // on a connection where foreign keys are enforced. Every statement says IF NOT EXISTS, so
    // running an entry again leaves an existing table or index as it is, even if the text here has
    // changed since.
    static const std::vector<LegacyDatabase::TableStatements> list = {
        {"account_deletion_reasons",
         {"CREATE TABLE IF NOT EXISTS \"account_deletion_reasons\" (\"id\" varchar PRIMARY KEY NOT NULL, \"name\" TEXT NOT NULL, \"key\" varchar NOT NULL, \"is_active\" tinyint(1) NOT NULL DEFAULT '1', \"order\" INTEGER NOT NULL DEFAULT '0', \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime)",
          "CREATE UNIQUE INDEX IF NOT EXISTS \"account_deletion_reasons_key_unique\" ON \"account_deletion_reasons\" (\"key\")"}},
        {"account_deletions",
         {"CREATE TABLE IF NOT EXISTS \"account_deletions\" (\"id\" varchar PRIMARY KEY NOT NULL, \"user_id\" varchar NOT NULL, \"reason_id\" varchar, \"other_reason\" TEXT, \"created_at\" datetime, \"updated_at\" datetime, FOREIGN KEY (\"user_id\") REFERENCES \"users\" (\"id\"), FOREIGN KEY (\"reason_id\") REFERENCES \"account_deletion_reasons\" (\"id\"))"}},
        {"active_ingredients",
         {"CREATE TABLE IF NOT EXISTS \"active_ingredients\" (\"id\" varchar PRIMARY KEY NOT NULL, \"name\" varchar NOT NULL, \"description\" varchar, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime)"}},
        {"admins",
         {"CREATE TABLE IF NOT EXISTS \"admins\" (\"id\" INTEGER PRIMARY KEY NOT NULL, \"country_id\" varchar, \"name\" varchar NOT NULL, \"email\" varchar NOT NULL, \"password\" varchar NOT NULL, \"email_verified_at\" datetime, \"remember_token\" varchar, \"language\" varchar NOT NULL DEFAULT 'en', \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"country_id\") REFERENCES \"countries\" (\"id\") ON DELETE SET NULL)",
          "CREATE UNIQUE INDEX IF NOT EXISTS \"admins_email_unique\" ON \"admins\" (\"email\")"}},
        {"ads",
         {"CREATE TABLE IF NOT EXISTS \"ads\" (\"id\" varchar PRIMARY KEY NOT NULL, \"title\" varchar NOT NULL, \"description\" TEXT NOT NULL, \"requirements\" TEXT, \"company_name\" varchar NOT NULL, \"location\" varchar, \"salary_range\" varchar, \"image\" varchar, \"application_url\" varchar, \"start_date\" datetime NOT NULL, \"end_date\" datetime, \"status\" tinyint(1) NOT NULL DEFAULT '1', \"user_id\" varchar, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"user_id\") REFERENCES \"users\" (\"id\") ON DELETE SET NULL)"}},
        {"allergies",
         {"CREATE TABLE IF NOT EXISTS \"allergies\" (\"id\" varchar PRIMARY KEY NOT NULL, \"name\" TEXT NOT NULL, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime)"}},
        {"answers",
         {"CREATE TABLE IF NOT EXISTS \"answers\" (\"id\" varchar PRIMARY KEY NOT NULL, \"question_id\" varchar NOT NULL, \"content\" TEXT NOT NULL, \"order\" INTEGER NOT NULL DEFAULT '0', \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"question_id\") REFERENCES \"questions\" (\"id\") ON DELETE CASCADE)"}},
        {"cache",
         {"CREATE TABLE IF NOT EXISTS \"cache\" (\"key\" varchar PRIMARY KEY NOT NULL, \"value\" TEXT NOT NULL, \"expiration\" INTEGER NOT NULL)"}},
        {"cache_locks",
         {"CREATE TABLE IF NOT EXISTS \"cache_locks\" (\"key\" varchar PRIMARY KEY NOT NULL, \"owner\" varchar NOT NULL, \"expiration\" INTEGER NOT NULL)"}},
        {"categories",
         {"CREATE TABLE IF NOT EXISTS \"categories\" (\"id\" varchar PRIMARY KEY NOT NULL, \"name\" TEXT NOT NULL, \"description\" TEXT, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime)"}},
        {"countries",
         {"CREATE TABLE IF NOT EXISTS \"countries\" (\"id\" varchar PRIMARY KEY NOT NULL, \"name\" varchar NOT NULL, \"iso_code\" varchar NOT NULL, \"iso_code_2\" varchar NOT NULL, \"phone_code\" varchar, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime)",
          "CREATE UNIQUE INDEX IF NOT EXISTS \"countries_iso_code_2_unique\" ON \"countries\" (\"iso_code_2\")",
          "CREATE UNIQUE INDEX IF NOT EXISTS \"countries_iso_code_unique\" ON \"countries\" (\"iso_code\")"}},
        {"customer_transactions",
         {"CREATE TABLE IF NOT EXISTS \"customer_transactions\" (\"id\" INTEGER PRIMARY KEY NOT NULL, \"customer_id\" varchar NOT NULL, \"amount\" numeric NOT NULL, \"transaction_type\" varchar NOT NULL, \"description\" TEXT, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"customer_id\") REFERENCES \"customers\" (\"id\") ON DELETE CASCADE)"}},
        {"customers",
         {"CREATE TABLE IF NOT EXISTS \"customers\" (\"id\" varchar PRIMARY KEY NOT NULL, \"user_id\" varchar NOT NULL, \"organization_id\" varchar, \"type\" varchar NOT NULL, \"phone_num_1\" varchar, \"phone_num_2\" varchar, \"max_balance_limit\" float NOT NULL DEFAULT '0', \"is_active\" tinyint(1) NOT NULL DEFAULT '1', \"nickname\" TEXT NOT NULL, \"last_transaction_at\" datetime, \"last_payment_at\" datetime, \"last_payment_amount\" float NOT NULL DEFAULT '0', \"allergy_ids\" TEXT, \"other_allergy_names\" TEXT, \"suspended_at\" datetime, \"suspended_by\" varchar, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"user_id\") REFERENCES \"users\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"organization_id\") REFERENCES \"organizations\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"suspended_by\") REFERENCES \"users\" (\"id\") ON DELETE SET NULL)"}},
        {"doctors",
         {"CREATE TABLE IF NOT EXISTS \"doctors\" (\"id\" varchar PRIMARY KEY NOT NULL, \"name\" varchar NOT NULL, \"title\" varchar, \"specialty\" varchar NOT NULL, \"bio\" TEXT, \"image\" varchar, \"contact_info\" TEXT, \"status\" tinyint(1) NOT NULL DEFAULT '1', \"user_id\" varchar, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"user_id\") REFERENCES \"users\" (\"id\") ON DELETE SET NULL)"}},
        {"dosage_forms",
         {"CREATE TABLE IF NOT EXISTS \"dosage_forms\" (\"id\" varchar PRIMARY KEY NOT NULL, \"name\" TEXT NOT NULL, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime)"}},
        {"employees",
         {"CREATE TABLE IF NOT EXISTS \"employees\" (\"id\" varchar PRIMARY KEY NOT NULL, \"organization_id\" varchar NOT NULL, \"user_id\" varchar NOT NULL, \"type\" varchar NOT NULL DEFAULT 'employee', \"balance\" float NOT NULL DEFAULT '0', \"phone_num_1\" varchar, \"phone_num_2\" varchar, \"salary_amount\" float, \"max_balance_limit\" float NOT NULL DEFAULT '0', \"is_active\" tinyint(1) NOT NULL DEFAULT '1', \"last_transaction_at\" datetime, \"last_payment_at\" datetime, \"last_payment_amount\" float NOT NULL DEFAULT '0', \"total_balance\" float NOT NULL DEFAULT '0', \"suspended_at\" datetime, \"suspended_by\" varchar, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"organization_id\") REFERENCES \"organizations\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"user_id\") REFERENCES \"users\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"suspended_by\") REFERENCES \"users\" (\"id\") ON DELETE SET NULL)"}},
        {"expenses",
         {"CREATE TABLE IF NOT EXISTS \"expenses\" (\"id\" varchar PRIMARY KEY NOT NULL, \"organization_id\" varchar NOT NULL, \"user_id\" varchar NOT NULL, \"name\" varchar NOT NULL, \"total\" float NOT NULL, \"type\" varchar NOT NULL DEFAULT 'daily', \"daily_amount\" float NOT NULL, \"description\" TEXT, \"image\" TEXT, \"from_date\" datetime, \"to_date\" datetime, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"organization_id\") REFERENCES \"organizations\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"user_id\") REFERENCES \"users\" (\"id\") ON DELETE CASCADE)"}},
        {"failed_jobs",
         {"CREATE TABLE IF NOT EXISTS \"failed_jobs\" (\"id\" INTEGER PRIMARY KEY NOT NULL, \"uuid\" varchar NOT NULL, \"connection\" TEXT NOT NULL, \"queue\" TEXT NOT NULL, \"payload\" TEXT NOT NULL, \"exception\" TEXT NOT NULL, \"failed_at\" datetime NOT NULL DEFAULT CURRENT_TIMESTAMP)",
          "CREATE UNIQUE INDEX IF NOT EXISTS \"failed_jobs_uuid_unique\" ON \"failed_jobs\" (\"uuid\")"}},
        {"groups",
         {"CREATE TABLE IF NOT EXISTS \"groups\" (\"id\" varchar PRIMARY KEY NOT NULL, \"name\" TEXT NOT NULL, \"description\" TEXT, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime)"}},
        {"job_batches",
         {"CREATE TABLE IF NOT EXISTS \"job_batches\" (\"id\" varchar PRIMARY KEY NOT NULL, \"name\" varchar NOT NULL, \"total_jobs\" INTEGER NOT NULL, \"pending_jobs\" INTEGER NOT NULL, \"failed_jobs\" INTEGER NOT NULL, \"failed_job_ids\" TEXT NOT NULL, \"options\" TEXT, \"cancelled_at\" INTEGER, \"created_at\" INTEGER NOT NULL, \"finished_at\" INTEGER)"}},
        {"jobs",
         {"CREATE TABLE IF NOT EXISTS \"jobs\" (\"id\" INTEGER PRIMARY KEY NOT NULL, \"queue\" varchar NOT NULL, \"payload\" TEXT NOT NULL, \"attempts\" INTEGER NOT NULL, \"reserved_at\" INTEGER, \"available_at\" INTEGER NOT NULL, \"created_at\" INTEGER NOT NULL)",
          "CREATE INDEX IF NOT EXISTS \"jobs_queue_index\" ON \"jobs\" (\"queue\")"}},
        {"migrations",
         {"CREATE TABLE IF NOT EXISTS \"migrations\" (\"id\" INTEGER PRIMARY KEY NOT NULL, \"migration\" varchar NOT NULL, \"batch\" INTEGER NOT NULL)"}},
        {"model_has_permissions",
         {"CREATE TABLE IF NOT EXISTS \"model_has_permissions\" (\"permission_id\" INTEGER NOT NULL, \"model_type\" varchar NOT NULL, \"model_id\" varchar NOT NULL, PRIMARY KEY (\"permission_id\", \"model_id\", \"model_type\"), FOREIGN KEY (\"permission_id\") REFERENCES \"permissions\" (\"id\") ON DELETE CASCADE)",
          "CREATE INDEX IF NOT EXISTS \"model_has_permissions_model_id_model_type_index\" ON \"model_has_permissions\" (\"model_id\", \"model_type\")"}},
        {"model_has_roles",
         {"CREATE TABLE IF NOT EXISTS \"model_has_roles\" (\"role_id\" INTEGER NOT NULL, \"model_type\" varchar NOT NULL, \"model_id\" varchar NOT NULL, PRIMARY KEY (\"role_id\", \"model_id\", \"model_type\"), FOREIGN KEY (\"role_id\") REFERENCES \"roles\" (\"id\") ON DELETE CASCADE)",
          "CREATE INDEX IF NOT EXISTS \"model_has_roles_model_id_model_type_index\" ON \"model_has_roles\" (\"model_id\", \"model_type\")"}},
        {"offers",
         {"CREATE TABLE IF NOT EXISTS \"offers\" (\"id\" varchar PRIMARY KEY NOT NULL, \"title\" varchar NOT NULL, \"description\" TEXT, \"image\" varchar, \"url\" varchar, \"start_date\" datetime NOT NULL, \"end_date\" datetime, \"status\" tinyint(1) NOT NULL DEFAULT '1', \"position\" varchar NOT NULL DEFAULT 'sidebar', \"user_id\" varchar NOT NULL, \"created_at\" datetime, \"updated_at\" datetime, FOREIGN KEY (\"user_id\") REFERENCES \"users\" (\"id\") ON DELETE CASCADE)"}},
        {"onboardings",
         {"CREATE TABLE IF NOT EXISTS \"onboardings\" (\"id\" INTEGER PRIMARY KEY NOT NULL, \"order\" INTEGER NOT NULL DEFAULT '0', \"image\" varchar, \"title\" TEXT NOT NULL, \"description\" TEXT NOT NULL, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime)"}},
        {"order_items",
         {"CREATE TABLE IF NOT EXISTS \"order_items\" (\"id\" varchar PRIMARY KEY NOT NULL, \"order_id\" varchar NOT NULL, \"organization_product_id\" varchar NOT NULL, \"packs_quantity\" float NOT NULL DEFAULT '0', \"strips_quantity\" float NOT NULL DEFAULT '0', \"pill_quantity\" float NOT NULL DEFAULT '0', \"total_quantity\" float NOT NULL DEFAULT '0', \"unit_price\" float NOT NULL, \"subtotal\" float NOT NULL, \"total\" float NOT NULL, \"bonus\" varchar, \"discount_percentage\" float, \"expire_date\" date, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"order_id\") REFERENCES \"orders\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"organization_product_id\") REFERENCES \"organization_products\" (\"id\") ON DELETE CASCADE)",
          "CREATE INDEX IF NOT EXISTS \"order_items_organization_product_id_index\" ON \"order_items\" (\"organization_product_id\")",
          "CREATE INDEX IF NOT EXISTS \"order_items_order_id_index\" ON \"order_items\" (\"order_id\")",
          "CREATE UNIQUE INDEX IF NOT EXISTS \"order_items_order_id_organization_product_id_unique\" ON \"order_items\" (\"order_id\", \"organization_product_id\")"}},
        {"order_request_items",
         {"CREATE TABLE IF NOT EXISTS \"order_request_items\" (\"id\" varchar PRIMARY KEY NOT NULL, \"order_request_id\" varchar NOT NULL, \"organization_id\" varchar, \"organization_product_id\" varchar NOT NULL, \"product_id\" varchar, \"quantity\" INTEGER NOT NULL DEFAULT '0', \"cost_price\" varchar, \"unit_price\" varchar, \"bonus\" numeric, \"discount\" varchar, \"expire_date\" date, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"order_request_id\") REFERENCES \"order_requests\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"organization_product_id\") REFERENCES \"organization_products\" (\"id\") ON DELETE CASCADE)",
          "CREATE INDEX IF NOT EXISTS \"order_request_items_organization_product_id_index\" ON \"order_request_items\" (\"organization_product_id\")",
          "CREATE INDEX IF NOT EXISTS \"order_request_items_product_id_index\" ON \"order_request_items\" (\"product_id\")",
          "CREATE INDEX IF NOT EXISTS \"order_request_items_order_request_id_index\" ON \"order_request_items\" (\"order_request_id\")"}},
        {"order_requests",
         {"CREATE TABLE IF NOT EXISTS \"order_requests\" (\"id\" varchar PRIMARY KEY NOT NULL, \"employee_id\" varchar, \"organization_id\" varchar NOT NULL, \"supplier_id\" varchar NOT NULL, \"invoice_number\" varchar, \"invoice_date\" datetime, \"sub_total\" float NOT NULL DEFAULT '0', \"discount\" float NOT NULL DEFAULT '0', \"tax\" float NOT NULL DEFAULT '0', \"tax_percentage\" float NOT NULL DEFAULT '0', \"total\" float NOT NULL DEFAULT '0', \"notes\" TEXT, \"parent_id\" varchar, \"type\" varchar NOT NULL DEFAULT 'purchase', \"status\" varchar NOT NULL DEFAULT 'pending', \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime)"}},
        {"orders",
         {"CREATE TABLE IF NOT EXISTS \"orders\" (\"id\" varchar PRIMARY KEY NOT NULL, \"source_organization_id\" varchar, \"destination_organization_id\" varchar, \"source_user_id\" varchar, \"source_user_type\" varchar, \"destination_user_id\" varchar, \"destination_user_type\" varchar, \"added_by_org_id\" varchar, \"page\" varchar NOT NULL, \"order_request_id\" varchar, \"currency\" varchar NOT NULL, \"sub_total\" float NOT NULL DEFAULT '0', \"discount\" float NOT NULL DEFAULT '0', \"tax_percentage\" float NOT NULL DEFAULT '0', \"tax\" float NOT NULL DEFAULT '0', \"total\" float NOT NULL DEFAULT '0', \"amount_paid\" float NOT NULL DEFAULT '0', \"amount_due\" float NOT NULL DEFAULT '0', \"payment_method\" varchar, \"payment_status\" varchar NOT NULL DEFAULT 'pending', \"type\" varchar NOT NULL DEFAULT 'order', \"status\" varchar NOT NULL DEFAULT 'pending', \"notes\" TEXT, \"bank_number\" varchar, \"bank_name\" varchar, \"bank_transfer_date\" datetime, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"source_organization_id\") REFERENCES \"organizations\" (\"id\") ON DELETE SET NULL, FOREIGN KEY (\"destination_organization_id\") REFERENCES \"organizations\" (\"id\") ON DELETE SET NULL, FOREIGN KEY (\"source_user_id\") REFERENCES \"users\" (\"id\") ON DELETE SET NULL, FOREIGN KEY (\"destination_user_id\") REFERENCES \"users\" (\"id\") ON DELETE SET NULL, FOREIGN KEY (\"added_by_org_id\") REFERENCES \"organizations\" (\"id\") ON DELETE SET NULL, FOREIGN KEY (\"order_request_id\") REFERENCES \"order_requests\" (\"id\") ON DELETE SET NULL)",
          "CREATE INDEX IF NOT EXISTS \"orders_status_index\" ON \"orders\" (\"status\")",
          "CREATE INDEX IF NOT EXISTS \"orders_payment_status_index\" ON \"orders\" (\"payment_status\")",
          "CREATE INDEX IF NOT EXISTS \"orders_destination_organization_id_index\" ON \"orders\" (\"destination_organization_id\")",
          "CREATE INDEX IF NOT EXISTS \"orders_source_organization_id_index\" ON \"orders\" (\"source_organization_id\")"}},
        {"organization_products",
         {"CREATE TABLE IF NOT EXISTS \"organization_products\" (\"id\" varchar PRIMARY KEY NOT NULL, \"organization_id\" varchar NOT NULL, \"product_id\" varchar NOT NULL, \"cost_price\" float, \"sell_price\" float, \"reorder_limit\" INTEGER, \"expire_date\" date, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"organization_id\") REFERENCES \"organizations\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"product_id\") REFERENCES \"products\" (\"id\") ON DELETE CASCADE)"}},
        {"organizations",
         {"CREATE TABLE IF NOT EXISTS \"organizations\" (\"id\" varchar PRIMARY KEY NOT NULL, \"manager_id\" varchar NOT NULL, \"name\" varchar NOT NULL, \"type\" varchar NOT NULL, \"address\" TEXT, \"phone_num_1\" varchar, \"phone_num_2\" varchar, \"logo\" varchar, \"country_id\" varchar, \"is_active\" tinyint(1) NOT NULL DEFAULT '1', \"fast_sailing_products\" TEXT, \"tax_id\" varchar, \"attachments\" TEXT, \"supplier_type\" varchar, \"supply_fields\" TEXT, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"manager_id\") REFERENCES \"users\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"country_id\") REFERENCES \"countries\" (\"id\") ON DELETE CASCADE)"}},
        {"partners",
         {"CREATE TABLE IF NOT EXISTS \"partners\" (\"id\" varchar PRIMARY KEY NOT NULL, \"name\" varchar NOT NULL, \"description\" TEXT, \"logo\" varchar, \"url\" varchar, \"start_date\" datetime NOT NULL, \"end_date\" datetime, \"status\" tinyint(1) NOT NULL DEFAULT '1', \"performance_change\" INTEGER, \"user_id\" varchar, \"created_at\" datetime, \"updated_at\" datetime, FOREIGN KEY (\"user_id\") REFERENCES \"users\" (\"id\") ON DELETE SET NULL)"}},
        {"password_reset_tokens",
         {"CREATE TABLE IF NOT EXISTS \"password_reset_tokens\" (\"email\" varchar PRIMARY KEY NOT NULL, \"otp\" varchar, \"token\" varchar, \"created_at\" datetime)"}},
        {"payments",
         {"CREATE TABLE IF NOT EXISTS \"payments\" (\"id\" varchar PRIMARY KEY NOT NULL, \"source_organization_id\" varchar, \"destination_organization_id\" varchar, \"source_user_id\" varchar, \"source_user_type\" varchar, \"destination_user_id\" varchar, \"destination_user_type\" varchar, \"payment_type\" varchar NOT NULL, \"direction\" varchar NOT NULL, \"parent_id\" varchar, \"bank_check_data\" TEXT, \"cash_data\" TEXT, \"bank_transfer_data\" TEXT, \"bond_number\" varchar, \"discount\" float, \"amount\" float NOT NULL, \"currency\" varchar NOT NULL, \"notes\" TEXT, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"source_organization_id\") REFERENCES \"organizations\" (\"id\") ON DELETE SET NULL, FOREIGN KEY (\"destination_organization_id\") REFERENCES \"organizations\" (\"id\") ON DELETE SET NULL, FOREIGN KEY (\"source_user_id\") REFERENCES \"users\" (\"id\") ON DELETE SET NULL, FOREIGN KEY (\"destination_user_id\") REFERENCES \"users\" (\"id\") ON DELETE SET NULL)"}},
        {"permissions",
         {"CREATE TABLE IF NOT EXISTS \"permissions\" (\"id\" INTEGER PRIMARY KEY NOT NULL, \"name\" varchar NOT NULL, \"guard_name\" varchar NOT NULL, \"created_at\" datetime, \"updated_at\" datetime)",
          "CREATE UNIQUE INDEX IF NOT EXISTS \"permissions_name_guard_name_unique\" ON \"permissions\" (\"name\", \"guard_name\")"}},
        {"personal_access_tokens",
         {"CREATE TABLE IF NOT EXISTS \"personal_access_tokens\" (\"id\" INTEGER PRIMARY KEY NOT NULL, \"tokenable_type\" varchar NOT NULL, \"tokenable_id\" varchar NOT NULL, \"name\" varchar NOT NULL, \"token\" varchar NOT NULL, \"abilities\" TEXT, \"last_used_at\" datetime, \"expires_at\" datetime, \"created_at\" datetime, \"updated_at\" datetime)",
          "CREATE UNIQUE INDEX IF NOT EXISTS \"personal_access_tokens_token_unique\" ON \"personal_access_tokens\" (\"token\")",
          "CREATE INDEX IF NOT EXISTS \"personal_access_tokens_tokenable_type_tokenable_id_index\" ON \"personal_access_tokens\" (\"tokenable_type\", \"tokenable_id\")"}},
        {"product_active_ingredients",
         {"CREATE TABLE IF NOT EXISTS \"product_active_ingredients\" (\"id\" INTEGER PRIMARY KEY NOT NULL, \"product_id\" varchar NOT NULL, \"active_ingredient_id\" varchar NOT NULL, \"strength\" numeric NOT NULL, \"unit\" varchar NOT NULL, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"product_id\") REFERENCES \"products\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"active_ingredient_id\") REFERENCES \"active_ingredients\" (\"id\") ON DELETE CASCADE)"}},
        {"organization_product_transactions",
         {"CREATE TABLE IF NOT EXISTS \"organization_product_transactions\" (\"id\" INTEGER PRIMARY KEY NOT NULL, \"organization_product_id\" varchar NOT NULL, \"organization_id\" varchar, \"employee_id\" varchar, \"type\" varchar, \"quantity\" numeric NOT NULL, \"bonus_quantity\" numeric, \"cost_price\" numeric, \"expire_date\" date, \"description\" TEXT, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"organization_product_id\") REFERENCES \"organization_products\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"organization_id\") REFERENCES \"organizations\" (\"id\") ON DELETE SET NULL, FOREIGN KEY (\"employee_id\") REFERENCES \"employees\" (\"id\") ON DELETE SET NULL)"}},
        {"products",
         {"CREATE TABLE IF NOT EXISTS \"products\" (\"id\" varchar PRIMARY KEY NOT NULL, \"name\" varchar NOT NULL, \"description\" TEXT, \"group_id\" varchar, \"category_id\" varchar, \"company\" varchar, \"dosage_form_id\" varchar, \"quantity\" float NOT NULL DEFAULT '0', \"product_strips_count\" INTEGER, \"product_pills_count\" INTEGER, \"bar_code\" varchar, \"qr_code\" varchar, \"alternative_barcodes\" TEXT, \"image\" varchar, \"active_ingredient_id\" varchar, \"active_ingredient_strength\" float, \"active_ingredient_unit\" varchar, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"group_id\") REFERENCES \"groups\" (\"id\") ON DELETE SET NULL, FOREIGN KEY (\"category_id\") REFERENCES \"categories\" (\"id\") ON DELETE SET NULL, FOREIGN KEY (\"dosage_form_id\") REFERENCES \"dosage_forms\" (\"id\") ON DELETE SET NULL, FOREIGN KEY (\"active_ingredient_id\") REFERENCES \"active_ingredients\" (\"id\") ON DELETE SET NULL)",
          "CREATE INDEX IF NOT EXISTS \"products_name_index\" ON \"products\" (\"name\")"}},
        {"question_responses",
         {"CREATE TABLE IF NOT EXISTS \"question_responses\" (\"id\" varchar PRIMARY KEY NOT NULL, \"response_id\" varchar NOT NULL, \"question_id\" varchar NOT NULL, \"answer_id\" varchar, \"text_value\" TEXT, \"created_at\" datetime, \"updated_at\" datetime, FOREIGN KEY (\"response_id\") REFERENCES \"responses\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"question_id\") REFERENCES \"questions\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"answer_id\") REFERENCES \"answers\" (\"id\") ON DELETE SET NULL)"}},
        {"questionnaires",
         {"CREATE TABLE IF NOT EXISTS \"questionnaires\" (\"id\" varchar PRIMARY KEY NOT NULL, \"user_id\" varchar NOT NULL, \"title\" varchar NOT NULL, \"description\" TEXT, \"status\" tinyint(1) NOT NULL DEFAULT '1', \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"user_id\") REFERENCES \"users\" (\"id\") ON DELETE CASCADE)"}},
        {"questions",
         {"CREATE TABLE IF NOT EXISTS \"questions\" (\"id\" varchar PRIMARY KEY NOT NULL, \"questionnaire_id\" varchar NOT NULL, \"content\" TEXT NOT NULL, \"type\" varchar NOT NULL, \"required\" tinyint(1) NOT NULL DEFAULT '0', \"order\" INTEGER NOT NULL DEFAULT '0', \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"questionnaire_id\") REFERENCES \"questionnaires\" (\"id\") ON DELETE CASCADE)"}},
        {"responses",
         {"CREATE TABLE IF NOT EXISTS \"responses\" (\"id\" varchar PRIMARY KEY NOT NULL, \"questionnaire_id\" varchar NOT NULL, \"user_id\" varchar, \"organization_id\" varchar, \"completed_at\" datetime, \"created_at\" datetime, \"updated_at\" datetime, FOREIGN KEY (\"questionnaire_id\") REFERENCES \"questionnaires\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"user_id\") REFERENCES \"users\" (\"id\") ON DELETE SET NULL, FOREIGN KEY (\"organization_id\") REFERENCES \"organizations\" (\"id\") ON DELETE SET NULL)"}},
        {"role_has_permissions",
         {"CREATE TABLE IF NOT EXISTS \"role_has_permissions\" (\"permission_id\" INTEGER NOT NULL, \"role_id\" INTEGER NOT NULL, PRIMARY KEY (\"permission_id\", \"role_id\"), FOREIGN KEY (\"permission_id\") REFERENCES \"permissions\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"role_id\") REFERENCES \"roles\" (\"id\") ON DELETE CASCADE)"}},
        {"roles",
         {"CREATE TABLE IF NOT EXISTS \"roles\" (\"id\" INTEGER PRIMARY KEY NOT NULL, \"name\" varchar NOT NULL, \"guard_name\" varchar NOT NULL, \"created_at\" datetime, \"updated_at\" datetime)",
          "CREATE UNIQUE INDEX IF NOT EXISTS \"roles_name_guard_name_unique\" ON \"roles\" (\"name\", \"guard_name\")"}},
        {"sessions",
         {"CREATE TABLE IF NOT EXISTS \"sessions\" (\"id\" varchar PRIMARY KEY NOT NULL, \"user_id\" varchar, \"ip_address\" varchar, \"user_agent\" TEXT, \"payload\" TEXT NOT NULL, \"last_activity\" INTEGER NOT NULL)",
          "CREATE INDEX IF NOT EXISTS \"sessions_last_activity_index\" ON \"sessions\" (\"last_activity\")",
          "CREATE INDEX IF NOT EXISTS \"sessions_user_id_index\" ON \"sessions\" (\"user_id\")"}},
        {"settings",
         {"CREATE TABLE IF NOT EXISTS \"settings\" (\"id\" varchar PRIMARY KEY NOT NULL, \"label\" TEXT NOT NULL, \"key\" varchar NOT NULL, \"value\" TEXT NOT NULL, \"type\" varchar NOT NULL, \"group\" varchar, \"description\" TEXT, \"translatable_value\" tinyint(1) NOT NULL DEFAULT '0', \"created_at\" datetime, \"updated_at\" datetime)"}},
        {"stocktaking_prodcuts",
         {"CREATE TABLE IF NOT EXISTS \"stocktaking_prodcuts\" (\"id\" varchar PRIMARY KEY NOT NULL, \"stocktaking_id\" varchar NOT NULL, \"user_id\" varchar, \"product_id\" varchar NOT NULL, \"organization_product_id\" varchar, \"expire_date\" date, \"cost_price\" float NOT NULL DEFAULT '0', \"products_count\" float, \"products_count_in_stock\" float NOT NULL, \"difference\" float NOT NULL DEFAULT '0', \"difference_cost\" float NOT NULL DEFAULT '0', \"product_packs_count\" INTEGER, \"product_strips_count\" INTEGER, \"product_pills_count\" INTEGER, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"stocktaking_id\") REFERENCES \"stocktakings\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"user_id\") REFERENCES \"users\" (\"id\") ON DELETE SET NULL, FOREIGN KEY (\"product_id\") REFERENCES \"products\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"organization_product_id\") REFERENCES \"organization_products\" (\"id\") ON DELETE SET NULL)"}},
        {"stocktakings",
         {"CREATE TABLE IF NOT EXISTS \"stocktakings\" (\"id\" varchar PRIMARY KEY NOT NULL, \"organization_id\" varchar NOT NULL, \"user_id\" varchar NOT NULL, \"status\" varchar NOT NULL DEFAULT 'pending', \"type\" varchar NOT NULL, \"employees_ids\" TEXT NOT NULL, \"image\" TEXT, \"notes\" TEXT, \"approved_at\" datetime, \"cost_price\" float NOT NULL DEFAULT '0', \"difference\" float NOT NULL DEFAULT '0', \"difference_cost\" float NOT NULL DEFAULT '0', \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"organization_id\") REFERENCES \"organizations\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"user_id\") REFERENCES \"users\" (\"id\") ON DELETE CASCADE)"}},
        {"stocktaking_employees",
         {"CREATE TABLE IF NOT EXISTS \"stocktaking_employees\" (\"id\" varchar PRIMARY KEY NOT NULL, \"stocktaking_id\" varchar NOT NULL, \"employee_id\" varchar NOT NULL, \"organization_id\" varchar NOT NULL, \"status\" varchar NOT NULL DEFAULT 'pending', \"created_at\" datetime, \"updated_at\" datetime, FOREIGN KEY (\"stocktaking_id\") REFERENCES \"stocktakings\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"employee_id\") REFERENCES \"employees\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"organization_id\") REFERENCES \"organizations\" (\"id\") ON DELETE CASCADE)",
          "CREATE INDEX IF NOT EXISTS \"stocktaking_employees_stocktaking_id_index\" ON \"stocktaking_employees\" (\"stocktaking_id\")",
          "CREATE INDEX IF NOT EXISTS \"stocktaking_employees_employee_id_index\" ON \"stocktaking_employees\" (\"employee_id\")"}},
        {"supplier_transactions",
         {"CREATE TABLE IF NOT EXISTS \"supplier_transactions\" (\"id\" INTEGER PRIMARY KEY NOT NULL, \"supplier_id\" varchar NOT NULL, \"amount\" numeric NOT NULL, \"transaction_type\" varchar NOT NULL, \"description\" TEXT, \"created_at\" datetime, \"updated_at\" datetime, FOREIGN KEY (\"supplier_id\") REFERENCES \"suppliers\" (\"id\") ON DELETE CASCADE)"}},
        {"suppliers",
         {"CREATE TABLE IF NOT EXISTS \"suppliers\" (\"id\" varchar PRIMARY KEY NOT NULL, \"user_id\" varchar NOT NULL, \"organization_id\" varchar, \"commercial_type\" varchar, \"supply_field\" varchar, \"tax_number\" varchar, \"attachments\" TEXT, \"phone_num_1\" varchar, \"phone_num_2\" varchar, \"max_balance_limit\" float NOT NULL DEFAULT '0', \"is_active\" tinyint(1) NOT NULL DEFAULT '1', \"last_transaction_at\" datetime, \"last_payment_at\" datetime, \"last_payment_amount\" float NOT NULL DEFAULT '0', \"suspended_at\" datetime, \"suspended_by\" varchar, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, FOREIGN KEY (\"user_id\") REFERENCES \"users\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"organization_id\") REFERENCES \"organizations\" (\"id\") ON DELETE CASCADE, FOREIGN KEY (\"suspended_by\") REFERENCES \"users\" (\"id\") ON DELETE SET NULL)"}},
        {"telescope_entries",
         {"CREATE TABLE IF NOT EXISTS \"telescope_entries\" (\"sequence\" INTEGER PRIMARY KEY NOT NULL, \"uuid\" varchar NOT NULL, \"batch_id\" varchar NOT NULL, \"family_hash\" varchar, \"should_display_on_index\" tinyint(1) NOT NULL DEFAULT '1', \"type\" varchar NOT NULL, \"content\" TEXT NOT NULL, \"created_at\" datetime)",
          "CREATE INDEX IF NOT EXISTS \"telescope_entries_type_should_display_on_index_index\" ON \"telescope_entries\" (\"type\", \"should_display_on_index\")",
          "CREATE INDEX IF NOT EXISTS \"telescope_entries_created_at_index\" ON \"telescope_entries\" (\"created_at\")",
          "CREATE INDEX IF NOT EXISTS \"telescope_entries_family_hash_index\" ON \"telescope_entries\" (\"family_hash\")",
          "CREATE INDEX IF NOT EXISTS \"telescope_entries_batch_id_index\" ON \"telescope_entries\" (\"batch_id\")",
          "CREATE UNIQUE INDEX IF NOT EXISTS \"telescope_entries_uuid_unique\" ON \"telescope_entries\" (\"uuid\")"}},
        {"telescope_entries_tags",
         {"CREATE TABLE IF NOT EXISTS \"telescope_entries_tags\" (\"entry_uuid\" varchar NOT NULL, \"tag\" varchar NOT NULL, PRIMARY KEY (\"entry_uuid\", \"tag\"), FOREIGN KEY (\"entry_uuid\") REFERENCES \"telescope_entries\" (\"uuid\") ON DELETE CASCADE)",
          "CREATE INDEX IF NOT EXISTS \"telescope_entries_tags_tag_index\" ON \"telescope_entries_tags\" (\"tag\")"}},
        {"telescope_monitoring",
         {"CREATE TABLE IF NOT EXISTS \"telescope_monitoring\" (\"tag\" varchar PRIMARY KEY NOT NULL)"}},
        {"users",
         {"CREATE TABLE IF NOT EXISTS \"users\" (\"id\" varchar PRIMARY KEY NOT NULL, \"email\" varchar NOT NULL, \"password\" varchar NOT NULL, \"is_active\" tinyint(1) NOT NULL DEFAULT '1', \"id_number\" INTEGER, \"name\" varchar, \"phone_num_1\" varchar, \"phone_num_2\" varchar, \"dob\" date, \"address\" TEXT, \"photo\" varchar, \"language\" varchar NOT NULL DEFAULT 'en', \"email_verified_at\" datetime, \"remember_token\" varchar, \"created_at\" datetime, \"updated_at\" datetime, \"deleted_at\" datetime, \"country_id\" varchar, FOREIGN KEY (\"country_id\") REFERENCES \"countries\" (\"id\") ON DELETE SET NULL)",
          "CREATE INDEX IF NOT EXISTS \"users_country_id_index\" ON \"users\" (\"country_id\")",
          "CREATE INDEX IF NOT EXISTS \"users_id_number_index\" ON \"users\" (\"id_number\")",
          "CREATE UNIQUE INDEX IF NOT EXISTS \"users_email_unique\" ON \"users\" (\"email\")"}},
    };
    // A reference to the static list, so callers share it without copying and may keep it while
    // the program runs.
    return list;
}

} // namespace

// Gives the class access to the list while tableList stays private to this source file.
// createTable searches it by name and onCreate walks it from front to back.
const std::vector<LegacyDatabase::TableStatements> &LegacyDatabase::tables() { return tableList(); }

// Runs two statements: the table, then a unique index on key. A row marked through deleted_at
// still holds its key, so a new reason cannot take the same one until that row is really removed.
void LegacyDatabase::createAccountDeletionReasonsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("account_deletion_reasons")); }
// Its two foreign keys name no ON DELETE action, so with enforcement on, a user or a reason cannot
// be deleted while a row here points to it. reason_id may be null, with other_reason beside it.
void LegacyDatabase::createAccountDeletionsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("account_deletions")); }
// Two tables point here and react differently when an ingredient is deleted: products sets its
// active_ingredient_id to null, while the rows of product_active_ingredients go with it.
void LegacyDatabase::createActiveIngredientsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("active_ingredients")); }
// An INTEGER PRIMARY KEY is SQLite's own rowid, so an insert without an id gets one. The unique
// index on email allows one admin for each address, and a deleted country only empties country_id.
void LegacyDatabase::createAdminsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("admins")); }
// The default '1' of status is written as text, but tinyint(1) has integer affinity, so the number
// 1 is stored. An ad outlives its user, because deleting the user sets user_id to null.
void LegacyDatabase::createAdsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("ads")); }
// NOT NULL matters on a text primary key, since SQLite would otherwise let nulls in. Customers
// hold allergy_ids as plain text with no foreign key, so deleting an allergy changes nothing
// there.
void LegacyDatabase::createAllergiesTable(syncdb::Connection &db) { createTable(db, QStringLiteral("allergies")); }
// Answers go with their question. The column order must stay in quotes wherever it is used,
// because the bare word is an SQL keyword; it defaults to 0, so answers saved without it all tie.
void LegacyDatabase::createAnswersTable(syncdb::Connection &db) { createTable(db, QStringLiteral("answers")); }
// The primary key is the cache key itself, so storing a key again must replace or update the row;
// a plain insert fails. There is no index on expiration, so finding expired rows scans the table.
void LegacyDatabase::createCacheTable(syncdb::Connection &db) { createTable(db, QStringLiteral("cache")); }
// One row for each key means a second plain insert for a held lock fails on the primary key. The
// owner column tells whose row it is, and expiration is an integer, as in cache.
void LegacyDatabase::createCacheLocksTable(syncdb::Connection &db) { createTable(db, QStringLiteral("cache_locks")); }
// Names are not unique here, so two categories may share one and only the id tells them apart.
// Deleting a category leaves its products in place with category_id set to null.
void LegacyDatabase::createCategoriesTable(syncdb::Connection &db) { createTable(db, QStringLiteral("categories")); }
// Runs three statements, as each of the two code columns has its own unique index. Deleting a
// country empties country_id in users and admins, but deletes the organizations that point to it.
void LegacyDatabase::createCountriesTable(syncdb::Connection &db) { createTable(db, QStringLiteral("countries")); }
// The amount column has numeric affinity, so the text '12.50' is stored as the number 12.5. Rows
// go with their customer, and the integer id is given by SQLite when left out.
void LegacyDatabase::createCustomerTransactionsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("customer_transactions")); }
// Points to users twice with different rules: deleting the user in user_id deletes the customer,
// while deleting the one in suspended_by only empties that column. organization_id may be null,
// but a deleted organization takes its customers along.
void LegacyDatabase::createCustomersTable(syncdb::Connection &db) { createTable(db, QStringLiteral("customers")); }
// Only name and specialty must be supplied by the writer besides the id, since status has a
// default. The link to a user is optional and is emptied, not followed, when that user is deleted.
void LegacyDatabase::createDoctorsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("doctors")); }
// A plain lookup table with no index beyond its primary key. products refers to it by
// dosage_form_id, which becomes null when the form is deleted, so the product itself stays.
void LegacyDatabase::createDosageFormsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("dosage_forms")); }
// The float columns have real affinity, so their default '0' is stored as 0.0. An employee goes
// with either the user or the organization, after which stock transactions that name the employee
// keep their rows with a null employee_id.
void LegacyDatabase::createEmployeesTable(syncdb::Connection &db) { createTable(db, QStringLiteral("employees")); }
// Both total and daily_amount must be given for every row, whatever its type, as neither has a
// default. The two dates may be null, and the row goes with its organization or its user.
void LegacyDatabase::createExpensesTable(syncdb::Connection &db) { createTable(db, QStringLiteral("expenses")); }
// The default of failed_at is filled in by SQLite as UTC text such as 2024-01-31 08:15:00, not
// local time. The unique index on uuid keeps one row for each failed job.
void LegacyDatabase::createFailedJobsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("failed_jobs")); }
// The table name is quoted because GROUPS is also a keyword in SQLite. Deleting a group sets
// group_id to null in products, so no product is lost with it.
void LegacyDatabase::createGroupsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("groups")); }
// Times are integers in this table, unlike the datetime columns of the business tables, so the two
// cannot be compared directly. created_at has no default and must be given; cancelled_at and
// finished_at may stay null.
void LegacyDatabase::createJobBatchesTable(syncdb::Connection &db) { createTable(db, QStringLiteral("job_batches")); }
// Runs the table and then an index on queue, so the rows of one queue are found without a full
// scan. reserved_at alone may be null; every other column is required and has no default.
void LegacyDatabase::createJobsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("jobs")); }
// There is no unique index on migration, so the table itself does not stop a name from being
// recorded twice. The integer id grows with plain inserts and so gives their order.
void LegacyDatabase::createMigrationsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("migrations")); }
// The primary key begins with permission_id, so it cannot serve a search by model; the second
// statement adds an index that begins with model_id for that. model_id has no foreign key, because
// model_type says which kind of row it means.
void LegacyDatabase::createModelHasPermissionsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("model_has_permissions")); }
// Built like model_has_permissions with a role in place of the permission. The three-column key
// lets one model hold many roles but each only once: a second row with the same role, id and type
// is refused.
void LegacyDatabase::createModelHasRolesTable(syncdb::Connection &db) { createTable(db, QStringLiteral("model_has_roles")); }
// Unlike an ad, an offer must have a user and is deleted with that user. The table has no
// deleted_at column, so removing an offer means deleting the row or setting its status. The
// position defaults to 'sidebar'.
void LegacyDatabase::createOffersTable(syncdb::Connection &db) { createTable(db, QStringLiteral("offers")); }
// Title and description are required while the image may be null. The order column defaults to 0
// and is not unique, so a query that sorts by it alone leaves equal rows in no fixed order.
void LegacyDatabase::createOnboardingsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("onboardings")); }
// Runs four statements. The unique index on order and organization product allows one line for
// each product in an order, so buying more of it changes that line. A row marked through
// deleted_at still takes up the pair.
void LegacyDatabase::createOrderItemsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("order_items")); }
// Unlike order_items, this table lets a product appear twice in one request, as no index forbids
// it. cost_price, unit_price and discount are varchar and compare as text, so '10' sorts before
// '9' unless cast to a number.
void LegacyDatabase::createOrderRequestItemsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("order_request_items")); }
// Declares no foreign keys at all, so deleting a supplier, employee or organization leaves its
// requests untouched. Its own items do cascade: they are deleted with the request. New rows
// default to type 'purchase' and status 'pending'.
void LegacyDatabase::createOrderRequestsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("order_requests")); }
// Runs five statements, the table and four plain indexes. All six foreign keys set null on delete,
// so an order survives the loss of its parties and its request. page and currency have no default
// and must be given.
void LegacyDatabase::createOrdersTable(syncdb::Connection &db) { createTable(db, QStringLiteral("orders")); }
// Joins a product to an organization. No unique index covers the pair, so the same product can
// stand twice, for instance with two expiry dates. Deleting a row here also deletes its order
// items and stock transactions.
void LegacyDatabase::createOrganizationProductsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("organization_products")); }
// The manager is required and the link cascades, so deleting one user can reach far: the
// organization goes, then its organization_products, then the order items that name them. Deleting
// the country has the same effect.
void LegacyDatabase::createOrganizationsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("organizations")); }
// The user link may be null and is emptied when the user is deleted, so the partner stays.
// performance_change is an optional integer, which can be negative, and there is no deleted_at
// column to mark a removed row.
void LegacyDatabase::createPartnersTable(syncdb::Connection &db) { createTable(db, QStringLiteral("partners")); }
// The email is the primary key, so there is one row for each address and a new request has to
// replace the old row. otp and token may each be null, as the table requires only the email.
void LegacyDatabase::createPasswordResetTokensTable(syncdb::Connection &db) { createTable(db, QStringLiteral("password_reset_tokens")); }
// The four links to organizations and users are set to null on delete, which keeps the payment and
// its amount. parent_id has no foreign key, so nothing in the schema checks that the row it names
// exists.
void LegacyDatabase::createPaymentsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("payments")); }
// Uniqueness covers name and guard_name together: the same name may exist under two guards, but
// not twice under one. Deleting a permission also removes its rows in model_has_permissions and
// role_has_permissions.
void LegacyDatabase::createPermissionsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("permissions")); }
// Runs three statements. The unique index makes a token lead to one row at most, and the other
// finds the tokens of one owner by type and id. The owner has no foreign key, so its tokens are
// not deleted with it.
void LegacyDatabase::createPersonalAccessTokensTable(syncdb::Connection &db) { createTable(db, QStringLiteral("personal_access_tokens")); }
// Lets a product have several ingredients, each with a required strength and unit, beside the
// single ingredient columns in products itself. No unique index covers the pair, so the same
// ingredient can be listed twice for a product.
void LegacyDatabase::createProductActiveIngredientsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("product_active_ingredients")); }
// Rows go with their organization product but outlive the employee and the organization they name,
// whose columns become null. Only quantity and the product link are required; type and cost_price
// may be null.
void LegacyDatabase::createOrganizationProductTransactionsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("organization_product_transactions")); }
// New files get alternative_barcodes in the middle of the table, while the ALTER in onUpgrade adds
// it at the end of older ones. The order of columns therefore differs between files, and rows have
// to be read by column name.
void LegacyDatabase::createProductsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("products")); }
// A row goes with its response or its question. If only the chosen answer is deleted, answer_id
// becomes null and the row stays with its text_value, so both of these columns can be null
// together.
void LegacyDatabase::createQuestionResponsesTable(syncdb::Connection &db) { createTable(db, QStringLiteral("question_responses")); }
// Stands at the top of a chain of cascades: deleting a user deletes the questionnaires, then their
// questions and responses, and from there the answers and question_responses.
void LegacyDatabase::createQuestionnairesTable(syncdb::Connection &db) { createTable(db, QStringLiteral("questionnaires")); }
// The type must be given, while required and order both default to 0, so a question is optional
// unless the writer says otherwise. The column named required is a flag on the question, not a
// database constraint.
void LegacyDatabase::createQuestionsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("questions")); }
// A response goes with its questionnaire but not with its user or organization, whose columns are
// only emptied. completed_at may be null, so a row can be saved before the response is complete.
void LegacyDatabase::createResponsesTable(syncdb::Connection &db) { createTable(db, QStringLiteral("responses")); }
// The key on permission_id and role_id keeps each pair single. It begins with the permission, so a
// search by role alone cannot use its leading column. A pair goes when either side is deleted.
void LegacyDatabase::createRoleHasPermissionsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("role_has_permissions")); }
// Shaped like permissions, with the same rule that a name is unique within its guard_name.
// Deleting a role removes its rows in model_has_roles and role_has_permissions, but not the models
// or permissions themselves.
void LegacyDatabase::createRolesTable(syncdb::Connection &db) { createTable(db, QStringLiteral("roles")); }
// Runs three statements. user_id is indexed but has no foreign key, so it may be null and sessions
// stay when a user is deleted. last_activity is an integer with its own index, which helps
// searches for old sessions.
void LegacyDatabase::createSessionsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("sessions")); }
// Only the id is unique; nothing in the table stops two rows with the same key, so a lookup by key
// may find several. The columns key and group are SQL keywords and need their quotes.
void LegacyDatabase::createSettingsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("settings")); }
// The spelling of the name matches the entry in the list, and createTable compares the two
// exactly: changing only one of them ends in an exception. products_count may be null, while
// products_count_in_stock must be given.
void LegacyDatabase::createStocktakingProdcutsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("stocktaking_prodcuts")); }
// employees_ids is required text without a foreign key, so it is not kept in step with employees;
// the rows of stocktaking_employees carry checked links instead. A new row starts as 'pending'
// with an optional approved_at.
void LegacyDatabase::createStocktakingsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("stocktakings")); }
// Runs three statements, and openAt repeats them at every start, so each must keep its IF NOT
// EXISTS. All three foreign keys cascade: a row goes with its stocktaking, its employee or its
// organization.
void LegacyDatabase::createStocktakingEmployeesTable(syncdb::Connection &db) { createTable(db, QStringLiteral("stocktaking_employees")); }
// Has the columns of customer_transactions except deleted_at, so code shared between the two
// cannot filter on that column here. Rows are deleted with their supplier.
void LegacyDatabase::createSupplierTransactionsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("supplier_transactions")); }
// Follows the same rules as customers: user_id and organization_id cascade and suspended_by is set
// to null. It has no nickname, and the commercial and tax columns may all be null.
void LegacyDatabase::createSuppliersTable(syncdb::Connection &db) { createTable(db, QStringLiteral("suppliers")); }
// Runs six statements. The unique index on uuid is more than a check: telescope_entries_tags
// refers to that column, and SQLite needs a referenced column to be a primary key or unique.
void LegacyDatabase::createTelescopeEntriesTable(syncdb::Connection &db) { createTable(db, QStringLiteral("telescope_entries")); }
// The primary key finds the tags of one entry and keeps each tag single within it; the extra index
// on tag serves the opposite search. The foreign key points to the entry's uuid, not to its
// sequence number.
void LegacyDatabase::createTelescopeEntriesTagsTable(syncdb::Connection &db) { createTable(db, QStringLiteral("telescope_entries_tags")); }
// A table of one column that is also its key, so it works as a set: a tag is either present or
// not, and a plain insert of a tag already there fails.
void LegacyDatabase::createTelescopeMonitoringTable(syncdb::Connection &db) { createTable(db, QStringLiteral("telescope_monitoring")); }
// The last entry in the list, though many earlier tables refer to it. Of its three indexes only
// the one on email is unique, so two users may share an id_number. A deleted country leaves the
// user with a null country_id.
void LegacyDatabase::createUsersTable(syncdb::Connection &db) { createTable(db, QStringLiteral("users")); }
