// Vendors and customers, the twin register screens, in the edit host against the embedded server: the
// code drawn with its prefix, the checks in order, copy, cancel and the refused delete.

#include "support/screen_fixture.h"
#include "register_host.h"

#include "dataaccess/client/dataset_helpers.h"
#include "modules/all/all_forms.h"
#include "modules/master/customer.h"
#include "modules/master/vendor.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

#include <tuple>

// Each slot runs once for the vendor program and once for the customer program, from add_parties
// or from its own table in checks_data; open() reads that row's program and fills the per-party
// members before any query uses them.
class tst_party_register : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void insert_data();
    void insert();
    void checks_data();
    void checks();
    void copy_data();
    void copy();
    void deleteRefused_cancelToX_data();
    void deleteRefused_cancelToX();

private:
    // Must be called inside a data-driven slot, because it fetches the "program" column of the
    // current row. It records the party's code field, table, prefix and subject word, then opens
    // the register screen into m_host.
    Tfrm_partyregister *open(Tdostatus command, const QString &key = QString());
    // Relies on m_field and m_table from an earlier open() in the same row; gives a code known to
    // be stored, used as the source for copy and as the key for delete and cancel.
    QString existing() const;

    // Started once in initTestCase and stopped in cleanupTestCase; every row's screens, queries
    // and raised messages go through this one session.
    ScreenSession m_s;
    // Holds the edit host of the screen under test; cleanup releases it after every row, and tests
    // reset it themselves to drop a screen that was only opened to learn the party.
    std::unique_ptr<Tfrm_zdtl> m_host;
    // Filled by open() for the current row and left stale from the previous row until open() runs
    // again.
    QString m_program, m_field, m_table, m_prefix, m_subject;
};

void tst_party_register::initTestCase()
{
    // If the embedded server fails to start, the run stops here, because every row reads and
    // writes its database.
    QVERIFY(m_s.start());
    register_modules_forms();
}

// Every test runs for the vendors and for the customers.
static void add_parties()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("vendor") << "VENDOR";
    QTest::newRow("customer") << "CUSTOMER";
}

void tst_party_register::init()
{
    // Clears the recorded message boxes so a message left by the previous row cannot be taken for
    // this row's message.
    m_s.boxes->clear();
}

void tst_party_register::cleanup()
{
    // Drops the screen after every row, including a row that failed midway, so the next row starts
    // without one.
    m_host.reset();
}

void tst_party_register::cleanupTestCase()
{
    m_s.stop<Tfrm_zdtl>();
}

Tfrm_partyregister *tst_party_register::open(Tdostatus command, const QString &key)
{
    QFETCH(QString, program);
    // Only the exact text "VENDOR" selects the vendor field, table, prefix V and subject word; any
    // other program gets the customer ones.
    const bool vendor = program == QLatin1String("VENDOR");
    m_program = program;
    m_field = vendor ? QStringLiteral("VENDORID") : QStringLiteral("CUSTID");
    m_table = vendor ? QStringLiteral("vendor") : QStringLiteral("customer");
    m_prefix = vendor ? QStringLiteral("V") : QStringLiteral("C");
    m_subject = vendor ? QStringLiteral("供应商") : QStringLiteral("客户");
    // For the vendor row this opens program VENDOR keyed on VENDORID; key is empty for an insert.
    return open_register<Tfrm_partyregister>(m_host, program, m_field, command, key);
}

QString tst_party_register::existing() const
{
    // first 1 with order by gives the smallest code, e.g. for customers "select first 1 CUSTID
    // from customer order by CUSTID".
    return m_s.scalar(QStringLiteral("select first 1 %1 from %2 order by %1").arg(m_field, m_table));
}

void tst_party_register::insert_data()
{
    add_parties();
}

void tst_party_register::insert()
{
    Tfrm_partyregister *f = open(doInsert);
    // The screen built for each program is its own subclass of the shared party register form.
    QVERIFY(m_program == QLatin1String("VENDOR") ? qobject_cast<Tfrm_vendor *>(f) != nullptr
                                                 : qobject_cast<Tfrm_customer *>(f) != nullptr);
    QCOMPARE(f->windowTitle(), m_subject + QStringLiteral("信息"));
    auto *code = f->CodeEdit;
    // A new record comes with a drawn code that already carries the party's prefix, and the code
    // field stays editable.
    QVERIFY(code->text().startsWith(m_prefix));
    QVERIFY(code->isEnabled());
    // a code typed in lower case shows and is stored in capitals
    const QString typed = m_prefix.toLower() + QStringLiteral("x") + code->text().mid(1);
    type_into(code, typed);
    type_into(f->Edit_CName, QStringLiteral("New ") + m_prefix);
    type_into(f->findChild<QLineEdit *>(QStringLiteral("Edit_CONTACTS")), QStringLiteral("Zhang"));
    m_host->btn_okClick();
    // The row is looked up by the upper-cased code, so it is found only if the screen stored
    // capitals; the concatenation expects name, contact and status O of a new record.
    QCOMPARE(m_s.scalar(QStringLiteral("select cname || contacts || status from %1 where %2=%3")
                            .arg(m_table, m_field, quoted_str(typed.toUpper()))),
             QStringLiteral("New ") + m_prefix + QStringLiteral("ZhangO"));
}

// Builds its own rows instead of calling add_parties, because each row also needs the party's
// prefix and subject word inside its code and message; row names read like "CUSTOMER comma".
void tst_party_register::checks_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QString chars = register_code_char_message();
    for (const auto &party : {std::tuple{"VENDOR", "V", "供应商"}, std::tuple{"CUSTOMER", "C", "客户"}}) {
        const char *program = std::get<0>(party), *prefix = std::get<1>(party), *subject = std::get<2>(party);
        const QString p = QString::fromLatin1(prefix), s = QString::fromUtf8(subject);
        const auto row = [&](const char *name, const QString &code, const QString &cname,
                             const QString &message) {
            QTest::addRow("%s %s", program, name) << QString::fromLatin1(program) << code << cname << message;
        };
        const QString n = QStringLiteral("n");
        // A single blank counts as an empty code.
        row("empty code", QStringLiteral(" "), n, s + QStringLiteral("编号不能为空!"));
        // The code is valid here so that the name check is the one reached.
        row("empty name", p + QStringLiteral("9"), QStringLiteral(" "), QStringLiteral("中文名称不能为空!"));
        row("comma", p + QStringLiteral("9,1"), n, chars);
        row("percent", p + QStringLiteral("9%"), n, chars);
        row("question mark", p + QStringLiteral("9?"), n, chars);
        row("quote", p + QStringLiteral("9'"), n, chars);
        // Z9 has no forbidden character, so only the prefix check refuses it.
        row("prefix", QStringLiteral("Z9"), n,
            s + QStringLiteral("编号必须以 ") + p + QStringLiteral(" 开头!"));
        // A marker, replaced in checks() once open() has set the table to read a stored code from.
        row("taken", QStringLiteral("<existing>"), n, s + QStringLiteral("编号已经存在,不能重复!"));
    }
}

void tst_party_register::checks()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    Tfrm_partyregister *f = open(doInsert);
    if (code == QLatin1String("<existing>"))
        code = existing() + QStringLiteral(" ");
    // Writes the dataset fields directly, bypassing the edit widgets, so the checks see exactly
    // these values.
    set_field(*f->MasterDataSet(), m_field.toLatin1().constData(), code);
    set_field(*f->MasterDataSet(), "CNAME", name);
    QCOMPARE(raised_message([&] { m_host->btn_okClick(); }), message);
    // A refused save leaves the record in insert state for the user to correct.
    QCOMPARE(f->MasterDataSet()->State(), TDataSetState::dsInsert);
}

void tst_party_register::copy_data()
{
    add_parties();
}

void tst_party_register::copy()
{
    // Opened only so that m_field and m_table are set for existing(); the screen is released at
    // once.
    open(doInsert); // to learn the party's table
    m_host.reset();
    const QString source = existing();
    Tfrm_partyregister *f = open(doCopy, source);
    const QString code = f->CodeEdit->text();
    QVERIFY(code.startsWith(m_prefix));
    // A copy draws a fresh prefixed code instead of keeping the source's.
    QVERIFY(code != source);
    m_host->btn_okClick();
    const auto row = [&](const QString &key) {
        return m_s.scalar(
            QStringLiteral("select cname || contacts || address1 || phoneno from %1 where %2=%3")
                .arg(m_table, m_field, quoted_str(key)));
    };
    // Name, contacts, address and phone of the copy equal those of the source row.
    QCOMPARE(row(code), row(source));
    // The copy is stored active, with status O, whatever the source's status.
    QCOMPARE(m_s.scalar(
                 QStringLiteral("select status from %1 where %2=%3").arg(m_table, m_field, quoted_str(code))),
             QStringLiteral("O"));
}

void tst_party_register::deleteRefused_cancelToX_data()
{
    add_parties();
}

void tst_party_register::deleteRefused_cancelToX()
{
    open(doInsert);
    m_host.reset();
    const QString key = existing();
    open(doDel, key);
    // Deleting is refused with a message naming the party and pointing to the red X for
    // cancelling.
    QCOMPARE(raised_message([&] { m_host->RunEditCommand(); }),
             m_subject + QStringLiteral("编号不能删除,可以按红色的X作废该物品!"));
    open(doChgStatus, key);
    QCOMPARE(m_host->RunEditCommand(), int(QDialog::Accepted));
    // "1X" means the row is still there, exactly once, and now has status X.
    QCOMPARE(m_s.scalar(QStringLiteral("select count(*) || max(status) from %1 where %2=%3")
                            .arg(m_table, m_field, quoted_str(key))),
             QStringLiteral("1X"));
    // a cancelled record shows ticked, and unticking it brings it back
    Tfrm_partyregister *f = open(doEdit, key);
    // A cancelled record opens with check_Status ticked.
    QVERIFY(f->check_Status->isChecked());
    f->check_Status->click();
    // Saving after the untick writes status O back.
    m_host->btn_okClick();
    QCOMPARE(m_s.scalar(
                 QStringLiteral("select status from %1 where %2=%3").arg(m_table, m_field, quoted_str(key))),
             QStringLiteral("O"));
}

QTEST_MAIN(tst_party_register)
#include "tst_party_register.moc"
