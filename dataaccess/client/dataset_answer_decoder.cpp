/*
 * Turns the request server's answer packets into column descriptions and typed rows.
 * DboAnswerDecoder::take reads the records with DboAnswerReader. In the first packet, the first
 * record holds the column descriptions. A record that starts with the packet marker is held back
 * in Marker and becomes a row only if another record follows it. In a later packet, the first
 * record is dropped if it repeats the column names. Defs, Rows and the decoder's flags carry over
 * from one take call to the next.
 */
#include "dataaccess/client/dataset_answer_decoder.h"

#include "dataaccess/wire/dbo_protocol.h"

namespace {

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
    // Only values of 1 to 64 bytes are copied into the stack buffer; empty or longer text takes
    // the heap path.
    const qsizetype n = utf8.size();
    if (n == 0 || n > qsizetype(std::size(wide)))
        return field_value_from_wire(type, size, text_from_wire(utf8));
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = quint8(utf8.at(i));
        // Copying one byte to one character is right only for ASCII, so any byte of 0x80 or more
        // falls back to full UTF-8 decoding.
        if (c >= 0x80)
            return field_value_from_wire(type, size, text_from_wire(utf8));
        wide[i] = c;
    }
    // fromRawData wraps wide without copying it, so this QString is valid only within this call.
    return field_value_from_wire(type, size, QString::fromRawData(reinterpret_cast<const QChar *>(wide), n));
}

const QByteArray &marker_utf8()
{
    // The marker is encoded once and reused for every record compared against it.
    static const QByteArray marker = DBO_PACKET_MARKER.toUtf8();
    return marker;
}

} // namespace

DatasetColumn column_from_description(const QString &description)
{
    // The text is split from the right: "NAME;X;40" gives the name NAME, the type name X and the
    // size 40, so a name may itself contain ';'. Text with fewer than two separators becomes a
    // string column of size 0.
    const int s2 = description.lastIndexOf(QLatin1Char(';'));
    const int s1 = s2 > 0 ? description.lastIndexOf(QLatin1Char(';'), s2 - 1) : -1;
    if (s1 < 0)
        return {description, TFieldType::ftString, 0};
    return {description.left(s1), field_type_from_name(description.mid(s1 + 1, s2 - s1 - 1)),
            description.mid(s2 + 1).toInt()};
}

// True when the record has one field per column and each field names its column (case ignored)
// followed by at least two ';'-separated parts; take uses this to find a repeated header record.
bool is_column_record(const QStringList &record, const QList<DatasetColumn> &columns)
{
    if (record.size() != columns.size())
        return false;
    for (int i = 0; i < columns.size(); ++i) {
        const QString &desc = record.at(i);
        const QString name = desc.section(QLatin1Char(';'), 0, 0);
        if (name.compare(columns.at(i).name, Qt::CaseInsensitive) != 0 || desc.count(QLatin1Char(';')) < 2)
            return false;
    }
    return true;
}

void append_text_rows(const QList<QStringList> &records, qsizetype begin, qsizetype end,
                      const QList<DatasetColumn> &columns, QList<QVariantList> *rows)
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
        // Fields beyond the columns are ignored, and missing fields are padded with null values.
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

// A later packet carries no description record, so the columns already known are used from the
// start.
DboAnswerDecoder::DboAnswerDecoder(bool firstPacket, const QList<DatasetColumn> &known)
    : m_first(firstPacket)
{
    if (!firstPacket)
        setColumns(known);
}

bool DboAnswerDecoder::take(const QByteArray &payload)
{
    DboAnswerReader r(payload);
    // A payload that does not parse returns false without marking anything as received.
    if (!r.ok())
        return false;
    m_received = true;
    const QByteArrayView marker(marker_utf8());
    quint32 count = 0;
    while (r.nextRecord(&count)) {
        if (m_first && !m_haveDefs) {
            QStringList descriptions = readRecord(r, count);
            for (const QString &desc : descriptions)
                Defs.append(column_from_description(desc));
            setColumns(Defs);
            m_haveDefs = true;
            continue;
        }
        // A marker record that is followed by another record was an ordinary row.
        if (m_haveMarker) { // not the last record after all: a row like any other
            addTextRow(Marker);
            m_haveMarker = false;
        }
        QByteArrayView v;
        bool isNull = false;
        // A record with no fields becomes a row of nulls, one for each column.
        if (count == 0) {
            m_checkedHeader = true;
            Rows.append(QVariantList(m_n));
            continue;
        }
        if (!r.nextField(&v, &isNull))
            return false;
        if (!isNull && v == marker) {
            Marker = readRecord(r, count - 1);
            Marker.prepend(DBO_PACKET_MARKER);
            m_haveMarker = true;
            m_checkedHeader = true;
            continue;
        }
        // Only the first record of a later packet is checked, as text; if it is not a repeat of
        // the column names, it is kept as a row.
        if (!m_first && !m_checkedHeader) {
            m_checkedHeader = true;
            QStringList rec = readRecord(r, count - 1);
            rec.prepend(isNull ? QString() : text_from_wire(v));
            if (!is_column_record(rec, m_columns))
                addTextRow(rec);
            continue;
        }
        m_checkedHeader = true;
        QVariantList row;
        row.reserve(m_n);
        // Fields past the last column are read but not stored, so that the reader ends up at the
        // next record.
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
    // Success also needs the reader to have used up the whole payload.
    return r.atEnd();
}

// Types, sizes and the parsed flags are kept in separate arrays so that the row loop in take
// indexes them directly.
void DboAnswerDecoder::setColumns(const QList<DatasetColumn> &columns)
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

// Stops early when the reader runs out of fields, so the list can be shorter than count.
QStringList DboAnswerDecoder::readRecord(DboAnswerReader &r, quint32 count)
{
    QStringList out;
    out.reserve(count);
    QByteArrayView v;
    bool isNull = false;
    for (quint32 i = 0; i < count && r.nextField(&v, &isNull); ++i)
        out.append(isNull ? QString() : text_from_wire(v));
    return out;
}

void DboAnswerDecoder::addTextRow(const QStringList &rec)
{
    // Goes through the same padding and conversion as append_text_rows, one record at a time.
    append_text_rows({rec}, 0, 1, m_columns, &Rows);
}
