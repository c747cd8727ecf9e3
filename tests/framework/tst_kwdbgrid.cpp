/*
 * Qt Test cases for the data grid TKWDBGrid and its helpers sql_orders_descending and
 * setup_grid_columns. Each case fills a dataset and binds it to a grid with setDataSet. The
 * dataset is either ServerRows, whose sendRequest override answers with a fixed field list and
 * four rows, or an in-memory table built with AddFieldDef, CreateDataSet and Append/Post. The case
 * then drives the grid through SortByTitle, header clicks, setup_grid_columns or model edits. It
 * reads results back as displayed cell text through columnTexts, or through header and model
 * roles. The report date format is a global setting, so init resets it before every case.
 */
#include "framework/kwdbgrid.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dataset_model.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A dataset of the request server, answering its own requests.
class ServerRows : public TdbOClientDataset
{
public:
    // The statement set here is only a default: cases call setSQL again before Open when the ORDER
    // BY clause matters.
    ServerRows()
    {
        setConnection(&connection);
        setSQL(QStringLiteral("select code, description, qty, docdate from stock order by code"));
    }
    // The connection is a member, so it lives exactly as long as the dataset that holds its
    // address.
    TdbOClientConnection connection;

protected:
    // Ignores the request and always returns the same answer. Its first record defines the fields
    // as name, type and size separated by semicolons; the rest are the rows. LINES is not in the
    // statement's column list but is still a field of the answer, and the formats case reads it.
    DboAnswer sendRequest(const DboRequest &) override
    {
        DboAnswer a;
        a.Status = DBO_STATUS_OK;
        a.Records << QStringList{"CODE;ftString;10", "DESCRIPTION;ftString;40", "QTY;ftfloat;0",
                                 "DOCDATE;ftdate;0", "LINES;ftinteger;0"};
        // Rows come back in the order B, A, C, D whatever the statement asks, so any order a case
        // sees is the grid's own sort. C carries null QTY and LINES, and D carries negatives;
        // these feed the null and sign checks.
        a.Records << QStringList{"B", "bolt", "2", "2026-01-02", "3"}
                  << QStringList{"A", "anchor", "-50", "2025-12-31", "12"}
                  << QStringList{"C", "clip", QString(), "2026-03-01", QString()}
                  << QStringList{"D", "dowel", "-5", "2024-06-30", "-1"};
        return a;
    }
};

// Reads one field's column top to bottom through displayText, so the strings are the formatted
// texts the grid shows rather than raw field values.
QStringList columnTexts(const TKWDBGrid &grid, const QString &field)
{
    QStringList out;
    const int column = grid.columnOfField(field);
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        out << grid.displayText(r, column);
    return out;
}

// Builds a table with no connection. Rows are appended as I2, I1, I3 so an ascending sort visibly
// reorders them. The amounts 1234.5, -3 and 0.125 put the AMOUNT order at I1, I3, I2.
void fillMemoryTable(TdbOClientDataset &ds)
{
    ds.AddFieldDef(QStringLiteral("ITEMNO"), TFieldType::ftString, 20);
    ds.AddFieldDef(QStringLiteral("AMOUNT"), TFieldType::ftFloat);
    ds.CreateDataSet();
    const QList<QPair<QString, double>> rows{{"I2", 1234.5}, {"I1", -3}, {"I3", 0.125}};
    for (const auto &row : rows) {
        ds.Append();
        ds.FieldByName(QStringLiteral("ITEMNO"))->setValue(row.first);
        ds.FieldByName(QStringLiteral("AMOUNT"))->setValue(row.second);
        ds.Post();
    }
}

} // namespace

class tst_kwdbgrid : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, so a case that changes the global date format (formats, for
    // one) does not carry it into the next case.
    void init() { rvglobal1().setRptDateFormat(QStringLiteral("yyyy/mm/dd")); }
    void descendingStatement_data();
    void descendingStatement();
    void serverRowsSortByStatementDirection_data();
    void serverRowsSortByStatementDirection();
    void memoryTableTogglesOrder();
    void titleClickSortsAndColoursTitle();
    void formats_data();
    void formats();
    void setupGridColumns();
    void setupGridColumnsCountMismatch();
    void gridRowMovesDataset();
    void readOnlyColumnsRefuseTyping();
    void columnsFitTheirTexts();
    void yesNoColumnShowsATickBox();
};

// By these rows, only a whole-word DESC, in either case, in the outermost ORDER BY makes the
// statement descending. Words that merely start with desc (description, desc1) do not count, and
// neither does a DESC inside a subquery.
void tst_kwdbgrid::descendingStatement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("descending");
    QTest::newRow("order by desc") << "select * from poh order by bookdate desc" << true;
    QTest::newRow("DESC upper case, first key") << "select * from poh ORDER BY bookdate DESC, vtxno" << true;
    QTest::newRow("column named DESCRIPTION") << "select code, description from item order by code" << false;
    QTest::newRow("order by DESCRIPTION")
        << "select code, description from item order by description" << false;
    QTest::newRow("desc only before the order by")
        << "select * from (select code from t order by code desc) x order by code" << false;
    QTest::newRow("no order by") << "select code, desc1 from item" << false;
}

void tst_kwdbgrid::descendingStatement()
{
    QFETCH(QString, sql);
    QFETCH(bool, descending);
    QCOMPARE(sql_orders_descending(sql), descending);
}

// Expected codes are traced from ServerRows: B 2026-01-02, A 2025-12-31, C 2026-03-01 and D
// 2024-06-30. Descending by date gives C, B, A, D; ascending gives D, A, B, C.
void tst_kwdbgrid::serverRowsSortByStatementDirection_data()
{
    QTest::addColumn<QString>("orderBy");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("date column of a desc list") << "order by docdate desc"
                                                << "DOCDATE" << QStringList{"C", "B", "A", "D"};
    // The statement lists DESCRIPTION, which must not make the sort descending.
    QTest::newRow("ascending list") << "order by code"
                                    << "DOCDATE" << QStringList{"D", "A", "B", "C"};
    // QTY ascending puts the null C first, then -50 (A), -5 (D) and 2 (B). A text comparison would
    // not give this order, so the values are compared as numbers.
    QTest::newRow("amounts by value, negatives included") << "order by code"
                                                          << "QTY" << QStringList{"C", "A", "D", "B"};
    QTest::newRow("texts") << "order by code"
                           << "DESCRIPTION" << QStringList{"A", "B", "C", "D"};
}

// The sort direction for a dataset with a server statement comes from its ORDER BY clause, not
// from click counts. GridColumnFieldname records which field the grid last sorted on.
void tst_kwdbgrid::serverRowsSortByStatementDirection()
{
    QFETCH(QString, orderBy);
    QFETCH(QString, field);
    QFETCH(QStringList, codes);
    ServerRows ds;
    // Replaces the constructor's statement before Open, so the direction check sees the clause
    // chosen by the data row.
    ds.setSQL(QStringLiteral("select code, description, qty, docdate from stock ") + orderBy);
    ds.Open();
    TKWDBGrid grid;
    grid.setDataSet(&ds);
    grid.SortByTitle(field);
    QCOMPARE(columnTexts(grid, QStringLiteral("CODE")), codes);
    QCOMPARE(grid.GridColumnFieldname, field);
    // Clicking again keeps the direction: only in-memory tables toggle.
    grid.SortByTitle(field);
    QCOMPARE(columnTexts(grid, QStringLiteral("CODE")), codes);
}

// An in-memory table starts ascending, and each further SortByTitle on the same field flips the
// direction. Four calls give up, down, up, down.
void tst_kwdbgrid::memoryTableTogglesOrder()
{
    TdbOClientDataset ds;
    fillMemoryTable(ds);
    TKWDBGrid grid;
    grid.setDataSet(&ds);
    const QString item = QStringLiteral("ITEMNO");
    grid.SortByTitle(item);
    QCOMPARE(columnTexts(grid, item), QStringList({"I1", "I2", "I3"}));
    grid.SortByTitle(item);
    QCOMPARE(columnTexts(grid, item), QStringList({"I3", "I2", "I1"}));
    grid.SortByTitle(item);
    QCOMPARE(columnTexts(grid, item), QStringList({"I1", "I2", "I3"}));
    grid.SortByTitle(item);
    QCOMPARE(columnTexts(grid, item), QStringList({"I3", "I2", "I1"}));
    // Another title starts ascending again.
    grid.SortByTitle(QStringLiteral("AMOUNT"));
    // AMOUNT ascending: -3 (I1), 0.125 (I3), 1234.5 (I2).
    QCOMPARE(columnTexts(grid, item), QStringList({"I1", "I3", "I2"}));
}

// A real mouse click on the header must emit titleClicked with the column index, sort on that
// column's field and colour its title. The window has to be exposed first so the header has the
// geometry that sectionViewportPosition reads.
void tst_kwdbgrid::titleClickSortsAndColoursTitle()
{
    TdbOClientDataset ds;
    fillMemoryTable(ds);
    TKWDBGrid grid;
    grid.setDataSet(&ds);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy clicked(&grid, &TKWDBGrid::titleClicked);

    const int amount = grid.columnOfField(QStringLiteral("AMOUNT"));
    QHeaderView *header = grid.horizontalHeader();
    // Clicks 5 pixels in from the left edge of the AMOUNT section, at half the header's height, so
    // the press lands inside that section.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(amount) + 5, header->height() / 2));
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first().first().toInt(), amount);
    QCOMPARE(grid.GridColumnFieldname, QStringLiteral("AMOUNT"));
    QCOMPARE(columnTexts(grid, QStringLiteral("ITEMNO")), QStringList({"I1", "I3", "I2"}));

    // Reads the title colour from the model's header data in BackgroundRole, not from the header
    // widget.
    auto titleColour = [&](int column) {
        return grid.model()->headerData(column, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color();
    };
    // The sorted title is yellow while the other titles keep FixedColor, and the header shows a
    // pointing-hand cursor to mark titles as clickable.
    QCOMPARE(titleColour(amount), QColor(Qt::yellow));
    QCOMPARE(titleColour(grid.columnOfField(QStringLiteral("ITEMNO"))), QColor(TKWDBGrid::FixedColor));
    QCOMPARE(header->cursor().shape(), Qt::PointingHandCursor);

    // A sort on no field colours the first title.
    grid.SortByTitle(QString());
    QCOMPARE(titleColour(0), QColor(Qt::yellow));
    QCOMPARE(titleColour(amount), QColor(TKWDBGrid::FixedColor));
}

// The date patterns use mm for the month, as the system format strings do here. An empty
// displayFormat means setDisplayFormat is not called. Expected texts follow the server row order
// B, A, C, D, and the nulls in row C show as empty strings.
void tst_kwdbgrid::formats_data()
{
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("displayFormat");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("dates in the system format")
        << "yyyy/mm/dd"
        << "DOCDATE"
        << "" << QStringList{"2026/01/02", "2025/12/31", "2026/03/01", "2024/06/30"};
    QTest::newRow("dates day first") << "dd/mm/yyyy"
                                     << "DOCDATE"
                                     << ""
                                     << QStringList{"02/01/2026", "31/12/2025", "01/03/2026", "30/06/2024"};
    QTest::newRow("float without format") << "yyyy/mm/dd"
                                          << "QTY"
                                          << "" << QStringList{"2", "-50", "", "-5"};
    // With ",0.00;-,0.00" every amount gets two decimals: 2 shows as 2.00 and -50 as -50.00. No
    // value reaches 1000, so no group separator appears.
    QTest::newRow("float with currency format")
        << "yyyy/mm/dd"
        << "QTY"
        << ",0.00;-,0.00" << QStringList{"2.00", "-50.00", "", "-5.00"};
    QTest::newRow("integers") << "yyyy/mm/dd"
                              << "LINES"
                              << "" << QStringList{"3", "12", "", "-1"};
}

// Sets the global date format before the dataset opens, so the date column is formatted with the
// row's pattern.
void tst_kwdbgrid::formats()
{
    QFETCH(QString, dateFormat);
    QFETCH(QString, field);
    QFETCH(QString, displayFormat);
    QFETCH(QStringList, texts);
    rvglobal1().setRptDateFormat(dateFormat);
    ServerRows ds;
    ds.Open();
    TKWDBGrid grid;
    grid.setDataSet(&ds);
    if (!displayFormat.isEmpty())
        grid.setDisplayFormat(field, displayFormat);
    QCOMPARE(columnTexts(grid, field), texts);
}

// setup_grid_columns pairs titles with field specs by position. NAME:width sets a width, a
// NODISPLAY title hides its column, and the third argument highlights that field's title. Only the
// three listed fields stay as columns, down from the dataset's five.
void tst_kwdbgrid::setupGridColumns()
{
    ServerRows ds;
    ds.Open();
    TKWDBGrid grid;
    grid.setDataSet(&ds);
    setup_grid_columns(&grid, QStringLiteral("Code,NODISPLAY,数量"),
                       QStringLiteral("CODE:80,DESCRIPTION,QTY:x"), QStringLiteral("QTY"));
    QCOMPARE(grid.model()->columnCount(), 3);
    QCOMPARE(grid.columnTitle(0), QStringLiteral("Code"));
    QCOMPARE(grid.columnWidth(0), 80);
    QVERIFY(!grid.isColumnHidden(0));
    QVERIFY(grid.isColumnHidden(1));
    QCOMPARE(grid.columnTitle(2), QStringLiteral("数量"));
    QVERIFY(grid.isTitleHighlighted(2));
    QVERIFY(!grid.isTitleHighlighted(0));

    // The columns hold when the dataset is opened again.
    ds.Close();
    ds.Open();
    QCOMPARE(grid.columnWidth(0), 80);
    QVERIFY(grid.isColumnHidden(1));

    // "*" leaves the grid as it is.
    setup_grid_columns(&grid, QStringLiteral("*"), QString(), QString());
    QCOMPARE(grid.model()->columnCount(), 3);
}

// A mismatch between three titles and two fields throws AppError with the counts in its message.
// It also drops the one-column setup from the earlier call: afterwards the grid has no column list
// and shows every dataset field again.
void tst_kwdbgrid::setupGridColumnsCountMismatch()
{
    ServerRows ds;
    ds.Open();
    TKWDBGrid grid;
    grid.setDataSet(&ds);
    setup_grid_columns(&grid, QStringLiteral("Code"), QStringLiteral("CODE"), QString());
    QCOMPARE(grid.model()->columnCount(), 1);
    try {
        setup_grid_columns(&grid, QStringLiteral("A,B,C"), QStringLiteral("CODE,QTY"), QString());
        QFAIL("a count mismatch was accepted");
    } catch (const AppError &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("No. of string parameter not matched: CODE,QTY (2) <>A,B,C (3)"));
    }
    QVERIFY(grid.columns().isEmpty());
    QCOMPARE(grid.model()->columnCount(), ds.FieldCount());
}

// Model rows count from 0 and RecNo counts from 1, so grid row 2 is record 3. The link works both
// ways: moving the dataset with First moves the grid's current row too.
void tst_kwdbgrid::gridRowMovesDataset()
{
    ServerRows ds;
    ds.Open();
    TKWDBGrid grid;
    grid.setDataSet(&ds);
    grid.setCurrentIndex(grid.model()->index(2, 0));
    QCOMPARE(ds.RecNo(), 3);
    ds.First();
    QCOMPARE(grid.currentIndex().row(), 0);
    // The current row stays on its record through a sort.
    ds.setRecNo(2); // "A"
    grid.SortByTitle(QStringLiteral("CODE"));
    QCOMPARE(ds.FieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("A"));
    QCOMPARE(grid.currentIndex().row(), ds.RecNo() - 1);
}

// Read-only can come from two places, setColumnReadOnly and a column's ReadOnly flag. Either one
// makes the model refuse setData, leave the field as it was, drop ItemIsEditable and give the cell
// a background. The lowercase "itemcname" in setColumnReadOnly still matches ITEMCNAME.
void tst_kwdbgrid::readOnlyColumnsRefuseTyping()
{
    TdbOClientDataset ds;
    ds.AddFieldDef(QStringLiteral("ITEMNO"), TFieldType::ftString, 20);
    ds.AddFieldDef(QStringLiteral("ITEMCNAME"), TFieldType::ftString, 40);
    ds.AddFieldDef(QStringLiteral("QTY"), TFieldType::ftFloat);
    ds.AddFieldDef(QStringLiteral("GUIGE"), TFieldType::ftString, 40);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName(QStringLiteral("ITEMNO"))->setValue(QStringLiteral("I1"));
    ds.FieldByName(QStringLiteral("ITEMCNAME"))->setValue(QStringLiteral("bolt"));
    ds.FieldByName(QStringLiteral("QTY"))->setValue(1.0);
    ds.FieldByName(QStringLiteral("GUIGE"))->setValue(QStringLiteral("M8"));
    ds.Post();

    TKWDBGrid grid;
    grid.setDataSet(&ds);
    // a grid takes no typing until its screen lets it
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    grid.setEditTriggers(QAbstractItemView::AllEditTriggers);
    // read-only by the screen's call (kept when the columns are set later) and by the column's setting
    grid.setColumnReadOnly(QStringLiteral("itemcname"));
    TKWGridColumn guige;
    guige.FieldName = QStringLiteral("GUIGE");
    guige.ReadOnly = true;
    grid.setColumns(
        {{QStringLiteral("ITEMNO")}, {QStringLiteral("ITEMCNAME")}, {QStringLiteral("QTY")}, guige});

    // Each case pairs a field with a typed value and whether the model should accept it; only QTY
    // is editable.
    const struct
    {
        const char *field;
        QVariant typed;
        bool editable;
    } cases[] = {
        {"ITEMCNAME", QStringLiteral("2"), false}, {"GUIGE", QStringLiteral("4"), false}, {"QTY", 2.0, true}};
    for (const auto &c : cases) {
        const QString field = QLatin1String(c.field);
        const QModelIndex cell = grid.model()->index(0, grid.columnOfField(field));
        QCOMPARE(bool(grid.model()->flags(cell) & Qt::ItemIsEditable), c.editable);
        const QVariant before = ds.FieldByName(field)->value();
        QCOMPARE(grid.model()->setData(cell, c.typed, Qt::EditRole), c.editable);
        // An accepted setData leaves the dataset in edit state, so it is posted here before the
        // stored value is compared.
        if (ds.State() != TDataSetState::dsBrowse)
            ds.Post();
        QCOMPARE(ds.FieldByName(field)->value(), c.editable ? c.typed : before);
        // the cells that refuse typing look it while the others take it
        QCOMPARE(cell.data(Qt::BackgroundRole).isValid(), !c.editable);
    }
    // no editor opens on a read-only cell; on the code beside it one does
    grid.show();
    grid.edit(grid.model()->index(0, grid.columnOfField(QStringLiteral("ITEMCNAME"))));
    QVERIFY(!grid.viewport()->findChild<QLineEdit *>());
    grid.edit(grid.model()->index(0, grid.columnOfField(QStringLiteral("ITEMNO"))));
    QVERIFY(grid.viewport()->findChild<QLineEdit *>());
}

// A boolean field shows no text. Instead it reports Checked or Unchecked in CheckStateRole. It
// lacks ItemIsUserCheckable, so the view does not toggle the box on a click.
void tst_kwdbgrid::yesNoColumnShowsATickBox()
{
    TdbOClientDataset ds;
    ds.AddFieldDef(QStringLiteral("CODE"), TFieldType::ftString, 10);
    ds.AddFieldDef(QStringLiteral("PICKED"), TFieldType::ftBoolean);
    ds.CreateDataSet();
    for (const bool picked : {true, false}) {
        ds.Append();
        ds.FieldByName(QStringLiteral("CODE"))->setValue(picked ? QStringLiteral("A") : QStringLiteral("B"));
        ds.FieldByName(QStringLiteral("PICKED"))->setValue(picked);
        ds.Post();
    }
    TKWDBGrid grid;
    grid.setDataSet(&ds);
    const QAbstractItemModel *m = grid.model();
    QCOMPARE(m->index(0, 1).data(Qt::DisplayRole).toString(), QString());
    QCOMPARE(m->index(0, 1).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QCOMPARE(m->index(1, 1).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    // the screen decides what a click on the box does: the grid does not flip it itself
    QVERIFY(!(m->flags(m->index(0, 1)) & Qt::ItemIsUserCheckable));
    // other columns keep their text and show no box
    QCOMPARE(m->index(1, 0).data(Qt::DisplayRole).toString(), QStringLiteral("B"));
    QVERIFY(!m->index(1, 0).data(Qt::CheckStateRole).isValid());
}

// QTEST_MAIN builds main() to run every private slot. The moc include is needed because the
// Q_OBJECT classes are declared in this .cpp file.
QTEST_MAIN(tst_kwdbgrid)
#include "tst_kwdbgrid.moc"

void tst_kwdbgrid::columnsFitTheirTexts()
{
    // setup_grid_columns is given widths too narrow for the data and titles, and the grid must
    // widen those columns to fit. PRICE keeps its width of 1 as a column kept out of sight. Column
    // growth is also capped at averageCharWidth times MaxFitChars.
    const QString number = QStringLiteral("PO2026120001");
    const QString sizeText = QStringLiteral("六角螺栓 M8x40 GB/T5782 镀锌");
    TdbOClientDataset ds;
    ds.AddFieldDef(QStringLiteral("VTXNO"), TFieldType::ftString, 15);
    ds.AddFieldDef(QStringLiteral("GUIGE"), TFieldType::ftString, 60);
    ds.AddFieldDef(QStringLiteral("PRICE"), TFieldType::ftFloat);
    ds.AddFieldDef(QStringLiteral("QTY"), TFieldType::ftFloat);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName(QStringLiteral("VTXNO"))->setValue(number);
    ds.FieldByName(QStringLiteral("GUIGE"))->setValue(sizeText);
    ds.FieldByName(QStringLiteral("PRICE"))->setValue(123456.75);
    ds.FieldByName(QStringLiteral("QTY"))->setValue(1.0);
    ds.Post();

    TKWDBGrid grid;
    grid.setDataSet(&ds);
    const QString longTitle = QStringLiteral("本月累计已经送达的数量");
    // widths a list's parameters might give: too narrow for the texts, and one column kept out of sight
    setup_grid_columns(&grid, QStringLiteral("单号,规格,进货单价,") + longTitle,
                       QStringLiteral("VTXNO:40,GUIGE:50,PRICE:1,QTY:30"), QString());
    const QFontMetrics metrics(grid.font());
    // a value shows whole when the cell as drawn (a grid line narrower than its column) holds the text
    // with the margins around it
    const auto fits = [&](const QString &field, const QString &text) {
        const int column = grid.columnOfField(field);
        for (int r = 0; r < grid.model()->rowCount(); ++r) {
            const QModelIndex cell = grid.model()->index(r, column);
            if (cell.data().toString() == text)
                return grid.visualRect(cell).width() >= grid.sizeHintForIndex(cell).width();
        }
        return grid.columnWidth(column) > metrics.horizontalAdvance(text);
    };
    QVERIFY2(fits(QStringLiteral("VTXNO"), number), "a 12-character number is cut");
    QVERIFY2(fits(QStringLiteral("GUIGE"), sizeText), "the size text is cut");
    QVERIFY2(fits(QStringLiteral("QTY"), longTitle), "the title is cut");
    QCOMPARE(grid.columnWidth(grid.columnOfField(QStringLiteral("PRICE"))), 1);

    // a line added later widens its column too; a text beyond reason stops at the widest column
    const QString longer = QStringLiteral("PO2026120001-0001-A");
    ds.Append();
    ds.FieldByName(QStringLiteral("VTXNO"))->setValue(longer);
    // 300 W characters are far wider than any sensible column, so GUIGE must stop exactly at the
    // cap computed below rather than grow without limit.
    ds.FieldByName(QStringLiteral("GUIGE"))->setValue(QString(300, QLatin1Char('W')));
    ds.Post();
    QVERIFY2(fits(QStringLiteral("VTXNO"), longer), "an added line's number is cut");
    // The cap is the font's average character width times MaxFitChars, the same measure the grid
    // is expected to use.
    const int widest = metrics.averageCharWidth() * TKWDBGrid::MaxFitChars;
    QCOMPARE(grid.columnWidth(grid.columnOfField(QStringLiteral("GUIGE"))), widest);

    // reopened with narrow widths again, the columns fit once more
    setup_grid_columns(&grid, QStringLiteral("单号,规格"), QStringLiteral("VTXNO:40,GUIGE:50"), QString());
    QVERIFY(fits(QStringLiteral("VTXNO"), longer));
}
