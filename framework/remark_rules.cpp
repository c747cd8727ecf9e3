/*
 * Reads and stores remarks kept in two tables: one row per record in RV_remark2 and a reusable
 * library in RV_remark. Reads go through the framework data module's shared query dataset and
 * yield an optional remark. Storing runs nothing itself. It returns SQL for the caller to send
 * with the record's own save: a delete of any stored row first, then an insert. The insert is
 * either a literal statement through a database function or the pending statements of a cloned
 * remark dataset.
 */
#include "framework/remark_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/field_values.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/db_checks.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"

#include <memory>

namespace {

// One remark row of a table; none when there is none.
std::optional<TStoredRemark> read_remark(const QString &table, const QString &remarkId)
{
    TdbOClientDataset *q = zdm_master->cds_query1;
    run_remote_query(
        zdm_master->client_connection, QStringLiteral("MetaSql"), q,
        QStringLiteral("select LineLimit,RemarkFontName,RemarkFontSize,ContentWidth,RemarkContent from ")
            + table + QStringLiteral(" where RemarkID=") + quoted_str(remarkId));
    std::optional<TStoredRemark> remark;
    // An inactive dataset counts as no remark, just like an empty result.
    if (q->Active() && !q->IsEmpty())
        remark = TStoredRemark{field_integer(*q, "LineLimit"), field_text(*q, "RemarkFontName"),
                               field_integer(*q, "RemarkFontSize"), field_integer(*q, "ContentWidth"),
                               field_text(*q, "RemarkContent")};
    // The dataset is closed on both outcomes, so the shared dataset is left closed for its next
    // user.
    q->Close();
    return remark;
}

} // namespace

std::optional<TStoredRemark> load_record_remark(const QString &remarkId)
{
    return read_remark(QStringLiteral("RV_remark2"), remarkId);
}

std::optional<TStoredRemark> load_library_remark(const QString &remarkId)
{
    return read_remark(QStringLiteral("RV_remark"), remarkId);
}

QStringList store_remark_statements(const QString &remarkId, const TStoredRemark &remark)
{
    QStringList statements;
    QVariant found;
    // The delete is emitted only when a row is found, so a record without a stored remark sends no
    // delete.
    if (lookup_value(zdm_master->client_connection, zdm_master->cds_query1,
                     QStringLiteral("select RemarkID from RV_remark2 where RemarkID=") + quoted_str(remarkId),
                     QStringLiteral("RemarkID"), found))
        statements << QStringLiteral("delete from rv_remark2 where RemarkID=") + quoted_str(remarkId);
    const QString &text = remark.content;
    // With empty content only the delete (if any) is returned, which removes the remark.
    if (text.isEmpty())
        return statements;
    // A text under 250 characters becomes one literal insert, with f_strblob turning the quoted
    // text into the blob. DESCRIPTION is left empty and both staff columns get the current user's
    // code. A 300-character text, or a database without the function, takes the dataset route
    // below.
    if (text.size() < 250 && udf_exists(QStringLiteral("F_STRBLOB"))) {
        const QString user = quoted_str(rvglobal1().UserCode());
        statements << QStringLiteral("insert into rv_remark2 (  REMARKID,DESCRIPTION,CONTENTWIDTH,"
                                     "REMARKCONTENT,LINELIMIT,REMARKFONTNAME,REMARKFONTSIZE,FIRSTSTAFF,"
                                     "LASTSTAFF) values (")
                          + quoted_str(remarkId) + QStringLiteral(",''") + QStringLiteral(",")
                          + QString::number(remark.contentWidth) + QStringLiteral(",f_strblob(")
                          + quoted_str(text) + QStringLiteral("),") + QString::number(remark.lineLimit)
                          + QStringLiteral(",") + quoted_str(remark.fontName) + QStringLiteral(",")
                          + QString::number(remark.fontSize) + QStringLiteral(",") + user
                          + QStringLiteral(",") + user + QStringLiteral(")");
        return statements;
    }
    // The row as the remark dataset sends it, stamped.
    std::unique_ptr<TdbOClientDataset> row(clone_client_dataset(zdm_master->cds_remark2));
    // The filter matches no row, so the opened clone holds nothing but the row appended next.
    row->setFilter(QStringLiteral("1=2"));
    // With cached updates, Post keeps the insert pending, and PendingStatements hands it back as
    // text after any delete.
    row->setCachedUpdates(true);
    row->Open();
    row->Append();
    row->FieldByName(QStringLiteral("REMARKID"))->setAsString(remarkId);
    row->FieldByName(QStringLiteral("REMARKFONTNAME"))->setAsString(remark.fontName);
    row->FieldByName(QStringLiteral("REMARKFONTSIZE"))->setAsInteger(remark.fontSize);
    row->FieldByName(QStringLiteral("LINELIMIT"))->setAsInteger(remark.lineLimit);
    row->FieldByName(QStringLiteral("CONTENTWIDTH"))->setAsInteger(remark.contentWidth);
    row->FieldByName(QStringLiteral("REMARKCONTENT"))->setAsString(text);
    stamp_audit_fields(*row);
    row->Post();
    return statements + row->PendingStatements();
}

QString remark_library_statement(const QString &from, const QString &to, bool ordered)
{
    bool started = false;
    QString sql = QStringLiteral("select * from RV_Remark ")
                  + add_range_condition(started, QStringLiteral("RemarkID"), from, to);
    if (ordered)
        sql += QStringLiteral(" order by RemarkID");
    return sql;
}

void read_remark_library(TdbOClientDataset *rows, const QString &sql)
{
    TdbOClientDataset *remarks = zdm_master->cds_remark;
    // Uses the library dataset's own connection when that dataset and its connection exist;
    // otherwise it falls back to the framework client connection.
    run_remote_query(remarks && remarks->Connection() ? remarks->Connection() : zdm_master->client_connection,
                     QStringLiteral("MetaSql"), rows, sql);
}
