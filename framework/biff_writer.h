#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>

class QIODevice;

// The minimal BIFF worksheet that spreadsheet programs read without a workbook around it:
// BOF, one record per cell, EOF. Kept free of widgets so the byte layout can be tested on its own.
class BiffWriter
{
public:
    // Cell texts are stored in the Chinese ANSI code page (GBK) and cut to this many bytes,
    // the longest text a cell of this format holds.
    static constexpr int MaxTextBytes = 255;
    // Rows are numbered in 16 bits.
    static constexpr qint64 MaxRows = 65535;

    explicit BiffWriter(QIODevice *out) : m_out(out) {}

    void writeBof();
    void writeEof();
    void writeLabel(int row, int col, const QString &text);
    void writeNumber(int row, int col, double value);
    // Integers outside the 30-bit range of the RK form are written as numbers instead.
    void writeInteger(int row, int col, qint64 value);

    static QByteArray encodeText(const QString &text);

private:
    void writeRecord(quint16 type, const QByteArray &data);

    QIODevice *m_out;
};

enum class BiffCellKind { Integer, Number, Text };

struct BiffColumn
{
    QString title;
    BiffCellKind kind = BiffCellKind::Text;
};

// Writes a whole sheet: the optional title row, then rowCount rows of the given columns; cell(row, col)
// gives an integer or a number for the numeric kinds and the display text for Text. Refuses (AppError)
// a sheet with more rows than the format numbers before anything is written.
void write_biff_sheet(QIODevice *out, const QList<BiffColumn> &columns, bool withTitles, qint64 rowCount,
                      const std::function<QVariant(qint64 row, int col)> &cell);
