#pragma once

#include <QString>

// Where the program finds its files: everything lives beside the executable.
QString application_folder();
// The Firebird database of the standalone edition: "data/msvcr70.dll" beside the executable.
QString database_file_path();
