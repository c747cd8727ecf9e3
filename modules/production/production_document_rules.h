#pragma once

#include "dataaccess/document/document_definition.h"

#include <QString>

// What every production document shares, free of windows: the shape of its definition and the item list
// its lookups pick from, under the titles the clerk reads.

// A production document: item lines without prices or amounts, so without sums on the header.
TDocumentDefinition production_document(const QString &programId, const QString &prefix);

// The item list of the production screens' item lookups: code, name, stock unit, size text (GUIGE), unit
// name.
QString production_item_list_sql();

// An item list (code, name, size text, stock unit and its name) as a definition's lookup of field (named
// name), captioned caption, over sql; the titles of the code and the name differ between products and
// materials.
TDocumentLookup production_item_lookup(const QString &field, bool onLines, const QString &name,
                                       const QString &caption, const QString &codeTitle,
                                       const QString &nameTitle, const QString &sql);

// The item lookup of the plan's and the bill's lines (columns: itemno, cname, unitvno, guige, unitcname)
// with what a pick copies.
TDocumentLookup production_line_item_lookup();
