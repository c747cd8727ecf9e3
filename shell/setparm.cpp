/*
 * A five-page wizard that edits the one setup row held in dm_master1->cds_setup. The constructor
 * builds every page, then calls FormCreate, which opens the row (making it when absent) and loads
 * the editors the field links do not carry. The job-case and account pages refuse Next through
 * CheckedPage::check while their codes fail their checks. accept copies every editor into the row,
 * posts it and applies it; reject cancels. Both end in closeSetup, which runs only once and is
 * called again by the destructor.
 */
#include "shell/setparm.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/version_info.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/lookup_picker.h"
#include "framework/widget_helpers.h"
#include "shell/setparm_rules.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>
#include <QWizardPage>

#include <functional>
#include <span>

namespace {

// A page whose move forward asks its check first.
class CheckedPage : public QWizardPage
{
public:
    explicit CheckedPage(const QString &banner, QWidget *parent = nullptr)
        : QWizardPage(parent)
    {
        setTitle(banner);
    }
    // When check is empty the page always moves on. Otherwise its answer decides whether it does,
    // and a false answer keeps the wizard on the page.
    std::function<bool()> check;
    bool validatePage() override { return !check || check(); }
};

class CaseValidator : public QValidator
{
public:
    CaseValidator(bool upper, QObject *parent)
        : QValidator(parent)
        , m_upper(upper)
    {}
    // Rewrites the text in place, so typed letters show up in the chosen case. It always answers
    // Acceptable and never refuses input.
    State validate(QString &input, int &) const override
    {
        input = m_upper ? input.toUpper() : input.toLower();
        return Acceptable;
    }

private:
    bool m_upper;
};

// An edit of a setup column, holding no more than the column.
QLineEdit *bound_edit(QWidget *page, const char *name, const char *column, int letterCase = 0)
{
    // letterCase 0 adds no case validator; a positive value gives capitals and a negative value
    // gives small letters. dm_master1 must already exist, since the edit binds to its setup
    // dataset.
    auto *edit = new QLineEdit(page);
    edit->setObjectName(QLatin1String(name));
    if (letterCase != 0)
        edit->setValidator(new CaseValidator(letterCase > 0, edit));
    bind_sized(edit, dm_master1->cds_setup, QLatin1String(column));
    return edit;
}

QCheckBox *bound_check(QWidget *page, const char *name, const QString &caption, const char *column)
{
    auto *check = new QCheckBox(caption, page);
    check->setObjectName(QLatin1String(name));
    bind_field(check, dm_master1->cds_setup, QLatin1String(column));
    return check;
}

QSpinBox *spin(QWidget *page, const char *name, int minimum, int maximum)
{
    auto *box = new QSpinBox(page);
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    return box;
}

// An edit with its "..." button beside it.
QWidget *with_lookup(QLineEdit *edit, QObject *context, const std::function<void()> &pick)
{
    // The row is made under the edit's parent and the edit is moved into it, so the caller must
    // lay out the row in the edit's place. The button is named after the edit, for example
    // "EditCurrencyIDBtn", and its click runs pick through guarded with context as its receiver.
    auto *row = new QWidget(edit->parentWidget());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    edit->setParent(row);
    layout->addWidget(edit, 1);
    auto *button = new QToolButton(row);
    button->setObjectName(edit->objectName() + QStringLiteral("Btn"));
    button->setText(QStringLiteral("..."));
    layout->addWidget(button);
    QObject::connect(button, &QToolButton::clicked, context, guarded(context, pick));
    return row;
}

// The "..." search of an edit: the search's caption, the list it searches and the field it returns, and
// the condition of its rows (none when null).
struct Lookup
{
    const char *caption = nullptr;
    const char *list = nullptr;
    const char *field = nullptr;
    QString (*condition)() = nullptr;
};

// With no condition function, the search offers every row of its list.
constexpr Lookup kCurrencyLookup{"Currency Search", "ZCURMAS", "CurrencyID"};
constexpr Lookup kPlAccountLookup{"Detail Account Search", "ACCMAS", "AccountNo",
                                  &current_pl_accounts_condition};
constexpr Lookup kPostingAccountLookup{"Detail Account Search", "ACCMAS", "AccountNo",
                                       &posting_accounts_condition};

// One row of a page's form: its editor, made and named (and bound to its setup column), then laid out
// beside its caption. Exactly one of edit, check, spin and make says what the editor is.
struct SettingRow
{
    const char *name = nullptr;    // the editor's object name
    const char *caption = nullptr; // the row's caption; none when null
    const char *text = nullptr;    // a check box's own text
    const char *column = nullptr;  // the setup column of an edit or a check box
    QLineEdit *Tfrm_setparm::*edit = nullptr;
    QCheckBox *Tfrm_setparm::*check = nullptr;
    QSpinBox *Tfrm_setparm::*spin = nullptr;
    QWidget *(*make)(Tfrm_setparm &, QWidget *) = nullptr; // an editor of its own kind
    int letterCase = 0;                                    // edits: 1 capitals, -1 small letters
    int wholeNumberTo = 0; // edits: when set, whole numbers from 0 to this alone
    bool readOnly = false; // edits
    int minimum = 0;       // spin boxes
    int maximum = 0;
    Lookup lookup; // edits: the "..." search beside it when lookup.list is set
};

// Offers three formats only. FormCreate selects the stored text with findText; a stored format not
// in the list leaves nothing selected, and takeControls then keeps the column as it was.
QWidget *make_date_format(Tfrm_setparm &w, QWidget *page)
{
    w.ComboDateFormat = new QComboBox(page);
    w.ComboDateFormat->setObjectName(QStringLiteral("ComboDateFormat"));
    w.ComboDateFormat->addItems(
        {QStringLiteral("dd/mm/yyyy"), QStringLiteral("mm/dd/yyyy"), QStringLiteral("yyyy/mm/dd")});
    return w.ComboDateFormat;
}

// When LANGUAGEID is neither "E" nor "C", FormCreate checks neither button, and takeControls then
// writes nothing to the column.
QWidget *make_language(Tfrm_setparm &w, QWidget *page)
{
    auto *language = new QWidget(page);
    auto *languageRow = new QHBoxLayout(language);
    languageRow->setContentsMargins(0, 0, 0, 0);
    w.RadioEnglish = new QRadioButton(QStringLiteral("&English"), language);
    w.RadioEnglish->setObjectName(QStringLiteral("RadioEnglish"));
    w.RadioChinese = new QRadioButton(QStringLiteral("Trad. &Chinese"), language);
    w.RadioChinese->setObjectName(QStringLiteral("RadioChinese"));
    languageRow->addWidget(w.RadioEnglish);
    languageRow->addWidget(w.RadioChinese);
    return language;
}

// clang-format off
constexpr SettingRow kCompanyRows[] = {
    {.name = "EditCompAlias", .caption = "Company Alias", .column = "COMPALIAS",
     .edit = &Tfrm_setparm::EditCompAlias, .letterCase = 1},
    {.name = "EditPrefix", .caption = "Company Prefix", .column = "PREFIX",
     .edit = &Tfrm_setparm::EditPrefix, .letterCase = 1},
    {.name = "EditCurrencyID", .caption = "Base Currency", .column = "CURRENCYID",
     .edit = &Tfrm_setparm::EditCurrencyID, .letterCase = 1, .lookup = kCurrencyLookup},
    {.caption = "Date Format", .make = &make_date_format},
    {.caption = "Language", .make = &make_language},
    {.name = "EditDBOPort", .caption = "Database Port", .column = "DBOPORT", .edit = &Tfrm_setparm::EditDBOPort},
    {.name = "EditVersionNo", .caption = "Version No.", .column = "VERSIONNO",
     .edit = &Tfrm_setparm::EditVersionNo},
    {.name = "CheckUserLevel", .text = "User Level Hierarchy", .column = "USERLEVELCONTROL",
     .check = &Tfrm_setparm::CheckUserLevel},
    {.name = "SpinMaxTry", .caption = "Max User Login Try", .spin = &Tfrm_setparm::SpinMaxTry, .maximum = 99},
    {.name = "CheckSecureMenu", .text = "Show Secured Menu Only", .column = "SHOWSECUREMENUONLY",
     .check = &Tfrm_setparm::CheckSecureMenu},
};

// SpinPeriodMonth is limited to 1 to 12. A stored 0 shows as 1, because QSpinBox clamps values to
// its range, and would be written back as 1.
constexpr SettingRow kAccountRows[] = {
    {.name = "SpinPeriodMonth", .caption = "Period Start Month", .spin = &Tfrm_setparm::SpinPeriodMonth,
     .minimum = 1, .maximum = 12},
    {.name = "EditCurrentPLAccount", .caption = "Current P/L Account", .column = "CURRENTPLACCOUNT",
     .edit = &Tfrm_setparm::EditCurrentPLAccount, .letterCase = 1, .lookup = kPlAccountLookup},
    {.name = "EditRetainEarningAccount", .caption = "Retained Earning Account", .column = "RETAINEARNINGACCOUNT",
     .edit = &Tfrm_setparm::EditRetainEarningAccount, .letterCase = 1,
     .lookup = kPostingAccountLookup},
    {.name = "EditClientMoneyAccount", .caption = "Client Money Account", .column = "CLIENTMONEYACCOUNT",
     .edit = &Tfrm_setparm::EditClientMoneyAccount, .letterCase = 1,
     .lookup = kPostingAccountLookup},
    {.name = "EditAuthorisedShares", .caption = "Authorised Shares", .column = "COMPAUTHORISEDSHARE",
     .edit = &Tfrm_setparm::EditAuthorisedShares, .wholeNumberTo = 2147483647},
    {.name = "CheckAccountSecurity", .text = "Account No. Security", .column = "ACCOUNTUSERLEVELCONTROL",
     .check = &Tfrm_setparm::CheckAccountSecurity},
    {.name = "CheckAccountRate", .caption = "Allow Change Ex. Rate", .text = "Account Sub-system",
     .column = "ACCOUNTRATECONTROL", .check = &Tfrm_setparm::CheckAccountRate},
    {.name = "CheckOtherRate", .text = "Other Sub-system", .column = "OTHERRATECONTROL",
     .check = &Tfrm_setparm::CheckOtherRate},
};

constexpr SettingRow kReportRows[] = {
    {.name = "EditTopMargin", .caption = "Standard Top Margin (mm)", .column = "TOPMARGIN",
     .edit = &Tfrm_setparm::EditTopMargin, .readOnly = true},
    {.name = "SpinTopAdjust", .caption = "Additional Override (mm)", .spin = &Tfrm_setparm::SpinTopAdjust,
     .maximum = 365},
    {.name = "CheckPrintCoName", .text = "Print Company Name", .column = "PRINTCONAME",
     .check = &Tfrm_setparm::CheckPrintCoName},
    {.name = "SpinKeepJobDay", .caption = "Keep Report Job Days", .spin = &Tfrm_setparm::SpinKeepJobDay,
     .maximum = 365},
    {.name = "EditReportPath", .caption = "Report Path", .column = "REPORTPATH",
     .edit = &Tfrm_setparm::EditReportPath, .letterCase = -1},
};

constexpr SettingRow kEmailRows[] = {
    {.name = "EditSMTPServer", .caption = "SMTP Server", .column = "SMTPSERVER",
     .edit = &Tfrm_setparm::EditSMTPServer},
    {.name = "EditSMTPPort", .caption = "SMTP Port", .column = "SMTPPORT", .edit = &Tfrm_setparm::EditSMTPPort,
     .wholeNumberTo = 32767},
};

constexpr SettingRow kEmailUserRows[] = {
    {.name = "EditUserAccount", .caption = "User Account", .column = "USERACCOUNT",
     .edit = &Tfrm_setparm::EditUserAccount},
    {.name = "EditUserName", .caption = "User Name", .column = "USERNAME", .edit = &Tfrm_setparm::EditUserName},
    {.name = "EditUserEmail", .caption = "Email address", .column = "USEREMAILADDRESS",
     .edit = &Tfrm_setparm::EditUserEmail},
};
// clang-format on

// Makes the editors of the rows in their order and keeps them in the form's members; answers them, for the
// rows to be laid out once all are made. Tab follows the order widgets are made in: the editors of a page
// first, then the "..." buttons that laying out adds.
QList<QWidget *> make_editors(Tfrm_setparm &w, QWidget *parent, std::span<const SettingRow> rows)
{
    // The answer holds one widget per row, in row order; lay_out_rows relies on that index match.
    // For a make row, the widget is whatever make returns, such as the container that holds the
    // two language buttons.
    QList<QWidget *> editors;
    for (const SettingRow &row : rows) {
        if (row.edit) {
            QLineEdit *edit = bound_edit(parent, row.name, row.column, row.letterCase);
            if (row.wholeNumberTo > 0)
                edit->setValidator(new QIntValidator(0, row.wholeNumberTo, edit));
            if (row.readOnly)
                edit->setReadOnly(true);
            editors << (w.*row.edit = edit);
        } else if (row.check) {
            editors << (w.*row.check =
                            bound_check(parent, row.name, QString::fromUtf8(row.text), row.column));
        } else if (row.spin) {
            editors << (w.*row.spin = spin(parent, row.name, row.minimum, row.maximum));
        } else {
            editors << row.make(w, parent);
        }
    }
    return editors;
}

// Lays the rows out in the form, each editor beside its caption, an edit with a search beside its "..."
// button.
void lay_out_rows(Tfrm_setparm &w, QFormLayout *form, std::span<const SettingRow> rows,
                  const QList<QWidget *> &editors)
{
    // editors must be the list make_editors answered for the same rows. Otherwise editors.at(i)
    // lays out the wrong widget or goes out of range.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SettingRow &row = rows[i];
        QWidget *field = editors.at(qsizetype(i));
        // Only edit rows set lookup.list, so w.*row.edit is set here. The edit's place in the form
        // is taken by the container that also holds the "..." button.
        if (row.lookup.list) {
            QLineEdit *edit = w.*row.edit;
            const Lookup lookup = row.lookup;
            // The Lookup is copied by value, and its strings point to constants, so the lambda
            // outlives this call. The condition is computed when the button is clicked, not when
            // the form is built.
            field = with_lookup(edit, &w, [edit, lookup] {
                lookup_picker(QString::fromUtf8(lookup.caption), QString::fromUtf8(lookup.list),
                              QString::fromUtf8(lookup.field),
                              lookup.condition ? lookup.condition() : QString(), edit);
            });
        }
        // A row without a caption, such as a check box that carries its own text, gets an empty
        // label.
        form->addRow(row.caption ? QString::fromUtf8(row.caption) : QString(), field);
    }
}

// Spin boxes, combo boxes and the language buttons the dataset link does not carry: their columns.
struct SpinColumn
{
    QSpinBox *spin;
    QString column;
};

} // namespace

// dm_master1 must be set before the wizard is built: ds_setup and every bound editor take its
// setup dataset. FormCreate runs last because it fills editors from every page.
Tfrm_setparm::Tfrm_setparm(QWidget *parent)
    : QWizard(parent)
{
    setObjectName(QStringLiteral("frm_setparm"));
    setWindowTitle(QStringLiteral("Setup System Parameter"));
    setWizardStyle(QWizard::ClassicStyle);
    ds_setup = dm_master1->cds_setup;

    // --- page 1 ---
    auto *company = new CheckedPage(QStringLiteral("Company wizards"), this);
    auto *f1 = new QFormLayout(company);
    lay_out_rows(*this, f1, kCompanyRows, make_editors(*this, company, kCompanyRows));
    setPage(pageCompany, company);

    // --- page 2 ---
    auto *jobCase = new CheckedPage(QStringLiteral("Job Case wizards"), this);
    jobCase->check = [this] { return pageCASENextPage(); };
    auto *v2 = new QVBoxLayout(jobCase);
    auto *dueGroup = new QGroupBox(QStringLiteral("Due Day (NO USE NOW)"), jobCase);
    auto *dueGrid = new QGridLayout(dueGroup);
    for (int n = 1; n <= 5; ++n) {
        // the columns are small integers
        QSpinBox *day =
            spin(dueGroup, qPrintable(QStringLiteral("SpinDueDay%1").arg(n)), 0, n < 5 ? 32767 : 9999);
        auto *range = new QLabel(dueGroup);
        range->setObjectName(QStringLiteral("LabelDueDay%1").arg(n));
        QLineEdit *letter = bound_edit(dueGroup, qPrintable(QStringLiteral("EditLETTERTYPE%1").arg(n)),
                                       qPrintable(QStringLiteral("LETTERTYPE%1").arg(n)), 1);
        dueGrid->addWidget(new QLabel(QStringLiteral("%1.").arg(n), dueGroup), n - 1, 0);
        dueGrid->addWidget(day, n - 1, 1);
        dueGrid->addWidget(range, n - 1, 2);
        dueGrid->addWidget(new QLabel(QStringLiteral("=> Letter Type"), dueGroup), n - 1, 3);
        dueGrid->addWidget(with_lookup(letter, this,
                                       [letter] {
                                           lookup_picker(QStringLiteral("Letter Type Search"),
                                                         QStringLiteral("LETTYMAS"),
                                                         QStringLiteral("LetterTypeID"), QString(), letter);
                                       }),
                           n - 1, 4);
        SpinDueDay << day;
        LabelDueDay << range;
        EditLetterType << letter;
    }
    btn_RefreshDueDayLabel = new QToolButton(dueGroup);
    btn_RefreshDueDayLabel->setObjectName(QStringLiteral("btn_RefreshDueDayLabel"));
    btn_RefreshDueDayLabel->setText(QStringLiteral("Refresh"));
    dueGrid->addWidget(btn_RefreshDueDayLabel, 5, 1);
    connect(btn_RefreshDueDayLabel, &QToolButton::clicked, this,
            guarded(this, [this] { btn_RefreshDueDayLabelClick(); }));
    v2->addWidget(dueGroup);
    auto *voGroup = new QGroupBox(QStringLiteral("Voucher Type for Bank Transaction"), jobCase);
    auto *f2 = new QFormLayout(voGroup);
    auto voCombo = [voGroup](const char *name) {
        auto *combo = new QComboBox(voGroup);
        combo->setObjectName(QLatin1String(name));
        return combo;
    };
    ComboInVoType = voCombo("ComboInVoType");
    ComboOutVoType = voCombo("ComboOutVoType");
    ComboTiVoType = voCombo("ComboTiVoType");
    ComboToVoType = voCombo("ComboToVoType");
    // Hidden but still listed in combo_columns, so TOVOTYPEID is loaded and written like the
    // visible ones.
    ComboToVoType->setVisible(false);
    f2->addRow(QStringLiteral("IN (Bank In)"), ComboInVoType);
    f2->addRow(QStringLiteral("OUT (Bank Out)"), ComboOutVoType);
    f2->addRow(QStringLiteral("TI/TO (Bank Trf)"), ComboTiVoType);
    v2->addWidget(voGroup);
    setPage(pageCASE, jobCase);

    // --- page 3 ---
    auto *account = new CheckedPage(QStringLiteral("Account wizards"), this);
    account->check = [this] { return pageAccountNextPage(); };
    auto *f3 = new QFormLayout(account);
    lay_out_rows(*this, f3, kAccountRows, make_editors(*this, account, kAccountRows));
    setPage(pageAccount, account);

    // --- page 4 ---
    auto *report = new CheckedPage(QStringLiteral("Report wizards"), this);
    auto *f4 = new QFormLayout(report);
    lay_out_rows(*this, f4, kReportRows, make_editors(*this, report, kReportRows));
    f4->addRow(QString(), new QLabel(QStringLiteral("(eg. d:\\report or g:\\network\\report)"), report));
    setPage(pageReport, report);

    // --- page 5 ---
    auto *email = new CheckedPage(QStringLiteral("Email wizards"), this);
    auto *f5 = new QFormLayout(email);
    // The SMTP editors are made before the user group box, so they come first in tab order. The
    // group is added to the page form last, below the server rows.
    const QList<QWidget *> server = make_editors(*this, email, kEmailRows);
    auto *user = new QGroupBox(QStringLiteral(" User Information "), email);
    auto *fu = new QFormLayout(user);
    lay_out_rows(*this, fu, kEmailUserRows, make_editors(*this, user, kEmailUserRows));
    lay_out_rows(*this, f5, kEmailRows, server);
    f5->addRow(user);
    setPage(pageEmail, email);

    // An Alt key that names no button of the page (Alt+N on the last page, whose Next is hidden) must not
    // type its letter into the field that has the focus.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w)
            || qobject_cast<QComboBox *>(w))
            w->installEventFilter(this);
    }
    FormCreate();
}

Tfrm_setparm::~Tfrm_setparm()
{
    // closeSetup does nothing after accept or reject has already closed the row, or when
    // FormCreate never opened it.
    closeSetup();
}

namespace {

// The four fixed spins come first, then one pair per due-day spin, numbered from 1. For example,
// SpinDueDay.at(2) maps to DUEDAY3.
QList<SpinColumn> spin_columns(const Tfrm_setparm &w)
{
    QList<SpinColumn> columns = {{w.SpinMaxTry, QStringLiteral("USERLOGINMAXTRY")},
                                 {w.SpinPeriodMonth, QStringLiteral("PERIODMONTH")},
                                 {w.SpinTopAdjust, QStringLiteral("TOPADJUST")},
                                 {w.SpinKeepJobDay, QStringLiteral("KEEPJOBDAY")}};
    for (int n = 0; n < w.SpinDueDay.size(); ++n)
        columns.append(SpinColumn{w.SpinDueDay.at(n), QStringLiteral("DUEDAY%1").arg(n + 1)});
    return columns;
}

QList<std::pair<QComboBox *, QString>> combo_columns(const Tfrm_setparm &w)
{
    return {{w.ComboDateFormat, QStringLiteral("DATEFORMAT")},
            {w.ComboInVoType, QStringLiteral("INVOTYPEID")},
            {w.ComboOutVoType, QStringLiteral("OUTVOTYPEID")},
            {w.ComboTiVoType, QStringLiteral("TIVOTYPEID")},
            {w.ComboToVoType, QStringLiteral("TOVOTYPEID")}};
}

} // namespace

bool Tfrm_setparm::eventFilter(QObject *watched, QEvent *event)
{
    // A shortcut the page has would have been taken before the key reached the field.
    if (event->type() == QEvent::KeyPress) {
        // Only Alt presses without Ctrl that would type a character are swallowed. Keys with no
        // text, and Ctrl combinations, pass on to the base filter.
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier)
            && !key->text().isEmpty())
            return true;
    }
    return QWizard::eventFilter(watched, event);
}

void Tfrm_setparm::FormCreate()
{
    // The rest of the system reads the row with SEQNO 1: the wizard edits that row, or makes it.
    open_settings_row(*ds_setup);
    // raise_error here leaves m_opened false, so reject and closeSetup do not touch the dataset.
    if (!ds_setup->Active())
        raise_error(QStringLiteral("The settings row cannot be read."));
    m_opened = true;
    // The row stays in insert or edit state for as long as the wizard is open; Update_Wizard posts
    // it and reject cancels it.
    if (ds_setup->IsEmpty()) {
        ds_setup->Append();
        ds_setup->FieldByName(QStringLiteral("SEQNO"))->setValue(1);
    } else {
        ds_setup->Edit();
    }
    const bool developer = developer_mode();
    EditDBOPort->setReadOnly(!developer);
    EditVersionNo->setReadOnly(!developer);

    // The four voucher combos offer the same prefixes; the date-format combo keeps its three
    // formats. A stored value that is not offered shows as no selection.
    const QStringList prefixes = document_prefixes(QStringLiteral("VODTL"));
    for (const auto &[combo, column] : combo_columns(*this)) {
        if (combo != ComboDateFormat)
            combo->addItems(prefixes);
        combo->setCurrentIndex(combo->findText(ds_setup->FieldByName(column)->asString().trimmed()));
    }
    for (const SpinColumn &s : spin_columns(*this))
        s.spin->setValue(ds_setup->FieldByName(s.column)->asInteger());
    const QString language = ds_setup->FieldByName(QStringLiteral("LANGUAGEID"))->asString().trimmed();
    RadioEnglish->setChecked(language == QLatin1String("E"));
    RadioChinese->setChecked(language == QLatin1String("C"));
    // Fills the due-day labels from the values just loaded.
    btn_RefreshDueDayLabelClick();
}

// Expects due_day_labels to answer at least one label per label widget, in the same order as the
// days.
void Tfrm_setparm::btn_RefreshDueDayLabelClick()
{
    QList<int> days;
    for (QSpinBox *day : std::as_const(SpinDueDay))
        days << day->value();
    const QStringList labels = due_day_labels(days);
    for (int n = 0; n < LabelDueDay.size(); ++n)
        LabelDueDay.at(n)->setText(labels.at(n));
}

bool Tfrm_setparm::pageCASENextPage()
{
    // Answers false when a check raised an error, which keeps the wizard on the page. The due-day
    // order is checked first. Then the first letter type that is not found gets the focus, and its
    // number is reported; for example, the third edit gives "Letter Type 3". An empty code passes.
    return run_guarded([this] {
        QList<int> days;
        for (QSpinBox *day : std::as_const(SpinDueDay))
            days << day->value();
        const QString refusal = due_day_order_refusal(days);
        if (!refusal.isEmpty())
            raise_error(refusal);
        for (int n = 0; n < EditLetterType.size(); ++n) {
            QLineEdit *edit = EditLetterType.at(n);
            const QString code = edit->text().trimmed();
            if (!code.isEmpty() && !letter_type_exists(code)) {
                edit->setFocus();
                raise_error(QStringLiteral("Error: Letter Type %1 not found!").arg(n + 1));
            }
        }
    });
}

bool Tfrm_setparm::pageAccountNextPage()
{
    // The P/L account is checked before the retained-earnings account, and an empty code passes.
    // Only these two accounts are checked here.
    return run_guarded([this] {
        const QString pl = EditCurrentPLAccount->text().trimmed();
        if (!pl.isEmpty() && !current_pl_account_exists(pl)) {
            EditCurrentPLAccount->setFocus();
            raise_error(QStringLiteral("Error: Current P/L Account not found!"));
        }
        const QString retained = EditRetainEarningAccount->text().trimmed();
        if (!retained.isEmpty() && !retained_earnings_account_exists(retained)) {
            EditRetainEarningAccount->setFocus();
            raise_error(QStringLiteral("Error: Retain Earning Account not found!"));
        }
    });
}

void Tfrm_setparm::takeControls()
{
    // Only links whose editor was changed write into the record; unchanged edits and checks leave
    // their columns as they are.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (TFieldLink *link = field_link_of(w); link && link->isModified())
            link->updateRecord();
    }
    // Spin values are always written. Combos are written only when an item is selected, and the
    // language only when one button is checked.
    for (const SpinColumn &s : spin_columns(*this))
        ds_setup->FieldByName(s.column)->setValue(s.spin->value());
    for (const auto &[combo, column] : combo_columns(*this)) {
        // a stored value that is not offered stays as it is
        if (combo->currentIndex() >= 0)
            ds_setup->FieldByName(column)->setAsString(combo->currentText());
    }
    if (RadioEnglish->isChecked() || RadioChinese->isChecked())
        ds_setup->FieldByName(QStringLiteral("LANGUAGEID"))
            ->setAsString(RadioEnglish->isChecked() ? QStringLiteral("E") : QStringLiteral("C"));
}

void Tfrm_setparm::Update_Wizard()
{
    // The settings are applied only after the row is posted, and a failed Post stops before they
    // are applied.
    takeControls();
    ds_setup->Post();
    apply_setup_to_settings(*ds_setup);
}

void Tfrm_setparm::accept()
{
    // When the update raised an error, the wizard stays open and the row stays in its edit state,
    // so the user can correct it.
    if (!run_guarded([this] { Update_Wizard(); }))
        return;
    show_message_kind(QStringLiteral("Setup Wizard is Completed."), mkInformation);
    closeSetup();
    QWizard::accept();
}

void Tfrm_setparm::reject()
{
    // Pending changes are dropped here. closeSetup then finds the row in browse state and only
    // closes it.
    if (m_opened && ds_setup->Active())
        ds_setup->Cancel();
    show_message_kind(QStringLiteral("Setup Wizard is Cancelled."), mkInformation);
    closeSetup();
    QWizard::reject();
}

void Tfrm_setparm::closeSetup()
{
    // m_closed makes later calls do nothing, whichever of accept, reject or the destructor comes
    // first.
    if (m_closed || !m_opened)
        return;
    m_closed = true;
    if (ds_setup->Active() && ds_setup->State() != TDataSetState::dsBrowse)
        ds_setup->Cancel();
    // The dataset is closed and its filter cleared, so the next user of cds_setup starts from a
    // closed, unfiltered dataset.
    ds_setup->Close();
    ds_setup->setFilter(QString());
}

#include "moc_setparm.cpp"
