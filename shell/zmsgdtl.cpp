/*
 * Builds two windows over the message data of zdm_master: the edit screen of one message in
 * cds_usermsg, and the advanced search dialog of the message list. The edit screen binds most
 * inputs to columns. Prepare_screen refills the receiver combo from the unfiltered user list and
 * decides whether the receiver group can be edited. DtlBeforePost then writes the chosen status
 * radio into STATUS, but only when the group was editable. The search dialog copies its inputs
 * into a MessageSearch and hands it to message_search_condition, which turns it into the condition
 * text. Both screens share all_user_ids and status_radios.
 */
#include "shell/zmsgdtl.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/kwedits.h"
#include "shell/zmsgdtl_rules.h"
#include "shell/zusrdtl.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The user ids of RV_USR, read without the filter a list may have left on the user dataset.
QStringList all_user_ids()
{
    // The dataset is closed, stripped of its filter and reopened, so every user row is read.
    // Afterwards the filter found on entry is put back, so a list sharing cds_user keeps its
    // selection. The dataset is left closed either way.
    TdbOClientDataset *users = zdm_master->cds_user;
    const QString filter = users->Filter();
    users->Close();
    users->setFilter(QString());
    users->Open();
    QStringList ids;
    const TDataField *id = users->FindField(QStringLiteral("USERID"));
    // When the dataset has no USERID field, the loop never runs and an empty list comes back.
    for (int row = 0; id && row < users->RowCount(); ++row)
        ids << users->FieldValue(row, id->Index()).toString().trimmed();
    users->Close();
    users->setFilter(filter);
    // The ids are sorted so both combos show them in the same order, whatever order the dataset
    // returned.
    ids.sort();
    return ids;
}

// Builds a captioned box with one radio per choice, numbered from 0 in the order given. The button
// group is returned through group, and the first choice starts checked, so choices needs at least
// one entry.
QGroupBox *status_radios(QWidget *parent, const QString &caption, const QStringList &choices,
                         QButtonGroup **group)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(QStringLiteral("RadioGroupStatus"));
    *group = new QButtonGroup(box);
    auto *row = new QHBoxLayout(box);
    int id = 0;
    for (const QString &choice : choices) {
        auto *radio = new QRadioButton(choice, box);
        (*group)->addButton(radio, id++);
        row->addWidget(radio);
    }
    (*group)->button(0)->setChecked(true);
    return box;
}

// Indexed by the edit screen's radio id: id 0 (Unread) stores U and id 1 (Read) stores R.
const char *const kStatusCodes[] = {"U", "R"};

} // namespace

Tfrm_zmsgdtl::Tfrm_zmsgdtl(QWidget *parent)
    : Tfrm_zdtlmas(parent)
{
    setWindowTitle(QStringLiteral("User Message Log"));
    setMasterDataSet(zdm_master->cds_usermsg);

    EditSendDate = addEdit(QStringLiteral("SENDDATE"), QStringLiteral("Message Date"), ReadOnlyControl);
    EditSendDate->setObjectName(QStringLiteral("EditSendDate"));
    EditSendFromUserID =
        addEdit(QStringLiteral("SENDFROMUSERID"), QStringLiteral("Sender"), UpperCase | ReadOnlyControl);
    EditSendFromUserID->setObjectName(QStringLiteral("EditSendFromUserID"));
    EditSendFromUserID->setMaxLength(10);
    // The combo starts with no items; Prepare_screen fills it with the user ids each time the
    // screen is prepared.
    ComboUserID = addCombo(QStringLiteral("SENDTOUSERID"), QStringLiteral("To Receiver"), {}, UpperCase);
    ComboUserID->setObjectName(QStringLiteral("ComboUserID"));
    EditMSG = addEdit(QStringLiteral("MSG"), QStringLiteral("Message"));
    EditMSG->setObjectName(QStringLiteral("EditMSG"));

    GroupBoxReceiver = new QGroupBox(QStringLiteral("For Receiver Only"), Panel_master);
    GroupBoxReceiver->setObjectName(QStringLiteral("GroupBoxReceiver"));
    auto *receiver = new QFormLayout(GroupBoxReceiver);
    // The status radios are not bound to STATUS. The column reaches them only through
    // Prepare_screen, and returns only through DtlBeforePost.
    RadioGroupStatus = status_radios(GroupBoxReceiver, QStringLiteral("Message Status"),
                                     {QStringLiteral("Unread"), QStringLiteral("Read")}, &StatusButtons);
    receiver->addRow(RadioGroupStatus);
    EditUserAction = new QLineEdit(GroupBoxReceiver);
    EditUserAction->setObjectName(QStringLiteral("EditUserAction"));
    // Unlike the status, the receiver's action is bound directly to USERACTION. It can be edited
    // only while GroupBoxReceiver is enabled.
    bindControl(EditUserAction, QStringLiteral("USERACTION"));
    receiver->addRow(QStringLiteral("Receiver Action"), EditUserAction);
    masterLayout()->addRow(GroupBoxReceiver);

    // Saving is the sending: the button has nothing to do.
    btn_sendmsg = new QPushButton(QStringLiteral("&Send Msg"), Panel_master);
    btn_sendmsg->setObjectName(QStringLiteral("btn_sendmsg"));
    btn_sendmsg->setEnabled(false);
    masterLayout()->addRow(QString(), btn_sendmsg);

    // An insert starts at the receiver, the first thing a sender picks. An edit starts at the
    // action, the field a receiver fills in.
    InsertFocusControl = ComboUserID;
    EditFocusControl = EditUserAction;
}

// Closes the user dataset that all_user_ids may have left in use. It is checked first so that
// nothing is touched when the data module is already gone.
Tfrm_zmsgdtl::~Tfrm_zmsgdtl()
{
    if (zdm_master && zdm_master->cds_user)
        zdm_master->cds_user->Close();
}

// Both ids are trimmed and compared without regard to letter case, so a receiver stored as "admin
// " matches a session user "ADMIN".
bool Tfrm_zmsgdtl::receiverIsUser() const
{
    return masterText(QStringLiteral("SENDTOUSERID"))
               .trimmed()
               .compare(rvglobal1().UserCode().trimmed(), Qt::CaseInsensitive)
           == 0;
}

void Tfrm_zmsgdtl::Prepare_screen()
{
    // The typed or current receiver is kept across the refill, and signals are blocked so that
    // clearing and refilling the list emits no change signals.
    const QString current = ComboUserID->currentText();
    ComboUserID->blockSignals(true);
    ComboUserID->clear();
    ComboUserID->addItems(all_user_ids());
    ComboUserID->setEditText(current);
    ComboUserID->blockSignals(false);

    btn_sendmsg->setEnabled(false);
    // A copy counts as editing, like an insert or an edit, so its receiver group can open too.
    const bool editing = DtlStatus == doInsert || DtlStatus == doEdit || DtlStatus == doCopy;
    // Only the receiver sets the status and notes the action; the others read them.
    m_receiverEdits = editing && receiverIsUser();
    GroupBoxReceiver->setEnabled(m_receiverEdits);
    const QString status = masterText(QStringLiteral("STATUS")).trimmed().toUpper();
    // STATUS R checks Read (id 1); anything else checks Unread (id 0), including an empty or
    // unknown code.
    StatusButtons->button(status == QLatin1String("R") ? 1 : 0)->setChecked(true);
}

void Tfrm_zmsgdtl::DtlBeforePost()
{
    // The base checks run first. A receiver who could not edit leaves STATUS exactly as loaded.
    Tfrm_zdtlmas::DtlBeforePost();
    if (!m_receiverEdits)
        return;
    // checkedId is -1 when no radio is checked; qBound turns that into 0, so the message is stored
    // as unread.
    const int chosen = qBound(0, StatusButtons->checkedId(), 1);
    TDataField *status = MasterDataSet()->FieldByName(QStringLiteral("STATUS"));
    // The field is written only when its value differs, so an unchanged status is not set again.
    if (status->asString() != QLatin1String(kStatusCodes[chosen]))
        status->setAsString(QLatin1String(kStatusCodes[chosen]));
}

void Tfrm_zmsgdtl::SaveMaster()
{
    // Both the save and the delete of the base class run inside run_refusals_in_session_language.
    run_refusals_in_session_language([this] { Tfrm_zdtlmas::SaveMaster(); });
}

void Tfrm_zmsgdtl::DeleteMaster()
{
    run_refusals_in_session_language([this] { Tfrm_zdtlmas::DeleteMaster(); });
}

void Tfrm_zmsgdtl::CopyMasterFieldProcess()
{
    // A copy is a new message of this user's, sent now and unread: not the sender, date or receiver's
    // action of the one copied (a received message copied would be sent in its sender's name).
    TdbOClientDataset *message = MasterDataSet();
    message->FieldByName(QStringLiteral("STATUS"))->setAsString(QStringLiteral("U"));
    message->FieldByName(QStringLiteral("SENDDATE"))->setValue(QDateTime::currentDateTime());
    message->FieldByName(QStringLiteral("SENDFROMUSERID"))->setValue(rvglobal1().UserCode());
    message->FieldByName(QStringLiteral("USERACTION"))->setAsString(QString());
}

// Lays the search inputs out on a grid: the date range on row 0, sender and receiver on rows 1 and
// 2, the two contained texts on rows 3 and 4, and the status radios on row 5 across all five
// columns.
Tfrm_zmsgselect::Tfrm_zmsgselect(QWidget *parent)
    : Tfrm_zlst2(parent)
{
    setWindowTitle(QStringLiteral("User Message Log Advance Select"));
    auto *body = new QWidget(clientArea());
    auto *grid = new QGridLayout(body);
    EditFromDate = new TKWDateEdit(body);
    EditFromDate->setObjectName(QStringLiteral("EditFromDate"));
    EditToDate = new TKWDateEdit(body);
    EditToDate->setObjectName(QStringLiteral("EditToDate"));
    grid->addWidget(new QLabel(QStringLiteral("Message Date"), body), 0, 0);
    grid->addWidget(EditFromDate, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("to"), body), 0, 2);
    grid->addWidget(EditToDate, 0, 3);
    ComboBoxSender = new QComboBox(body);
    ComboBoxSender->setObjectName(QStringLiteral("ComboBoxSender"));
    ComboBoxReceiver = new QComboBox(body);
    ComboBoxReceiver->setObjectName(QStringLiteral("ComboBoxReceiver"));
    grid->addWidget(new QLabel(QStringLiteral("Sender"), body), 1, 0);
    grid->addWidget(ComboBoxSender, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Receiver"), body), 2, 0);
    grid->addWidget(ComboBoxReceiver, 2, 1);
    EditMSG = new QLineEdit(body);
    EditMSG->setObjectName(QStringLiteral("EditMSG"));
    grid->addWidget(new QLabel(QStringLiteral("Message"), body), 3, 0);
    grid->addWidget(EditMSG, 3, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("(containing search)"), body), 3, 4);
    EditUserAction = new QLineEdit(body);
    EditUserAction->setObjectName(QStringLiteral("EditUserAction"));
    grid->addWidget(new QLabel(QStringLiteral("User Action"), body), 4, 0);
    grid->addWidget(EditUserAction, 4, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("(containing search)"), body), 4, 4);
    // Here the radio ids are 0 All, 1 Unread and 2 Read, matching MessageSearch::Status, so
    // checkedId goes straight into search.status. The edit screen numbers its own two radios
    // differently.
    RadioGroupStatus = status_radios(
        body, QStringLiteral("Message Status"),
        {QStringLiteral("All"), QStringLiteral("Unread"), QStringLiteral("Read")}, &StatusButtons);
    grid->addWidget(RadioGroupStatus, 5, 0, 1, 5);
    auto *area = new QVBoxLayout(clientArea());
    area->setContentsMargins(4, 4, 4, 4);
    area->addWidget(body);
    area->addStretch(1);
}

void Tfrm_zmsgselect::FormCreate()
{
    Tfrm_zlst2::FormCreate();
    const QStringList users = all_user_ids();
    for (QComboBox *combo : {ComboBoxSender, ComboBoxReceiver}) {
        combo->clear();
        // The blank first item is the way to ask for no sender or receiver: Build_Filter sends the
        // trimmed empty text, which adds no condition.
        combo->addItem(QString());
        combo->addItems(users);
    }
    const QDate today = QDate::currentDate();
    // The default range runs from the first of January of the current year to today.
    EditFromDate->setDate(QDate(today.year(), 1, 1));
    EditToDate->setDate(today);
}

void Tfrm_zmsgselect::Build_Filter(QString &OrderBy, QString &Filter)
{
    // The order is always the sender, whatever was chosen.
    OrderBy = QStringLiteral("SendFromUserID");
    MessageSearch search;
    // A cleared date edit leaves that end of the search invalid, which leaves that end of the
    // range open.
    if (!EditFromDate->isEmpty())
        search.from = EditFromDate->date();
    if (!EditToDate->isEmpty())
        search.to = EditToDate->date();
    search.sender = ComboBoxSender->currentText().trimmed();
    search.receiver = ComboBoxReceiver->currentText().trimmed();
    search.message = EditMSG->text();
    search.userAction = EditUserAction->text();
    // The -1 of an unchecked group, like 0, adds no status condition.
    search.status = StatusButtons->checkedId();
    Filter = message_search_condition(search);
}

#include "moc_zmsgdtl.cpp"
