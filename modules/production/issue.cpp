/*
 * Material issue screen: it lays out the header and line editors on the base document form, locks
 * the header once lines exist, and converts each typed line quantity into the stock unit. It can
 * also fill all lines at once from the product's bill of materials. Rules, SQL and checks come
 * from issue_rules; this file calls them and shows their messages. The running
 * per-item-and-warehouse stock totals live in the document session's values, so kit lines are
 * added to them as they are imported, just as typed lines are.
 */
#include "modules/production/issue.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/db_checks.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/small_helpers.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "modules/production/issue_rules.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace {

const QString kQty4 = QStringLiteral("#,##0.####");

} // namespace

Tfrm_issue::Tfrm_issue(QWidget *parent)
    : Tfrm_zdocument(issue_screen_document(), parent)
    , Grid_ProdM(Grid_KouShu)
    , ProdM(DeductionList)
{
    setWindowTitle(QStringLiteral("生产领料"));

    QWidget *h = P_Master;
    LayRows(h, {{"领料日期", Edit_BOOKDATE = DateField(h, "Edit_BOOKDATE", "BOOKDATE"), "领料类型",
                 DBComBox_ISSUETYPE = ChoiceBox(h, "DBComBox_ISSUETYPE", issue_types())},
                {lbl_ItemH = LookupLabel("ITEMNOH"), Lookup_ITEMNOH = LookupBox("ITEMNOH"),
                 Edit_HITEMCNAME = ShownField(h, "Edit_HITEMCNAME", "ITEMCNAME"),
                 Edit_HGUIGE = ShownField(h, "Edit_HGUIGE", "GUIGE")},
                {lbl_HQTY = new QLabel(QStringLiteral("数量"), h),
                 Edit_HQTY = NumberField(h, "Edit_HQTY", "QTY", kQty4),
                 lbl_HWHUNITNO = FieldLabel(h, "WHUNITNO")},
                {lblWHNOH = LookupLabel("WHVNOH"), Lookup_WHVNOH = LookupBox("WHVNOH"),
                 Edit_HWHCNAME = ShownField(h, "Edit_HWHCNAME", "WHCNAME")},
                {"领料人", Edit_VUSER = TextField(h, "Edit_VUSER", "VUSER")},
                {"备注", {Edit_REMARK = TextField(h, "Edit_REMARK", "REMARK"), 3}}});

    btn_Bom = AddListButton("btn_Bom", QStringLiteral("BOM"), QStringLiteral("按BOM表批量领料"));
    connect(btn_Bom, &QToolButton::clicked, this, guarded(this, [this] { btn_BomClick(); }));

    QWidget *l = P_Detail;
    auto *note = new QLabel(QStringLiteral("注意:领料数量一但保存就不能修改！"), l);
    note->setStyleSheet(QStringLiteral("color: red;"));
    LayRows(l, {{"序号", Edit_ISEQ = TextField(l, "Edit_ISEQ", "ISEQ")},
                {lbl_Item = LookupLabel("ITEMNO"), Lookup_ITEMNO = LookupBox("ITEMNO"),
                 Edit_ITEMNO = ShownField(l, "Edit_ITEMNO", "ITEMNO"),
                 Edit_ITEMCNAME = ShownField(l, "Edit_ITEMCNAME", "ITEMCNAME"),
                 Edit_GUIGE = ShownField(l, "Edit_GUIGE", "GUIGE")},
                {"领料数量", Edit_UNITQTY = NumberField(l, "Edit_UNITQTY", "UNITQTY", kQty4)},
                {lbl_UnitNo = LookupLabel("UNITNO"), Lookup_UNITNO = LookupBox("UNITNO"),
                 Edit_UNITNAME = ShownField(l, "Edit_UNITNAME", "UNITNAME")},
                {"转换数量", Edit_QTY = NumberField(l, "Edit_QTY", "QTY", kQty4, true),
                 lbl_WHUNITNO = FieldLabel(l, "WHUNITNO")},
                {lblWHNO = LookupLabel("WHVNO"), Lookup_WHVNO = LookupBox("WHVNO"),
                 Edit_WHCNAME = ShownField(l, "Edit_WHCNAME", "WHCNAME"),
                 Btn_QueryAllQty = Button(l, "Btn_QueryAllQty", QStringLiteral("查看仓库总数"),
                                          [this] { Btn_QueryAllQtyClick(); })},
                {"已用数量", Edit_USEQTY = NumberField(l, "Edit_USEQTY", "USEQTY", kQty4, true)},
                {"备注", {Edit_LREMARK = TextField(l, "Edit_LREMARK", "REMARK"), 4}},
                {{note, 5}}});
    // The sequence number is only shown; it is never editable on this screen.
    Edit_ISEQ->setEnabled(false);

    // Leaving the typed quantity recomputes the stock-unit quantity; picking a unit does the same
    // through LookupPicked.
    OnLeave(Edit_UNITQTY, [this] { Edit_UNITQTYExit(); });
    connect(DBComBox_ISSUETYPE, &QComboBox::currentIndexChanged, this,
            guarded(this, [this](int) { DBComBox_ISSUETYPEChange(); }));
}

Tfrm_issue::~Tfrm_issue() = default;

void Tfrm_issue::Prepare_screen()
{
    Tfrm_zdocument::Prepare_screen();
    {
        // Signals are blocked so that showing the stored type does not run
        // DBComBox_ISSUETYPEChange and write the field back; an unknown stored type gives index -1
        // and an empty combo.
        const QSignalBlocker quiet(DBComBox_ISSUETYPE);
        DBComBox_ISSUETYPE->setCurrentIndex(DBComBox_ISSUETYPE->findText(field_trimmed(ds_qxh, "ISSUETYPE")));
    }
    // Runs after loading, so the header's lock state matches the lines just opened.
    UpdateActions();
}

void Tfrm_issue::SetViewMode()
{
    btn_Bom->setEnabled(false);
    Edit_BOOKDATE->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{Edit_REMARK, DBComBox_ISSUETYPE, Edit_VUSER})
        w->setStyleSheet(kGrey);
}

void Tfrm_issue::UpdateActions()
{
    // The header is the kit's and the lines' basis: it can change only in a new issue until its first
    // line exists, and only while the list is shown.
    const bool open = OpenMode == omNew && ds_qxl && ds_qxl->Active() && ds_qxl->IsEmpty()
                      && PC_detail->currentWidget() == tabLIST;
    for (QWidget *w :
         std::initializer_list<QWidget *>{Lookup_ITEMNOH, Lookup_WHVNOH, Edit_HQTY, DBComBox_ISSUETYPE})
        w->setEnabled(open);
    // The combo's colour follows its enabled state, like the remark editors elsewhere.
    DBComBox_ISSUETYPE->setStyleSheet(open ? kWhite : kGrey);
}

void Tfrm_issue::SetLineEditorsEnabled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{Lookup_ITEMNO, Edit_UNITQTY, Lookup_UNITNO,
                                                       Lookup_WHVNO, Edit_LREMARK})
        w->setEnabled(on);
    Edit_LREMARK->setStyleSheet(on ? kWhite : kGrey);
}

void Tfrm_issue::FocusFirstLineEditor()
{
    Lookup_ITEMNO->setFocus();
}

void Tfrm_issue::LineEditStarted()
{
    // A stored line keeps its stock row, quantity, unit and warehouse: only its remark changes.
    for (QWidget *w :
         std::initializer_list<QWidget *>{Lookup_ITEMNO, Edit_UNITQTY, Lookup_UNITNO, Lookup_WHVNO})
        w->setEnabled(false);
    Edit_LREMARK->setFocus();
}

QWidget *Tfrm_issue::HeaderRemarkEdit() const
{
    return Edit_REMARK;
}

bool Tfrm_issue::LineEditing() const
{
    return is_editing(ds_qxl);
}

void Tfrm_issue::btn_detaildelClick()
{
    // A null or empty line dataset leaves nothing to delete.
    if (!Editing() || !ds_qxl || ds_qxl->IsEmpty())
        return;
    // Used material is refused before the question.
    issue_check_line_delete(field_number(ds_qxl, "USEQTY"));
    Tfrm_zdocument::btn_detaildelClick();
}

void Tfrm_issue::DBComBox_ISSUETYPEChange()
{
    // Writes only while the header is being edited and the combo has a selection; index -1 writes
    // nothing.
    if (is_editing(ds_qxh) && DBComBox_ISSUETYPE->currentIndex() >= 0)
        set_field(ds_qxh, "ISSUETYPE", DBComBox_ISSUETYPE->currentText());
}

void Tfrm_issue::Edit_UNITQTYExit()
{
    // Only a line under edit gets the conversion.
    if (!LineEditing())
        return;
    // The typed quantity is written first so the conversion reads it and not the old value.
    if (TFieldLink *link = field_link_of(Edit_UNITQTY); link && link->isModified())
        link->updateRecord();
    const QString unitNo = field_trimmed(ds_qxl, "UNITNO");
    const QString whUnitNo = field_trimmed(ds_qxl, "WHUNITNO");
    // Without both units there is no factor, and QTY is left as it was.
    if (unitNo.isEmpty() || whUnitNo.isEmpty())
        return;
    // Example: UNITQTY 2.5 with a factor of 12 from conversion_factor gives QTY 30.0000, rounded
    // to four places.
    set_field(ds_qxl, "QTY",
              round_to(4, field_number(ds_qxl, "UNITQTY") * conversion_factor(unitNo, whUnitNo)));
}

void Tfrm_issue::btn_BomClick()
{
    // ImportLines runs the base's import preamble and then FillKit.
    ImportLines([this] { FillKit(); });
}

void Tfrm_issue::FillKit()
{
    const QString productNo = field_trimmed(ds_qxh, "ITEMNO");
    const double productQty = field_number(ds_qxh, "QTY");
    // The header's WHVNO is the department here. Each refusal is raised as an error: no
    // department, a type that does not allow a kit, no product, a quantity below the tolerance, or
    // lines already present.
    issue_check_kit_allowed(field_trimmed(ds_qxh, "WHVNO"), field_trimmed(ds_qxh, "ISSUETYPE"), productNo,
                            productQty, !ds_qxl->IsEmpty());

    // An empty answer means the product has no bill of materials.
    const QList<TIssueKitRow> rows = issue_kit(Session(), productNo, productQty);
    if (rows.isEmpty()) {
        show_message_kind(issue_kit_no_bill_message(productNo), mkError);
        return;
    }
    TStockTally totals = issue_stock_totals(Session());
    // A component the warehouses cannot cover stops the whole kit: no line of it is kept.
    if (const TIssueKitRow *shortage = issue_kit_first_shortage(rows)) {
        totals.Clear();
        set_issue_stock_totals(Session(), totals);
        show_message_kind(issue_kit_shortage_message(*shortage), mkError);
        return;
    }
    const QString keyNo = field_trimmed(ds_qxh, "KEYNO");
    // next advances once per callback, pairing each imported row with rows in order; iseq comes
    // from ImportRows.
    int next = 0;
    Session().ImportRows(int(rows.size()), [&](TdbOClientDataset &lines, int iseq) {
        const TIssueKitRow &row = rows.at(next);
        issue_append_kit_line(lines, keyNo, iseq, row);
        // Each kit line is counted, so later typed lines and the save-time stock test see the
        // stock it already claims.
        totals.Add(TStockTally::Key(row.ItemNo, row.WhVno), row.IssueQty);
        ++next;
    });
    // The totals are written back only after every row is appended.
    set_issue_stock_totals(Session(), totals);
    UpdateLineButtons();
    // Lines now exist, so UpdateActions locks the header.
    UpdateActions();
    show_message_kind(QStringLiteral("BOM 批量领料成功,请检查并保存数据 !"), mkInformation);
}

void Tfrm_issue::Btn_QueryAllQtyClick()
{
    // Committing first lets the query use the item and warehouse just picked.
    CommitEditors();
    const QString itemNo = field_trimmed(ds_qxl, "ITEMNO");
    const QString whVno = field_trimmed(ds_qxl, "WHVNO");
    if (itemNo.isEmpty() || whVno.isEmpty()) {
        show_message_kind(QStringLiteral("请先输入物品信息,仓库编号等信息 !"), mkInformation);
        return;
    }
    // The figure is shown with the stock-unit label's current text.
    show_message_kind(issue_onhand_message(database_on_hand(itemNo, whVno), lbl_WHUNITNO->text()),
                      mkInformation);
}

void Tfrm_issue::LookupPicked(const QString &name)
{
    // Picking an on-hand row fills the unit and warehouse codes, so their lookups are refreshed to
    // show the matching names.
    if (name == QLatin1String("ITEMNO")) {
        Lookup_UNITNO->Refresh();
        Lookup_WHVNO->Refresh();
    } else if (name == QLatin1String("UNITNO")) {
        // Leaving the unit recomputes the stock-unit quantity like leaving the quantity.
        Edit_UNITQTYExit();
    }
}

#include "moc_issue.cpp"
