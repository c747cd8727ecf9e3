#pragma once

#include "trustee/case_number_rules.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TdbOClientDataset;

// The missing-income letters: the texts a letter prints for a case, and what the batch screen sends and
// exports. No widgets here; the screens raise the boxes.

// A date of a letter row as "yyyy/MM/dd"; a null or invalid date gives the empty text.
QString mi_date_text(const QVariant &value);
// The due date as printed: empty when null or more than 18250 days (fifty years) before today, which is how
// the screens' empty date (1 January 1900) arrives.
QString mi_due_date_text(const QVariant &value, const QDate &today);

// "關於︰破產案 " + year + " 年 第 " + number + " 宗 ", the two left empty for an HCB number without them.
QString mi_about_line(const TCaseNumber &court);
// "日期︰" and the letter date in traditional Chinese.
QString mi_letter_date_line(const QDate &letterDate);
QString mi_paragraph2(const QString &floorFax);
QString mi_paragraph5(const QString &floorTel, const QString &replyTo);
// The procedure's year with "年", or empty.
QString mi_year_text(const QString &procYear);

// The case-number range of the letter report ("Case No. Error !" for a bad case number).
void mi_report_case_range(const QString &fromCase, const QString &toCase, QString &fromNo, QString &toNo);
// The HCB number trimmed, "ALL" when empty.
QString mi_court_or_all(const QString &hcbNo);

// The select list every letter run reads from the procedures.
QString mi_letter_columns();
// The rows of a case range (the report), ordered by the order drop-down's index (2: unordered).
QString mi_letter_sql(const QString &fromNo, const QString &toNo, const QString &hcbNo, const QDate &boFrom,
                      const QDate &boTo, const QDate &dueDate, int order);
// The rows of one print batch.
QString mi_batch_letter_sql(const QString &batchKey, const QString &letterType, const QDate &dueDate);
// The cases due for a letter (the batch screen): the procedure with its seventh argument 1, which leaves
// out the cases already reminded.
QString mi_due_sql(const QString &fromNo, const QString &toNo, const QString &hcbNo, const QDate &boFrom,
                   const QDate &boTo, const QDate &dueDate);
// The recorded letters ("N") of a case range, issued between the dates, of one HCB number when given.
QString mi_recorded_sql(const QString &fromNo, const QString &toNo, const QString &hcbNo,
                        const QDate &issuedFrom, const QDate &issuedTo);
QString mi_change_date_sql(const QString &keyNo, const QDate &issueDate);
QString mi_delete_sql(const QString &keyNo);

// What one letter run asks for: the cases of one print batch of the batch screen (Batch: its key and
// letter type), or a case range as typed into the report with its order drop-down's index.
struct TMiLetterRequest
{
    bool Batch = false;
    QString BatchKey, LetterType;
    QString FromCase, ToCase, HcbNo;
    QDate BoFrom, BoTo, DueDate;
    int Order = 0;
};
// The statement of the run; a case range that cannot be read raises "Case No. Error !".
QString mi_letters_sql(const TMiLetterRequest &request);
// The letters' rows of the run read into rows.
void load_mi_letters(TdbOClientDataset &rows, const TMiLetterRequest &request);

// The batch screen's reads and writes; the case ranges as typed (a bad one raises as case_no_range does).
// The cases due for a letter read into rows.
void load_mi_due_cases(TdbOClientDataset &rows, const QString &fromCase, const QString &toCase,
                       const QString &hcbNo, const QDate &boFrom, const QDate &boTo, const QDate &dueDate);
// The recorded letters ("N") read into rows.
void load_mi_recorded_letters(TdbOClientDataset &rows, const QString &fromCase, const QString &toCase,
                              const QString &hcbNo, const QDate &issuedFrom, const QDate &issuedTo);
// The ticked rows (oeditflag) of the cases due recorded in LETTERREC, issued on issueDate, under flag ("N":
// recorded as letters; a batch key: the cases a print batch prints), each under a key of its own, all of
// them or none; the number recorded. The cases' current row is left on the last one.
int record_mi_letters(TdbOClientDataset &due, const QString &flag, const QDate &issueDate);
// The recorded letter keyNo given a new issue date; false when it is no longer stored (another
// workstation deleted it), when nothing took the date.
bool redate_mi_letter(const QString &keyNo, const QDate &issueDate);
// The recorded letters of keys deleted, all of them or none.
void delete_mi_letters(const QStringList &keys);

// The workbook of the recorded letters: one list of columns gives both the headings and the cells, so
// they cannot drift apart. The case number becomes two integer cells (number and year); the HCB number
// stays text so its leading zeros survive.
enum class TMiCell { CaseNo, CaseYear, Text, Date };
struct TMiSheetColumn
{
    QString Heading;
    QString Field;
    TMiCell Cell;
};
const QList<TMiSheetColumn> &mi_sheet_columns();
QStringList mi_sheet_headings();
// The ticked rows (oeditflag) of the recorded-letter table, one list of cells per row.
QList<QVariantList> mi_sheet_rows(TdbOClientDataset &letters);
