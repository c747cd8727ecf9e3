#pragma once

// Opens a register screen in the edit host as the generic list does for one command: the program's
// record-edit screen, the key field and the record (none for a new one).

#include "dataaccess/routines/sql_builders.h"
#include "framework/zdtl.h"

#include <memory>

template <class T>
T *open_register(std::unique_ptr<Tfrm_zdtl> &host, const QString &program, const QString &keyField,
                 Tdostatus command, const QString &key = QString())
{
    host = std::make_unique<Tfrm_zdtl>();
    host->ChildProgramID = program;
    host->Command = command;
    host->KeyFieldName = keyField;
    host->MasterFilter =
        key.isEmpty() ? QStringLiteral("1=2") : keyField + QStringLiteral("=") + quoted_str(key);
    host->EmbedChildForm();
    host->show();
    return qobject_cast<T *>(host->ChildForm());
}
