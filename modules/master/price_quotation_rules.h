#pragma once

#include <QList>
#include <QString>

#include <functional>

class TdbOClientDataset;

// The quotations of an item by vendors and to customers: what differs between the two screens, the
// item search and the checks of a save. Free of windows; each check raises AppError with the message the
// user sees.
struct TPriceQuotationKind
{
    QString Title;      // the screen's caption and title
    QString PartyField; // VENDORID / CUSTID
    QString PartyLabel; // "供应商" / "客户"
    QString PartySql;   // the parties offered: cancelled ones left out
    QString GridTitles;
    QString GridColumns;
    QString EmptyPartyMessage;
    QString DeleteMessage;
    std::function<TdbOClientDataset *()> DataSet; // the quotation dataset of the business data module
};

const TPriceQuotationKind &vendor_quotations();
const TPriceQuotationKind &customer_quotations();

// The items not cancelled whose code and Chinese name contain the typed texts (both trimmed, each put in
// as a quoted text).
QString quotation_item_search_sql(const QString &code, const QString &name);

// An item the search found.
struct TQuotationItem
{
    QString ItemNo;
    QString CName;
    QString EName;
    QString VDesc;
};
// Runs the item search (quotation_item_search_sql) on the server: the items found, as the database
// orders them.
QList<TQuotationItem> quotation_items(const QString &code, const QString &name);

// The filter of the quotations of one item.
QString quotation_item_filter(const QString &itemNo);

// The checks of a save, in their order.
void check_quotation(const TPriceQuotationKind &kind, const QString &party, double unitPrice, double qty);
