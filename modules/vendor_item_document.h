#pragma once

#include "dataaccess/document/document_definition.h"

#include <QDate>

// The documents bought from a vendor, one item per line (purchase order, goods receipt): the definition
// they share and the generic item-line values their checks read. Free of windows.

// The common part: vendor as party, item lines with amounts, the header's sum and total, the buyer of a
// new line taken from the line confirmed before it.
TDocumentDefinition vendor_item_document(const QString &programId, const QString &prefix);

// The purchase order ("PO") and the goods receipt ("STOCKIN") on dm_master1's datasets.
const TDocumentDefinition &po_document();
const TDocumentDefinition &stockin_document();
