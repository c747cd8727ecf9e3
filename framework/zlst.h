#pragma once

#include "dataaccess/routines/rvglobal.h"
#include "framework/zform.h"

#include <functional>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QToolButton;
class TKWDBGrid;
class TdbOClientConnection;
class TdbOClientDataset;
class Tfrm_zlstcomp;

// The list screen of every program that has list parameters but no document list of its own (master
// files, system tables, registers). It shows the master rows of one table, the detail rows of the
// current master row, finds rows by one column, runs the program's functions F1 to F12 on the current
// row and, in lookup mode, hands one value of the chosen row back to its caller.
//
// The settings come from a filled Tfrm_zlstcomp, completed by the program's list parameters and its
// section of default.ini. The constructor raises on a bad definition, so a broken list never shows.
// The caller runs it modally and deletes it (run_generic_list does both).
class Tfrm_zlst : public Tfrm_zform
{
    Q_OBJECT
public:
    explicit Tfrm_zlst(Tfrm_zlstcomp &LstComp, QWidget *parent = nullptr);
    ~Tfrm_zlst() override;

    // The value chosen in lookup mode (empty until OK was pressed there).
    void GetLookupResult(QString &Value) const { Value = m_lookupResult; }
    // Presets the search text; a text that is not empty is searched at once.
    void SetLookupSearchText(const QString &Text);

    // Runs one command on the current row, as the function keys do.
    Tdostatus LstStatus() const { return m_lstStatus; }
    void setLstStatus(Tdostatus value);

    // Opens the list-settings dialog for this program.
    void OpenListSettings();

    // --- handlers, public so that callers and tests drive the list as the user does; they raise like
    // the slots they back ---
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    virtual void btn_okClick();
    void btn_exitClick();
    void btn_quicksearchClick();
    // Runs the command of an action unless another command is still running.
    void runAction(QAction *action);
    void RequestTabControlChange(int index);
    void ToggleSortOrder();
    // A click on a master column title: that column becomes the search field and the search runs.
    void Grid_masterTitleClick(const QString &fieldName);
    void Grid_detailTitleClick(const QString &fieldName);
    // Writes the master rows as an HTML table into the report temp folder and opens it.
    void ExportToHtml();
    void UpdateCommandButtons();

    // --- the state the screen works with ---
    QString ProgramID() const;
    QString MasterSQL() const; // the master query text last set
    QString BaseSQL() const { return m_baseSql; }
    QString MasterFilter() const { return m_masterFilter; }
    QString QuickSearchCondition() const { return m_quickCondition; }
    QString SearchField() const { return m_searchField; }
    QString KeyFieldName() const { return m_keyField; }
    QString DocPrintOption() const { return m_docPrintOption; }
    int PacketSize() const;
    bool detailShown() const { return m_detailVisible; }
    // The settings after the parameters were loaded.
    const Tfrm_zlstcomp &settings() const { return *m_set; }
    TdbOClientDataset *ds_master() const { return m_master; }
    TdbOClientDataset *ds_detail() const { return m_detail; }
    int MasterFixedColumns() const { return m_masterFixed; }

    // How the list reaches the report centre: report id, key value, output (0 screen, 1 printer,
    // 3 report file, the output job) and whether to run at once instead of showing the centre. The
    // report centre installs it; without one printing says the report centre is missing.
    using ReportCentre =
        std::function<void(const QString &reportId, const QString &key, int output, bool runAtOnce)>;
    static void setReportCentre(ReportCentre centre);

    // How the exported file is opened; the desktop's default without one. Tests replace it.
    using FileOpener = std::function<void(const QString &fileName)>;
    static void setFileOpener(FileOpener opener);

    // --- widgets ---
    QFrame *Panel_function = nullptr;
    QToolButton *btn_help = nullptr, *btn_new = nullptr, *btn_edit = nullptr, *btn_del = nullptr,
                *btn_chgstatus = nullptr, *btn_view = nullptr, *btn_copy = nullptr, *btn_report = nullptr,
                *btn_F9 = nullptr, *btn_F10 = nullptr, *btn_F11 = nullptr, *btn_F12 = nullptr;
    QToolButton *btn_ok = nullptr, *btn_exit = nullptr;
    QAction *ActionHelpCmd = nullptr, *ActionNewCmd = nullptr, *ActionEditCmd = nullptr,
            *ActionDeleteCmd = nullptr, *ActionCancelCmd = nullptr, *ActionViewCmd = nullptr,
            *ActionCopyCmd = nullptr, *ActionPrintCmd = nullptr, *ActionF9Cmd = nullptr,
            *ActionF10Cmd = nullptr, *ActionF11Cmd = nullptr, *ActionF12Cmd = nullptr,
            *ActionPrint2ScreenCmd = nullptr, *ActionPrint2PrinterCmd = nullptr,
            *ActionPrint2JobCmd = nullptr, *ActionSearchFocusCmd = nullptr;
    QFrame *Panel_search = nullptr;
    QLabel *lblSearch = nullptr;
    QLineEdit *Edit_search = nullptr;
    QToolButton *btn_quicksearch = nullptr;
    QRadioButton *match_contains = nullptr, *match_starts = nullptr, *match_equals = nullptr;
    QCheckBox *CheckUpperCase = nullptr;
    QToolButton *lblStatusInfo = nullptr;
    QTabBar *RequestTabControl = nullptr;
    TKWDBGrid *Grid_master = nullptr;
    TKWDBGrid *Grid_detail = nullptr;
    QFrame *Panel_packet = nullptr;
    QSpinBox *Edit_packet = nullptr;

protected:
    // Hooks of the commands, empty here.
    virtual void btn_newClick() {}
    virtual void btn_editClick() {}
    virtual void btn_delClick() {}
    virtual void btn_chgstatusClick() {}
    virtual void btn_viewClick() {}
    virtual void btn_copyClick() {}
    virtual void btn_reportClick() {}
    virtual void btn_cancelClick() {}

    void FormClose(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadListParameters();
    void LoadDetailRows();
    void ApplyTabString(const QString &tabs);
    void OpenChildEdit(const QString &childPgmId, const QString &commandName, Tdostatus command,
                       const QString &linkField, const QString &condition);
    void OpenReportCentre(const QString &reportId, int output, const QString &keyValue, bool runAtOnce);
    void OpenProcessForm(const QString &programId);
    void runFunctionKey(int number);
    void runCommand(Tdostatus command);
    void printAfterSave(const QString &savedKey, const QString &commandName);

    QString masterQuery(bool withFilter, const QString &condition) const;
    QString orderClause() const;
    void openMaster(const QString &sql);
    bool openMasterOrShow(const QString &sql);
    void setMasterSql(const QString &sql);
    void rerunMaster();
    void locateKey(const QString &key);
    void checkRowLimit(const QString &sql);
    QString currentValue(const QString &fieldName) const;
    QString currentCondition() const;
    bool descending() const;
    void updateCounts();

    Tfrm_zlstcomp *m_set = nullptr; // the list's own copy of the caller's settings
    TdbOClientDataset *m_master = nullptr;
    TdbOClientDataset *m_detail = nullptr;
    QString m_keyField;
    QString m_searchField;
    QString m_baseSql;
    QString m_loadedFilter;
    QString m_masterFilter;
    QString m_quickCondition;
    QString m_docPrintOption = QStringLiteral("N");
    QString m_lookupResult;
    Tdostatus m_lstStatus = doNone;
    bool m_detailVisible = false;
    bool m_busy = false;
    bool m_showingAll = false; // the rows on screen are those of "show all", not of a search
    int m_masterFixed = 1;
    int m_detailFixed = 1;
};

// Creates the generic list on a filled component, runs it modally and deletes it. The main menu opens
// its list programs through it.
void run_generic_list(Tfrm_zlstcomp &LstComp);
