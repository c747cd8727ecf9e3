// The register screens, the setup wizard and the quotation screens hold a bound text editor to its column:
// the editor takes its length from the field it is bound to, never from a number of the screen's own, so
// that what the clerk types is neither cut shorter than the column keeps nor refused by the database on
// the save. Checked against the database's own column lengths.

#include "support/screen_fixture.h"
#include "edit_host_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/field_link.h"
#include "framework/form_registry.h"
#include "framework/zdtl.h"
#include "modules/master/price_quotation.h"
#include "shell/program.h"
#include "shell/setparm.h"

#include <QHash>
#include <QLineEdit>
#include <QtTest>

#include <memory>

class tst_bound_edit_lengths : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyBoundEditor_holdsItsColumnsLength_data();
    void everyBoundEditor_holdsItsColumnsLength();
    void typedText_stopsAtTheColumn_data();
    void typedText_stopsAtTheColumn();

private:
    // The characters the database keeps in the text column the editor's field is read from; 0 when the
    // editor is bound to none (a search box, a number, a value the statement computes).
    int columnLength(const QLineEdit *edit);
    // Opens screen as the clerk finds it ready for input: a register on a new record, the setup wizard on
    // the settings row, a quotation screen with a new quotation of an item. Null when it could not be
    // opened (the reason logged).
    std::unique_ptr<QWidget> open(const QString &screen);
    std::unique_ptr<QWidget> openReady(const QString &screen);

    ScreenSession m_s;
    QHash<QString, QHash<QString, int>> m_columns; // table: its text columns' lengths
};

void tst_bound_edit_lengths::initTestCase()
{
    QVERIFY(m_s.start());
    register_program_forms();
}

void tst_bound_edit_lengths::cleanupTestCase()
{
    m_s.stop<Tfrm_zdtl>();
}

int tst_bound_edit_lengths::columnLength(const QLineEdit *edit)
{
    const TFieldLink *link = field_link_of(edit);
    if (!link || !link->dataSet())
        return 0;
    const QString table = link->dataSet()->ServerTableName().trimmed().toUpper();
    if (table.isEmpty())
        return 0;
    if (!m_columns.contains(table)) {
        QHash<QString, int> &columns = m_columns[table];
        const QString list = m_s.scalar(
            QStringLiteral("select list(trim(r.rdb$field_name) || '=' || f.rdb$character_length, ';') from "
                           "rdb$relation_fields r join rdb$fields f on f.rdb$field_name=r.rdb$field_source "
                           "where r.rdb$relation_name=%1 and f.rdb$field_type in (14, 37)")
                .arg(quoted_str(table)));
        for (const QString &column : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            columns.insert(column.section(QLatin1Char('='), 0, 0),
                           column.section(QLatin1Char('='), 1).toInt());
    }
    return m_columns.value(table).value(link->fieldName().trimmed().toUpper());
}

std::unique_ptr<QWidget> tst_bound_edit_lengths::open(const QString &screen)
{
    try {
        return openReady(screen);
    } catch (const AppError &e) {
        qWarning("%s: %s", qPrintable(screen), qPrintable(e.message()));
        return nullptr;
    }
}

std::unique_ptr<QWidget> tst_bound_edit_lengths::openReady(const QString &screen)
{
    static const QHash<QString, QString> registers = {
        {QStringLiteral("QXITEM"), QStringLiteral("ITEMNO")},
        {QStringLiteral("VENDOR"), QStringLiteral("VENDORID")},
        {QStringLiteral("CUSTOMER"), QStringLiteral("CUSTID")},
        {QStringLiteral("HETONG"), QStringLiteral("HETONGNO")},
        {QStringLiteral("GUDING"), QStringLiteral("VTXNO")},
    };
    m_s.boxes->clear();
    if (registers.contains(screen)) {
        std::unique_ptr<Tfrm_zdtl> host =
            open_edit_host(screen, doInsert, QStringLiteral("1=2"), registers.value(screen));
        if (!host->ChildForm())
            qWarning("%s: %s", qPrintable(screen), qPrintable(m_s.boxes->last_text()));
        return host;
    }
    if (screen == QLatin1String("SETPARM")) {
        auto wizard = std::make_unique<Tfrm_setparm>();
        wizard->show();
        return wizard;
    }
    std::unique_ptr<QWidget> w(FormRegistry::create(FormRegistry::class_name_for_program(screen)));
    auto *f = qobject_cast<Tfrm_pricequotation *>(w.get());
    if (!f)
        return nullptr;
    f->show();
    // A quotation is typed once an item is found and Add pressed.
    type_into(f->EditItemNo, m_s.scalar(QStringLiteral(
                                 "select first 1 itemno from qxitem where status<>'X' order by itemno")));
    click(f->btn_Query);
    click(f->btnInAdd);
    if (!f->Editing())
        qWarning("%s: no quotation added: %s", qPrintable(screen), qPrintable(m_s.boxes->last_text()));
    return w;
}

void tst_bound_edit_lengths::everyBoundEditor_holdsItsColumnsLength_data()
{
    QTest::addColumn<QString>("screen");
    for (const char *screen :
         {"QXITEM", "VENDOR", "CUSTOMER", "HETONG", "GUDING", "SETPARM", "VENDPRICE", "CUSTPRICE"})
        QTest::newRow(screen) << QString::fromLatin1(screen);
}

void tst_bound_edit_lengths::everyBoundEditor_holdsItsColumnsLength()
{
    // Shorter is as wrong as longer: the clerk could not type what the column keeps. The shown-only
    // editors too: what a lookup writes into them is what the column holds.
    QFETCH(QString, screen);
    std::unique_ptr<QWidget> w = open(screen);
    QVERIFY(w);
    QStringList wrong;
    int checked = 0;
    for (QLineEdit *edit : w->findChildren<QLineEdit *>()) {
        const int length = columnLength(edit);
        if (length <= 0)
            continue;
        ++checked;
        if (edit->maxLength() != length)
            wrong << QStringLiteral("%1 takes %2, its column %3")
                         .arg(edit->objectName())
                         .arg(edit->maxLength())
                         .arg(length);
    }
    QVERIFY2(checked > 2, qPrintable(screen));
    QVERIFY2(wrong.isEmpty(), qPrintable(screen + QStringLiteral(": ") + wrong.join(QStringLiteral("; "))));
}

void tst_bound_edit_lengths::typedText_stopsAtTheColumn_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("editor");
    const std::pair<const char *, const char *> cases[] = {
        {"QXITEM", "Edit_itemno"},     {"QXITEM", "Edit_VDesc"},       {"VENDOR", "Edit_CName"},
        {"CUSTOMER", "Edit_REMARK"},   {"HETONG", "Edit_YIADDR"},      {"GUDING", "Edit_VDESC"},
        {"GUDING", "Edit_REMARK"},     {"SETPARM", "EditCompAlias"},   {"SETPARM", "EditPrefix"},
        {"SETPARM", "EditCurrencyID"}, {"SETPARM", "EditSMTPServer"},  {"SETPARM", "EditUserEmail"},
        {"SETPARM", "EditReportPath"}, {"SETPARM", "EditLETTERTYPE1"}, {"VENDPRICE", "Edit_REMARK"},
        {"VENDPRICE", "Edit_LIANXI"},  {"CUSTPRICE", "Edit_REMARK"},   {"CUSTPRICE", "Edit_QXREN"},
    };
    for (const auto &[screen, editor] : cases)
        QTest::addRow("%s %s", screen, editor) << QString::fromLatin1(screen) << QString::fromLatin1(editor);
}

void tst_bound_edit_lengths::typedText_stopsAtTheColumn()
{
    QFETCH(QString, screen);
    QFETCH(QString, editor);
    std::unique_ptr<QWidget> w = open(screen);
    QVERIFY(w);
    auto *edit = w->findChild<QLineEdit *>(editor);
    QVERIFY2(edit, qPrintable(editor));
    QVERIFY2(edit->isEnabled() && !edit->isReadOnly(), qPrintable(editor));
    const int length = columnLength(edit);
    QVERIFY2(length > 0, qPrintable(editor + QStringLiteral(" is bound to no text column")));

    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString(length + 5, QLatin1Char('W')));
    // the report path is kept in small letters, the other settings in capitals
    QCOMPARE(edit->text().toUpper(), QString(length, QLatin1Char('W')));
}

QTEST_MAIN(tst_bound_edit_lengths)
#include "tst_bound_edit_lengths.moc"
