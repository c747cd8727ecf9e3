#include "framework/biff_writer.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/code_pages.h"

#include <QIODevice>
#include <QtEndian>
namespace {

constexpr quint16 RecBof = 0x0809;
constexpr quint16 RecLabel = 0x0204;
constexpr quint16 RecNumber = 0x0203;
constexpr quint16 RecRk = 0x027E;
constexpr quint16 RecEof = 0x000A;
constexpr quint16 RecCodePage = 0x0042;
constexpr quint16 RecColInfo = 0x007D;

// The Windows number of GBK: a reader that meets it decodes the text cells as Chinese instead of
// guessing from its own locale.
constexpr quint16 GbkCodePage = 936;
// The cell format every spreadsheet program has at this index (the default cell style).
constexpr quint16 DefaultCellXf = 0x0F;

constexpr qint64 RkMin = -536870912;
constexpr qint64 RkMax = 536870911;

void put16(QByteArray &data, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    data.append(bytes, 2);
}

void put32(QByteArray &data, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    data.append(bytes, 4);
}

QByteArray cellHeader(int row, int col)
{
    QByteArray data;
    put16(data, quint16(row));
    put16(data, quint16(col));
    put16(data, 0); // format index
    return data;
}

// GBK; a character GBK cannot hold becomes '?', as the Windows conversion does.
QByteArray toGbk(const QString &text)
{
    return to_code_page(text, "GBK");
}

// Cut at the byte limit without splitting a double-byte character.
QByteArray cutGbk(const QByteArray &bytes, int limit)
{
    if (bytes.size() <= limit)
        return bytes;
    int pos = 0;
    while (pos < bytes.size()) {
        const int len = uchar(bytes.at(pos)) >= 0x81 ? 2 : 1;
        if (pos + len > limit)
            break;
        pos += len;
    }
    return bytes.left(pos);
}

// The characters a cell's value shows as in a column of the default format.
int cell_width(BiffCellKind kind, const QVariant &value)
{
    switch (kind) {
    case BiffCellKind::Integer:
        return QString::number(value.toLongLong()).size();
    case BiffCellKind::Number:
        return QString::number(value.toDouble(), 'g', 10).size();
    case BiffCellKind::Text:
        break;
    }
    return BiffWriter::encodeText(value.toString()).size();
}

} // namespace

QByteArray BiffWriter::encodeText(const QString &text)
{
    return cutGbk(toGbk(text), MaxTextBytes);
}

void BiffWriter::writeRecord(quint16 type, const QByteArray &data)
{
    QByteArray record;
    record.reserve(4 + data.size());
    put16(record, type);
    put16(record, quint16(data.size()));
    record.append(data);
    if (m_out->write(record) != record.size())
        raise_error(QStringLiteral("Error writing the Excel file: ") + m_out->errorString());
}

void BiffWriter::writeBof()
{
    QByteArray data;
    put16(data, 0x0000); // version
    put16(data, 0x0010); // worksheet
    put16(data, 0);      // build
    put16(data, 0);      // year
    writeRecord(RecBof, data);
}

void BiffWriter::writeCodePage()
{
    QByteArray data;
    put16(data, GbkCodePage);
    writeRecord(RecCodePage, data);
}

void BiffWriter::writeColumnWidth(int col, int characters)
{
    QByteArray data;
    put16(data, quint16(col));
    put16(data, quint16(col));
    put16(data, quint16(qBound(1, characters, MaxColumnCharacters) * 256)); // 1/256 of a digit's width
    put16(data, DefaultCellXf);
    put16(data, 0); // shown, no outline
    put16(data, 0);
    writeRecord(RecColInfo, data);
}

void BiffWriter::writeEof()
{
    writeRecord(RecEof, QByteArray());
}

void BiffWriter::writeLabel(int row, int col, const QString &text)
{
    const QByteArray bytes = encodeText(text);
    QByteArray data = cellHeader(row, col);
    put16(data, quint16(bytes.size()));
    data.append(bytes);
    writeRecord(RecLabel, data);
}

void BiffWriter::writeNumber(int row, int col, double value)
{
    QByteArray data = cellHeader(row, col);
    char bytes[8];
    qToLittleEndian(value, bytes);
    data.append(bytes, 8);
    writeRecord(RecNumber, data);
}

void BiffWriter::writeInteger(int row, int col, qint64 value)
{
    if (value < RkMin || value > RkMax) {
        writeNumber(row, col, double(value));
        return;
    }
    QByteArray data = cellHeader(row, col);
    put32(data, quint32(qint32(value) * 4 + 2));
    writeRecord(RecRk, data);
}

void write_biff_sheet(QIODevice *out, const QList<BiffColumn> &columns, bool withTitles, qint64 rowCount,
                      const std::function<QVariant(qint64, int)> &cell)
{
    const qint64 totalRows = rowCount + (withTitles ? 1 : 0);
    if (totalRows > BiffWriter::MaxRows)
        raise_error(QStringLiteral("Too many rows for an Excel file: %1 rows, at most %2.")
                        .arg(totalRows)
                        .arg(BiffWriter::MaxRows));

    // The widest value of each column, in the character widths a spreadsheet measures columns by (a
    // Chinese character takes two, as it does in GBK); only columns wider than a spreadsheet's default
    // get a width of their own.
    QList<int> widths(columns.size(), 0);
    if (withTitles)
        for (int col = 0; col < columns.size(); ++col)
            widths[col] = BiffWriter::encodeText(columns.at(col).title).size();
    for (qint64 r = 0; r < rowCount; ++r)
        for (int col = 0; col < columns.size(); ++col)
            widths[col] = qMax(widths.at(col), cell_width(columns.at(col).kind, cell(r, col)));

    BiffWriter writer(out);
    writer.writeBof();
    writer.writeCodePage();
    for (int col = 0; col < columns.size(); ++col)
        if (widths.at(col) > BiffWriter::DefaultColumnCharacters)
            writer.writeColumnWidth(col, widths.at(col) + 1);
    int row = 0;
    if (withTitles && !columns.isEmpty()) {
        for (int col = 0; col < columns.size(); ++col)
            writer.writeLabel(row, col, columns.at(col).title);
        ++row;
    }
    for (qint64 r = 0; r < rowCount; ++r, ++row) {
        for (int col = 0; col < columns.size(); ++col) {
            const QVariant value = cell(r, col);
            switch (columns.at(col).kind) {
            case BiffCellKind::Integer:
                writer.writeInteger(row, col, value.toLongLong());
                break;
            case BiffCellKind::Number:
                writer.writeNumber(row, col, value.toDouble());
                break;
            case BiffCellKind::Text:
                writer.writeLabel(row, col, value.toString());
                break;
            }
        }
    }
    writer.writeEof();
}
