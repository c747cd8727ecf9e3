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
    State validate(QString &input, int &) const override
    {
        input = m_upper ? input.toUpper() : input.toLower();
        return Acceptable;
    }

private:
    bool m_upper;
};

QLineEdit *bound_edit(QWidget *page, const char *name, const char *column, int maxLength = 0,
                      int letterCase = 0)
{
    auto *edit = new QLineEdit(page);
    edit->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (letterCase != 0)
        edit->setValidator(new CaseValidator(letterCase > 0, edit));
    bind_field(edit, dm_master1->cds_setup, QLatin1String(column));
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

// Spin boxes, combo boxes and the language buttons the dataset link does not carry: their columns.
struct SpinColumn
{
    QSpinBox *spin;
    QString column;
};

} // namespace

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
    EditCompAlias = bound_edit(company, "EditCompAlias", "COMPALIAS", 0, 1);
    EditPrefix = bound_edit(company, "EditPrefix", "PREFIX", 0, 1);
    EditCurrencyID = bound_edit(company, "EditCurrencyID", "CURRENCYID", 3, 1);
    ComboDateFormat = new QComboBox(company);
    ComboDateFormat->setObjectName(QStringLiteral("ComboDateFormat"));
    ComboDateFormat->addItems(
        {QStringLiteral("dd/mm/yyyy"), QStringLiteral("mm/dd/yyyy"), QStringLiteral("yyyy/mm/dd")});
    auto *language = new QWidget(company);
    auto *languageRow = new QHBoxLayout(language);
    languageRow->setContentsMargins(0, 0, 0, 0);
    RadioEnglish = new QRadioButton(QStringLiteral("&English"), language);
    RadioEnglish->setObjectName(QStringLiteral("RadioEnglish"));
    RadioChinese = new QRadioButton(QStringLiteral("Trad. &Chinese"), language);
    RadioChinese->setObjectName(QStringLiteral("RadioChinese"));
    languageRow->addWidget(RadioEnglish);
    languageRow->addWidget(RadioChinese);
    EditDBOPort = bound_edit(company, "EditDBOPort", "DBOPORT");
    EditVersionNo = bound_edit(company, "EditVersionNo", "VERSIONNO");
    CheckUserLevel =
        bound_check(company, "CheckUserLevel", QStringLiteral("User Level Hierarchy"), "USERLEVELCONTROL");
    SpinMaxTry = spin(company, "SpinMaxTry", 0, 99);
    CheckSecureMenu = bound_check(company, "CheckSecureMenu", QStringLiteral("Show Secured Menu Only"),
                                  "SHOWSECUREMENUONLY");
    f1->addRow(QStringLiteral("Company Alias"), EditCompAlias);
    f1->addRow(QStringLiteral("Company Prefix"), EditPrefix);
    f1->addRow(QStringLiteral("Base Currency"), with_lookup(EditCurrencyID, this, [this] {
                   lookup_picker(QStringLiteral("Currency Search"), QStringLiteral("ZCURMAS"),
                                 QStringLiteral("CurrencyID"), QString(), EditCurrencyID);
               }));
    f1->addRow(QStringLiteral("Date Format"), ComboDateFormat);
    f1->addRow(QStringLiteral("Language"), language);
    f1->addRow(QStringLiteral("Database Port"), EditDBOPort);
    f1->addRow(QStringLiteral("Version No."), EditVersionNo);
    f1->addRow(QString(), CheckUserLevel);
    f1->addRow(QStringLiteral("Max User Login Try"), SpinMaxTry);
    f1->addRow(QString(), CheckSecureMenu);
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
                                       qPrintable(QStringLiteral("LETTERTYPE%1").arg(n)), 10, 1);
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
    SpinPeriodMonth = spin(account, "SpinPeriodMonth", 1, 12);
    EditCurrentPLAccount = bound_edit(account, "EditCurrentPLAccount", "CURRENTPLACCOUNT", 10, 1);
    EditRetainEarningAccount = bound_edit(account, "EditRetainEarningAccount", "RETAINEARNINGACCOUNT", 10, 1);
    EditClientMoneyAccount = bound_edit(account, "EditClientMoneyAccount", "CLIENTMONEYACCOUNT", 10, 1);
    EditAuthorisedShares = bound_edit(account, "EditAuthorisedShares", "COMPAUTHORISEDSHARE");
    EditAuthorisedShares->setValidator(new QIntValidator(0, 2147483647, EditAuthorisedShares));
    CheckAccountSecurity = bound_check(account, "CheckAccountSecurity",
                                       QStringLiteral("Account No. Security"), "ACCOUNTUSERLEVELCONTROL");
    CheckAccountRate =
        bound_check(account, "CheckAccountRate", QStringLiteral("Account Sub-system"), "ACCOUNTRATECONTROL");
    CheckOtherRate =
        bound_check(account, "CheckOtherRate", QStringLiteral("Other Sub-system"), "OTHERRATECONTROL");
    auto accountLookup = [this](const QString &caption, const QString &filter, QLineEdit *edit) {
        return with_lookup(edit, this, [caption, filter, edit] {
            lookup_picker(caption, QStringLiteral("ACCMAS"), QStringLiteral("AccountNo"), filter, edit);
        });
    };
    f3->addRow(QStringLiteral("Period Start Month"), SpinPeriodMonth);
    f3->addRow(QStringLiteral("Current P/L Account"),
               accountLookup(QStringLiteral("Detail Account Search"), current_pl_accounts_condition(),
                             EditCurrentPLAccount));
    f3->addRow(QStringLiteral("Retained Earning Account"),
               accountLookup(QStringLiteral("Detail Account Search"), posting_accounts_condition(),
                             EditRetainEarningAccount));
    f3->addRow(QStringLiteral("Client Money Account"),
               accountLookup(QStringLiteral("Detail Account Search"), posting_accounts_condition(),
                             EditClientMoneyAccount));
    f3->addRow(QStringLiteral("Authorised Shares"), EditAuthorisedShares);
    f3->addRow(QString(), CheckAccountSecurity);
    f3->addRow(QStringLiteral("Allow Change Ex. Rate"), CheckAccountRate);
    f3->addRow(QString(), CheckOtherRate);
    setPage(pageAccount, account);

    // --- page 4 ---
    auto *report = new CheckedPage(QStringLiteral("Report wizards"), this);
    auto *f4 = new QFormLayout(report);
    EditTopMargin = bound_edit(report, "EditTopMargin", "TOPMARGIN");
    EditTopMargin->setReadOnly(true);
    SpinTopAdjust = spin(report, "SpinTopAdjust", 0, 365);
    CheckPrintCoName =
        bound_check(report, "CheckPrintCoName", QStringLiteral("Print Company Name"), "PRINTCONAME");
    SpinKeepJobDay = spin(report, "SpinKeepJobDay", 0, 365);
    EditReportPath = bound_edit(report, "EditReportPath", "REPORTPATH", 60, -1);
    f4->addRow(QStringLiteral("Standard Top Margin (mm)"), EditTopMargin);
    f4->addRow(QStringLiteral("Additional Override (mm)"), SpinTopAdjust);
    f4->addRow(QString(), CheckPrintCoName);
    f4->addRow(QStringLiteral("Keep Report Job Days"), SpinKeepJobDay);
    f4->addRow(QStringLiteral("Report Path"), EditReportPath);
    f4->addRow(QString(), new QLabel(QStringLiteral("(eg. d:\\report or g:\\network\\report)"), report));
    setPage(pageReport, report);

    // --- page 5 ---
    auto *email = new CheckedPage(QStringLiteral("Email wizards"), this);
    auto *f5 = new QFormLayout(email);
    EditSMTPServer = bound_edit(email, "EditSMTPServer", "SMTPSERVER");
    EditSMTPPort = bound_edit(email, "EditSMTPPort", "SMTPPORT");
    EditSMTPPort->setValidator(new QIntValidator(0, 32767, EditSMTPPort));
    auto *user = new QGroupBox(QStringLiteral(" User Information "), email);
    auto *fu = new QFormLayout(user);
    EditUserAccount = bound_edit(user, "EditUserAccount", "USERACCOUNT");
    EditUserName = bound_edit(user, "EditUserName", "USERNAME");
    EditUserEmail = bound_edit(user, "EditUserEmail", "USEREMAILADDRESS");
    fu->addRow(QStringLiteral("User Account"), EditUserAccount);
    fu->addRow(QStringLiteral("User Name"), EditUserName);
    fu->addRow(QStringLiteral("Email address"), EditUserEmail);
    f5->addRow(QStringLiteral("SMTP Server"), EditSMTPServer);
    f5->addRow(QStringLiteral("SMTP Port"), EditSMTPPort);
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
    closeSetup();
}

namespace {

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
    if (!ds_setup->Active())
        raise_error(QStringLiteral("The settings row cannot be read."));
    m_opened = true;
    if (ds_setup->IsEmpty()) {
        ds_setup->Append();
        ds_setup->FieldByName(QStringLiteral("SEQNO"))->setValue(1);
    } else {
        ds_setup->Edit();
    }
    const bool developer = developer_mode();
    EditDBOPort->setReadOnly(!developer);
    EditVersionNo->setReadOnly(!developer);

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
    btn_RefreshDueDayLabelClick();
}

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
    for (QWidget *w : findChildren<QWidget *>()) {
        if (TFieldLink *link = field_link_of(w); link && link->isModified())
            link->updateRecord();
    }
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
    takeControls();
    ds_setup->Post();
    apply_setup_to_settings(*ds_setup);
}

void Tfrm_setparm::accept()
{
    if (!run_guarded([this] { Update_Wizard(); }))
        return;
    show_message_kind(QStringLiteral("Setup Wizard is Completed."), mkInformation);
    closeSetup();
    QWizard::accept();
}

void Tfrm_setparm::reject()
{
    if (m_opened && ds_setup->Active())
        ds_setup->Cancel();
    show_message_kind(QStringLiteral("Setup Wizard is Cancelled."), mkInformation);
    closeSetup();
    QWizard::reject();
}

void Tfrm_setparm::closeSetup()
{
    if (m_closed || !m_opened)
        return;
    m_closed = true;
    if (ds_setup->Active() && ds_setup->State() != TDataSetState::dsBrowse)
        ds_setup->Cancel();
    ds_setup->Close();
    ds_setup->setFilter(QString());
}

#include "moc_setparm.cpp"
