#pragma once

#include "dataaccess/document/document_definition.h"
#include "framework/doclookup.h"

class QGridLayout;
class QWidget;

// What the production screens' controls share: the drop-down columns of their lookups under the titles
// the clerk reads, and the look of their panels.

// An item list (code, name, size text, stock unit and its name): the code's field and the titles of the
// code and the name, which differ between products and materials.
QList<TLookupColumn> production_item_columns(const QString &codeField, const QString &codeTitle,
                                             const QString &nameTitle);

// The same list as a definition's lookup of field (named name), captioned caption, over sql.
TDocumentLookup production_item_lookup(const QString &field, bool onLines, const QString &name,
                                       const QString &caption, const QString &codeTitle,
                                       const QString &nameTitle, const QString &sql);

// A panel of captions in the first column and editors in the others: the editors take the width, the
// captions stay beside them.
void stretch_editor_columns(QGridLayout *grid);

// The editors of panel that only show what comes with a lookup or from the database: grey, as the
// editors that cannot be typed into are.
void grey_read_only_editors(QWidget *panel, const QString &greyStyle);
