/*
 * Exercises DataSetModel, a Qt item model over a TdbOClientDataset, with QAbstractItemModelTester
 * watching each model for breaks of the item-model contract. ModelScriptedDataset answers requests
 * locally, giving a fixed three-row MetaSql result whose first record lists each field's name,
 * type and size, and it keeps every request so a test can count round trips. Each test builds the
 * model before opening the dataset, so the model has to follow open, close, insert, append,
 * delete, cancel and cursor moves made on the dataset. Edits go the other way: setData writes into
 * the dataset's own edit and post cycle, and refused posts come back as editFailed.
 */
#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dataset_model.h"
#include "dataaccess/client/dbo_client_dataset.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

// Rows come back unsorted as B, A, C, so the sorting tests can see the order change.
class ModelScriptedDataset : public TdbOClientDataset
{
public:
    // Every request passed to sendRequest, in order; sortsLocally checks its size to prove a sort
    // sends nothing.
    QList<DboRequest> sent;

protected:
    DboAnswer sendRequest(const DboRequest &request) override
    {
        sent << request;
        DboAnswer a;
        a.Status = DBO_STATUS_OK;
        if (request.FunctionCode == QLatin1String("MetaSql")) {
            // The field header mixes ftString with lower-case ftfloat and ftdate, and QTY still
            // reads as a double and DAY as a date.
            a.Records << QStringList{"CODE;ftString;10", "QTY;ftfloat;0", "DAY;ftdate;0"};
            // A's DAY is empty text, which the model reports as a null EditRole value.
            a.Records << QStringList{"B", "2", "2026-01-02"} << QStringList{"A", "10", QString()}
                      << QStringList{"C", "-1.5", "2025-12-31"};
        }
        return a;
    }
};

// Display text of each row in one column, top to bottom.
QStringList column_texts(const QAbstractItemModel &m, int column)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, column).data().toString();
    return out;
}

} // namespace

class TestDataSetModel : public QObject
{
    Q_OBJECT
private slots:
    void columnsHeadersAndRoles();
    void followsTheDataset();
    void sortsLocally_data();
    void sortsLocally();
    void editsThroughTheDataset();
};

void TestDataSetModel::columnsHeadersAndRoles()
{
    ModelScriptedDataset ds;
    ds.setSQL("select");
    DataSetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Attached but not yet open, the model has no rows.
    QCOMPARE(model.rowCount(), 0);
    ds.Open();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("QTY"));
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("10"));
    // DisplayRole gives the text "10", while EditRole gives the typed value 10.0.
    QCOMPARE(model.index(1, 1).data(Qt::EditRole), QVariant(10.0));
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("2026-01-02"));
    QVERIFY(model.index(1, 2).data(Qt::EditRole).isNull());
    // The numeric QTY column is right-aligned.
    QCOMPARE(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
             Qt::AlignRight);

    // a chosen list of fields, in its own order; unknown names are skipped
    model.setFieldNames({"day", "NOPE", "code"});
    // "day" and "code" match their fields in any case and "NOPE" is dropped, leaving DAY as column
    // 0 and CODE as column 1.
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.fieldAt(0)->FieldName(), QStringLiteral("DAY"));
    QCOMPARE(model.columnOfField("CODE"), 1);
    model.setHeaderCaptions({"日期"});
    model.setHeaderCaption(1, "编号");
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("日期"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("编号"));
    // Choosing columns does not reorder rows; the server's order B, A, C stays.
    QCOMPARE(column_texts(model, 1), (QStringList{"B", "A", "C"}));

    ds.Close();
    // Closing the dataset empties the model.
    QCOMPARE(model.rowCount(), 0);
}

void TestDataSetModel::followsTheDataset()
{
    ModelScriptedDataset ds;
    ds.setSQL("select");
    DataSetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy current(&model, &DataSetModel::currentRowChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ds.Open();

    // Moving the dataset cursor moves the model's current row and emits currentRowChanged with it,
    // 2 for the last of three rows.
    ds.Last();
    QCOMPARE(model.currentRow(), 2);
    QCOMPARE(current.last().first().toInt(), 2);

    // Insert places the new row at the cursor and pushes C down to row 3, so the current row stays
    // 2 and the count becomes 4 before any Post.
    ds.Insert(); // before the current row: shown at once
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.currentRow(), 2);
    ds.FieldByName("CODE")->setAsString("N");
    // A field change before Post is already visible in the model and emits dataChanged.
    QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("N"));
    QVERIFY(!changed.isEmpty());
    ds.Post();
    QCOMPARE(column_texts(model, 0), (QStringList{"B", "A", "N", "C"}));

    ds.Append();
    QCOMPARE(model.rowCount(), 5);
    ds.Cancel();
    // Cancelling the append takes its row away again, from 5 back to 4.
    QCOMPARE(model.rowCount(), 4);

    ds.First();
    ds.Edit();
    ds.FieldByName("QTY")->setAsFloat(7);
    ds.Cancel();
    // Cancelling the edit restores the shown QTY of "2".
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("2"));

    // RecNo counts from 1: record 2 is A in B, A, N, C, so Delete leaves B, N, C.
    ds.setRecNo(2);
    ds.Delete();
    QCOMPARE(column_texts(model, 0), (QStringList{"B", "N", "C"}));

    model.setCurrentRow(2);
    // Setting the model's current row moves the dataset cursor; row 2 is now C.
    QCOMPARE(ds.FieldByName("CODE")->asString(), QStringLiteral("C"));

    ds.Close();
    // Reopening reloads the scripted answer, so the posted N and the deleted A are both undone.
    ds.Open(); // reopened: the server's rows again
    QCOMPARE(column_texts(model, 0), (QStringList{"B", "A", "C"}));
}

void TestDataSetModel::sortsLocally_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("text ascending") << 0 << int(Qt::AscendingOrder) << QStringList{"A", "B", "C"};
    // By number, QTY 10, 2 and -1.5 give A, B, C descending and C, B, A ascending; as text "-1.5",
    // "10", "2" would give C, A, B.
    QTest::newRow("number descending") << 1 << int(Qt::DescendingOrder) << QStringList{"A", "B", "C"};
    QTest::newRow("number ascending, not as text")
        << 1 << int(Qt::AscendingOrder) << QStringList{"C", "B", "A"};
    // A's null date sorts before C's and B's, and C's date is earlier than B's.
    QTest::newRow("date ascending, null first") << 2 << int(Qt::AscendingOrder) << QStringList{"A", "C", "B"};
}

void TestDataSetModel::sortsLocally()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, codes);
    ModelScriptedDataset ds;
    ds.setSQL("select");
    DataSetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.Open();
    // The cursor is put on B so the test can see it follow B to its new row after the sort.
    ds.Locate("CODE", QStringLiteral("B"));
    model.sort(column, Qt::SortOrder(order));
    QCOMPARE(column_texts(model, 0), codes);
    QCOMPARE(ds.FieldByName("CODE")->asString(), QStringLiteral("B")); // the current record stays
    QCOMPARE(model.currentRow(), int(codes.indexOf("B")));
    QCOMPARE(model.sortColumn(), column);
    QCOMPARE(ds.sent.size(), 1); // only the open
}

void TestDataSetModel::editsThroughTheDataset()
{
    ModelScriptedDataset ds;
    ds.setSQL("select");
    DataSetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.Open();
    QStringList posts;
    // Refuses a negative QTY and records each posted CODE, so the test sees which posts happened
    // and when.
    ds.BeforePost = [&](TdbOClientDataset &d) {
        if (d.FieldByName("QTY")->asFloat() < 0)
            raise_error(QStringLiteral("Qty must not be negative"));
        posts << d.FieldByName("CODE")->asString();
    };
    QSignalSpy failed(&model, &DataSetModel::editFailed);

    // Editing row 1, which is A, moves the dataset to record 2 and leaves the change pending in
    // edit state.
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("12.5")));
    QCOMPARE(ds.State(), TDataSetState::dsEdit);
    QCOMPARE(ds.RecNo(), 2);
    QCOMPARE(model.index(1, 1).data(Qt::EditRole), QVariant(12.5));
    // moving to another row posts the pending change through the dataset's rules
    QVERIFY(model.setData(model.index(0, 1), -1));
    QCOMPARE(posts, QStringList{"A"});
    // leaving a refused change: the model reports it and the row stays in edit
    QVERIFY(!model.setData(model.index(2, 1), 3));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(), QStringLiteral("Qty must not be negative"));
    QCOMPARE(ds.RecNo(), 1);
    QCOMPARE(ds.State(), TDataSetState::dsEdit);
    ds.Cancel();

    // "abc" cannot become a QTY number, so setData fails and editFailed fires a second time.
    QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("abc")));
    QCOMPARE(failed.size(), 2);
    ds.Cancel();

    // A read-only CODE field makes column 0 non-editable while QTY stays editable, and a write to
    // it fails, leaving B.
    ds.FieldByName("CODE")->setReadOnly(true);
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("Z")));
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("B"));
}

QTEST_GUILESS_MAIN(TestDataSetModel)
#include "tst_dataset_model.moc"
