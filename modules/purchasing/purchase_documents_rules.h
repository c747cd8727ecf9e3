#pragma once

#include "dataaccess/document/document_definition.h"
#include "dataaccess/document/document_session.h"
#include "modules/lines/item_document.h"

#include <QDate>

// The documents bought from a vendor, one item per line (purchase order, goods receipt): the definition
// they share and the generic item-line values their checks read. Free of windows.

// The common part with the vendor as party, the buyer as the line's user and the items with their vendor
// price; unitCaption names the line's unit.
TDocumentDefinition vendor_item_document(const QString &programId, const QString &prefix,
                                         const QString &unitCaption);

// The purchase order ("PO") and the goods receipt ("STOCKIN") on their own tables.
const TDocumentDefinition &po_document();
const TDocumentDefinition &stockin_document();
