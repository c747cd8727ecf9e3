/*
 * Builds the Remark Reference List report over the remark library. The constructor lays out an
 * input panel with an order choice and a from/to remark-ID range, which SetDefaultScreenParm and
 * SetScreenParm fill from slots 0 to 2 of the report parameters. When the base RunReport runs,
 * check_data validates the range, select_data reads the rows into cds_query1 with Build_sql's
 * statement, and the bands laid out in FormCreate print them. For each detail row, a BeforePrint
 * hook sets the content memo's width, font and size from that row's stored values.
 */
#include "framework/zrmkmas1.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/small_helpers.h"
#include "framework/report_frame.h"
#include "framework/widget_helpers.h"
#include "framework/remark_rules.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Builds a 15-character ID editor that upper-cases as the user types. textEdited fires only for
// user edits, so the setText call inside the handler does not trigger it again; the cursor
// position is saved and restored because setText moves the cursor to the end.
QLineEdit *upper_case_edit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(15);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const int pos = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(pos);
    });
    return edit;
}

} // namespace

Tfrm_zrmkmas1::Tfrm_zrmkmas1(QWidget *parent)
    : Tfrm_zrpt1(parent)
{
    setWindowTitle(QStringLiteral("Remark Reference List"));
    auto *form = new QFormLayout(PanelInputArea);
    OrderCombo = new QComboBox(PanelInputArea);
    OrderCombo->setObjectName(QStringLiteral("OrderCombo"));
    // Only one ordering is offered, so its index is 0 and Build_sql always asks for ordering by
    // remark ID.
    OrderCombo->addItem(QStringLiteral("Remark ID"));
    form->addRow(QStringLiteral("Order By"), OrderCombo);
    auto *range = new QHBoxLayout;
    EditFromRemarkID = upper_case_edit(PanelInputArea, QStringLiteral("EditFromRemarkID"));
    EditToRemarkID = upper_case_edit(PanelInputArea, QStringLiteral("EditToRemarkID"));
    range->addWidget(EditFromRemarkID);
    range->addWidget(new QLabel(QStringLiteral("To"), PanelInputArea));
    range->addWidget(EditToRemarkID);
    form->addRow(QStringLiteral("Remark ID"), range);
    addInput(OrderCombo);
    addInput(EditFromRemarkID);
    addInput(EditToRemarkID);
}

void Tfrm_zrmkmas1::FormCreate()
{
    Tfrm_zrpt1::FormCreate();
    PanelRptName->setText(OriginalCaption());
    setReportTitle(QStringLiteral("REMARK REFERENCE LIST"));

    TReportBand &head = pplist.ColumnHeader;
    head.HeightMm = 8;
    // Column captions, each with its left edge x and width w in the band's millimetre units; the
    // detail fields below reuse the same x and w values so values line up under their captions.
    const struct
    {
        const char *caption;
        double x, w;
    } columns[] = {{"Remark Code", 0, 30}, {"Description / Remark Content", 31, 80},
                   {"Width", 112, 14},     {"Font Name", 127, 30},
                   {"Size", 158, 10},      {"Line Limit", 169, 20}};
    // Each caption is a bold size-9 label, 5 mm high, placed 1 mm down in the 8 mm header.
    for (const auto &c : columns)
        head.add(TReportItemKind::Label, QString(), QRectF(c.x, 1, c.w, 5), QLatin1String(c.caption), 9)
            .Bold = true;
    // A 190 mm rule at 7 mm closes the header, just inside its 8 mm height.
    head.add(TReportItemKind::Line, QString(), QRectF(0, 7, 190, 0), QString());

    TReportBand &detail = pplist.Detail;
    detail.HeightMm = 6;
    detail.add(TReportItemKind::Field, QStringLiteral("REMARKID"), QRectF(0, 0.5, 30, 5),
               QStringLiteral("REMARKID"));
    detail.add(TReportItemKind::Field, QStringLiteral("DESCRIPTION"), QRectF(31, 0.5, 80, 5),
               QStringLiteral("DESCRIPTION"));
    // Numeric columns are right-aligned and vertically centred.
    detail.add(TReportItemKind::Field, QStringLiteral("CONTENTWIDTH"), QRectF(112, 0.5, 14, 5),
               QStringLiteral("CONTENTWIDTH"), 9, Qt::AlignRight | Qt::AlignVCenter);
    detail.add(TReportItemKind::Field, QStringLiteral("REMARKFONTNAME"), QRectF(127, 0.5, 30, 5),
               QStringLiteral("REMARKFONTNAME"));
    detail.add(TReportItemKind::Field, QStringLiteral("REMARKFONTSIZE"), QRectF(158, 0.5, 10, 5),
               QStringLiteral("REMARKFONTSIZE"), 9, Qt::AlignRight | Qt::AlignVCenter);
    detail.add(TReportItemKind::Field, QStringLiteral("LINELIMIT"), QRectF(169, 0.5, 20, 5),
               QStringLiteral("LINELIMIT"), 9, Qt::AlignRight | Qt::AlignVCenter);
    // The content memo sits on a second line, under the description column at x 31, starting at
    // the detail band's 6 mm height; BeforePrint looks it up by the name "REMARKCONTENT".
    detail.add(TReportItemKind::Memo, QStringLiteral("REMARKCONTENT"), QRectF(31, 6, 80, 5),
               QStringLiteral("REMARKCONTENT"));
    // each remark prints as wide and in the font it is shown in
    detail.BeforePrint = [this](TReportBand &band, int row) {
        TReportItem *memo = band.item(QStringLiteral("REMARKCONTENT"));
        // Without the memo item or a dataset, the row prints with the layout defaults set above.
        if (!memo || !ds_master)
            return;
        // A column missing from the query yields an invalid QVariant, whose toInt is 0 and
        // toString is empty, so the defaults below apply.
        auto field = [&](const char *name) {
            const TDataField *f = ds_master->FindField(QLatin1String(name));
            return f ? ds_master->FieldValue(row, f->Index()) : QVariant();
        };
        const int width = field("CONTENTWIDTH").toInt();
        // CONTENTWIDTH holds the pixel width the detail form's slider gave the memo, converted
        // here to millimetres; 0 or a missing value gives 80 mm, the description column's width.
        memo->RectMm.setWidth(width > 0 ? pixels_to_mm(width) : 80);
        memo->FontName = field("REMARKFONTNAME").toString().trimmed();
        const int size = field("REMARKFONTSIZE").toInt();
        // A stored size of 0 or less prints at 9 points, the same size as the other fields.
        memo->FontSize = size > 0 ? size : 9;
    };
}

void Tfrm_zrmkmas1::SetDefaultScreenParm(TReportParams &Params)
{
    // Twelve parameter slots are made; this report uses slot 0 for the order index and slots 1 and
    // 2 for the from and to IDs, all empty by default.
    Params = TReportParams(12);
    Params[0] = 0;
    Params[1] = QString();
    Params[2] = QString();
    ApplyParams(Params);
}

void Tfrm_zrmkmas1::SetScreenParm(const TReportParams &Params)
{
    OrderCombo->setCurrentIndex(Params.value(0).toInt());
    EditFromRemarkID->setText(Params.value(1).toString());
    EditToRemarkID->setText(Params.value(2).toString());
}

void Tfrm_zrmkmas1::check_data()
{
    // A failing check raises an error, which stops RunReport before any data is read.
    check_edit_range(EditFromRemarkID, EditToRemarkID, true);
}

QString Tfrm_zrmkmas1::Build_sql()
{
    // Both bounds are trimmed; the flag is true when the combo is at its only item or has none
    // selected (-1).
    return remark_library_statement(EditFromRemarkID->text().trimmed(), EditToRemarkID->text().trimmed(),
                                    OrderCombo->currentIndex() <= 0);
}

void Tfrm_zrmkmas1::select_data()
{
    // ds_master must be set here, because RunReport then hands it to the report and the
    // BeforePrint hook reads each row's values from it.
    ds_master = zdm_master->cds_query1;
    read_remark_library(ds_master, Build_sql());
}

void Tfrm_zrmkmas1::init_report()
{
    // Only the base's standard report labels are filled.
    Tfrm_zrpt1::init_report();
}

#include "moc_zrmkmas1.cpp"
