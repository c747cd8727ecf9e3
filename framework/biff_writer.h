#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>

class QIODevice;

// The minimal BIFF worksheet that spreadsheet programs read without a workbook around it:
// BOF, the code page of its texts, the widths of the wide columns, one record per cell, EOF. Kept free of
// widgets so the byte layout can be tested on its own.
class BiffWriter
{
public:
    // Cell texts are stored whole in the Chinese ANSI code page (GBK), in one record: up to the most the
    // record's 16-bit length counts after the cell's own 8 bytes; only a longer one is cut, between
    // characters. Not split into CONTINUE records: spreadsheet programs read a text cell of this format
    // to the end of its record and drop what follows in a CONTINUE.
    static constexpr int MaxTextBytes = 65535 - 8;
    // Rows are numbered in 16 bits.
    static constexpr qint64 MaxRows = 65535;
    // A spreadsheet's own column width, in characters, and the widest a column may be given.
    static constexpr int DefaultColumnCharacters = 8;
    static constexpr int MaxColumnCharacters = 255;

    explicit BiffWriter(QIODevice *out)
        : m_out(out)
    {}

    void writeBof();
    void writeEof();
    // Says that the text cells are GBK, so that a reader on any locale shows the Chinese.
    void writeCodePage();
    // One column (from 0) as wide as the given number of characters.
    void writeColumnWidth(int col, int characters);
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

// Writes a whole sheet: the optional title row, then rowCount rows of the given columns, each column as
// wide as its widest value; cell(row, col) is asked twice for each cell (once for the widths), and
// gives an integer or a number for the numeric kinds and the display text for Text. Refuses (AppError)
// a sheet with more rows than the format numbers before anything is written.
void write_biff_sheet(QIODevice *out, const QList<BiffColumn> &columns, bool withTitles, qint64 rowCount,
                      const std::function<QVariant(qint64 row, int col)> &cell);
