/*
 * Builds the window that grants one user the twelve function rights of one program, and drives it
 * through the window-free rules of zaddsecu_rules. Choosing a user or a program reads that pair's
 * RV_SECU row into one reused dataset, ticks the boxes from it and shows its last stamp. Choosing
 * a program also relabels the twelve boxes and hides those without a caption. A save checks both
 * choices, rereads the row if the pair differs from the one last read, merges the ticked boxes
 * with the stored hidden positions, stores the row and reads it back.
 */
#include "shell/zaddsecu.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/field_values.h"
#include "dataaccess/client/server_clock.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/error_guard.h"
#include "framework/ui_language.h"
#include "dataaccess/dm/data_module_setup.h"
#include "dataaccess/dm/dataset_defs.h"
#include "dataaccess/routines/app_error.h"
#include "shell/zaddsecu_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The twelve rights positions, matching FUNCTION1..FUNCTION12 of the rights row;
// zaddsecu_rules.cpp keeps its own copy of this count, so the two must change together.
constexpr int kPositions = 12;

// The connection of cds_security when that dataset exists and has one, else the master client
// connection; rightsRow asks again on every call, so a connection set later is picked up.
TdbOClientConnection *security_connection()
{
    TdbOClientDataset *secu = zdm_master->cds_security;
    return secu && secu->Connection() ? secu->Connection() : zdm_master->client_connection;
}

// Today's date in the report date format, or yyyy/mm/dd when that setting is empty, turned into a
// Qt pattern by qt_date_format; it is used only as the greyed proposal before a first save.
QString today_text()
{
    const QString format =
        rvglobal1().RptDateFormat().isEmpty() ? QStringLiteral("yyyy/mm/dd") : rvglobal1().RptDateFormat();
    return QDate::currentDate().toString(qt_date_format(format));
}

} // namespace

Tfrm_zaddsecu::Tfrm_zaddsecu(QWidget *parent)
    : Tfrm_zform(parent)
{
    // The language is read once here, so captions do not follow a later change of language; the
    // header labels of the program list stay Chinese either way.
    const bool chinese = captions_in_chinese();
    setWindowTitle(chinese ? QStringLiteral("给用户授权") : QStringLiteral("Add User Security"));
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    auto *top = new QGridLayout;
    auto caption = [chinese](const char *english, const char *chineseText) {
        return chinese ? QString::fromUtf8(chineseText) : QString::fromUtf8(english);
    };

    ComboUser = new QComboBox(body);
    ComboUser->setObjectName(QStringLiteral("ComboUser"));
    top->addWidget(new QLabel(caption("User ID", "授权用户"), body), 0, 0);
    top->addWidget(ComboUser, 0, 1);

    ComboPgm = new QComboBox(body);
    ComboPgm->setObjectName(QStringLiteral("ComboPgm"));
    // Three columns: id, Chinese name, English name. The combo shows column 0 when closed and all
    // three in its table popup; ComboPgmPropertiesChange reads column 1 for the description.
    m_programs = new QStandardItemModel(0, 3, this);
    m_programs->setHorizontalHeaderLabels(
        {QStringLiteral("模块编号"), QStringLiteral("中文名称"), QStringLiteral("英文名称")});
    auto *view = new QTableView(ComboPgm);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setMinimumWidth(420);
    ComboPgm->setModel(m_programs);
    ComboPgm->setView(view);
    ComboPgm->setModelColumn(0);
    ComboPgm->setMaxVisibleItems(10);
    top->addWidget(new QLabel(caption("Program ID", "授权模块"), body), 1, 0);
    top->addWidget(ComboPgm, 1, 1);

    EditDescription = new QLineEdit(body);
    EditDescription->setObjectName(QStringLiteral("EditDescription"));
    EditDescription->setReadOnly(true);
    top->addWidget(new QLabel(caption("Program Desc", "模块说明"), body), 2, 0);
    top->addWidget(EditDescription, 2, 1);
    layout->addLayout(top);

    P_Func = new QWidget(body);
    P_Func->setObjectName(QStringLiteral("P_Func"));
    auto *grid = new QGridLayout(P_Func);
    // The twelve positions fill two columns of six. For example, n = 7 gives row 7 % 6 = 1, its
    // label in grid column 2 and its box in column 3. lbl_function and CheckBoxes are appended in
    // position order, and load_user_rights and btn_okClick index them by position.
    for (int n = 0; n < kPositions; ++n) {
        auto *label = new QLabel(P_Func);
        label->setObjectName(QStringLiteral("lbl_function%1").arg(n + 1));
        auto *box = new QCheckBox(P_Func);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(n + 1));
        const int row = n % 6;
        const int column = n < 6 ? 0 : 2;
        grid->addWidget(label, row, column);
        grid->addWidget(box, row, column + 1);
        lbl_function << label;
        CheckBoxes << box;
    }
    // Hidden until a program is chosen; ComboPgmPropertiesChange shows it.
    P_Func->hide();
    layout->addWidget(P_Func);

    auto *stamps = new QGridLayout;
    EditLastUpdate = new QLineEdit(body);
    EditLastUpdate->setObjectName(QStringLiteral("EditLastUpdate"));
    EditLastUpdate->setReadOnly(true);
    EditStaff = new QLineEdit(body);
    EditStaff->setObjectName(QStringLiteral("EditStaff"));
    EditStaff->setReadOnly(true);
    stamps->addWidget(new QLabel(caption("Last Update", "最后修改时间"), body), 0, 0);
    stamps->addWidget(EditLastUpdate, 0, 1);
    stamps->addWidget(new QLabel(caption("Staff", "最后修改人"), body), 1, 0);
    stamps->addWidget(EditStaff, 1, 1);
    layout->addLayout(stamps);

    auto *buttons = new QHBoxLayout;
    btn_selectall = new QPushButton(caption("Select &All", "选择全部"), body);
    btn_selectall->setObjectName(QStringLiteral("btn_selectall"));
    btn_ok = new QPushButton(caption("&Save", "保存"), body);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_cancel = new QPushButton(caption("&Close", "关闭"), body);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    buttons->addStretch();
    buttons->addWidget(btn_selectall);
    buttons->addWidget(btn_ok);
    buttons->addWidget(btn_cancel);
    layout->addLayout(buttons);
    setClientBody(body);

    // Every handler is connected through guarded(this, ...); the same handlers are public for
    // direct calls.
    connect(ComboUser, &QComboBox::currentIndexChanged, this, guarded(this, [this] { ComboUserChange(); }));
    connect(ComboPgm, &QComboBox::currentIndexChanged, this,
            guarded(this, [this] { ComboPgmPropertiesChange(); }));
    connect(btn_selectall, &QPushButton::clicked, this, guarded(this, [this] { btn_selectallClick(); }));
    connect(btn_ok, &QPushButton::clicked, this, guarded(this, [this] { btn_okClick(); }));
    connect(btn_cancel, &QPushButton::clicked, this, guarded(this, [this] { btn_cancelClick(); }));
}

void Tfrm_zaddsecu::FormCreate()
{
    Tfrm_zform::FormCreate();
    load_rights_screen();
}

QString Tfrm_zaddsecu::currentUser() const
{
    return ComboUser->currentText().trimmed();
}

QString Tfrm_zaddsecu::currentProgram() const
{
    const int row = ComboPgm->currentIndex();
    // Index -1 means no program is chosen, as right after load_rights_screen, and then the result
    // is empty.
    return row < 0 ? QString() : m_programs->item(row, 0)->text().trimmed();
}

QString Tfrm_zaddsecu::statusLine() const
{
    return statusText(PanelMsg);
}

// The blockers keep ComboUserChange and ComboPgmPropertiesChange from firing while the lists are
// refilled. The first user is chosen, but no program is, so the closing load_user_rights returns
// at once until a program is picked.
void Tfrm_zaddsecu::load_rights_screen()
{
    {
        const QSignalBlocker block(ComboUser);
        ComboUser->clear();
        ComboUser->addItems(grantable_users());
        ComboUser->setCurrentIndex(ComboUser->count() > 0 ? 0 : -1);
    }
    {
        const QSignalBlocker block(ComboPgm);
        m_programs->removeRows(0, m_programs->rowCount());
        for (const CatalogueProgram &p : catalogue_programs())
            m_programs->appendRow({new QStandardItem(p.programId), new QStandardItem(p.chineseDescription),
                                   new QStandardItem(p.description)});
        ComboPgm->setCurrentIndex(-1);
    }
    load_user_rights(currentUser(), currentProgram());
}

// The captions are kept in m_captions for select-all and for the save's merge. A position with an
// empty caption keeps an empty label and a hidden box. The boxes are then refilled from the stored
// row of the current user.
void Tfrm_zaddsecu::ComboPgmPropertiesChange()
{
    const QString program = currentProgram();
    const int row = ComboPgm->currentIndex();
    EditDescription->setText(row < 0 ? QString() : m_programs->item(row, 1)->text());
    m_captions = program_right_captions(program);
    for (int n = 0; n < kPositions; ++n) {
        const QString caption = m_captions.value(n);
        lbl_function.at(n)->setText(caption);
        CheckBoxes.at(n)->setVisible(function_offered(caption));
    }
    load_user_rights(currentUser(), program);
    SetStatusText(PanelMsg, program_selected_text(program, ui_language_code()));
    P_Func->show();
}

void Tfrm_zaddsecu::ComboUserChange()
{
    load_user_rights(currentUser(), currentProgram());
}

// The dataset is created on first use from the "cds_security" table definition and then reused. An
// unknown definition raises before anything is read.
TdbOClientDataset *Tfrm_zaddsecu::rightsRow()
{
    if (!m_row) {
        const TableDatasetDef *def = find_table_dataset_def(QStringLiteral("cds_security"));
        if (!def)
            raise_error(QStringLiteral("The rights table is not known"));
        m_row = create_table_dataset(this, *def, security_connection());
        m_row->setFunctionCode(QStringLiteral("MetaSql"));
        m_row->setCachedUpdates(false);
    }
    m_row->setConnection(security_connection());
    return m_row;
}

// This returns without touching the boxes or stamps when either id is empty, so the screen keeps
// what it showed before. m_rowUser and m_rowProgram record which pair the dataset now holds, for
// btn_okClick.
void Tfrm_zaddsecu::load_user_rights(const QString &userId, const QString &programId)
{
    if (userId.isEmpty() || programId.isEmpty())
        return;
    // The row stays as it was read: a save stores over this version only (another administrator's save
    // in between moved its stamp, and this one is then refused).
    TdbOClientDataset *q = rightsRow();
    read_grant_row(*q, userId, programId);
    m_rowUser = userId;
    m_rowProgram = programId;
    // An inactive dataset is treated like a missing row.
    if (!q->Active() || q->IsEmpty()) {
        for (QCheckBox *box : std::as_const(CheckBoxes))
            box->setChecked(false);
        // No rights stored yet: no stamp to show. The date and user a save would stamp show greyed,
        // as a proposal, so that the screen does not tell of a change that never happened.
        EditLastUpdate->clear();
        EditStaff->clear();
        EditLastUpdate->setPlaceholderText(today_text());
        EditStaff->setPlaceholderText(rvglobal1().UserCode());
    } else {
        // The placeholders are cleared, so a stored row never shows the greyed proposal.
        EditLastUpdate->setPlaceholderText(QString());
        EditStaff->setPlaceholderText(QString());
        const QString rights = stored_rights(*q);
        for (int n = 0; n < kPositions; ++n)
            CheckBoxes.at(n)->setChecked(rights.at(n) == QLatin1Char('Y'));
        EditLastUpdate->setText(field_text(*q, "LastUpdate"));
        EditStaff->setText(field_trimmed(*q, "LastStaff"));
    }
}

// Only offered positions are ticked, and nothing is unticked; hidden boxes stay as loaded, which
// keeps select-all from granting a position that has no caption.
void Tfrm_zaddsecu::btn_selectallClick()
{
    for (int n = 0; n < kPositions; ++n)
        if (function_offered(m_captions.value(n)))
            CheckBoxes.at(n)->setChecked(true);
}

void Tfrm_zaddsecu::btn_okClick()
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    const QString user = currentUser();
    const QString program = currentProgram();
    check_grant_target(user, program, ui_language_code());
    // When the pair is still the one last read, the dataset read at that time is kept, not reread.
    if (user != m_rowUser || program != m_rowProgram || !rightsRow()->Active())
        load_user_rights(user, program);
    TdbOClientDataset *row = rightsRow();
    const bool exists = !row->IsEmpty();
    QList<bool> ticked;
    for (QCheckBox *box : std::as_const(CheckBoxes))
        ticked << box->isChecked();
    // A new row names the staff shown (the user who grants); an update stamps the user who saves.
    const QString staff = exists || EditStaff->text().trimmed().isEmpty() ? rvglobal1().UserCode()
                                                                          : EditStaff->text().trimmed();
    // Both stamps come from the server's clock, not from this workstation's clock.
    const QDateTime now = server_timestamp();
    // For a new row, stored_rights gives "", so every position without a caption is stored as "N".
    store_grant(*row, user, program, rights_to_store(ticked, m_captions, stored_rights(*row)), now, staff);
    // Rereading shows the new stamp and leaves the dataset at the version just stored, ready for
    // the next save.
    load_user_rights(user, program);
    SetStatusText(PanelMsg, rights_saved_text(program, ui_language_code()));
}

void Tfrm_zaddsecu::btn_cancelClick()
{
    close();
}

#include "moc_zaddsecu.cpp"
