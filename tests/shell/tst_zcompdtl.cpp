// The company record in the edit host: the name is never edited, the other inputs follow the record's
// state, and a change is stored with its stamp.

#include "support/screen_fixture.h"

#include "dataaccess/routines/sql_builders.h"

#include "framework/zdtl.h"
#include "shell/zcompdtl.h"
#include "shell/zusrdtl.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

// Opens the company detail inside the edit host, first in view mode and then in edit mode, against
// the first company in RV_RCO.
class tst_zcompdtl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void view_greysEveryInput_edit_storesTheChangeButNeverTheName();

private:
    // Builds a host for the ZCOMPDTL child, keyed on NAME and filtered to m_name, and embeds the
    // child so that ChildForm() returns it.
    std::unique_ptr<Tfrm_zdtl> open(Tdostatus command);
    ScreenSession m_session;
    QString m_name;
};

void tst_zcompdtl::initTestCase()
{
    QVERIFY(m_session.start());
    register_admin_forms();
    dm_master1->LanguageID = QStringLiteral("C");
    // The test needs at least one company row, and it uses whichever NAME comes first.
    m_name = m_session.scalar(QStringLiteral("select first 1 NAME from RV_RCO"));
    QVERIFY(!m_name.isEmpty());
}

void tst_zcompdtl::cleanupTestCase()
{
    m_session.stop<Tfrm_zdtl>();
}

std::unique_ptr<Tfrm_zdtl> tst_zcompdtl::open(Tdostatus command)
{
    std::unique_ptr<Tfrm_zdtl> host(make_form<Tfrm_zdtl>());
    host->ChildProgramID = QStringLiteral("ZCOMPDTL");
    host->Command = command;
    host->KeyFieldName = QStringLiteral("NAME");
    // quoted_str makes the name a literal, so a name containing a quote still filters correctly.
    host->MasterFilter = QStringLiteral("NAME=") + quoted_str(m_name);
    host->EmbedChildForm();
    return host;
}

void tst_zcompdtl::view_greysEveryInput_edit_storesTheChangeButNeverTheName()
{
    {
        auto host = open(doView);
        auto *form = qobject_cast<Tfrm_zcompdtl *>(host->ChildForm());
        QVERIFY(form);
        QCOMPARE(form->EditName->text(), m_name);
        for (QWidget *input : form->editableInputs())
            QVERIFY2(!input->isEnabled(), qPrintable(input->objectName()));
    }
    auto host = open(doEdit);
    auto *form = qobject_cast<Tfrm_zcompdtl *>(host->ChildForm());
    // The name counts as uneditable if it is either read-only or disabled.
    QVERIFY(form->EditName->isReadOnly() || !form->EditName->isEnabled());
    for (QWidget *input : form->editableInputs())
        QVERIFY2(input->isEnabled(), qPrintable(input->objectName()));
    // LASTSTAFF is expected to take this user code when the change is stored.
    rvglobal1().setUserCode(QStringLiteral("ADMIN"));
    // The typing waits until the host is shown, and Ctrl+Return then saves it, so RunEditCommand
    // returns Accepted.
    when_shown<Tfrm_zdtl>([&](Tfrm_zdtl *shown) {
        type_into(form->EditPhone, QStringLiteral("010-1234"));
        // The apostrophe and ampersand must be stored exactly as typed.
        type_into(form->EditOwnby, QStringLiteral("O'Brien & Co"));
        press(shown, Qt::Key_Return, Qt::ControlModifier);
    });
    QCOMPARE(host->RunEditCommand(), int(QDialog::Accepted));
    QCOMPARE(m_session.scalar(
                 QStringLiteral("select PHONE || '|' || OWNBY || '|' || LASTSTAFF from RV_RCO where NAME=")
                 + quoted_str(m_name)),
             QStringLiteral("010-1234|O'Brien & Co|ADMIN"));
}

QTEST_MAIN(tst_zcompdtl)
#include "tst_zcompdtl.moc"
