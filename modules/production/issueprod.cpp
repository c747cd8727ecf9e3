/*
 * Builds the production receipt window and reacts to its plan, BOM and line actions. The header
 * holds the plan, product, quantities, warehouse, department, receipt type and price; the lines
 * draw materials from the department's issue lines. Picking a plan fills in the product, its open
 * quantity and unit, and sets the session's plan maximum. UpdateActions then decides which header
 * lookups stay open. The BOM button runs FillKit inside ImportLines: FillKit checks the header,
 * reads the kit rows and refuses the whole kit on any shortage. Otherwise it appends one line per
 * row with a fresh key and adds each row's quantity to the session's running totals.
 */
#include "modules/production/issueprod.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/field_values.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/small_helpers.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/kwedits.h"
#include "modules/production/product_rules.h"
#include "modules/lines/item_lines.h"
#include "modules/production/issueprod_rules.h"
#include "modules/production/product_rules.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

Tfrm_issueprod::Tfrm_issueprod(QWidget *parent)
    : Tfrm_docproduct(issueprod_screen_document(), parent)
{
    setWindowTitle(QStringLiteral("生产入库"));

    // The plan stands beside the date and is chosen before the product it fixes.
    QWidget *h = P_Master;
    LayRows(h, {{"入库日期", Edit_BOOKDATE = DateField(h, "Edit_BOOKDATE", "BOOKDATE"), LookupLabel("PlanNo"),
                 Lookup_PlanNo = LookupBox("PlanNo")},
                {LookupLabel("ITEMNOH"), Lookup_ITEMNOH = LookupBox("ITEMNOH"),
                 Edit_ITEMCNAME = ShownField(h, "Edit_ITEMCNAME", "ITEMCNAME"),
                 Edit_GUIGE = ShownField(h, "Edit_GUIGE", "GUIGE")},
                {"入库数量", Edit_QTY = NumberField(h, "Edit_QTY", "QTY", kQtyFormat), "已用数量",
                 Edit_USEQTY = NumberField(h, "Edit_USEQTY", "USEQTY", kQtyFormat, true)},
                {LookupLabel("WHVNO"), Lookup_WHVNO = LookupBox("WHVNO"),
                 Edit_WHCNAME = ShownField(h, "Edit_WHCNAME", "WHCNAME")},
                {LookupLabel("DEPTVNO"), Lookup_DEPTVNO = LookupBox("DEPTVNO"),
                 Edit_DEPTCNAME = ShownField(h, "Edit_DEPTCNAME", "DEPTCNAME")},
                {"入库类型", DBComBox_PRODTYPE = ChoiceBox(h, "DBComBox_PRODTYPE", issueprod_receipt_types()),
                 "入库人", Edit_VUSER = TextField(h, "Edit_VUSER", "VUSER")},
                {"备注", {Edit_REMARK = TextField(h, "Edit_REMARK", "REMARK"), 3}},
                {{AmountPanel(QStringLiteral("入库单价"), QStringLiteral(",0.00##;-,0.00##"),
                              {"/", lbl_WHUNITNO = FieldLabel(P_AMT, "WHUNITNO")}),
                  4}}});
    // Binding stores the chosen receipt type in the header's PRODTYPE.
    BindField(DBComBox_PRODTYPE, "PRODTYPE");

    btn_Bom = AddListButton("btn_Bom", QStringLiteral("BOM"), QStringLiteral("按BOM表扣料"));
    connect(btn_Bom, &QToolButton::clicked, this, guarded(this, [this] { btn_BomClick(); }));

    QWidget *l = P_Detail;
    auto *note = new QLabel(QStringLiteral("注意:用料数量一但保存就不能修改   "), l);
    note->setStyleSheet(QStringLiteral("color: red;"));
    LayRows(l, {{"序号", Edit_ISEQ = TextField(l, "Edit_ISEQ", "ISEQ")},
                {LookupLabel("ITEMNO"), Lookup_ITEMNO = LookupBox("ITEMNO"),
                 Edit_LITEMNO = ShownField(l, "Edit_LITEMNO", "ITEMNO"),
                 Edit_LITEMCNAME = ShownField(l, "Edit_LITEMCNAME", "ITEMCNAME"),
                 Edit_LGUIGE = ShownField(l, "Edit_LGUIGE", "GUIGE")},
                {"用料数量", Edit_LQTY = NumberField(l, "Edit_LQTY", "QTY", kQtyFormat),
                 Btn_QueryAllQty = Button(l, "Btn_QueryAllQty", QStringLiteral("查看可用总数"),
                                          [this] { Btn_QueryAllQtyClick(); })},
                {"单位编号", Edit_LWHUNITNO = ShownField(l, "Edit_LWHUNITNO", "WHUNITNO")},
                {"扣料部门", Edit_LWHVNO = ShownField(l, "Edit_LWHVNO", "WHVNO")},
                {"备注", {Edit_LREMARK = TextField(l, "Edit_LREMARK", "REMARK"), 4}},
                {{note, 5}}});
    // The line sequence is only shown.
    Edit_ISEQ->setEnabled(false);
}

Tfrm_issueprod::~Tfrm_issueprod() = default;

double Tfrm_issueprod::PlanMaximum() const
{
    // The maximum lives in the session and is set by Prepare_screen and Lookup_PlanNoPicked.
    return plan_maximum(Session());
}

void Tfrm_issueprod::Prepare_screen()
{
    Tfrm_docproduct::Prepare_screen();
    // A stored receipt opened for editing starts with its own quantity as the maximum; any other
    // mode starts at zero until a plan is picked.
    set_plan_maximum(Session(), OpenMode == omEdit ? field_number(ds_qxh, "QTY") : 0.0);
    // Once any of the receipt has been used (USEQTY above the tolerance), its unit price stays
    // locked while editing.
    if (Editing() && field_number(ds_qxh, "USEQTY") > qty_tolerance)
        Edit_UNITPRICE->setEnabled(false);
    // UpdateActions comes last, so the lookups match the mode just prepared.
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
    // Does nothing until the plan lookup and the header dataset exist.
    if (!Lookup_PlanNo || !ds_qxh)
        return;
    if (OpenMode == omNew) {
        // A missing or closed lines dataset counts as having lines, which keeps the plan and
        // product locked.
        const bool noLineYet = !DetailShown() && ds_qxl && ds_qxl->Active() && ds_qxl->IsEmpty();
        Lookup_PlanNo->setEnabled(noLineYet);
        // A plan line fixes the product.
        SetHeaderLookupsEnabled(noLineYet && field_trimmed(ds_qxh, "PLANNO").isEmpty());
        // A new receipt's warehouse stays open even after lines are added.
        Lookup_WHVNO->setEnabled(true);
    } else {
        // An opened receipt keeps its plan, product, department, type and warehouse.
        Lookup_PlanNo->setEnabled(false);
        SetHeaderLookupsEnabled(false);
        Lookup_WHVNO->setEnabled(false);
    }
    // The BOM fill is offered only while editing with the line panel closed.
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
    // Whether a line may be deleted depends on the header's used quantity, not on the line's own
    // values.
    issueprod_check_delete_line(field_number(ds_qxh, "USEQTY"));
}

void Tfrm_issueprod::LookupPicked(const QString &name)
{
    // Only the plan lookup has its own pick handler here.
    if (name == QLatin1String("PlanNo"))
        Lookup_PlanNoPicked();
}

void Tfrm_issueprod::Lookup_PlanNoPicked()
{
    // columns: planno, itemno, itemcname, guige, open qty, whunitno, sourceno
    const QString itemNo = Lookup_PlanNo->ListValue(1).toString().trimmed();
    // Column 4 is the quantity still open on the plan; it becomes both the receipt quantity and
    // the maximum.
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
    // The unit price's exit handler runs as if the price had just been left, so it follows the new
    // product and quantity.
    Edit_UnitPriceExit();
    // With a plan now set, a new receipt's product, department and type lock.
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
    // The figure is the open issued quantity of sourceNo, as issueprod_open_issue_qty reads it
    // through the session.
    return issueprod_open_issue_qty(Session(), sourceNo);
}

void Tfrm_issueprod::btn_BomClick()
{
    // FillKit runs through ImportLines, as any line import does.
    ImportLines([this] { FillKit(); });
}

void Tfrm_issueprod::FillKit()
{
    const QString product = field_trimmed(ds_qxh, "ITEMNO");
    const QString dept = field_trimmed(ds_qxh, "DEPTVNO");
    const double qty = field_number(ds_qxh, "QTY");
    // Every precondition is checked before the database is asked. The current line count is passed
    // along with the header's product, used quantity, receipt quantity, type and department.
    issueprod_check_kit(product, field_number(ds_qxh, "USEQTY"), qty, ds_qxl->RecordCount(),
                        field_trimmed(ds_qxh, "PRODTYPE"), dept);
    // Reloads the department's open issue lines before the kit is read, so the lines see them as
    // they stand now.
    LoadLookup(QStringLiteral("ITEMNO"));

    const QList<TIssueProdKitRow> rows = issueprod_kit(Session(), product, qty, dept);
    // No rows means the product has no bill of materials: the clerk is told, and nothing is added.
    if (rows.isEmpty()) {
        show_message_kind(QStringLiteral("入库物品 [") + product + QStringLiteral("] 在BOM表没数据,请检查 !"),
                          mkError);
        return;
    }
    // Every row is checked before any line is added, so one shortage leaves the lines as they
    // were.
    for (const TIssueProdKitRow &row : rows) {
        if (row.HaveError) {
            // Nothing of the kit stays: the materials come from the department's issues or not at all.
            clear_running_totals(Session());
            show_message_kind(issueprod_kit_shortage_message(row.ItemNo, row.NeedQty, dept, row.IssueQty),
                              mkError);
            return;
        }
    }
    // One key per row is reserved at once; keys.at(done) pairs the nth key with the nth row.
    const QStringList keys = next_key_block(int(rows.size()), QStringLiteral("genno"));
    const QString keyNo = field_trimmed(ds_qxh, "KEYNO");
    int done = 0;
    // done counts the callbacks, so each call takes the next row and its key, with iseq supplied
    // by ImportRows.
    Session().ImportRows(int(rows.size()), [&](TdbOClientDataset &lines, int iseq) {
        const TIssueProdKitRow &row = rows.at(done);
        issueprod_append_kit_line(lines, keyNo, iseq, row, keys.at(done));
        // The row's quantity is added to the running total of its source issue line.
        add_running_total(Session(), row.SourceNo, row.IssueQty);
        ++done;
    });
    // Now that lines exist, UpdateActions finds noLineYet false and locks the plan and product
    // lookups of a new receipt.
    UpdateLineButtons();
    UpdateActions();
    show_message_kind(QStringLiteral("BOM 批量领料成功,请检查并保存数据 !"), mkInformation);
}

#include "moc_issueprod.cpp"
