// Currencies and their rates: the rate dialog of the currency list (a number, never SQL text; the base
// currency at 1 only; one rate a day), the rate then found by the rate lookup, and the currency form in
// the edit host with its rates.

#include "support/raised_message.h"
#include "support/screen_fixture.h"

#include "dataaccess/client/request_errors.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/sql_builders.h"
#include "dataaccess/wire/dbo_protocol.h"

#include "framework/kwdbgrid.h"
#include "framework/zdtl.h"
#include "framework/zlst3.h"
#include "shell/zcurdtl.h"
#include "shell/zcurrate.h"
#include "shell/zcurrate_rules.h"
#include "shell/zusrdtl.h"

#include <QLineEdit>
#include <QtTest>

class tst_zcurrate : public QObject
{
    Q_OBJECT
private slots:
    // The company currency is set to RMB here, and the dialog tests treat that code as the base
    // currency whose rate must stay at 1.
    void initTestCase();
    void cleanupTestCase();
    void parseRate_takesPlainNumbersOnly_data();
    void parseRate_takesPlainNumbersOnly();
    void baseCurrency_acceptsOnlyOne();
    void dialog_addsTodaysRate_whichTheLookupThenFinds();
    void dialog_refusals_writeNothing_data();
    void dialog_refusals_writeNothing();
    void withoutCurrency_theDialogDoesNotShow();
    void rateStoredElsewhereAfterTheLook_refusedAsChangedElsewhere();
    void currencyForm_showsItsRates_andADeleteTakesThemAlong();

private:
    // Runs the dialog for a currency with a rate typed and OK pressed; the message shown, if any.
    // rateFocused: whether the dialog's focus is in the rate field afterwards.
    QString addRate(const QString &currency, const QString &rate, bool *processed = nullptr,
                    bool *rateFocused = nullptr);
    // Returns the count as text, so callers compare against strings such as "2".
    QString rateCount(const QString &currency);
    // A single session serves every test, so rows written by one test are still there for the
    // tests that run after it.
    ScreenSession m_session;
};

void tst_zcurrate::initTestCase()
{
    QVERIFY(m_session.start());
    register_admin_forms();
    rvglobal1().setCompCur(QStringLiteral("RMB"));
}

void tst_zcurrate::cleanupTestCase()
{
    m_session.stop<Tfrm_zcurrate>();
}

QString tst_zcurrate::rateCount(const QString &currency)
{
    // The currency goes through quoted_str rather than being pasted bare into the query.
    return m_session.scalar(QStringLiteral("select count(*) from RV_RATE where CURRENCYID=")
                            + quoted_str(currency));
}

QString tst_zcurrate::addRate(const QString &currency, const QString &rate, bool *processed,
                              bool *rateFocused)
{
    // The dialog is owned here and destroyed when addRate returns, so each call starts from a
    // fresh dialog.
    std::unique_ptr<Tfrm_zcurrate> dialog(make_form<Tfrm_zcurrate>());
    // KeyValue must be set before SetupForm, which fills the currency and date fields from it.
    dialog->KeyValue = currency;
    dialog->SetupForm();
    // QCOMPARE and QVERIFY return from the function they sit in, which must return void; a void
    // lambda lets them run inside this QString function. A failure still marks the test failed,
    // but addRate itself goes on.
    [&] {
        QCOMPARE(dialog->EditCurrencyID->text(), currency);
        // Only the start of the date field is checked: today's date in yyyy/MM/dd form.
        QVERIFY(dialog->EditRefDate->text().startsWith(
            QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))));
    }();
    dialog->EditRate->setText(rate);
    // Earlier boxes are cleared so the loop below sees only what this OK press raised.
    m_session.boxes->clear();
    // The dialog is shown and the rate field focused first, so rateFocused reports where the
    // dialog leaves focus after the press.
    dialog->show();
    dialog->EditRate->setFocus(); // where the clerk typed
    click(dialog->btn_ok);
    if (processed)
        *processed = dialog->ProcessedFlag == QLatin1String("Y");
    if (rateFocused)
        *rateFocused = dialog->focusWidget() == dialog->EditRate;
    // Confirmation boxes are skipped; the first other box's text is returned, and an empty string
    // means no such box appeared.
    for (const MessageBoxAnswerer::Shown &box : m_session.boxes->shown())
        if (box.kind != mkConfirmation)
            return box.text;
    return QString();
}

void tst_zcurrate::parseRate_takesPlainNumbersOnly_data()
{
    QTest::addColumn<QString>("text");
    // A rate of -1 marks a row whose text must be refused.
    QTest::addColumn<double>("rate"); // -1: refused
    QTest::newRow("decimal") << "7.25" << 7.25;
    QTest::newRow("blanks around") << " 1 " << 1.0;
    QTest::newRow("one point zero") << "1.0" << 1.0;
    QTest::newRow("empty") << "" << -1.0;
    QTest::newRow("letters") << "abc" << -1.0;
    QTest::newRow("a quote") << "7'" << -1.0;
    // The text starts with a digit, so a parser that stopped after a leading number would accept
    // 1; the whole text must be refused.
    QTest::newRow("sql after a number") << "1); delete from rv_rate; --" << -1.0;
    // Some float parsers accept "inf" as infinity; here it counts as not a number.
    QTest::newRow("infinite") << "inf" << -1.0;
}

void tst_zcurrate::parseRate_takesPlainNumbersOnly()
{
    QFETCH(QString, text);
    QFETCH(double, rate);
    // parsed starts at -1 and keeps that value when parse_rate raises instead of returning.
    double parsed = -1;
    // raised_message yields the message raised by the call, or an empty string when the call
    // returns normally, as the accepted rows show.
    const QString refused = raised_message([&] { parsed = parse_rate(text); });
    if (rate < 0) {
        QCOMPARE(refused, QStringLiteral("Rate must be a number!"));
    } else {
        QCOMPARE(refused, QString());
        QCOMPARE(parsed, rate);
    }
}

void tst_zcurrate::baseCurrency_acceptsOnlyOne()
{
    QCOMPARE(
        raised_message([] { check_base_currency_rate(QStringLiteral("RMB"), QStringLiteral("RMB"), 1.0); }),
        QString());
    // A lower-case "rmb" is still refused against "RMB", so the base-currency match ignores case.
    QCOMPARE(
        raised_message([] { check_base_currency_rate(QStringLiteral("rmb"), QStringLiteral("RMB"), 0.99); }),
        QStringLiteral("Original Currency Rate must be 1!"));
    // Any rate passes for a currency other than the base one.
    QCOMPARE(
        raised_message([] { check_base_currency_rate(QStringLiteral("USD"), QStringLiteral("RMB"), 7.1); }),
        QString());
    // The date is written as MM/dd/yyyy in quotes and the rate as a bare number, with
    // DBO_KEYED_ROW_MARK appended to the statement.
    const QString sql = rate_insert_sql(QStringLiteral("USD"), QDate(2026, 12, 14), 7.25);
    QCOMPARE(sql,
             QStringLiteral("insert into rv_rate (CURRENCYID,REFDATE,RATE) values ('USD','12/14/2026',7.25)")
                 + DBO_KEYED_ROW_MARK);
}

void tst_zcurrate::dialog_addsTodaysRate_whichTheLookupThenFinds()
{
    bool processed = false;
    QCOMPARE(addRate(QStringLiteral("USD"), QStringLiteral("7.25"), &processed), QString());
    QVERIFY(processed);
    QCOMPARE(m_session.scalar(
                 QStringLiteral("select RATE from RV_RATE where CURRENCYID='USD' and REFDATE=current_date")),
             QStringLiteral("7.25"));
    // The rate lookup at the current timestamp returns the rate stored for today.
    QCOMPARE(m_session.scalar(QStringLiteral("select ORATE from SP_ZGETCURRATE('USD', current_timestamp)")),
             QStringLiteral("7.25"));
    // a second rate that day: a clear refusal, the first one kept
    QCOMPARE(addRate(QStringLiteral("USD"), QStringLiteral("7.3"), &processed),
             QStringLiteral("The rate of USD for ")
                 + QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))
                 + QStringLiteral(" already exists!"));
    QVERIFY(!processed);
    // The refused second rate leaves two USD rows: today's, plus one already in the session's data
    // before this test.
    QCOMPARE(rateCount(QStringLiteral("USD")), QStringLiteral("2"));
    // the base currency at 1.0
    QCOMPARE(addRate(QStringLiteral("RMB"), QStringLiteral("1.0")), QString());
    // As with USD, one RMB row existed beforehand, and today's 1.0 is the second.
    QCOMPARE(rateCount(QStringLiteral("RMB")), QStringLiteral("2"));
}

void tst_zcurrate::dialog_refusals_writeNothing_data()
{
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("message");
    QTest::newRow("base currency not 1") << "RMB"
                                         << "7"
                                         << "Original Currency Rate must be 1!";
    QTest::newRow("a quote") << "HKD"
                             << "0.9'"
                             << "Rate must be a number!";
    QTest::newRow("sql text") << "HKD"
                              << "1);delete from rv_rate where 1=1;--"
                              << "Rate must be a number!";
    QTest::newRow("empty") << "HKD"
                           << ""
                           << "Rate must be a number!";
    QTest::newRow("zero") << "HKD"
                          << "0"
                          << "Rate must be greater than 0!";
    QTest::newRow("negative") << "USD"
                              << "-7.25"
                              << "Rate must be greater than 0!";
    QTest::newRow("base currency at 0") << "RMB"
                                        << "0.0"
                                        << "Rate must be greater than 0!";
}

void tst_zcurrate::dialog_refusals_writeNothing()
{
    QFETCH(QString, currency);
    QFETCH(QString, rate);
    QFETCH(QString, message);
    const QString before = m_session.scalar(QStringLiteral("select count(*) from RV_RATE"));
    bool processed = true;
    // rateFocused starts false, so only a true reported by addRate passes the check below.
    bool rateFocused = false;
    QCOMPARE(addRate(currency, rate, &processed, &rateFocused), message);
    QVERIFY(!processed);
    QVERIFY(rateFocused); // the clerk corrects the rate where he typed it
    // The count is taken over all currencies, so a write to any row would show up here.
    QCOMPARE(m_session.scalar(QStringLiteral("select count(*) from RV_RATE")), before);
}

void tst_zcurrate::withoutCurrency_theDialogDoesNotShow()
{
    m_session.boxes->clear();
    QString key;
    // An empty key stands for no currency selected: the form refuses to open and says so.
    QVERIFY(!open_process_form(QStringLiteral("ZCURRATE"), key));
    QCOMPARE(m_session.boxes->last_text(), QStringLiteral("No Currency is selected, exit."));
}

// Two workstations add the day's rate of one currency at once: both looked before either stored. The
// later insert is refused with the changed-elsewhere message in the dialog's English, never with the
// table's key, and the first rate stays.
void tst_zcurrate::rateStoredElsewhereAfterTheLook_refusedAsChangedElsewhere()
{
    // cds_query1 is the dataset the dialog's existence check runs through, so its completion hook
    // is the point to act between that check and the insert.
    TdbOClientDataset *look = zdm_master->cds_query1;
    const auto before = look->OnDataDone;
    // The flag makes the competing insert happen once, on the first successful existence query
    // only.
    bool stored = false;
    look->OnDataDone = [&](TdbOClientDataset &ds, int code, const QString &message) {
        // the other workstation stores its rate right after this dialog found none
        if (!stored && code == 0
            && ds.SQL().join(' ').contains(QLatin1String("select CurrencyID from rv_rate"))) {
            stored = true;
            // The competing row goes in through owner(), which returns an empty string on success;
            // it holds 0.95 so it can be told apart from the dialog's 0.93.
            QCOMPARE(m_session.owner(QStringLiteral("insert into RV_RATE (CURRENCYID, REFDATE, RATE) "
                                                    "values ('HKD', current_date, 0.95)")),
                     QString());
        }
        // The previous handler is still called, so the dataset goes on behaving as before.
        if (before)
            before(ds, code, message);
    };
    bool processed = true;
    bool rateFocused = false;
    const QString shown = addRate(QStringLiteral("HKD"), QStringLiteral("0.93"), &processed, &rateFocused);
    // The hook is restored before any check, because a failing QVERIFY returns at once and would
    // leave it installed for later tests.
    look->OnDataDone = before;
    QVERIFY(stored);
    QCOMPARE(shown, row_changed_message_english());
    QVERIFY(!processed);
    QVERIFY(rateFocused);
    // The competing 0.95 remains; the dialog's 0.93 was not written over it.
    QCOMPARE(m_session.scalar(
                 QStringLiteral("select RATE from RV_RATE where CURRENCYID='HKD' and REFDATE=current_date")),
             QStringLiteral("0.95"));
}

void tst_zcurrate::currencyForm_showsItsRates_andADeleteTakesThemAlong()
{
    // One currency with a single rate, so the grid must show exactly one record and the delete
    // must remove both rows.
    m_session.exec(QStringLiteral("insert into RV_CUR (CURRENCYID, DESCRIPTION) values ('EUR', 'Euro')"));
    m_session.exec(QStringLiteral(
        "insert into RV_RATE (CURRENCYID, REFDATE, RATE) values ('EUR', DATE '2020-01-01', 7.9)"));
    // Each call builds an edit host that embeds the ZCURDTL form, filtered to EUR and linked by
    // CURRENCYID, and runs the given command.
    auto open = [](Tdostatus command) {
        auto host = std::unique_ptr<Tfrm_zdtl>(make_form<Tfrm_zdtl>());
        host->ChildProgramID = QStringLiteral("ZCURDTL");
        host->Command = command;
        host->KeyFieldName = QStringLiteral("CURRENCYID");
        host->LinkFieldName = QStringLiteral("CURRENCYID");
        host->MasterFilter = QStringLiteral("CURRENCYID='EUR'");
        host->EmbedChildForm();
        return host;
    };
    {
        auto host = open(doView);
        auto *form = qobject_cast<Tfrm_zcurdtl *>(host->ChildForm());
        QVERIFY(form);
        QCOMPARE(form->EditDescription->text(), QStringLiteral("Euro"));
        QVERIFY(form->Grid_rate->dataSet());
        QCOMPARE(form->Grid_rate->dataSet()->RecordCount(), 1);
        // In view mode the currency button is disabled.
        QVERIFY(!form->btn_CurrencyID->isEnabled());
    }
    auto host = open(doDel);
    // The Yes answer is queued for the delete confirmation before the command runs.
    m_session.boxes->queue_answers({mrYes});
    QCOMPARE(host->RunEditCommand(), int(QDialog::Accepted));
    QCOMPARE(m_session.scalar(QStringLiteral("select count(*) from RV_CUR where CURRENCYID='EUR'")),
             QStringLiteral("0"));
    // Deleting the currency also removed its rate.
    QCOMPARE(rateCount(QStringLiteral("EUR")), QStringLiteral("0"));
}

QTEST_MAIN(tst_zcurrate)
#include "tst_zcurrate.moc"
