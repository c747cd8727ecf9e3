#include "modules/production/issueprod.h"

#include "dataaccess/client/basic_codes.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/small_helpers.h"
#include "dataaccess/routines/sql_builders.h"
#include "dataaccess/client/field_values.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwedits.h"
#include "framework/widget_helpers.h"
#include "modules/lines/item_lines.h"
#include "modules/production/issueprod_rules.h"
#include "modules/production/production_controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit *read_only(QLineEdit *e)
{
    set_show_only(e);
    return e;
}

// The receipt with its lists: the product, its warehouse and department, the plan line it fulfils, and the
// materials, which are the open issue lines of the header's department and follow it.
const TDocumentDefinition &issueprod_screen_document()
{
    static const TDocumentDefinition d = [] {
        TDocumentDefinition d = issueprod_document();
        d.NumberCaption = QStringLiteral("入库编号");
        d.SavedMessage = QStringLiteral("保存成功,入库编号是 [ %1 ] !");
        // columns: itemno, cname, whvno, whcname, unitvno, guige, unitcname
        TDocumentLookup product = production_item_lookup(
            QStringLiteral("ITEMNO"), false, QStringLiteral("ITEMNOH"), QStringLiteral("入库物品"),
            QStringLiteral("物品编号"), QStringLiteral("物品名称"),
            QStringLiteral(
                " select b.itemno,b.cname,b.whvno,b.whcname,b.unitvno,b.guige,b.unitcname from QXITEM b"
                " where b.status<>'X' order by b.itemno"));
        product.Columns << TDocumentColumn{QStringLiteral("WHVNO"), QStringLiteral("仓库编号"), 0}
                        << TDocumentColumn{QStringLiteral("WHCNAME"), QStringLiteral("仓库名称"), 0};
        product.Fills = {{QStringLiteral("ITEMCNAME"), 1, false},
                         {QStringLiteral("GUIGE"), 5, false},
                         {QStringLiteral("WHVNO"), 2, false},
                         {QStringLiteral("WHCNAME"), 3, false},
                         {QStringLiteral("WHUNITNO"), 4, false}};
        TDocumentLookup warehouse =
            basic_code_lookup(QStringLiteral("WHVNO"), false, QStringLiteral("仓库"), kWarehouseTypeKey,
                              QStringLiteral("仓库编号"), QStringLiteral("WHCNAME"));
        TDocumentLookup department;
        department.Field = QStringLiteral("DEPTVNO");
        department.Caption = QStringLiteral("入库部门");
        department.Sql =
            QStringLiteral(" select ovno as DEPTVNO,ocname cname,oename ename from sp_getqxtype(")
            + quoted_str(kDepartmentTypeKey) + QStringLiteral(",'ALL') order by ovno");
        department.Columns = {{QStringLiteral("DEPTVNO"), QStringLiteral("部门编号"), 0},
                              {QStringLiteral("CNAME"), QStringLiteral("中文名称"), 0},
                              {QStringLiteral("ENAME"), QStringLiteral("英文名称"), 0}};
        department.NameFields = {QStringLiteral("CNAME"), QStringLiteral("ENAME")};
        department.Fills = {{QStringLiteral("DEPTCNAME"), 1, false}};
        // The plan line fixes the product, its quantity and the plan maximum: the screen writes it.
        TDocumentLookup plan;
        plan.Field = QStringLiteral("PLANNO");
        plan.Name = QStringLiteral("PlanNo");
        plan.Caption = QStringLiteral("计划编号");
        plan.Sql = issueprod_plan_list_sql();
        plan.Columns = {{QStringLiteral("PLANNO"), QStringLiteral("计划编号"), 0},
                        {QStringLiteral("ITEMNO"), QStringLiteral("物品编号"), 0},
                        {QStringLiteral("ITEMCNAME"), QStringLiteral("物品名称"), 0},
                        {QStringLiteral("GUIGE"), QStringLiteral("规格"), 0},
                        {QStringLiteral("QTY"), QStringLiteral("计划数量"), 0},
                        {QStringLiteral("WHUNITNO"), QStringLiteral("单位编号"), 0},
                        {QStringLiteral("SOURCENO"), QStringLiteral("来源编号"), 0}};
        plan.NameFields = {QStringLiteral("ITEMNO"), QStringLiteral("ITEMCNAME")};
        // columns: issuesourceno, itemno, cname, guige, open qty, whunitno, whvno
        TDocumentLookup materials;
        materials.Field = QStringLiteral("ISSUESOURCENO");
        materials.OnLines = true;
        materials.Name = QStringLiteral("ITEMNO");
        materials.Caption = QStringLiteral("原料物品");
        materials.HeaderSql = [](const TdbOClientDataset &header) {
            const QString dept = field_trimmed(header, "DEPTVNO");
            return dept.isEmpty() ? QString() : issueprod_material_list_sql(dept);
        };
        materials.Columns = {{QStringLiteral("ISSUESOURCENO"), QStringLiteral("来源编号"), 0},
                             {QStringLiteral("ITEMNO"), QStringLiteral("物品编号"), 0},
                             {QStringLiteral("CNAME"), QStringLiteral("名称"), 0},
                             {QStringLiteral("GUIGE"), QStringLiteral("规格"), 0},
                             {QStringLiteral("QTY"), QStringLiteral("可用数量"), 0},
                             {QStringLiteral("WHUNITNO"), QStringLiteral("单位"), 0},
                             {QStringLiteral("WHVNO"), QStringLiteral("部门编号"), 0}};
        materials.NameFields = {QStringLiteral("ITEMNO"), QStringLiteral("CNAME")};
        materials.Fills = {{QStringLiteral("ITEMNO"), 1, false},   {QStringLiteral("ITEMCNAME"), 2, false},
                           {QStringLiteral("GUIGE"), 3, false},    {QStringLiteral("QTY"), 4, true},
                           {QStringLiteral("WHUNITNO"), 5, false}, {QStringLiteral("WHVNO"), 6, false}};
        d.Lookups = {product, warehouse, department, plan, materials};
        return d;
    }();
    return d;
}

} // namespace

Tfrm_issueprod::Tfrm_issueprod(QWidget *parent)
    : Tfrm_docproduct(issueprod_screen_document(), parent)
{
    setWindowTitle(QStringLiteral("生产入库"));

    // Header.
    auto *header = new QGridLayout;
    CreateProductEditors();
    Edit_GUIGE = read_only(line_edit(P_Master, "Edit_GUIGE"));
    CreateQuantityEditors(kQtyFormat);
    Lookup_WHVNO = LookupBox(QStringLiteral("WHVNO"));
    Edit_WHCNAME = read_only(line_edit(P_Master, "Edit_WHCNAME"));
    Lookup_DEPTVNO = LookupBox(QStringLiteral("DEPTVNO"));
    Edit_DEPTCNAME = read_only(line_edit(P_Master, "Edit_DEPTCNAME"));
    DBComBox_PRODTYPE = new QComboBox(P_Master);
    DBComBox_PRODTYPE->setObjectName(QStringLiteral("DBComBox_PRODTYPE"));
    DBComBox_PRODTYPE->addItems(issueprod_receipt_types());
    Edit_VUSER = line_edit(P_Master, "Edit_VUSER", 20);
    Lookup_PlanNo = LookupBox(QStringLiteral("PlanNo"));
    Edit_REMARK = line_edit(P_Master, "Edit_REMARK", 120);
    int row = 0;
    header->addWidget(new QLabel(QStringLiteral("入库日期"), P_Master), row, 0);
    header->addWidget(Edit_BOOKDATE, row, 1);
    header->addWidget(LookupLabel(QStringLiteral("PlanNo")), row, 2);
    header->addWidget(Lookup_PlanNo, row++, 3);
    header->addWidget(LookupLabel(QStringLiteral("ITEMNOH")), row, 0);
    header->addWidget(Lookup_ITEMNOH, row, 1);
    header->addWidget(Edit_ITEMCNAME, row, 2);
    header->addWidget(Edit_GUIGE, row++, 3);
    header->addWidget(new QLabel(QStringLiteral("入库数量"), P_Master), row, 0);
    header->addWidget(Edit_QTY, row, 1);
    header->addWidget(new QLabel(QStringLiteral("已用数量"), P_Master), row, 2);
    header->addWidget(Edit_USEQTY, row++, 3);
    header->addWidget(LookupLabel(QStringLiteral("WHVNO")), row, 0);
    header->addWidget(Lookup_WHVNO, row, 1);
    header->addWidget(Edit_WHCNAME, row++, 2);
    header->addWidget(LookupLabel(QStringLiteral("DEPTVNO")), row, 0);
    header->addWidget(Lookup_DEPTVNO, row, 1);
    header->addWidget(Edit_DEPTCNAME, row++, 2);
    header->addWidget(new QLabel(QStringLiteral("入库类型"), P_Master), row, 0);
    header->addWidget(DBComBox_PRODTYPE, row, 1);
    header->addWidget(new QLabel(QStringLiteral("入库人"), P_Master), row, 2);
    header->addWidget(Edit_VUSER, row++, 3);
    header->addWidget(new QLabel(QStringLiteral("备注"), P_Master), row, 0);
    header->addWidget(Edit_REMARK, row++, 1, 1, 3);

    CreateAmountPanel(QStringLiteral("入库单价"), QStringLiteral(",0.00##;-,0.00##"),
                      [this](QHBoxLayout *amounts) {
                          lbl_WHUNITNO = new QLabel(P_AMT);
                          amounts->addWidget(new QLabel(QStringLiteral("/"), P_AMT));
                          amounts->addWidget(lbl_WHUNITNO);
                      });
    header->addWidget(P_AMT, row, 0, 1, 4);
    stretch_editor_columns(header);
    qobject_cast<QVBoxLayout *>(P_Master->layout())->addLayout(header);

    btn_Bom = AddListButton("btn_Bom", QStringLiteral("BOM"), QStringLiteral("按BOM表扣料"));

    // Lines.
    auto *lines = new QGridLayout(P_Detail);
    Edit_ISEQ = line_edit(P_Detail, "Edit_ISEQ");
    Edit_ISEQ->setEnabled(false);
    Lookup_ITEMNO = LookupBox(QStringLiteral("ITEMNO"));
    Edit_LITEMNO = read_only(line_edit(P_Detail, "Edit_LITEMNO"));
    Edit_LITEMCNAME = read_only(line_edit(P_Detail, "Edit_LITEMCNAME"));
    Edit_LGUIGE = read_only(line_edit(P_Detail, "Edit_LGUIGE"));
    Edit_LQTY = amount_edit(P_Detail, "Edit_LQTY");
    Edit_LQTY->setDisplayFormat(kQtyFormat);
    Edit_LWHUNITNO = read_only(line_edit(P_Detail, "Edit_LWHUNITNO"));
    Edit_LWHVNO = read_only(line_edit(P_Detail, "Edit_LWHVNO"));
    Edit_LREMARK = line_edit(P_Detail, "Edit_LREMARK", 120);
    CreateQueryButton(QStringLiteral("查看可用总数"));
    row = 0;
    lines->addWidget(new QLabel(QStringLiteral("序号"), P_Detail), row, 0);
    lines->addWidget(Edit_ISEQ, row++, 1);
    lines->addWidget(LookupLabel(QStringLiteral("ITEMNO")), row, 0);
    lines->addWidget(Lookup_ITEMNO, row, 1);
    lines->addWidget(Edit_LITEMNO, row, 2);
    lines->addWidget(Edit_LITEMCNAME, row, 3);
    lines->addWidget(Edit_LGUIGE, row++, 4);
    lines->addWidget(new QLabel(QStringLiteral("用料数量"), P_Detail), row, 0);
    lines->addWidget(Edit_LQTY, row, 1);
    lines->addWidget(Btn_QueryAllQty, row++, 2);
    lines->addWidget(new QLabel(QStringLiteral("单位编号"), P_Detail), row, 0);
    lines->addWidget(Edit_LWHUNITNO, row++, 1);
    lines->addWidget(new QLabel(QStringLiteral("扣料部门"), P_Detail), row, 0);
    lines->addWidget(Edit_LWHVNO, row++, 1);
    lines->addWidget(new QLabel(QStringLiteral("备注"), P_Detail), row, 0);
    lines->addWidget(Edit_LREMARK, row++, 1, 1, 4);
    auto *note = new QLabel(QStringLiteral("注意:用料数量一但保存就不能修改   "), P_Detail);
    note->setStyleSheet(QStringLiteral("color: red;"));
    lines->addWidget(note, row++, 0, 1, 5);
    lines->setRowStretch(row, 1);
    stretch_editor_columns(lines);

    connect(btn_Bom, &QToolButton::clicked, this, guarded(this, [this] { btn_BomClick(); }));
    grey_read_only_editors(this, kGrey);
    // the plan stands beside the date and is chosen before the product it fixes
    follow_page_order({Edit_BOOKDATE, Lookup_PlanNo, Lookup_ITEMNOH, Edit_QTY, Lookup_WHVNO, Lookup_DEPTVNO,
                       DBComBox_PRODTYPE, Edit_VUSER, Edit_REMARK, Edit_UNITPRICE});
    follow_page_order({Lookup_ITEMNO, Edit_LQTY, Btn_QueryAllQty, Edit_LREMARK});
}

Tfrm_issueprod::~Tfrm_issueprod() = default;

double Tfrm_issueprod::PlanMaximum() const
{
    return plan_maximum(Session());
}

void Tfrm_issueprod::BindControls()
{
    BindProductHeader();
    bind_field(Edit_GUIGE, ds_qxh, QStringLiteral("GUIGE"));
    bind_field(Edit_QTY, ds_qxh, QStringLiteral("QTY"));
    bind_field(Edit_USEQTY, ds_qxh, QStringLiteral("USEQTY"));
    bind_field(Edit_WHCNAME, ds_qxh, QStringLiteral("WHCNAME"));
    bind_field(Edit_DEPTCNAME, ds_qxh, QStringLiteral("DEPTCNAME"));
    bind_field(DBComBox_PRODTYPE, ds_qxh, QStringLiteral("PRODTYPE"));
    bind_field(Edit_VUSER, ds_qxh, QStringLiteral("VUSER"));
    bind_field(Edit_REMARK, ds_qxh, QStringLiteral("REMARK"));
    bind_field(Edit_UNITPRICE, ds_qxh, QStringLiteral("UNITPRICE"));
    bind_field(lbl_WHUNITNO, ds_qxh, QStringLiteral("WHUNITNO"));
    bind_field(Edit_AMOUNT, ds_qxh, QStringLiteral("AMOUNT"));

    bind_field(Edit_ISEQ, ds_qxl, QStringLiteral("ISEQ"));
    bind_field(Edit_LITEMNO, ds_qxl, QStringLiteral("ITEMNO"));
    bind_field(Edit_LITEMCNAME, ds_qxl, QStringLiteral("ITEMCNAME"));
    bind_field(Edit_LGUIGE, ds_qxl, QStringLiteral("GUIGE"));
    bind_field(Edit_LQTY, ds_qxl, QStringLiteral("QTY"));
    bind_field(Edit_LWHUNITNO, ds_qxl, QStringLiteral("WHUNITNO"));
    bind_field(Edit_LWHVNO, ds_qxl, QStringLiteral("WHVNO"));
    bind_field(Edit_LREMARK, ds_qxl, QStringLiteral("REMARK"));
}

void Tfrm_issueprod::Prepare_screen()
{
    Tfrm_docproduct::Prepare_screen();
    set_plan_maximum(Session(), OpenMode == omEdit ? field_number(ds_qxh, "QTY") : 0.0);
    if (Editing() && field_number(ds_qxh, "USEQTY") > qty_tolerance)
        Edit_UNITPRICE->setEnabled(false);
    UpdateActions();
}

void Tfrm_issueprod::SetViewMode()
{
    btn_Bom->setEnabled(false);
    Edit_UNITPRICE->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{Edit_REMARK, DBComBox_PRODTYPE, Edit_VUSER})
        w->setStyleSheet(kGrey);
}

void Tfrm_issueprod::SetHeaderLookupsEnabled(bool productOn)
{
    Lookup_ITEMNOH->setEnabled(productOn);
    // The department and the receipt type change together with the product.
    Lookup_DEPTVNO->setEnabled(productOn);
    DBComBox_PRODTYPE->setEnabled(productOn);
    DBComBox_PRODTYPE->setStyleSheet(productOn ? kWhite : kGrey);
}

void Tfrm_issueprod::UpdateActions()
{
    if (!Lookup_PlanNo || !ds_qxh)
        return;
    if (OpenMode == omNew) {
        const bool noLineYet = !DetailShown() && ds_qxl && ds_qxl->Active() && ds_qxl->IsEmpty();
        Lookup_PlanNo->setEnabled(noLineYet);
        // A plan line fixes the product.
        SetHeaderLookupsEnabled(noLineYet && field_trimmed(ds_qxh, "PLANNO").isEmpty());
        Lookup_WHVNO->setEnabled(true);
    } else {
        Lookup_PlanNo->setEnabled(false);
        SetHeaderLookupsEnabled(false);
        Lookup_WHVNO->setEnabled(false);
    }
    btn_Bom->setEnabled(Editing() && !DetailShown());
}

void Tfrm_issueprod::CheckNewLine()
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    issueprod_check_new_line(field_trimmed(ds_qxh, "ITEMNO"), field_trimmed(ds_qxh, "DEPTVNO"),
                             field_number(ds_qxh, "USEQTY"), field_trimmed(ds_qxh, "PRODTYPE"));
    // The department's open issue lines as they stand now, for the document's first line.
    if (ds_qxl->IsEmpty())
        LoadLookup(QStringLiteral("ITEMNO"));
}

void Tfrm_issueprod::CheckDeleteLine()
{
    issueprod_check_delete_line(field_number(ds_qxh, "USEQTY"));
}

void Tfrm_issueprod::LookupPicked(const QString &name)
{
    if (name == QLatin1String("PlanNo"))
        Lookup_PlanNoPicked();
}

void Tfrm_issueprod::Lookup_PlanNoPicked()
{
    // columns: planno, itemno, itemcname, guige, open qty, whunitno, sourceno
    const QString itemNo = Lookup_PlanNo->ListValue(1).toString().trimmed();
    const double open = round_to(4, Lookup_PlanNo->ListValue(4).toDouble());
    set_field(ds_qxh, "ITEMNO", itemNo);
    set_field(ds_qxh, "ITEMCNAME", Lookup_PlanNo->ListValue(2).toString());
    set_field(ds_qxh, "GUIGE", Lookup_PlanNo->ListValue(3).toString());
    set_field(ds_qxh, "QTY", open);
    set_field(ds_qxh, "WHUNITNO", Lookup_PlanNo->ListValue(5).toString());
    set_field(ds_qxh, "PLANSOURCENO", Lookup_PlanNo->ListValue(6).toString());
    set_plan_maximum(Session(), open);
    // The product's own warehouse is proposed as for a product chosen by hand.
    if (field_trimmed(ds_qxh, "WHVNO").isEmpty())
        Lookup_ITEMNOH->Pick(itemNo);
    Lookup_ITEMNOH->Refresh();
    Edit_UnitPriceExit();
    UpdateActions();
}

const char *Tfrm_issueprod::QueryKeyField() const
{
    return "ISSUESOURCENO";
}

QString Tfrm_issueprod::QueryCaption() const
{
    return QStringLiteral("领料总数=");
}

double Tfrm_issueprod::QueryFigure(const QString &sourceNo) const
{
    return issueprod_open_issue_qty(Session(), sourceNo);
}

void Tfrm_issueprod::btn_BomClick()
{
    ImportLines([this] { FillKit(); });
}

void Tfrm_issueprod::FillKit()
{
    const QString product = field_trimmed(ds_qxh, "ITEMNO");
    const QString dept = field_trimmed(ds_qxh, "DEPTVNO");
    const double qty = field_number(ds_qxh, "QTY");
    issueprod_check_kit(product, field_number(ds_qxh, "USEQTY"), qty, ds_qxl->RecordCount(),
                        field_trimmed(ds_qxh, "PRODTYPE"), dept);
    LoadLookup(QStringLiteral("ITEMNO"));

    TdbOClientDataset kit;
    kit.OnDataDone = ds_qxh->OnDataDone;
    run_remote_query(ds_qxh->Connection(), QStringLiteral("MetaSql"), &kit,
                     issueprod_kit_sql(product, qty, dept));
    if (kit.IsEmpty()) {
        show_message_kind(QStringLiteral("入库物品 [") + product + QStringLiteral("] 在BOM表没数据,请检查 !"),
                          mkError);
        return;
    }
    struct TKitRow
    {
        QString ItemNo, CName, Guige, WhVno, SourceNo, UnitNo;
        double Qty = 0;
    };
    QList<TKitRow> rows;
    for (int r = 0; r < kit.RecordCount(); ++r) {
        auto value = [&](const char *name) {
            return kit.FieldValue(r, kit.FieldByName(QString::fromLatin1(name))->Index());
        };
        if (value("OHAVEERROR").toString().trimmed() == QLatin1String("Y")) {
            // Nothing of the kit stays: the materials come from the department's issues or not at all.
            clear_running_totals(Session());
            show_message_kind(issueprod_kit_shortage_message(value("OITEMNO").toString().trimmed(),
                                                             value("ONEEDQTY").toDouble(), dept,
                                                             value("OISSUEQTY").toDouble()),
                              mkError);
            return;
        }
        rows.append({value("OITEMNO").toString().trimmed(), value("OCNAME").toString(),
                     value("OGUIGE").toString(), value("OWHVNO").toString().trimmed(),
                     value("OSOURCENO").toString().trimmed(), value("OUNITVNO").toString().trimmed(),
                     value("OISSUEQTY").toDouble()});
    }
    const QStringList keys = next_key_block(int(rows.size()), QStringLiteral("genno"));
    const QString keyNo = field_trimmed(ds_qxh, "KEYNO");
    int done = 0;
    Session().ImportRows(int(rows.size()), [&](TdbOClientDataset &lines, int iseq) {
        const TKitRow &k = rows.at(done);
        lines.Append();
        try {
            set_field(&lines, "ISEQ", iseq);
            set_field(&lines, "KEYNO", keyNo);
            set_field(&lines, "ISSUESOURCENO", k.SourceNo);
            set_field(&lines, "ITEMNO", k.ItemNo);
            set_field(&lines, "ITEMCNAME", k.CName);
            set_field(&lines, "GUIGE", k.Guige);
            set_field(&lines, "WHVNO", k.WhVno);
            set_field(&lines, "QTY", k.Qty);
            set_field(&lines, "WHUNITNO", k.UnitNo);
            set_field(&lines, "REMARK", QString());
            set_field(&lines, "SOURCENO", keys.at(done));
            lines.Post();
        } catch (...) {
            lines.Cancel();
            throw;
        }
        add_running_total(Session(), k.SourceNo, k.Qty);
        ++done;
    });
    UpdateLineButtons();
    UpdateActions();
    show_message_kind(QStringLiteral("BOM 批量领料成功,请检查并保存数据 !"), mkInformation);
}

#include "moc_issueprod.cpp"
