#pragma once

#include <QString>

class TdbOClientDataset;

// The open sales-order lines a delivery takes over through the order picker: the statement that lists a
// customer's, the checks of a ticked row and the delivery line it becomes. Free of windows; every check
// raises AppError with the message the clerk sees.

// The open sales-order lines of a customer the order picker offers.
QString sale_open_so_lines_sql(const QString &custId);
// The picker's order ("a;b;c"), its column titles and its "field:width" columns, all of the statement's.
QString sale_open_so_lines_sort();
QString sale_open_so_lines_grid_titles();
QString sale_open_so_lines_grid_fields();

// One open sales-order line as the order picker shows it.
struct TSelSoRow
{
    QString SoVtxNo;
    QString ItemNo;
    QString ItemCName;
    QString Guige;
    QString WhUnitNo;
    QString UnitCName;
    QString WhVno;
    QString WhCName;
    QString HetongNo;
    QString SoSourceNo; // the order line's SOURCENO
    QString YwUser;
    QString WhhKeyNo;     // the proposed stock row
    double OnHand = 0;    // the stock on hand that can serve it
    double EnableQty = 0; // what can be delivered now
    double SendQty = 0;   // what this delivery takes
    double UnitPrice = 0;
};

// A row can be ticked only with a quantity to send that is above 0 and within what can be delivered; the
// refusal of nothing to send names the row's stock on hand, the usual reason, whose column may be off the
// screen.
void selso_check_tick(double sendQty, double enableQty, double onHand);
// Whether a ticked row goes over at all: something to send, within what can be delivered, an item.
bool selso_row_importable(const TSelSoRow &row);
// The checks an imported row passes before it becomes a line.
void sale_check_import_row(const TSelSoRow &row);
// Appends and posts (into the lines' cache) the delivery line of an imported row numbered iseq on the
// delivery keyNo; its own key is drawn when the delivery is saved. Returns its AMOUNT.
double sale_append_imported_line(TdbOClientDataset &lines, const QString &keyNo, int iseq,
                                 const TSelSoRow &row);
