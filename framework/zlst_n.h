#pragma once

#include "framework/list_parameters.h"
#include "framework/zsimple.h"

#include <functional>

class QCheckBox;
class QFrame;
class QLineEdit;
class QRadioButton;
class QTabBar;
class QTableWidget;
class QToolButton;
class TKWDBGrid;
class TdbOClientDataset;

// The list through which the document screens are reached: the header rows of one table with the lines
// of the current header below, a quick search by one column, and the document screen named by CHILDFORM
// opened in a mode with the record key "keyno". All settings come from the program's RV_PARAMETER rows.
//
// The caller creates it, sets ProgramID, calls LoadNewListParameters() and UpdateNewListButtons(), runs it
// modally and deletes it.
class Tfrm_zlst_n : public Tfrm_zsimple
{
    Q_OBJECT
public:
    explicit Tfrm_zlst_n(QWidget *parent = nullptr);
    ~Tfrm_zlst_n() override;

    QString ProgramID;

    void LoadNewListParameters();
    void UpdateNewListButtons();
    // 0 new, 1 edit, 2 view, 3 copy.
    void OpenBusinessForm(int Mode);

    // The commands, public so that the menu's keys and tests drive the list as the user does. They raise
    // their refusals like the slots they back.
    void btn_newClick();
    void btn_editClick();
    void btn_delClick();
    void btn_chgstatusClick();
    void btn_viewClick();
    void btn_copyClick();
    void btn_reportClick();
    void btn_quicksearchClick();
    // A click on a master column title: that column becomes the search column, then the search runs.
    void Grid_masterTitleClick(const QString &fieldName);
    // 0 rows by condition (empties the list), 1 all rows, 2 toggles the sort direction.
    void RequestTabControlChange(int index);

    // A parameter of the program; empty when it has no row.
    QString Parameter(const QString &name) const { return m_params.value(name); }
    // The master query last sent.
    QString MasterSQL() const { return m_masterSql; }
    // The footer text under a column of the line grid (trustee case lists only), empty without one.
    QString DetailFooterText(const QString &fieldName) const;

    // How the list hands a report id and a record key to the report centre; the report centre installs
    // it. Without one, printing says the report centre is missing.
    using ReportLauncher = std::function<void(const QString &reportId, const QString &key)>;
    static void setReportLauncher(ReportLauncher launcher);

    QFrame *panel_FUNBTN = nullptr;
    QToolButton *btn_help = nullptr, *btn_new = nullptr, *btn_edit = nullptr, *btn_del = nullptr,
                *btn_chgstatus = nullptr, *btn_view = nullptr, *btn_copy = nullptr, *btn_report = nullptr,
                *btn_F9 = nullptr, *btn_F10 = nullptr, *btn_F11 = nullptr, *btn_F12 = nullptr;
    QFrame *panel_SEARCHTEXT = nullptr;
    QLineEdit *Edit_search = nullptr;
    QToolButton *btn_quicksearch = nullptr;
    QRadioButton *match_contains = nullptr, *match_starts = nullptr, *match_equals = nullptr;
    QCheckBox *CheckUpperCase = nullptr;
    QTabBar *RequestTabControl = nullptr;
    TKWDBGrid *Grid_master = nullptr;
    TKWDBGrid *Grid_detail = nullptr;
    QFrame *P_Bottom = nullptr;
    // Trustee case lists (CHILDFORM "JOBCASE_N") show their lines through a display table with totals
    // below; both stay unused, and the footer hidden, in every other list.
    TdbOClientDataset *cds_DisplayLines = nullptr;
    QTableWidget *Grid_footer = nullptr;

protected:
    void FunctionKeyDown(int &key) override;
    void FormClose(QCloseEvent *event) override;

private:
    void openMaster();
    void loadDetail();
    QString currentValue(const QString &fieldName) const;
    bool masterHasField(const QString &fieldName) const;
    void rerunMaster();
    void switchTab(int index);
    bool is_case_list() const;
    void prepareCaseLineDisplay();
    void fillCaseLineDisplay(bool fromLines);
    void alignFooter();

    ListParameters m_params;
    bool m_detached = true;
    bool m_jobCase = false;
    QString m_masterSql;
};
