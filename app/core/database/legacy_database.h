/*
 * Declares the owner of one open connection to the plain file, together with the static steps that
 * build its schema. initDatabase and openAt lead to onCreate for a new file or onUpgrade for an
 * older one, and both end in SQL statements run on the connection. The list from tables() is the
 * one source of the CREATE statements, which createTable looks up by name.
 */
#pragma once

#include <syncdb/connection.h>

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The plain local file "kavelo.db" kept beside the encrypted sync database: the pharmacy's business
// tables in their server form and a web server's own bookkeeping tables. It is created and kept at
// the current schema version at every start; no feature reads or writes it.
class LegacyDatabase {
public:
    // Compared with the file's user_version. Raising it needs a matching step in onUpgrade, or
    // older files take the new number with their tables unchanged.
    static constexpr int kVersion = 3;

    // Holds plain pointers to string literals, so there is nothing to free.
    struct TableStatements {
        const char *table;
        std::vector<const char *> statements; // CREATE TABLE first, then its indexes
    };

    // Takes over the connection, which must not be null, since connection() dereferences it
    // unchecked.
    explicit LegacyDatabase(std::unique_ptr<syncdb::Connection> connection) : connection_(std::move(connection)) {}
    // The reference is good only as long as this object lives.
    syncdb::Connection &connection() { return *connection_; }

    // The file in the databases folder of the application.
    static QString path();
    // Opens (creating or upgrading) the file off the UI thread; an error reaches the caller.
    static QCoro::Task<std::shared_ptr<LegacyDatabase>> initDatabase();
    // The same on the calling thread.
    static std::shared_ptr<LegacyDatabase> openAt(const QString &path);

    // One shared list; its order is the order in which onCreate makes the tables.
    static const std::vector<TableStatements> &tables();
    // Runs the statements of one table in order and throws SqliteException for a name not in the
    // list. It opens no transaction of its own.
    static void createTable(syncdb::Connection &db, const QString &table);
    // openAt calls this between BEGIN and COMMIT, so a failure part way leaves no half-made
    // schema.
    static void onCreate(syncdb::Connection &db);
    // The steps add up: a file at version 1 gets both the stocktaking employees table and the
    // barcode column, one at version 2 only the column.
    static void onUpgrade(syncdb::Connection &db, int oldVersion);

    // This method and those after it each pass one fixed table name to createTable, so an entry
    // renamed in the list must be renamed there too.
    static void createAccountDeletionReasonsTable(syncdb::Connection &db);
    static void createAccountDeletionsTable(syncdb::Connection &db);
    static void createActiveIngredientsTable(syncdb::Connection &db);
    static void createAdminsTable(syncdb::Connection &db);
    static void createAdsTable(syncdb::Connection &db);
    static void createAllergiesTable(syncdb::Connection &db);
    static void createAnswersTable(syncdb::Connection &db);
    static void createCacheTable(syncdb::Connection &db);
    static void createCacheLocksTable(syncdb::Connection &db);
    static void createCategoriesTable(syncdb::Connection &db);
    static void createCountriesTable(syncdb::Connection &db);
    static void createCustomerTransactionsTable(syncdb::Connection &db);
    static void createCustomersTable(syncdb::Connection &db);
    static void createDoctorsTable(syncdb::Connection &db);
    static void createDosageFormsTable(syncdb::Connection &db);
    static void createEmployeesTable(syncdb::Connection &db);
    static void createExpensesTable(syncdb::Connection &db);
    static void createFailedJobsTable(syncdb::Connection &db);
    static void createGroupsTable(syncdb::Connection &db);
    static void createJobBatchesTable(syncdb::Connection &db);
    static void createJobsTable(syncdb::Connection &db);
    static void createMigrationsTable(syncdb::Connection &db);
    static void createModelHasPermissionsTable(syncdb::Connection &db);
    static void createModelHasRolesTable(syncdb::Connection &db);
    static void createOffersTable(syncdb::Connection &db);
    static void createOnboardingsTable(syncdb::Connection &db);
    static void createOrderItemsTable(syncdb::Connection &db);
    static void createOrderRequestItemsTable(syncdb::Connection &db);
    static void createOrderRequestsTable(syncdb::Connection &db);
    static void createOrdersTable(syncdb::Connection &db);
    static void createOrganizationProductsTable(syncdb::Connection &db);
    static void createOrganizationsTable(syncdb::Connection &db);
    static void createPartnersTable(syncdb::Connection &db);
    static void createPasswordResetTokensTable(syncdb::Connection &db);
    static void createPaymentsTable(syncdb::Connection &db);
    static void createPermissionsTable(syncdb::Connection &db);
    static void createPersonalAccessTokensTable(syncdb::Connection &db);
    static void createProductActiveIngredientsTable(syncdb::Connection &db);
    static void createOrganizationProductTransactionsTable(syncdb::Connection &db);
    static void createProductsTable(syncdb::Connection &db);
    static void createQuestionResponsesTable(syncdb::Connection &db);
    static void createQuestionnairesTable(syncdb::Connection &db);
    static void createQuestionsTable(syncdb::Connection &db);
    static void createResponsesTable(syncdb::Connection &db);
    static void createRoleHasPermissionsTable(syncdb::Connection &db);
    static void createRolesTable(syncdb::Connection &db);
    static void createSessionsTable(syncdb::Connection &db);
    static void createSettingsTable(syncdb::Connection &db);
    static void createStocktakingProdcutsTable(syncdb::Connection &db);
    static void createStocktakingsTable(syncdb::Connection &db);
    // Besides onCreate's pass over the list, this one is called by onUpgrade for files below
    // version 2 and by openAt at every open.
    static void createStocktakingEmployeesTable(syncdb::Connection &db);
    static void createSupplierTransactionsTable(syncdb::Connection &db);
    static void createSuppliersTable(syncdb::Connection &db);
    static void createTelescopeEntriesTable(syncdb::Connection &db);
    static void createTelescopeEntriesTagsTable(syncdb::Connection &db);
    static void createTelescopeMonitoringTable(syncdb::Connection &db);
    static void createUsersTable(syncdb::Connection &db);

private:
    // Sole owner of the connection, which is destroyed with this object.
    std::unique_ptr<syncdb::Connection> connection_;
};
