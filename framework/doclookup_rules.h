#pragma once

#include <QString>

class TdbOClientConnection;
class TdbOClientDataset;

// What the drop-down lookups of the document screens ask of the database, free of windows.

// The rows of a lookup's statement (from its definition, handed in as it stands) into query, through
// connection. Raises the request's error.
void read_lookup_rows(TdbOClientConnection *connection, TdbOClientDataset *query, const QString &sql);
