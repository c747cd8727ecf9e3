#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TDocumentSession;
class TdbOClientDataset;

// What a header-with-lines document is: its tables, its key and number fields, what its header and lines
// hold and its own checks. The session does the rest the same way for every document; a screen lays its
// panels out from the same definition.
struct TDocumentDefinition
{
    enum class TLineKind { ItemLines, AmountLines };

    QString ProgramId; // "PO": numbering (RV_DOC.DOCID) and rights
    QString Prefix;    // "PO"
    // The data module's datasets of the header and the lines, asked when a session opens.
    std::function<TdbOClientDataset *()> HeaderDataSet;
    std::function<TdbOClientDataset *()> LineDataSet;

    QString KeyField = QStringLiteral("KEYNO");      // the header's key, shared by its lines
    QString NumberField = QStringLiteral("VTXNO");   // the document number the clerk sees
    QString LineSeqField = QStringLiteral("ISEQ");   // the line's number within the document
    QString LineKeyField = QStringLiteral("SOURCENO"); // the line's own key, drawn when it is first stored
    // Further line fields that take the line's own key with it (the receipt's stock layer WHLKEYNO).
    QStringList LineKeyCopies;

    QString PartyField;       // "VENDORID", or empty for a document without a party
    QString PartyNameField;   // "VENDORCNAME"
    QString HeaderItemField;  // an item on the header (a plan's product), or empty
    TLineKind LineKind = TLineKind::ItemLines;

    // Amounts; LineAmountField empty: a document without amounts.
    QString LineAmountField = QStringLiteral("AMOUNT");
    QString LineSumField = QStringLiteral("DTLSUMAMT"); // sum of the lines' amounts
    QString OtherAmountField = QStringLiteral("OTAMT"); // added to the sum for the total
    QString TotalField = QStringLiteral("ALLAMT");

    // The program id of the picker lines are imported from, or empty.
    QString ImportSource;

    // The grid: titles and "FIELD:width" columns, comma separated.
    QString GridTitles;
    QString GridColumns;

    // Defaults beyond KEYNO, PREFIXID, BOOKDATE, zero amounts, STATUS 'O' and REMARK of a new header, and
    // beyond ISEQ, KEYNO and zero quantities and amounts of a new line.
    std::function<void(TDocumentSession &)> NewHeaderValues;
    std::function<void(TDocumentSession &)> NewLineValues;

    // The document's own checks; each raises AppError with the clerk's message.
    std::function<void(TDocumentSession &)> CheckLineAllowed; // before a line is added or edited
    std::function<void(TDocumentSession &)> CheckLine;        // line OK, in its order; sets QTY, AMOUNT
    std::function<void(TDocumentSession &)> LineConfirming;   // after the checks, before the line is kept
    std::function<void(TDocumentSession &)> CheckDeleteLine;
    std::function<void(TDocumentSession &)> CheckHeader;      // the save's header checks, before numbering
    // The query that finds another document with a typed number.
    std::function<QString(const QString &keyNo, const QString &number)> NumberExistsSql;
};
