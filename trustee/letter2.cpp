/*
 * A letter menu form with three buttons, each of which launches a program chosen from its object
 * name. A click goes through sproxyClick to RunProgram, which uses letter_program_kind to pick how
 * to run the program. A report opens a report centre, a list loads the shared list component with
 * the master and detail datasets and runs it, and a form is created by class name and run modally
 * if it is a dialog. The status bar reports the start and, through a scope guard, the end, even
 * when a step raises an error.
 */
#include "trustee/letter2.h"

#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "framework/error_guard.h"
#include "framework/form_registry.h"
#include "framework/rptsel.h"
#include "framework/zlst.h"
#include "framework/zlstcomp.h"
#include "trustee/letter2_rules.h"

#include <QGridLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QToolButton>

#include <memory>

namespace {

// Raised when no screen class is registered for the program's class name.
QString class_not_found(const QString &className)
{
    return QStringLiteral("Class %1 not found").arg(className);
}

} // namespace

Tfrm_letter2::Tfrm_letter2(QWidget *parent)
    : Tfrm_zsimple(parent)
{
    setWindowTitle(QStringLiteral("Letter Menu2"));
    // A launcher saves nothing: Ctrl+Enter must not reach a save either.
    SetEnableOKBtn(false);
    btn_ok->setEnabled(false);
    // Every List run reuses this one component, which is parented to the form and cleared before
    // each run.
    listcomp = new Tfrm_zlstcomp(this);

    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    // Each entry gives the member that receives the button, its object name (which
    // letter_program_of_button maps to a program) and its caption.
    const struct
    {
        QPushButton **button;
        const char *component;
        const char *caption;
    } buttons[] = {
        {&sproxy, "sproxy", "Special Proxy (Mail Merge)"},
        {&MILETTER, "MILETTER", "Missing Income"},
        {&Letter_sp, "Letter_sp", "Special Proxy"},
    };
    int row = 0;
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), body);
        button->setObjectName(QString::fromLatin1(b.component));
        button->setMinimumSize(220, 36);
        grid->addWidget(button, row++, 0);
        // The button itself is passed in so that its object name chooses the program.
        connect(button, &QPushButton::clicked, this, guarded(this, [this, button] { sproxyClick(button); }));
        *b.button = button;
    }
    // A stretching row below the last button keeps the buttons at the top.
    grid->setRowStretch(row, 1);
    setClientBody(body);
}

void Tfrm_letter2::showEvent(QShowEvent *event)
{
    Tfrm_zsimple::showEvent(event);
    // Focus moves to the first button only on a show the program triggers, not on one from the
    // window system.
    if (!event->spontaneous())
        sproxy->setFocus(Qt::ActiveWindowFocusReason);
}

void Tfrm_letter2::sproxyClick(QObject *sender)
{
    RunProgram(letter_program_of_button(sender->objectName()));
}

void Tfrm_letter2::CheckProgramRights(const QString &ProgramID)
{
    check_letter_program_rights(ProgramID);
}

void Tfrm_letter2::RunProgram(const QString &ProgramID)
{
    SetStatusText(PanelMsg, QStringLiteral("Program ") + ProgramID + QStringLiteral(" is executing..."));
    // Runs on every exit, normal or through an exception, so "completed" is shown even when a
    // check refuses the program.
    auto completed = qScopeGuard([this, ProgramID] {
        SetStatusText(PanelMsg, QStringLiteral("Program ") + ProgramID + QStringLiteral(" is completed."));
    });
    const QString className = FormRegistry::class_name_for_program(ProgramID);
    // The hourglass lasts while the program is prepared and goes when it shows, also when the rights or a
    // missing screen refuse it.
    switch (letter_program_kind(ProgramID)) {
    case TLetterProgramKind::Report: {
        std::unique_ptr<Tfrm_rptsel> centre;
        {
            // The busy cursor ends before exec, so the modal centre appears with the normal
            // cursor.
            BusyCursor busy;
            CheckProgramRights(ProgramID);
            // The centre opens empty on a report it cannot build: a report not built yet is refused here.
            if (!FormRegistry::contains(className))
                raise_error(class_not_found(className));
            // The unique_ptr deletes the centre when this case ends, even when LoadReport throws.
            centre.reset(make_form<Tfrm_rptsel>());
            centre->LoadReport(ProgramID, {}, QString());
        }
        centre->exec();
        break;
    }
    case TLetterProgramKind::List: {
        {
            BusyCursor busy;
            CheckProgramRights(ProgramID);
            listcomp->Clear();
            listcomp->Pgm.LstFormPgmID = ProgramID;
            listcomp->MasterData.DataSet = zdm_master->cds_MasterList;
            listcomp->DetailData.DataSet = zdm_master->cds_DetailList;
        }
        // This runs after the busy cursor has ended.
        run_generic_list(*listcomp);
        break;
    }
    case TLetterProgramKind::Form: {
        // For forms, the rights check happens before the busy cursor starts.
        CheckProgramRights(ProgramID);
        std::unique_ptr<QWidget> form;
        {
            BusyCursor busy;
            // Created without a parent, so the unique_ptr owns the form and deletes it when the
            // case ends.
            form.reset(FormRegistry::create(className, nullptr));
        }
        if (!form)
            raise_error(class_not_found(className));
        if (auto *dialog = qobject_cast<QDialog *>(form.get()))
            dialog->exec();
        break;
    }
    }
}

#include "moc_letter2.cpp"
