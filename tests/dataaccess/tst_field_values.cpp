#include <QtTest>

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/field_values.h"
#include "dataaccess/routines/app_error.h"

// A row appended through append_record is whole or not there at all: a refused column leaves no
// half-filled row in the dataset the clerk's document is kept in.
class tst_field_values : public QObject
{
    Q_OBJECT
private slots:
    void appendRecord_storesTheRowOrNothing()
    {
        TdbOClientDataset ds;
        ds.AddFieldDef(QStringLiteral("CODE"), TFieldType::ftString, 10);
        ds.AddFieldDef(QStringLiteral("QTY"), TFieldType::ftFloat, 0);
        ds.CreateDataSet();

        append_record(ds, {{"CODE", QStringLiteral("A1")}, {"QTY", 2.5}});
        QCOMPARE(dataset_record_count(&ds), 1);
        QCOMPARE(field_text(ds, "CODE"), QStringLiteral("A1"));
        QCOMPARE(field_number(ds, "QTY"), 2.5);

        // The second column does not exist: the row begun is dropped and the error reaches the caller.
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 append_record(ds, {{"CODE", QStringLiteral("B2")}, {"NOSUCH", 1}}));
        QCOMPARE(ds.State(), TDataSetState::dsBrowse);
        QCOMPARE(dataset_record_count(&ds), 1);
        ds.First();
        QCOMPARE(field_text(ds, "CODE"), QStringLiteral("A1"));
    }
};

QTEST_GUILESS_MAIN(tst_field_values)
#include "tst_field_values.moc"
