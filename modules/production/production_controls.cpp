/*
 * Builds item lookups for the production screens. Each has five columns: code, name, spec, unit
 * code and unit name, with the code column named after the lookup's own field. They are copied
 * into a TDocumentLookup with the given field, place, caption and SQL.
 */
#include "modules/production/production_controls.h"

QList<TLookupColumn> production_item_columns(const QString &codeField, const QString &codeTitle,
                                             const QString &nameTitle)
{
    return {{codeField, codeTitle, 0},
            {QStringLiteral("CNAME"), nameTitle, 0},
            {QStringLiteral("GUIGE"), QStringLiteral("规格"), 0},
            {QStringLiteral("UNITVNO"), QStringLiteral("单位编号"), 0},
            {QStringLiteral("UNITCNAME"), QStringLiteral("单位名称"), 0}};
}

TDocumentLookup production_item_lookup(const QString &field, bool onLines, const QString &name,
                                       const QString &caption, const QString &codeTitle,
                                       const QString &nameTitle, const QString &sql)
{
    TDocumentLookup l;
    l.Field = field;
    l.OnLines = onLines;
    l.Name = name;
    l.Caption = caption;
    l.Sql = sql;
    // Widths of 0 are passed through unchanged; no Fills are set here.
    for (const TLookupColumn &c : production_item_columns(field, codeTitle, nameTitle))
        l.Columns << TDocumentColumn{c.Field, c.Title, c.Width};
    return l;
}
