/*
 * Drives the Tfrm_zSelItem picker base against a server started in-process and reached over a
 * client connection. The test subclass implements ProcessSelItem with the base's TakeOverSteps:
 * Taken skips rows already in the document, Check refuses a row, and Add writes one line into the
 * shared m_lines dataset and advances LineSeq and ImportedAmount. The server, data module and
 * m_lines are created once in initTestCase, while init empties m_lines and the message-box
 * answerer before each test. newPicker sets every property LoadSelItem reads before calling it,
 * and the tests then tick rows by click, button or key before taking them over through btn_ok or
 * exec.
 */
#include "framework/zselitem.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/server/dm_server.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/form_registry.h"
#include "framework/kwdbgrid.h"
#include "support/test_login.h"
#include "support/testdb.h"

#include <QLabel>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Given to both the server and the client connection, so the two sides share the same key.
const QByteArray kKey = "zselitem-test-key";

// Cancelled rows (STATUS X) are excluded by the statement itself, before any vendor condition is
// added.
const QString kSql =
    QStringLiteral("select VTXNO, ITEMNO, QTY, PRICE, BOOKDATE from TST_SELROWS where STATUS<>'X'");
const QString kTitles = QStringLiteral("单号,物品,数量,单价,日期");
// A name followed by :n sets that column's width in pixels. QTY and PRICE give none.
const QString kFields = QStringLiteral("VTXNO:80,ITEMNO:70,QTY,PRICE,BOOKDATE:80");

// A picker as the order pickers use the base: rows go into the document's lines, an order line once
// per document, a row without a quantity refused.
class Tfrm_zseltest : public Tfrm_zSelItem
{
    Q_OBJECT
public:
    // The lines dataset is only borrowed: the test owns m_lines and deletes it in cleanupTestCase.
    explicit Tfrm_zseltest(TdbOClientDataset *lines, QWidget *parent = nullptr)
        : Tfrm_zSelItem(parent)
        , m_lines(lines)
    {}

    int failAddAt = 0; // the Add step raises on this added row (1-based); 0 never

    void ProcessSelItem() override
    {
        // An empty selection raises before any step runs. The picker stays open and SelResult
        // stays CANCEL.
        if (SelTable->IsEmpty())
            raise_error(QStringLiteral("错误:没有可导入的订单数据 !"));
        // Counts Add calls for failAddAt. It lives only for this call, which is enough because
        // TakeOverTickedRows runs inside it.
        int adding = 0;
        TakeOverSteps steps;
        // A row whose VTXNO and ITEMNO pair is already in the lines counts as taken and is
        // skipped. This is why a second picker adds nothing.
        steps.Taken = [this] {
            return m_lines->Locate(
                QStringLiteral("VTXNO;ITEMNO"),
                {SelTable->FieldByName("VTXNO")->value(), SelTable->FieldByName("ITEMNO")->value()});
        };
        steps.Check = [this] {
            // The threshold turns a zero quantity, such as PO002's, into a refusal.
            if (SelTable->FieldByName("QTY")->asFloat() < 0.0000999)
                raise_error(QStringLiteral("错误:进货数量必须大于 0 !"));
        };
        // Writes one line under the caller's KeyNo, numbering it from LineSeq. Its amount is QTY ×
        // PRICE: PO001 gives 10 × 1.5 = 15, PO003 gives 5 × 2 = 10, so ImportedAmount reaches 25.
        steps.Add = [this, &adding] {
            if (++adding == failAddAt)
                raise_error(QStringLiteral("lost the server"));
            m_lines->Append();
            m_lines->FieldByName("KEYNO")->setValue(KeyNo);
            m_lines->FieldByName("ISEQ")->setValue(++LineSeq);
            m_lines->FieldByName("VTXNO")->setValue(SelTable->FieldByName("VTXNO")->value());
            m_lines->FieldByName("ITEMNO")->setValue(SelTable->FieldByName("ITEMNO")->value());
            const double amount =
                SelTable->FieldByName("QTY")->asFloat() * SelTable->FieldByName("PRICE")->asFloat();
            m_lines->FieldByName("AMOUNT")->setValue(amount);
            m_lines->Post();
            ImportedAmount += amount;
        };
        // The tests expect every ticked row to be checked before any is added, because a refusal
        // in the middle adds nothing.
        TakeOverTickedRows(steps);
    }

private:
    TdbOClientDataset *m_lines;
};

QStringList column_values(const TdbOClientDataset *ds, const QString &field)
{
    QStringList values;
    // The field's index is looked up once. RowCount is then read through FieldValue without moving
    // the current record.
    const int index = ds->FieldByName(field)->Index();
    for (int r = 0; r < ds->RowCount(); ++r)
        values << ds->FieldValue(r, index).toString();
    return values;
}

} // namespace

class tst_zselitem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void load_showsRowsSortedWithTickColumnSecond();
    void load_columnsAndErrors_data();
    void load_columnsAndErrors();
    void load_twiceAppendsTheConditionTwice();
    void condition_narrowsRowsAndQuotesStayValues_data();
    void condition_narrowsRowsAndQuotesStayValues();
    void ticks_clickAllNone();
    void takeOver_tickedRowsInOrderOnceEach();
    void takeOver_refusalInTheMiddleTakesNothing();
    void takeOver_failureWhileAddingKeepsTheCountersOfWhatWentOver();
    void modalRun_okAndCancel();
    void keys_data();
    void keys();
    void keys_openInTheGridOnTheFirstRow_data();
    void keys_openInTheGridOnTheFirstRow();

private:
    std::unique_ptr<Tfrm_zseltest> newPicker(const QString &condition = QString());
    void tickRows(Tfrm_zSelItem *picker, const QStringList &vtxnos);

    TestDatabase m_db;
    MessageBoxAnswerer *m_boxes = nullptr;
    Tfrm_server *m_server = nullptr;
    Tdm_master1 *m_dm = nullptr;
    TdbOClientDataset *m_lines = nullptr;
};

void tst_zselitem::initTestCase()
{
    // No server is started against a database that failed to open.
    QVERIFY(m_db.isValid());
    m_boxes = new MessageBoxAnswerer(mrYes);
    m_server = new Tfrm_server;
    m_server->DatabaseFile = m_db.path();
    // Port 0 lets the server choose a free port, which the client then reads back from
    // ListeningPort.
    m_server->PortText = QStringLiteral("0");
    m_server->ConnectionKey = kKey;
    m_server->DataModuleCreate();
    QVERIFY(m_server->ListeningPort() != 0);
    m_dm = new Tdm_master1;
    m_dm->client_connection->Server = QStringLiteral("127.0.0.1");
    m_dm->client_connection->Port = QString::number(m_server->ListeningPort());
    m_dm->client_connection->ConnectionKey = kKey;
    QVERIFY(log_in_test_client(*m_dm->client_connection, m_db));

    // The table and rows are created over a direct connection, bypassing the client, so each test
    // reads them only through the picker's SQL.
    QSqlDatabase direct = m_db.connection();
    TESTDB_EXEC(direct,
                "create table TST_SELROWS (VTXNO varchar(20), ITEMNO varchar(20), QTY double precision, "
                "PRICE double precision, BOOKDATE date, VENDORID varchar(20), STATUS char(1))");
    TESTDB_EXEC(direct, "grant select, insert, update, delete on TST_SELROWS to WOLAN");
    // With sort BOOKDATE;VTXNO and vendor V1, PO001 and PO002 (both 03-01) come before PO003
    // (03-02). PO004 uses the quoted vendor O'B, written doubled inside the SQL literal.
    const char *rows[] = {
        "('PO003', 'B01', 5, 2, '2026-03-02', 'V1', 'O')",
        "('PO001', 'A01', 10, 1.5, '2026-03-01', 'V1', 'O')",
        "('PO002', 'A02', 0, 3, '2026-03-01', 'V1', 'O')", // nothing left to take: refused
        "('PO004', 'C01', 4, 1, '2026-03-03', 'O''B', 'O')",
        "('PO005', 'C02', 6, 1, '2026-03-03', 'V2', 'O')",
        "('PO006', 'D01', 7, 1, '2026-03-04', 'V1', 'X')", // cancelled: never offered
    };
    for (const char *row : rows)
        TESTDB_EXEC(direct, QStringLiteral("insert into TST_SELROWS values %1").arg(QLatin1String(row)));

    // The fields match those that the Add step writes. The dataset itself is created afresh in
    // init.
    m_lines = new TdbOClientDataset;
    m_lines->AddFieldDef("KEYNO", TFieldType::ftString, 20);
    m_lines->AddFieldDef("ISEQ", TFieldType::ftInteger);
    m_lines->AddFieldDef("VTXNO", TFieldType::ftString, 20);
    m_lines->AddFieldDef("ITEMNO", TFieldType::ftString, 20);
    m_lines->AddFieldDef("AMOUNT", TFieldType::ftFloat);
}

void tst_zselitem::init()
{
    m_boxes->clear();
    // Closed and recreated, so every test starts with an empty document.
    m_lines->Close();
    m_lines->CreateDataSet();
}

void tst_zselitem::cleanupTestCase()
{
    // Deleted in the reverse order of creation: the lines dataset and client first, the server
    // after them.
    delete m_lines;
    delete m_dm;
    delete m_server;
    delete m_boxes;
}

std::unique_ptr<Tfrm_zseltest> tst_zselitem::newPicker(const QString &condition)
{
    std::unique_ptr<Tfrm_zseltest> picker(make_form<Tfrm_zseltest>(m_lines));
    // LineSeq 3 stands for lines already in the document, so new lines are numbered 4, 5 and so
    // on.
    picker->KeyNo = QStringLiteral("K100");
    picker->LineSeq = 3;
    picker->SelSql = kSql;
    picker->SelCondition =
        condition.isNull() ? QStringLiteral("and VENDORID=") + quoted_str("V1") : condition;
    picker->SortFields = QStringLiteral("BOOKDATE;VTXNO");
    picker->GridTitles = kTitles;
    picker->GridFields = kFields;
    picker->HighlightField = QStringLiteral("VTXNO");
    picker->LoadSelItem();
    return picker;
}

void tst_zselitem::tickRows(Tfrm_zSelItem *picker, const QStringList &vtxnos)
{
    // The tick column is found by field name because its position depends on how many columns are
    // shown.
    const int tick = picker->grid_SelItem->columnOfField("selflag");
    for (const QString &vtxno : vtxnos) {
        QVERIFY(picker->SelTable->Locate("VTXNO", vtxno));
        // Acts like a click on the tick column of the current row, which was set by the Locate
        // above.
        picker->grid_SelItemCellClick(tick);
        QVERIFY(picker->IsTicked());
    }
}

void tst_zselitem::load_showsRowsSortedWithTickColumnSecond()
{
    auto picker = newPicker();
    TKWDBGrid *grid = picker->grid_SelItem;
    // Sorted on date, then number; the cancelled row and the other vendors' rows are not offered.
    QCOMPARE(column_values(picker->SelTable, "VTXNO"), QStringList({"PO001", "PO002", "PO003"}));
    QCOMPARE(picker->TickedCount(), 0);
    QCOMPARE(picker->SelTable->RecNo(), 1);
    // Five fields plus the tick column, which is inserted second, after VTXNO.
    QCOMPARE(grid->model()->columnCount(), 6);
    QCOMPARE(grid->fieldAt(0)->FieldName(), QStringLiteral("VTXNO"));
    QCOMPARE(grid->fieldAt(1)->FieldName(), QStringLiteral("selflag"));
    QCOMPARE(grid->fieldAt(1)->DataType(), TFieldType::ftBoolean);
    QCOMPARE(grid->columnTitle(1), QStringLiteral("选中"));
    QCOMPARE(grid->columnTitle(2), QStringLiteral("物品"));
    // The width comes from VTXNO:80 in GridFields.
    QCOMPARE(grid->horizontalHeader()->sectionSize(0), 80);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(picker->statusText(Tfrm_zform::PanelMsg), QStringLiteral("记录数=3"));
    // Before any take-over the picker answers CANCEL, and it leaves the caller's counters and key
    // unchanged.
    QCOMPARE(picker->SelResult, QStringLiteral("CANCEL"));
    QCOMPARE(picker->LineSeq, 3);
    QCOMPARE(picker->KeyNo, QStringLiteral("K100"));
}

void tst_zselitem::load_columnsAndErrors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("titles");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("error");
    QTest::newRow("one column: no tick column") << kSql << "单号"
                                                << "VTXNO" << QStringList{"VTXNO"} << "";
    QTest::newRow("two columns") << kSql << "单号,物品"
                                 << "VTXNO,ITEMNO" << QStringList{"VTXNO", "selflag", "ITEMNO"} << "";
    QTest::newRow("blank statement") << "   " << kTitles << kFields << QStringList()
                                     << "错误:没有可执行的SQL语句 !";
}

void tst_zselitem::load_columnsAndErrors()
{
    QFETCH(QString, sql);
    QFETCH(QString, titles);
    QFETCH(QString, fields);
    QFETCH(QStringList, shown);
    QFETCH(QString, error);
    std::unique_ptr<Tfrm_zseltest> picker(make_form<Tfrm_zseltest>(m_lines));
    picker->SelSql = sql;
    picker->GridTitles = titles;
    picker->GridFields = fields;
    try {
        picker->LoadSelItem();
        // A row expecting an error that finds none fails here.
        QVERIFY2(error.isEmpty(), "the load went through");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), error);
        // An error ends the row, because the grid was never filled.
        return;
    }
    QStringList names;
    for (int c = 0; c < picker->grid_SelItem->model()->columnCount(); ++c)
        names << picker->grid_SelItem->fieldAt(c)->FieldName();
    QCOMPARE(names, shown);
    QCOMPARE(picker->SelTable->RecordCount(), 5);
}

void tst_zselitem::load_twiceAppendsTheConditionTwice()
{
    auto picker = newPicker();
    const QString condition = QStringLiteral("and VENDORID='V1'");
    // Loading appends the condition to SelSql after a space, and quoted_str wraps V1 in single
    // quotes.
    QCOMPARE(picker->SelSql, kSql + " " + condition);
    picker->LoadSelItem();
    // A second load appends it again. The repeated condition narrows nothing further, so 3 rows
    // remain.
    QCOMPARE(picker->SelSql, kSql + " " + condition + " " + condition);
    QCOMPARE(picker->SelTable->RecordCount(), 3);
}

void tst_zselitem::condition_narrowsRowsAndQuotesStayValues_data()
{
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("V2") << "V2" << QStringList{"PO005"};
    QTest::newRow("a quote in the code finds its row") << "O'B" << QStringList{"PO004"};
    // The whole text becomes a single quoted value, so it matches no vendor instead of widening
    // the where clause.
    QTest::newRow("a quote cannot widen the statement") << "V1' or '1'='1" << QStringList();
    QTest::newRow("unknown") << "NOBODY" << QStringList();
}

void tst_zselitem::condition_narrowsRowsAndQuotesStayValues()
{
    QFETCH(QString, vendor);
    QFETCH(QStringList, rows);
    // The leading and trailing spaces around the condition must not change which rows load.
    auto picker = newPicker(QStringLiteral(" and VENDORID=") + quoted_str(vendor) + "  ");
    QCOMPARE(column_values(picker->SelTable, "VTXNO"), rows);
    QCOMPARE(picker->statusText(Tfrm_zform::PanelMsg), QStringLiteral("记录数=%1").arg(rows.size()));
    QCOMPARE(picker->grid_SelItem->model()->rowCount(), rows.size());
}

void tst_zselitem::ticks_clickAllNone()
{
    auto picker = newPicker();
    picker->show();
    QVERIFY(QTest::qWaitForWindowExposed(picker.get()));
    TKWDBGrid *grid = picker->grid_SelItem;
    // Clicks the centre of the cell's on-screen rectangle, as a mouse would, rather than calling
    // the handler directly.
    const auto clickCell = [grid](int row, int column) {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };

    // A click in the tick column flips the row's tick; a click elsewhere only moves.
    clickCell(1, 1);
    // RecNo is 1-based, so grid row 1 is record 2.
    QCOMPARE(picker->SelTable->RecNo(), 2);
    QVERIFY(picker->IsTicked());
    clickCell(2, 3);
    QCOMPARE(picker->SelTable->RecNo(), 3);
    QVERIFY(!picker->IsTicked());
    QCOMPARE(picker->TickedCount(), 1);
    clickCell(1, 1);
    QCOMPARE(picker->TickedCount(), 0);

    // All, then one off: exactly that one stays unticked. The current row is kept.
    grid->SortByTitle("QTY");
    QVERIFY(picker->SelTable->Locate("VTXNO", "PO003"));
    picker->btn_selAll->click();
    QCOMPARE(picker->TickedCount(), 3);
    QCOMPARE(picker->SelTable->FieldByName("VTXNO")->asString(), QStringLiteral("PO003"));
    // Both must be true again after selAll, whatever selAll changes while it runs.
    QVERIFY(picker->lblInfo->isHidden());
    QVERIFY(grid->updatesEnabled());
    // Ticking all puts the rows back in their own order.
    QCOMPARE(column_values(picker->SelTable, "VTXNO"), QStringList({"PO001", "PO002", "PO003"}));
    // Grid row 0 is PO001 once the order is restored, so this click unticks it.
    clickCell(0, 1);
    QCOMPARE(picker->TickedCount(), 2);
    QVERIFY(picker->SelTable->Locate("VTXNO", "PO001"));
    QVERIFY(!picker->IsTicked());
    picker->btn_UnselAll->click();
    QCOMPARE(picker->TickedCount(), 0);
    QCOMPARE(picker->SelTable->FieldByName("VTXNO")->asString(), QStringLiteral("PO001"));
}

void tst_zselitem::takeOver_tickedRowsInOrderOnceEach()
{
    auto picker = newPicker();
    picker->show();
    // Ticked in reverse order on purpose: the lines come out in the picker's order regardless.
    tickRows(picker.get(), {"PO003", "PO001"});
    picker->btn_ok->click();
    // The last box reports the number of lines added. The ok button then accepts and hides the
    // picker.
    QCOMPARE(m_boxes->last_text(), QStringLiteral("新增记录 = 2"));
    QCOMPARE(picker->SelResult, QStringLiteral("OK"));
    QCOMPARE(picker->result(), int(QDialog::Accepted));
    QVERIFY(!picker->isVisible());
    // In the picker's order, numbered on from the caller's counter, carrying the caller's key.
    QCOMPARE(column_values(m_lines, "VTXNO"), QStringList({"PO001", "PO003"}));
    QCOMPARE(column_values(m_lines, "ISEQ"), QStringList({"4", "5"}));
    QCOMPARE(column_values(m_lines, "KEYNO"), QStringList({"K100", "K100"}));
    QCOMPARE(picker->LineSeq, 5);
    // 10 × 1.5 + 5 × 2 = 25.
    QCOMPARE(picker->ImportedAmount, 25.0);

    // The same rows again into the same document: nothing is added, the counters stand.
    auto again = newPicker();
    again->show();
    tickRows(again.get(), {"PO001", "PO003"});
    m_boxes->clear();
    again->btn_ok->click();
    QCOMPARE(m_boxes->last_text(), QStringLiteral("新增记录 = 0"));
    QCOMPARE(m_lines->RecordCount(), 2);
    QCOMPARE(again->LineSeq, 3);
    QCOMPARE(again->ImportedAmount, 0.0);

    // No row to offer is refused and the picker stays open.
    auto empty = newPicker(QStringLiteral("and VENDORID='NOBODY'"));
    empty->show();
    m_boxes->clear();
    empty->btn_ok->click();
    QCOMPARE(m_boxes->last_text(), QStringLiteral("错误:没有可导入的订单数据 !"));
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->SelResult, QStringLiteral("CANCEL"));
}

void tst_zselitem::takeOver_refusalInTheMiddleTakesNothing()
{
    auto picker = newPicker();
    picker->show();
    // PO002 sits between the other two and has nothing left to take.
    picker->btn_selAll->click();
    picker->btn_ok->click();
    // The count box for zero lines comes first, then the refusal. The picker stays open, with no
    // line and no counter changed.
    QCOMPARE(m_boxes->shown().size(), 2);
    QCOMPARE(m_boxes->shown().at(0).text, QStringLiteral("新增记录 = 0"));
    QCOMPARE(m_boxes->shown().at(1).text, QStringLiteral("错误:进货数量必须大于 0 !"));
    QCOMPARE(m_lines->RecordCount(), 0);
    QCOMPARE(picker->LineSeq, 3);
    QCOMPARE(picker->ImportedAmount, 0.0);
    QVERIFY(picker->isVisible());
    QVERIFY(picker->lblInfo->isHidden());

    // Untick the refused row: the rest goes over.
    QVERIFY(picker->SelTable->Locate("VTXNO", "PO002"));
    // Clicking the tick column of PO002, the current record, unticks it.
    picker->grid_SelItemCellClick(picker->grid_SelItem->columnOfField("selflag"));
    m_boxes->clear();
    picker->btn_ok->click();
    QCOMPARE(m_boxes->last_text(), QStringLiteral("新增记录 = 2"));
    QCOMPARE(column_values(m_lines, "ISEQ"), QStringList({"4", "5"}));
    QCOMPARE(picker->SelResult, QStringLiteral("OK"));

    // Left with Cancel after a refusal, the picker answers "CANCEL".
    auto refused = newPicker();
    refused->show();
    refused->btn_selAll->click();
    refused->btn_ok->click();
    // Leaving after a refusal answers CANCEL and closes SelTable.
    refused->btn_exit->click();
    QCOMPARE(refused->SelResult, QStringLiteral("CANCEL"));
    QVERIFY(!refused->isVisible());
    QVERIFY(!refused->SelTable->Active());
}

void tst_zselitem::takeOver_failureWhileAddingKeepsTheCountersOfWhatWentOver()
{
    // The condition replaces the vendor one, leaving every non-cancelled row with a quantity:
    // PO003, PO001, PO004 and PO005.
    auto picker = newPicker(QStringLiteral("and QTY>0"));
    // The first row goes over, and the second Add raises before appending anything.
    picker->failAddAt = 2;
    picker->show();
    picker->btn_selAll->click();
    picker->btn_ok->click();
    QCOMPARE(m_boxes->shown().at(0).text, QStringLiteral("新增记录 = 1"));
    QCOMPARE(m_boxes->last_text(), QStringLiteral("lost the server"));
    QCOMPARE(m_lines->RecordCount(), 1);
    // One line was written before the failure, so LineSeq moved from 3 to 4.
    QCOMPARE(picker->LineSeq, 4);
    // The line that went over is in the document: leaving the picker still hands its counters back.
    picker->btn_exit->click();
    // Because a line already went over, exit still answers OK.
    QCOMPARE(picker->SelResult, QStringLiteral("OK"));
    QCOMPARE(picker->TakenRows(), 1);
}

void tst_zselitem::modalRun_okAndCancel()
{
    auto picker = newPicker();
    // A zero timer with the picker as context runs inside exec's event loop, once the dialog is
    // running.
    QTimer::singleShot(0, picker.get(), [&] {
        tickRows(picker.get(), {"PO001"});
        picker->btn_ok->click();
    });
    QCOMPARE(picker->exec(), int(QDialog::Accepted));
    QCOMPARE(picker->SelResult, QStringLiteral("OK"));
    QCOMPARE(picker->LineSeq, 4);

    auto cancelled = newPicker();
    QTimer::singleShot(0, cancelled.get(), [&] {
        cancelled->btn_selAll->click();
        cancelled->btn_exit->click();
    });
    QCOMPARE(cancelled->exec(), int(QDialog::Rejected));
    QCOMPARE(cancelled->SelResult, QStringLiteral("CANCEL"));
    QCOMPARE(cancelled->LineSeq, 3);
}

void tst_zselitem::keys_data()
{
    // A non-empty value also switches the picker to vendor V2, whose only row is PO005.
    QTest::addColumn<QString>("before"); // what the clerk did first: "" or "全选"
    QTest::addColumn<QString>("keys");   // keys pressed where the focus is, in order
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("selResult");
    // LineSeq expected after the run. It only reaches 4 when one row goes over.
    QTest::addColumn<int>("lineSeq"); // 3 before
    QTest::newRow("Space ticks the row, Enter takes it")
        << ""
        << "Space,Enter" << int(QDialog::Accepted) << "OK" << 4;
    QTest::newRow("Space twice unticks: Enter takes nothing")
        << ""
        << "Space,Space,Enter" << int(QDialog::Accepted) << "OK" << 3;
    QTest::newRow("Esc cancels") << ""
                                 << "Space,Esc" << int(QDialog::Rejected) << "CANCEL" << 3;
    // The second vendor's only row.
    QTest::newRow("全选, then Enter takes every row") << "全选"
                                                      << "Enter" << int(QDialog::Accepted) << "OK" << 4;
    QTest::newRow("全选, then Esc takes nothing") << "全选"
                                                  << "Esc" << int(QDialog::Rejected) << "CANCEL" << 3;
}

void tst_zselitem::keys()
{
    QFETCH(QString, before);
    QFETCH(QString, keys);
    QFETCH(int, result);
    QFETCH(QString, selResult);
    QFETCH(int, lineSeq);
    // Leaves m_lines empty before the picker runs, so no row counts as already taken.
    while (!m_lines->IsEmpty()) {
        m_lines->First();
        m_lines->Delete();
    }
    auto picker = before.isEmpty() ? newPicker() : newPicker(QStringLiteral("and VENDORID='V2'"));
    bool tickedBySpace = false;
    // A key the picker ignores must fail the test, not hang it.
    QTimer::singleShot(10000, picker.get(), [&] { picker->done(-1); });
    QTimer::singleShot(0, picker.get(), [&] {
        picker->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(picker.get()));
        picker->grid_SelItem->setFocus();
        QVERIFY(picker->SelTable->Locate("VTXNO", before.isEmpty() ? QStringLiteral("PO001")
                                                                   : QStringLiteral("PO005")));
        if (!before.isEmpty())
            QTest::mouseClick(picker->btn_selAll, Qt::LeftButton);
        for (const QString &key : keys.split(QLatin1Char(','))) {
            // Falls back to the picker when nothing has focus, so a key is never sent to a null
            // widget.
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : picker.get();
            if (key == QLatin1String("Space")) {
                QTest::keyClick(target, Qt::Key_Space);
                // Recorded right after Space. It is checked only for the Space,Enter row, where
                // the tick must come from the key.
                tickedBySpace = picker->IsTicked();
                // Space must leave focus in the grid, so the next key still reaches the picker's
                // grid.
                QCOMPARE(QApplication::focusWidget(), picker->grid_SelItem);
            } else {
                QTest::keyClick(target, key == QLatin1String("Esc") ? Qt::Key_Escape : Qt::Key_Return);
            }
        }
    });
    QCOMPARE(picker->exec(), result);
    QCOMPARE(picker->SelResult, selResult);
    QCOMPARE(picker->LineSeq, lineSeq);
    // In the other rows a second Space or Esc may leave the row unticked, so the flag is not
    // checked.
    if (keys == QLatin1String("Space,Enter"))
        QVERIFY(tickedBySpace);
}

void tst_zselitem::keys_openInTheGridOnTheFirstRow_data()
{
    QTest::addColumn<QString>("keys"); // pressed where the focus is, from the moment the picker shows
    QTest::addColumn<QStringList>("taken");
    QTest::newRow("Space ticks the first row only") << "Space,Enter" << QStringList({"PO001"});
    // Two Downs from the first row reach PO003, the third row in date order.
    QTest::newRow("Down moves in the grid") << "Down,Down,Space,Enter" << QStringList({"PO003"});
}

void tst_zselitem::keys_openInTheGridOnTheFirstRow()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, taken);
    auto picker = newPicker();
    QTimer::singleShot(10000, picker.get(), [&] { picker->done(-1); });
    QTimer::singleShot(0, picker.get(), [&] {
        picker->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(picker.get()));
        // When the picker is shown, focus is already in the grid on the first row, before any key
        // is pressed.
        QCOMPARE(QApplication::focusWidget(), picker->grid_SelItem);
        QCOMPARE(picker->grid_SelItem->currentIndex().row(), 0);
        for (const QString &key : keys.split(QLatin1Char(','))) {
            const Qt::Key code = key == QLatin1String("Space")  ? Qt::Key_Space
                                 : key == QLatin1String("Down") ? Qt::Key_Down
                                                                : Qt::Key_Return;
            // Each key goes to whatever has focus at that moment, as it would for a user.
            QTest::keyClick(QApplication::focusWidget(), code);
        }
    });
    QCOMPARE(picker->exec(), int(QDialog::Accepted));
    QCOMPARE(column_values(m_lines, "VTXNO"), taken);
    // One line number is used for each row taken, counting on from 3.
    QCOMPARE(picker->LineSeq, 3 + int(taken.size()));
}

QTEST_MAIN(tst_zselitem)
#include "tst_zselitem.moc"
