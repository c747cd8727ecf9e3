#pragma once

#include "dataaccess/document/document_definition.h"

#include <QDate>
#include <QString>

#include <functional>

class TDocumentSession;

// Production from stock: its checks, statements and stock test, free of windows. Every check raises
// AppError with the message the clerk sees. A material is taken from one warehouse, so its stock and its
// running total are those of the item in that warehouse.

// The key of the running total of an item in a warehouse.
QString prodin_stock_key(const QString &itemNo, const QString &whVno);

QString prodin_product_list_sql();
// Every stock row above zero with its own warehouse, the quantity to 4 decimals.
QString prodin_stock_list_sql();
QString prodin_stock_sql(const QString &itemNo, const QString &whVno);
QString prodin_saved_line_sql(const QString &sourceNo);

// New line (F2) and edit line (F3).
void prodin_check_new_line(const QString &productNo, double headerUseQty);
void prodin_check_line_allowed(const QString &productNo);

struct TProdinLineValues
{
    QString ItemNo;
    QString ItemCName;
    QString WhVno;
    QString ProductNo;
    double Qty = 0;
};
// Line OK before the stock test.
void prodin_check_line(const TProdinLineValues &line);

// qty against the stock figure of the item in its warehouse.
void prodin_check_stock_qty(const QString &itemNo, double qty, double stock);

void prodin_check_delete_line(double headerUseQty);

struct TProdinHeaderValues
{
    QDate BookDate;
    QDate StoredBookDate; // as stored; invalid for a new document
    double UnitPrice = 0;
    QString ItemNo;
    QString ItemCName;
    QString WhVno;
    double Qty = 0;
    double UseQty = 0;
    int LineCount = 0;
};
void prodin_check_header(const TProdinHeaderValues &h, const QDate &today,
                         const std::function<bool(const QDate &)> &monthLocked);

// The production document ("PRODIN", "PR") on its own tables.
const TDocumentDefinition &prodin_document();

// The stock figure of an item in a warehouse (0 without a row), and the test of one line's key or of
// every running total ("ALL").
double prodin_stock(const TDocumentSession &s, const QString &itemNo, const QString &whVno);
void prodin_check_stock(const TDocumentSession &s, const QString &key, double qty);

// The production from stock as its screen edits it: the captions and the lookups of the product and of a
// line's stock.
const TDocumentDefinition &prodin_screen_document();
