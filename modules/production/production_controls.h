#pragma once

#include "dataaccess/document/document_definition.h"
#include "framework/doclookup.h"

// What the production screens' controls share: the drop-down columns of their lookups under the titles
// the clerk reads.

// An item list (code, name, size text, stock unit and its name): the code's field and the titles of the
// code and the name, which differ between products and materials.
QList<TLookupColumn> production_item_columns(const QString &codeField, const QString &codeTitle,
                                             const QString &nameTitle);

// The same list as a definition's lookup of field (named name), captioned caption, over sql.
TDocumentLookup production_item_lookup(const QString &field, bool onLines, const QString &name,
                                       const QString &caption, const QString &codeTitle,
                                       const QString &nameTitle, const QString &sql);
