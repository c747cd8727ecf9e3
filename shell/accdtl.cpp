/*
 * Builds the account edit screen on the master dataset: lookup edits with search buttons, radio
 * rows bound to TYPEID, ENTRYSIDE and LEVELNO, and a hidden group of analysis codes. A radio check
 * reaches the dataset through choose. showChoices sets the radios back from the record under the
 * m_loading flag, so those checks are not written back. Prepare_screen refreshes the radios and
 * reloads the account's analysis-code lines "code;description" by remote query, and
 * UpdateAllCacheDataset turns the listed codes into statements stored with the master dataset. The
 * constructor opens the shared analysis-code dataset with a filter, and the destructor closes it
 * and clears that filter.
 */
#include "shell/accdtl.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_masterac.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/error_guard.h"
#include "framework/lookup_picker.h"
#include "framework/record_edit_rules.h"
#include "shell/accdtl_rules.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One radio choice: caption is the button's text, and value is what choose writes to the column
// and what showChoices compares the stored value with.
struct Choice
{
    const char *caption;
    const char *value;
};

// The search a "..." button opens: its caption, the list it searches and the field it returns, and the
// condition of its rows (none when null).
struct Search
{
    const char *caption;
    const char *list;
    const char *field;
    // Called at each click, so the condition is built at that moment; null, as for the currency
    // search, passes an empty condition.
    QString (*condition)();
};

} // namespace

Tfrm_accdtl::Tfrm_accdtl(QWidget *parent)
    : Tfrm_zdtlmas(parent)
{
    setWindowTitle(QStringLiteral("Account  Maintenance "));
    setMasterDataSet(dm_masterac->cds_acc);

    // An edit of capitals bound to its column, laid out with the button ("&1"...) that opens its search.
    auto lookupEdit = [this](const char *name, const char *column, const QString &caption,
                             const QString &button, const Search &search) {
        // The edit is created on Panel_master and then reparented into the row, beside the button
        // that opens its search.
        auto *edit = new QLineEdit(Panel_master);
        edit->setObjectName(QLatin1String(name));
        bindControl(edit, QLatin1String(column), nullptr, UpperCase);
        auto *row = new QWidget(Panel_master);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        edit->setParent(row);
        layout->addWidget(edit, 1);
        auto *btn = new QToolButton(row);
        // The button takes the edit's name plus "Btn", e.g. "EditAccountNoBtn".
        btn->setObjectName(edit->objectName() + QStringLiteral("Btn"));
        btn->setText(button);
        layout->addWidget(btn);
        // The Search is captured by value because lookupEdit receives it as a braced temporary,
        // which no longer exists by the time the button is clicked.
        connect(btn, &QToolButton::clicked, this, guarded(this, [edit, search] {
                    lookup_picker(QString::fromUtf8(search.caption), QString::fromUtf8(search.list),
                                  QString::fromUtf8(search.field),
                                  search.condition ? search.condition() : QString(), edit);
                }));
        masterLayout()->addRow(caption, row);
        return edit;
    };

    EditAccountNo =
        lookupEdit("EditAccountNo", "ACCOUNTNO", QStringLiteral("Account No."), QStringLiteral("&1"),
                   {"Account Search", "ACCMAS", "AccountNo", &accounts_in_service_condition});
    EditDescription = addEdit(QStringLiteral("DESCRIPTION"), QStringLiteral("Description"), Required);
    CheckInactive = addCheck(QStringLiteral("STATUS"), QStringLiteral("Inactive"), QStringLiteral("X"),
                             QStringLiteral("O"));

    // Builds one row of exclusive radios for a column. Each button keeps its stored value in the
    // "value" property and appends itself to the member list that showChoices and choose walk.
    auto radioRow = [this](const QString &caption, const QString &column,
                           std::initializer_list<Choice> choices, QList<QRadioButton *> &radios) {
        auto *row = new QWidget(Panel_master);
        row->setObjectName(QStringLiteral("Radio") + column);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *group = new QButtonGroup(row);
        for (const Choice &c : choices) {
            auto *radio = new QRadioButton(QLatin1String(c.caption), row);
            // The object name joins column and value, e.g. "RadioTYPEIDAS".
            radio->setObjectName(QStringLiteral("Radio") + column + QLatin1String(c.value));
            radio->setProperty("value", QLatin1String(c.value));
            group->addButton(radio);
            layout->addWidget(radio);
            radios << radio;
            // Only the newly checked button acts; the one unchecked in the same group also fires
            // toggled(false) and is ignored. radios refers to a member list, so the captured
            // reference stays valid as long as the window.
            connect(radio, &QRadioButton::toggled, this, guarded(this, [this, &radios, column](bool on) {
                        if (on)
                            choose(radios, column);
                    }));
        }
        layout->addStretch(1);
        masterLayout()->addRow(caption, row);
    };
    radioRow(QStringLiteral("Account Type"), QStringLiteral("TYPEID"),
             {{"Asset", "AS"}, {"Liability", "LI"}, {"Income", "IC"}, {"Expense", "EX"}, {"Control", "XX"}},
             RadioTypeID);
    radioRow(QStringLiteral("Print at the side"), QStringLiteral("ENTRYSIDE"), {{"Dr.", "D"}, {"Cr.", "C"}},
             RadioEntrySide);
    radioRow(QStringLiteral("Account Level"), QStringLiteral("LEVELNO"), {{"Group", "G"}, {"Detail", "D"}},
             RadioLevelNo);

    EditParentAccount = lookupEdit(
        "EditParentAccount", "PARENTACCOUNT", QStringLiteral("Parent Account"), QStringLiteral("&2"),
        {"Parent Account Search", "ACCMAS", "AccountNo", &parent_accounts_condition});
    EditAccessLevel =
        addEdit(QStringLiteral("ACCESSBYUSERLEVELNO"), QStringLiteral("User Access Level (>=)"));
    // Two characters with 0..99 accepted; the tooltip tells the user that 0 lifts the limit.
    EditAccessLevel->setMaxLength(2);
    EditAccessLevel->setValidator(new QIntValidator(0, 99, EditAccessLevel));
    EditAccessLevel->setToolTip(QStringLiteral("(0 for no access limit)"));
    EditCurrencyID = lookupEdit("EditCurrencyID", "CURRENCYID", QStringLiteral("Default Currency"),
                                QStringLiteral("&3"), {"Currency Search", "ZCURMAS", "CurrencyID", nullptr});

    // The analysis codes: kept hidden, as the screen has always had them; loaded and written back.
    GroupAnalysis = new QGroupBox(QStringLiteral("Account Analysis Code Setup"), Panel_master);
    GroupAnalysis->setObjectName(QStringLiteral("GroupAnalysis"));
    auto *analysis = new QVBoxLayout(GroupAnalysis);
    auto *pick = new QHBoxLayout;
    ComboANO = new QComboBox(GroupAnalysis);
    ComboANO->setObjectName(QStringLiteral("ComboANO"));
    EditANODescription = new QLineEdit(GroupAnalysis);
    EditANODescription->setObjectName(QStringLiteral("EditANODescription"));
    EditANODescription->setReadOnly(true);
    btn_new = new QToolButton(GroupAnalysis);
    btn_new->setObjectName(QStringLiteral("btn_new"));
    btn_new->setText(QStringLiteral("+"));
    btn_del = new QToolButton(GroupAnalysis);
    btn_del->setObjectName(QStringLiteral("btn_del"));
    btn_del->setText(QStringLiteral("-"));
    pick->addWidget(ComboANO);
    pick->addWidget(EditANODescription, 1);
    pick->addWidget(btn_new);
    pick->addWidget(btn_del);
    analysis->addLayout(pick);
    ListANO = new QListWidget(GroupAnalysis);
    ListANO->setObjectName(QStringLiteral("ListANO"));
    analysis->addWidget(ListANO);
    masterLayout()->addRow(GroupAnalysis);
    // Hidden from the start, and RadioLevelNoChange can only keep it hidden. The list is still
    // loaded in Prepare_screen and written in UpdateAllCacheDataset.
    GroupAnalysis->setVisible(false);
    connect(ComboANO, &QComboBox::currentIndexChanged, this, guarded(this, [this] { ComboANOChange(); }));
    connect(btn_new, &QToolButton::clicked, this, guarded(this, [this] { btn_newClick(); }));
    connect(btn_del, &QToolButton::clicked, this, guarded(this, [this] { btn_delClick(); }));

    InsertFocusControl = EditAccountNo;
    EditFocusControl = EditDescription;

    TdbOClientDataset *codes = dm_masterac->cds_acode;
    // The combo is filled from the filtered dataset, so only codes with status O can be picked.
    open_analysis_codes_in_use(*codes);
    // m_loading keeps ComboANOChange from querying a description for every item added. Index -1
    // afterwards leaves no code chosen, so btn_newClick refuses until the user picks one.
    m_loading = true;
    for (codes->First(); !codes->Eof(); codes->Next())
        ComboANO->addItem(codes->FieldByName(QStringLiteral("ANO"))->asString());
    ComboANO->setCurrentIndex(-1);
    m_loading = false;
}

Tfrm_accdtl::~Tfrm_accdtl()
{
    // The data module may already be gone at this point. Otherwise the shared code dataset is
    // closed and its STATUS filter cleared, so the filter set for this screen does not stay on it.
    if (dm_masterac) {
        dm_masterac->cds_acode->Close();
        dm_masterac->cds_acode->setFilter(QString());
    }
}

void Tfrm_accdtl::showChoices()
{
    // m_loading makes choose ignore the toggles that setChecked causes, so displaying a record
    // never writes to it.
    m_loading = true;
    for (const auto &[radios, column] : {std::pair{&RadioTypeID, QStringLiteral("TYPEID")},
                                         std::pair{&RadioEntrySide, QStringLiteral("ENTRYSIDE")},
                                         std::pair{&RadioLevelNo, QStringLiteral("LEVELNO")}}) {
        const QString value = masterText(column).trimmed();
        for (QRadioButton *radio : *radios) {
            // Values are compared trimmed; a stored value matching no button, such as a blank one,
            // leaves the whole row unchecked.
            radio->setChecked(radio->property("value").toString() == value);
            // Radios can be changed only in insert, edit and copy; Prepare_screen may then lock
            // the level row again.
            radio->setEnabled(DtlStatus == doInsert || DtlStatus == doEdit || DtlStatus == doCopy);
        }
    }
    m_loading = false;
}

void Tfrm_accdtl::choose(const QList<QRadioButton *> &radios, const QString &column)
{
    if (m_loading)
        return;
    TdbOClientDataset *ds = MasterDataSet();
    // Writing needs an active dataset outside browse state; otherwise the click is dropped without
    // touching the record.
    if (!ds || !ds->Active() || ds->State() == TDataSetState::dsBrowse)
        return;
    for (QRadioButton *radio : radios) {
        if (radio->isChecked())
            ds->FieldByName(column)->setAsString(radio->property("value").toString());
    }
    // Only a level change bears on the analysis group's visibility.
    if (column == QLatin1String("LEVELNO"))
        RadioLevelNoChange();
}

void Tfrm_accdtl::Prepare_screen()
{
    showChoices();
    // LEVELNO is fixed after creation unless the type is "XX"
    if (DtlStatus == doEdit && masterText(QStringLiteral("TYPEID")) != QLatin1String("XX"))
        for (QRadioButton *radio : std::as_const(RadioLevelNo))
            radio->setEnabled(false);
    // The lines are reloaded from the server at every preparation; a new record with no account
    // number shows an empty list.
    ListANO->clear();
    const QString account = masterText(QStringLiteral("ACCOUNTNO"));
    if (!account.isEmpty())
        ListANO->addItems(account_analysis_lines(account));
    // Adding is allowed in every state but view; deleting also needs a line to delete.
    btn_new->setEnabled(DtlStatus != doView);
    btn_del->setEnabled(ListANO->count() > 0 && DtlStatus != doView);
}

void Tfrm_accdtl::RadioLevelNoChange()
{
    // Can only hide the box: it stays shown only when it was already shown and the level is detail
    // "D".
    GroupAnalysis->setVisible(GroupAnalysis->isVisible()
                              && masterText(QStringLiteral("LEVELNO")) == QLatin1String("D"));
}

void Tfrm_accdtl::ComboANOChange()
{
    // Skipped while the combo is being filled and when nothing is chosen; a code missing from the
    // code table shows "ERROR" as its description.
    if (m_loading || ComboANO->currentIndex() < 0)
        return;
    EditANODescription->setText(
        analysis_code_description(ComboANO->currentText()).value_or(QStringLiteral("ERROR")));
}

void Tfrm_accdtl::btn_newClick()
{
    // Index -1 counts as no choice even if the combo still shows text.
    const QString code = ComboANO->currentIndex() < 0 ? QString() : ComboANO->currentText().trimmed();
    if (code.isEmpty())
        raise_error(QStringLiteral("Choose an analysis code first!"));
    // A code already listed is not added twice; only the part before ";" is compared.
    for (int i = 0; i < ListANO->count(); ++i)
        if (analysis_code_of_line(ListANO->item(i)->text()) == code)
            return;
    // The line has the same "code;description" form that account_analysis_lines gives, so saving
    // and reloading read it alike.
    ListANO->addItem(code + QLatin1Char(';') + EditANODescription->text());
    btn_del->setEnabled(ListANO->count() > 0);
}

void Tfrm_accdtl::btn_delClick()
{
    // Deleting the current item removes it from the list; with no current item the delete of a
    // null pointer does nothing.
    delete ListANO->currentItem();
    btn_del->setEnabled(ListANO->count() > 0);
}

void Tfrm_accdtl::UpdateAllCacheDataset()
{
    // Only detail accounts carry analysis codes. For any other level, and for a record without an
    // account number, the stored codes are left as they are.
    if (masterText(QStringLiteral("LEVELNO")) != QLatin1String("D"))
        return;
    const QString account = masterText(QStringLiteral("ACCOUNTNO"));
    if (account.isEmpty())
        return;
    QStringList codes;
    for (int i = 0; i < ListANO->count(); ++i)
        codes << analysis_code_of_line(ListANO->item(i)->text());
    // Only the codes of the lines define the stored set. They go with the master dataset to
    // store_in_one_request, and the current user's code marks the rows that get added.
    store_in_one_request(*MasterDataSet(), analysis_code_statements(account, codes, rvglobal1().UserCode()));
}

#include "moc_accdtl.cpp"
