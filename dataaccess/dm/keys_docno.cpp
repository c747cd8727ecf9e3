/*
 * Fetches keys, document numbers and the server time from database procedures, and copies records
 * and remarks. Each query runs on a dataset made for that call, or on the work dataset the caller
 * passes to draw_save_start. Every result is checked, so an empty number, a short key list or a
 * missing time raises instead of being returned. Key generators and remarks go through
 * zdm_master's connection. Document numbers use dm_master1's connection when that module exists
 * and fall back to zdm_master's otherwise. copy_record_fields takes a snapshot of the source
 * before inserting, so one dataset can be both source and target.
 */
#include "dataaccess/dm/keys_docno.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/dm/db_checks.h"
#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/server_clock.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"
#include "dataaccess/dm/zdm_master.h"

#include <QHash>

namespace {

Tzdm_master &keys_module()
{
    // A missing framework module raises here instead of being dereferenced, since every key
    // routine below needs its connection.
    if (!zdm_master)
        raise_error(QStringLiteral("The framework data module does not exist"));
    return *zdm_master;
}

} // namespace

QString next_key_no(const QString &generator)
{
    // Example: " GenNo " becomes "genno", and an empty or blank name falls back to "genno".
    QString name = generator.trimmed().toLower();
    if (name.isEmpty())
        name = QStringLiteral("genno");
    RoutineDataset ds;
    run_remote_query(keys_module().client_connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral("select TKEYNO from GENKEYNO(") + quoted_str(name) + QStringLiteral(")"));
    const QString key = ds.firstText(QStringLiteral("TKEYNO"));
    // An empty TKEYNO, including when no row comes back, raises instead of being returned.
    if (key.isEmpty())
        raise_error(QStringLiteral("Key No. Error, contact EDP!"));
    return key;
}

QStringList next_key_block(int count, const QString &generator)
{
    // A zero or negative count sends no request and returns an empty list.
    if (count <= 0)
        return {};
    QString name = generator.trimmed().toLower();
    if (name.isEmpty())
        name = QStringLiteral("genno");
    Tzdm_master &zdm = keys_module();
    TdbOClientDataset keys;
    // The temporary dataset borrows cds_query3's done handler, so a failed request is reported the
    // same way as on that dataset.
    keys.OnDataDone = zdm.cds_query3->OnDataDone;
    run_remote_query(zdm.client_connection, QStringLiteral("MetaSql"), &keys,
                     QStringLiteral("select TKEYNO from GENKEYBLOCK(") + quoted_str(name) + QLatin1Char(',')
                         + QString::number(count) + QLatin1Char(')'));
    QStringList out;
    for (keys.First(); !keys.Eof(); keys.Next())
        out << keys.FieldByName(QStringLiteral("TKEYNO"))->asString();
    // Example: asking for 5 keys and getting 4 rows, or 5 rows with one empty TKEYNO, raises. A
    // partial block is never returned.
    if (out.size() != count || out.contains(QString()))
        raise_error(QStringLiteral("Key No. Error, contact EDP!"));
    return out;
}

QString new_document_no(const QString &doc_type, const QString &prefix, const QDate &date)
{
    const BusyCursor busy;
    // Prefers the business module's connection and falls back to the framework module's. If
    // neither module exists, keys_module raises.
    TdbOClientConnection *connection =
        dm_master1 ? dm_master1->client_connection : keys_module().client_connection;
    RoutineDataset ds;
    run_remote_query(connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral("select odocno from SP_GETNEWDOCNO(") + quoted_str(doc_type)
                         + QStringLiteral(",") + quoted_date(date) + QStringLiteral(",") + quoted_str(prefix)
                         + QStringLiteral(")"));
    const QString number = ds.firstText(QStringLiteral("odocno"));
    if (number.isEmpty())
        raise_error(QStringLiteral("Sequence No. Error, contact EDP!"));
    return number;
}

TSaveStart draw_save_start(TdbOClientConnection *connection, TdbOClientDataset *work, const QString &doc_type,
                           const QString &prefix, const QDate &date, int key_count, const QString &generator)
{
    const BusyCursor busy;
    QString name = generator.trimmed().toLower();
    if (name.isEmpty())
        name = QStringLiteral("genno");
    // A negative key_count is treated as 0, so the request then asks for no keys and expects none.
    const int count = qMax(0, key_count);
    work->Close(); // a request that is not sent must not leave earlier rows to be read
    run_remote_query(connection, QStringLiteral("MetaSql"), work,
                     QStringLiteral("select ODOCNO, OTIMESTAMP, TKEYNO from SP_DOCSAVESTART(")
                         + quoted_str(doc_type) + QLatin1Char(',') + quoted_date(date) + QLatin1Char(',')
                         + quoted_str(prefix) + QLatin1Char(',') + quoted_str(name) + QLatin1Char(',')
                         + QString::number(count) + QLatin1Char(')'));
    TSaveStart out;
    // The number and the time are read from the first row. Keys are read from every row, one
    // TKEYNO per row, and only when keys were asked for.
    if (work->Active() && !work->IsEmpty()) {
        work->First();
        out.Number = work->FieldByName(QStringLiteral("ODOCNO"))->asString();
        out.Stamp = work->FieldByName(QStringLiteral("OTIMESTAMP"))->value().toDateTime();
        if (count > 0)
            for (; !work->Eof(); work->Next())
                out.Keys << work->FieldByName(QStringLiteral("TKEYNO"))->asString();
    }
    // An empty doc_type asks for no number, so an empty Number is accepted in that case.
    if (!doc_type.isEmpty() && out.Number.isEmpty())
        raise_error(QStringLiteral("Sequence No. Error, contact EDP!"));
    // With count 0, an empty key list passes. Otherwise the row count must equal count, with no
    // empty key.
    if (out.Keys.size() != count || out.Keys.contains(QString()))
        raise_error(QStringLiteral("Key No. Error, contact EDP!"));
    // The time is always required, since every stamp of the save uses it.
    if (!out.Stamp.isValid())
        raise_error(server_time_unavailable_message());
    return out;
}

void stamp_audit_fields(TdbOClientDataset &ds, FirstStamp first)
{
    if (!has_audit_columns(ds))
        return; // a table without audit columns: no server time needed
    // Each post takes the server's time of that moment, never the workstation's.
    const QDateTime now = server_timestamp();
    if (!now.isValid())
        raise_error(server_time_unavailable_message());
    // The user code comes from the session's global settings. first decides whether FIRSTUPDATE
    // and FIRSTSTAFF are set as well.
    stamp_audit_columns(ds, now, rvglobal1().UserCode(), first);
}

void copy_record_fields(TdbOClientDataset &source, TdbOClientDataset &target, const QString &skip_field,
                        bool insert_first)
{
    const BusyCursor busy;
    // Values are taken before anything moves, as source and target may be the same dataset.
    QHash<QString, QVariant> values;
    for (const TDataField *field : source.Fields())
        values.insert(field->FieldName().toUpper(), field->value());
    // Insert comes only after the snapshot. When target is source, inserting moves off the row
    // being copied, yet its values are already held in values.
    if (insert_first)
        target.Insert();
    static const QStringList never_copied = {
        QStringLiteral("KEYNO"),      QStringLiteral("SOURCENO"),    QStringLiteral("USEQTY"),
        QStringLiteral("FINISHQTY"),  QStringLiteral("FIRSTUPDATE"), QStringLiteral("FIRSTSTAFF"),
        QStringLiteral("LASTUPDATE"), QStringLiteral("LASTSTAFF"),
    };
    const QString skip = skip_field.toUpper();
    for (TDataField *field : target.Fields()) {
        const QString name = field->FieldName().toUpper();
        // Names are compared upper-cased on both sides, so skip_field matches in any case. Target
        // fields with no counterpart in the source keep their current value.
        if (name == skip || never_copied.contains(name) || field->ReadOnly())
            continue;
        const auto it = values.constFind(name);
        if (it != values.constEnd())
            field->setValue(*it);
    }
}

QString copy_remark(const QString &remark_id)
{
    Tzdm_master &zdm = keys_module();
    const QString user = rvglobal1().UserCode();
    RoutineDataset ds;
    // The server procedure is preferred when it exists. Its answer is returned as it comes,
    // without the emptiness check used elsewhere.
    if (procedure_exists(QStringLiteral("SP_ZCOPYREMARK"))) {
        run_remote_query(zdm.client_connection, QStringLiteral("MetaSql"), &ds,
                         QStringLiteral("select onewremarkid from SP_ZCOPYREMARK(") + quoted_str(user)
                             + QStringLiteral(",") + quoted_str(remark_id) + QStringLiteral(")"));
        return ds.firstText(QStringLiteral("onewremarkid"));
    }
    // Without the procedure the row is copied here.
    run_remote_query(zdm.client_connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral("select * from rv_remark2 where RemarkID=") + quoted_str(remark_id));
    // A missing remark returns empty before any key is drawn, so no key is used up for it.
    if (!ds.hasRows())
        return QString();
    const QString new_id = next_key_no(QStringLiteral("genno"));
    // The same dataset is reused for the insert. The new row copies the content columns from the
    // old one and sets both FIRSTSTAFF and LASTSTAFF to the current user.
    run_remote_query(
        zdm.client_connection, QStringLiteral("ExecSql"), &ds,
        QStringLiteral("insert into rv_remark2 (remarkid,description,contentwidth,remarkcontent,"
                       "linelimit,remarkfontname,                        remarkfontsize,firststaff,"
                       "laststaff) select ")
            + quoted_str(new_id) + QStringLiteral(",")
            + QStringLiteral(" description,contentwidth,remarkcontent,linelimit,remarkfontname,")
            + QStringLiteral(" remarkfontsize,") + quoted_str(user) + QStringLiteral(",") + quoted_str(user)
            + QStringLiteral(" from rv_remark2 where remarkid=") + quoted_str(remark_id));
    return new_id;
}

QStringList document_prefixes(const QString &doc_id)
{
    Tzdm_master &zdm = keys_module();
    QString sql = QStringLiteral("select PREFIXID,");
    // Builds PREFIXID, PREFIXID2 up to PREFIXID30 into one select. The padding added after every
    // tenth name only adds spaces to the SQL text.
    for (int i = 2; i <= 30; ++i) {
        sql += QStringLiteral("PREFIXID%1,").arg(i);
        if (i % 10 == 0)
            sql += QStringLiteral("       ");
    }
    sql += QStringLiteral("SYSTEMGENERATE,CHECKPERIOD from rv_doc where docid=") + quoted_str(doc_id);
    RoutineDataset ds;
    run_remote_query(zdm.client_connection, QStringLiteral("MetaSql"), &ds, sql);
    QStringList prefixes;
    // Empty prefix columns are skipped, so the order is kept and the gaps close up. Example:
    // PREFIXID "A", PREFIXID2 empty and PREFIXID3 "C" give the list A, C.
    for (int i = 1; i <= 30; ++i) {
        const QString prefix =
            ds.firstText(i == 1 ? QStringLiteral("PREFIXID") : QStringLiteral("PREFIXID%1").arg(i));
        if (!prefix.isEmpty())
            prefixes << prefix;
    }
    return prefixes;
}

TdbOClientDataset *clone_client_dataset(const TdbOClientDataset *ds)
{
    Q_ASSERT(ds);
    // The copy has no parent object, so the caller must delete it. Only settings and the done
    // handler are carried over; no rows or field values are copied.
    auto *copy = new TdbOClientDataset(nullptr);
    copy->setConnection(ds->Connection());
    copy->setServer(ds->Server());
    copy->setPort(ds->Port());
    copy->setFunctionCode(ds->FunctionCode());
    copy->setSQL(ds->SQL());
    copy->setPacketSize(ds->PacketSize());
    copy->setServerTableName(ds->ServerTableName());
    copy->setFieldLayout(ds->FieldLayout());
    copy->setKeyFieldNames(ds->KeyFieldNames());
    copy->setFilter(ds->Filter());
    copy->setOrderBy(ds->OrderBy());
    copy->setAutoSQL(ds->AutoSQL());
    copy->setRemoteUpdate(ds->RemoteUpdate());
    copy->setReadOnly(ds->ReadOnly());
    copy->setCachedUpdates(ds->CachedUpdates());
    copy->OnDataDone = ds->OnDataDone;
    return copy;
}
