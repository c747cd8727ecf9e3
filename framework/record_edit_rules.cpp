/*
 * Holds the window-free rules of the record-edit forms. These cover the user-level check against
 * the record owner's RV_USR level, the queries and statements for copying or deleting a record's
 * lines, and storing statements as one unit of work. They also rebuild inserts and put back a
 * refused post. Line numbers are compared as doubles parsed from variants.
 */
#include "framework/record_edit_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/field_values.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/document/document_unit_of_work.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"

#include <cmath>

namespace {

// Parses the trimmed text of the value as a double; ok, when given, tells whether it parsed, and a
// failure yields 0.
double number_of(const QVariant &value, bool *ok = nullptr)
{
    bool good = false;
    const double n = value.toString().trimmed().toDouble(&good);
    if (ok)
        *ok = good;
    return good ? n : 0.0;
}

} // namespace

QString record_owner(const TdbOClientDataset &master)
{
    const QString last = field_trimmed(master, "LASTSTAFF");
    if (!last.isEmpty())
        return last;
    return field_trimmed(master, "FIRSTSTAFF");
}

bool user_level_allows(const TdbOClientDataset &master)
{
    // Each early return of true lets the change through: no hierarchy, no owner, or an owner
    // without an RV_USR row.
    if (!rvglobal1().UserLevelHierarchy())
        return true;
    const QString owner = record_owner(master);
    if (owner.isEmpty())
        return true;
    QVariant level;
    if (!lookup_value(zdm_master->client_connection, zdm_master->cds_query1,
                      QStringLiteral("select LevelNo from rv_usr where UserID=") + quoted_str(owner),
                      QStringLiteral("LevelNo"), level))
        return true;
    // Equal levels pass: a session at level 3 may change a record whose owner has LevelNo 3, but
    // not one whose owner has 4.
    return rvglobal1().UserLevel() >= level.toInt();
}

QString document_number_generation(const QString &docId)
{
    QVariant generate;
    if (lookup_value(zdm_master->client_connection, zdm_master->cds_query1,
                     QStringLiteral("select TYPEID,SYSTEMGENERATE,CHECKPERIOD from rv_doc where docid=")
                         + quoted_str(docId),
                     QStringLiteral("SYSTEMGENERATE"), generate))
        return generate.toString();
    return QStringLiteral("N");
}

TdbOClientDataset *lines_to_copy(const TdbOClientDataset &like, const QString &table,
                                 const QString &condition)
{
    // The framework data module's cds_copy is returned, not a new dataset; the query runs on the
    // connection of like.
    TdbOClientDataset *copy = zdm_master->cds_copy;
    run_remote_query(like.Connection(), QStringLiteral("MetaSql"), copy,
                     QStringLiteral("select * from ") + table + QStringLiteral(" where ") + condition);
    return copy;
}

QString delete_lines_statement(const QString &table, const QString &condition)
{
    return QStringLiteral("delete from ") + table + QStringLiteral(" where ") + condition;
}

QString user_level_message()
{
    return QStringLiteral("User Level not high enough to process this record!");
}

void store_in_one_request(const TdbOClientDataset &like, const QStringList &statements)
{
    TDocumentUnitOfWork work(like);
    work.Add(statements);
    work.Commit();
}

QStringList insert_statements_of_rows(TdbOClientDataset &ds)
{
    QStringList statements;
    if (!ds.Active())
        return statements;
    // The dataset is brought to browse mode before moving through it, and the current record
    // number is restored afterwards; rows are numbered from 1.
    ds.CheckBrowseMode();
    const int keep = ds.RecNo();
    for (int row = 1; row <= ds.RecordCount(); ++row) {
        ds.setRecNo(row);
        statements << ds.BuildInsertSQL();
    }
    if (keep > 0)
        ds.setRecNo(keep);
    return statements;
}

void put_back_refused_post(TdbOClientDataset &ds, bool inserting, const QVariantList &posted)
{
    // Nothing is undone unless the dataset is in browse mode and posted values are given.
    if (ds.State() != TDataSetState::dsBrowse || posted.isEmpty())
        return;
    // back to the rows as they were read: the refused insert or update is not sent again
    ds.CancelUpdates();
    // Reopens the row in the state it was saved from, so the next post builds a single statement
    // from the values set below.
    if (inserting)
        ds.Append();
    else
        ds.Edit();
    const QList<TDataField *> &fields = ds.Fields();
    // Fields and posted values are paired by position, stopping at the shorter list.
    for (int i = 0; i < fields.size() && i < posted.size(); ++i) {
        TDataField *f = fields.at(i);
        if (f->DatabaseKept())
            continue; // the database's own figure: what was read stays
        // a field the form keeps read-only (a key drawn on insert) gets its value back all the same
        const bool readOnly = f->ReadOnly();
        f->setReadOnly(false);
        f->setValue(posted.at(i));
        f->setReadOnly(readOnly);
    }
}

double largest_line_number(const QList<QVariant> &numbers)
{
    double largest = 0;
    for (const QVariant &v : numbers)
        largest = std::max(largest, number_of(v));
    return largest;
}

bool line_number_taken(const QList<QVariant> &numbers, int self, double oldNumber, double newNumber)
{
    // Numbers within 1e-9 count as equal; an unchanged number returns false before any search.
    if (std::abs(newNumber - oldNumber) < 1e-9)
        return false;
    for (int i = 0; i < numbers.size(); ++i) {
        // The edited line is skipped so that it never clashes with itself; entries that do not
        // parse are ignored.
        if (i == self)
            continue;
        bool ok = false;
        const double n = number_of(numbers.at(i), &ok);
        if (ok && std::abs(n - newNumber) < 1e-9)
            return true;
    }
    return false;
}

QList<double> interim_line_numbers(const QList<QVariant> &numbers)
{
    const double base = largest_line_number(numbers);
    QList<double> interim;
    // With numbers 1, 2 and 5, the base is 5 and the interim numbers are 6, 7 and 8, one per line
    // in list order.
    for (int i = 0; i < numbers.size(); ++i)
        interim << base + i + 1;
    return interim;
}
