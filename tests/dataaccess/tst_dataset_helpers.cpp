/*
 * Checks the small dataset helpers against in-memory client datasets: replacing or appending SQL
 * text, counting records, comparing field values loosely, reading and writing fields by name, and
 * stamping the first and last audit columns. Each test builds its own TdbOClientDataset with
 * AddFieldDef and then CreateDataSet before any Append, so no request is sent to a server. The
 * audit test works through one record's insert state and then its edit state, so each later check
 * depends on the stamps made before it.
 */
#include <QtTest>

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/app_error.h"

class tst_dataset_helpers : public QObject
{
    Q_OBJECT
private slots:
    void setSql_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("append");
        QTest::addColumn<QString>("result");
        // In "replace" the old text is dropped, and in "append" the new text follows the old one
        // after a single space, as the expected result shows.
        QTest::newRow("replace") << "select * from item"
                                 << "select 1 from rdb$database" << false << "select 1 from rdb$database";
        QTest::newRow("append") << "select * from item"
                                << "where status='O'" << true << "select * from item where status='O'";
    }
    void setSql()
    {
        QFETCH(QString, old);
        QFETCH(QString, text);
        QFETCH(bool, append);
        QFETCH(QString, result);
        // Only SQLText is read back, so the dataset needs no fields and does not have to be open
        // for this check.
        TdbOClientDataset ds;
        ds.setSQL(old);
        set_dataset_sql(&ds, text, append);
        QCOMPARE(ds.SQLText(), result);
        // With a null dataset there is nothing to compare; the line only has to return without
        // throwing.
        set_dataset_sql(nullptr, text, append); // no dataset: nothing happens
    }

    void recordCount()
    {
        // A null dataset counts as zero records instead of raising an error.
        QCOMPARE(dataset_record_count(nullptr), 0);
        TdbOClientDataset ds;
        ds.AddFieldDef(QStringLiteral("CODE"), TFieldType::ftString, 10);
        ds.CreateDataSet();
        QCOMPARE(dataset_record_count(&ds), 0);
        for (const char *code : {"A", "B"}) {
            ds.Append();
            ds.FieldByName(QStringLiteral("CODE"))->setAsString(QString::fromLatin1(code));
            // Each Post commits the appended row, so after the two codes the count is 2.
            ds.Post();
        }
        QCOMPARE(dataset_record_count(&ds), 2);
    }

    void valuesEqual_data()
    {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("null and null") << QVariant() << QVariant() << true;
        // Two nulls match, but a null and an empty string do not, so a missing value stays
        // distinct from blank text.
        QTest::newRow("null and empty text") << QVariant() << QVariant(QString()) << false;
        // When one side is a number, the text side is trimmed and parsed: " 5 " equals 5 and "5"
        // equals 5.0, while "5A" does not parse and differs.
        QTest::newRow("integer and its text") << QVariant(5) << QVariant(QStringLiteral(" 5 ")) << true;
        QTest::newRow("float and integer text") << QVariant(5.0) << QVariant(QStringLiteral("5")) << true;
        QTest::newRow("integer and other text") << QVariant(5) << QVariant(QStringLiteral("5A")) << false;
        QTest::newRow("integer and double") << QVariant(2) << QVariant(2.0) << true;
        // a code the query matched by LIKE is not the code typed
        QTest::newRow("longer code") << QVariant(QStringLiteral("A012")) << QVariant(QStringLiteral("A01"))
                                     << false;
        QTest::newRow("same date") << QVariant(QDate(2024, 3, 1)) << QVariant(QDate(2024, 3, 1)) << true;
    }
    void valuesEqual()
    {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(bool, equal);
        QCOMPARE(field_values_equal(a, b), equal);
        // Both argument orders are checked, so the helper must give the same answer whichever side
        // holds the text or the number.
        QCOMPARE(field_values_equal(b, a), equal);
    }

    void fieldHelpersAndAuditStamp()
    {
        TdbOClientDataset ds;
        ds.AddFieldDef(QStringLiteral("CODE"), TFieldType::ftString, 10);
        ds.AddFieldDef(QStringLiteral("QTY"), TFieldType::ftFloat);
        ds.AddFieldDef(QStringLiteral("FIRSTUPDATE"), TFieldType::ftDateTime);
        ds.AddFieldDef(QStringLiteral("FIRSTSTAFF"), TFieldType::ftString, 10);
        ds.AddFieldDef(QStringLiteral("LASTUPDATE"), TFieldType::ftDateTime);
        ds.AddFieldDef(QStringLiteral("LASTSTAFF"), TFieldType::ftString, 10);
        ds.CreateDataSet();
        ds.Append();
        // Field names match in any case: "code" writes CODE and "qty" reads QTY.
        set_field(ds, "code", QStringLiteral("  "));
        set_field(ds, "QTY", 2.5);
        QCOMPARE(field_text(ds, "CODE"), QStringLiteral("  "));
        QCOMPARE(field_number(ds, "qty"), 2.5);
        // Two spaces count as text by default; with true the text is trimmed first, so the same
        // value counts as empty.
        QVERIFY(!field_text_empty(ds, "CODE"));
        QVERIFY(field_text_empty(ds, "CODE", true));
        // a column the table does not have reads as empty
        QCOMPARE(field_text(ds, "NOPE"), QString());
        QCOMPARE(field_integer(ds, "NOPE"), 0);
        QVERIFY(field_text_empty(ds, "NOPE"));
        // Reads of an unknown column give empty defaults, but a write throws AppError, so a
        // misspelled name in an assignment is not lost silently.
        QVERIFY_THROWS_EXCEPTION(AppError, set_field(ds, "NOPE", 1));
        QVERIFY(has_audit_columns(ds));

        const QDateTime t1(QDate(2024, 3, 1), QTime(8, 0));
        const QDateTime t2(QDate(2024, 3, 2), QTime(9, 0));
        // On a new record NewOnly fills both the first and the last columns, all with t1 and ANN.
        stamp_audit_columns(ds, t1, QStringLiteral("ANN"), FirstStamp::NewOnly);
        ds.Post();
        QCOMPARE(ds.FieldByName("FIRSTUPDATE")->asDateTime(), t1);
        QCOMPARE(field_text(ds, "FIRSTSTAFF"), QStringLiteral("ANN"));
        QCOMPARE(ds.FieldByName("LASTUPDATE")->asDateTime(), t1);

        // an edit changes only the "last" columns...
        ds.Edit();
        // Without a mode, in edit state, only LASTUPDATE and LASTSTAFF move to t2 and BOB.
        stamp_audit_columns(ds, t2, QStringLiteral("BOB"));
        QCOMPARE(ds.FieldByName("FIRSTUPDATE")->asDateTime(), t1);
        QCOMPARE(field_text(ds, "LASTSTAFF"), QStringLiteral("BOB"));
        QCOMPARE(ds.FieldByName("LASTUPDATE")->asDateTime(), t2);
        // ...unless the "first" ones were never set; the new-only stamp leaves them alone even then
        set_field(ds, "FIRSTSTAFF", QString());
        stamp_audit_columns(ds, t2, QStringLiteral("BOB"), FirstStamp::NewOnly);
        QCOMPARE(field_text(ds, "FIRSTSTAFF"), QString());
        // With FIRSTSTAFF empty the default stamp rewrites both first columns, so FIRSTUPDATE also
        // moves from t1 to t2.
        stamp_audit_columns(ds, t2, QStringLiteral("BOB"));
        QCOMPARE(field_text(ds, "FIRSTSTAFF"), QStringLiteral("BOB"));
        QCOMPARE(ds.FieldByName("FIRSTUPDATE")->asDateTime(), t2);
        ds.Post();

        TdbOClientDataset plain;
        plain.AddFieldDef(QStringLiteral("CODE"), TFieldType::ftString, 10);
        plain.CreateDataSet();
        // A table with only CODE lacks the audit columns, so the check is false.
        QVERIFY(!has_audit_columns(plain));
    }
};

QTEST_GUILESS_MAIN(tst_dataset_helpers)
#include "tst_dataset_helpers.moc"
