#pragma once

#include "dataaccess/client/cached_update_log.h"
#include "dataaccess/client/dataset_answer_decoder.h"
#include "dataaccess/client/dataset_field.h"
#include "dataaccess/client/dataset_sql_values.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/wire/dbo_protocol.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };

using TLocateOptions = int; // TLocateOption flags or-ed together

// A statement that writes a row read earlier, marked so that the server refuses the whole request when it
// touches no row (the row changed or went elsewhere meanwhile).
inline QString keyed_row_statement(const QString &sql)
{
    return sql + DBO_KEYED_ROW_MARK;
}

// The client dataset of the request middleware.
//
// Rows come from the request server: Open sends FunctionCode and SQL through Connection and loads the
// answer (column descriptions "name;type;size" in its first record, then one record per row). A table
// dataset (ServerTableName set, AutoSQL on) builds its own SQL on Open:
//     "select " + the layout's columns joined by "," + " from " + table
//     [+ " where " + Filter when not blank] [+ " order by " + OrderBy when set]
// and, while RemoteUpdate is on, every post or delete becomes one insert, update or delete statement,
// sent at once with "ExecSql" or, with CachedUpdates on, queued until ApplyUpdates sends the whole
// queue as one "ExecCacheSQL" request (one transaction on the server). Updates and deletes are keyed by
// the key fields' values as they were when the edit began and by the row's version, its LASTUPDATE as it
// was read: they end with DBO_KEYED_ROW_MARK, so the server refuses the whole request when such a
// statement finds no row (another workstation changed or deleted it meanwhile). An update or delete
// posted without cached updates is therefore sent as a one-statement "ExecCacheSQL" too.
//
// Without a connection the dataset is an in-memory table: fields from AddFieldDef, CreateDataSet,
// Append/Post, SortBy, CopyFrom.
//
// OnDataDone hears the outcome of every request: code 0 and no message on success, otherwise the status
// and the server's message. For a failure, when that handler does not raise itself,
// the operation raises AppError with the message, so a failure never passes for success. An open that
// fails leaves the dataset closed; a post that fails leaves the row in its edit state with the values
// typed; a failed ApplyUpdates stores nothing and keeps the queue.
//
// The Before* events may raise to stop the operation; the dataset is then left as it was.
// The signals at the bottom are for views (DataSetModel), not for business rules.
//
// The implementation is read in parts: dbo_client_dataset.cpp sends the requests and loads their answers
// (decoded by DboAnswerDecoder), dbo_client_dataset_rows.cpp keeps the fields and rows and their editing,
// dbo_client_dataset_statements.cpp builds the statements a post or delete sends and keeps the cached
// updates (TCachedUpdateLog); the values in them are written by dataset_sql_values.h.
class TdbOClientDataset : public QObject
{
    Q_OBJECT
public:
    using TDataSetNotifyEvent = std::function<void(TdbOClientDataset &)>;
    using TDataDoneEvent = std::function<void(TdbOClientDataset &, int errorCode, const QString &message)>;

    explicit TdbOClientDataset(QObject *parent = nullptr);
    ~TdbOClientDataset() override;

    // --- request settings ---
    TdbOClientConnection *Connection() const { return m_connection; }
    void setConnection(TdbOClientConnection *connection) { m_connection = connection; }
    // Copies of the connection's address that run_remote_query keeps on the dataset; the request
    // itself always travels through Connection.
    QString Server() const { return m_server; }
    void setServer(const QString &server) { m_server = server; }
    QString Port() const { return m_port; }
    void setPort(const QString &port) { m_port = port; }

    QString FunctionCode() const { return m_functionCode; } // "MetaSql" at creation
    void setFunctionCode(const QString &code) { m_functionCode = code; }
    QStringList SQL() const { return m_sql; }
    QString SQLText() const { return m_sql.join(QLatin1Char('\n')); }
    void setSQL(const QStringList &sql) { m_sql = sql; }
    void setSQL(const QString &sql);
    // The values of the statements' '?' marks, one list per statement (see DboRequest::Params).
    void setParams(const QList<QStringList> &params) { m_params = params; }
    int PacketSize() const { return m_packetSize; } // 0: all rows at once
    void setPacketSize(int rows) { m_packetSize = rows; }

    // --- table description ---
    QString ServerTableName() const { return m_tableName; }
    void setServerTableName(const QString &name) { m_tableName = name; }
    // "NAME;type;size;NAME;type;size;..." (size may be empty); also defines the fields of a closed dataset.
    QString FieldLayout() const { return m_fieldLayout; }
    void setFieldLayout(const QString &layout);
    // "NAME;type;NAME;type;" (the type may be left out: "NAME;;").
    QString KeyFieldNames() const { return m_keyFieldNames; }
    void setKeyFieldNames(const QString &keys);
    QStringList KeyFields() const { return m_keyFields; }
    QString Filter() const { return m_filter; }
    void setFilter(const QString &filter) { m_filter = filter; }
    QString OrderBy() const { return m_orderBy; }
    void setOrderBy(const QString &order) { m_orderBy = order; }
    bool AutoSQL() const { return m_autoSql; }
    void setAutoSQL(bool on) { m_autoSql = on; }
    bool RemoteUpdate() const { return m_remoteUpdate; }
    void setRemoteUpdate(bool on) { m_remoteUpdate = on; }
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    // "USEQTY;FINISHQTY": the columns whose values the database's triggers keep. Their fields are
    // read-only, a new row holds 0 in them, an insert sends 0 and an update never names them, so a
    // document saved while another workstation posts against it does not put back a stale counter.
    QString DatabaseKeptFields() const { return m_databaseKept.join(QLatin1Char(';')); }
    void setDatabaseKeptFields(const QString &names);
    // The select a table dataset sends on Open (empty when it has no table name).
    QString BuildSelectSQL() const;

    // --- open and close ---
    // Sends the request and loads the rows. An answer without a column record (as "ExecSql" gives)
    // leaves the dataset closed. Raises on failure (after OnDataDone).
    void Open();
    void Close(); // drops rows, an unposted edit and unapplied cached updates; releases a packet file
    bool Active() const { return m_state != TDataSetState::dsInactive; }
    void setActive(bool on) { on ? Open() : Close(); }
    TDataSetState State() const { return m_state; }
    int LastErrorCode() const { return m_lastErrorCode; } // of the last request, 0 after success
    // The last request was refused because a keyed row it wrote had changed or gone meanwhile.
    bool LastRequestFoundRowChanged() const { return m_lastErrorCode == DBO_STATUS_ROW_CHANGED; }
    QString LastErrorMessage() const { return m_lastErrorMessage; }

    // Packets: with PacketSize n only n rows come at first; Next past the last loaded row, Last and
    // FetchAll fetch the rest with "NextPacket".
    bool HasMorePackets() const { return !m_packetFile.isEmpty(); }
    bool GetNextPacket(); // false when nothing was left
    void FetchAll();

    // --- fields ---
    const QList<TDataField *> &Fields() const { return m_fields; }
    int FieldCount() const { return int(m_fields.size()); }
    TDataField *FindField(const QString &name) const;   // case-insensitive, nullptr when missing
    TDataField *FieldByName(const QString &name) const; // raises "Field '<name>' not found"
    TDataField *Field(int index) const { return m_fields.at(index); }
    QVariant FieldValue(int row, int column) const; // any loaded row, without moving

    // --- in-memory use ---
    void AddFieldDef(const QString &name, TFieldType type, int size = 0);
    void ClearFieldDefs();
    void CreateDataSet(); // opens with the field defs and no rows
    void EmptyDataSet();  // removes every row locally; nothing is sent
    // Copies the fields and all rows of source (its current edit included) and opens locally; this
    // dataset keeps its own connection, table and key settings.
    void CopyFrom(const TdbOClientDataset &source);
    // Sorts the loaded rows locally (stable; null first when ascending); the current row is kept. Texts
    // are compared with their letters' case unless cs is Qt::CaseInsensitive.
    void SortBy(const QStringList &fieldNames, Qt::SortOrder order = Qt::AscendingOrder,
                Qt::CaseSensitivity cs = Qt::CaseSensitive);
    void SortBy(const QString &fieldName, Qt::SortOrder order = Qt::AscendingOrder,
                Qt::CaseSensitivity cs = Qt::CaseSensitive)
    {
        SortBy(QStringList{fieldName}, order, cs);
    }

    // --- navigation ---
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const; // loaded rows (a row being inserted counts once posted)
    int RowCount() const { return int(m_rows.size()); } // rows in the buffer, a row being inserted too
    int RecNo() const { return Active() && !m_rows.isEmpty() ? m_cur + 1 : 0; } // 1-based
    void setRecNo(int recNo);
    int CurrentRow() const { return Active() && !m_rows.isEmpty() ? m_cur : -1; } // 0-based
    void First();
    void Next();
    void Prior();
    void Last();
    // keyFields "A;B"; values one per field. Moves to the first match and returns true, else stays.
    bool Locate(const QString &keyFields, const QVariantList &values, TLocateOptions options = 0);
    bool Locate(const QString &keyField, const QVariant &value, TLocateOptions options = 0)
    {
        return Locate(keyField, QVariantList{value}, options);
    }

    // --- editing ---
    void Append();
    void Insert(); // before the current row
    void Edit();   // on an empty dataset: Insert
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return m_modified; }
    // Posts a pending edit that was changed, cancels one that was not (before moving, sorting, applying).
    void CheckBrowseMode();

    // --- cached updates ---
    bool CachedUpdates() const { return m_cachedUpdates; }
    void setCachedUpdates(bool on); // switching off drops what is queued (as CancelUpdates)
    bool UpdatesPending() const { return !m_updateLog.IsEmpty(); }
    QStringList PendingStatements() const { return m_updateLog.Statements(); }
    void ApplyUpdates();  // one "ExecCacheSQL"; raises on failure and keeps the queue
    void CancelUpdates(); // drops the queue and puts back the rows as they were at the last apply
    // The queue went to the server in another request (a document's unit of work): dropped, rows kept.
    void CommitUpdates();

    // Statement texts as the dataset sends them for its current row (for the post being made).
    QString BuildInsertSQL() const;
    QString BuildUpdateSQL() const; // empty when no field changed
    QString BuildDeleteSQL() const;
    // The same for any row given by its values in Fields() order: a new row, a row now against the row
    // as it was (only the changed columns; empty when none changed), a row as it was.
    // With params, the values become '?' marks and their texts go to *params (see sql_param_text), so
    // that the server prepares one text for every row of a document; without, they are literals.
    QVariantList RowValues(int row) const;
    QString BuildInsertSQL(const QVariantList &row, QStringList *params = nullptr) const;
    QString BuildUpdateSQL(const QVariantList &row, const QVariantList &old,
                           QStringList *params = nullptr) const;
    QString BuildDeleteSQL(const QVariantList &old, QStringList *params = nullptr) const;
    // An update that changes nothing in the row as it was, so that saving a record's lines moves the
    // record's own version too (and waits for, or loses to, another save of the same record).
    QString BuildTouchSQL(const QVariantList &old, QStringList *params = nullptr) const;

    // --- events ---
    TDataSetNotifyEvent OnNewRecord;
    TDataSetNotifyEvent BeforeInsert, AfterInsert;
    TDataSetNotifyEvent BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost;
    TDataSetNotifyEvent BeforeDelete, AfterDelete;
    TDataSetNotifyEvent BeforeCancel, AfterCancel;
    TDataSetNotifyEvent AfterScroll;
    TDataDoneEvent OnDataDone;

signals:
    // Each change of the row buffer is announced before and after, as item models need it.
    void aboutToReset();
    void dataReset(); // open, close, sort, copy, empty, cancelled updates
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row); // a value of that row changed
    void currentRowChanged(int row);
    void stateChanged(TDataSetState state);

protected:
    // The one place a request leaves the dataset; tests replace it to answer without a server.
    virtual DboAnswer sendRequest(const DboRequest &request);
    // Runs before the BeforePost event; stamping datasets override it and call this one last.
    virtual void DoBeforePost();
    // Sends a request, tells OnDataDone the outcome (code 0 on success) and raises AppError on failure.
    DboAnswer execute(const DboRequest &request);
    // Writes a value the dataset sets itself (audit stamps): skips the field's read-only flag.
    void setOwnFieldValue(TDataField *field, const QVariant &value);

private:
    friend class TDataField;

    using FieldDef = DatasetColumn;

    TDataField *ensureField(const FieldDef &def);
    void activateFields(const QList<FieldDef> &defs);
    // The rows of an answer, decoded frame by frame as they arrive (DboAnswerDecoder), or from the
    // records of an answer that came whole (loadAnswer, where sendRequest is answered without a server).
    // Either way they reach the dataset only once the whole answer is in.
    DboAnswer executeLoad(const DboRequest &request, DboAnswerDecoder *load);
    void loadAnswer(const DboAnswer &answer, bool firstPacket);
    void applyLoad(DboAnswerDecoder &load, bool firstPacket);
    void showFirstAnswer(const QList<FieldDef> &defs, QList<QVariantList> &&rows);
    void appendLoadedRows(QList<QVariantList> &&rows);
    // Notes the packet file of a trailing marker record; returns where the rows end.
    qsizetype takePacketMarker(const QList<QStringList> &records, qsizetype begin);
    QList<FieldDef> columnDefs() const; // of the fields shown
    void setState(TDataSetState state);
    void moveTo(int row, bool scrollEvent = true);
    void beginNewRow(int position);
    void checkEditable() const;
    void setFieldValue(const TDataField *field, const QVariant &value, bool checkReadOnly = true);
    QVariant currentValue(const TDataField *field) const;
    QVariant originalValue(const TDataField *field) const;
    QString keyWhere() const;
    QString keyWhere(const QVariantList &old, QStringList *params = nullptr) const;
    void markDatabaseKept(TDataField *field) const;
    void sendOrQueue(const QString &statement);
    // The rows as they were before the change now being queued.
    QList<QVariantList> rowsBeforeChange() const;
    bool isRemote() const;
    void fire(const TDataSetNotifyEvent &event);

    QPointer<TdbOClientConnection> m_connection;
    QString m_server;
    QString m_port;
    QString m_functionCode = QStringLiteral("MetaSql");
    QStringList m_sql;
    QList<QStringList> m_params;
    int m_packetSize = 0;
    QString m_packetFile;                  // packet file of the open answer while rows remain on the server
    QString m_lastPacketFile;              // named in the next open, so the server drops it
    DboAnswerDecoder *m_loading = nullptr; // where sendRequest hands the frames of the answer being loaded

    QString m_tableName;
    QString m_fieldLayout;
    QString m_keyFieldNames;
    QStringList m_keyFields;
    QString m_filter;
    QString m_orderBy;
    bool m_autoSql = true;
    bool m_remoteUpdate = true;
    bool m_readOnly = false;
    QStringList m_databaseKept; // upper case

    QList<FieldDef> m_fieldDefs; // in-memory definitions (AddFieldDef) or the layout
    std::vector<std::unique_ptr<TDataField>> m_allFields;
    QList<TDataField *> m_fields;

    QList<QVariantList> m_rows;
    int m_cur = 0;
    bool m_bof = true;
    bool m_eof = true;
    TDataSetState m_state = TDataSetState::dsInactive;
    QVariantList m_oldRow; // the current row as it was when the edit began
    bool m_modified = false;

    bool m_cachedUpdates = false;
    TCachedUpdateLog m_updateLog;

    int m_lastErrorCode = 0;
    QString m_lastErrorMessage;
};
