/*
 * Runs the edit screen for one program of the catalogue: its id, two descriptions, type code,
 * twelve function captions, report settings and print-after-save choice. Most fields are bound
 * through the base helpers. The print choice is kept in a radio group, whose button ids index
 * kPrintOptions. Prepare_screen turns the stored code into a ticked button, and DtlBeforePost
 * writes the ticked button's code back. Load Default fills the twelve captions with standard ones.
 * Deleting a program queues follow-up statements alongside the delete.
 */
#include "shell/zpgmdtl.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "framework/error_guard.h"
#include "framework/ui_language.h"
#include "shell/zpgmdtl_rules.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The print-after-save choices in the order of the radio buttons.
const char *const kPrintOptions[] = {"N", "S", "P", "J"};

} // namespace

Tfrm_zpgmdtl::Tfrm_zpgmdtl(QWidget *parent)
    : Tfrm_zdtlmas(parent)
{
    setWindowTitle(QStringLiteral("Program Function Maintenance"));
    setMasterDataSet(zdm_master->cds_pgm);
    // The program id is typed in capitals and must be given. It is also where an insert starts.
    EditProgramID = addEdit(QStringLiteral("PROGRAMID"), QStringLiteral("Program ID"), UpperCase | Required);
    EditProgramID->setObjectName(QStringLiteral("EditProgramID"));
    EditDescription_C = addEdit(QStringLiteral("DESCRIPTION_C"), QStringLiteral("Chi Description"));
    EditDescription_C->setObjectName(QStringLiteral("EditDescription_C"));
    EditDescription = addEdit(QStringLiteral("DESCRIPTION"), QStringLiteral("Eng Description"));
    EditDescription->setObjectName(QStringLiteral("EditDescription"));
    ComboTypeID =
        addCombo(QStringLiteral("TYPEID"), QStringLiteral("Type"),
                 {QStringLiteral("A"), QStringLiteral("I"), QStringLiteral("T"), QStringLiteral("S")});
    ComboTypeID->setObjectName(QStringLiteral("ComboTypeID"));
    // The type can only be one of the four listed codes; free text is not allowed.
    ComboTypeID->setEditable(false);
    for (int n = 1; n <= 12; ++n) {
        QLineEdit *edit = addEdit(QStringLiteral("FUNCTION%1").arg(n),
                                  n == 1 ? QStringLiteral("Function 1") : QString::number(n));
        edit->setObjectName(QStringLiteral("EditFunction%1").arg(n));
        EditFunctions << edit;
    }
    btn_loaddefault = new QPushButton(QStringLiteral("&Load Default"), Panel_master);
    btn_loaddefault->setObjectName(QStringLiteral("btn_loaddefault"));
    masterLayout()->addRow(QString(), btn_loaddefault);
    CheckIsReport = addCheck(QStringLiteral("ISREPORT"), QStringLiteral("Report"));
    CheckIsReport->setObjectName(QStringLiteral("CheckIsReport"));
    EditReportGroup = addEdit(QStringLiteral("REPORTGROUP"), QStringLiteral("Report Group"));
    EditReportGroup->setObjectName(QStringLiteral("EditReportGroup"));

    RadioPrintDocOption = new QGroupBox(QStringLiteral("Print Document after save"), Panel_master);
    RadioPrintDocOption->setObjectName(QStringLiteral("RadioPrintDocOption"));
    PrintDocButtons = new QButtonGroup(RadioPrintDocOption);
    auto *radios = new QHBoxLayout(RadioPrintDocOption);
    int id = 0;
    for (const char *caption : {"&Not Print", "&Screen", "&Printer", "&Job Queue"}) {
        auto *radio = new QRadioButton(QLatin1String(caption), RadioPrintDocOption);
        // Button ids 0 to 3 follow the caption order. This lines them up with kPrintOptions: id 2
        // ("&Printer") stands for "P".
        PrintDocButtons->addButton(radio, id++);
        radios->addWidget(radio);
    }
    masterLayout()->addRow(RadioPrintDocOption);

    InsertFocusControl = EditProgramID;
    EditFocusControl = EditDescription_C;
    connect(btn_loaddefault, &QPushButton::clicked, this, guarded(this, [this] { btn_loaddefaultClick(); }));
}

void Tfrm_zpgmdtl::Prepare_screen()
{
    TdbOClientDataset *ds = MasterDataSet();
    // The button and the radio group are usable only while the row is being edited or inserted.
    // Load Default also refuses outside these states.
    const bool editing = ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert;
    btn_loaddefault->setEnabled(editing);
    RadioPrintDocOption->setEnabled(editing);
    const QString option = masterText(QStringLiteral("PRINTDOCOPTION")).trimmed().toUpper();
    // A blank or unknown stored code falls back to 0, the "N" choice. The four codes differ, so at
    // most one index matches.
    int chosen = 0;
    for (int k = 0; k < 4; ++k)
        if (option == QLatin1String(kPrintOptions[k]))
            chosen = k;
    PrintDocButtons->button(chosen)->setChecked(true);
}

void Tfrm_zpgmdtl::btn_loaddefaultClick()
{
    TdbOClientDataset *ds = MasterDataSet();
    if (ds->State() != TDataSetState::dsEdit && ds->State() != TDataSetState::dsInsert)
        raise_error(QStringLiteral("Dataset not in edit or insert mode"));
    QStringList current;
    for (int n = 1; n <= 12; ++n)
        current << ds->FieldByName(QStringLiteral("FUNCTION%1").arg(n))->asString();
    // default_function_captions must return twelve captions, matched by position to the current
    // ones.
    const QStringList captions = default_function_captions(ui_language_code(), current);
    for (int n = 1; n <= 12; ++n)
        if (captions.at(n - 1) != current.at(n - 1))
            ds->FieldByName(QStringLiteral("FUNCTION%1").arg(n))->setAsString(captions.at(n - 1));
}

void Tfrm_zpgmdtl::DtlBeforePost()
{
    Tfrm_zdtlmas::DtlBeforePost();
    TdbOClientDataset *ds = MasterDataSet();
    QString description = ds->FieldByName(QStringLiteral("DESCRIPTION"))->asString();
    QString descriptionC = ds->FieldByName(QStringLiteral("DESCRIPTION_C"))->asString();
    // fill_in_descriptions may change either description; both are written back before the post.
    fill_in_descriptions(description, descriptionC);
    ds->FieldByName(QStringLiteral("DESCRIPTION"))->setAsString(description);
    ds->FieldByName(QStringLiteral("DESCRIPTION_C"))->setAsString(descriptionC);
    const int chosen = PrintDocButtons->checkedId();
    ds->FieldByName(QStringLiteral("PRINTDOCOPTION"))
        ->setAsString(QLatin1String(kPrintOptions[chosen < 0 ? 0 : chosen]));
}

bool Tfrm_zpgmdtl::Valid_dodel()
{
    if (!Tfrm_zdtlmas::Valid_dodel())
        return false;
    // a program's rights go in the delete's own request; its list parameters stay
    holdStatements(program_delete_followers(masterText(QStringLiteral("PROGRAMID"))));
    return true;
}

#include "moc_zpgmdtl.cpp"
