/*
 * Builds the report screen of the message list: an input panel with order, date range and status,
 * plus the bands of the printed list. messageChoice reads the inputs into a UserMessageChoice, and
 * both Build_sql and select_data pass it to the statement builder, so the statement shown and the
 * rows loaded come from the same choice. SetDefaultScreenParm and SetScreenParm map a four-value
 * parameter list (order index, from date, to date, status) onto the inputs.
 */
#include "shell/zmsgmas1.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "framework/kwedits.h"
#include "framework/report_frame.h"
#include "framework/widget_helpers.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace {

// A cleared edit gives an invalid date, which leaves that end of the range open.
QDate edit_date(const TKWDateEdit *edit)
{
    return edit->isEmpty() ? QDate() : edit->date();
}

} // namespace

Tfrm_zmsgmas1::Tfrm_zmsgmas1(QWidget *parent)
    : Tfrm_zrpt1(parent)
{
    setWindowTitle(QStringLiteral("User Message Log List"));
    auto *form = new QFormLayout(PanelInputArea);
    OrderCombo = new QComboBox(PanelInputArea);
    OrderCombo->setObjectName(QStringLiteral("OrderCombo"));
    // The only order is "Date". Its index 0 means ordering by send date, as does the -1 of an
    // empty combo.
    OrderCombo->addItem(QStringLiteral("Date"));
    form->addRow(QStringLiteral("Order By"), OrderCombo);
    EditFromDate = new TKWDateEdit(PanelInputArea);
    EditFromDate->setObjectName(QStringLiteral("EditFromDate"));
    EditToDate = new TKWDateEdit(PanelInputArea);
    EditToDate->setObjectName(QStringLiteral("EditToDate"));
    auto *range = new QHBoxLayout;
    range->addWidget(EditFromDate);
    range->addWidget(new QLabel(QStringLiteral("to"), PanelInputArea));
    range->addWidget(EditToDate);
    form->addRow(QStringLiteral("Message Date"), range);
    RadioGroupStatus = new QGroupBox(PanelInputArea);
    RadioGroupStatus->setObjectName(QStringLiteral("RadioGroupStatus"));
    StatusButtons = new QButtonGroup(RadioGroupStatus);
    auto *radios = new QHBoxLayout(RadioGroupStatus);
    int id = 0;
    // The radio ids 0, 1 and 2 match UserMessageChoice::Status. None starts checked until
    // SetScreenParm checks one; a -1 id falls to the default branch of the statement builder and
    // lists every status.
    for (const char *caption : {"All", "Unread", "Read"}) {
        auto *radio = new QRadioButton(QLatin1String(caption), RadioGroupStatus);
        StatusButtons->addButton(radio, id++);
        radios->addWidget(radio);
    }
    form->addRow(QStringLiteral("Message Status"), RadioGroupStatus);
    addInput(OrderCombo);
    addInput(EditFromDate);
    addInput(EditToDate);
    addInput(RadioGroupStatus);
}

void Tfrm_zmsgmas1::FormCreate()
{
    Tfrm_zrpt1::FormCreate();
    PanelRptName->setText(OriginalCaption());
    setReportTitle(QStringLiteral("USER MESSAGE LOG LIST"));

    // The band positions are QRectF values in the same units as HeightMm. The five columns run
    // side by side from x = 0 to 190, which is where the header's rule ends.
    TReportBand &head = pplist.ColumnHeader;
    head.HeightMm = 8;
    const struct
    {
        const char *caption, *field;
        double x, w;
    } columns[] = {{"Sender", "SENDFROMUSERID", 0, 22},
                   {"Receiver", "SENDTOUSERID", 23, 22},
                   {"Send Date", "SENDDATE", 46, 32},
                   {"Status", "STATUS", 79, 12},
                   {"Message", "MSG", 92, 98}};
    for (const auto &c : columns)
        head.add(TReportItemKind::Label, QString(), QRectF(c.x, 1, c.w, 5), QLatin1String(c.caption), 9)
            .Bold = true;
    head.add(TReportItemKind::Line, QString(), QRectF(0, 7, 190, 0), QString());

    TReportBand &detail = pplist.Detail;
    detail.HeightMm = 11;
    for (const auto &c : columns)
        detail.add(TReportItemKind::Field, QLatin1String(c.field), QRectF(c.x, 0.5, c.w, 5),
                   QLatin1String(c.field));
    // A second detail line at y = 5.5 puts the receiver's action under the message. The band
    // height of 11 holds both lines of height 5.
    detail.add(TReportItemKind::Field, QStringLiteral("USERACTION"), QRectF(92, 5.5, 98, 5),
               QStringLiteral("USERACTION"));
}

void Tfrm_zmsgmas1::SetDefaultScreenParm(TReportParams &Params)
{
    const QDate today = QDate::currentDate();
    // The defaults are order 0, the first of the current month to today, and status 0 (All). They
    // are applied to the inputs at once.
    Params = TReportParams{0, QDate(today.year(), today.month(), 1), today, 0};
    ApplyParams(Params);
}

void Tfrm_zmsgmas1::SetScreenParm(const TReportParams &Params)
{
    // A stored order outside the combo is clamped into range, so a saved 3 with one item gives
    // index 0.
    OrderCombo->setCurrentIndex(qBound(0, Params.value(0).toInt(), OrderCombo->count() - 1));
    const QDate from = Params.value(1).toDate();
    const QDate to = Params.value(2).toDate();
    if (from.isValid())
        EditFromDate->setDate(from);
    else
        EditFromDate->clear();
    if (to.isValid())
        EditToDate->setDate(to);
    else
        EditToDate->clear();
    // The stored status is clamped to 0..2 before the button is looked up, and a missing button is
    // skipped.
    if (QAbstractButton *radio = StatusButtons->button(qBound(0, Params.value(3).toInt(), 2)))
        radio->setChecked(true);
}

void Tfrm_zmsgmas1::check_data()
{
    check_date_edit_range(EditFromDate, EditToDate);
}

UserMessageChoice Tfrm_zmsgmas1::messageChoice() const
{
    UserMessageChoice choice;
    choice.from = edit_date(EditFromDate);
    choice.to = edit_date(EditToDate);
    choice.status = StatusButtons->checkedId();
    choice.bySendDate = OrderCombo->currentIndex() <= 0;
    return choice;
}

QString Tfrm_zmsgmas1::Build_sql()
{
    return user_message_list_sql(messageChoice());
}

void Tfrm_zmsgmas1::select_data()
{
    // The shared query dataset of dm_master1 becomes the report's master before the rows are
    // loaded into it.
    ds_master = dm_master1->cds_query;
    load_user_messages(ds_master, messageChoice());
}

void Tfrm_zmsgmas1::init_report()
{
    Tfrm_zrpt1::init_report();
}

#include "moc_zmsgmas1.cpp"
