// A document screen's text editor holds no more than its column: an editor made without a length of its
// own takes the size of the field it is bound to, so that what the clerk types is never cut or refused by
// the database on the save. Checked against the database's own column lengths on the screens of every
// kind, header and line editors alike.

#include "support/screen_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/doclookup.h"
#include "framework/field_link.h"
#include "framework/form_registry.h"
#include "framework/zdocument.h"
#include "shell/program.h"

#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QtTest>

class tst_document_field_lengths : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void typedText_stopsAtTheColumn_data();
    void typedText_stopsAtTheColumn();
    void everyTextEditor_holdsNoMoreThanItsColumn_data();
    void everyTextEditor_holdsNoMoreThanItsColumn();

private:
    // The characters the database keeps in the column the editor's field is read from; 0 when the field is
    // no text column of the table (a number, or a value the statement computes).
    int columnLength(const QLineEdit *edit);
    Tfrm_zdocument *openNew(const QString &screen);
    // Types more than the column holds into the editor, a line opened first for a line editor.
    void typeTooLong(const QString &screen, const QString &editor, const QStringList &header);

    ScreenSession m_s;
};

void tst_document_field_lengths::initTestCase()
{
    QVERIFY(m_s.start());
    register_program_forms();
}

void tst_document_field_lengths::cleanupTestCase()
{
    m_s.stop<Tfrm_zdocument>();
}

int tst_document_field_lengths::columnLength(const QLineEdit *edit)
{
    const TFieldLink *link = field_link_of(edit);
    if (!link || !link->dataSet())
        return 0;
    const QString table = link->dataSet()->ServerTableName().trimmed().toUpper();
    return m_s
        .scalar(QStringLiteral("select f.rdb$character_length from rdb$relation_fields r join rdb$fields f "
                               "on f.rdb$field_name=r.rdb$field_source where r.rdb$relation_name=%1 and "
                               "r.rdb$field_name=%2 and f.rdb$field_type in (14, 37)")
                    .arg(quoted_str(table), quoted_str(link->fieldName().trimmed().toUpper())))
        .toInt();
}

Tfrm_zdocument *tst_document_field_lengths::openNew(const QString &screen)
{
    auto *f = qobject_cast<Tfrm_zdocument *>(FormRegistry::create(screen));
    if (!f)
        return nullptr;
    f->OpenMode = Tfrm_zsimple::omNew;
    f->Prepare_screen();
    f->show();
    f->activateWindow();
    if (!QTest::qWaitForWindowActive(f))
        qWarning("window not active");
    return f;
}

void tst_document_field_lengths::typedText_stopsAtTheColumn_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QStringList>("header"); // "FIELD=value": what the header needs before a line
    const struct
    {
        const char *screen;
        const char *editor;
        QStringList header = {};
    } cases[] = {
        {"Tfrm_qxtype", "EditRemarkH"},    {"Tfrm_qxtype", "EditCNAME", {"VTYPE=T"}},
        {"Tfrm_qxcash", "Edit_ACCNO"},     {"Tfrm_qxcash", "Edit_ACCKHBANK"},
        {"Tfrm_qxcash", "Edit_REASON"},    {"Tfrm_ap", "EditRemarkH"},
        {"Tfrm_ap", "Edit_VENDORCNAME"},   {"Tfrm_ar", "edit_REMARK"},
        {"Tfrm_ar", "Edit_VINVOICENO"},    {"Tfrm_issue", "Edit_VUSER"},
        {"Tfrm_issueprod", "Edit_REMARK"}, {"Tfrm_prodin", "Edit_LREMARK", {"ITEMNO=P1"}},
        {"Tfrm_issueplan", "Edit_REMARK"}, {"Tfrm_bomdtl", "Edit_REMARKH"},
        {"Tfrm_po", "Edit_REMARK"},        {"Tfrm_so", "Edit_HETONGNO"},
        {"Tfrm_sale", "Edit_SENDREN"},     {"Tfrm_mpf", "editSCHEMENAME"},
        {"Tfrm_mpf", "editCaseNo"},        {"Tfrm_othertran", "editCHEQUENO", {"VTYPE=T"}},
        {"Tfrm_othertran", "editREMARKH"},
    };
    for (const auto &c : cases)
        QTest::addRow("%s %s", c.screen, c.editor)
            << QString::fromLatin1(c.screen) << QString::fromLatin1(c.editor) << c.header;
}

void tst_document_field_lengths::typedText_stopsAtTheColumn()
{
    QFETCH(QString, screen);
    QFETCH(QString, editor);
    QFETCH(QStringList, header);
    try {
        typeTooLong(screen, editor, header);
    } catch (const AppError &e) {
        QFAIL(qPrintable(e.message()));
    }
}

void tst_document_field_lengths::typeTooLong(const QString &screen, const QString &editor,
                                             const QStringList &header)
{
    QPointer<Tfrm_zdocument> f = openNew(screen);
    QVERIFY(f);
    auto closeScreen = qScopeGuard([&f] {
        if (f) {
            f->close();
            delete f.data();
        }
    });
    auto *edit = f->findChild<QLineEdit *>(editor);
    QVERIFY2(edit, qPrintable(editor));
    if (f->P_Detail->isAncestorOf(edit)) {
        // A line editor takes input once a line is open, for some documents only after the party.
        if (TDocLookup *party = f->PartyLookup()) {
            TdbOClientDataset *rows = party->List();
            QVERIFY2(rows->Active() && rows->RowCount() > 0, "no party to pick");
            QVERIFY(party->Pick(rows->FieldValue(0, 0).toString()));
        }
        for (const QString &value : header)
            f->Session().SetHeader(value.section(QLatin1Char('='), 0, 0), value.section(QLatin1Char('='), 1));
        m_s.boxes->clear();
        f->btn_detailnewClick();
        QVERIFY2(f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    }
    QVERIFY2(edit->isEnabled() && !edit->isReadOnly(), qPrintable(editor));

    const int length = columnLength(edit);
    QVERIFY2(length > 0, qPrintable(editor + QStringLiteral(" is bound to no text column")));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString(length + 5, QLatin1Char('W')));
    QCOMPARE(edit->text(), QString(length, QLatin1Char('W')));
}

void tst_document_field_lengths::everyTextEditor_holdsNoMoreThanItsColumn_data()
{
    QTest::addColumn<QString>("screen");
    for (const char *screen : {"Tfrm_qxtype", "Tfrm_qxcash", "Tfrm_ap", "Tfrm_ar", "Tfrm_issue",
                               "Tfrm_issueprod", "Tfrm_prodin", "Tfrm_issueplan", "Tfrm_bomdtl", "Tfrm_po",
                               "Tfrm_stockin", "Tfrm_so", "Tfrm_sale", "Tfrm_mpf", "Tfrm_othertran"})
        QTest::newRow(screen) << QString::fromLatin1(screen);
}

void tst_document_field_lengths::everyTextEditor_holdsNoMoreThanItsColumn()
{
    // The shown-only editors too: what a lookup writes into them is what the column holds.
    QFETCH(QString, screen);
    QPointer<Tfrm_zdocument> f;
    try {
        f = openNew(screen);
    } catch (const AppError &e) {
        QFAIL(qPrintable(e.message()));
    }
    QVERIFY(f);
    auto closeScreen = qScopeGuard([&f] {
        if (f) {
            f->close();
            delete f.data();
        }
    });
    QStringList longer;
    int checked = 0;
    for (QLineEdit *edit : f->findChildren<QLineEdit *>()) {
        const int length = columnLength(edit);
        if (length <= 0)
            continue;
        ++checked;
        if (edit->maxLength() > length)
            longer << QStringLiteral("%1 takes %2, its column %3")
                          .arg(edit->objectName())
                          .arg(edit->maxLength())
                          .arg(length);
    }
    QVERIFY2(checked > 0, qPrintable(screen));
    QVERIFY2(longer.isEmpty(), qPrintable(screen + QStringLiteral(": ") + longer.join(QStringLiteral("; "))));
}

QTEST_MAIN(tst_document_field_lengths)
#include "tst_document_field_lengths.moc"
