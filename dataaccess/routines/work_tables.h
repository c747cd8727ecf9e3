#pragma once

#include <QString>

// The two local work tables made at every login in the session's temp folder: "apply.dat" (amounts
// allocated against invoices) and "accfin.dat" (financial statement lines). Each is an SQLite file
// holding one table of the same name without the extension. Both are created empty; an existing file
// is replaced, so a new session always starts from empty tables.
// Raises AppError when a file cannot be made (for example a folder that cannot be written).
void create_work_tables(const QString &folder);

// The file names inside the folder, for callers that want to open them.
inline constexpr const char *apply_table_file = "apply.dat";
inline constexpr const char *accfin_table_file = "accfin.dat";
