/*
 * Builds the voucher advanced-search panel inside the list form's client area and turns its
 * entries into a filter. Three from/to rows (voucher number, date, batch) and four status radio
 * buttons are laid into a grid. FormCreate presets the date range to the current month up to
 * today. Build_Filter gathers the edits into a TVoucherSearch and passes it to
 * voucher_search_filter.
 */
#include "framework/zvoselect.h"

#include "framework/kwedits.h"
#include "framework/zvoselect_rules.h"

#include <QButtonGroup>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Codes are kept in capitals, at most 10 characters, as the voucher tables hold them.
QLineEdit *make_code_edit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(10);
    // textEdited fires only for user typing, not for setText, so rewriting the text here does not
    // re-enter the handler; the cursor is restored because setText moves it to the end.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
    return edit;
}

TKWDateEdit *make_date_edit(QWidget *parent, const char *name)
{
    auto *edit = new TKWDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QDate edit_date(const TKWDateEdit *edit)
{
    // A cleared editor yields a null QDate, which leaves that end of the date range open.
    return edit->isEmpty() ? QDate() : edit->date();
}

} // namespace

Tfrm_zvoselect::Tfrm_zvoselect(QWidget *parent)
    : Tfrm_zlst2(parent)
{
    setWindowTitle(QStringLiteral("Voucher Advance Select"));

    auto *body = new QWidget(clientArea());
    auto *grid = new QGridLayout(body);
    EditFromVo = make_code_edit(body, "EditFromVo");
    EditToVo = make_code_edit(body, "EditToVo");
    EditFromDate = make_date_edit(body, "EditFromDate");
    EditToDate = make_date_edit(body, "EditToDate");
    EditFromBatch = make_code_edit(body, "EditFromBatch");
    EditToBatch = make_code_edit(body, "EditToBatch");

    const auto addRow = [&](int row, const QString &caption, QWidget *from, QWidget *to) {
        grid->addWidget(new QLabel(caption, body), row, 0);
        grid->addWidget(from, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("to"), body), row, 2);
        grid->addWidget(to, row, 3);
    };
    addRow(0, QStringLiteral("Voucher No."), EditFromVo, EditToVo);
    addRow(1, QStringLiteral("Date"), EditFromDate, EditToDate);
    addRow(2, QStringLiteral("Batch No."), EditFromBatch, EditToBatch);

    RadioStatus = new QGroupBox(QStringLiteral("Status"), body);
    RadioStatus->setObjectName(QStringLiteral("RadioStatus"));
    RadioStatusGroup = new QButtonGroup(RadioStatus);
    auto *statusLayout = new QHBoxLayout(RadioStatus);
    const QString captions[] = {QStringLiteral("All"), QStringLiteral("Open"), QStringLiteral("Post"),
                                QStringLiteral("Cancel")};
    for (int i = 0; i < 4; ++i) {
        auto *button = new QRadioButton(captions[i], RadioStatus);
        // The loop index becomes the button id, so the captions must stay in StatusChoice order.
        RadioStatusGroup->addButton(button, i);
        statusLayout->addWidget(button);
    }
    // Starting on All means a fresh search puts no condition on Status.
    RadioStatusGroup->button(stAll)->setChecked(true);
    grid->addWidget(RadioStatus, 3, 0, 1, 4);

    auto *areaLayout = new QVBoxLayout(clientArea());
    areaLayout->setContentsMargins(4, 4, 4, 4);
    areaLayout->addWidget(body);
    areaLayout->addStretch(1);
}

int Tfrm_zvoselect::StatusIndex() const
{
    // checkedId gives -1 when no button is checked; Build_Filter treats that like All.
    return RadioStatusGroup->checkedId();
}

void Tfrm_zvoselect::setStatusIndex(int index)
{
    // An index with no button, anything outside 0..3, is ignored and leaves the current choice.
    if (QAbstractButton *button = RadioStatusGroup->button(index))
        button->setChecked(true);
}

void Tfrm_zvoselect::FormCreate()
{
    Tfrm_zlst2::FormCreate();
    const QDate today = QDate::currentDate();
    // The range defaults to the first day of the current month through today.
    EditFromDate->setDate(QDate(today.year(), today.month(), 1));
    EditToDate->setDate(today);
}

void Tfrm_zvoselect::Build_Filter(QString &OrderBy, QString &Filter)
{
    Q_UNUSED(OrderBy);
    // Indexed by StatusChoice: All maps to an empty code, which adds no condition; Open maps to
    // "O", Post to "P" and Cancel to "X".
    const QString statuses[] = {QString(), QStringLiteral("O"), QStringLiteral("P"), QStringLiteral("X")};
    const int status = StatusIndex();
    // Only ids from stOpen to stCancel index the table; -1 and stAll both give an empty status.
    Filter = voucher_search_filter({EditFromVo->text(), EditToVo->text(), edit_date(EditFromDate),
                                    edit_date(EditToDate), EditFromBatch->text(), EditToBatch->text(),
                                    status >= stOpen && status <= stCancel ? statuses[status] : QString()});
}

#include "moc_zvoselect.cpp"
