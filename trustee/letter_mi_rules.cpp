/*
 * The missing-income rules shared by the letter screen and the screens that list and record
 * letters. They build the letter's text lines, the SQL for the server's SP_LETTER_MI procedures
 * and for letterrec, and the loaders and writers that run that SQL on dm_master1's connection.
 * Typed case numbers pass through case_no_range, which gives the numeric bounds spliced unquoted
 * into the SQL. The writers to letterrec send all their statements in a single request.
 */
#include "trustee/letter_mi_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/code_pages.h"
#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/record_edit_rules.h"
#include "trustee/case_number_rules.h"

#include <QRegularExpression>
#include <QScopeGuard>

namespace {

// The screens' empty date lies a century back; anything older than this is taken for it.
constexpr qint64 kEmptyDateDays = 18250;

// BO dates are sent as quoted yyyy/MM/dd strings. The due date, and the dates of the other
// queries, go through quoted_date.
QString bo_date_arg(const QDate &date)
{
    return quoted_str(date.toString(QStringLiteral("yyyy/MM/dd")));
}

} // namespace

QString mi_date_text(const QVariant &value)
{
    // A null or invalid value prints as an empty cell rather than a bogus date.
    if (value.isNull() || !value.isValid())
        return QString();
    const QDate date = value.toDate();
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

QString mi_due_date_text(const QVariant &value, const QDate &today)
{
    if (value.isNull() || !value.isValid())
        return QString();
    const QDate date = value.toDate();
    // A due date more than kEmptyDateDays before today is taken for the empty date and printed
    // blank.
    if (!date.isValid() || date.daysTo(today) > kEmptyDateDays)
        return QString();
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

QString mi_about_line(const TCaseNumber &court)
{
    // both parts or neither: a number without its year says nothing about the case
    const bool known = court.Valid && court.Year > 0;
    const QString year = known ? QString::number(court.Year) : QString();
    const QString no = known ? QString::number(court.Number) : QString();
    // Unknown numbers leave blanks in the phrase, so the line still prints with an empty year and
    // number.
    return QStringLiteral("關於︰破產案 ") + year + QStringLiteral(" 年 第 ") + no + QStringLiteral(" 宗 ");
}

QString mi_letter_date_line(const QDate &letterDate)
{
    // The traditional Chinese date text comes back in BIG5 and is decoded here before the label is
    // prepended.
    return QStringLiteral("日期︰") + from_code_page(trad_chinese_date_text(letterDate), "BIG5");
}

QString mi_paragraph2(const QString &floorFax)
{
    return QStringLiteral("通知閣下於此信件發出日期的14天內提交有關薪金證明(傳真號碼：") + floorFax
           + QStringLiteral(")。");
}

QString mi_paragraph5(const QString &floorTel, const QString &replyTo)
{
    return QStringLiteral("如欲查詢詳情或有任何疑問，請即致電 ") + floorTel + QStringLiteral("與") + replyTo
           + QStringLiteral("聯絡。");
}

QString mi_year_text(const QString &procYear)
{
    const QString year = procYear.trimmed();
    // A trimmed year gets the year character appended. A blank stays blank, so an unused year row
    // prints nothing.
    return year.isEmpty() ? QString() : year + QStringLiteral("年");
}

void mi_report_case_range(const QString &fromCase, const QString &toCase, QString &fromNo, QString &toNo)
{
    // Any AppError from case_no_range is replaced by the single "Case No. Error !" message. Other
    // exceptions pass through unchanged.
    try {
        case_no_range(fromCase, toCase, fromNo, toNo);
    } catch (const AppError &) {
        raise_error(QStringLiteral("Case No. Error !"));
    }
}

QString mi_court_or_all(const QString &hcbNo)
{
    const QString hcb = hcbNo.trimmed();
    // An empty HCB number asks the procedure for every court number.
    return hcb.isEmpty() ? QStringLiteral("ALL") : hcb;
}

QString mi_letter_columns()
{
    return QStringLiteral(
        " select obodate,ocaseno,ohcbno,oename,otenor,oduedate,oconfirmedflag,ocase_no,ocase_year,oaddr1,"
        "oaddr2,oaddr3,olongcaseno,  odateline1,odateline2,odateline3,odateline4,odateline5,odateline6,"
        "odateline7,odateline8,odateline9,odateline10,  oyear1,oyear2,oyear3,oyear4,oyear5 ");
}

QString mi_letter_sql(const QString &fromNo, const QString &toNo, const QString &hcbNo, const QDate &boFrom,
                      const QDate &boTo, const QDate &dueDate, int order)
{
    // Arguments in the procedure's order: from and to case numbers (unquoted), court, BO from, BO
    // to, due date.
    QString sql = mi_letter_columns() + QStringLiteral(" from SP_LETTER_MI(") + fromNo + QLatin1Char(',')
                  + toNo + QLatin1Char(',') + quoted_str(mi_court_or_all(hcbNo)) + QLatin1Char(',')
                  + bo_date_arg(boFrom) + QLatin1Char(',') + bo_date_arg(boTo) + QLatin1Char(',')
                  + quoted_date(dueDate) + QLatin1Char(')');
    // Orders 0 and 1 sort like the combo's first two entries. Any other value, such as the empty
    // third entry, leaves the procedure's own order.
    if (order == 0)
        sql += QStringLiteral(" order by obodate,ocase_no,oduedate ");
    else if (order == 1)
        sql += QStringLiteral(" order by oduedate,obodate,ocase_no ");
    return sql;
}

QString mi_batch_letter_sql(const QString &batchKey, const QString &letterType, const QDate &dueDate)
{
    // The batch path ignores the case range, HCB and BO dates, and always sorts by case number
    // first.
    return mi_letter_columns() + QStringLiteral("from SP_LETTER_MI_1(") + quoted_str(batchKey)
           + QLatin1Char(',') + quoted_str(letterType) + QLatin1Char(',') + quoted_date(dueDate)
           + QStringLiteral(") order by ocase_no,obodate,oduedate ");
}

QString mi_due_sql(const QString &fromNo, const QString &toNo, const QString &hcbNo, const QDate &boFrom,
                   const QDate &boTo, const QDate &dueDate)
{
    // Unlike mi_letter_sql, this sends the BO dates through quoted_date, adds a seventh argument
    // and never sorts.
    return QStringLiteral(" select obodate,ocaseno,ohcbno,oename  from SP_LETTER_MI(") + fromNo
           + QLatin1Char(',') + toNo + QLatin1Char(',') + quoted_str(mi_court_or_all(hcbNo))
           + QLatin1Char(',') + quoted_date(boFrom) + QLatin1Char(',') + quoted_date(boTo) + QLatin1Char(',')
           + quoted_date(dueDate) + QStringLiteral(",1)");
}

QString mi_recorded_sql(const QString &fromNo, const QString &toNo, const QString &hcbNo,
                        const QDate &issuedFrom, const QDate &issuedTo)
{
    // a case whose short header was never filled in is placed by the number its case number starts with
    const QString caseNumber = QStringLiteral(
        "coalesce(j.shortcaseheader,(select onumber from SP_LETTER_MI_CASE_NUMBER(j.caseno)))");
    QString sql = QStringLiteral(
        " select l.keyno,l.courtno,l.issuedate,j.clientname,l.lettertype,j.caseno,j.bookdate from "
        "letterrec l inner join jobcase j on l.courtno=j.courtno where j.status<>'X' and "
        "l.istempdataflag='N' ");
    // the whole range also lists a case whose number cannot be read
    if (fromNo != QLatin1String("0") || toNo != QLatin1String("2147483647"))
        sql += QStringLiteral(" and ") + caseNumber + QStringLiteral(">=") + fromNo + QStringLiteral(" and ")
               + caseNumber + QStringLiteral("<=") + toNo;
    // an issue time of day still counts for its date
    sql += QStringLiteral(" and l.issuedate>=") + quoted_date(issuedFrom)
           + QStringLiteral(" and l.issuedate<") + quoted_date(issuedTo.addDays(1));
    // The HCB filter is applied only when one is typed.
    if (!hcbNo.trimmed().isEmpty())
        sql += QStringLiteral(" and l.courtno=") + quoted_str(hcbNo.trimmed());
    return sql;
}

QString mi_change_date_sql(const QString &keyNo, const QDate &issueDate)
{
    return QStringLiteral(" update letterrec l set l.issuedate=") + quoted_date(issueDate)
           + QStringLiteral(" where l.keyno=") + quoted_str(keyNo);
}

QString mi_delete_sql(const QString &keyNo)
{
    return QStringLiteral(" delete from letterrec where keyno=") + quoted_str(keyNo);
}

QString mi_letters_sql(const TMiLetterRequest &request)
{
    // A batch request uses only its batch key, letter type and due date. A range request checks
    // its case numbers first, so bad ones raise before any query runs.
    if (request.Batch)
        return mi_batch_letter_sql(request.BatchKey, request.LetterType, request.DueDate);
    QString fromNo, toNo;
    mi_report_case_range(request.FromCase, request.ToCase, fromNo, toNo);
    return mi_letter_sql(fromNo, toNo, request.HcbNo, request.BoFrom, request.BoTo, request.DueDate,
                         request.Order);
}

void load_mi_letters(TdbOClientDataset &rows, const TMiLetterRequest &request)
{
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &rows,
                     mi_letters_sql(request));
}

void load_mi_due_cases(TdbOClientDataset &rows, const QString &fromCase, const QString &toCase,
                       const QString &hcbNo, const QDate &boFrom, const QDate &boTo, const QDate &dueDate)
{
    QString fromNo, toNo;
    // Here case_no_range's own error reaches the caller as it is, unlike on the letter path.
    case_no_range(fromCase, toCase, fromNo, toNo);
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &rows,
                     mi_due_sql(fromNo, toNo, hcbNo, boFrom, boTo, dueDate));
}

void load_mi_recorded_letters(TdbOClientDataset &rows, const QString &fromCase, const QString &toCase,
                              const QString &hcbNo, const QDate &issuedFrom, const QDate &issuedTo)
{
    QString fromNo, toNo;
    case_no_range(fromCase, toCase, fromNo, toNo);
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &rows,
                     mi_recorded_sql(fromNo, toNo, hcbNo, issuedFrom, issuedTo));
}

int record_mi_letters(TdbOClientDataset &due, const QString &flag, const QDate &issueDate)
{
    TdbOClientDataset *rec = dm_master1->cds_LetterRec;
    const QString filter = rec->Filter();
    const bool cached = rec->CachedUpdates();
    // Closes the shared LetterRec dataset and restores its saved filter and cached-update mode on
    // every exit, including a failed store.
    auto restore = qScopeGuard([rec, filter, cached] {
        rec->Close();
        rec->setCachedUpdates(false);
        rec->setCachedUpdates(cached);
        rec->setFilter(filter);
    });
    // no stored row is read: the rows are only added
    rec->Close();
    rec->setCachedUpdates(true);
    // The filter 1=0 matches no row, so opening reads nothing and the appended rows are its only
    // content.
    rec->setFilter(QStringLiteral("1=0"));
    rec->Open();
    // The issue date is stored at midnight of the chosen day.
    const QDateTime issued(issueDate, QTime(0, 0));
    int count = 0;
    // Walks the due rows by record number from 1 to RecordCount. Only rows with oeditflag set are
    // recorded, each under a fresh key from next_key_no.
    for (int row = 1; row <= due.RecordCount(); ++row) {
        due.setRecNo(row);
        if (!due.FieldByName(QStringLiteral("oeditflag"))->asBoolean())
            continue;
        rec->Append();
        rec->FieldByName(QStringLiteral("KEYNO"))->setValue(next_key_no(QStringLiteral("genno")));
        rec->FieldByName(QStringLiteral("COURTNO"))
            ->setValue(due.FieldByName(QStringLiteral("oCOURTNO"))->asString());
        rec->FieldByName(QStringLiteral("ISSUEDATE"))->setValue(issued);
        rec->FieldByName(QStringLiteral("ISTEMPDATAFLAG"))->setValue(flag);
        rec->FieldByName(QStringLiteral("LETTERTYPE"))
            ->setValue(due.FieldByName(QStringLiteral("olettertype"))->asString());
        rec->Post();
        ++count;
    }
    // every row or none
    store_in_one_request(*rec, rec->PendingStatements());
    // The count is the number of rows appended, which is the number of flagged due rows.
    return count;
}

bool redate_mi_letter(const QString &keyNo, const QDate &issueDate)
{
    TdbOClientDataset *work = dm_master1->cds_query2;
    // The update returns no rows, so a follow-up select on the key tells whether that letter
    // exists. A key not found gives false.
    run_remote_query(dm_master1->client_connection, QStringLiteral("ExecSql"), work,
                     mi_change_date_sql(keyNo, issueDate));
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), work,
                     QStringLiteral("select keyno from letterrec where keyno=") + quoted_str(keyNo));
    const bool stored = work->Active() && !work->IsEmpty();
    work->Close();
    return stored;
}

void delete_mi_letters(const QStringList &keys)
{
    QStringList statements;
    // Keys are trimmed before quoting, and all the deletes go out together in one request.
    for (const QString &key : keys)
        statements << mi_delete_sql(key.trimmed());
    store_in_one_request(*dm_master1->cds_LetterRec, statements);
}

const QList<TMiSheetColumn> &mi_sheet_columns()
{
    // The order here sets both the headings and each row's cell order. Case No. and Case Year both
    // read oCaseNO, and parse_case_number splits it.
    static const QList<TMiSheetColumn> columns = {
        {QStringLiteral("Case No."), QStringLiteral("oCaseNO"), TMiCell::CaseNo},
        {QStringLiteral("Case Year"), QStringLiteral("oCaseNO"), TMiCell::CaseYear},
        {QStringLiteral("HCB No."), QStringLiteral("oCOURTNO"), TMiCell::Text},
        {QStringLiteral("English Name"), QStringLiteral("oENGNAME"), TMiCell::Text},
        {QStringLiteral("BO Date "), QStringLiteral("oBoDATE"), TMiCell::Date},
        {QStringLiteral("Issue Date"), QStringLiteral("oissuedate"), TMiCell::Date},
    };
    return columns;
}

QStringList mi_sheet_headings()
{
    QStringList out;
    for (const TMiSheetColumn &c : mi_sheet_columns())
        out << c.Heading;
    return out;
}

QList<QVariantList> mi_sheet_rows(TdbOClientDataset &letters)
{
    QList<QVariantList> rows;
    // Rows are visited by record number from 1. Rows without oeditflag set are skipped.
    for (int row = 0; row < letters.RecordCount(); ++row) {
        letters.setRecNo(row + 1);
        if (!letters.FieldByName(QStringLiteral("oeditflag"))->asBoolean())
            continue;
        QVariantList cells;
        for (const TMiSheetColumn &c : mi_sheet_columns()) {
            const TDataField *f = letters.FieldByName(c.Field);
            switch (c.Cell) {
            case TMiCell::CaseNo:
            case TMiCell::CaseYear: {
                const TCaseNumber parsed = parse_case_number(f->asString());
                const int part = c.Cell == TMiCell::CaseNo ? parsed.Number : parsed.Year;
                // An unparsable case number leaves both case cells empty rather than 0.
                cells << (parsed.Valid ? QVariant(part) : QVariant());
                break;
            }
            case TMiCell::Text:
                cells << QVariant(f->asString().trimmed());
                break;
            case TMiCell::Date:
                // A null date stays an empty cell.
                cells << (f->isNull() ? QVariant() : QVariant(f->asDate()));
                break;
            }
        }
        rows << cells;
    }
    return rows;
}
