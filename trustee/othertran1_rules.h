#pragma once

#include <QDate>
#include <QString>

class TdbOClientDataset;

// What the other-transaction list reads: the voucher lines of a date range.

// The inputs as typed: HCB number, case number and cheque ranges (either end may be empty), the book-date
// range and the bank type ("ALL", "HSBC", "SCB" or "OTHER").
struct TOtherTranListRequest
{
    QString FromCourtNo, ToCourtNo, FromCase, ToCase, FromCheque, ToCheque;
    QDate FromDate, ToDate;
    QString BankType;
};

// The statement of the list; a case number that cannot be read raises "Case No. is Error!" before it.
QString othertran_list_sql(const TOtherTranListRequest &request);
// The voucher lines of the list read into rows.
void load_othertran_list_lines(TdbOClientDataset &rows, const TOtherTranListRequest &request);
