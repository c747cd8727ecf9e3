#pragma once

#include "dataaccess/document/document_definition.h"
#include "dataaccess/document/document_session.h"

// The part every document of item lines shares, whoever its party is: the party, item lines with
// amounts, the item and unit lookups, and the run of a line's checks. Free of windows.

// Who a document of item lines deals with and who handles its lines: the vendor and the buyer, or the
// customer and the salesman.
struct TItemDocumentParty
{
    QString Field;          // "VENDORID"
    QString NameField;      // "VENDORCNAME"
    QString MissingMessage; // the refusal of a line before the party is chosen
    QString LineUserField;  // "BUYUSER"
    TDocumentLookup List;   // the list the party is picked from
};

// The common part of the documents of one party with item lines: the party, item lines with amounts, the
// header's sum and total, the line's user of a new line taken from the line confirmed before it, the item
// lookup over itemSql (with the item's price in its column 7 under priceTitle) and the unit lookup
// captioned unitCaption.
TDocumentDefinition item_line_document(const QString &programId, const QString &prefix,
                                       const TItemDocumentParty &party);
TDocumentLookup item_lookup(const QString &itemSql, const QString &priceField, const QString &priceTitle,
                            int priceWidth);
TDocumentLookup unit_lookup(const QString &caption);

// Runs check(line) and writes the line's QTY and AMOUNT. QTY is written as soon as the checks computed
// it, as the clerk sees it when a later check refuses.
template <class Line, class Check>
void run_item_line_checks(TDocumentSession &s, Line &line, Check check)
{
    try {
        check(line);
    } catch (...) {
        if (line.Qty != 0)
            s.SetLine(QStringLiteral("QTY"), line.Qty);
        throw;
    }
    s.SetLine(QStringLiteral("QTY"), line.Qty);
    s.SetLine(QStringLiteral("AMOUNT"), line.Amount);
}
