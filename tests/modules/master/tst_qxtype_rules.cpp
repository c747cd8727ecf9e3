// The basic codes' checks without a screen: who may change codes, the reserved code, the line code, the
// in-use test's columns (each one asked of the real database) and the type query's quoting.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"
#include "dataaccess/routines/message_box.h"

#include "dataaccess/dm/db_checks.h"
#include "modules/master/qxtype_rules.h"

#include <QtTest>

// Calls the qxtype_rules functions directly, without a screen. raised_message turns a raised
// refusal into its text and gives an empty string when nothing is raised. The rights and line-code
// checks take plain arguments. The in-use check takes its lookup as a lambda, so the tests record
// which table and column pairs it asks about and decide which ones report a use. Two tests open a
// DataModuleFixture: one runs every column named by basic_code_uses against the real database, and
// the other reads basic_types from QXTYPE after adding rows.
class tst_qxtype_rules : public QObject
{
    Q_OBJECT
private slots:
    void rights_data();
    void rights();
    void lineCode_data();
    void lineCode();
    void inUse_firstTableNamed();
    void inUse_departmentOrWarehouse_data();
    void inUse_departmentOrWarehouse();
    void inUse_everyColumnExists();
    void typeExistsSql_quotesTheType();
    void basicTypes_theBasicCodesRangeInKeyOrder();
};

// ADMIN and SUPERVISOR may edit and delete. The reserved code 000 affects only the delete. For
// CLERK the rights check comes before the reserved-code check, so 000 gets the rights refusal. An
// empty user is refused like any other non-admin user.
void tst_qxtype_rules::rights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("del");
    const QString editRefused = QStringLiteral("基本类型只有 ADMIN 用户才能修改和删除,其他用户只能增加 !");
    const QString delRefused = QStringLiteral("基本类型只有 ADMIN 用户才能删除,其他用户只能增加 !");
    const QString reserved = QStringLiteral("编号[ 000 ] 为系统预留编号,不能删除 !");
    QTest::newRow("admin") << "ADMIN"
                           << "KG"
                           << ""
                           << "";
    QTest::newRow("supervisor") << "SUPERVISOR"
                                << "KG"
                                << ""
                                << "";
    QTest::newRow("admin, reserved code") << "ADMIN"
                                          << "000"
                                          << "" << reserved;
    QTest::newRow("clerk") << "CLERK"
                           << "KG" << editRefused << delRefused;
    QTest::newRow("clerk, reserved code: the right comes first") << "CLERK"
                                                                 << "000" << editRefused << delRefused;
    QTest::newRow("no user") << ""
                             << "KG" << editRefused << delRefused;
}

void tst_qxtype_rules::rights()
{
    QFETCH(QString, user);
    QFETCH(QString, code);
    QFETCH(QString, edit);
    QFETCH(QString, del);
    // The edit check depends only on the user; the delete check also needs the code, for the
    // reserved-code rule.
    QCOMPARE(raised_message([&] { qxtype_check_edit_allowed(user); }), edit);
    QCOMPARE(raised_message([&] { qxtype_check_delete_allowed(user, code); }), del);
}

void tst_qxtype_rules::lineCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("newLine");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("taken");
    // " kg " is trimmed and upper-cased to KG. "pcs" becomes PCS, which matches the other line
    // "PCS " only once that line is trimmed too. An edited line (newLine false) keeps PCS without
    // being compared with the others.
    QTest::newRow("upper case, trimmed") << " kg " << true << "KG"
                                         << "" << false;
    QTest::newRow("empty") << "  " << true << ""
                           << "错误:编号不能为空" << false;
    QTest::newRow("taken by another line") << "pcs" << true << ""
                                           << "错误:该编号已经存在于表格中!" << true;
    QTest::newRow("an edited line keeps its code") << "PCS" << false << "PCS"
                                                   << "" << false;
}

void tst_qxtype_rules::lineCode()
{
    QFETCH(QString, typed);
    QFETCH(bool, newLine);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(bool, taken);
    // The answerer records any box shown, which lets the test check that the rule itself shows
    // none.
    MessageBoxAnswerer boxes(mrYes);
    const QStringList others{QStringLiteral("000"), QStringLiteral("PCS ")};
    QString result;
    QCOMPARE(raised_message([&] { result = qxtype_check_line_code(typed, newLine, others); }), message);
    QCOMPARE(result, code);
    // The rule only raises: the screen decides how the refusal is shown.
    QVERIFY(boxes.shown().isEmpty());
    // The call is made again to tell the refusal types apart. A taken code raises TCodeTakenError,
    // and an empty code raises another AppError. The TCodeTakenError handler is listed first so
    // that it is tried before the general one.
    bool raisedTaken = false;
    try {
        qxtype_check_line_code(typed, newLine, others);
    } catch (const TCodeTakenError &) {
        raisedTaken = true;
    } catch (const AppError &) {
    }
    QCOMPARE(raisedTaken, taken);
}

void tst_qxtype_rules::inUse_firstTableNamed()
{
    QStringList asked;
    // Records each question as table.column=value and reports a use only for stockinl and whh.
    auto inUse = [&asked](const QString &table, const QString &column, const QString &value) {
        asked << table + QLatin1Char('.') + column + QLatin1Char('=') + value;
        return table == QLatin1String("stockinl") || table == QLatin1String("whh");
    };
    // The code " WH1 " is trimmed before it is looked up and reported. Both stockinl and whh
    // report a use, but only stockinl is named, the first in the order the check asks.
    QCOMPARE(
        raised_message([&] { qxtype_check_not_in_use(kWarehouseTypeKey, QStringLiteral(" WH1 "), inUse); }),
        QStringLiteral("编号[ WH1 ] 在表[ stockinl ]中已经使用,不能删除!"));
    // qxitem.whvno is asked first, ahead of any document table.
    QCOMPARE(asked.first(), QStringLiteral("qxitem.whvno=WH1"));
    // colours are kept by items only
    asked.clear();
    QCOMPARE(raised_message([&] { qxtype_check_not_in_use(kColourTypeKey, QStringLiteral("RED"), inUse); }),
             QString());
    QCOMPARE(asked, QStringList{QStringLiteral("qxitem.colorvno=RED")});
    // A key with no basic-code type has no uses, so deleting such a code would never be refused.
    QVERIFY(basic_code_uses(QStringLiteral("60000000000399")).isEmpty());
}

void tst_qxtype_rules::inUse_departmentOrWarehouse_data()
{
    QTest::addColumn<QString>("typeKey");
    QTest::addColumn<QString>("heldIn"); // the one column that holds the code
    QTest::addColumn<QString>("message");
    // Each row reports a use in just one column. An empty message means the column does not hold
    // that type's codes, so the check never asks about it or ignores the answer.
    const QString refused = QStringLiteral("编号[ D1 ] 在表[ %1 ]中已经使用,不能删除!");
    // An issue's WHVNO and a receipt's material-line WHVNO hold departments; the receipt's own WHVNO is
    // the warehouse the goods go to.
    QTest::newRow("department of an issue") << kDepartmentTypeKey << "issueh.whvno" << refused.arg("issueh");
    QTest::newRow("department of a consumed issue")
        << kDepartmentTypeKey << "issueprodl.whvno" << refused.arg("issueprodl");
    QTest::newRow("department of a receipt")
        << kDepartmentTypeKey << "issueprodh.deptvno" << refused.arg("issueprodh");
    QTest::newRow("department: the receipt's warehouse") << kDepartmentTypeKey << "issueprodh.whvno"
                                                         << "";
    QTest::newRow("warehouse: an issue's department") << kWarehouseTypeKey << "issueh.whvno"
                                                      << "";
    QTest::newRow("warehouse: a consumed issue's department") << kWarehouseTypeKey << "issueprodl.whvno"
                                                              << "";
    QTest::newRow("warehouse of an issue line")
        << kWarehouseTypeKey << "issuel.whvno" << refused.arg("issuel");
    QTest::newRow("warehouse of a receipt")
        << kWarehouseTypeKey << "issueprodh.whvno" << refused.arg("issueprodh");
}

void tst_qxtype_rules::inUse_departmentOrWarehouse()
{
    QFETCH(QString, typeKey);
    QFETCH(QString, heldIn);
    QFETCH(QString, message);
    // Answers yes only for the row's single column, whatever the value.
    auto inUse = [&](const QString &table, const QString &column, const QString &) {
        return table + QLatin1Char('.') + column == heldIn;
    };
    QCOMPARE(raised_message([&] { qxtype_check_not_in_use(typeKey, QStringLiteral("D1"), inUse); }), message);
}

void tst_qxtype_rules::inUse_everyColumnExists()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    // The database refuses a table or column it does not have; every use must be a real column.
    for (const QString &key :
         {kColourTypeKey, kUnitTypeKey, kItemTypeKey, kWarehouseTypeKey, kDepartmentTypeKey})
        for (const TBasicCodeUse &use : basic_code_uses(key)) {
            // The lookup runs against the real database with a code that does not exist. A
            // misspelled table or column makes the server raise, and that message fails the check.
            const QString message =
                raised_message([&] { value_in_use(use.Table, use.Column, QStringLiteral("NO-SUCH-CODE")); });
            QVERIFY2(message.isEmpty(),
                     qPrintable(use.Table + QLatin1Char('.') + use.Column + QLatin1String(": ") + message));
        }
}

void tst_qxtype_rules::typeExistsSql_quotesTheType()
{
    // K1 is the header being saved and is excluded. The quote in the type name is doubled. The
    // type's fixed key is also matched, so a header stored under that key counts as existing even
    // under another name.
    QCOMPARE(qxtype_type_exists_sql(QStringLiteral("K1"), kUnitTypeKey, QStringLiteral("O'Type")),
             QStringLiteral(" select keyno from qxtypeh where keyno<>'K1' and (VTYPE='O''Type' or "
                            "keyno='60000000000302')"));
}

void tst_qxtype_rules::basicTypes_theBasicCodesRangeInKeyOrder()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    // a padded name between the stored types, and a key of another range that is no basic-code type
    TESTDB_EXEC(db, QStringLiteral("insert into QXTYPE (KEYNO, CVTYPE) values ('60000000000305', ' 尺寸 ')"));
    TESTDB_EXEC(db, QStringLiteral("insert into QXTYPE (KEYNO, CVTYPE) values ('60000000000401', '其他')"));
    QStringList types;
    for (const TBasicType &t : basic_types())
        types << t.Key + QLatin1Char('=') + t.Name;
    QCOMPARE(types,
             (QStringList{QStringLiteral("60000000000301=颜色"), QStringLiteral("60000000000302=单位"),
                          QStringLiteral("60000000000303=物品类型"), QStringLiteral("60000000000305=尺寸"),
                          QStringLiteral("60000000000306=仓库"), QStringLiteral("60000000000307=部门")}));
}

QTEST_GUILESS_MAIN(tst_qxtype_rules)
#include "tst_qxtype_rules.moc"
