// The list-parameter editor's reads against a real database: the catalogue's name of a program and the
// parameters stored for it.

#include "dataaccess/data_module_fixture.h"

#include "shell/zpgmdtl2_rules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Checks two catalogue reads against a fixture database: the name RV_PGM holds for a program and
// the parameters RV_PARAMETER holds for it. The program id contains a quote, so both reads must
// carry it into their SQL without breaking the statement.
class tst_zpgmdtl2_rules : public QObject
{
    Q_OBJECT
private slots:
    void reads();
};

void tst_zpgmdtl2_rules::reads()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();

    // The doubled quote stores the id ZTST'Q, the same id the C++ strings below pass to the reads.
    TESTDB_EXEC(db,
                QStringLiteral("insert into RV_PGM (PROGRAMID, DESCRIPTION) values ('ZTST''Q', ' Quoted ')"));
    // An unknown id gives an empty optional, not a name with empty fields.
    QVERIFY(!catalogue_name(QStringLiteral("NOSUCH")));
    const std::optional<CatalogueName> name = catalogue_name(QStringLiteral("ZTST'Q"));
    QVERIFY(name);
    QCOMPARE(name->programId, QStringLiteral("ZTST'Q"));
    // The description is stored with a space on each side and comes back trimmed.
    QCOMPARE(name->description, QStringLiteral("Quoted"));

    // Before any rows exist for the program, the map is empty.
    QVERIFY(stored_parameter_values(QStringLiteral("ZTST'Q")).isEmpty());
    TESTDB_EXEC(db, QStringLiteral("insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values "
                                   "('ZTST''Q', 'formcaption', ' A caption ')"));
    TESTDB_EXEC(db, QStringLiteral("insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values "
                                   "('ZTST''Q', 'CHILDFORM', null)"));
    // This row belongs to another program and must not appear in the result.
    TESTDB_EXEC(db, QStringLiteral("insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values "
                                   "('OTHER', 'MASTERTABLE', 'ITEM')"));
    // keys in capitals, values as stored
    const QMap<QString, QString> expected{{QStringLiteral("FORMCAPTION"), QStringLiteral(" A caption ")},
                                          {QStringLiteral("CHILDFORM"), QString()}};
    // The lowercase key formcaption comes back as FORMCAPTION, its value keeps its spaces, and the
    // null PVALUE becomes a null QString.
    QCOMPARE(stored_parameter_values(QStringLiteral("ZTST'Q")), expected);
}

QTEST_GUILESS_MAIN(tst_zpgmdtl2_rules)
#include "tst_zpgmdtl2_rules.moc"
