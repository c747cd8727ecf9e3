#pragma once

#include "dataaccess/document/document_definition.h"

#include <QDateTime>
#include <QHash>
#include <QVariantHash>
#include <QString>
#include <QVariant>

#include <functional>

class TdbOClientDataset;

// One document opened for viewing or editing: what a document screen does, without a window. The
// screen (or a test, or the benchmark) opens a session in a mode, runs the line commands and saves.
//
// While the session edits, the header and the lines are changed in the client only: nothing is sent and
// no stamp is asked per line. The save compares the lines with the rows as they were opened, draws the
// keys of all new lines in one request, reads the server's time once for every audit stamp of the save
// and stores the header and the lines in one unit of work. Counters the database keeps are never written
// (see TdbOClientDataset::setDatabaseKeptFields).
//
// Every stored row is updated or deleted only as it was read (its key and its LASTUPDATE), and the header
// is updated on every save of a stored document: when another workstation saved the document, or one of
// its lines, since it was opened, the save is refused whole with row_changed_message(), nothing is
// stored and the session stays in editing with what was typed.
//
// The header's sum is always computed from the lines as they stand, never kept as a running figure.
class TDocumentSession
{
public:
    enum TOpenMode { omNew = 0, omEdit = 1, omView = 2 };
    enum TLineMode { lmNone = 0, lmNew = 1, lmEdit = 2, lmDeleted = 3, lmView = 4 };

    // The datasets default to the definition's; a test may hand others (a minimal document table).
    explicit TDocumentSession(const TDocumentDefinition &definition, TdbOClientDataset *header = nullptr,
                              TdbOClientDataset *lines = nullptr);
    ~TDocumentSession(); // closes
    TDocumentSession(const TDocumentSession &) = delete;
    TDocumentSession &operator=(const TDocumentSession &) = delete;

    const TDocumentDefinition &Definition() const { return m_def; }
    TdbOClientDataset &Header() const { return *m_header; }
    TdbOClientDataset &Lines() const { return *m_lines; }

    // Opens the document keyNo (ignored for a new one): a new header with its defaults and a new key,
    // or the stored one ("错误:找不到此单据 !" when it is gone), and its lines in line order.
    void Open(TOpenMode mode, const QString &keyNo = QString());
    // Closes both datasets and gives them back their own settings; unsaved changes are dropped.
    void Close();
    bool IsOpen() const { return m_open; }
    TOpenMode Mode() const { return m_mode; }
    // A header field as the document is stored, for a document opened to be changed; null for a new or
    // a copied one (the stored date of a document decides, as its new one does, whether it may change).
    QVariant StoredHeader(const QString &field) const;
    bool Editing() const { return m_open && m_mode != omView; }

    // --- lines ---
    int LineMode() const { return m_lineMode; }
    bool LineOpen() const; // a new or edited line not yet confirmed or cancelled
    int LastSeq() const { return m_lastSeq; }
    void NewLine();
    void EditLine();
    void ViewLine();
    // Confirms the open line: the document's checks in their order, then the line is kept and the sums
    // follow. Raises with the line left open when a check refuses.
    void ConfirmLine();
    void CancelLine();
    // Deletes the current line (the screen has asked the clerk).
    void DeleteLine();
    // Rows taken from another document: append(lines, iseq) appends and posts one line numbered iseq
    // (or raises); the line numbers and the sums follow. Returns how many lines were added.
    int ImportRows(int count, const std::function<void(TdbOClientDataset &lines, int iseq)> &append);
    // Lines a picker appended itself, numbered up to lastSeq: the numbering and the sums follow.
    void RowsImported(int lastSeq);

    // --- amounts ---
    double LineSum() const;     // the lines' amounts as they stand (a line still open not counted)
    double HeaderTotal() const; // LineSum + the header's other amount
    void WriteSums();           // the header's sum and total fields from the lines

    // --- save ---
    // The header checks, the number (drawn when autoNumber, else the typed one, refused when empty or
    // taken: numberCaption names it in the message), the line keys, one server time, one request. A
    // number drawn by a save that then failed is kept for the next try. Returns the document's number.
    QString Save(bool autoNumber = true, const QString &typedNumber = QString(),
                 const QString &numberCaption = QString());
    bool Saved() const { return m_saved; }

    // What Save sends, made ready without sending it: the checks, the number, the line keys and the
    // stamps are done as Save does them; the session stays in editing. For a caller that sends the
    // request itself (a load test of many workstations at once).
    struct TSaveRequest
    {
        QString Number;
        QStringList Statements;
        QList<QStringList> Params; // one list per statement, empty for one without marks
    };
    TSaveRequest PrepareSave(bool autoNumber = true, const QString &typedNumber = QString(),
                             const QString &numberCaption = QString());

    // The statements a save would send now, without keys drawn or stamps (for tests of what is sent).
    QStringList PendingStatements() const;

    // Values of the header and of the current line, for the definition's checks. The header's column as
    // text without its padding blanks (a column the header lacks raises).
    QString HeaderTrimmed(const QString &field) const;
    double HeaderFloat(const QString &field) const;
    // The current line's column as text without the blanks a fixed-width column pads it with: field_trimmed
    // of field_values.h, except that a column the lines do not have raises "Field '<name>' not found" as
    // SetLine does (a definition's check naming a column that is not there is a fault, not an empty value).
    QString LineTrimmed(const QString &field) const;
    double LineFloat(const QString &field) const;
    // The rows the current line's quantity was taken from, by the definition's deduction statement, read
    // into answer (a document without a deduction raises).
    void ReadDeduction(TdbOClientDataset &answer) const;
    void SetHeader(const QString &field, const QVariant &value);
    void SetLine(const QString &field, const QVariant &value);

    // What a definition's hooks remember from one line to the next during this session (the buyer of
    // the last confirmed line); emptied when the session opens.
    QVariantHash Values;

private:
    void requireLines() const;
    QString rowKey(const QVariantList &row) const;
    QList<int> rowsWithoutKey() const;
    // Whether another document of the header's table carries number; heard: the header's OnDataDone
    // hears the query's outcome.
    bool numberTaken(const QString &number, bool heard = false) const;
    void putLineKeys(const QList<int> &rows, const QStringList &keys);
    // The save's statements in the order they run; with params, values travel as '?' marks and
    // (*params)[i] holds the texts of statement i.
    QStringList buildStatements(const QDateTime &stamp, QList<QStringList> *params = nullptr) const;
    QVariantList stamped(const QVariantList &row, const QDateTime &stamp, bool isNew) const;
    void takeDatasets();
    void giveBackDatasets();

    const TDocumentDefinition &m_def;
    TdbOClientDataset *m_header = nullptr;
    TdbOClientDataset *m_lines = nullptr;
    bool m_open = false;
    bool m_saved = false;
    TOpenMode m_mode = omView;
    int m_lineMode = lmNone;
    int m_lastSeq = 0;
    QString m_drawnNumber;
    void forgetTakenNumber();
    QVariantList m_headerOriginal;                // the stored header row (edit mode)
    QHash<QString, QVariantList> m_linesOriginal; // stored lines by their key
    QStringList m_linesOriginalOrder;

    // the datasets' own settings, given back on Close
    struct TSaved
    {
        bool remoteUpdate = true;
        bool cachedUpdates = false;
        std::function<void(TdbOClientDataset &)> beforePost;
    } m_savedHeader, m_savedLines;
    bool m_taken = false;
};
