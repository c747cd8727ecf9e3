#pragma once

#include <QString>

#include <optional>

// The list settings of one program kept per workstation in default.ini, one section per program id.
struct ListIniSettings
{
    std::optional<int> packetSize; // missing or not a number: not set
    QString tableSortOrder;        // "A" / "D" / empty
    QString tabString;             // comma list of tab captions, empty when not set
    QString docPrintOption;        // "N", "S", "P", "J" or empty
};

// default.ini in the report temp folder.
QString default_ini_path();
ListIniSettings read_list_ini_settings(const QString &programId);
