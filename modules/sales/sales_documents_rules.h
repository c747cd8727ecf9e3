#pragma once

#include "dataaccess/document/document_definition.h"
#include "modules/sales/sales_order_delivery_rules.h"

// The sales documents on their own tables, free of windows: the sales order ("SO") and the delivery
// ("SALE"). A delivery's definition works on the state of the screen (or bench) that edits it: the
// stock taken by the lines added since it opened and the quantity of the line being edited.

struct TSaleState
{
    TStockTally Stock;
    double EditQty = 0; // QTY of the line when its edit began
    TOnHand OnHand;     // empty: the database's
};

const TDocumentDefinition &so_document();
// The definition keeps state; both must outlive every session opened on it.
TDocumentDefinition sale_document(TSaleState *state);
