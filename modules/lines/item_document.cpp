/*
 * Builds the shared setup for documents with item lines. item_line_document fills a
 * TDocumentDefinition with the party's fields, the line, sum and total field names, and three
 * session callbacks. item_lookup and unit_lookup build the lookups a caller adds to it. The
 * callbacks share one entry in the session's Values: LineConfirming writes the confirmed line's
 * user under kLastLineUser, and NewLineValues reads it back into the next new line.
 */
#include "modules/lines/item_document.h"

#include "dataaccess/client/basic_codes.h"
#include "dataaccess/routines/app_error.h"

namespace {

// The line's user of a new line is the one of the line confirmed before it.
const QString kLastLineUser = QStringLiteral("LastLineUser");

} // namespace

TDocumentDefinition item_line_document(const QString &programId, const QString &prefix,
                                       const TItemDocumentParty &party)
{
    TDocumentDefinition d;
    d.ProgramId = programId;
    d.Prefix = prefix;
    d.PartyField = party.Field;
    d.PartyNameField = party.NameField;
    d.PartyList = party.List;
    d.PartyMissingMessage = party.MissingMessage;
    d.LineKind = TDocumentDefinition::TLineKind::ItemLines;
    d.LineAmountField = QStringLiteral("AMOUNT");
    d.LineSumField = QStringLiteral("DTLSUMAMT");
    d.OtherAmountField = QStringLiteral("OTAMT");
    d.TotalField = QStringLiteral("ALLAMT");
    d.SumsKeptByDatabase = true;
    d.HeaderZeroFields = {QStringLiteral("PAIDAMT")};
    // Each lambda captures party by value, so the definition keeps working after the caller's
    // TItemDocumentParty is gone. A header whose party field is blank or only spaces refuses every
    // line.
    d.CheckLineAllowed = [party](TDocumentSession &s) {
        if (s.HeaderTrimmed(party.Field).isEmpty())
            raise_error(party.MissingMessage);
    };
    d.NewLineValues = [party](TDocumentSession &s) {
        s.SetLine(party.LineUserField, s.Values.value(kLastLineUser).toString());
    };
    // Stores the trimmed user, so a value typed with spaces reaches the next line without them.
    d.LineConfirming = [party](TDocumentSession &s) {
        s.Values.insert(kLastLineUser, s.LineTrimmed(party.LineUserField));
    };
    return d;
}

TDocumentLookup item_lookup(const QString &itemSql, const QString &priceField, const QString &priceTitle,
                            int priceWidth)
{
    // columns: itemno, cname, whvno, whcname, unitvno, guige, unitcname, the item's price
    TDocumentLookup l;
    l.Field = QStringLiteral("ITEMNO");
    l.OnLines = true;
    l.Caption = QStringLiteral("物品信息");
    l.Sql = itemSql;
    l.Columns = {{QStringLiteral("ITEMNO"), QStringLiteral("物品编号"), 0},
                 {QStringLiteral("CNAME"), QStringLiteral("物品名称"), 0},
                 {QStringLiteral("GUIGE"), QStringLiteral("规格"), 0},
                 {QStringLiteral("WHVNO"), QStringLiteral("仓库编号"), 0},
                 {QStringLiteral("WHCNAME"), QStringLiteral("仓库名称"), 0},
                 {QStringLiteral("UNITVNO"), QStringLiteral("单位编号"), 0},
                 {QStringLiteral("UNITCNAME"), QStringLiteral("单位名称"), 0},
                 {priceField, priceTitle, priceWidth}};
    // Each index follows the query's column order listed above, not the order of Columns: GUIGE is
    // 5 there though third in Columns. WHUNITNO and UNITNO both take column 4, the unitvno column.
    l.Fills = {{QStringLiteral("ITEMCNAME"), 1, false}, {QStringLiteral("GUIGE"), 5, false},
               {QStringLiteral("WHVNO"), 2, false},     {QStringLiteral("WHCNAME"), 3, false},
               {QStringLiteral("WHUNITNO"), 4, false},  {QStringLiteral("UNITNO"), 4, false},
               {QStringLiteral("UNITNAME"), 6, false},  {QStringLiteral("UNITPRICE"), 7, true}};
    return l;
}

TDocumentLookup unit_lookup(const QString &caption)
{
    return basic_code_lookup(QStringLiteral("UNITNO"), true, caption, kUnitTypeKey,
                             QStringLiteral("单位编号"), QStringLiteral("UNITNAME"));
}
