#pragma once

#include "framework/list_parameters_rules.h"
#include "framework/zsimple.h"

#include <QHash>

#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLineEdit;
class QRadioButton;
class QTabBar;
class QTableWidget;
class QToolButton;
class TKWDBGrid;
class TdbOClientDataset;

class Tfrm_zlst_n;

// What a list shows for the lines of its current header instead of the raw line rows, for the lists of
// one kind of document (their CHILDFORM). The subsystem that owns those documents installs it at start
// (Tfrm_zlst_n::setLinesView); a list without one shows the lines as read.
class TListLinesView
{
public:
    virtual ~TListLinesView() = default;
    // Once, when the list has read its parameters: the line grid's dataset and look.
    virtual void Attach(Tfrm_zlst_n &list) = 0;
    // Whenever the lines of the current header were read; lines is closed or empty when there are none.
    virtual void Fill(Tfrm_zlst_n &list, const TdbOClientDataset &lines) = 0;
    // The column the quick search starts on; empty for the list's MASTERFILTER.
    virtual QString SearchColumn() const { return QString(); }
    // True when the function key (9 to 12) keeps its plain caption and no hint in this kind of list.
    virtual bool KeepsPlainKey(int number) const
    {
        Q_UNUSED(number);
        return false;
    }
};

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
    // The footer text under a column of the line grid, empty without one.
    QString DetailFooterText(const QString &fieldName) const;
    // Shows the footer under the line grid, lined up with its columns, with texts under the columns of
    // the fields named (lower-case names), right-aligned; the other columns stay blank.
    void ShowDetailFooter(const QHash<QString, QString> &texts);

    // How the lists of documents of one CHILDFORM show their lines; a null factory removes it.
    using LinesViewFactory = std::function<std::unique_ptr<TListLinesView>()>;
    static void setLinesView(const QString &childForm, LinesViewFactory factory);
    TListLinesView *LinesView() const { return m_linesView.get(); }

    // What a list of one kind of document (its CHILDFORM) refuses to delete (F4) or cancel (F5) on its
    // own: the guard sees the current header row and raises AppError with the clerk's message. The
    // subsystem that owns those documents installs it at start; a null guard removes it.
    enum class TRowChange { Delete, Cancel };
    using RowGuard = std::function<void(const TdbOClientDataset &master, TRowChange change)>;
    static void setRowGuard(const QString &childForm, RowGuard guard);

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
    // Totals under the line grid, for a lines view that has some; hidden otherwise.
    QTableWidget *Grid_footer = nullptr;

protected:
    void FunctionKeyDown(int &key) override;
    void FormClose(QCloseEvent *event) override;

private:
    void openMaster();
    void loadDetail();
    QString currentValue(const QString &fieldName) const;
    bool masterHasField(const QString &fieldName) const;
    // Raises the locked-month refusal for the current document when its month is locked.
    void checkListedMonthOpen();
    void rerunMaster();
    void switchTab(int index);
    void fillLinesView(bool fromLines);
    void alignFooter();
    void guardRow(TRowChange change) const;

    ListParameters m_params;
    bool m_detached = true;
    std::unique_ptr<TListLinesView> m_linesView;
    QString m_masterSql;
};
