#pragma once

#include "framework/zform.h"

#include <functional>

class QMenu;
class QMenuBar;
class Tfrm_zlstcomp;

// The menu bar built from the database's menu definition and the user's programs, and the one dispatch by
// program id through which every menu entry and picture opens its program after the user's rights for it
// have been fetched.
class Tfrm_zmainmenu : public Tfrm_zform
{
    Q_OBJECT
public:
    explicit Tfrm_zmainmenu(QWidget *parent = nullptr);

    QMenuBar *MainMenu_apps = nullptr;
    QMenu *PopupMenu_otherfunction = nullptr;
    QAction *AddUserSecurity = nullptr;
    QAction *ProgramHistoryLog = nullptr;
    QAction *ProgramParameterSetup1 = nullptr;
    QAction *ClearTempTables = nullptr;
    Tfrm_zlstcomp *listcomp = nullptr;

    void build_main_menu();
    // Hides the separators and submenus of menu that lead to no program; false when none is left.
    static bool keep_granted_entries(QMenu *menu);
    // A menu entry: the program id is kept in the entry's data, not read back from its caption.
    void ItemOnClick(QAction *item);
    // A picture: its hint "btn_" + program id.
    void btn_WHQuery_OT3Click(const QString &hint);
    // The dispatch of one program id; an empty id does nothing.
    void dispatch_program(const QString &programId);

    static QString program_id_of_caption(const QString &caption);
    bool is_new_list_program(const QString &programId);
    void run_program(const QString &programId);
    void open_new_list_program(const QString &programId);
    void check_program_right(const QString &programId);
    // Whether the user may open the program from here: programs is his program list (as the menus are
    // filtered by it); the catalogue defines the program, it opens in something this build has, and the
    // user holds at least one of its functions.
    static bool can_open_program(const QString &programId, const QString &programs);
    void open_report_program(const QString &programId);
    void open_list_program(const QString &programId);
    void open_form_program(const QString &programId);

    void AddUserSecurityClick();
    void ClearTempTablesClick();
    // Writes parm.xml (the list parameters as one text constant) to path.
    static void write_parameter_dump(const QString &path);
    static QString parameter_dump_path();
    void QuitClick();
    bool quitRequested() const { return m_quit; }

    // Where the report centre takes over; it installs itself, and without it the dispatch answers like a
    // registry without the class. List programs open in the generic list screen unless another opener
    // is installed.
    using ReportOpener = std::function<void(const QString &programId)>;
    using ListOpener = std::function<void(Tfrm_zlstcomp &listcomp)>;
    static void setReportOpener(ReportOpener opener);
    static void setListOpener(ListOpener opener);

protected:
    void FormCreate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_quit = false;
};
