/*
 * Tests that wire_module_datasets prepares a module's datasets without showing any message box. Of
 * the two datasets, one was created in memory with cached updates and the other was never opened.
 * A notice naming the server table comes back only for the open one. Afterwards each dataset must
 * have the MetaSql function code, the filter "1=2" and cached updates off. Each must also have an
 * OnDataDone handler that reaches the callback passed to the wiring.
 */
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/data_module_setup.h"
#include "dataaccess/routines/message_box.h"

#include <QtTest>

class tst_data_module_setup : public QObject
{
    Q_OBJECT
private slots:
    void wiringReportsOpenDatasetsWithoutABox()
    {
        MessageBoxAnswerer boxes;
        TdbOClientDataset open;
        open.setObjectName(QStringLiteral("cds_open"));
        open.setServerTableName(QStringLiteral("RV_PGM"));
        open.AddFieldDef(QStringLiteral("PROGRAMID"), TFieldType::ftString, 10);
        open.CreateDataSet();
        open.setCachedUpdates(true);
        TdbOClientDataset closed;
        closed.setObjectName(QStringLiteral("cds_closed"));
        closed.setFunctionCode(QStringLiteral("ExecSql"));

        int done = 0;
        const QStringList notices = wire_module_datasets(
            {&open, &closed}, [&](TdbOClientDataset &, int, const QString &) { ++done; });
        // the program start shows them; the wiring itself says nothing
        QCOMPARE(notices, QStringList{QStringLiteral("dataset RV_PGM is opened")});
        QVERIFY(boxes.shown().isEmpty());
        for (TdbOClientDataset *ds : {&open, &closed}) {
            QCOMPARE(ds->FunctionCode(), QStringLiteral("MetaSql"));
            QCOMPARE(ds->Filter(), QStringLiteral("1=2"));
            QVERIFY(!ds->CachedUpdates());
            QVERIFY(ds->OnDataDone);
            // The handler is called by hand here, so done reaches 2 only if both datasets got a
            // handler that forwards to the callback.
            ds->OnDataDone(*ds, 0, QString());
        }
        QCOMPARE(done, 2);
    }
};

QTEST_GUILESS_MAIN(tst_data_module_setup)
#include "tst_data_module_setup.moc"
