#pragma once

#include <QString>

struct TDocumentDefinition;

// The bill of materials' checks and its document, free of windows. Every check raises AppError with the
// message the clerk sees.

// The product list of the bill's product lookup.
QString bomdtl_product_list_sql();

// The values of one bill line that line OK checks.
struct TBomLineValues
{
    QString ItemNo;
    QString ProductNo;
    double RequireQty = 0;
};

// The line checks of line OK before the duplicate test, in their order.
void bomdtl_check_line(const TBomLineValues &line);

// The refusal of a component the bill already holds.
QString bomdtl_duplicate_message(const QString &itemNo);

// The query that finds another bill of the product.
QString bomdtl_other_bill_sql(const QString &keyNo, const QString &productNo);

// The save's header check.
void bomdtl_check_header(const QString &productNo);

// The bill of materials ("BOMDTL") on its own tables: no document number, lines numbered by SEQNO
// and keyed by LINENO.
const TDocumentDefinition &bomdtl_document();

// The bill as its screen edits it: the lines' item lookup and the product after it.
const TDocumentDefinition &bomdtl_screen_document();
