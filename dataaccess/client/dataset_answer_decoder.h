#pragma once

#include "dataaccess/client/dataset_field.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>

class DboAnswerReader;

// The rows of an answer to a query: its first record describes the columns ("name;type;size" each), one
// record per row follows, and a packet that leaves rows on the server ends with a marker record naming
// its packet file (DBO_PACKET_MARKER, file). A further packet may repeat the column record.

struct DatasetColumn
{
    QString name;
    TFieldType type;
    int size;
};

// "name;type;size": the name is everything before the last two parts.
DatasetColumn column_from_description(const QString &description);

// True when the record is the column record of these columns (a further packet may repeat it).
bool is_column_record(const QStringList &record, const QList<DatasetColumn> &columns);

// The rows of records [begin, end) as values of the columns; a short record is padded with nulls.
void append_text_rows(const QList<QStringList> &records, qsizetype begin, qsizetype end,
                      const QList<DatasetColumn> &columns, QList<QVariantList> *rows);

// Decodes each frame of an answer into rows as it arrives, straight from the wire bytes. The first packet
// brings its columns; a further one is decoded by the columns already known.
class DboAnswerDecoder
{
public:
    explicit DboAnswerDecoder(bool firstPacket, const QList<DatasetColumn> &known = {});

    // One frame's payload; false when it is not a well-formed answer frame.
    bool take(const QByteArray &payload);

    bool received() const { return m_received; }
    bool hasColumns() const { return m_haveDefs; }
    bool hasMarker() const { return m_haveMarker; }

    QList<DatasetColumn> Defs;
    QList<QVariantList> Rows;
    QStringList Marker; // the record that ends a packet, when it turned out to be the last

private:
    void setColumns(const QList<DatasetColumn> &columns);
    static QStringList readRecord(DboAnswerReader &r, quint32 count);
    void addTextRow(const QStringList &rec);

    const bool m_first;
    bool m_received = false;
    bool m_haveDefs = false;
    bool m_checkedHeader = false;
    bool m_haveMarker = false;
    QList<DatasetColumn> m_columns;
    int m_n = 0;
    QVarLengthArray<TFieldType, 64> m_types;
    QVarLengthArray<int, 64> m_sizes;
    QVarLengthArray<bool, 64> m_parsed;
};
