/*
 * Builds the accounting data module and the posting rules for its account and analysis-code
 * datasets. The constructor makes one table dataset per definition from dm_masterac_table_defs,
 * picks out cds_acc and cds_acode by name, and then binds new-row defaults, insert-only columns
 * and the account handlers. Posting an account checks the description, parent account and
 * currency, forces level "G" for type "XX", runs check_value_exists on the account number for
 * inserts, and stamps the audit columns last. Both existence checks run a one-off query on a
 * RoutineDataset: accounts through dm_master1's connection and currencies through
 * zdm_master->cds_cur's, so both modules must exist before an account is posted.
 */
#include "dataaccess/dm/dm_masterac.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/dm/data_module_setup.h"
#include "dataaccess/dm/dataset_defs.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/client/field_focus.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"
#include "dataaccess/dm/zdm_master.h"

Tdm_masterac *dm_masterac = nullptr;

namespace {

// A new account starts with TYPEID "AS", ENTRYSIDE "D", LEVELNO "D" and STATUS "O". With LEVELNO
// "D", cds_accBeforePost will require a parent account unless the user changes the level.
const QList<NewRowDefault> &new_row_defaults()
{
    static const QList<NewRowDefault> defaults = {
        {"cds_acc", "TYPEID", QStringLiteral("AS")},  {"cds_acc", "ENTRYSIDE", QStringLiteral("D")},
        {"cds_acc", "LEVELNO", QStringLiteral("D")},  {"cds_acc", "STATUS", QStringLiteral("O")},
        {"cds_acode", "STATUS", QStringLiteral("O")},
    };
    return defaults;
}

// These columns go to bind_insert_only_columns. ACCOUNTNO is also the column cds_accBeforePost
// checks for duplicates on insert.
const QList<InsertOnlyColumns> &insert_only_columns()
{
    static const QList<InsertOnlyColumns> columns = {
        // LEVELNO of an existing account is opened again by the edit handler for group type "XX".
        {"cds_acc", {QStringLiteral("ACCOUNTNO"), QStringLiteral("LEVELNO")}},
        {"cds_acode", {QStringLiteral("ANO")}},
    };
    return columns;
}

// Runs the existence query on a dataset of its own; a row means found.
bool row_exists(TdbOClientConnection *connection, const QString &sql)
{
    // A fresh local dataset is used for each call, so the rows of the module's own datasets stay
    // where they are while the check runs.
    RoutineDataset ds;
    run_remote_query(connection, QStringLiteral("MetaSql"), &ds, sql);
    return ds.hasRows();
}

} // namespace

// Until login points it at the server, nothing is sent through this module's connection.
Tdm_masterac::Tdm_masterac(QObject *parent)
    : TDataModule(parent, NOT_CONNECTED_PORT)
{
    // The global is set before the datasets are made, so code that reaches dm_masterac during
    // construction finds this instance.
    dm_masterac = this;
    // All datasets use this module's client_connection. cds_acc and cds_acode are then looked up
    // by name, so the definitions must include both names.
    for (const TableDatasetDef &def : dm_masterac_table_defs())
        m_datasets << create_table_dataset(this, def, client_connection);
    cds_acc = dataset(QStringLiteral("cds_acc"));
    cds_acode = dataset(QStringLiteral("cds_acode"));
    wire_datasets();

    bind_new_row_defaults(m_datasets, new_row_defaults());
    bind_insert_only_columns(m_datasets, insert_only_columns());
    // New accounts get the company currency, edits of type "XX" reopen LEVELNO, and posts are
    // validated. Analysis codes only get a check on post.
    chain_handler(cds_acc->OnNewRecord, [this](TdbOClientDataset &ds) { cds_accNewRecord(ds); });
    chain_handler(cds_acc->BeforeEdit, [this](TdbOClientDataset &ds) { cds_accBeforeEdit(ds); });
    chain_handler(cds_acc->BeforePost, [this](TdbOClientDataset &ds) { cds_accBeforePost(ds); });
    chain_handler(cds_acode->BeforePost, [this](TdbOClientDataset &ds) { cds_acodeBeforePost(ds); });
}

Tdm_masterac::~Tdm_masterac()
{
    // The global is cleared only while it still points here, so destroying any other instance
    // leaves the live pointer in place.
    if (dm_masterac == this)
        dm_masterac = nullptr;
}

bool Tdm_masterac::account_exists(const QString &account_no, const QString &extra_condition)
{
    // extra_condition is appended as raw SQL after " and ", so the caller must pass a valid
    // predicate, such as "LevelNo='G' and Status='O'".
    QString sql = QStringLiteral("select AccountNo from AccM where AccountNo=") + quoted_str(account_no);
    if (!extra_condition.isEmpty())
        sql += QStringLiteral(" and ") + extra_condition;
    return row_exists(dm_master1->client_connection, sql);
}

bool Tdm_masterac::currency_exists(const QString &currency_id, const QString &extra_condition)
{
    QString sql = QStringLiteral("select CurrencyID from RV_cur where CurrencyID=") + quoted_str(currency_id);
    if (!extra_condition.isEmpty())
        sql += QStringLiteral(" and ") + extra_condition;
    // Currencies are looked up through the connection of zdm_master's currency dataset, not
    // through this module's own connection.
    return row_exists(zdm_master->cds_cur->Connection(), sql);
}

void Tdm_masterac::cds_accNewRecord(TdbOClientDataset &ds)
{
    // A new account takes the company currency from the session's global settings. Whatever
    // currency the row holds at post time is then checked against RV_cur.
    ds.FieldByName(QStringLiteral("CURRENCYID"))->setValue(rvglobal1().CompCur());
}

void Tdm_masterac::cds_accBeforeEdit(TdbOClientDataset &ds)
{
    // Only type "XX" accounts get LEVELNO reopened for editing; for every other type it stays as
    // bound.
    if (ds.FieldByName(QStringLiteral("TYPEID"))->asString() == QLatin1StringView("XX"))
        set_columns_read_only(ds, {QStringLiteral("LEVELNO")}, false);
}

void Tdm_masterac::cds_accBeforePost(TdbOClientDataset &ds)
{
    // A blank description stops the post with a general error rather than an error tied to a
    // field.
    if (field_text_empty(ds, "DESCRIPTION", true))
        raise_error(QStringLiteral("Error: Account Description empty!"));
    TDataField *level = ds.FieldByName(QStringLiteral("LEVELNO"));
    // For type "XX" the level is forced to "G" whatever was entered. The read-only state is then
    // restored, so the edit rule for LEVELNO stays the same after the post.
    if (ds.FieldByName(QStringLiteral("TYPEID"))->asString() == QLatin1StringView("XX")) {
        // LEVELNO may be read-only in edit; the rule still makes the account a group account.
        const bool was_read_only = level->ReadOnly();
        level->setReadOnly(false);
        level->setValue(QStringLiteral("G"));
        level->setReadOnly(was_read_only);
    }
    TDataField *parentField = ds.FieldByName(QStringLiteral("PARENTACCOUNT"));
    const QString parent = parentField->asString();
    // Only detail-level ("D") accounts need a parent, and it must be an AccM row with LevelNo='G'
    // and Status='O'. Other levels may leave the parent empty.
    if (level->asString() == QLatin1StringView("D")) {
        if (parent.isEmpty())
            raise_field_error(parentField, QStringLiteral("Parent A/C Error: Must be input for Detail A/C!"));
        if (!account_exists(parent, QStringLiteral("LevelNo='G' and Status='O'")))
            raise_field_error(parentField, QStringLiteral("Parent A/C Error: Not found"));
    }
    TDataField *account = ds.FieldByName(QStringLiteral("ACCOUNTNO"));
    // This check applies at every level. An empty parent also equals an empty account number, so a
    // row with both blank fails here.
    if (account->asString() == parent)
        raise_field_error(parentField, QStringLiteral("Parent A/C Error: cannot equal to A/C No.!"));
    TDataField *currency = ds.FieldByName(QStringLiteral("CURRENCYID"));
    if (!currency_exists(currency->asString()))
        raise_field_error(currency, QStringLiteral("Currency Code Error: Not found"));
    // Duplicate account numbers are checked only while inserting; posting an edit skips this
    // query.
    if (ds.State() == TDataSetState::dsInsert) {
        RoutineDataset work;
        check_value_exists(ds.Connection(), &work,
                           QStringLiteral("select AccountNo from AccM where AccountNo=")
                               + quoted_str(account->asString()),
                           0, account, account->value(), QStringLiteral("AccountNo"));
    }
    // The stamp comes after every check, so a row rejected above is never stamped.
    stamp_audit_fields(ds);
}

void Tdm_masterac::cds_acodeBeforePost(TdbOClientDataset &ds)
{
    // An analysis code only needs a non-blank description before the audit stamp.
    if (field_text_empty(ds, "DESCRIPTION"))
        raise_field_error(ds.FieldByName(QStringLiteral("DESCRIPTION")),
                          QStringLiteral("Description cannot be blank!"));
    stamp_audit_fields(ds);
}

#include "moc_dm_masterac.cpp"
