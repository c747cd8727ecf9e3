/*
 * Tests the spreadsheet export of a grid's dataset, the folder proposed for an export, and the
 * message shown when a written file cannot be opened. StockRows and ReceiptRows answer the
 * dataset's request with fixed rows instead of a server. readCells walks the written bytes record
 * by record, so cells can be compared by type, position and value. The export tests check which
 * columns and rows are written, the exact bytes when there are no rows, the row limit enforced
 * before an existing file is touched, and the widths a spreadsheet reader sees.
 */
#include "framework/exports.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/message_language.h"
#include "dataaccess/routines/child_process.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/kwdbgrid.h"
#include "support/workbook_reader.h"

#include <QStandardPaths>

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Answers Open with a field list and two rows, or with only the field list when empty is set.
class StockRows : public TdbOClientDataset
{
public:
    StockRows() { setSQL(QStringLiteral("select * from stock")); }
    bool empty = false;

protected:
    // The first record names each field with its type and a size; the records after it are the
    // rows, with values given as text.
    DboAnswer sendRequest(const DboRequest &) override
    {
        DboAnswer a;
        a.Status = DBO_STATUS_OK;
        a.Records << QStringList{"ITEMNO;ftString;10", "KEYNO;ftString;14", "QTY;ftfloat;0",
                                 "BOOKDATE;ftdate;0", "LINES;ftinteger;0"};
        if (!empty) {
            a.Records << QStringList{"A-1", "6000001", "2.5", "2026-01-02", "5"}
                      << QStringList{"B-2", "6000002", "-1", "2025-12-31", "-1"};
        }
        return a;
    }
};

// Receipts as a report shows them: a document number longer than a spreadsheet's default column and
// Chinese names.
class ReceiptRows : public TdbOClientDataset
{
public:
    ReceiptRows() { setSQL(QStringLiteral("select * from receipts")); }

protected:
    DboAnswer sendRequest(const DboRequest &) override
    {
        DboAnswer a;
        a.Status = DBO_STATUS_OK;
        a.Records << QStringList{"VTXNO;ftString;12", "ITEMNAME;ftString;40", "QTY;ftfloat;0"};
        a.Records << QStringList{"SI0000000001", "六角螺丝 M8x40 镀锌", "2.5"}
                  << QStringList{"SI0000000002", "垫片", "12"};
        return a;
    }
};

// One cell record read back: (row, column) and its value as text, integer or number.
struct Cell
{
    // The record type the value was read from.
    int type;
    int row;
    int col;
    QVariant value;
};

// Parses the bytes as a chain of little-endian records, each a 16-bit type and a 16-bit length
// followed by that many bytes. Reading starts at offset 12, past the first record, and returns at
// the end record. wellFormed turns true only when that record is empty and ends the file exactly,
// so leftover bytes or a file cut short both fail.
QList<Cell> readCells(const QByteArray &bytes, bool *wellFormed)
{
    QList<Cell> cells;
    *wellFormed = false;
    qsizetype pos = 0;
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    // Fewer than 16 bytes, or a wrong first type, gives no cells and leaves wellFormed false.
    if (bytes.size() < 16 || u16(0) != 0x0809)
        return cells;
    pos = 12;
    while (pos + 4 <= bytes.size()) {
        const int type = u16(pos);
        const int len = u16(pos + 2);
        const qsizetype data = pos + 4;
        if (type == 0x000A) {
            *wellFormed = len == 0 && data == bytes.size();
            return cells;
        }
        if (type != 0x0204 && type != 0x027E && type != 0x0203) { // the code page and column widths
            pos = data + len;
            continue;
        }
        // Each cell body starts with its row and column as 16-bit numbers.
        Cell cell{type, u16(data), u16(data + 2), {}};
        // Text is a 16-bit length at offset 6 followed by Latin-1 bytes from offset 8. An integer
        // is a 32-bit value at offset 6 shifted right by two, so a stored 20 reads as 5. A number
        // is the 8-byte double at offset 6.
        if (type == 0x0204)
            cell.value = QString::fromLatin1(bytes.mid(data + 8, u16(data + 6)));
        else if (type == 0x027E)
            cell.value = qFromLittleEndian<qint32>(bytes.constData() + data + 6) >> 2;
        else if (type == 0x0203)
            cell.value = qFromLittleEndian<double>(bytes.constData() + data + 6);
        cells << cell;
        pos = data + len;
    }
    return cells;
}

// Writes the grid through GlobalExports and reads the whole file back, or returns an empty array
// when the file cannot be opened.
QByteArray exportBytes(TKWDBGrid &grid, bool withTitles, const QString &path)
{
    GlobalExports.ExportGridToExcel(path, withTitles, &grid);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_exports : public QObject
{
    Q_OBJECT

private slots:
    // Dates in the export are formatted with this pattern, for example 2026/01/02 below.
    void init() { rvglobal1().setRptDateFormat(QStringLiteral("yyyy/mm/dd")); }
    void shownColumnsRowByRow();
    void emptyDataset_data();
    void emptyDataset();
    void tooManyRowsRefusedBeforeTheFileIsTouched();
    void chineseAndWidthsReadBackBySpreadsheet();
    void proposedInTheDocumentsFolderThenTheLastOneUsed();
    void writtenFile_notOpened_tellsWhereItIs_data();
    void writtenFile_notOpened_tellsWhereItIs();
};

void tst_exports::shownColumnsRowByRow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stock.xls"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100, 'x')); // an earlier file is replaced, not appended to
    old.close();

    StockRows ds;
    ds.Open();
    // Makes the second row current before the export; the check after it shows the export restores
    // it.
    ds.Last();
    TKWDBGrid grid;
    grid.setDataSet(&ds);
    // Five fields, three shown (one hidden by its title): rows must still advance after the third cell.
    setup_grid_columns(&grid, QStringLiteral("Item,NODISPLAY,Qty,Date"),
                       QStringLiteral("ITEMNO,KEYNO,QTY,BOOKDATE"), QString());

    bool wellFormed = false;
    // Three titles plus two rows of three shown fields make 9 cells, in row order.
    const QList<Cell> cells = readCells(exportBytes(grid, true, path), &wellFormed);
    QVERIFY(wellFormed);
    QCOMPARE(cells.size(), 9);
    // QTY is a float field, so even -1 goes out as a number cell, while dates go out as formatted
    // text.
    const QList<Cell> expected{{0x0204, 0, 0, QStringLiteral("Item")},
                               {0x0204, 0, 1, QStringLiteral("Qty")},
                               {0x0204, 0, 2, QStringLiteral("Date")},
                               {0x0204, 1, 0, QStringLiteral("A-1")},
                               {0x0203, 1, 1, 2.5},
                               {0x0204, 1, 2, QStringLiteral("2026/01/02")},
                               {0x0204, 2, 0, QStringLiteral("B-2")},
                               {0x0203, 2, 1, -1.0},
                               {0x0204, 2, 2, QStringLiteral("2025/12/31")}};
    for (int i = 0; i < cells.size(); ++i) {
        QCOMPARE(cells.at(i).type, expected.at(i).type);
        QCOMPARE(cells.at(i).row, expected.at(i).row);
        QCOMPARE(cells.at(i).col, expected.at(i).col);
        QCOMPARE(cells.at(i).value, expected.at(i).value);
    }
    QCOMPARE(ds.RecNo(), 2); // left on the row that was current

    // Integer fields go out as integer cells; without columns every field shows.
    grid.clearColumns();
    // Without a title row the data starts at row 0. Five fields by two rows makes 10 cells: index
    // 4 is LINES of the first row and index 9 is LINES of the second.
    const QList<Cell> all = readCells(exportBytes(grid, false, path), &wellFormed);
    QVERIFY(wellFormed);
    QCOMPARE(all.size(), 10);
    QCOMPARE(all.at(4).type, 0x027E);
    QCOMPARE(all.at(4).value.toInt(), 5);
    QCOMPARE(all.at(9).row, 1);
    QCOMPARE(all.at(9).value.toInt(), -1);
}

void tst_exports::emptyDataset_data()
{
    // The expected bytes are given whole, since an export without rows has no data cells to
    // compare.
    QTest::addColumn<bool>("withTitles");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("without titles: BOF, the code page and EOF")
        << false << QByteArray::fromHex("0908 0800 0000 1000 0000 0000 4200 0200 a803 0a00 0000");
    QTest::newRow("with titles: BOF, the code page, the title row, EOF")
        << true
        << QByteArray::fromHex("0908 0800 0000 1000 0000 0000 4200 0200 a803"
                               "0402 0900 0000 0000 0000 0100 41"
                               "0402 0900 0000 0100 0000 0100 42"
                               "0a00 0000");
}

void tst_exports::emptyDataset()
{
    QFETCH(bool, withTitles);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    StockRows ds;
    ds.empty = true;
    ds.Open();
    TKWDBGrid grid;
    grid.setDataSet(&ds);
    setup_grid_columns(&grid, QStringLiteral("A,B"), QStringLiteral("ITEMNO,LINES"), QString());
    // Compared as spaced hex, so a mismatch shows which byte differs.
    QCOMPARE(exportBytes(grid, withTitles, dir.filePath(QStringLiteral("empty.xls"))).toHex(' '),
             bytes.toHex(' '));
}

void tst_exports::tooManyRowsRefusedBeforeTheFileIsTouched()
{
    TdbOClientDataset ds;
    ds.AddFieldDef(QStringLiteral("N"), TFieldType::ftInteger);
    ds.CreateDataSet();
    // The 65,535 rows fit the limit on their own; with a title row they make 65,536.
    for (int i = 0; i < 65535; ++i) {
        ds.Append();
        ds.Field(0)->setValue(i);
        ds.Post();
    }
    TKWDBGrid grid;
    grid.setDataSet(&ds);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xls"));
    // A file already at the path must survive the refused export unchanged.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("previous export");
    old.close();
    try {
        GlobalExports.ExportGridToExcel(path, true, &grid);
        QFAIL("65,535 records with a title row were written");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), QStringLiteral("Too many rows for an Excel file: 65536 rows, at most 65535."));
    }
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("previous export"));
    old.close();

    // Without the title row they fit.
    GlobalExports.ExportGridToExcel(path, false, &grid);
    // The size adds up: 12 bytes before the first record readCells reads, one 6-byte record, 14
    // bytes per integer cell and the 4-byte end record. Each integer cell is a 4-byte header plus
    // a body that holds row, column and the 32-bit value at offset 6.
    QCOMPARE(QFileInfo(path).size(), 12 + 6 + 65535 * 14 + 4);
}

void tst_exports::chineseAndWidthsReadBackBySpreadsheet()
{
    QTemporaryDir dir;
    // The file name itself is Chinese, so both writing and reading back must handle such a path.
    const QString path = dir.filePath(QStringLiteral("采购进货报表.xls"));
    ReceiptRows ds;
    ds.Open();
    TKWDBGrid grid;
    grid.setDataSet(&ds);
    setup_grid_columns(&grid, QStringLiteral("进货编号,物品名称,数量"), QStringLiteral("VTXNO,ITEMNAME,QTY"),
                       QString());
    GlobalExports.ExportGridToExcel(path, true, &grid);

    // read_xls names the reader it used; an empty name means none is installed, and the test is
    // skipped.
    const XlsReadBack back = read_xls(path, 3);
    if (back.reader.isEmpty())
        QSKIP("neither LibreOffice nor python3-xlrd is installed");
    qInfo("read back by %s", qPrintable(back.reader));
    QCOMPARE(back.rows.size(), 3);
    QVERIFY2(back.rows.at(0) == QStringLiteral("进货编号|物品名称|数量"), qPrintable(back.rows.at(0)));
    QVERIFY2(back.rows.at(1).startsWith(QStringLiteral("SI0000000001|六角螺丝 M8x40 镀锌|2.5")),
             qPrintable(back.rows.at(1)));
    QVERIFY2(back.rows.at(2).startsWith(QStringLiteral("SI0000000002|垫片|12")), qPrintable(back.rows.at(2)));
    // The number column is as wide as its widest text and a character more; a Chinese character counts
    // two. The narrow quantity column keeps the default width. xlrd reads the file's own widths;
    // LibreOffice turns them into its measure and back through the fonts the machine has, which scales
    // every column alike (by 0.87 where its usual fonts are missing), so there the widths are compared in
    // proportion to the widest column's.
    QCOMPARE(back.widths.size(), 3);
    // VTXNO has 12 characters; plus one, that is 13. ITEMNAME's 六角螺丝 M8x40 镀锌 has six Chinese
    // characters counting 12 and seven others, 19 in all; plus one, that is 20. Both titles are
    // narrower. QTY expects 0, the default width as read back.
    const QList<double> expected{13, 20, 0};
    // Under LibreOffice the scale is the widest column's width over 20, for example 17.4 / 20 =
    // 0.87, and every expected width is multiplied by it. Otherwise the scale is 1.
    const double scale =
        back.reader == QLatin1String("LibreOffice") ? back.widths.at(1) / expected.at(1) : 1.0;
    // A scale outside 0.75 to 1.25 means the widths themselves are wrong, not merely rescaled.
    QVERIFY2(
        scale > 0.75 && scale < 1.25,
        qPrintable(QStringLiteral("%1: the widths are read %2 times as wide").arg(back.reader).arg(scale)));
    for (int c = 0; c < 3; ++c)
        QVERIFY2(qAbs(back.widths.at(c) - expected.at(c) * scale) < 0.5,
                 qPrintable(QStringLiteral("%1: column %2 is %3 wide, not %4")
                                .arg(back.reader)
                                .arg(c)
                                .arg(back.widths.at(c))
                                .arg(expected.at(c) * scale)));
}

void tst_exports::proposedInTheDocumentsFolderThenTheLastOneUsed()
{
    QTemporaryDir home;
    // HOME points at an empty temporary folder while the documents location is looked up, and is
    // restored on leaving.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(QDir().mkpath(documents));

    remember_export_folder(QString()); // a cancelled dialog leaves the proposal alone
    QCOMPARE(export_proposed_path(QStringLiteral("a.xls")),
             QDir(documents).filePath(QStringLiteral("a.xls")));

    QTemporaryDir chosen;
    // Remembering a chosen file path keeps its folder, and later proposals join the new name to
    // it.
    remember_export_folder(chosen.filePath(QStringLiteral("b.xls")));
    QCOMPARE(export_proposed_path(QStringLiteral("c.xls")),
             QDir(chosen.path()).filePath(QStringLiteral("c.xls")));
}

void tst_exports::writtenFile_notOpened_tellsWhereItIs_data()
{
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("language"); // of the screen's messages
    QTest::addColumn<QString>("told");     // how the box begins; empty: no box
    QTest::newRow("opened: nothing to tell") << true << "C"
                                             << "";
    QTest::newRow("not opened, Chinese session") << false << "C"
                                                 << "文件已经写好,但本机没有能打开它的程序";
    QTest::newRow("not opened, a screen speaking English")
        << false << "E"
        << "The file is written, but no program on this computer opens it";
}

void tst_exports::writtenFile_notOpened_tellsWhereItIs()
{
    QFETCH(bool, opens);
    QFETCH(QString, language);
    QFETCH(QString, told);
    QTemporaryDir dir;
    QList<QUrl> asked;
    // The opener stub records each URL asked for and answers with opens in place of the desktop;
    // it is removed on leaving.
    set_desktop_opener([&](const QUrl &url) {
        asked << url;
        return opens;
    });
    const auto restore = qScopeGuard([] { set_desktop_opener({}); });
    MessageBoxAnswerer boxes;
    // The message language for this scope decides the box's text.
    const MessageLanguage screen(language);
    // Given relative to the working folder, as a report's own name may be.
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    // The relative name is resolved against the working folder, and the opener must be asked for
    // that absolute file.
    const QString file = QDir::current().filePath(QStringLiteral("stock list.xls"));
    // A test's opener answers at once.
    open_written_file(QStringLiteral("stock list.xls"));
    QCOMPARE(asked, QList<QUrl>{QUrl::fromLocalFile(file)});
    if (told.isEmpty()) {
        QVERIFY(boxes.shown().isEmpty());
        return;
    }
    QCOMPARE(boxes.shown().size(), 1);
    const QString text = boxes.last_text();
    QVERIFY2(text.startsWith(told), qPrintable(text));
    // The box ends with the file's full path, in native separators, on its own line.
    QVERIFY2(text.endsWith(QStringLiteral("\n") + QDir::toNativeSeparators(file)), qPrintable(text));
}

QTEST_MAIN(tst_exports)
#include "tst_exports.moc"
