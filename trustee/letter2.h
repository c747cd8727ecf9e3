#pragma once

#include "framework/zsimple.h"

class QPushButton;
class Tfrm_zlstcomp;

// "Letter Menu2": one button per letter program. A button runs the program named by its component name
// the way the main menu runs a program: the report centre, the generic list or the form class, once the
// user's rights for that program have been fetched. The launcher stays open whatever the program did.
class Tfrm_letter2 : public Tfrm_zsimple
{
    Q_OBJECT
public:
    explicit Tfrm_letter2(QWidget *parent = nullptr);

    QPushButton *sproxy = nullptr;
    QPushButton *MILETTER = nullptr;
    QPushButton *Letter_sp = nullptr;
    // The settings of the list programs the launcher opens.
    Tfrm_zlstcomp *listcomp = nullptr;

    // The three buttons: the sender's component name is the program id.
    void sproxyClick(QObject *sender);
    void CheckProgramRights(const QString &ProgramID);
    // Runs a program id; the status line tells that it is completed also when it was refused.
    void RunProgram(const QString &ProgramID);

protected:
    // The launcher opens on its first letter button, so that Enter or Space runs that letter rather than
    // the toolbar's Exit.
    void showEvent(QShowEvent *event) override;
};
