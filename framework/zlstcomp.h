#pragma once

#include "framework/list_parameters_rules.h"

#include <QObject>
#include <QString>

class TdbOClientConnection;
class TdbOClientDataset;

// Caption and bounds of a list form; the generic list uses only the caption.
struct TLstFormProperty
{
    QString Caption;
    int Width = 0;
    int Height = 0;
    int Top = 0;
    int Left = 0;
};

// A dataset of a list with its settings. SortAscending and Invisible hold "Y"/"N" texts.
struct TDataProperty
{
    TdbOClientDataset *DataSet = nullptr; // not owned
    QString SelectColumn;
    QString ViewColumn;
    QString GridColumn;
    int FixedColumn = 1;
    QString TableName;
    QString FilterString;
    QString OrderBy;
    QString SortAscending;
    QString Invisible;
};

// Program ids and function-key captions of a list.
struct TPgmProperty
{
    QString LstFormPgmID;
    QString ChildPgmID;
    QString ReportPgmID;
    QString SearchPgmID;
    QString F9PgmID;
    QString F9PgmCaption;
    QString F10PgmID;
    QString F10PgmCaption;
    QString F11PgmID;
    QString F11PgmCaption;
    QString F12PgmID;
    QString F12PgmCaption;
};

// The settings a caller (the menu, a lookup) hands to the generic list screen. Callers Clear() it before
// each use, fill Pgm.LstFormPgmID and the two datasets, and for a picker the caption, the master filter,
// LookupMode and LookupField.
class Tfrm_zlstcomp : public QObject
{
    Q_OBJECT
public:
    explicit Tfrm_zlstcomp(QObject *owner = nullptr);

    // Copies the caption and the bounds member by member.
    void setLstForm(const TLstFormProperty &value);
    TLstFormProperty &LstForm() { return m_LstForm; }
    const TLstFormProperty &LstForm() const { return m_LstForm; }

    TDataProperty MasterData;
    TDataProperty DetailData;
    TPgmProperty Pgm;
    QString DatasetLinkFieldName; // not touched by Clear
    bool LookupMode = false;
    QString LookupField;
    QString LookupResultField;
    QString LookupOrderBy;

    // Lookup off, lookup texts and the caption empty (the bounds stay), both datasets unset with empty
    // texts and fixed column 1, every program id and caption empty.
    void Clear();

    // The precedence of the generic list: what the caller set stays; then the program's parameters fill
    // what is still empty (MASTERSORT, DETAILSORT and DETAILINVISIBLE are taken from every row, so the
    // last one counts; FORMCAPTION only while the caption is empty). With a non-empty xml text the
    // program's XML element is read instead of the rows and the caption becomes captionFromCatalogue.
    // F9CALLBY and F10CALLBY exist only in the XML form and land in f9CallBy / f10CallBy.
    void apply_parameters(const ListParameters &rows);
    void apply_xml_parameters(const QString &xml, const QString &captionFromCatalogue);

    QString F9CallBy;
    QString F10CallBy;

private:
    TLstFormProperty m_LstForm;
};

// The parameters of a list after the per-workstation ini: the packet size (15 unless the ini or the
// user's LoadAllRecordOverride says otherwise), the tab captions and the print option.
struct ListRunSettings
{
    int PacketSize = 15;
    QString TabString;
    QString DocPrintOption;
};

// Applies default.ini's section of comp.Pgm.LstFormPgmID to comp (the sort order) and gives the rest.
// An empty "Doc Print Option" takes RV_PGM.PRINTDOCOPTION of the program through connection and dataset,
// "N" when that row is missing.
ListRunSettings apply_list_ini_settings(Tfrm_zlstcomp &comp, TdbOClientConnection *connection,
                                        TdbOClientDataset *dataset);
