/*
 * Fills the settings object that the generic list screen runs on, in a fixed precedence. A caller
 * clears it and sets what it knows. Then apply_parameters fills only the text fields that are
 * still empty from the program's parameter rows, or apply_xml_parameters reads the program's XML
 * element into the same fields. apply_list_ini_settings runs after either of them: it reads the
 * workstation's ini section for Pgm.LstFormPgmID, may overwrite MasterData.SortAscending, and
 * returns the packet size, tab captions and print option the list needs while it runs.
 */
#include "framework/zlstcomp.h"

#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/xml_parameters.h"
#include "framework/list_parameters.h"

Tfrm_zlstcomp::Tfrm_zlstcomp(QObject *owner)
    : QObject(owner)
{
    Clear();
}

void Tfrm_zlstcomp::setLstForm(const TLstFormProperty &value)
{
    m_LstForm.Caption = value.Caption;
    m_LstForm.Width = value.Width;
    m_LstForm.Height = value.Height;
    m_LstForm.Top = value.Top;
    m_LstForm.Left = value.Left;
}

void Tfrm_zlstcomp::Clear()
{
    LookupMode = false;
    LookupField.clear();
    LookupResultField.clear();
    LookupOrderBy.clear();
    m_LstForm.Caption.clear();
    MasterData = TDataProperty();
    DetailData = TDataProperty();
    Pgm = TPgmProperty();
    F9CallBy.clear();
    F10CallBy.clear();
}

namespace {

// Only an empty target takes the value, so a text the caller set earlier is kept; e.g. a caption
// "Customers" survives a FORMCAPTION row "Client List". An empty value leaves an empty target
// empty.
void fill(QString &target, const QString &value)
{
    if (target.isEmpty())
        target = value;
}

} // namespace

void Tfrm_zlstcomp::apply_parameters(const ListParameters &rows)
{
    // Every text here goes through fill, so this call can follow the caller's own settings without
    // undoing them; the three flags at the end skip fill and replace whatever was set.
    fill(m_LstForm.Caption, rows.value(QStringLiteral("FORMCAPTION")));
    fill(MasterData.SelectColumn, rows.value(QStringLiteral("MASTERSELECTCOL")));
    fill(MasterData.ViewColumn, rows.value(QStringLiteral("MASTERVIEWCOL")));
    fill(MasterData.TableName, rows.value(QStringLiteral("MASTERTABLE")));
    fill(MasterData.GridColumn, rows.value(QStringLiteral("MASTERGRIDCOL")));
    fill(MasterData.OrderBy, rows.value(QStringLiteral("MASTERORDERBY")));
    fill(MasterData.FilterString, rows.value(QStringLiteral("MASTERFILTER")));
    fill(DetailData.SelectColumn, rows.value(QStringLiteral("DETAILSELECTCOL")));
    fill(DetailData.ViewColumn, rows.value(QStringLiteral("DETAILVIEWCOL")));
    fill(DetailData.TableName, rows.value(QStringLiteral("DETAILTABLE")));
    fill(DetailData.GridColumn, rows.value(QStringLiteral("DETAILGRIDCOL")));
    fill(DetailData.OrderBy, rows.value(QStringLiteral("DETAILORDERBY")));
    fill(DatasetLinkFieldName, rows.value(QStringLiteral("LINKFIELD")));
    fill(Pgm.ChildPgmID, rows.value(QStringLiteral("CHILDFORM")));
    fill(Pgm.ReportPgmID, rows.value(QStringLiteral("REPORTFORM")));
    fill(Pgm.SearchPgmID, rows.value(QStringLiteral("SEARCHFORM")));
    fill(Pgm.F9PgmID, rows.value(QStringLiteral("F9FORM")));
    fill(Pgm.F10PgmID, rows.value(QStringLiteral("F10FORM")));
    fill(Pgm.F11PgmID, rows.value(QStringLiteral("F11FORM")));
    fill(Pgm.F12PgmID, rows.value(QStringLiteral("F12FORM")));
    fill(Pgm.F9PgmCaption, rows.value(QStringLiteral("F9CAPTION")));
    fill(Pgm.F10PgmCaption, rows.value(QStringLiteral("F10CAPTION")));
    fill(Pgm.F11PgmCaption, rows.value(QStringLiteral("F11CAPTION")));
    fill(Pgm.F12PgmCaption, rows.value(QStringLiteral("F12CAPTION")));
    // every matching row overwrites these three, so the last one counts
    if (rows.contains(QStringLiteral("MASTERSORT")))
        MasterData.SortAscending = rows.last(QStringLiteral("MASTERSORT"));
    if (rows.contains(QStringLiteral("DETAILSORT")))
        DetailData.SortAscending = rows.last(QStringLiteral("DETAILSORT"));
    if (rows.contains(QStringLiteral("DETAILINVISIBLE")))
        DetailData.Invisible = rows.last(QStringLiteral("DETAILINVISIBLE"));
}

void Tfrm_zlstcomp::apply_xml_parameters(const QString &xml, const QString &captionFromCatalogue)
{
    QString unusedCaption; // the XML caption is not used: the catalogue's description is
    // This list is handed to read_xml_attributes together with xml_list_parameter_names(), so its
    // order must stay in step with that names list.
    const QList<QString *> targets = {
        &unusedCaption,
        &MasterData.SelectColumn,
        &MasterData.ViewColumn,
        &MasterData.TableName,
        &MasterData.GridColumn,
        &MasterData.OrderBy,
        &MasterData.SortAscending,
        &MasterData.FilterString,
        &DetailData.SelectColumn,
        &DetailData.ViewColumn,
        &DetailData.TableName,
        &DetailData.GridColumn,
        &DetailData.OrderBy,
        &DetailData.SortAscending,
        &DetailData.Invisible,
        &DatasetLinkFieldName,
        &Pgm.ChildPgmID,
        &Pgm.ReportPgmID,
        &Pgm.SearchPgmID,
        &Pgm.F9PgmCaption,
        &F9CallBy,
        &Pgm.F10PgmCaption,
        &F10CallBy,
        &Pgm.F11PgmCaption,
        &Pgm.F12PgmCaption,
        &Pgm.F9PgmID,
        &Pgm.F10PgmID,
        &Pgm.F11PgmID,
        &Pgm.F12PgmID,
    };
    // The program id goes in with the XML, so Pgm.LstFormPgmID must already be set when this is
    // called.
    read_xml_attributes(xml, Pgm.LstFormPgmID, xml_list_parameter_names(), targets);
    // An empty catalogue caption leaves the caption as it was, including one the caller set.
    if (!captionFromCatalogue.isEmpty())
        m_LstForm.Caption = captionFromCatalogue;
}

ListRunSettings apply_list_ini_settings(Tfrm_zlstcomp &comp, TdbOClientConnection *connection,
                                        TdbOClientDataset *dataset)
{
    ListRunSettings run;
    const ListIniSettings ini = read_list_ini_settings(comp.Pgm.LstFormPgmID);
    // packetSize is optional: without an ini value the default of 15 stays.
    if (ini.packetSize)
        run.PacketSize = *ini.packetSize;
    // Checked after the ini so the override wins: 0 replaces any packet size, whether from the ini
    // or the default.
    if (rvglobal1().LoadAllRecordOverride())
        run.PacketSize = 0;
    // The settings dialog writes "A" or "D" here; "A" becomes "Y" and any other non-empty text
    // becomes "N". This replaces whatever the parameters put in SortAscending.
    if (!ini.tableSortOrder.isEmpty())
        comp.MasterData.SortAscending =
            ini.tableSortOrder == QLatin1String("A") ? QStringLiteral("Y") : QStringLiteral("N");
    run.TabString = ini.tabString;
    run.DocPrintOption = ini.docPrintOption;
    // Only an empty ini option leads to the program's database row; a missing row gives "N".
    if (run.DocPrintOption.isEmpty()) {
        run.DocPrintOption =
            program_print_option(connection, dataset, comp.Pgm.LstFormPgmID).value_or(QStringLiteral("N"));
    }
    return run;
}

#include "moc_zlstcomp.cpp"
