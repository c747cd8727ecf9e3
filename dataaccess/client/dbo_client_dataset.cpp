/*
 * Sends the dataset's requests and loads their answers, after parsing the layout and key texts
 * into fields. Open and GetNextPacket go through executeLoad, which points m_loading at a
 * DboAnswerDecoder on the stack so that sendRequest hands each frame of the answer to it. Once the
 * request returns, applyLoad takes the decoded rows when frames came that way; otherwise
 * loadAnswer decodes the records of an answer that came whole. A first packet replaces the rows
 * through showFirstAnswer, and a later one appends through appendLoadedRows. execute keeps the
 * last error, tells OnDataDone and raises on failure.
 */
#include "dataaccess/client/dbo_client_dataset.h"

#include "dataaccess/client/dataset_answer_decoder.h"
#include "dataaccess/client/request_errors.h"
#include "dataaccess/routines/app_error.h"

// The dataset's settings, and the requests it sends with the loading of their answers.

namespace {

// Empty items inside the text are kept so that positions stay aligned; only trailing ones go. For
// example, "A;int;;B;text;" gives "A", "int", "", "B", "text".
QStringList split_items(const QString &text)
{
    QStringList out;
    for (const QString &item : text.split(QLatin1Char(';')))
        out << item.trimmed();
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

} // namespace

TdbOClientDataset::TdbOClientDataset(QObject *parent)
    : QObject(parent)
{}

TdbOClientDataset::~TdbOClientDataset() = default;

void TdbOClientDataset::setSQL(const QString &sql)
{
    m_sql = sql.isEmpty() ? QStringList() : QStringList{sql};
}

void TdbOClientDataset::setFieldLayout(const QString &layout)
{
    m_fieldLayout = layout;
    const QStringList items = split_items(layout);
    QList<FieldDef> defs;
    // Reads triples of name, type and size, and needs at least a name and a type. With the example
    // above, i=0 gives A with size 0 from "", and i=3 gives B with size 0 because item 5 is
    // missing.
    for (int i = 0; i + 1 < items.size(); i += 3) {
        if (items.at(i).isEmpty())
            continue;
        const int size = i + 2 < items.size() ? items.at(i + 2).toInt() : 0;
        defs.append({items.at(i), field_type_from_name(items.at(i + 1)), size});
    }
    m_fieldDefs = defs;
    // An open dataset keeps the fields of its answer; only a closed one takes the new layout at
    // once.
    if (!Active())
        activateFields(defs);
}

void TdbOClientDataset::setKeyFieldNames(const QString &keys)
{
    m_keyFieldNames = keys;
    m_keyFields.clear();
    const QStringList items = keys.split(QLatin1Char(';'));
    // Names stand at even positions and types are skipped, so "A;;B;;" gives A and B; the trailing
    // empty item is dropped by the isEmpty check.
    for (int i = 0; i < items.size(); i += 2) {
        const QString name = items.at(i).trimmed();
        if (!name.isEmpty())
            m_keyFields << name;
    }
}

void TdbOClientDataset::setDatabaseKeptFields(const QString &names)
{
    m_databaseKept.clear();
    // Names are stored in upper case so that markDatabaseKept matches field names without regard
    // to case.
    for (const QString &name : split_items(names))
        if (!name.isEmpty())
            m_databaseKept << name.toUpper();
    // Fields that already exist are marked again, so the new list applies to them too.
    for (const auto &f : m_allFields)
        markDatabaseKept(f.get());
}

void TdbOClientDataset::markDatabaseKept(TDataField *field) const
{
    field->m_databaseKept = m_databaseKept.contains(field->m_name.toUpper());
}

// --- requests ---

DboAnswer TdbOClientDataset::sendRequest(const DboRequest &request)
{
    // A missing connection comes back as a failure answer, which execute then reports and raises
    // like any other.
    if (!m_connection)
        return DboAnswer::failure(DBO_STATUS_CONNECT_FAILED,
                                  QStringLiteral("No connection is assigned to this dataset"));
    if (!m_loading)
        return m_connection->request(request);
    // The decoder pointer is copied into the sink because m_loading is reset when executeLoad
    // returns; the sink's false ends the request as malformed.
    DboAnswerDecoder *load = m_loading;
    return m_connection->request(request, [load](const QByteArray &payload) { return load->take(payload); });
}

DboAnswer TdbOClientDataset::execute(const DboRequest &request)
{
    const DboAnswer answer = sendRequest(request);
    if (answer.Status == DBO_STATUS_OK) {
        m_lastErrorCode = 0;
        m_lastErrorMessage.clear();
        if (OnDataDone)
            OnDataDone(*this, 0, QString());
        return answer;
    }
    m_lastErrorCode = answer.Status;
    m_lastErrorMessage = answer.message();
    // Falls back to the status code when the answer carries no message.
    if (m_lastErrorMessage.isEmpty())
        m_lastErrorMessage = QStringLiteral("Request failed with status %1").arg(answer.Status);
    if (OnDataDone)
        OnDataDone(*this, m_lastErrorCode, m_lastErrorMessage);
    // The handler showed or logged it but let the operation go on: it still failed.
    raise_error(answer.Status == DBO_STATUS_ROW_CHANGED ? row_changed_message() : m_lastErrorMessage);
}

void TdbOClientDataset::Open()
{
    if (Active())
        return;
    // The select is rebuilt on each open, so changes to Filter or OrderBy take effect.
    if (m_autoSql && !m_tableName.isEmpty())
        m_sql = QStringList{BuildSelectSQL()};
    DboRequest req;
    req.FunctionCode = m_functionCode;
    req.SQL = m_sql;
    req.Params = m_params;
    req.PacketSize = m_packetSize;
    req.PacketFile = m_lastPacketFile;
    // A failed answer raises here, and the rows decoded before the failure go with the load.
    DboAnswerDecoder load(true);
    const DboAnswer answer = executeLoad(req, &load);
    // Reached only on success, because execute raises on failure; after a failed open the old
    // packet file is named again on the next attempt.
    m_lastPacketFile.clear();
    // received() holds when frames reached the decoder; otherwise the answer carried its records
    // itself.
    if (load.received())
        applyLoad(load, true);
    else
        loadAnswer(answer, true);
}

void TdbOClientDataset::Close()
{
    if (!Active())
        return;
    emit aboutToReset();
    m_rows.clear();
    m_oldRow.clear();
    m_modified = false;
    m_updateLog.Clear();
    // The unfinished packet file is remembered so that the next Open names it and the server can
    // drop it.
    if (!m_packetFile.isEmpty())
        m_lastPacketFile = m_packetFile;
    m_packetFile.clear();
    m_cur = 0;
    m_bof = m_eof = true;
    m_state = TDataSetState::dsInactive;
    emit dataReset();
    emit stateChanged(m_state);
}

DboAnswer TdbOClientDataset::executeLoad(const DboRequest &request, DboAnswerDecoder *load)
{
    m_loading = load;
    // The guard clears m_loading even when execute raises, so a later request never hands frames
    // to a decoder that is gone.
    const struct Reset
    {
        DboAnswerDecoder *&loading;
        ~Reset() { loading = nullptr; }
    } reset{m_loading};
    return execute(request);
}

void TdbOClientDataset::applyLoad(DboAnswerDecoder &load, bool firstPacket)
{
    m_packetFile.clear();
    // The marker's second item names the server's packet file; without it no more packets are
    // fetched.
    if (load.hasMarker() && load.Marker.size() > 1)
        m_packetFile = load.Marker.at(1);
    if (firstPacket) {
        if (!load.hasColumns())
            return; // a statement's answer: nothing to show
        showFirstAnswer(load.Defs, std::move(load.Rows));
        return;
    }
    appendLoadedRows(std::move(load.Rows));
}

void TdbOClientDataset::showFirstAnswer(const QList<FieldDef> &defs, QList<QVariantList> &&rows)
{
    emit aboutToReset();
    activateFields(defs);
    m_rows = std::move(rows);
    m_cur = 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    m_modified = false;
    m_state = TDataSetState::dsBrowse;
    emit dataReset();
    emit stateChanged(m_state);
    emit currentRowChanged(CurrentRow());
    fire(AfterScroll);
}

void TdbOClientDataset::appendLoadedRows(QList<QVariantList> &&rows)
{
    // An empty packet announces nothing, since a range whose last row is before its first would
    // confuse the views.
    if (rows.isEmpty())
        return;
    // With 50 rows loaded and 20 arriving, the signals carry 50 and 69.
    const int first = int(m_rows.size());
    emit rowsAboutToBeInserted(first, first + int(rows.size()) - 1);
    m_rows.append(std::move(rows));
    emit rowsInserted(first, int(m_rows.size()) - 1);
}

void TdbOClientDataset::loadAnswer(const DboAnswer &answer, bool firstPacket)
{
    // The records are read where they are: a large answer is not copied first.
    const QList<QStringList> &records = answer.Records;
    QList<QVariantList> rows;
    if (firstPacket) {
        if (records.isEmpty())
            return; // a statement's answer: nothing to show
        QList<FieldDef> defs;
        for (const QString &desc : records.first())
            defs.append(column_from_description(desc));
        // Rows run from record 1 to end, with the marker record left out.
        const qsizetype end = takePacketMarker(records, 1);
        append_text_rows(records, 1, end, defs, &rows);
        showFirstAnswer(defs, std::move(rows));
        return;
    }
    const QList<FieldDef> columns = columnDefs();
    // a further packet may repeat the column record; it is not a row
    const qsizetype begin = !records.isEmpty() && is_column_record(records.first(), columns) ? 1 : 0;
    const qsizetype end = takePacketMarker(records, begin);
    if (end <= begin)
        return;
    append_text_rows(records, begin, end, columns, &rows);
    appendLoadedRows(std::move(rows));
}

qsizetype TdbOClientDataset::takePacketMarker(const QList<QStringList> &records, qsizetype begin)
{
    m_packetFile.clear();
    qsizetype end = records.size();
    // The file is cleared first, so an answer without a marker ends the packets and HasMorePackets
    // turns false.
    if (end > begin && !records.last().isEmpty() && records.last().first() == DBO_PACKET_MARKER) {
        if (records.last().size() > 1)
            m_packetFile = records.last().at(1);
        --end;
    }
    return end;
}

QList<TdbOClientDataset::FieldDef> TdbOClientDataset::columnDefs() const
{
    QList<FieldDef> defs;
    for (const TDataField *f : m_fields)
        defs.append({f->FieldName(), f->DataType(), f->Size()});
    return defs;
}

bool TdbOClientDataset::GetNextPacket()
{
    if (!Active() || m_packetFile.isEmpty())
        return false;
    DboRequest req;
    req.FunctionCode = QStringLiteral("NextPacket");
    req.SQL = m_sql;
    req.PacketSize = m_packetSize;
    req.PacketFile = m_packetFile;
    const int before = int(m_rows.size());
    // The decoder gets the shown fields' definitions, so that later packets decode with the same
    // types as the first.
    DboAnswerDecoder load(false, columnDefs());
    const DboAnswer answer = executeLoad(req, &load);
    if (load.received())
        applyLoad(load, false);
    else
        loadAnswer(answer, false);
    // Reports true only when this packet actually added rows.
    return m_rows.size() > before;
}

void TdbOClientDataset::FetchAll()
{
    // The loop also ends when a packet adds no rows, so a server that keeps naming a file without
    // sending rows cannot keep it running forever.
    while (HasMorePackets() && GetNextPacket()) {
    }
}

#include "moc_dbo_client_dataset.cpp"
