/*
 * Checks read_xml_attributes, which finds an element by its exact name in an XML text and copies
 * the named attributes into the output strings. Names and outputs are paired by position. Only an
 * output that is still empty is filled, so a preset value, a missing attribute or a missing
 * element leaves the output as it was. Only the first element with a given name is read. A count
 * mismatch and broken XML both raise AppError and leave the outputs unwritten.
 */
#include <QtTest>

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/xml_parameters.h"

namespace {
// ZPO appears twice: if a later element were read, its DETAILORDERBY would show. ZSO carries only
// DETAILORDERBY, so its other two outputs stay empty.
const char *const k_xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<PARAMETERS>
  <ZPO DETAILORDERBY="iseq" DETAILGRIDCOL="ITEMNO:80,ITEMNAME" DETAILVIEWCOL="编号,名称"/>
  <ZSO DETAILORDERBY="seq desc"/>
  <ZPO DETAILORDERBY="second element is not read"/>
</PARAMETERS>)";
}

class tst_xml_parameters : public QObject
{
    Q_OBJECT
private slots:
    void readsAttributes_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("presetGridCol");
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<QString>("gridCol");
        QTest::addColumn<QString>("viewCol");
        QTest::newRow("all three") << "ZPO"
                                   << ""
                                   << "iseq"
                                   << "ITEMNO:80,ITEMNAME"
                                   << "编号,名称";
        // ZPO does have DETAILGRIDCOL, yet the preset "MINE" stays, so an output that already
        // holds text is not filled.
        QTest::newRow("preset kept") << "ZPO"
                                     << "MINE"
                                     << "iseq"
                                     << "MINE"
                                     << "编号,名称";
        QTest::newRow("missing attributes stay") << "ZSO"
                                                 << ""
                                                 << "seq desc"
                                                 << ""
                                                 << "";
        QTest::newRow("element missing") << "ZXX"
                                         << "MINE"
                                         << ""
                                         << "MINE"
                                         << "";
        // "zpo" matches no element, because names are compared with their case.
        QTest::newRow("name is exact") << "zpo"
                                       << ""
                                       << ""
                                       << ""
                                       << "";
    }
    void readsAttributes()
    {
        QFETCH(QString, element);
        QFETCH(QString, presetGridCol);
        QFETCH(QString, orderBy);
        QFETCH(QString, gridCol);
        QFETCH(QString, viewCol);
        // g starts from the row's preset, to show whether a filled output is written over. o and v
        // start empty.
        QString o, g = presetGridCol, v;
        read_xml_attributes(QString::fromUtf8(k_xml), element,
                            {"DETAILORDERBY", "DETAILGRIDCOL", "DETAILVIEWCOL"}, {&o, &g, &v});
        QCOMPARE(o, orderBy);
        QCOMPARE(g, gridCol);
        QCOMPARE(v, viewCol);
    }

    void countMismatchRaises()
    {
        QString o;
        try {
            // Two attribute names but only one output: the mismatch is raised before anything is
            // read.
            read_xml_attributes(QString::fromUtf8(k_xml), "ZPO", {"DETAILORDERBY", "DETAILGRIDCOL"}, {&o});
            QFAIL("no error raised");
        } catch (const AppError &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Error, No. of parameters mismatch between \"Attributes\" and \"Key\""));
        }
        // The refused call has written nothing to o.
        QVERIFY(o.isEmpty());
    }

    void brokenXmlRaises()
    {
        QString o;
        // The closing tag does not match its opening tag. The error is raised even though element
        // C does not appear at all, so a parse failure is reported before any search for the
        // element.
        QVERIFY_THROWS_EXCEPTION(AppError, read_xml_attributes("<A><B x='1'></A>", "C", {"x"}, {&o}));
        QVERIFY(o.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_xml_parameters)
#include "tst_xml_parameters.moc"
