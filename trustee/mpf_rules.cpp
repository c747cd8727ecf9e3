/*
 * Holds the rules behind the MPF scheme-line document: the SQL and lookups for letter receivers in
 * mpfbank, the case checks a save runs, the grid layout, and the definition that ties them
 * together. mpf_document builds its definition once and gives the edit screen its header and line
 * tables, blank values for new rows, and mpf_check_header as the save check. A scheme line takes a
 * receiver through mpf_take_receiver, which copies the receiver's address and contact columns onto
 * the open line. The save checks raise AppError at the first failure.
 */
#include "trustee/mpf_rules.h"

#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/sql_builders.h"
#include "trustee/case_number_rules.h"
#include "trustee/jobcase_rules.h"

namespace {

// Shared by mpf_check_case_not_used and mpf_save_refusal, so a refusal from the check and one from
// the database read the same to the clerk.
const QString kCaseUsed = QStringLiteral("Case No. has been used !");

} // namespace

QString mpf_receiver_list_sql()
{
    return QStringLiteral("select m.bankname from mpfbank m where status<>'X' order by m.bankname");
}

QString mpf_receiver_sql(const QString &bankName)
{
    // The name is trimmed before quoting, so " ABC " and "ABC" find the same receiver. A receiver
    // with status 'X' returns no row.
    return QStringLiteral(" select bankname,address1,address2,address3,contact,tel,fax from mpfbank"
                          " where status<>'X'  and bankname=")
           + quoted_str(bankName.trimmed());
}

const QStringList &mpf_receiver_columns()
{
    // Function-local static built on the first call. The names are upper case, and
    // mpf_take_receiver reads the query's result by their lower-case form.
    static const QStringList columns = {QStringLiteral("ADDRESS1"), QStringLiteral("ADDRESS2"),
                                        QStringLiteral("ADDRESS3"), QStringLiteral("CONTACT"),
                                        QStringLiteral("TEL"),      QStringLiteral("FAX")};
    return columns;
}

QString mpf_receiver_pick_condition()
{
    return QStringLiteral("STATUS='O'");
}

QStringList mpf_active_receivers()
{
    RoutineDataset work;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &work,
                     mpf_receiver_list_sql());
    // Empty when the query returns no rows; each name is trimmed and keeps the query's sort order.
    QStringList names;
    if (work.hasRows())
        for (work.First(); !work.Eof(); work.Next())
            names << work.Field(0)->asString().trimmed();
    return names;
}

bool mpf_take_receiver(TDocumentSession &s, const QString &bankName)
{
    const QString bank = bankName.trimmed();
    // The name is written and all six copied columns are emptied before the lookup, so a receiver
    // that is not found never leaves the previous receiver's address on the line.
    s.SetLine(QStringLiteral("BANKNAME"), bank);
    for (const QString &column : mpf_receiver_columns())
        s.SetLine(column, QString());
    // An empty name clears the receiver and counts as taken.
    if (bank.isEmpty())
        return true;
    RoutineDataset work;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &work, mpf_receiver_sql(bank));
    // With no active row the name is blanked too, and the false return lets the screen reload its
    // list.
    if (!work.hasRows()) {
        s.SetLine(QStringLiteral("BANKNAME"), QString());
        return false;
    }
    for (const QString &column : mpf_receiver_columns())
        s.SetLine(column, work.firstText(column.toLower()).trimmed());
    return true;
}

void mpf_check_case(const QString &caseNo, const QString &courtNo)
{
    // raise_error stops at the first failed check, so an empty case number is reported even when
    // the court number is empty as well.
    if (caseNo.trimmed().isEmpty())
        raise_error(QStringLiteral("Case No. empty!"));
    if (courtNo.trimmed().isEmpty())
        raise_error(QStringLiteral("Court No. empty!"));
    if (!jobcase_exists(caseNo, courtNo))
        raise_error(QStringLiteral("Case No. or HCB No. is not exist!"));
}

QString mpf_case_used_sql(const QString &caseNo, const QString &keyNo)
{
    QString sql =
        QStringLiteral("select h.keyno from mpfh h where h.caseno=") + quoted_str(normalized_case_no(caseNo));
    // With keyNo empty every header of the case counts; with a key, that header's own row is left
    // out, e.g. editing key K1 ignores row K1.
    if (!keyNo.trimmed().isEmpty())
        sql += QStringLiteral(" and h.keyno<>") + quoted_str(keyNo.trimmed());
    return sql;
}

void mpf_check_case_not_used(const QString &caseNo, const QString &keyNo)
{
    RoutineDataset work;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &work,
                     mpf_case_used_sql(caseNo, keyNo));
    if (work.hasRows())
        raise_error(kCaseUsed);
}

QString mpf_save_refusal(const QString &message)
{
    // the index of db/300_trustee_procs.sql
    if (message.contains(QLatin1String("UX_MPFH_CASENO"), Qt::CaseInsensitive))
        return kCaseUsed;
    return message;
}

void mpf_check_header(TDocumentSession &s)
{
    const QString caseNo = s.HeaderTrimmed(QStringLiteral("CASENO"));
    const QString courtNo = s.HeaderTrimmed(QStringLiteral("COURTNO"));
    // Each check raises before the fields are rewritten, so a refused save leaves the case numbers
    // as the clerk typed them.
    mpf_check_case(caseNo, courtNo);
    // A stored header is edited in place: its own row does not count as another use of the case.
    mpf_check_case_not_used(
        caseNo, s.Mode() == TDocumentSession::omNew ? QString() : s.HeaderTrimmed(QStringLiteral("KEYNO")));
    // Written back in normalized form, so the stored number matches what the used-case query
    // compares against.
    s.SetHeader(QStringLiteral("CASENO"), normalized_case_no(caseNo));
    s.SetHeader(QStringLiteral("COURTNO"), courtNo);
}

QString mpf_grid_titles()
{
    return QStringLiteral("Seq,Bank Name,Scheme Name,Scheme No.,Your Ref");
}

QString mpf_grid_fields()
{
    return QStringLiteral("iseq,bankname:150,SchemeName:100,SchemeNo:60,YourRef:60");
}

const TDocumentDefinition &mpf_document()
{
    static const TDocumentDefinition d = [] {
        TDocumentDefinition d;
        d.ProgramId = QStringLiteral("MPF");
        d.HeaderTable.Dataset = {
            "cds_mpfh", "mpfh",
            "KEYNO;ftString;15;CASENO;ftString;15;COURTNO;ftString;15;CLIENTNAME;ftString;60;"
            "STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;"
            "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
            "KEYNO;ftString;"};
        d.LineTable.Dataset = {
            "cds_mpfl", "MPFL",
            "ISEQ;ftInteger;0;KEYNO;ftString;15;BANKNAME;ftString;100;ADDRESS1;ftString;60;"
            "ADDRESS2;ftString;60;ADDRESS3;ftString;60;CONTACT;ftString;20;TEL;ftString;20;"
            "FAX;ftString;20;SCHEMENAME;ftString;100;SCHEMENO;ftString;60;"
            "YOURREF;ftString;60;STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;"
            "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
            "ISEQ;ftInteger;KEYNO;ftString;"};
        // No number, no prefix, no date, no remark and no amounts; the lines are numbered by ISEQ alone.
        d.NumberField.clear();
        d.PrefixField.clear();
        d.DateField.clear();
        d.RemarkField.clear();
        d.LineKeyField.clear();
        d.LineKind = TDocumentDefinition::TLineKind::AmountLines;
        d.NewHeaderValues = [](TDocumentSession &s) {
            for (const char *f : {"CASENO", "COURTNO", "CLIENTNAME"})
                s.SetHeader(QString::fromLatin1(f), QString());
        };
        d.NewLineValues = [](TDocumentSession &s) {
            for (const char *f : {"BANKNAME", "SCHEMENAME", "SCHEMENO", "YOURREF"})
                s.SetLine(QString::fromLatin1(f), QString());
            for (const QString &f : mpf_receiver_columns())
                s.SetLine(f, QString());
            s.SetLine(QStringLiteral("STATUS"), QStringLiteral("O"));
        };
        d.CheckHeader = mpf_check_header;
        return d;
    }();
    return d;
}
