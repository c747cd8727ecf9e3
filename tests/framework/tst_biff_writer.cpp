/*
 * Tests the sheet writer by comparing the bytes it writes for an empty sheet and a small sheet
 * with expected hex. It also checks when integers take the RK form and when they are written as
 * numbers. For text cells it checks how they are stored and cut into records, and it checks the
 * row limit. When python3 with xlrd is present, a written file is read back. sheetBytes runs
 * write_biff_sheet into a QBuffer, with a callback that reads cells from lists in memory.
 */
#include "framework/biff_writer.h"

#include "dataaccess/routines/app_error.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The row count passed is rows.size(), and the callback reads cell (r, c) straight from rows, so
// title rows are never part of rows. An empty list writes no records.
QByteArray sheetBytes(const QList<BiffColumn> &columns, bool withTitles, const QList<QVariantList> &rows)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    write_biff_sheet(&buffer, columns, withTitles, rows.size(),
                     [&](qint64 r, int c) { return rows.at(r).at(c); });
    return buffer.data();
}

// Returns an empty string when no interpreter is found, and readBackByXlrd then skips.
QString python3()
{
    // Debian's interpreter first: that is where python3-xlrd is installed.
    if (QFile::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

} // namespace

class tst_biff_writer : public QObject
{
    Q_OBJECT

private slots:
    void emptySheet_data();
    void emptySheet();
    void smallTableBytes();
    void integerCells_data();
    void integerCells();
    void textCells_data();
    void textCells();
    void tooManyRowsRefused();
    void readBackByXlrd();
};

void tst_biff_writer::emptySheet_data()
{
    QTest::addColumn<bool>("withTitles");
    QTest::addColumn<QByteArray>("expected");
    // Every sheet states its code page (936, GBK) right after the BOF.
    QTest::newRow("no titles: BOF, code page and EOF only")
        << false << QByteArray::fromHex("0908 0800 0000 1000 0000 0000 4200 0200 a803 0a00 0000");
    QTest::newRow("titles: BOF, code page, one title row, EOF")
        << true
        << QByteArray::fromHex("0908 0800 0000 1000 0000 0000 4200 0200 a803"
                               "0402 0a00 0000 0000 0000 0200 4944"
                               "0a00 0000");
}

void tst_biff_writer::emptySheet()
{
    QFETCH(bool, withTitles);
    QFETCH(QByteArray, expected);
    // A single integer column titled ID, with no records.
    const QByteArray bytes = sheetBytes({{QStringLiteral("ID"), BiffCellKind::Integer}}, withTitles, {});
    QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
    // The size is checked only without titles: 12 + 6 bytes before the end and 4 bytes of end, the
    // same fixed parts that the row-limit test adds up.
    if (!withTitles)
        QCOMPARE(bytes.size(), 22);
}

void tst_biff_writer::smallTableBytes()
{
    // Three columns, two records, titles: nine cells, titles in row 0, records in rows 1 and 2.
    const QList<BiffColumn> columns{{QStringLiteral("No"), BiffCellKind::Integer},
                                    {QStringLiteral("Qty"), BiffCellKind::Number},
                                    {QStringLiteral("Name"), BiffCellKind::Text}};
    const QByteArray bytes =
        sheetBytes(columns, true, {{5, 1.5, QStringLiteral("abc")}, {-1, -2.0, QString()}});
    const QByteArray expected = QByteArray::fromHex("0908 0800 0000 1000 0000 0000 4200 0200 a803"
                                                    "0402 0a00 0000 0000 0000 0200 4e6f"
                                                    "0402 0b00 0000 0100 0000 0300 517479"
                                                    "0402 0c00 0000 0200 0000 0400 4e616d65"
                                                    "7e02 0a00 0100 0000 0000 16000000"
                                                    "0302 0e00 0100 0100 0000 000000000000f83f"
                                                    "0402 0b00 0100 0200 0000 0300 616263"
                                                    "7e02 0a00 0200 0000 0000 feffffff"
                                                    "0302 0e00 0200 0100 0000 00000000000000c0"
                                                    "0402 0800 0200 0200 0000 0000"
                                                    "0a00 0000");
    // Comparing hex with spaces between bytes makes a mismatch easy to read in the failure output.
    QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
}

void tst_biff_writer::integerCells_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QByteArray>("record");
    // As the form below states, an integer n becomes n * 4 + 2: 5 gives 22, and -1 gives -2.
    QTest::newRow("5 is RK 22") << qint64(5) << QByteArray::fromHex("7e020a00000000000000 16000000");
    QTest::newRow("-1 is RK -2") << qint64(-1) << QByteArray::fromHex("7e020a00000000000000 feffffff");
    // (2^29 - 1) * 4 + 2 = 0x7FFFFFFE
    QTest::newRow("largest RK integer")
        << qint64(536870911) << QByteArray::fromHex("7e020a00000000000000 feffff7f");
    // Beyond the 30-bit range the RK form would wrap: such values go out as numbers.
    QTest::newRow("2^29 as a number")
        << qint64(536870912) << QByteArray::fromHex("03020e00000000000000000000000000c041");
}

void tst_biff_writer::integerCells()
{
    QFETCH(qint64, value);
    QFETCH(QByteArray, record);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // A temporary BiffWriter writes a single cell at row 0, column 0 straight into the buffer.
    BiffWriter(&buffer).writeInteger(0, 0, value);
    QCOMPARE(buffer.data().toHex(' '), record.toHex(' '));
}

void tst_biff_writer::textCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QList<int>>("recordSizes"); // the data of each record written
    // Each record's data is 8 bytes of cell fields plus the stored bytes: 3 + 8 = 11, 4 + 8 = 12,
    // 300 + 8 = 308, 400 + 8 = 408 and 6000 + 8 = 6008.
    QTest::newRow("three characters") << QStringLiteral("abc") << QByteArray("abc") << QList<int>{11};
    QTest::newRow("Chinese in GBK") << QStringLiteral("名称") << QByteArray::fromHex("c3fbb3c6")
                                    << QList<int>{12};
    // The emoji is one character with no GBK form and is stored as a single '?', so three
    // characters come out as three bytes.
    QTest::newRow("no GBK form") << QStringLiteral("a\U0001F600b") << QByteArray("a?b") << QList<int>{11};
    // Longer than the 255 bytes a one-byte length would count.
    QTest::newRow("300 characters whole")
        << QString(300, QLatin1Char('x')) << QByteArray(300, 'x') << QList<int>{308};
    QTest::newRow("200 Chinese characters whole")
        << QString(200, QChar(0x540D)) << QByteArray::fromHex("c3fb").repeated(200) << QList<int>{408};
    // Longer than the 2080 bytes a record of the old formats was held to: one record still, as readers
    // read such a cell to the end of its record and no further.
    QTest::newRow("6000 bytes in one record")
        << QString(3000, QChar(0x540D)) << QByteArray::fromHex("c3fb").repeated(3000) << QList<int>{6008};
    // The record's 16-bit length counts 65535 bytes, 8 of them the cell's own: the last whole character
    // that fits in the other 65527 ends at byte 65526.
    QTest::newRow("beyond the record's length: cut between characters")
        << QString(40000, QChar(0x540D)) << QByteArray::fromHex("c3fb").repeated(32763) << QList<int>{65534};
}

void tst_biff_writer::textCells()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    QFETCH(QList<int>, recordSizes);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Row 1 and column 2 go into the first bytes of the data, which the check on data.left(6)
    // compares.
    BiffWriter(&buffer).writeLabel(1, 2, text);
    const QByteArray bytes = buffer.data();
    // The records as a reader splits them: type, length, data.
    QList<int> sizes;
    QList<quint16> types;
    QByteArray data;
    // Splits the buffer into records of a 2-byte type, a 2-byte little-endian length and that many
    // bytes, stopping when fewer than 4 bytes remain. The data of all records is joined, so the
    // checks below see the whole cell even if it were split.
    for (qsizetype at = 0; at + 4 <= bytes.size();) {
        types << quint16(uchar(bytes[at]) | uchar(bytes[at + 1]) << 8);
        const int size = uchar(bytes[at + 2]) | uchar(bytes[at + 3]) << 8;
        sizes << size;
        data += bytes.mid(at + 4, size);
        at += 4 + size;
    }
    QCOMPARE(sizes, recordSizes);
    QCOMPARE(types, QList<quint16>{0x0204});
    QCOMPARE(data.left(6), QByteArray::fromHex("010002000000"));
    // The stored length counts bytes, not characters: two Chinese characters give 4.
    QCOMPARE(quint16(uchar(data[6]) | uchar(data[7]) << 8), quint16(stored.size()));
    QCOMPARE(data.mid(8), stored);
}

void tst_biff_writer::tooManyRowsRefused()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const QList<BiffColumn> columns{{QStringLiteral("No"), BiffCellKind::Integer}};
    auto cell = [](qint64 r, int) { return QVariant(r); };
    try {
        // 65535 records plus a title row need 65536 rows, one more than the row numbers can
        // address, so an AppError naming 65536 is expected.
        write_biff_sheet(&buffer, columns, true, 65535, cell);
        QFAIL("65,535 records and a title row were accepted");
    } catch (const AppError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("65536")), qPrintable(e.message()));
    }
    // The buffer must still be empty, so the limit has to be checked before any byte is written.
    QVERIFY2(buffer.data().isEmpty(), "a refused sheet must leave nothing written");

    // The most the row numbers can address still goes through, and its last row is 65534.
    write_biff_sheet(&buffer, columns, false, 65535, cell);
    const QByteArray bytes = buffer.data();
    // Header and code page take 12 + 6 bytes, each one-column integer record takes 14 (4 of type
    // and length, 10 of data), and the end takes 4.
    QCOMPARE(bytes.size(), 12 + 6 + 65535 * 14 + 4);
    // The offset skips the 4 end bytes and goes back to the last record's data, where its row
    // number sits; 65534 is written little-endian.
    QCOMPARE(bytes.mid(bytes.size() - 4 - 14 + 4, 2), QByteArray::fromHex("feff"));
}

void tst_biff_writer::readBackByXlrd()
{
    const QString python = python3();
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import xlrd")});
    // Waits up to 30 seconds. A failed import gives a non-zero exit code, and the test then skips.
    QVERIFY(probe.waitForFinished(30000));
    if (probe.exitCode() != 0)
        QSKIP("python3-xlrd is not installed");

    // The temporary directory and the file in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stock.xls"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QList<BiffColumn> columns{{QStringLiteral("物品编号"), BiffCellKind::Text},
                                    {QStringLiteral("数量"), BiffCellKind::Number},
                                    {QStringLiteral("Lines"), BiffCellKind::Integer}};
    // The rows are static inside the lambda, so they are built once and not again for each cell.
    write_biff_sheet(&file, columns, true, 2, [](qint64 r, int c) -> QVariant {
        // 3000 characters of GBK are 6000 bytes, more than a one-byte length counts and more than 2080.
        static const QList<QVariantList> rows{
            {QStringLiteral("A-001 螺丝") + QString(3000, QChar(0x540D)), 12.5, 3},
            {QStringLiteral("2026/12/13"), -0.25, -7}};
        return rows.at(r).at(c);
    });
    file.close();

    QProcess xlrd;
    xlrd.start(python, {QStringLiteral("-c"),
                        QStringLiteral(
                            "import sys, xlrd\n"
                            "s = xlrd.open_workbook(sys.argv[1], encoding_override='gbk').sheet_by_index(0)\n"
                            "for r in range(s.nrows):\n"
                            "    print('|'.join(repr(s.cell_value(r, c)) for c in range(s.ncols)))\n"),
                        path});
    QVERIFY(xlrd.waitForFinished(30000));
    QCOMPARE(xlrd.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(xlrd.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList expected{QStringLiteral("'物品编号'|'数量'|'Lines'"),
                               QStringLiteral("'A-001 螺丝") + QString(3000, QChar(0x540D))
                                   + QStringLiteral("'|12.5|3.0"),
                               QStringLiteral("'2026/12/13'|-0.25|-7.0")};
    QCOMPARE(lines, expected);
}

// Runs without widgets; the writer and QProcess need no GUI.
QTEST_GUILESS_MAIN(tst_biff_writer)
#include "tst_biff_writer.moc"
