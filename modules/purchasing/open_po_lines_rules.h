#pragma once

#include <QDate>
#include <QString>

class TdbOClientDataset;

// The open purchase-order lines a goods receipt takes over through the order picker: the statement that
// lists them, the checks a picked row passes and the receipt line it becomes. Free of windows; every
// check raises AppError with the message the clerk sees.

// The open purchase-order lines the picker offers (without the vendor condition), and that condition.
QString stockin_open_po_lines_sql();
QString stockin_vendor_condition(const QString &vendorId);
// The picker's order ("a;b;c"), its column titles and its "field:width" columns, all of the statement's.
QString stockin_open_po_lines_sort();
QString stockin_open_po_lines_grid_titles();
QString stockin_open_po_lines_grid_fields();

// One open purchase-order line as the picker shows it.
struct TStockinImportRow
{
    QString PoVtxNo;
    QString ItemNo;
    QString ItemCName;
    QString Guige;
    QString Pici;
    QString BuyUser;
    QString SourceNo; // the order line's SOURCENO
    QString WhUnitNo;
    QString UnitCName;
    QString WhVno;
    QString WhCName;
    double OpenQty = 0; // ordered minus received
    double UnitPrice = 0;
};

// The checks an imported row passes before it becomes a line.
void stockin_check_import_row(const TStockinImportRow &row);

// Appends and posts (into the lines' cache) the receipt line of an imported row: line number iseq,
// receipt key keyNo, production date today, expiry in ten years, the open quantity in the stock unit,
// WHLKEYNO = SOURCENO = lineKey, and the order's number and line key as its links. Returns its AMOUNT.
double stockin_append_imported_line(TdbOClientDataset &lines, const QString &keyNo, int iseq,
                                    const TStockinImportRow &row, const QDate &today, const QString &lineKey);
