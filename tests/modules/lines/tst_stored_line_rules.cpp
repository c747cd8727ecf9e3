// Whether a line of a document opened to be changed is in the database already, on a minimal document
// table of its own: a stored line, one added since the document opened, one another workstation deleted
// meanwhile, and a new document, which asks the database nothing.

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/data_module_fixture.h"
#include "dataaccess/document/document_definition.h"
#include "dataaccess/document/document_session.h"

#include "modules/lines/stored_line_rules.h"

#include <QSqlQuery>
#include <QtTest>

class tst_stored_line_rules : public QObject
{
    Q_OBJECT
private slots:
    void storedLinesOfAnEditedDocumentOnly();
};

void tst_stored_line_rules::storedLinesOfAnEditedDocumentOnly()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    TESTDB_EXEC(db, "create table sth (KEYNO varchar(15) not null primary key, REMARK varchar(120))");
    TESTDB_EXEC(db,
                "create table stl (KEYNO varchar(15) not null, ISEQ integer not null, SOURCENO varchar(15),"
                " primary key (KEYNO, ISEQ))");
    TESTDB_EXEC(db, "grant select, insert, update, delete on sth to WOLAN");
    TESTDB_EXEC(db, "grant select, insert, update, delete on stl to WOLAN");
    TESTDB_EXEC(db, "insert into sth (KEYNO) values ('K1')");
    TESTDB_EXEC(db, "insert into stl (KEYNO, ISEQ, SOURCENO) values ('K1', 1, 'S1')");
    TESTDB_EXEC(db, "insert into stl (KEYNO, ISEQ, SOURCENO) values ('K1', 2, 'S2')");

    TdbOClientDataset header;
    TdbOClientDataset lines;
    for (auto [ds, table, layout, keys] :
         {std::tuple{&header, "sth", "KEYNO;ftString;15;REMARK;ftString;120", "KEYNO;ftString;"},
          std::tuple{&lines, "stl", "KEYNO;ftString;15;ISEQ;ftInteger;0;SOURCENO;ftString;15",
                     "KEYNO;ftString;ISEQ;ftInteger;"}}) {
        ds->setConnection(fx.m1->client_connection);
        ds->setServerTableName(QString::fromLatin1(table));
        ds->setFieldLayout(QString::fromLatin1(layout));
        ds->setKeyFieldNames(QString::fromLatin1(keys));
    }
    TDocumentDefinition def;
    def.ProgramId = QStringLiteral("STT");
    def.Prefix = QStringLiteral("ST");
    QStringList asked;
    const TStoredLineSql statement = [&asked](const QString &sourceNo) {
        asked << sourceNo;
        return QStringLiteral("select KEYNO from stl where SOURCENO='%1'").arg(sourceNo);
    };

    TDocumentSession s(def, &header, &lines);
    s.Open(TDocumentSession::omEdit, QStringLiteral("K1"));
    QVERIFY(line_stored(s, statement));
    QCOMPARE(asked, QStringList{QStringLiteral("S1")});
    // another workstation deleted the second line since the document opened: it is stored no more
    TESTDB_EXEC(db, "delete from stl where SOURCENO='S2'");
    lines.Next();
    QCOMPARE(s.LineTrimmed(QStringLiteral("SOURCENO")), QStringLiteral("S2"));
    QVERIFY(!line_stored(s, statement));
    // a line added since has no key yet: nothing to ask
    asked.clear();
    s.NewLine();
    QVERIFY(!line_stored(s, statement));
    s.CancelLine();
    QVERIFY(asked.isEmpty());

    // a new document has no stored line, whatever its lines carry
    s.Open(TDocumentSession::omNew);
    s.NewLine();
    s.SetLine(QStringLiteral("SOURCENO"), QStringLiteral("S1"));
    QVERIFY(!line_stored(s, statement));
    QVERIFY(asked.isEmpty());
}

QTEST_GUILESS_MAIN(tst_stored_line_rules)
#include "tst_stored_line_rules.moc"
