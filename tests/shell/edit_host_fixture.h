#pragma once

// The administration screens' tests: a record-edit screen opened in the edit host as its list opens it,
// and the refusals a test's actions showed.

#include "support/screen_fixture.h"

#include "framework/zdtl.h"
#include "framework/zdtlmas.h"

#include <memory>

// The edit host running program's form for command on the rows of filter, shown and active.
inline std::unique_ptr<Tfrm_zdtl> open_edit_host(const QString &program, Tdostatus command,
                                                 const QString &filter, const QString &keyField = QString())
{
    auto host = std::make_unique<Tfrm_zdtl>();
    host->ChildProgramID = program;
    host->Command = command;
    host->KeyFieldName = keyField;
    host->MasterFilter = filter;
    host->EmbedChildForm();
    host->show();
    host->activateWindow();
    if (!QTest::qWaitForWindowActive(host.get()))
        qWarning("edit host not active");
    return host;
}

// The texts of the error and warning boxes shown, in order.
inline QStringList errors_shown(const MessageBoxAnswerer &boxes)
{
    QStringList texts;
    for (const MessageBoxAnswerer::Shown &box : boxes.shown())
        if (box.kind == mkError || box.kind == mkWarning)
            texts << box.text;
    return texts;
}
