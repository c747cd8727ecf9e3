/*
 * Builds the framework data module's datasets from the shared table and scratch definitions,
 * points the named members at them and binds the rules that guard posting to the system tables.
 * Construction publishes the module through zdm_master, routes audit timestamps through its client
 * connection and reads the embedded server's port text from the client ini file. The rules run as
 * dataset events: new-row handlers fill keys, dates and owners; before-post handlers refuse blank
 * or duplicate values and then stamp the audit columns; the schedule handlers keep detail rows in
 * step with their header. The system log's rule leaves a notice that the screen takes once the row
 * is stored.
 */
#include "dataaccess/dm/zdm_master.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/app_paths.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/dm/data_module_setup.h"
#include "dataaccess/dm/dataset_defs.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/wire/dbo_protocol.h"
#include "dataaccess/routines/ini_file.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/server_clock.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"

#include <QDate>
#include <QDir>

#include <utility>

// Set by the constructor and cleared by the destructor of the instance it points to.
Tzdm_master *zdm_master = nullptr;

namespace {

// Constant starting values keyed by dataset component name and column, handed to
// bind_new_row_defaults; the function-local static is built on the first call and shared after
// that.
const QList<NewRowDefault> &master_new_row_defaults()
{
    static const QList<NewRowDefault> defaults = {
        {"cds_pgm", "ISREPORT", QStringLiteral("N")},
        {"cds_user", "LEVELNO", 0},
        {"cds_user", "FAILLOGINCOUNT", 0},
        {"cds_user", "SUCCESSLOGINCOUNT", 0},
        {"cds_user", "LOADALLRECORDOVERRIDE", QStringLiteral("N")},
        {"cds_user", "USERTYPENO", QStringLiteral("0")},
        {"cds_user", "AUTOCALCULATEOVERRIDE", QStringLiteral("N")},
        {"cds_user", "AUTODISPLAYOVERRIDE", QStringLiteral("N")},
        {"cds_user", "STATUS", QStringLiteral("O")},
        {"cds_doc", "TYPEID", QStringLiteral("A")},
        {"cds_doc", "SEQMETHOD", QStringLiteral("yymmdd9999")},
        {"cds_doc", "USECOPREFIX", QStringLiteral("Y")},
        {"cds_doc", "USEPREFIX", QStringLiteral("Y")},
        {"cds_doc", "SYSTEMGENERATE", QStringLiteral("Y")},
        {"cds_doc", "CHECKPERIOD", QStringLiteral("Y")},
        {"cds_doc", "DOCINCREMENT", 1},
        {"cds_remark", "CONTENTWIDTH", 600},
        {"cds_syslog", "STATUS", QStringLiteral("O")},
        {"cds_usermsg", "STATUS", QStringLiteral("U")},
        {"cds_schheader", "RUNTYPE", QStringLiteral("0")},
        {"cds_schheader", "STATUS", QStringLiteral("O")},
    };
    return defaults;
}

// Key columns, by dataset name, that may be written only while a row is inserted; cds_seq's key
// spans four columns and cds_period's three.
const QList<InsertOnlyColumns> &master_insert_only_columns()
{
    static const QList<InsertOnlyColumns> columns = {
        {"cds_pgm", {QStringLiteral("PROGRAMID")}},
        {"cds_user", {QStringLiteral("USERID")}},
        {"cds_cur", {QStringLiteral("CURRENCYID")}},
        {"cds_seq",
         {QStringLiteral("TYPEID"), QStringLiteral("PREFIXID"), QStringLiteral("YEARNO"),
          QStringLiteral("MONTHNO")}},
        {"cds_dbfm", {QStringLiteral("DATASETID")}},
        {"cds_period",
         {QStringLiteral("TRANYEAR"), QStringLiteral("ACCOUNTYEAR"), QStringLiteral("ACCOUNTPERIOD")}},
        {"cds_remark", {QStringLiteral("REMARKID")}},
        {"cds_usermsg", {QStringLiteral("MSG"), QStringLiteral("SENDTOUSERID")}},
        {"cds_schheader", {QStringLiteral("SCHEDULEID")}},
    };
    return columns;
}

// Edits of stored rows skip the key-uniqueness checks below; their key columns are bound as
// insert-only in master_insert_only_columns.
bool inserting(const TdbOClientDataset &ds)
{
    return ds.State() == TDataSetState::dsInsert;
}

// A key that must not exist yet: the select finds the typed value through the dataset's own connection.
void require_new(TdbOClientDataset &ds, const char *column, const QString &select_prefix,
                 const char *read_column)
{
    TDataField *field = ds.FieldByName(QString::fromLatin1(column));
    RoutineDataset work;
    // The typed text, passed through quoted_str, completes the where clause; a RoutineDataset of
    // its own runs the select, so the rows a screen holds in the shared work datasets are left as
    // they were.
    check_value_exists(ds.Connection(), &work, select_prefix + quoted_str(field->asString()), 0, field,
                       field->value(), QString::fromLatin1(read_column));
}

} // namespace

// Not a server port: requests before login fail as refused connections.
Tzdm_master::Tzdm_master(QObject *parent, const QString &ini_path)
    : TDataModule(parent, QStringLiteral("2000"))
{
    // Published before the datasets are built; the destructor clears it only while it still points
    // at this instance.
    zdm_master = this;
    // Must come before wire_datasets and bind_rules, which work on m_datasets and the named
    // members this fills.
    create_datasets();
    // Audit stamps of every module read the server's clock through this module.
    set_server_timestamp_connection(client_connection);

    // 1. every client dataset starts closed with an empty selection and reports to the one handler
    wire_datasets();
    bind_rules();

    // 2. the local help tables of old are not kept: nothing ever opened them.

    // 3. the embedded server's port text
    const QString ini = ini_path.isEmpty()
                            ? QDir(application_folder()).filePath(QStringLiteral("qxclientinfo.ini"))
                            : ini_path;
    // Whitespace around the SRVPORT value is trimmed before it is turned into the port text.
    m_PortText =
        port_text_for_srvport(ini_read(ini, QStringLiteral("SYS"), QStringLiteral("SRVPORT")).trimmed());
}

Tzdm_master::~Tzdm_master()
{
    // A later instance may have taken over the global; only the registered one resets the
    // timestamp connection and the pointer.
    if (zdm_master == this) {
        set_server_timestamp_connection(nullptr);
        zdm_master = nullptr;
    }
}

// Table datasets are made first, then scratch datasets, all on client_connection; the named
// members are then looked up by component name among them.
void Tzdm_master::create_datasets()
{
    for (const TableDatasetDef &def : zdm_master_table_defs())
        m_datasets << create_table_dataset(this, def, client_connection);
    for (const ScratchDatasetDef &def : zdm_master_scratch_defs())
        m_datasets << create_scratch_dataset(this, def, client_connection);

    // Each entry pairs a member's address with the component name it is looked up by.
    const std::pair<TdbOClientDataset **, const char *> members[] = {
        {&cds_pgm, "cds_pgm"},
        {&cds_company, "cds_company"},
        {&cds_user, "cds_user"},
        {&cds_rptjob, "cds_rptjob"},
        {&cds_cur, "cds_cur"},
        {&cds_security, "cds_security"},
        {&cds_doc, "cds_doc"},
        {&cds_seq, "cds_seq"},
        {&cds_dbfm, "cds_dbfm"},
        {&cds_rate, "cds_rate"},
        {&cds_period, "cds_period"},
        {&cds_lock, "cds_lock"},
        {&cds_remark, "cds_remark"},
        {&cds_remark2, "cds_remark2"},
        {&cds_image, "cds_image"},
        {&cds_parameter, "cds_parameter"},
        {&cds_syslog, "cds_syslog"},
        {&cds_usermsg, "cds_usermsg"},
        {&cds_schheader, "cds_schheader"},
        {&cds_schdetail, "cds_schdetail"},
        {&cds_MENUOPTION, "cds_MENUOPTION"},
        {&cds_query1, "cds_query1"},
        {&cds_query2, "cds_query2"},
        {&cds_query3, "cds_query3"},
        {&cds_copy, "cds_copy"},
        {&cds_MasterList, "cds_MasterList"},
        {&cds_DetailList, "cds_DetailList"},
        {&cds_LookupMasterList, "cds_LookupMasterList"},
        {&cds_LookupDetailList, "cds_LookupDetailList"},
    };
    for (const auto &[member, name] : members) {
        *member = dataset(QString::fromLatin1(name));
        // A name missing from the definitions trips this in debug builds; in release builds
        // Q_ASSERT is compiled out and the member stays null.
        Q_ASSERT(*member);
    }
}

// The default-value and insert-only tables are bound by dataset name; the member handlers follow,
// event by event.
void Tzdm_master::bind_rules()
{
    bind_new_row_defaults(m_datasets, master_new_row_defaults());
    bind_insert_only_columns(m_datasets, master_insert_only_columns());

    // The dataset argument is not used; the lambda wraps the member-function pointer so the
    // chained handler calls it on this module with the dataset the event passes.
    auto bind = [this](TdbOClientDataset *, TdbOClientDataset::TDataSetNotifyEvent &event,
                       void (Tzdm_master::*handler)(TdbOClientDataset &)) {
        chain_handler(event, [this, handler](TdbOClientDataset &target) { (this->*handler)(target); });
    };
    bind(cds_pgm, cds_pgm->BeforePost, &Tzdm_master::cds_pgmBeforePost);
    bind(cds_company, cds_company->BeforePost, &Tzdm_master::cds_companyBeforePost);
    bind(cds_user, cds_user->BeforePost, &Tzdm_master::cds_userBeforePost);
    bind(cds_user, cds_user->BeforeDelete, &Tzdm_master::cds_userBeforeDelete);
    bind(cds_cur, cds_cur->BeforePost, &Tzdm_master::cds_curBeforePost);
    bind(cds_doc, cds_doc->BeforePost, &Tzdm_master::cds_docBeforePost);
    bind(cds_seq, cds_seq->OnNewRecord, &Tzdm_master::cds_seqNewRecord);
    bind(cds_period, cds_period->BeforePost, &Tzdm_master::cds_periodBeforePost);
    bind(cds_syslog, cds_syslog->OnNewRecord, &Tzdm_master::cds_syslogNewRecord);
    bind(cds_syslog, cds_syslog->BeforePost, &Tzdm_master::cds_syslogBeforePost);
    bind(cds_usermsg, cds_usermsg->OnNewRecord, &Tzdm_master::cds_usermsgNewRecord);
    bind(cds_schheader, cds_schheader->OnNewRecord, &Tzdm_master::cds_schheaderNewRecord);
    bind(cds_schdetail, cds_schdetail->BeforeInsert, &Tzdm_master::cds_schdetailBeforeInsert);
    bind(cds_schdetail, cds_schdetail->OnNewRecord, &Tzdm_master::cds_schdetailNewRecord);
    bind(cds_schdetail, cds_schdetail->BeforePost, &Tzdm_master::cds_schdetailBeforePost);
    bind(cds_schheader, cds_schheader->BeforeEdit, &Tzdm_master::cds_schheaderBeforeEdit);
    // Datasets whose posting needs only the audit stamp; cds_seq, cds_usermsg and cds_schheader
    // get their keys from new-row handlers instead of a before-post check.
    for (TdbOClientDataset *ds : {cds_security, cds_rate, cds_rptjob, cds_seq, cds_dbfm, cds_remark,
                                  cds_remark2, cds_usermsg, cds_schheader})
        bind(ds, ds->BeforePost, &Tzdm_master::stamp_BeforePost);
}

void Tzdm_master::stamp_BeforePost(TdbOClientDataset &ds)
{
    stamp_audit_fields(ds);
}

void Tzdm_master::cds_pgmBeforePost(TdbOClientDataset &ds)
{
    // raise_error leaves the handler, so a refused row is never stamped.
    if (inserting(ds))
        require_new(ds, "PROGRAMID", QStringLiteral("select ProgramID from rv_pgm where ProgramID="),
                    "ProgramID");
    stamp_audit_fields(ds);
}

void Tzdm_master::cds_companyBeforePost(TdbOClientDataset &ds)
{
    // Checked in this order, so only the first blank field of NAME, ADDRESS1, PHONE and FAX is
    // reported.
    if (field_text_empty(ds, "NAME"))
        raise_error(QStringLiteral("Error: Name cannot be blank!"));
    if (field_text_empty(ds, "ADDRESS1"))
        raise_error(QStringLiteral("Error: Address cannot be blank!"));
    if (field_text_empty(ds, "PHONE"))
        raise_error(QStringLiteral("Error: Phone No. cannot be blank!"));
    if (field_text_empty(ds, "FAX"))
        raise_error(QStringLiteral("Error: Fax No. cannot be blank!"));
    stamp_audit_fields(ds);
}

void Tzdm_master::cds_userBeforePost(TdbOClientDataset &ds)
{
    TDataField *equal = ds.FieldByName(QStringLiteral("EQUALUSERID"));
    // An empty EQUALUSERID skips the check; a filled one is looked up in rv_usr only among users
    // with status 'O'.
    if (!equal->asString().isEmpty()) {
        RoutineDataset work;
        check_value_exists(ds.Connection(), &work,
                           QStringLiteral("select UserID from rv_usr where UserID=")
                               + quoted_str(equal->asString()) + QStringLiteral(" and status='O'"),
                           1, equal, equal->value(), QStringLiteral("UserID"));
    }
    if (inserting(ds))
        require_new(ds, "USERID", QStringLiteral("select UserID from rv_usr where UserID="), "UserID");
    stamp_audit_fields(ds);
}

void Tzdm_master::cds_userBeforeDelete(TdbOClientDataset &ds)
{
    // An exact, case-sensitive match; every other user id may be deleted.
    if (ds.FieldByName(QStringLiteral("USERID"))->asString() == QLatin1StringView("SUPERVISOR"))
        raise_error(QStringLiteral("SUPERVISOR cannot be deleted!"));
}

void Tzdm_master::cds_curBeforePost(TdbOClientDataset &ds)
{
    if (inserting(ds))
        require_new(ds, "CURRENCYID", QStringLiteral("select CurrencyID from rv_cur where CurrencyID="),
                    "CurrencyID");
    stamp_audit_fields(ds);
}

void Tzdm_master::cds_docBeforePost(TdbOClientDataset &ds)
{
    // Checked on edits as well as inserts: an EXAMPLE of 16 characters or more is refused.
    if (ds.FieldByName(QStringLiteral("EXAMPLE"))->asString().size() > 15)
        raise_error(QStringLiteral("Error: Doc No. Length too long, Max=15!"));
    if (inserting(ds)) {
        // The pair of prefix and type names one numbering; a second document id may not take it.
        RoutineDataset work;
        // Any row back for the same PrefixID and TypeID means the pair is taken, whatever its
        // document id.
        run_remote_query(ds.Connection(), QStringLiteral("MetaSql"), &work,
                         QStringLiteral("select PrefixID,TypeID from rv_doc where PrefixID=")
                             + quoted_str(ds.FieldByName(QStringLiteral("PREFIXID"))->asString())
                             + QStringLiteral(" and TypeID=")
                             + quoted_str(ds.FieldByName(QStringLiteral("TYPEID"))->asString()));
        if (work.hasRows())
            raise_error(QStringLiteral("Error: Duplicate Record!"));
    }
    stamp_audit_fields(ds);
}

void Tzdm_master::cds_seqNewRecord(TdbOClientDataset &ds)
{
    // The key is drawn as soon as the row is created, so a cancelled row still uses up a number
    // from "genno".
    ds.FieldByName(QStringLiteral("KEYNO"))->setValue(next_key_no(QStringLiteral("genno")));
}

void Tzdm_master::cds_periodBeforePost(TdbOClientDataset &ds)
{
    // Only the TRANYEAR column is checked for a new period row; ACCOUNTYEAR and ACCOUNTPERIOD are
    // not part of the select.
    if (inserting(ds))
        require_new(ds, "TRANYEAR", QStringLiteral("select TranYear from rv_period where TranYear="),
                    "TranYear");
    stamp_audit_fields(ds);
}

void Tzdm_master::cds_syslogNewRecord(TdbOClientDataset &ds)
{
    // The time of day is dropped: a log row created at 15:42 gets today's date at 00:00.
    ds.FieldByName(QStringLiteral("ISSUEDATE"))->setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
}

QString Tzdm_master::take_syslog_notice()
{
    // Returns the pending notice and leaves it empty in one step, so a second call gets an empty
    // text.
    return std::exchange(m_syslogNotice, QString());
}

void Tzdm_master::cds_syslogBeforePost(TdbOClientDataset &ds)
{
    const BusyCursor busy;
    // Cleared first, so a post that is refused below leaves no notice from an earlier row.
    m_syslogNotice.clear();
    if (inserting(ds)) {
        if (field_text_empty(ds, "PROJECTID"))
            raise_error(QStringLiteral("Error: Project ID cannot be blank!"));
        if (field_text_empty(ds, "PROGRAMID"))
            raise_error(QStringLiteral("Error: Program ID cannot be blank!"));
        if (field_text_empty(ds, "ISSUEBY"))
            raise_error(QStringLiteral("Error: Isssue by cannot be blank!"));
        if (field_text_empty(ds, "FOLLOWBY"))
            raise_error(QStringLiteral("Error: Follow by cannot be blank!"));
        TDataField *key = ds.FieldByName(QStringLiteral("KEYNO"));
        // A key typed by the user is kept; only an empty one is drawn, numbered by the date in
        // ISSUEDATE.
        if (key->asString().isEmpty())
            key->setValue(new_document_no(QStringLiteral("ZSYSLOG"), QStringLiteral("Z"),
                                          ds.FieldByName(QStringLiteral("ISSUEDATE"))->asDate()));
        // Runs on the drawn key as well as a typed one.
        require_new(ds, "KEYNO", QStringLiteral("select KeyNo from rv_syslog where KeyNo="), "KeyNo");
        // The screen tells the user once the row is stored (take_syslog_notice).
        m_syslogNotice = QStringLiteral("New Log No.: ") + key->asString();
    }
    stamp_audit_fields(ds);
}

void Tzdm_master::cds_usermsgNewRecord(TdbOClientDataset &ds)
{
    // The send time keeps the time of day, unlike the system log's ISSUEDATE; the sender is the
    // logged-in user.
    ds.FieldByName(QStringLiteral("KEYNO"))->setValue(next_key_no(QStringLiteral("genno")));
    ds.FieldByName(QStringLiteral("SENDDATE"))->setValue(QDateTime::currentDateTime());
    ds.FieldByName(QStringLiteral("SENDFROMUSERID"))->setValue(rvglobal1().UserCode());
}

void Tzdm_master::cds_schheaderNewRecord(TdbOClientDataset &ds)
{
    // Pending detail changes belong to the previous header's lines and are dropped before a new
    // header takes its key.
    cds_schdetail->CancelUpdates();
    ds.FieldByName(QStringLiteral("KEYNO"))->setValue(next_key_no(QStringLiteral("genno")));
    ds.FieldByName(QStringLiteral("OWNERID"))->setValue(rvglobal1().UserCode());
}

void Tzdm_master::cds_schheaderBeforeEdit(TdbOClientDataset &ds)
{
    Q_UNUSED(ds);
    // Also discards unsaved detail changes, so editing a header starts from its stored lines.
    cds_schdetail->CancelUpdates();
}

void Tzdm_master::cds_schdetailBeforeInsert(TdbOClientDataset &ds)
{
    // With no rows the next line gets SEQNO 1.
    if (ds.IsEmpty()) {
        m_lastScheduleSeq = 0;
        return;
    }
    // Takes the SEQNO of the row Last() moves to; when it holds 3 the new row gets 4.
    ds.Last();
    m_lastScheduleSeq = ds.FieldByName(QStringLiteral("SEQNO"))->asFloat();
}

void Tzdm_master::cds_schdetailNewRecord(TdbOClientDataset &ds)
{
    // The line takes the key of the header row cds_schheader is on at that moment.
    ds.FieldByName(QStringLiteral("KEYNO"))
        ->setValue(cds_schheader->FieldByName(QStringLiteral("KEYNO"))->value());
    // Relies on cds_schdetailBeforeInsert having run for this insert to refresh m_lastScheduleSeq.
    ds.FieldByName(QStringLiteral("SEQNO"))->setValue(m_lastScheduleSeq + 1);
}

void Tzdm_master::cds_schdetailBeforePost(TdbOClientDataset &ds)
{
    if (field_text_empty(ds, "PROGRAMID", true))
        raise_error(QStringLiteral("Program ID Cannot not be blank!"));
    if (field_text_empty(ds, "DESCRIPTION", true))
        raise_error(QStringLiteral("Description Cannot not be blank!"));
    bool any = false;
    // Stops at the first filled parameter among PARM1 to PARM20; the row is refused only when all
    // twenty are blank.
    for (int i = 1; i <= 20 && !any; ++i)
        any = !field_text_empty(ds, qPrintable(QStringLiteral("PARM%1").arg(i)), true);
    if (!any)
        raise_error(QStringLiteral("At least 1 parameter should be set!"));
    stamp_audit_fields(ds);
}

#include "moc_zdm_master.cpp"
