// The bill of materials' rules without a screen: the line checks in their order with the tolerance, the
// statements with hostile input, and the bill's document on the data modules against a real database:
// a component once per bill whatever its letter case, one bill per product, lines keyed by their number,
// and the version raised by a changed line, a refused one included.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/document/document_definition.h"
#include "dataaccess/document/document_session.h"
#include "modules/production/bomdtl_rules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Each slot tests a separate part: the line and header checks are data-driven and need no
// database, the statement builders are compared as text, and only the last slot opens the data
// module fixture against a real database.
class tst_bomdtl_rules : public QObject
{
    Q_OBJECT
private slots:
    void line_data();
    void line();
    void header_data();
    void header();
    void statements_quoteWhatTheClerkTyped();
    void definition_aBillHasNoNumber();
    void bill_componentsOnceOneBillPerProductVersionRaised();
};

// Each row gives a typed item and quantity with the message the line check raises, empty when it
// passes. The rows with two faults fix the order of the checks: a blank item is reported before
// the product match, and the product match before the quantity.
void tst_bomdtl_rules::line_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<double>("qty");
    QTest::addColumn<QString>("message");
    // Shared by the three rows that type the product itself, whatever the quantity.
    const QString same = QStringLiteral("错误:物品信息不能和产品信息相同!");
    const QString noQty = QStringLiteral("错误:需求数量必须大于 0 !");
    QTest::newRow("a component") << "MA" << 2.0 << "";
    QTest::newRow("the smallest quantity") << "MA" << 0.0001 << "";
    QTest::newRow("blank item") << "  " << 2.0 << "错误:物品信息不能为空 !";
    QTest::newRow("blank item and no quantity: the item first") << "" << 0.0 << "错误:物品信息不能为空 !";
    QTest::newRow("the product") << "PP" << 2.0 << same;
    // " pp " is refused against "PP", so the check trims the item and ignores letter case before
    // comparing it with the product.
    QTest::newRow("the product in lower case with blanks") << " pp " << 2.0 << same;
    QTest::newRow("the product and no quantity: the product first") << "PP" << 0.0 << same;
    // 0.0001 passes and 0.00009 is refused, so the tolerance lies between these two, not at zero.
    QTest::newRow("under the tolerance") << "MA" << 0.00009 << noQty;
    QTest::newRow("zero") << "MA" << 0.0 << noQty;
    QTest::newRow("below zero") << "MA" << -1.0 << noQty;
}

void tst_bomdtl_rules::line()
{
    QFETCH(QString, item);
    QFETCH(double, qty);
    QFETCH(QString, message);
    // raised_message gives an empty string when the lambda raises nothing, which is what the
    // passing rows expect; every row checks against the product "PP".
    QCOMPARE(raised_message([&] { bomdtl_check_line({item, QStringLiteral("PP"), qty}); }), message);
}

// Both a blank and an empty product are refused with the same message, so the header check trims
// before testing for emptiness.
void tst_bomdtl_rules::header_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("message");
    QTest::newRow("a product") << "PP"
                               << "";
    QTest::newRow("blank") << "  "
                           << "错误:产品信息不能为空 !";
    QTest::newRow("empty") << ""
                           << "错误:产品信息不能为空 !";
}

void tst_bomdtl_rules::header()
{
    QFETCH(QString, product);
    QFETCH(QString, message);
    QCOMPARE(raised_message([&] { bomdtl_check_header(product); }), message);
}

void tst_bomdtl_rules::statements_quoteWhatTheClerkTyped()
{
    // Each single quote in the key and the product comes back doubled, so "P' or '1'='1" stays
    // inside one string literal rather than adding a condition.
    QCOMPARE(bomdtl_other_bill_sql(QStringLiteral("K'1"), QStringLiteral("P' or '1'='1")),
             QStringLiteral(" select keyno from bomh where keyno<>'K''1' and PRODUCTNO='P'' or ''1''=''1'"));
    QCOMPARE(bomdtl_duplicate_message(QStringLiteral("MA")),
             QStringLiteral("错误:物品编号 [MA] 已经在BOM中存在,不能重复 !"));
    // The product list leaves out rows whose status is 'X'.
    QVERIFY(bomdtl_product_list_sql().contains(QStringLiteral("b.status<>'X'")));
}

void tst_bomdtl_rules::definition_aBillHasNoNumber()
{
    // The bill has no prefix and no number field, so it is known only by its KEYNO. Lines are
    // ordered by SEQNO, the header item is PRODUCTNO, and there are no line amounts or totals.
    const TDocumentDefinition &d = bomdtl_document();
    QCOMPARE(d.ProgramId, QStringLiteral("BOMDTL"));
    QVERIFY(d.Prefix.isEmpty());
    QVERIFY(d.NumberField.isEmpty());
    QCOMPARE(d.LineSeqField, QStringLiteral("SEQNO"));
    QCOMPARE(d.HeaderItemField, QStringLiteral("PRODUCTNO"));
    QVERIFY(d.LineAmountField.isEmpty() && d.TotalField.isEmpty());
    // Titles and columns must match in count, otherwise the grid headings would not line up with
    // their fields.
    QCOMPARE(d.GridTitles.split(QLatin1Char(',')).size(), d.GridColumns.split(QLatin1Char(',')).size());
}

void tst_bomdtl_rules::bill_componentsOnceOneBillPerProductVersionRaised()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    // Returns the first column trimmed. On failure it returns the error text in angle brackets, so
    // a broken query shows up in the comparison instead of reading as an empty value.
    const auto scalar = [&db](const QString &sql) {
        QSqlQuery q(db);
        return q.exec(sql) && q.next() ? q.value(0).toString().trimmed()
                                       : QStringLiteral("<%1>").arg(q.lastError().text());
    };
    QString keyNo;
    {
        TDocumentSession s(bomdtl_document());
        s.Open(TDocumentSession::omNew);
        // A new bill starts with VPAUSE "N" and STATUS "O", read here as one string.
        QCOMPARE(s.HeaderTrimmed(QStringLiteral("VPAUSE")) + s.HeaderTrimmed(QStringLiteral("STATUS")),
                 QStringLiteral("NO"));
        QCOMPARE(s.HeaderFloat(QStringLiteral("VERNO")), 1.0);
        // A line cannot be opened until the header has a product.
        QCOMPARE(raised_message([&] { s.NewLine(); }), QStringLiteral("错误:请先输入产品信息 !"));
        s.SetHeader(QStringLiteral("PRODUCTNO"), QStringLiteral("TBP"));
        s.NewLine();
        // A new line proposes a required quantity of 1.
        QCOMPARE(s.LineFloat(QStringLiteral("REQUIREQTY")), 1.0);
        s.SetLine(QStringLiteral("ITEMNO"), QStringLiteral("TBA"));
        s.SetLine(QStringLiteral("REQUIREQTY"), 2.0);
        s.ConfirmLine();
        // the same component again, in lower case: the typed line goes with its number
        s.NewLine();
        s.SetLine(QStringLiteral("ITEMNO"), QStringLiteral("tba"));
        QCOMPARE(raised_message([&] { s.ConfirmLine(); }), bomdtl_duplicate_message(QStringLiteral("tba")));
        // The refused line is dropped altogether: no line stays open, one record remains, and the
        // sequence falls back to 1 so the next line takes 2.
        QVERIFY(!s.LineOpen());
        QCOMPARE(s.Lines().RecordCount(), 1);
        QCOMPARE(s.LastSeq(), 1);
        s.NewLine();
        s.SetLine(QStringLiteral("ITEMNO"), QStringLiteral("TBB"));
        s.ConfirmLine();
        // an edited line may keep its own component
        s.Lines().First();
        s.EditLine();
        s.SetLine(QStringLiteral("REQUIREQTY"), 3.0);
        // Editing TBA is not refused as a duplicate, so the line being edited is left out of the
        // duplicate check.
        QCOMPARE(raised_message([&] { s.ConfirmLine(); }), QString());
        s.Save();
        // KEYNO is known only after the save.
        keyNo = s.HeaderTrimmed(QStringLiteral("KEYNO"));
    }
    QVERIFY(!keyNo.isEmpty());
    // A new bill is stored at version 1.
    QCOMPARE(scalar(QStringLiteral("select verno from bomh where keyno='%1'").arg(keyNo)),
             QStringLiteral("1"));
    // each line keyed by its number
    QCOMPARE(scalar(QStringLiteral(
                        "select list(itemno || ':' || lineno || ':' || cast(seqno as integer) || ':' "
                        "|| cast(requireqty as integer), ' ') from (select * from boml where keyno='%1' "
                        "order by seqno)")
                        .arg(keyNo)),
             QStringLiteral("TBA:1:1:3 TBB:2:2:1"));

    {
        TDocumentSession other(bomdtl_document());
        other.Open(TDocumentSession::omNew);
        other.SetHeader(QStringLiteral("PRODUCTNO"), QStringLiteral("TBP"));
        // A second bill for the same product is refused at save, not when the product is typed.
        QCOMPARE(raised_message([&] { other.Save(); }),
                 QStringLiteral("该产品信息的BOM表已经存在,不能重复 !"));
    }
    QCOMPARE(scalar(QStringLiteral("select count(*) from bomh where productno='TBP'")), QStringLiteral("1"));

    // The rows run in turn on the same stored bill, so the expected versions add up: a changed
    // line makes 1 into 2, a deletion alone leaves 2, a refused and cancelled line makes 3, and a
    // session with nothing done leaves 3.
    const struct
    {
        const char *name;
        bool editLine, refusedLine, deleteLine;
        const char *version;
    } edits[] = {
        {"a line changed", true, false, false, "2"},
        {"a line deleted alone keeps the version", false, false, true, "2"},
        {"a refused line counts as a change", false, true, false, "3"},
        {"nothing done", false, false, false, "3"},
    };
    for (const auto &e : edits) {
        // A fresh session per row, opened for editing by the saved KEYNO.
        TDocumentSession s(bomdtl_document());
        s.Open(TDocumentSession::omEdit, keyNo);
        if (e.editLine) {
            s.Lines().First();
            s.EditLine();
            s.SetLine(QStringLiteral("REMARK"), QStringLiteral("changed"));
            s.ConfirmLine();
        }
        if (e.deleteLine) {
            s.Lines().Last();
            s.DeleteLine();
        }
        if (e.refusedLine) {
            s.NewLine();
            s.SetLine(QStringLiteral("ITEMNO"), QStringLiteral("TBP"));
            QCOMPARE(raised_message([&] { s.ConfirmLine(); }),
                     QStringLiteral("错误:物品信息不能和产品信息相同!"));
            // The refused line stays open until it is cancelled; the save that follows is still
            // expected to succeed.
            s.CancelLine();
        }
        QCOMPARE(raised_message([&] { s.Save(); }), QString());
        QVERIFY2(scalar(QStringLiteral("select verno from bomh where keyno='%1'").arg(keyNo))
                     == QLatin1String(e.version),
                 e.name);
    }
    // Only the deletion row removed a line, so one of the two saved lines remains.
    QCOMPARE(scalar(QStringLiteral("select count(*) from boml where keyno='%1'").arg(keyNo)),
             QStringLiteral("1"));
}

// No widgets are created, so the test runs without a GUI.
QTEST_GUILESS_MAIN(tst_bomdtl_rules)
#include "tst_bomdtl_rules.moc"
