/*
 * The main window's menu bar and its program dispatch. The constructor builds the bar and the
 * "other functions" popup. FormCreate enables the popup items by user code and level, fills the
 * bar from the menu definition filtered by the user's program list, appends the fixed menu and
 * loads the setup parameters. Every menu entry and picture passes its program id to
 * dispatch_program, which chooses between a new list, a report, a list and a form from the
 * catalogue, and each path runs the rights check before opening. Report and list opening can be
 * replaced process-wide through the static setters. Esc and Quit ask before closing, and a
 * status-bar double click writes the parameter dump.
 */
#include "shell/zmainmenu.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/app_paths.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/dm/db_checks.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/field_values.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/request_error.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/dm/zdm_master.h"
#include "framework/rptsel.h"
#include "framework/error_guard.h"
#include "framework/form_registry.h"
#include "framework/ui_language.h"
#include "framework/zlst.h"
#include "framework/zlst_n.h"
#include "framework/zlstcomp.h"
#include "shell/zmainmenu_rules.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// These are shared by every main menu instance and are empty until a setter installs one; while
// empty, open_report_centre and run_generic_list are used.
Tfrm_zmainmenu::ReportOpener g_reportOpener;
Tfrm_zmainmenu::ListOpener g_listOpener;

// The AppError text used when FormRegistry cannot create a class; for example "Tfrm_x" gives
// "Class Tfrm_x not found".
QString class_not_found(const QString &className)
{
    return QStringLiteral("Class %1 not found").arg(className);
}

// Raised when the catalogue has no row for the program id, in the UI language.
QString no_program_definition()
{
    return text_by_language(QStringLiteral("程序未定义,请与管理员联系!"),
                            QStringLiteral("No Program definition, Call Administrator!"));
}

} // namespace

// This replaces the opener for all later dispatches; an empty function brings back
// open_report_centre.
void Tfrm_zmainmenu::setReportOpener(ReportOpener opener)
{
    g_reportOpener = std::move(opener);
}

void Tfrm_zmainmenu::setListOpener(ListOpener opener)
{
    g_listOpener = std::move(opener);
}

// The bar is inserted as the top widget here but stays empty until FormCreate fills it; the popup
// actions are enabled or disabled only in FormCreate.
Tfrm_zmainmenu::Tfrm_zmainmenu(QWidget *parent)
    : Tfrm_zform(parent)
{
    setFormID(QStringLiteral("ZMAINMENU"));
    MainMenu_apps = new QMenuBar(this);
    MainMenu_apps->setObjectName(QStringLiteral("MainMenu_apps"));
    insertTopWidget(MainMenu_apps);
    // A single list component is reused by every list program; open_list_program clears it before
    // each use.
    listcomp = new Tfrm_zlstcomp(this);

    PopupMenu_otherfunction = new QMenu(this);
    AddUserSecurity = PopupMenu_otherfunction->addAction(QStringLiteral("给用户授权"));
    ProgramHistoryLog = PopupMenu_otherfunction->addAction(
        caption_by_language(QStringLiteral("System History Log"), QStringLiteral("系统历史日志")));
    ProgramParameterSetup1 = PopupMenu_otherfunction->addAction(
        caption_by_language(QStringLiteral("Program Parameter Setup"), QStringLiteral("模块参数文本")));
    ClearTempTables = PopupMenu_otherfunction->addAction(
        caption_by_language(QStringLiteral("Clear Temp Tables"), QStringLiteral("清除临时表")));
    connect(AddUserSecurity, &QAction::triggered, this, guarded(this, [this] { AddUserSecurityClick(); }));
    connect(ProgramHistoryLog, &QAction::triggered, this,
            guarded(this, [this] { open_form_program(QStringLiteral("zhistlog")); }));
    connect(ProgramParameterSetup1, &QAction::triggered, this,
            guarded(this, [this] { open_form_program(QStringLiteral("zpgmparm")); }));
    connect(ClearTempTables, &QAction::triggered, this, guarded(this, [this] { ClearTempTablesClick(); }));
}

// The rights item follows may_grant_rights (level 99 or above). The other three popup items need
// the user code SUPERVISOR in any case, so "supervisor" also passes. The fixed menu is added after
// build_main_menu, so it always comes last on the bar.
void Tfrm_zmainmenu::FormCreate()
{
    Tfrm_zform::FormCreate();
    const QString user = rvglobal1().UserCode().toUpper();
    const bool supervisor = user == QLatin1String("SUPERVISOR");
    AddUserSecurity->setEnabled(may_grant_rights(rvglobal1().UserLevel()));
    ClearTempTables->setEnabled(supervisor);
    ProgramHistoryLog->setEnabled(supervisor);
    ProgramParameterSetup1->setEnabled(supervisor);

    build_main_menu();

    const bool c = captions_in_chinese();
    QMenu *about = MainMenu_apps->addMenu(c ? QStringLiteral("(&Z)关于") : QStringLiteral("(&Z)Abort"));
    QAction *aboutItem =
        about->addAction(c ? QStringLiteral("(&Y)关于 - QXABORT") : QStringLiteral("(&Y)Abort - QXABORT"));
    aboutItem->setData(QStringLiteral("QXABORT"));
    connect(aboutItem, &QAction::triggered, this,
            guarded(this, [this, aboutItem] { ItemOnClick(aboutItem); }));
    QAction *calc = about->addAction(c ? QStringLiteral("(&J) 计算器") : QStringLiteral("(&J) Calc"));
    connect(calc, &QAction::triggered, this, guarded(this, [this] { Calculator1Click(); }));
    QAction *quit = about->addAction(c ? QStringLiteral("(&Q) 退出") : QStringLiteral("(&Q) Quit"));
    connect(quit, &QAction::triggered, this, guarded(this, [this] { QuitClick(); }));

    // The setup query runs on dm_master1 while the menu queries use zdm_master, so the parameters
    // are loaded only when both modules exist.
    if (dm_master1 && zdm_master) {
        run_guarded([] { load_setup_program_parameters(); });
    }
    // Without this filter, eventFilter would never see the status bar's double click that writes
    // the dump.
    StatusBar->installEventFilter(this);
}

// Entries arrive in menu id order, and a child is attached only if its parent was met earlier.
// Only top menus and their direct submenus are registered as parents. For example, top "A" gets
// submenu "A1" (registered); "A11" under A1 is still created but not registered, so programs whose
// parent is A11 are dropped.
void Tfrm_zmainmenu::build_main_menu()
{
    const QList<MenuEntry> entries =
        menu_entries_for_user(menu_definition(dm_master1 ? dm_master1->LanguageID : QStringLiteral("C")),
                              rvglobal1().UserCode(), user_display_programs(rvglobal1().UserCode()));
    QHash<QString, QMenu *> topLevel;
    QHash<QString, QMenu *> secondLevel;
    for (const MenuEntry &entry : entries) {
        const QString &menuId = entry.menuId;
        const QString &title = entry.title;
        const QString &programId = entry.programId;
        const QString &parent = entry.parentId;
        const QString &description = entry.description;
        if (parent.isEmpty()) {
            QMenu *menu = MainMenu_apps->addMenu(title);
            menu->menuAction()->setToolTip(menuId);
            // For a repeated top-level id, the later menu is still added to the bar, but children
            // go to the first one registered.
            if (!topLevel.contains(menuId))
                topLevel.insert(menuId, menu);
            continue;
        }
        QMenu *under = topLevel.value(parent, nullptr);
        if (!under)
            under = secondLevel.value(parent, nullptr);
        if (!under)
            continue; // the parent is not (yet) on the menu
        if (programId.isEmpty()) {
            QMenu *sub = under->addMenu(title);
            sub->menuAction()->setToolTip(menuId);
            if (topLevel.contains(parent) && !secondLevel.contains(menuId))
                secondLevel.insert(menuId, sub);
        } else if (programId == QLatin1String("-")) {
            under->addSeparator()->setToolTip(menuId);
        } else {
            // The caption reads "description - id", e.g. "Orders - PO01". The id is also stored in
            // the action's data, so ItemOnClick never parses the caption.
            QAction *item = under->addAction(description + QStringLiteral(" - ") + programId);
            item->setToolTip(menuId);
            item->setData(programId);
            connect(item, &QAction::triggered, this, guarded(this, [this, item] { ItemOnClick(item); }));
        }
    }
    // A menu in which the user may open no program would open empty: it is not shown, nor a submenu
    // that is empty for the same reason, nor the separators left at its ends or side by side.
    for (QMenu *menu : std::as_const(topLevel))
        if (!keep_granted_entries(menu))
            menu->menuAction()->setVisible(false);
}

// Recursion first hides submenus that keep nothing. The result is true once any non-separator item
// or kept submenu is met; a menu of separators alone gives false. Example: [sep, A, sep, sep, B,
// sep] leaves A | B. The first sep has nothing before it, the fourth follows a shown sep, and the
// last is hidden after the loop.
bool Tfrm_zmainmenu::keep_granted_entries(QMenu *menu)
{
    bool any = false;
    QAction *lastShown = nullptr;
    for (QAction *action : menu->actions()) {
        if (QMenu *sub = action->menu()) {
            const bool kept = keep_granted_entries(sub);
            action->setVisible(kept);
            any = any || kept;
        } else if (!action->isSeparator()) {
            any = true;
        }
        if (!action->isVisible())
            continue;
        // a separator first, or right after another, separates nothing
        if (action->isSeparator() && (!lastShown || lastShown->isSeparator()))
            action->setVisible(false);
        else
            lastShown = action;
    }
    if (lastShown && lastShown->isSeparator())
        lastShown->setVisible(false);
    return any;
}

// Takes the text after the first "- " and drops every '&': "&Orders - PO01" gives "PO01", and
// "&Calc" (no "- ") gives "Calc".
QString Tfrm_zmainmenu::program_id_of_caption(const QString &caption)
{
    const int at = int(caption.indexOf(QStringLiteral("- ")));
    QString id = at < 0 ? caption : caption.mid(at + 2);
    return id.remove(QLatin1Char('&'));
}

// The stored id is trimmed, so trailing blanks in the database do not matter; an action without
// data dispatches an empty id, which does nothing.
void Tfrm_zmainmenu::ItemOnClick(QAction *item)
{
    dispatch_program(item->data().toString().trimmed());
}

// The hint is uppercased and trimmed before the prefix check: " btn_letter2 " becomes
// "BTN_LETTER2" and dispatches "LETTER2". Any other hint throws.
void Tfrm_zmainmenu::btn_WHQuery_OT3Click(const QString &hint)
{
    const QString text = hint.toUpper().trimmed();
    if (!text.startsWith(QLatin1String("BTN_")))
        throw AppError(QStringLiteral("按钮的Hint必须是 BTN_+单元名称") + QStringLiteral("\n\r")
                       + QStringLiteral("如BTN_LETTER2 单元名:LETTER2,窗体名:frm_letter2 !"));
    dispatch_program(text.mid(4));
}

// The new-list test comes first, so report group PGM2 wins over isreport and key1id.
void Tfrm_zmainmenu::dispatch_program(const QString &programId)
{
    if (programId.isEmpty())
        return;
    if (is_new_list_program(programId))
        open_new_list_program(programId);
    else
        run_program(programId);
}

bool Tfrm_zmainmenu::is_new_list_program(const QString &programId)
{
    return program_is_new_list(programId);
}

namespace {

// Panel 0 says which program runs, and that it is completed whatever happened.
struct ProgramStatus
{
    // Shows the running text as soon as a dispatch path declares the object; the destructor
    // overwrites it on every exit, including a throw.
    ProgramStatus(Tfrm_zform *form, const QString &id)
        : form(form)
        , id(id)
    {
        form->SetStatusText(0, text_by_language(QStringLiteral("程序 %1 正在运行..."),
                                                QStringLiteral("Program %1 is executing..."))
                                   .arg(id));
    }
    ~ProgramStatus()
    {
        form->SetStatusText(
            0, text_by_language(QStringLiteral("程序 %1 已结束."), QStringLiteral("Program %1 is completed."))
                   .arg(id));
    }
    Tfrm_zform *form;
    QString id;
};

} // namespace

// Order of choice: isreport "Y" in any case opens a report, even when key1id is set. Otherwise a
// key1id (rv_parameter has rows for the program) opens a list. Otherwise the program opens as its
// own form.
void Tfrm_zmainmenu::run_program(const QString &programId)
{
    ProgramStatus status(this, programId);
    const std::optional<ProgramDefinition> definition = program_definition(programId);
    if (!definition)
        throw AppError(no_program_definition());
    if (definition->isReport.toUpper() == QLatin1String("Y"))
        open_report_program(programId);
    else if (!definition->key1id.isEmpty())
        open_list_program(programId);
    else
        open_form_program(programId);
}

// The definition only has to exist; its fields are not used here. Rights are checked before the
// form is made, and unique_ptr deletes the form once the modal exec returns.
void Tfrm_zmainmenu::open_new_list_program(const QString &programId)
{
    ProgramStatus status(this, programId);
    if (!program_definition(programId))
        throw AppError(no_program_definition());
    check_program_right(programId);
    std::unique_ptr<Tfrm_zlst_n> list(make_form<Tfrm_zlst_n>());
    list->ProgramID = programId;
    list->LoadNewListParameters();
    list->UpdateNewListButtons();
    list->exec();
}

// An empty user code skips the check and leaves the session's function keys and list as they were.
// Otherwise at least one 'Y' is needed: "NNYN" passes and "NNNN" throws. The rights are stored in
// the session settings before any program opens.
void Tfrm_zmainmenu::check_program_right(const QString &programId)
{
    if (rvglobal1().UserCode().isEmpty())
        return;
    QString rights, functions;
    user_function_rights(programId, rvglobal1().UserCode(), rvglobal1().UserLevel(), rights, functions);
    if (!rights.contains(QLatin1Char('Y'))) {
        throw AppError(text_by_language(QStringLiteral("您没有权限使用该模块,请与管理员联系 !"),
                                        QStringLiteral("User has no Security!")));
    }
    rvglobal1().setPgmFunkey(rights);
    rvglobal1().setPgmFunList(functions);
}

// Follows the dispatch's choices without opening anything. The cheap list check runs before any
// query. A registered class is required only for programs that would open as their own form, since
// new lists, reports and list programs need none. An empty user passes without rights, as in
// check_program_right.
bool Tfrm_zmainmenu::can_open_program(const QString &programId, const QString &programs)
{
    const QString user = rvglobal1().UserCode();
    if (!program_listed_for_user(programId, user, programs))
        return false;
    const std::optional<ProgramDefinition> definition = program_definition(programId);
    if (!definition)
        return false;
    const bool ownForm = !program_is_new_list(programId)
                         && definition->isReport.toUpper() != QLatin1String("Y")
                         && definition->key1id.isEmpty();
    if (ownForm && !FormRegistry::contains(FormRegistry::class_name_for_program(programId)))
        return false;
    if (user.isEmpty())
        return true;
    QString rights, functions;
    user_function_rights(programId, user, rvglobal1().UserLevel(), rights, functions);
    return rights.contains(QLatin1Char('Y'));
}

// The rights check runs before either opener, so an installed opener receives only permitted
// programs.
void Tfrm_zmainmenu::open_report_program(const QString &programId)
{
    check_program_right(programId);
    if (g_reportOpener)
        g_reportOpener(programId);
    else
        open_report_centre(programId);
}

// Clearing first keeps no settings from the previous list program; the master and detail datasets
// always come from zdm_master.
void Tfrm_zmainmenu::open_list_program(const QString &programId)
{
    check_program_right(programId);
    listcomp->Clear();
    listcomp->Pgm.LstFormPgmID = programId;
    listcomp->MasterData.DataSet = zdm_master->cds_MasterList;
    listcomp->DetailData.DataSet = zdm_master->cds_DetailList;
    if (g_listOpener)
        g_listOpener(*listcomp);
    else
        run_generic_list(*listcomp);
}

// The busy cursor covers only the creation and is restored before the modal exec. The unique_ptr
// deletes the form when this returns or when exec ends.
void Tfrm_zmainmenu::open_form_program(const QString &programId)
{
    check_program_right(programId);
    const QString className = FormRegistry::class_name_for_program(programId);
    QWidget *form = nullptr;
    {
        BusyCursor busy;
        form = FormRegistry::create(className, nullptr);
    }
    if (!form)
        throw AppError(class_not_found(className));
    std::unique_ptr<QWidget> owner(form);
    if (auto *dialog = qobject_cast<QDialog *>(form))
        dialog->exec();
    // A program may have changed what the caption shows (the setup wizard the company's alias): the main
    // window shows it at once, not from the next login on.
    setWindowTitle(OriginalCaption());
    DecorateCaption();
}

// The level is checked again at click time, not only by the item's enabled state; the screen is
// created by class name through FormRegistry.
void Tfrm_zmainmenu::AddUserSecurityClick()
{
    if (!may_grant_rights(rvglobal1().UserLevel())) {
        show_message_kind(QStringLiteral("您没有权限使用该功能,请与管理员联系!"), mkError);
        return;
    }
    const QString className = QStringLiteral("Tfrm_zaddsecu");
    std::unique_ptr<QWidget> form(FormRegistry::create(className, nullptr));
    if (!form)
        throw AppError(class_not_found(className));
    if (auto *dialog = qobject_cast<QDialog *>(form.get()))
        dialog->exec();
}

// If the housekeeping procedure is missing, this returns without any message. A RequestError is
// shown in an error box; any other exception ends the action without the completion message.
void Tfrm_zmainmenu::ClearTempTablesClick()
{
    BusyCursor busy;
    if (!procedure_exists(QStringLiteral("SP_HOUSEKEEPING")))
        return;
    if (show_message_kind(
            text_by_language(QStringLiteral("现在清除临时表吗?"), QStringLiteral("Clear Temp Tables Now?")),
            mkConfirmation)
        != mrYes)
        return;
    try {
        clear_temp_tables();
    } catch (const RequestError &e) {
        show_error_box(e);
        return;
    } catch (...) {
        return;
    }
    show_message_kind(text_by_language(QStringLiteral("清除临时表已完成"),
                                       QStringLiteral("Clear Temp Tables is completed")),
                      mkInformation);
}

// The dump always goes to parm.xml in the application folder and replaces the previous one.
QString Tfrm_zmainmenu::parameter_dump_path()
{
    return QDir(application_folder()).filePath(QStringLiteral("parm.xml"));
}

// Truncate keeps a shorter dump from leaving the old file's tail. The lines are joined with CRLF
// plus one closing CRLF and written as UTF-8; an open failure throws AppError.
void Tfrm_zmainmenu::write_parameter_dump(const QString &path)
{
    const QStringList lines = parameter_dump_lines();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(QStringLiteral("Cannot write %1").arg(path));
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

// The base filter runs first and its answer is returned, so the double click still reaches the
// status bar. The dump is written on every double click, with errors handled by run_guarded.
bool Tfrm_zmainmenu::eventFilter(QObject *watched, QEvent *event)
{
    const bool handled = Tfrm_zform::eventFilter(watched, event);
    if (watched == StatusBar && event->type() == QEvent::MouseButtonDblClick)
        run_guarded([] { write_parameter_dump(parameter_dump_path()); });
    return handled;
}

// Esc goes to QuitClick instead of the base handler; other keys go to the base handler unchanged.
void Tfrm_zmainmenu::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        run_guarded([this] { QuitClick(); });
        return;
    }
    Tfrm_zform::keyPressEvent(event);
}

// Only a Yes answer closes. m_quit is set before close(), so quitRequested() is already true when
// the caller checks it after the window closes.
void Tfrm_zmainmenu::QuitClick()
{
    if (ask_yes_cancel(text_by_language(QStringLiteral("现在退出吗?"), QStringLiteral("Quit Now?")), false)
        != mrYes)
        return;
    m_quit = true;
    close();
}

#include "moc_zmainmenu.cpp"
