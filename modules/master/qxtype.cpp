/*
 * Shows one basic-code type as a document: the header holds the date, the type chosen from a combo
 * and a remark, and the lines hold the codes with their Chinese and English names. FormCreate
 * fills the combo from basic_types. In a new document each choice writes the type's name into the
 * header and its key into the session values, and the combo stays enabled only while there are no
 * lines. Editing or deleting a line passes the user rule in qxtype_rules and a confirmation before
 * the base document acts. A code already taken, found while a line is checked, is shown as
 * information and aborts quietly.
 */
#include "modules/master/qxtype.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/error_guard.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/upper_case_input.h"
#include "modules/master/qxtype_rules.h"

#include <QComboBox>
#include <QLineEdit>

Tfrm_qxtype::Tfrm_qxtype(QWidget *parent)
    : Tfrm_zdocument(parent)
{
    setWindowTitle(QStringLiteral("基本类型"));
    // A type has no number of its own to draw.
    cb_Auto->setChecked(false);

    QWidget *h = P_Master;
    LayRows(h, {{"日期", editBOOKDATE = DateField(h, "editBOOKDATE", "BOOKDATE"), "类型",
                 ComboBoxVTYPE =
                     ChoiceBox(h, "ComboBoxVTYPE",
                               {QStringLiteral("颜色"), QStringLiteral("单位"), QStringLiteral("运输方式")})},
                {"备注", {EditRemarkH = TextField(h, "EditRemarkH", "REMARK"), 3}}});
    QWidget *l = P_Detail;
    // Codes are upper case as they are typed.
    LayRows(l, {{"编号", EditVNO = upper_case_input(TextField(l, "EditVNO", "VNO"))},
                {"中文名称", EditCNAME = TextField(l, "EditCNAME", "CNAME")},
                {"英文名称", editENAME = TextField(l, "editENAME", "ENAME")},
                {"备注", editREMARK = TextField(l, "editREMARK", "REMARK")}});

    connect(ComboBoxVTYPE, &QComboBox::currentIndexChanged, this,
            guarded(this, [this] { ComboBoxVTYPEChange(); }));
}

Tfrm_qxtype::~Tfrm_qxtype() = default;

const TDocumentDefinition &Tfrm_qxtype::Definition() const
{
    // A code another line has already is told as information, not as an error: the line stays open for
    // another code.
    static const TDocumentDefinition d = [] {
        TDocumentDefinition d = qxtype_document();
        // The rule's check is captured by value and called inside the wrapper; every error other
        // than TCodeTakenError passes through unchanged, and the static definition is built only
        // once.
        d.CheckLine = [check = d.CheckLine](TDocumentSession &s) {
            try {
                check(s);
            } catch (const TCodeTakenError &e) {
                show_message_kind(e.message(), mkInformation);
                silent_abort();
            }
        };
        return d;
    }();
    return d;
}

void Tfrm_qxtype::FormCreate()
{
    Tfrm_zdocument::FormCreate();
    LoadTypes();
}

void Tfrm_qxtype::LoadTypes()
{
    const QList<TBasicType> types = basic_types();
    // An empty result leaves the combo as the constructor built it; otherwise each type shows its
    // name and keeps its key as item data.
    if (types.isEmpty())
        return;
    // Signals are blocked while the combo is refilled, so clearing and adding never run
    // ComboBoxVTYPEChange.
    const QSignalBlocker quiet(ComboBoxVTYPE);
    ComboBoxVTYPE->clear();
    for (const TBasicType &t : types)
        ComboBoxVTYPE->addItem(t.Name, t.Key);
}

void Tfrm_qxtype::Prepare_screen()
{
    // The form is created first so that the combo holds the loaded types before an entry is
    // selected.
    ensureFormCreated();
    Tfrm_zdocument::Prepare_screen();
    setup_grid_columns(
        grid_detail, QStringLiteral("编号,中文名称,英文名称,备注,输入人,输入日期,修改人,修改日期"),
        QStringLiteral("vno:60,cname:100,ename:100,remark:60,firststaff,firstupdate,laststaff,lastupdate"),
        QStringLiteral("vno"));
    {
        const QSignalBlocker quiet(ComboBoxVTYPE);
        // A stored header is matched by name against VTYPE; a name no longer listed gives index
        // -1.
        if (OpenMode == omNew) {
            ComboBoxVTYPE->setCurrentIndex(-1);
        } else {
            // The type of a stored header never changes.
            ComboBoxVTYPE->setCurrentIndex(ComboBoxVTYPE->findText(field_trimmed(ds_qxh, "VTYPE")));
            ComboBoxVTYPE->setEnabled(false);
        }
    }
    // The signal was blocked above, so the change handler is called here to write the empty choice
    // of a new header.
    if (OpenMode == omNew)
        ComboBoxVTYPEChange();
    SetLineEditorsEnabled(false);
    UpdateActions();
}

void Tfrm_qxtype::ComboBoxVTYPEChange()
{
    // Only a new header that is still being edited takes the choice; opened documents never
    // rewrite VTYPE.
    if (OpenMode != omNew || !is_editing(ds_qxh))
        return;
    set_field(ds_qxh, "VTYPE", ComboBoxVTYPE->currentText().trimmed());
    Session().Values.insert(kChosenTypeKey, ComboBoxVTYPE->currentData().toString());
}

void Tfrm_qxtype::SetTypeListColour()
{
    ComboBoxVTYPE->setStyleSheet(ComboBoxVTYPE->isEnabled() ? kWhite : kGrey);
}

void Tfrm_qxtype::UpdateActions()
{
    // A new type can be chosen only while it has no code yet.
    if (OpenMode == omNew)
        ComboBoxVTYPE->setEnabled(!DetailShown() && ds_qxl && ds_qxl->Active() && ds_qxl->IsEmpty());
    else
        ComboBoxVTYPE->setEnabled(false);
    SetTypeListColour();
}

void Tfrm_qxtype::SetViewMode()
{
    editBOOKDATE->setEnabled(false);
    ComboBoxVTYPE->setEnabled(false);
    for (QWidget *w : {static_cast<QWidget *>(editBOOKDATE), static_cast<QWidget *>(ComboBoxVTYPE),
                       static_cast<QWidget *>(EditRemarkH)})
        w->setStyleSheet(kGrey);
}

void Tfrm_qxtype::SetLineEditorsEnabled(bool on)
{
    for (QLineEdit *e : {EditVNO, EditCNAME, editENAME, editREMARK}) {
        e->setEnabled(on);
        e->setStyleSheet(on ? kWhite : kGrey);
    }
}

void Tfrm_qxtype::FocusFirstLineEditor()
{
    EditVNO->setFocus();
}

void Tfrm_qxtype::LineEditStarted()
{
    // A stored code never changes; only its names do.
    EditVNO->setEnabled(false);
    EditVNO->setStyleSheet(kGrey);
    EditCNAME->setFocus();
}

QWidget *Tfrm_qxtype::HeaderRemarkEdit() const
{
    return EditRemarkH;
}

void Tfrm_qxtype::btn_detaileditClick()
{
    if (!Editing() || ds_qxl->IsEmpty())
        return;
    // The user rule is checked before the warning is asked.
    qxtype_check_edit_allowed(rvglobal1().UserCode());
    if (ask_yes_cancel(
            QStringLiteral("警告:修改后的类型名称不会更新以前使用的地方,最好不要修改!\r\n"
                           "例如:单位编号KG的名称千克改为公斤,那么以前使用了千克的地方还是显示千克!"),
            true)
        != mrYes)
        return;
    Tfrm_zdocument::btn_detaileditClick();
}

void Tfrm_qxtype::btn_detaildelClick()
{
    if (!Editing() || ds_qxl->IsEmpty())
        return;
    // The delete rule gets the current line's code as well as the user.
    qxtype_check_delete_allowed(rvglobal1().UserCode(), field_trimmed(ds_qxl, "VNO"));
    if (show_message_kind(
            QStringLiteral("警告:现在删除的是基本类型信息,最好不要删除,你确定要删除当前记录吗?"),
            mkConfirmation)
        != mrYes)
        return;
    // The session runs the in-use test before it deletes.
    Session().DeleteLine();
    // Buttons and combo state are refreshed afterwards, so deleting the last line of a new
    // document makes the type choosable again.
    UpdateLineButtons();
    UpdateActions();
}

#include "moc_qxtype.cpp"
