#pragma once

#include "dataaccess/client/basic_codes.h"
#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/dm/dataset_defs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TDocumentSession;
class TdbOClientDataset;

// One column of a list a document's value is picked from: the list's field, its title and its width in
// pixels (0: as wide as its contents).
struct TDocumentColumn
{
    QString Field;
    QString Title;
    int Width = 0;
};

// What picking a row of such a list writes: the record's field from the list's column (by position),
// as a number or as text.
struct TDocumentFill
{
    QString Field;
    int ListColumn = 0;
    bool Number = false;
};

// A code on the header or on a line picked from a list: the box is named "Lookup_" + Name (Field when
// empty), its label shows Caption and a click on it reloads the list. Sql's first column is the code
// written into Field; Fills are written when a row is picked.
struct TDocumentLookup
{
    QString Field;
    bool OnLines = false;
    QString Name;
    QString Caption;
    QString Sql;
    QList<TDocumentColumn> Columns;
    QStringList NameFields; // list fields whose start narrows the list besides the code; empty: the second
    QList<TDocumentFill> Fills;
    int VisibleRows = 0;             // 0: the box's default
    bool ReloadWhenDisabled = false; // the label's click reloads the list even while the box is disabled
    // A list that depends on the header (a department's open issue lines): the statement built from the
    // header's current values, each through the one quoting routine, or empty while the header lacks what
    // the list needs (the list is then empty). Sql is not used. The screen reloads the list whenever the
    // statement it would send differs from the one it last sent.
    std::function<QString(const TdbOClientDataset &header)> HeaderSql;
};

// A lookup over one type of basic codes (units, warehouses, departments): the code under codeTitle, the
// Chinese and the English name, narrowed by either name; a pick writes the Chinese name into nameField.
inline TDocumentLookup basic_code_lookup(const QString &field, bool onLines, const QString &caption,
                                         const QString &typeKey, const QString &codeTitle,
                                         const QString &nameField)
{
    TDocumentLookup l;
    l.Field = field;
    l.OnLines = onLines;
    l.Caption = caption;
    l.Sql = basic_code_lookup_sql(typeKey, field);
    l.Columns = {{field, codeTitle, 0},
                 {QStringLiteral("OCNAME"), QStringLiteral("中文名称"), 0},
                 {QStringLiteral("OENAME"), QStringLiteral("英文名称"), 0}};
    l.NameFields = {QStringLiteral("OCNAME"), QStringLiteral("OENAME")};
    if (!nameField.isEmpty())
        l.Fills = {{nameField, 1, false}};
    return l;
}

// The stock layers the database took a stored line's quantity from, shown on the deduction page ("扣数")
// of a document whose lines take stock out.
struct TDocumentDeduction
{
    // The rows of the line keyNo/iseq; empty: the document has no deduction page.
    std::function<QString(const QString &keyNo, int iseq)> Sql;
    QString GridName;    // the grid's object name
    QString PageCaption; // the page's tab
    // The grid's titles and "field:width" columns for every user, and for those who may see prices.
    QString Titles;
    QString Columns;
    QString PricedTitles;
    QString PricedColumns;
    // The line's quantity in the page's title: its caption and field.
    QString QtyCaption;
    QString QtyField;
    // The line lookup the page's "物品" caption reloads: as that lookup's own caption does (while it takes
    // input), or whenever it is clicked.
    QString ItemLookup = QStringLiteral("ITEMNO");
    bool ItemReloadAlways = false;
    bool SupervisorOnly = false; // the button and the page only for the user SUPERVISOR
};

// One of a document's own tables: its dataset's component name, table, column layout and key (as the
// data modules' tables are given, see TableDatasetDef), and what a row posted outside a session gets.
// The business data module makes the dataset the first time it is asked for (document_dataset), so a new
// document declares its tables here and nowhere else.
struct TDocumentTable
{
    TableDatasetDef Dataset{nullptr, nullptr, nullptr, nullptr};
    // A row gets the audit stamp of a document, when it is posted outside a session as when a session
    // saves it; false for a table without audit columns.
    bool Stamped = true;
    // When the stamp sets the row's two "first" columns (a cash movement keeps the creation time its screen
    // gave it).
    FirstStamp First = FirstStamp::NewOrUnset;
    // Values every new row starts with.
    std::function<void(TdbOClientDataset &)> NewRecord;
};

// The dataset of a document table, made by the business data module on first request, wired as its own
// datasets are and kept until the module ends; raises when the module is not there or the table is not
// declared.
TdbOClientDataset *document_dataset(const TDocumentTable &table);

// What a header-with-lines document is: its tables, its key and number fields, what its header and lines
// hold and its own checks. The session does the rest the same way for every document; a screen lays its
// panels out from the same definition.
struct TDocumentDefinition
{
    enum class TLineKind { ItemLines, AmountLines };

    QString ProgramId; // "PO": numbering (RV_DOC.DOCID) and rights
    QString Prefix;    // "PO"
    // The tables of the header and the lines; their datasets are asked for when a session starts.
    TDocumentTable HeaderTable;
    TDocumentTable LineTable;

    // The document's key, number and line numbering: the names every document table of this system uses,
    // cleared by a document that has none of its own (a code list has no number).
    QString KeyField = QStringLiteral("KEYNO");    // the header's key, shared by its lines
    QString NumberField = QStringLiteral("VTXNO"); // the document number the clerk sees; a typed one
                                                   // taken by another row of the header's table is refused
    QString LineSeqField = QStringLiteral("ISEQ"); // the line's number within the document
    QString LineKeyField = QStringLiteral("SOURCENO"); // the line's own key, drawn when it is first stored
    // Further line fields that take the line's own key with it (the receipt's stock layer WHLKEYNO).
    QStringList LineKeyCopies;
    // The caption of the number ("订单编号"), and the message after a new document was stored under a
    // drawn number, "%1" standing for the number; empty: "编号" and "保存成功,编号是 [ %1 ] !".
    QString NumberCaption;
    QString SavedMessage;

    // What a new header is given when its table has the column: the prefix, today's date, the open status
    // and an empty remark.
    QString PrefixField = QStringLiteral("PREFIXID");
    QString DateField = QStringLiteral("BOOKDATE");
    QString StatusField = QStringLiteral("STATUS");
    QString OpenStatus = QStringLiteral("O");
    QString RemarkField = QStringLiteral("REMARK");

    // Who the document deals with: the party's code and name on the header, or empty for a document
    // without a party, and the list it is picked from (its Field and Fills follow from the two fields; its
    // second column is the name).
    QString PartyField;
    QString PartyNameField;
    TDocumentLookup PartyList;
    QString PartyMissingMessage; // the refusal of a line or an import before the party is chosen
    // Further codes picked from lists on the header or the lines, in the order they load.
    QList<TDocumentLookup> Lookups;
    QString HeaderItemField; // an item on the header (a plan's product), or empty
    TLineKind LineKind = TLineKind::ItemLines;

    // Amounts; LineAmountField empty: a document without amounts.
    QString LineAmountField;
    QString LineSumField;     // sum of the lines' amounts
    QString OtherAmountField; // added to the sum for the total
    QString TotalField;
    // The sum and the total are the database's, moved by the lines' own postings: shown, but never sent
    // in an update of the header (the program's database user may not write them).
    bool SumsKeptByDatabase = false;
    // Further header amounts a new document starts at 0 (what was paid of it).
    QStringList HeaderZeroFields;
    // The line columns a new line starts at 0; empty: an item line's quantities and price.
    QStringList LineZeroFields;
    QStringList NewLineZeroFields() const
    {
        if (!LineZeroFields.isEmpty() || LineKind != TLineKind::ItemLines)
            return LineZeroFields;
        return {QStringLiteral("UNITQTY"), QStringLiteral("QTY"), QStringLiteral("UNITPRICE")};
    }

    // The program id of the picker lines are imported from, or empty, and the hint of its button.
    QString ImportSource;
    QString ImportHint;

    // The deduction page, for a document whose lines take stock out.
    TDocumentDeduction Deduction;

    // The grid: titles and "FIELD:width" columns, comma separated.
    QString GridTitles;
    QString GridColumns;

    // Recomputes the open line's quantity in the stock unit and its amount after its quantity or price
    // was typed (item lines), or empty.
    std::function<void(TDocumentSession &)> RecomputeLine;

    // Defaults of a new header and a new line beyond those the fields above give.
    std::function<void(TDocumentSession &)> NewHeaderValues;
    std::function<void(TDocumentSession &)> NewLineValues;

    // The document's own checks; each raises AppError with the clerk's message.
    std::function<void(TDocumentSession &)> CheckLineAllowed; // before a line is added or edited
    std::function<void(TDocumentSession &)> CheckLine;        // line OK, in its order; sets QTY, AMOUNT
    std::function<void(TDocumentSession &)> LineConfirming;   // after the checks, before the line is kept
    std::function<void(TDocumentSession &)> CheckDeleteLine;
    std::function<void(TDocumentSession &)> CheckHeader; // the save's header checks, before numbering
};
