#pragma once

#include <QString>

class QLineEdit;

// Picks a value for an edit with a search button through the generic list in lookup mode: the list of
// program ListProgramID over the lookup datasets of the framework data module, limited by Filter (an
// empty filter opens the list empty until the user searches), searched at once for the edit's text.
// On OK the edit gets the focus and, unless it is read-only, the chosen LookupField value.
void lookup_picker(const QString &Caption, const QString &ListProgramID, const QString &LookupField,
                   const QString &Filter, QLineEdit *Edit);
