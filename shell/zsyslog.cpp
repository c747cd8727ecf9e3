/*
 * Provides two screens: the support-log detail over cds_syslog, and an editor for the company
 * setup's history-log text. The log screen puts the prefix combo and key number on one row and
 * binds the dates and text fields. Each of the two remark ids gets a button that processes the
 * remark field and a read-only memo that then redraws it. Copying an entry clears its number, sets
 * status O and duplicates both remarks; saving shows any notice the data module hands back. The
 * history screen loads its text in FormCreate and stores it on OK, and both are gated by
 * developer_mode.
 */
#include "shell/zsyslog.h"

#include "shell/setup_text_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/version_info.h"
#include "framework/error_guard.h"
#include "framework/kwedits.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Width handed to DisplayRemarkMemo when it lays out the remark text in either memo.
constexpr int kRemarkMemoWidth = 640;

// Builds one of the two remark buttons. The callers pass texts with &, so Alt plus that letter
// presses the button.
QToolButton *remark_button(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(hint);
    return button;
}

// The memo only displays the remark, because changes go through its button. It is read only and
// capped at 90 pixels high.
QPlainTextEdit *remark_memo(QWidget *parent, const char *name)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    memo->setReadOnly(true);
    memo->setMaximumHeight(90);
    return memo;
}

} // namespace

Tfrm_zsyslog::Tfrm_zsyslog(QWidget *parent)
    : Tfrm_zdtlmas(parent)
{
    setWindowTitle(QStringLiteral("System Support Log"));
    setMasterDataSet(zdm_master->cds_syslog);

    EditKeyNo = new QLineEdit(Panel_master);
    EditKeyNo->setObjectName(QStringLiteral("EditKeyNo"));
    // The key is bound upper case. Prepare_screen later hands it, together with the combo, to
    // PrepareDocNoFields for DocID.
    bindControl(EditKeyNo, QStringLiteral("KEYNO"), nullptr, UpperCase);
    ComboPrefixID = new QComboBox(Panel_master);
    ComboPrefixID->setObjectName(QStringLiteral("ComboPrefixID"));
    bindControl(ComboPrefixID, QStringLiteral("PREFIXID"));
    auto *number = new QHBoxLayout;
    number->addWidget(ComboPrefixID);
    number->addWidget(EditKeyNo);
    // Prefix and key share one labelled row, since together they form the log number.
    masterLayout()->addRow(QStringLiteral("Log No."), number);

    EditIssueDate = new TKWcxDBDateEdit(Panel_master);
    EditIssueDate->setObjectName(QStringLiteral("EditIssueDate"));
    bindControl(EditIssueDate, QStringLiteral("ISSUEDATE"));
    masterLayout()->addRow(QStringLiteral("Date"), EditIssueDate);
    EditRefKey = addEdit(QStringLiteral("REFKEY"), QStringLiteral("Reference Log No."), UpperCase);
    EditRefKey->setObjectName(QStringLiteral("EditRefKey"));
    // Typing stops at 10 characters in the reference edit.
    EditRefKey->setMaxLength(10);
    EditProjectID = addEdit(QStringLiteral("PROJECTID"), QStringLiteral("Project ID"), UpperCase);
    EditProjectID->setObjectName(QStringLiteral("EditProjectID"));
    EditProgramID = addEdit(QStringLiteral("PROGRAMID"), QStringLiteral("Program ID"), UpperCase);
    EditProgramID->setObjectName(QStringLiteral("EditProgramID"));
    // STATUS cannot be typed here; CopyMasterFieldProcess is where this screen itself writes it.
    EditSTATUS = addEdit(QStringLiteral("STATUS"), QStringLiteral("Status"), ReadOnlyControl);
    EditSTATUS->setObjectName(QStringLiteral("EditSTATUS"));
    EditDescription = addEdit(QStringLiteral("DESCRIPTION"), QStringLiteral("Description"));
    EditDescription->setObjectName(QStringLiteral("EditDescription"));
    EditIssuedBy = addEdit(QStringLiteral("ISSUEBY"), QStringLiteral("Issued By"), UpperCase);
    EditIssuedBy->setObjectName(QStringLiteral("EditIssuedBy"));
    EditFollowby = addEdit(QStringLiteral("FOLLOWBY"), QStringLiteral("Followed By"), UpperCase);
    EditFollowby->setObjectName(QStringLiteral("EditFollowby"));
    EditCompleteDate = new TKWcxDBDateEdit(Panel_master);
    EditCompleteDate->setObjectName(QStringLiteral("EditCompleteDate"));
    bindControl(EditCompleteDate, QStringLiteral("COMPLETEDATE"));
    masterLayout()->addRow(QStringLiteral("Completed Date"), EditCompleteDate);

    btn_issueremark =
        remark_button(Panel_master, "btn_issueremark", QStringLiteral("&I"), QStringLiteral("Issue Remark"));
    MemoIssue = remark_memo(Panel_master, "MemoIssue");
    auto *issue = new QHBoxLayout;
    issue->addWidget(btn_issueremark);
    issue->addWidget(MemoIssue);
    masterLayout()->addRow(QStringLiteral("Issued By Remark"), issue);
    btn_followremark = remark_button(Panel_master, "btn_followremark", QStringLiteral("&F"),
                                     QStringLiteral("Follow Remark"));
    MemoFollow = remark_memo(Panel_master, "MemoFollow");
    auto *follow = new QHBoxLayout;
    follow->addWidget(btn_followremark);
    follow->addWidget(MemoFollow);
    masterLayout()->addRow(QStringLiteral("Followed By Remark"), follow);

    connect(btn_issueremark, &QToolButton::clicked, this, guarded(this, [this] { btn_issueremarkClick(); }));
    connect(btn_followremark, &QToolButton::clicked, this,
            guarded(this, [this] { btn_followremarkClick(); }));

    // A new entry starts at the key number, while an edited one starts at the issue date.
    InsertFocusControl = EditKeyNo;
    EditFocusControl = EditIssueDate;
}

void Tfrm_zsyslog::Prepare_screen()
{
    // The doc-number helper sets up the key edit and prefix combo for this document type and the
    // master dataset.
    PrepareDocNoFields(EditKeyNo, ComboPrefixID, DocID, MasterDataSet());
}

void Tfrm_zsyslog::btn_issueremarkClick()
{
    // ProcessRemarkField works on the REMARKID field itself. The id is therefore read again from
    // the record afterwards, before the memo is redrawn from it.
    ProcessRemarkField(MasterDataSet(), QStringLiteral("REMARKID"), 0);
    DisplayRemarkMemo(MemoIssue, masterText(QStringLiteral("REMARKID")), kRemarkMemoWidth);
}

void Tfrm_zsyslog::btn_followremarkClick()
{
    // Same steps as the issue remark, applied to the follower's REMARKID2 and its memo.
    ProcessRemarkField(MasterDataSet(), QStringLiteral("REMARKID2"), 0);
    DisplayRemarkMemo(MemoFollow, masterText(QStringLiteral("REMARKID2")), kRemarkMemoWidth);
}

void Tfrm_zsyslog::CopyMasterFieldProcess()
{
    TdbOClientDataset *ds = MasterDataSet();
    // An empty key leaves the copy without the source's number, and its status is set to O.
    ds->FieldByName(QStringLiteral("KEYNO"))->setAsString(QString());
    ds->FieldByName(QStringLiteral("STATUS"))->setAsString(QStringLiteral("O"));
    // the copy owns remark rows of its own: a later edit of one leaves the source's remark alone
    for (const QString &field : {QStringLiteral("REMARKID"), QStringLiteral("REMARKID2")}) {
        TDataField *remark = ds->FieldByName(field);
        const QString source = remark->asString().trimmed();
        // A blank id stays blank. Otherwise copy_remark gives an id of its own: for example, a
        // source remark 123 leaves row 123 with the source, and the copy points at the id
        // returned.
        remark->setAsString(source.isEmpty() ? QString() : copy_remark(source));
    }
}

void Tfrm_zsyslog::SaveMaster()
{
    // The notice is taken after the base save has stored the entry. An empty notice shows nothing.
    Tfrm_zdtlmas::SaveMaster();
    const QString notice = zdm_master->take_syslog_notice();
    if (!notice.isEmpty())
        show_message_kind(notice, mkInformation);
}

Tfrm_zhistlog::Tfrm_zhistlog(QWidget *parent)
    : Tfrm_zsimple(parent)
{
    setWindowTitle(QStringLiteral("System Histroy Log"));
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->addWidget(new QLabel(QStringLiteral("History Log"), body));
    MemoHistoryLog = new QPlainTextEdit(body);
    MemoHistoryLog->setObjectName(QStringLiteral("MemoHistoryLog"));
    layout->addWidget(MemoHistoryLog);
    setClientBody(body);
    resize(640, 480);
}

void Tfrm_zhistlog::FormCreate()
{
    Tfrm_zsimple::FormCreate();
    // Developer mode alone decides both whether OK is enabled and whether the text can be typed
    // in.
    const bool editable = developer_mode();
    SetEnableOKBtn(editable);
    MemoHistoryLog->setReadOnly(!editable);
    // The text is read under the key historylog and written back under HISTORYLOG in btn_okClick.
    MemoHistoryLog->setPlainText(read_setup_text(QStringLiteral("historylog")));
}

void Tfrm_zhistlog::btn_okClick()
{
    // Ctrl+Enter reaches here also while the button is hidden
    if (!developer_mode())
        return;
    // The base OK step runs first, then the text is stored, and the dialog closes last.
    Tfrm_zsimple::btn_okClick();
    store_setup_text(QStringLiteral("HISTORYLOG"), MemoHistoryLog->toPlainText());
    accept();
}

#include "moc_zsyslog.cpp"
