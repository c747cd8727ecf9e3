/*
 * Tests the voucher select dialog: its defaults, the filter text it builds from its edits, its
 * code edits' input rules, and whether that filter narrows rows on a live server. initTestCase
 * starts a server on a test database with port 0, logs a client in on the port the server reports,
 * and creates and fills TST_VOUCHER. cleanupTestCase frees the dataset, connection and server in
 * reverse order. confirmed_filter fills a dialog from an Inputs row, confirms it and returns the
 * filter. The server test pastes that filter into a select and compares the voucher numbers found.
 */
#include "framework/zvoselect.h"

#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/server/dm_server.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/client/remote_query.h"
#include "framework/form_registry.h"
#include "framework/kwedits.h"
#include "support/test_login.h"
#include "support/testdb.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const QByteArray kVoselectKey = "zvoselect-test-key";

// The data rows fill this aggregate by position, so they depend on member order. Status defaults
// to stAll, which adds no Status term, as the "nothing given" row shows.
struct Inputs
{
    QString fromVo, toVo;
    QDate fromDate, toDate; // null: the edit cleared
    QString fromBatch, toBatch;
    int status = Tfrm_zvoselect::stAll;
};

// The filter the dialog gives when confirmed with these inputs.
QString confirmed_filter(const Inputs &in)
{
    // Every box is answered Yes, so confirming goes through.
    MessageBoxAnswerer answers(mrYes);
    std::unique_ptr<Tfrm_zvoselect> dialog(make_form<Tfrm_zvoselect>());
    dialog->EditFromVo->setText(in.fromVo);
    dialog->EditToVo->setText(in.toVo);
    in.fromDate.isNull() ? dialog->EditFromDate->clear() : dialog->EditFromDate->setDate(in.fromDate);
    in.toDate.isNull() ? dialog->EditToDate->clear() : dialog->EditToDate->setDate(in.toDate);
    dialog->EditFromBatch->setText(in.fromBatch);
    dialog->EditToBatch->setText(in.toBatch);
    dialog->setStatusIndex(in.status);
    // Set before the click and checked after it. A changed order, or a dialog left unaccepted,
    // returns a marker text, so the comparison fails and shows why.
    dialog->ResultOrderBy = QStringLiteral("VoucherNo");
    dialog->show();
    dialog->btn_ok->click();
    if (dialog->result() != QDialog::Accepted || dialog->ResultOrderBy != QLatin1String("VoucherNo"))
        return QStringLiteral("<not confirmed or order changed>");
    return dialog->ResultFilter;
}

} // namespace

Q_DECLARE_METATYPE(Inputs)

class tst_zvoselect : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void defaults_giveTheMonthToToday();
    void filter_data();
    void filter();
    void codeEdits_capitalsAndLength();
    void filter_narrowsRowsOnTheServer_data();
    void filter_narrowsRowsOnTheServer();

private:
    TestDatabase m_db;
    Tfrm_server *m_server = nullptr;
    TdbOClientConnection *m_conn = nullptr;
    TdbOClientDataset *m_ds = nullptr;
};

void tst_zvoselect::initTestCase()
{
    QVERIFY(m_db.isValid());
    m_server = new Tfrm_server;
    m_server->DatabaseFile = m_db.path();
    // With port 0 the server takes a free port, which ListeningPort reports and the client uses.
    m_server->PortText = QStringLiteral("0");
    m_server->ConnectionKey = kVoselectKey;
    m_server->DataModuleCreate();
    QVERIFY(m_server->ListeningPort() != 0);
    m_conn = new TdbOClientConnection;
    m_conn->Server = QStringLiteral("127.0.0.1");
    m_conn->Port = QString::number(m_server->ListeningPort());
    m_conn->ConnectionKey = kVoselectKey;
    QVERIFY(log_in_test_client(*m_conn, m_db));
    m_ds = new TdbOClientDataset;

    QSqlDatabase direct = m_db.connection();
    TESTDB_EXEC(direct,
                "create table TST_VOUCHER (VoucherNo varchar(10), BookDate date, BatchNo varchar(10), "
                "Status char(1))");
    TESTDB_EXEC(direct, "grant select, insert, update, delete on TST_VOUCHER to WOLAN");
    // Five vouchers. V004 falls on 04-01, outside March, and the doubled quote stores the number
    // A'1. The statuses O, P and X map to open, posted and cancelled.
    const char *rows[] = {
        "('V001', '2026-03-01', 'B1', 'O')", "('V002', '2026-03-15', 'B1', 'P')",
        "('V003', '2026-03-31', 'B2', 'X')", "('A''1', '2026-03-10', 'B2', 'O')",
        "('V004', '2026-04-01', 'B3', 'P')",
    };
    for (const char *row : rows)
        TESTDB_EXEC(direct, QStringLiteral("insert into TST_VOUCHER values %1").arg(QLatin1String(row)));
}

void tst_zvoselect::cleanupTestCase()
{
    delete m_ds;
    delete m_conn;
    delete m_server;
}

void tst_zvoselect::defaults_giveTheMonthToToday()
{
    std::unique_ptr<Tfrm_zvoselect> dialog(make_form<Tfrm_zvoselect>());
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    QCOMPARE(dialog->EditFromDate->date(), first);
    QCOMPARE(dialog->EditToDate->date(), today);
    QCOMPARE(dialog->StatusIndex(), int(Tfrm_zvoselect::stAll));
    QCOMPARE(dialog->windowTitle().startsWith(QLatin1String("Voucher Advance Select")), true);

    MessageBoxAnswerer answers(mrYes);
    dialog->show();
    dialog->btn_ok->click();
    // The expected filter uses MM/dd/yyyy. On the first of a month both dates are equal and a
    // single equality is expected, for example (BookDate='03/01/2026').
    const QString from = first.toString("MM/dd/yyyy");
    const QString to = today.toString("MM/dd/yyyy");
    const QString expected =
        first == today ? QStringLiteral("1=1 and (BookDate='%1')").arg(to)
                       : QStringLiteral("1=1 and (BookDate>='%1') and (BookDate<='%2')").arg(from, to);
    QCOMPARE(dialog->ResultFilter, expected);
}

void tst_zvoselect::filter_data()
{
    QTest::addColumn<Inputs>("inputs");
    QTest::addColumn<QString>("expected");
    const QDate d1(2026, 3, 1), d2(2026, 3, 31);
    // A single voucher, or from and to dates that are equal, become one equality. A missing bound
    // drops its term, and a quote in a value is doubled.
    QTest::newRow("nothing given") << Inputs{} << "1=1";
    QTest::newRow("voucher range, dates, open")
        << Inputs{"V001", "V009", d1, d2, "", "", Tfrm_zvoselect::stOpen}
        << "1=1 and (VoucherNo>='V001') and (VoucherNo<='V009') and (BookDate>='03/01/2026') "
           "and (BookDate<='03/31/2026') and (Status='O')";
    QTest::newRow("one voucher, one day, posted")
        << Inputs{"V002", "", d1, d1, "", "", Tfrm_zvoselect::stPost}
        << "1=1 and (VoucherNo='V002') and (BookDate='03/01/2026') and (Status='P')";
    QTest::newRow("batch range, from-date only, cancelled")
        << Inputs{"", "", d1, {}, "B1", "B2", Tfrm_zvoselect::stCancel}
        << "1=1 and (BookDate>='03/01/2026') and (BatchNo>='B1') and (BatchNo<='B2') and (Status='X')";
    QTest::newRow("a quote stays inside its value")
        << Inputs{"A'1", "A'1", {}, {}, "", "", Tfrm_zvoselect::stAll} << "1=1 and (VoucherNo='A''1')";
}

void tst_zvoselect::filter()
{
    QFETCH(Inputs, inputs);
    QFETCH(QString, expected);
    QCOMPARE(confirmed_filter(inputs), expected);
}

void tst_zvoselect::codeEdits_capitalsAndLength()
{
    std::unique_ptr<Tfrm_zvoselect> dialog(make_form<Tfrm_zvoselect>());
    for (QLineEdit *edit :
         {dialog->EditFromVo, dialog->EditToVo, dialog->EditFromBatch, dialog->EditToBatch}) {
        // Fourteen typed characters come out in upper case and cut to ten.
        QTest::keyClicks(edit, "ab'c-xyz123456");
        QCOMPARE(edit->text(), QStringLiteral("AB'C-XYZ12"));
    }
}

void tst_zvoselect::filter_narrowsRowsOnTheServer_data()
{
    QTest::addColumn<Inputs>("inputs");
    QTest::addColumn<QStringList>("rows");
    const QDate d1(2026, 3, 1), d2(2026, 3, 31);
    // Rows are sorted by VoucherNo, so A'1 comes before the V numbers. March takes 03-01 through
    // 03-31; open keeps status O; posted keeps P from both months; B2 to B3 keeps A'1, V003 and
    // V004.
    QTest::newRow("March") << Inputs{"", "", d1, d2} << QStringList{"A'1", "V001", "V002", "V003"};
    QTest::newRow("March, open") << Inputs{"", "", d1, d2, "", "", Tfrm_zvoselect::stOpen}
                                 << QStringList{"A'1", "V001"};
    QTest::newRow("posted, any day") << Inputs{"", "", {}, {}, "", "", Tfrm_zvoselect::stPost}
                                     << QStringList{"V002", "V004"};
    QTest::newRow("batches B2 to B3")
        << Inputs{"", "", {}, {}, "B2", "B3"} << QStringList{"A'1", "V003", "V004"};
    QTest::newRow("the voucher with a quote") << Inputs{"A'1"} << QStringList{"A'1"};
    // If the quotes stayed inside the literal, the value matches no voucher and the select returns
    // nothing.
    QTest::newRow("a quote cannot widen the statement") << Inputs{"X'OR'1'='1"} << QStringList();
}

void tst_zvoselect::filter_narrowsRowsOnTheServer()
{
    QFETCH(Inputs, inputs);
    QFETCH(QStringList, rows);
    const QString filter = confirmed_filter(inputs);
    // The filter is sent exactly as the dialog built it, so the server applies its quoting.
    run_remote_query(m_conn, QStringLiteral("MetaSql"), m_ds,
                     QStringLiteral("select VoucherNo from TST_VOUCHER where ") + filter
                         + " order by VoucherNo");
    QStringList found;
    for (m_ds->First(); !m_ds->Eof(); m_ds->Next())
        found << m_ds->FieldByName("VoucherNo")->asString();
    QCOMPARE(found, rows);
}

QTEST_MAIN(tst_zvoselect)
#include "tst_zvoselect.moc"
