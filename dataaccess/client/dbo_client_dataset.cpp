#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/dataset_helpers.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/routines/sql_builders.h"

#include <QVarLengthArray>

#include <algorithm>
#include <numeric>

namespace {

// Firebird limits a single literal to 32K bytes; longer memo and blob values are sent as a chain of
// pieces concatenated into a blob, which has no such limit.
constexpr int kTextPiece = 4000;     // characters (at most 4 bytes each in UTF-8)
constexpr int kBinaryPiece = 16000;  // bytes

QString text_literal(const QString &text)
{
    if (text.size() <= kTextPiece)
        return quoted_str(text);
    QStringList pieces;
    int at = 0;
    while (at < text.size()) {
        int len = std::min(kTextPiece, int(text.size()) - at);
        // never split a surrogate pair between two pieces
        if (at + len < text.size() && text.at(at + len - 1).isHighSurrogate())
            --len;
        pieces << quoted_str(text.mid(at, len));
        at += len;
    }
    pieces.first() = QStringLiteral("cast(%1 as blob sub_type text)").arg(pieces.first());
    return pieces.join(QStringLiteral(" || "));
}

QString binary_literal(const QByteArray &bytes)
{
    const auto piece = [](const QByteArray &b) {
        return QStringLiteral("x'%1'").arg(QString::fromLatin1(b.toHex()));
    };
    if (bytes.size() <= kBinaryPiece)
        return piece(bytes);
    QStringList pieces;
    for (qsizetype at = 0; at < bytes.size(); at += kBinaryPiece)
        pieces << piece(bytes.mid(at, kBinaryPiece));
    pieces.first() = QStringLiteral("cast(%1 as blob sub_type binary)").arg(pieces.first());
    return pieces.join(QStringLiteral(" || "));
}

// The SQL literal of a stored value of a column type.
QString sql_literal(TFieldType type, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    if (is_binary_type(type))
        return binary_literal(value.toByteArray());
    switch (type) {
    case TFieldType::ftDate:
        return quoted_date(value.toDate());
    case TFieldType::ftTime:
        return quoted_str(value.toTime().toString(QStringLiteral("HH:mm:ss")));
    case TFieldType::ftDateTime: {
        const QDateTime t = value.toDateTime();
        // fractions of a second matter when a time is part of a key
        if (t.time().msec() != 0)
            return quoted_str(t.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss.zzz")));
        return quoted_date_time(t);
    }
    default:
        break;
    }
    // Numbers and flags are written the same in a literal and in a mark's text.
    if (type == TFieldType::ftBoolean || is_integer_type(type) || is_float_type(type))
        return sql_param_text(type, value);
    return text_literal(value.toString());
}

// A value in a statement: a '?' mark with its text added to params when there are params and the value
// can travel as a mark's text, else the literal. Binary values and texts longer than one literal piece
// stay literals (they become blobs, which a mark's text cannot carry).
QString sql_value(TFieldType type, const QVariant &value, QStringList *params)
{
    if (!params || is_binary_type(type) || value.toString().size() > kTextPiece)
        return sql_literal(type, value);
    params->append(sql_param_text(type, value));
    return QStringLiteral("?");
}

// The column whose value tells one stored version of a row from the next: every save stamps it.
const QString kVersionField = QStringLiteral("LASTUPDATE");

bool same_value(const QVariant &a, const QVariant &b)
{
    return field_values_equal(a, b);
}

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

QString sql_param_text(TFieldType type, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (type) {
    case TFieldType::ftDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case TFieldType::ftTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case TFieldType::ftDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case TFieldType::ftBoolean:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        break;
    }
    if (is_integer_type(type) || (is_float_type(type) && value.typeId() == QMetaType::LongLong))
        return QString::number(value.toLongLong());
    if (is_float_type(type))
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    // Never null: an empty text is stored as empty, as its literal '' is.
    const QString text = value.toString();
    return text.isNull() ? QString(QLatin1String("")) : text;
}

TdbOClientDataset::TdbOClientDataset(QObject *parent) : QObject(parent) {}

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
    for (int i = 0; i + 1 < items.size(); i += 3) {
        if (items.at(i).isEmpty())
            continue;
        const int size = i + 2 < items.size() ? items.at(i + 2).toInt() : 0;
        defs.append({items.at(i), field_type_from_name(items.at(i + 1)), size});
    }
    m_fieldDefs = defs;
    if (!Active())
        activateFields(defs);
}

void TdbOClientDataset::setKeyFieldNames(const QString &keys)
{
    m_keyFieldNames = keys;
    m_keyFields.clear();
    const QStringList items = keys.split(QLatin1Char(';'));
    for (int i = 0; i < items.size(); i += 2) {
        const QString name = items.at(i).trimmed();
        if (!name.isEmpty())
            m_keyFields << name;
    }
}

void TdbOClientDataset::setDatabaseKeptFields(const QString &names)
{
    m_databaseKept.clear();
    for (const QString &name : split_items(names))
        if (!name.isEmpty())
            m_databaseKept << name.toUpper();
    for (const auto &f : m_allFields)
        markDatabaseKept(f.get());
}

void TdbOClientDataset::markDatabaseKept(TDataField *field) const
{
    field->m_databaseKept = m_databaseKept.contains(field->m_name.toUpper());
}

QString TdbOClientDataset::BuildSelectSQL() const
{
    if (m_tableName.isEmpty())
        return {};
    QStringList columns;
    for (const FieldDef &d : m_fieldDefs)
        columns << d.name;
    QString sql = QStringLiteral("select ") + (columns.isEmpty() ? QStringLiteral("*") : columns.join(','))
        + QStringLiteral(" from ") + m_tableName;
    if (!m_filter.trimmed().isEmpty())
        sql += QStringLiteral(" where ") + m_filter;
    if (!m_orderBy.trimmed().isEmpty())
        sql += QStringLiteral(" order by ") + m_orderBy;
    return sql;
}

namespace {

// "name;type;size": the name is everything before the last two parts.
std::pair<QString, std::pair<TFieldType, int>> column_description(const QString &desc)
{
    const int s2 = desc.lastIndexOf(QLatin1Char(';'));
    const int s1 = s2 > 0 ? desc.lastIndexOf(QLatin1Char(';'), s2 - 1) : -1;
    if (s1 < 0)
        return {desc, {TFieldType::ftString, 0}};
    return {desc.left(s1), {field_type_from_name(desc.mid(s1 + 1, s2 - s1 - 1)), desc.mid(s2 + 1).toInt()}};
}

QString text_from_wire(QByteArrayView utf8)
{
    return utf8.isEmpty() ? QString(QLatin1String("")) : QString::fromUtf8(utf8);
}

// Types whose wire text is short ASCII that field_value_from_wire parses into a value of its own.
bool parsed_type(TFieldType type)
{
    return is_numeric_type(type) || is_temporal_type(type) || type == TFieldType::ftBoolean;
}

// A value from its UTF-8 wire text. Numbers, dates and flags are read through field_value_from_wire from
// a copy on the stack: a QString on the heap for each of them cost as much as the rest of the load.
QVariant value_from_wire(TFieldType type, int size, bool parsed, QByteArrayView utf8)
{
    if (!parsed)
        return field_value_from_wire(type, size, text_from_wire(utf8));
    char16_t wide[64];
    const qsizetype n = utf8.size();
    if (n == 0 || n > qsizetype(std::size(wide)))
        return field_value_from_wire(type, size, text_from_wire(utf8));
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = quint8(utf8.at(i));
        if (c >= 0x80)
            return field_value_from_wire(type, size, text_from_wire(utf8));
        wide[i] = c;
    }
    return field_value_from_wire(type, size, QString::fromRawData(reinterpret_cast<const QChar *>(wide), n));
}

} // namespace

// Decodes each frame of an answer into rows as it arrives, straight from the wire bytes.
class TdbOClientDataset::WireLoad
{
public:
    WireLoad(const TdbOClientDataset &dataset, bool firstPacket) : m_dataset(dataset), m_first(firstPacket)
    {
        if (!firstPacket)
            setColumns(dataset.columnDefs());
    }

    bool take(const QByteArray &payload)
    {
        DboAnswerReader r(payload);
        if (!r.ok())
            return false;
        m_received = true;
        quint32 count = 0;
        while (r.nextRecord(&count)) {
            if (m_first && !m_haveDefs) {
                QStringList descriptions = readRecord(r, count);
                for (const QString &desc : descriptions) {
                    const auto d = column_description(desc);
                    Defs.append({d.first, d.second.first, d.second.second});
                }
                setColumns(Defs);
                m_haveDefs = true;
                continue;
            }
            if (m_haveMarker) { // not the last record after all: a row like any other
                addTextRow(Marker);
                m_haveMarker = false;
            }
            QByteArrayView v;
            bool isNull = false;
            if (count == 0) {
                m_checkedHeader = true;
                Rows.append(QVariantList(m_n));
                continue;
            }
            if (!r.nextField(&v, &isNull))
                return false;
            if (!isNull && v == QByteArrayView(kMarkerUtf8)) {
                Marker = readRecord(r, count - 1);
                Marker.prepend(DBO_PACKET_MARKER);
                m_haveMarker = true;
                m_checkedHeader = true;
                continue;
            }
            if (!m_first && !m_checkedHeader) {
                m_checkedHeader = true;
                QStringList rec = readRecord(r, count - 1);
                rec.prepend(isNull ? QString() : text_from_wire(v));
                if (!m_dataset.isColumnRecord(rec))
                    addTextRow(rec);
                continue;
            }
            m_checkedHeader = true;
            QVariantList row;
            row.reserve(m_n);
            for (quint32 i = 0;; ++i) {
                if (int(i) < m_n)
                    row.append(isNull ? QVariant() : value_from_wire(m_types[i], m_sizes[i], m_parsed[i], v));
                if (i + 1 == count || !r.nextField(&v, &isNull))
                    break;
            }
            if (!r.ok())
                return false;
            while (row.size() < m_n)
                row.append(QVariant());
            Rows.append(std::move(row));
        }
        return r.atEnd();
    }

    bool received() const { return m_received; }
    bool hasColumns() const { return m_haveDefs; }
    bool hasMarker() const { return m_haveMarker; }

    QList<FieldDef> Defs;
    QList<QVariantList> Rows;
    QStringList Marker; // the record that ends a packet, when it turned out to be the last

private:
    static inline const QByteArray kMarkerUtf8 = DBO_PACKET_MARKER.toUtf8();

    void setColumns(const QList<FieldDef> &columns)
    {
        m_columns = columns;
        m_n = int(columns.size());
        m_types.resize(m_n);
        m_sizes.resize(m_n);
        m_parsed.resize(m_n);
        for (int i = 0; i < m_n; ++i) {
            m_types[i] = columns.at(i).type;
            m_sizes[i] = columns.at(i).size;
            m_parsed[i] = parsed_type(columns.at(i).type);
        }
    }

    static QStringList readRecord(DboAnswerReader &r, quint32 count)
    {
        QStringList out;
        out.reserve(count);
        QByteArrayView v;
        bool isNull = false;
        for (quint32 i = 0; i < count && r.nextField(&v, &isNull); ++i)
            out.append(isNull ? QString() : text_from_wire(v));
        return out;
    }

    void addTextRow(const QStringList &rec)
    {
        appendWireRows({rec}, 0, 1, m_columns, &Rows);
    }

    const TdbOClientDataset &m_dataset;
    const bool m_first;
    bool m_received = false;
    bool m_haveDefs = false;
    bool m_checkedHeader = false;
    bool m_haveMarker = false;
    QList<FieldDef> m_columns;
    int m_n = 0;
    QVarLengthArray<TFieldType, 64> m_types;
    QVarLengthArray<int, 64> m_sizes;
    QVarLengthArray<bool, 64> m_parsed;
};

// --- requests ---

DboAnswer TdbOClientDataset::sendRequest(const DboRequest &request)
{
    if (!m_connection)
        return DboAnswer::failure(DBO_STATUS_CONNECT_FAILED,
                                  QStringLiteral("No connection is assigned to this dataset"));
    if (!m_loading)
        return m_connection->request(request);
    WireLoad *load = m_loading;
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
    if (m_autoSql && !m_tableName.isEmpty())
        m_sql = QStringList{BuildSelectSQL()};
    DboRequest req;
    req.FunctionCode = m_functionCode;
    req.SQL = m_sql;
    req.Params = m_params;
    req.PacketSize = m_packetSize;
    req.PacketFile = m_lastPacketFile;
    // A failed answer raises here, and the rows decoded before the failure go with the load.
    WireLoad load(*this, true);
    const DboAnswer answer = executeLoad(req, &load);
    m_lastPacketFile.clear();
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
    m_pendingSql.clear();
    m_snapshot.clear();
    m_haveSnapshot = false;
    if (!m_packetFile.isEmpty())
        m_lastPacketFile = m_packetFile;
    m_packetFile.clear();
    m_cur = 0;
    m_bof = m_eof = true;
    m_state = TDataSetState::dsInactive;
    emit dataReset();
    emit stateChanged(m_state);
}

DboAnswer TdbOClientDataset::executeLoad(const DboRequest &request, WireLoad *load)
{
    m_loading = load;
    const struct Reset {
        WireLoad *&loading;
        ~Reset() { loading = nullptr; }
    } reset{m_loading};
    return execute(request);
}

void TdbOClientDataset::applyLoad(WireLoad &load, bool firstPacket)
{
    m_packetFile.clear();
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
    if (rows.isEmpty())
        return;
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
        for (const QString &desc : records.first()) {
            const auto d = column_description(desc);
            defs.append({d.first, d.second.first, d.second.second});
        }
        const qsizetype end = takePacketMarker(records, 1);
        appendWireRows(records, 1, end, defs, &rows);
        showFirstAnswer(defs, std::move(rows));
        return;
    }
    const qsizetype begin = !records.isEmpty() && isColumnRecord(records.first()) ? 1 : 0;
    const qsizetype end = takePacketMarker(records, begin);
    if (end <= begin)
        return;
    appendWireRows(records, begin, end, columnDefs(), &rows);
    appendLoadedRows(std::move(rows));
}

bool TdbOClientDataset::isColumnRecord(const QStringList &record) const
{
    if (record.size() != m_fields.size())
        return false;
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString &desc = record.at(i);
        const QString name = desc.section(QLatin1Char(';'), 0, 0);
        if (name.compare(m_fields.at(i)->FieldName(), Qt::CaseInsensitive) != 0
            || desc.count(QLatin1Char(';')) < 2)
            return false;
    }
    return true;
}

qsizetype TdbOClientDataset::takePacketMarker(const QList<QStringList> &records, qsizetype begin)
{
    m_packetFile.clear();
    qsizetype end = records.size();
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

void TdbOClientDataset::appendWireRows(const QList<QStringList> &records, qsizetype begin, qsizetype end,
                                       const QList<FieldDef> &columns, QList<QVariantList> *rows)
{
    const int n = int(columns.size());
    QVarLengthArray<TFieldType, 64> types(n);
    QVarLengthArray<int, 64> sizes(n);
    for (int i = 0; i < n; ++i) {
        types[i] = columns.at(i).type;
        sizes[i] = columns.at(i).size;
    }
    rows->reserve(rows->size() + (end - begin));
    for (qsizetype r = begin; r < end; ++r) {
        const QStringList &rec = records.at(r);
        const int have = int(qMin<qsizetype>(rec.size(), n));
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < have; ++i)
            row.append(field_value_from_wire(types[i], sizes[i], rec.at(i)));
        for (int i = have; i < n; ++i)
            row.append(QVariant());
        rows->append(std::move(row));
    }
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
    WireLoad load(*this, false);
    const DboAnswer answer = executeLoad(req, &load);
    if (load.received())
        applyLoad(load, false);
    else
        loadAnswer(answer, false);
    return m_rows.size() > before;
}

void TdbOClientDataset::FetchAll()
{
    while (HasMorePackets() && GetNextPacket()) {
    }
}

// --- fields ---

TDataField *TdbOClientDataset::ensureField(const FieldDef &def)
{
    for (const auto &f : m_allFields) {
        if (f->m_name.compare(def.name, Qt::CaseInsensitive) == 0) {
            f->m_type = def.type;
            f->m_size = def.size;
            return f.get();
        }
    }
    m_allFields.push_back(std::make_unique<TDataField>(this, def.name, def.type, def.size));
    markDatabaseKept(m_allFields.back().get());
    return m_allFields.back().get();
}

void TdbOClientDataset::activateFields(const QList<FieldDef> &defs)
{
    for (const auto &f : m_allFields)
        f->m_index = -1;
    m_fields.clear();
    for (const FieldDef &d : defs) {
        TDataField *f = ensureField(d);
        if (f->m_index >= 0)
            continue; // a column named twice: the first one counts
        f->m_index = int(m_fields.size());
        m_fields.append(f);
    }
}

TDataField *TdbOClientDataset::FindField(const QString &name) const
{
    const QString n = name.trimmed();
    for (TDataField *f : m_fields)
        if (f->FieldName().compare(n, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TDataField *TdbOClientDataset::FieldByName(const QString &name) const
{
    TDataField *f = FindField(name);
    if (!f)
        raise_error(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

QVariant TdbOClientDataset::FieldValue(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows.at(row).size())
        return {};
    return m_rows.at(row).at(column);
}

QVariant TdbOClientDataset::currentValue(const TDataField *field) const
{
    if (!Active() || field->m_index < 0 || m_rows.isEmpty() || m_cur >= m_rows.size())
        return {};
    return m_rows.at(m_cur).value(field->m_index);
}

QVariant TdbOClientDataset::originalValue(const TDataField *field) const
{
    if ((m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) && field->m_index >= 0
        && field->m_index < m_oldRow.size())
        return m_oldRow.at(field->m_index);
    return currentValue(field);
}

void TdbOClientDataset::setFieldValue(const TDataField *field, const QVariant &value, bool checkReadOnly)
{
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        raise_error(QStringLiteral("Dataset not in edit or insert mode"));
    if (field->m_index < 0)
        raise_error(QStringLiteral("Field '%1' not found").arg(field->FieldName()));
    if (checkReadOnly && field->ReadOnly())
        raise_error(QStringLiteral("Field '%1' cannot be modified").arg(field->FieldName()));
    const QVariant v = field_value_coerce(field->DataType(), field->Size(), value);
    m_rows[m_cur][field->m_index] = v;
    m_modified = true;
    emit rowChanged(m_cur);
}

void TdbOClientDataset::setOwnFieldValue(TDataField *field, const QVariant &value)
{
    setFieldValue(field, value, false);
}

// --- in-memory use ---

void TdbOClientDataset::AddFieldDef(const QString &name, TFieldType type, int size)
{
    if (Active())
        raise_error(QStringLiteral("Cannot change the fields of an open dataset"));
    m_fieldDefs.append({name.trimmed(), type, size});
    activateFields(m_fieldDefs);
}

void TdbOClientDataset::ClearFieldDefs()
{
    if (Active())
        raise_error(QStringLiteral("Cannot change the fields of an open dataset"));
    m_fieldDefs.clear();
    m_fieldLayout.clear();
    activateFields({});
}

void TdbOClientDataset::CreateDataSet()
{
    Close();
    if (m_fieldDefs.isEmpty())
        raise_error(QStringLiteral("Cannot create a dataset without fields"));
    emit aboutToReset();
    activateFields(m_fieldDefs);
    m_rows.clear();
    m_cur = 0;
    m_bof = m_eof = true;
    m_state = TDataSetState::dsBrowse;
    emit dataReset();
    emit stateChanged(m_state);
}

void TdbOClientDataset::EmptyDataSet()
{
    if (!Active())
        return;
    if (m_state != TDataSetState::dsBrowse)
        Cancel();
    emit aboutToReset();
    m_rows.clear();
    m_cur = 0;
    m_bof = m_eof = true;
    emit dataReset();
    emit currentRowChanged(-1);
}

void TdbOClientDataset::CopyFrom(const TdbOClientDataset &source)
{
    if (&source == this)
        return;
    const QList<FieldDef> defs = source.columnDefs();
    const QList<QVariantList> rows = source.Active() ? source.m_rows : QList<QVariantList>();
    Close();
    emit aboutToReset();
    m_fieldDefs = defs;
    activateFields(defs);
    m_rows = rows;
    m_cur = 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    m_state = TDataSetState::dsBrowse;
    emit dataReset();
    emit stateChanged(m_state);
    emit currentRowChanged(CurrentRow());
}

void TdbOClientDataset::SortBy(const QStringList &fieldNames, Qt::SortOrder order)
{
    if (!Active())
        return;
    CheckBrowseMode();
    QList<int> columns;
    for (const QString &name : fieldNames)
        if (!name.trimmed().isEmpty())
            columns << FieldByName(name)->Index();
    if (columns.isEmpty() || m_rows.size() < 2)
        return;
    std::vector<int> perm(m_rows.size());
    std::iota(perm.begin(), perm.end(), 0);
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
        for (int c : columns) {
            const int r = compare_field_values(m_rows.at(a).at(c), m_rows.at(b).at(c));
            if (r != 0)
                return order == Qt::AscendingOrder ? r < 0 : r > 0;
        }
        return false;
    });
    emit aboutToReset();
    QList<QVariantList> sorted;
    sorted.reserve(m_rows.size());
    int newCur = 0;
    for (int i = 0; i < int(perm.size()); ++i) {
        sorted.append(m_rows.at(perm[i]));
        if (perm[i] == m_cur)
            newCur = i;
    }
    m_rows = sorted;
    m_cur = newCur;
    emit dataReset();
    emit currentRowChanged(CurrentRow());
}

// --- navigation ---

int TdbOClientDataset::RecordCount() const
{
    if (!Active())
        return 0;
    return int(m_rows.size()) - (m_state == TDataSetState::dsInsert ? 1 : 0);
}

void TdbOClientDataset::fire(const TDataSetNotifyEvent &event)
{
    if (event)
        event(*this);
}

void TdbOClientDataset::moveTo(int row, bool scrollEvent)
{
    m_cur = row;
    emit currentRowChanged(CurrentRow());
    if (scrollEvent)
        fire(AfterScroll);
}

void TdbOClientDataset::setRecNo(int recNo)
{
    if (!Active())
        return;
    CheckBrowseMode();
    if (m_rows.isEmpty())
        return;
    const int row = std::clamp(recNo - 1, 0, int(m_rows.size()) - 1);
    m_bof = m_eof = false;
    if (row != m_cur)
        moveTo(row);
}

void TdbOClientDataset::First()
{
    if (!Active())
        return;
    CheckBrowseMode();
    m_bof = true;
    m_eof = m_rows.isEmpty();
    if (!m_rows.isEmpty())
        moveTo(0);
}

void TdbOClientDataset::Next()
{
    if (!Active())
        return;
    CheckBrowseMode();
    if (m_cur + 1 >= m_rows.size() && HasMorePackets())
        GetNextPacket();
    if (m_cur + 1 < m_rows.size()) {
        m_bof = m_eof = false;
        moveTo(m_cur + 1);
    } else {
        m_eof = true;
    }
}

void TdbOClientDataset::Prior()
{
    if (!Active())
        return;
    CheckBrowseMode();
    if (m_cur > 0 && !m_rows.isEmpty()) {
        m_bof = m_eof = false;
        moveTo(m_cur - 1);
    } else {
        m_bof = true;
    }
}

void TdbOClientDataset::Last()
{
    if (!Active())
        return;
    CheckBrowseMode();
    FetchAll();
    m_eof = true;
    m_bof = m_rows.isEmpty();
    if (!m_rows.isEmpty())
        moveTo(int(m_rows.size()) - 1);
}

bool TdbOClientDataset::Locate(const QString &keyFields, const QVariantList &values, TLocateOptions options)
{
    if (!Active())
        return false;
    CheckBrowseMode();
    QList<const TDataField *> fields;
    for (const QString &name : keyFields.split(QLatin1Char(';')))
        if (!name.trimmed().isEmpty())
            fields << FieldByName(name);
    if (fields.isEmpty() || values.size() < fields.size())
        raise_error(QStringLiteral("Locate needs one value per key field"));
    const bool textMatch = options & (loCaseInsensitive | loPartialKey);
    const Qt::CaseSensitivity cs = options & loCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // the values in the fields' own types, so that 5 finds 5.0 and "2026-01-02" finds a date
    QVariantList wanted;
    for (int i = 0; i < fields.size(); ++i) {
        const QVariant v = values.at(i);
        if (textMatch || !v.isValid() || v.isNull()) {
            wanted << v;
            continue;
        }
        try {
            wanted << field_value_coerce(fields.at(i)->DataType(), fields.at(i)->Size(), v);
        } catch (const AppError &) {
            return false; // a value the field cannot hold matches no row
        }
    }
    for (int row = 0; row < m_rows.size(); ++row) {
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i) {
            const QVariant &have = m_rows.at(row).at(fields.at(i)->Index());
            const QVariant &want = wanted.at(i);
            if (!want.isValid() || want.isNull())
                match = !have.isValid() || have.isNull();
            else if (textMatch) {
                const QString h = field_value_text(have);
                const QString w = field_value_text(want);
                match = options & loPartialKey ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            } else
                match = same_value(have, want);
        }
        if (match) {
            m_bof = m_eof = false;
            moveTo(row);
            return true;
        }
    }
    return false;
}

// --- editing ---

void TdbOClientDataset::setState(TDataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void TdbOClientDataset::checkEditable() const
{
    if (!Active())
        raise_error(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (m_readOnly)
        raise_error(QStringLiteral("Cannot modify a read-only dataset"));
}

void TdbOClientDataset::CheckBrowseMode()
{
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    if (m_modified)
        Post();
    else
        Cancel();
}

void TdbOClientDataset::beginNewRow(int position)
{
    QVariantList row;
    for (const TDataField *f : m_fields)
        row.append(f->m_databaseKept && is_numeric_type(f->m_type) ? QVariant(0.0) : QVariant());
    emit rowsAboutToBeInserted(position, position);
    m_rows.insert(position, row);
    m_oldRow = row;
    m_cur = position;
    m_bof = false;
    m_eof = false;
    setState(TDataSetState::dsInsert);
    emit rowsInserted(position, position);
    emit currentRowChanged(m_cur);
    try {
        fire(OnNewRecord);
    } catch (...) {
        // a failed new-row handler leaves no half-made row behind
        emit rowAboutToBeRemoved(m_cur);
        m_rows.removeAt(m_cur);
        m_cur = std::clamp(m_cur - 1, 0, std::max(0, int(m_rows.size()) - 1));
        m_oldRow.clear();
        setState(TDataSetState::dsBrowse);
        emit rowRemoved(position);
        emit currentRowChanged(CurrentRow());
        throw;
    }
    m_modified = false; // defaults alone do not make a row worth posting
}

void TdbOClientDataset::Append()
{
    checkEditable();
    CheckBrowseMode();
    fire(BeforeInsert);
    beginNewRow(int(m_rows.size()));
    fire(AfterInsert);
}

void TdbOClientDataset::Insert()
{
    checkEditable();
    CheckBrowseMode();
    fire(BeforeInsert);
    beginNewRow(m_rows.isEmpty() ? 0 : m_cur);
    fire(AfterInsert);
}

void TdbOClientDataset::Edit()
{
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        return;
    checkEditable();
    if (m_rows.isEmpty()) {
        Insert();
        return;
    }
    fire(BeforeEdit);
    m_oldRow = m_rows.at(m_cur);
    m_modified = false;
    setState(TDataSetState::dsEdit);
    fire(AfterEdit);
}

void TdbOClientDataset::DoBeforePost()
{
    fire(BeforePost);
}

bool TdbOClientDataset::isRemote() const
{
    return m_remoteUpdate && !m_tableName.isEmpty();
}

void TdbOClientDataset::Post()
{
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    DoBeforePost();
    if (isRemote()) {
        const QString statement = m_state == TDataSetState::dsInsert ? BuildInsertSQL() : BuildUpdateSQL();
        if (!statement.isEmpty())
            sendOrQueue(statement);
    }
    m_oldRow.clear();
    m_modified = false;
    setState(TDataSetState::dsBrowse);
    emit rowChanged(m_cur);
    fire(AfterPost);
}

void TdbOClientDataset::Cancel()
{
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    fire(BeforeCancel);
    if (m_state == TDataSetState::dsInsert) {
        const int row = m_cur;
        emit rowAboutToBeRemoved(row);
        m_rows.removeAt(row);
        m_cur = std::clamp(row, 0, std::max(0, int(m_rows.size()) - 1));
        if (row >= m_rows.size() && row > 0)
            m_cur = int(m_rows.size()) - 1;
        m_oldRow.clear();
        m_modified = false;
        setState(TDataSetState::dsBrowse);
        emit rowRemoved(row);
        m_bof = m_eof = m_rows.isEmpty();
        emit currentRowChanged(CurrentRow());
    } else {
        m_rows[m_cur] = m_oldRow;
        m_oldRow.clear();
        m_modified = false;
        setState(TDataSetState::dsBrowse);
        emit rowChanged(m_cur);
    }
    fire(AfterCancel);
}

void TdbOClientDataset::Delete()
{
    if (!Active())
        raise_error(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (m_state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (m_rows.isEmpty())
        raise_error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    checkEditable();
    if (m_state == TDataSetState::dsEdit) {
        // the delete is keyed by the row as stored, not by what was typed into it
        m_rows[m_cur] = m_oldRow;
        m_oldRow.clear();
        m_modified = false;
        setState(TDataSetState::dsBrowse);
        emit rowChanged(m_cur);
    }
    fire(BeforeDelete);
    if (isRemote())
        sendOrQueue(BuildDeleteSQL());
    const int row = m_cur;
    emit rowAboutToBeRemoved(row);
    m_rows.removeAt(row);
    if (m_cur >= m_rows.size())
        m_cur = std::max(0, int(m_rows.size()) - 1);
    m_bof = m_rows.isEmpty();
    m_eof = m_rows.isEmpty();
    emit rowRemoved(row);
    fire(AfterDelete);
    moveTo(m_cur);
}

// --- statements ---

QString TdbOClientDataset::keyWhere() const
{
    QVariantList old;
    for (const TDataField *f : m_fields)
        old << originalValue(f);
    return keyWhere(old);
}

QString TdbOClientDataset::keyWhere(const QVariantList &old, QStringList *params) const
{
    if (m_keyFields.isEmpty())
        raise_error(QStringLiteral("Cannot update table %1: it has no key fields").arg(m_tableName));
    QStringList parts;
    for (const QString &name : m_keyFields) {
        const TDataField *f = FieldByName(name);
        const QVariant v = old.value(f->m_index);
        if (!v.isValid() || v.isNull())
            parts << f->FieldName() + QStringLiteral(" is null");
        else
            parts << f->FieldName() + QLatin1Char('=') + sql_value(f->DataType(), v, params);
    }
    // The row must still be the version that was read: another workstation's save moved its stamp.
    const TDataField *version = FindField(kVersionField);
    if (version && !m_keyFields.contains(version->FieldName(), Qt::CaseInsensitive)) {
        const QVariant v = old.value(version->m_index);
        if (!v.isValid() || v.isNull()) {
            parts << version->FieldName() + QStringLiteral(" is null");
        } else if (version->DataType() == TFieldType::ftDateTime) {
            // A stamp reaches the client cut to milliseconds, the database keeps tenths of them: the
            // stored value lies within the millisecond that was read.
            const QDateTime t = v.toDateTime();
            parts << version->FieldName() + QStringLiteral(">=") + sql_value(version->DataType(), t, params);
            parts << version->FieldName() + QLatin1Char('<')
                         + sql_value(version->DataType(), t.addMSecs(1), params);
        } else {
            parts << version->FieldName() + QLatin1Char('=') + sql_value(version->DataType(), v, params);
        }
    }
    return parts.join(QStringLiteral(" and "));
}

QVariantList TdbOClientDataset::RowValues(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QVariantList();
}

QString TdbOClientDataset::BuildInsertSQL(const QVariantList &row, QStringList *params) const
{
    QStringList columns;
    QStringList values;
    for (const TDataField *f : m_fields) {
        // A counter starts at 0 whatever the row shows; the database raises it from then on.
        const QVariant v = f->m_databaseKept && is_numeric_type(f->m_type) ? QVariant(0.0) : row.value(f->m_index);
        if (!v.isValid() || v.isNull())
            continue; // left to the column's default
        columns << f->FieldName();
        values << sql_value(f->DataType(), v, params);
    }
    if (columns.isEmpty())
        return QStringLiteral("insert into %1 default values").arg(m_tableName);
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(m_tableName, columns.join(','), values.join(','));
}

QString TdbOClientDataset::BuildUpdateSQL(const QVariantList &row, const QVariantList &old, QStringList *params) const
{
    QStringList sets;
    for (const TDataField *f : m_fields) {
        if (f->m_databaseKept)
            continue; // the database's own figure, never put back from a copy
        const QVariant now = row.value(f->m_index);
        if (!same_value(now, old.value(f->m_index)))
            sets << f->FieldName() + QLatin1Char('=') + sql_value(f->DataType(), now, params);
    }
    if (sets.isEmpty())
        return {};
    return QStringLiteral("update %1 set %2 where %3").arg(m_tableName, sets.join(','), keyWhere(old, params))
           + DBO_KEYED_ROW_MARK;
}

QString TdbOClientDataset::BuildDeleteSQL(const QVariantList &old, QStringList *params) const
{
    return QStringLiteral("delete from %1 where %2").arg(m_tableName, keyWhere(old, params))
           + DBO_KEYED_ROW_MARK;
}

QString TdbOClientDataset::BuildTouchSQL(const QVariantList &old, QStringList *params) const
{
    // Setting the key to itself changes nothing but locks the row as an update does.
    const QString key = FieldByName(m_keyFields.value(0))->FieldName();
    return QStringLiteral("update %1 set %2=%2 where %3").arg(m_tableName, key, keyWhere(old, params))
           + DBO_KEYED_ROW_MARK;
}

QString TdbOClientDataset::BuildInsertSQL() const
{
    return BuildInsertSQL(RowValues(m_cur));
}

QString TdbOClientDataset::BuildUpdateSQL() const
{
    if (m_state != TDataSetState::dsEdit)
        return {};
    QVariantList old;
    for (const TDataField *f : m_fields)
        old << originalValue(f);
    return BuildUpdateSQL(RowValues(m_cur), old);
}

QString TdbOClientDataset::BuildDeleteSQL() const
{
    return QStringLiteral("delete from %1 where %2").arg(m_tableName, keyWhere()) + DBO_KEYED_ROW_MARK;
}

void TdbOClientDataset::sendOrQueue(const QString &statement)
{
    if (m_cachedUpdates) {
        snapshotForCache();
        m_pendingSql << statement;
        return;
    }
    DboRequest req;
    // The update or delete of a row read goes where the server checks that it found the row.
    req.FunctionCode = statement.endsWith(DBO_KEYED_ROW_MARK) ? QStringLiteral("ExecCacheSQL")
                                                               : QStringLiteral("ExecSql");
    req.SQL = QStringList{statement};
    execute(req);
}

void TdbOClientDataset::snapshotForCache()
{
    if (m_haveSnapshot)
        return;
    // the rows as they were before the change now being queued
    m_snapshot = m_rows;
    if (m_state == TDataSetState::dsInsert)
        m_snapshot.removeAt(m_cur);
    else if (m_state == TDataSetState::dsEdit)
        m_snapshot[m_cur] = m_oldRow;
    m_haveSnapshot = true;
}

// --- cached updates ---

void TdbOClientDataset::setCachedUpdates(bool on)
{
    if (m_cachedUpdates && !on)
        CancelUpdates();
    m_cachedUpdates = on;
}

void TdbOClientDataset::ApplyUpdates()
{
    CheckBrowseMode();
    if (m_pendingSql.isEmpty())
        return;
    DboRequest req;
    req.FunctionCode = QStringLiteral("ExecCacheSQL");
    req.SQL = m_pendingSql;
    execute(req); // raises on failure: the queue stays for another try or CancelUpdates
    m_pendingSql.clear();
    m_snapshot.clear();
    m_haveSnapshot = false;
}

void TdbOClientDataset::CommitUpdates()
{
    m_pendingSql.clear();
    m_snapshot.clear();
    m_haveSnapshot = false;
}

void TdbOClientDataset::CancelUpdates()
{
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        Cancel();
    m_pendingSql.clear();
    if (!m_haveSnapshot)
        return;
    emit aboutToReset();
    m_rows = m_snapshot;
    m_snapshot.clear();
    m_haveSnapshot = false;
    m_cur = std::clamp(m_cur, 0, std::max(0, int(m_rows.size()) - 1));
    m_bof = m_eof = m_rows.isEmpty();
    emit dataReset();
    emit currentRowChanged(CurrentRow());
}
