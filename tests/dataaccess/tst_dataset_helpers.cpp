#include <QtTest>

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"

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
        QTest::newRow("replace") << "select * from item" << "select 1 from rdb$database" << false
                                 << "select 1 from rdb$database";
        QTest::newRow("append") << "select * from item" << "where status='O'" << true
                                << "select * from item where status='O'";
    }
    void setSql()
    {
        QFETCH(QString, old);
        QFETCH(QString, text);
        QFETCH(bool, append);
        QFETCH(QString, result);
        TdbOClientDataset ds;
        ds.setSQL(old);
        set_dataset_sql(&ds, text, append);
        QCOMPARE(ds.SQLText(), result);
        set_dataset_sql(nullptr, text, append); // no dataset: nothing happens
    }

    void recordCount()
    {
        QCOMPARE(dataset_record_count(nullptr), 0);
        TdbOClientDataset ds;
        ds.AddFieldDef(QStringLiteral("CODE"), TFieldType::ftString, 10);
        ds.CreateDataSet();
        QCOMPARE(dataset_record_count(&ds), 0);
        for (const char *code : {"A", "B"}) {
            ds.Append();
            ds.FieldByName(QStringLiteral("CODE"))->setAsString(QString::fromLatin1(code));
            ds.Post();
        }
        QCOMPARE(dataset_record_count(&ds), 2);
    }
};

QTEST_GUILESS_MAIN(tst_dataset_helpers)
#include "tst_dataset_helpers.moc"
