#include "modules/production/issue.h"

#include "dataaccess/client/basic_codes.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/db_checks.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/zdm_master.h"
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
#include "framework/widget_helpers.h"
#include "modules/production/issue_rules.h"
#include "modules/production/issueplan_rules.h"
#include "modules/production/production_controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOnHandSql = QStringLiteral(
    " select h.keyno whhkeyno,h.itemno,b.cname,h.whvno,l.cname whcname,h.qty,b.unitvno,b.guige,b.unitcname from whh h"
    " inner join qxitem b on h.itemno=b.itemno inner join qxtypel l on (l.keyno='%1' and l.vno=h.whvno)"
    " where h.qty>QTY_TOL() and  b.status<>'X' order by h.itemno,h.whvno").arg(kWarehouseTypeKey);
const QString kQty4 = QStringLiteral("#,##0.####");

const TDocumentDefinition &issue_screen_document()
{
    static const TDocumentDefinition d = [] {
        TDocumentDefinition d = issue_document();
        d.NumberCaption = QStringLiteral("领料编号");
        d.SavedMessage = QStringLiteral("保存成功,领料编号是 [ %1 ] !");
        // The product (columns: itemno, cname, unitvno, guige, unitcname) and the department on the header.
        TDocumentLookup product = production_item_lookup(
            QStringLiteral("ITEMNO"), false, QStringLiteral("ITEMNOH"), QStringLiteral("生产物品"),
            QStringLiteral("物品编号"), QStringLiteral("物品名称"), production_item_list_sql());
        product.Fills = {{QStringLiteral("ITEMCNAME"), 1, false},
                         {QStringLiteral("GUIGE"), 3, false},
                         {QStringLiteral("WHUNITNO"), 2, false}};
        TDocumentLookup department =
            basic_code_lookup(QStringLiteral("WHVNO"), false, QStringLiteral("领料部门"), kDepartmentTypeKey,
                              QStringLiteral("部门编号"), QStringLiteral("WHCNAME"));
        department.Name = QStringLiteral("WHVNOH");
        // The on-hand row of a line (columns: whhkeyno, itemno, cname, whvno, whcname, qty, unitvno, guige,
        // unitcname), narrowed by the item's code or name as well as by its key.
        TDocumentLookup onHand;
        onHand.Field = QStringLiteral("WHHKEYNO");
        onHand.OnLines = true;
        onHand.Name = QStringLiteral("ITEMNO");
        onHand.Caption = QStringLiteral("物品信息");
        onHand.Sql = kOnHandSql;
        onHand.Columns = {{QStringLiteral("WHHKEYNO"), QStringLiteral("编号"), 0},
                          {QStringLiteral("ITEMNO"), QStringLiteral("物品编号"), 0},
                          {QStringLiteral("CNAME"), QStringLiteral("物品名称"), 0},
                          {QStringLiteral("GUIGE"), QStringLiteral("规格"), 0},
                          {QStringLiteral("QTY"), QStringLiteral("可用数量"), 0},
                          {QStringLiteral("UNITCNAME"), QStringLiteral("数量单位"), 0},
                          {QStringLiteral("WHCNAME"), QStringLiteral("仓库名称"), 0},
                          {QStringLiteral("UNITVNO"), QStringLiteral("单位编号"), 0},
                          {QStringLiteral("WHVNO"), QStringLiteral("仓库编号"), 0}};
        onHand.NameFields = {QStringLiteral("ITEMNO"), QStringLiteral("CNAME")};
        onHand.Fills = {{QStringLiteral("ITEMNO"), 1, false},   {QStringLiteral("ITEMCNAME"), 2, false},
                        {QStringLiteral("GUIGE"), 7, false},    {QStringLiteral("UNITQTY"), 5, true},
                        {QStringLiteral("UNITNO"), 6, false},   {QStringLiteral("WHVNO"), 3, false},
                        {QStringLiteral("WHUNITNO"), 6, false}, {QStringLiteral("UNITNAME"), 8, false},
                        {QStringLiteral("WHCNAME"), 4, false}};
        d.Lookups = {product, department, onHand,
                     basic_code_lookup(QStringLiteral("UNITNO"), true, QStringLiteral("数量单位"), kUnitTypeKey,
                                       QStringLiteral("单位编号"), QStringLiteral("UNITNAME")),
                     basic_code_lookup(QStringLiteral("WHVNO"), true, QStringLiteral("领料仓库"),
                                       kWarehouseTypeKey, QStringLiteral("仓库编号"),
                                       QStringLiteral("WHCNAME"))};
        return d;
    }();
    return d;
}

} // namespace

Tfrm_issue::Tfrm_issue(QWidget *parent)
    : Tfrm_zdocument(issue_screen_document(), parent)
    , ProdM(new TdbOClientDataset(this))
{
    setWindowTitle(QStringLiteral("生产领料"));

    // Header panel.
    auto *header = new QGridLayout;
    Edit_BOOKDATE = date_edit(P_Master, "Edit_BOOKDATE");
    lbl_ItemH = LookupLabel(QStringLiteral("ITEMNOH"));
    Lookup_ITEMNOH = LookupBox(QStringLiteral("ITEMNOH"));
    Edit_HITEMCNAME = line_edit(P_Master, "Edit_HITEMCNAME");
    set_show_only(Edit_HITEMCNAME);
    Edit_HGUIGE = line_edit(P_Master, "Edit_HGUIGE");
    set_show_only(Edit_HGUIGE);
    lbl_HQTY = new QLabel(QStringLiteral("数量"), P_Master);
    Edit_HQTY = amount_edit(P_Master, "Edit_HQTY");
    Edit_HQTY->setDisplayFormat(kQty4);
    lbl_HWHUNITNO = new QLabel(P_Master);
    lblWHNOH = LookupLabel(QStringLiteral("WHVNOH"));
    Lookup_WHVNOH = LookupBox(QStringLiteral("WHVNOH"));
    Edit_HWHCNAME = line_edit(P_Master, "Edit_HWHCNAME");
    set_show_only(Edit_HWHCNAME);
    DBComBox_ISSUETYPE = new QComboBox(P_Master);
    DBComBox_ISSUETYPE->setObjectName(QStringLiteral("DBComBox_ISSUETYPE"));
    DBComBox_ISSUETYPE->addItems(issue_types());
    Edit_VUSER = line_edit(P_Master, "Edit_VUSER", 20);
    Edit_REMARK = line_edit(P_Master, "Edit_REMARK", 120);
    int row = 0;
    header->addWidget(new QLabel(QStringLiteral("领料日期"), P_Master), row, 0);
    header->addWidget(Edit_BOOKDATE, row, 1);
    header->addWidget(new QLabel(QStringLiteral("领料类型"), P_Master), row, 2);
    header->addWidget(DBComBox_ISSUETYPE, row++, 3);
    header->addWidget(lbl_ItemH, row, 0);
    header->addWidget(Lookup_ITEMNOH, row, 1);
    header->addWidget(Edit_HITEMCNAME, row, 2);
    header->addWidget(Edit_HGUIGE, row++, 3);
    header->addWidget(lbl_HQTY, row, 0);
    header->addWidget(Edit_HQTY, row, 1);
    header->addWidget(lbl_HWHUNITNO, row++, 2);
    header->addWidget(lblWHNOH, row, 0);
    header->addWidget(Lookup_WHVNOH, row, 1);
    header->addWidget(Edit_HWHCNAME, row++, 2);
    header->addWidget(new QLabel(QStringLiteral("领料人"), P_Master), row, 0);
    header->addWidget(Edit_VUSER, row++, 1);
    header->addWidget(new QLabel(QStringLiteral("备注"), P_Master), row, 0);
    header->addWidget(Edit_REMARK, row++, 1, 1, 3);
    stretch_editor_columns(header);
    qobject_cast<QVBoxLayout *>(P_Master->layout())->addLayout(header);

    btn_Bom = AddListButton("btn_Bom", QStringLiteral("BOM"), QStringLiteral("按BOM表批量领料"));
    btn_KSView = AddListButton("btn_KSView", QStringLiteral("扣数"), QStringLiteral("查看扣数明细"));
    btn_KSView->setVisible(false);

    // Line editors.
    Edit_ISEQ = line_edit(P_Detail, "Edit_ISEQ");
    Edit_ISEQ->setEnabled(false);
    lbl_Item = LookupLabel(QStringLiteral("ITEMNO"));
    Lookup_ITEMNO = LookupBox(QStringLiteral("ITEMNO"));
    Edit_ITEMNO = line_edit(P_Detail, "Edit_ITEMNO");
    set_show_only(Edit_ITEMNO);
    Edit_ITEMCNAME = line_edit(P_Detail, "Edit_ITEMCNAME");
    set_show_only(Edit_ITEMCNAME);
    Edit_GUIGE = line_edit(P_Detail, "Edit_GUIGE");
    set_show_only(Edit_GUIGE);
    Edit_UNITQTY = amount_edit(P_Detail, "Edit_UNITQTY");
    Edit_UNITQTY->setDisplayFormat(kQty4);
    lbl_UnitNo = LookupLabel(QStringLiteral("UNITNO"));
    Lookup_UNITNO = LookupBox(QStringLiteral("UNITNO"));
    Edit_UNITNAME = line_edit(P_Detail, "Edit_UNITNAME");
    set_show_only(Edit_UNITNAME);
    Edit_QTY = amount_edit(P_Detail, "Edit_QTY");
    Edit_QTY->setDisplayFormat(kQty4);
    set_show_only(Edit_QTY);
    lbl_WHUNITNO = new QLabel(P_Detail);
    lblWHNO = LookupLabel(QStringLiteral("WHVNO"));
    Lookup_WHVNO = LookupBox(QStringLiteral("WHVNO"));
    Edit_WHCNAME = line_edit(P_Detail, "Edit_WHCNAME");
    set_show_only(Edit_WHCNAME);
    Edit_USEQTY = amount_edit(P_Detail, "Edit_USEQTY");
    Edit_USEQTY->setDisplayFormat(kQty4);
    set_show_only(Edit_USEQTY);
    Edit_LREMARK = line_edit(P_Detail, "Edit_LREMARK", 120);
    Btn_QueryAllQty = new QToolButton(P_Detail);
    Btn_QueryAllQty->setObjectName(QStringLiteral("Btn_QueryAllQty"));
    Btn_QueryAllQty->setText(QStringLiteral("查看仓库总数"));

    auto *lines = new QGridLayout(P_Detail);
    row = 0;
    lines->addWidget(new QLabel(QStringLiteral("序号"), P_Detail), row, 0);
    lines->addWidget(Edit_ISEQ, row++, 1);
    lines->addWidget(lbl_Item, row, 0);
    lines->addWidget(Lookup_ITEMNO, row, 1);
    lines->addWidget(Edit_ITEMNO, row, 2);
    lines->addWidget(Edit_ITEMCNAME, row, 3);
    lines->addWidget(Edit_GUIGE, row++, 4);
    lines->addWidget(new QLabel(QStringLiteral("领料数量"), P_Detail), row, 0);
    lines->addWidget(Edit_UNITQTY, row++, 1);
    lines->addWidget(lbl_UnitNo, row, 0);
    lines->addWidget(Lookup_UNITNO, row, 1);
    lines->addWidget(Edit_UNITNAME, row++, 2);
    lines->addWidget(new QLabel(QStringLiteral("转换数量"), P_Detail), row, 0);
    lines->addWidget(Edit_QTY, row, 1);
    lines->addWidget(lbl_WHUNITNO, row++, 2);
    lines->addWidget(lblWHNO, row, 0);
    lines->addWidget(Lookup_WHVNO, row, 1);
    lines->addWidget(Edit_WHCNAME, row, 2);
    lines->addWidget(Btn_QueryAllQty, row++, 3);
    lines->addWidget(new QLabel(QStringLiteral("已用数量"), P_Detail), row, 0);
    lines->addWidget(Edit_USEQTY, row++, 1);
    lines->addWidget(new QLabel(QStringLiteral("备注"), P_Detail), row, 0);
    lines->addWidget(Edit_LREMARK, row++, 1, 1, 4);
    auto *note = new QLabel(QStringLiteral("注意:领料数量一但保存就不能修改！"), P_Detail);
    note->setStyleSheet(QStringLiteral("color: red;"));
    lines->addWidget(note, row++, 0, 1, 5);
    lines->setRowStretch(row, 1);
    stretch_editor_columns(lines);

    // Deduction page: what the database took from which stock layer for the current line.
    Tab_KouShu = new QWidget;
    Tab_KouShu->setObjectName(QStringLiteral("Tab_KouShu"));
    auto *ks = new QVBoxLayout(Tab_KouShu);
    auto *title = new QHBoxLayout;
    lbl_KSISEQ = new QLabel(Tab_KouShu);
    lbl_KSItem = new QLabel(Tab_KouShu);
    lbl_KSQTY = new QLabel(Tab_KouShu);
    btn_KSCancel = new QToolButton(Tab_KouShu);
    btn_KSCancel->setObjectName(QStringLiteral("btn_KSCancel"));
    btn_KSCancel->setText(QStringLiteral("返回"));
    title->addWidget(new QLabel(QStringLiteral("序号"), Tab_KouShu));
    title->addWidget(lbl_KSISEQ);
    title->addWidget(new TClickLabel(QStringLiteral("物品"), Tab_KouShu, [this] {
        if (Lookup_ITEMNO->isEnabled())
            LoadLookup(QStringLiteral("ITEMNO"));
    }));
    title->addWidget(lbl_KSItem);
    title->addWidget(new QLabel(QStringLiteral("用料数量"), Tab_KouShu));
    title->addWidget(lbl_KSQTY);
    title->addStretch(1);
    title->addWidget(btn_KSCancel);
    Grid_ProdM = new TKWDBGrid(Tab_KouShu);
    Grid_ProdM->setObjectName(QStringLiteral("Grid_ProdM"));
    Grid_ProdM->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ks->addLayout(title);
    ks->addWidget(Grid_ProdM, 1);
    PC_detail->addTab(Tab_KouShu, QStringLiteral("扣数明显"));
    PC_detail->setTabVisible(PC_detail->indexOf(Tab_KouShu), false);

    connect(Edit_UNITQTY, &QAbstractSpinBox::editingFinished, this,
            guarded(this, [this] { Edit_UNITQTYExit(); }));
    connect(DBComBox_ISSUETYPE, &QComboBox::currentIndexChanged, this,
            guarded(this, [this](int) { DBComBox_ISSUETYPEChange(); }));
    connect(btn_Bom, &QToolButton::clicked, this, guarded(this, [this] { btn_BomClick(); }));
    connect(btn_KSView, &QToolButton::clicked, this, guarded(this, [this] { btn_KSViewClick(); }));
    connect(btn_KSCancel, &QToolButton::clicked, this, guarded(this, [this] { btn_KSCancelClick(); }));
    connect(Btn_QueryAllQty, &QToolButton::clicked, this, guarded(this, [this] { Btn_QueryAllQtyClick(); }));
    grey_read_only_editors(this, kGrey);
    // the issue type stands beside the date and is passed next
    setTabOrder(Edit_BOOKDATE, DBComBox_ISSUETYPE);
}

Tfrm_issue::~Tfrm_issue() = default;

void Tfrm_issue::Prepare_screen()
{
    Tfrm_zdocument::Prepare_screen();
    {
        const QSignalBlocker quiet(DBComBox_ISSUETYPE);
        DBComBox_ISSUETYPE->setCurrentIndex(DBComBox_ISSUETYPE->findText(field_text(ds_qxh, "ISSUETYPE")));
    }
    // The deduction rows are the supervisor's.
    const bool supervisor =
        rvglobal1().UserCode().trimmed().compare(QLatin1String("SUPERVISOR"), Qt::CaseInsensitive) == 0;
    btn_KSView->setVisible(supervisor);
    PC_detail->setTabVisible(PC_detail->indexOf(Tab_KouShu), supervisor);
    UpdateActions();
}

void Tfrm_issue::BindControls()
{
    bind_field(Edit_VTXNO, ds_qxh, QStringLiteral("VTXNO"));
    bind_field(Edit_PREFIXID, ds_qxh, QStringLiteral("PREFIXID"));
    bind_field(Edit_BOOKDATE, ds_qxh, QStringLiteral("BOOKDATE"));
    bind_field(Edit_HITEMCNAME, ds_qxh, QStringLiteral("ITEMCNAME"));
    bind_field(Edit_HGUIGE, ds_qxh, QStringLiteral("GUIGE"));
    bind_field(Edit_HQTY, ds_qxh, QStringLiteral("QTY"));
    bind_field(lbl_HWHUNITNO, ds_qxh, QStringLiteral("WHUNITNO"));
    bind_field(Edit_HWHCNAME, ds_qxh, QStringLiteral("WHCNAME"));
    bind_field(Edit_VUSER, ds_qxh, QStringLiteral("VUSER"));
    bind_field(Edit_REMARK, ds_qxh, QStringLiteral("REMARK"));

    bind_field(Edit_ISEQ, ds_qxl, QStringLiteral("ISEQ"));
    bind_field(Edit_ITEMNO, ds_qxl, QStringLiteral("ITEMNO"));
    bind_field(Edit_ITEMCNAME, ds_qxl, QStringLiteral("ITEMCNAME"));
    bind_field(Edit_GUIGE, ds_qxl, QStringLiteral("GUIGE"));
    bind_field(Edit_UNITQTY, ds_qxl, QStringLiteral("UNITQTY"));
    bind_field(Edit_UNITNAME, ds_qxl, QStringLiteral("UNITNAME"));
    bind_field(Edit_QTY, ds_qxl, QStringLiteral("QTY"));
    bind_field(lbl_WHUNITNO, ds_qxl, QStringLiteral("WHUNITNO"));
    bind_field(Edit_WHCNAME, ds_qxl, QStringLiteral("WHCNAME"));
    bind_field(Edit_USEQTY, ds_qxl, QStringLiteral("USEQTY"));
    bind_field(Edit_LREMARK, ds_qxl, QStringLiteral("REMARK"));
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

bool Tfrm_issue::DeductionShown() const
{
    return PC_detail->currentWidget() == Tab_KouShu;
}

void Tfrm_issue::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The deduction page is left only by 返回 (or Esc); no line command runs behind it.
    if (DeductionShown()) {
        if (key == Qt::Key_Escape)
            btn_KSCancelClick();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2
            || key == Qt::Key_F3 || key == Qt::Key_F4 || key == Qt::Key_F6)
            key = 0;
        return;
    }
    Tfrm_zdocument::FormKeyDown(key, shift);
}

void Tfrm_issue::btn_detaildelClick()
{
    if (!Editing() || !ds_qxl || ds_qxl->IsEmpty())
        return;
    // Used material is refused before the question.
    issue_check_line_delete(field_float(ds_qxl, "USEQTY"));
    Tfrm_zdocument::btn_detaildelClick();
}

void Tfrm_issue::DBComBox_ISSUETYPEChange()
{
    if (is_editing(ds_qxh) && DBComBox_ISSUETYPE->currentIndex() >= 0)
        set_field(ds_qxh, "ISSUETYPE", DBComBox_ISSUETYPE->currentText());
}

void Tfrm_issue::Edit_UNITQTYExit()
{
    if (!LineEditing())
        return;
    if (TFieldLink *link = field_link_of(Edit_UNITQTY); link && link->isModified())
        link->updateRecord();
    const QString unitNo = field_text(ds_qxl, "UNITNO");
    const QString whUnitNo = field_text(ds_qxl, "WHUNITNO");
    if (unitNo.isEmpty() || whUnitNo.isEmpty())
        return;
    set_field(ds_qxl, "QTY",
              round_to(4, field_float(ds_qxl, "UNITQTY") * conversion_factor(unitNo, whUnitNo)));
}

void Tfrm_issue::btn_BomClick()
{
    if (!Editing() || DetailShown())
        return;
    if (Edit_REMARK->isEnabled())
        Edit_REMARK->setFocus();
    CommitEditors();
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    const QString productNo = field_text(ds_qxh, "ITEMNO");
    const double productQty = field_float(ds_qxh, "QTY");
    issue_check_kit_allowed(field_text(ds_qxh, "WHVNO"), field_text(ds_qxh, "ISSUETYPE"), productNo,
                            productQty, !ds_qxl->IsEmpty());

    TdbOClientDataset answer;
    answer.OnDataDone = dm_master1->cds_query->OnDataDone;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &answer,
                     issue_kit_sql(productNo, productQty));
    const QList<TIssueKitRow> rows = issue_kit_rows(answer);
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
    const QString keyNo = field_text(ds_qxh, "KEYNO");
    int next = 0;
    Session().ImportRows(int(rows.size()), [&](TdbOClientDataset &lines, int iseq) {
        const TIssueKitRow &row = rows.at(next);
        issue_append_kit_line(lines, keyNo, iseq, row);
        totals.Add(TStockTally::Key(row.ItemNo, row.WhVno), row.IssueQty);
        ++next;
    });
    set_issue_stock_totals(Session(), totals);
    UpdateLineButtons();
    UpdateActions();
    show_message_kind(QStringLiteral("BOM 批量领料成功,请检查并保存数据 !"), mkInformation);
}

void Tfrm_issue::Btn_QueryAllQtyClick()
{
    CommitEditors();
    const QString itemNo = field_text(ds_qxl, "ITEMNO");
    const QString whVno = field_text(ds_qxl, "WHVNO");
    if (itemNo.isEmpty() || whVno.isEmpty()) {
        show_message_kind(QStringLiteral("请先输入物品信息,仓库编号等信息 !"), mkInformation);
        return;
    }
    show_message_kind(issue_onhand_message(database_on_hand(itemNo, whVno), lbl_WHUNITNO->text()),
                      mkInformation);
}

void Tfrm_issue::btn_KSViewClick()
{
    if (!ds_qxl || ds_qxl->IsEmpty() || field_text(ds_qxl, "KEYNO").isEmpty())
        raise_error(QStringLiteral("错误:表格中没有数据可以查看扣数明细!"));
    TdbOClientDataset answer;
    answer.OnDataDone = dm_master1->cds_query->OnDataDone;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &answer,
                     issue_deduction_sql(field_text(ds_qxl, "KEYNO"),
                                         ds_qxl->FieldByName(QStringLiteral("ISEQ"))->asInteger()));
    Grid_ProdM->setDataSet(nullptr);
    ProdM->CopyFrom(answer);
    Grid_ProdM->setDataSet(ProdM);
    setup_grid_columns(Grid_ProdM, issue_deduction_titles(AmountRight), issue_deduction_columns(AmountRight),
                       QStringLiteral("vseq"));
    lbl_KSISEQ->setText(field_text(ds_qxl, "ISEQ"));
    lbl_KSItem->setText(field_text(ds_qxl, "ITEMNO") + QLatin1Char(' ') + field_text(ds_qxl, "ITEMCNAME"));
    lbl_KSQTY->setText(format_qty(field_float(ds_qxl, "QTY")));
    SetPage(Tab_KouShu);
}

void Tfrm_issue::btn_KSCancelClick()
{
    Grid_ProdM->setDataSet(nullptr);
    ProdM->Close();
    ShowList();
}

void Tfrm_issue::FormClose(QCloseEvent *event)
{
    Grid_ProdM->setDataSet(nullptr);
    ProdM->Close();
    Tfrm_zdocument::FormClose(event);
}

void Tfrm_issue::LookupPicked(const QString &name)
{
    if (name == QLatin1String("ITEMNO")) {
        Lookup_UNITNO->Refresh();
        Lookup_WHVNO->Refresh();
    } else if (name == QLatin1String("UNITNO")) {
        // Leaving the unit recomputes the stock-unit quantity like leaving the quantity.
        Edit_UNITQTYExit();
    }
}
