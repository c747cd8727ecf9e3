#pragma once

// The committees the special-proxy tests print and list, under keys apart from the demo rows: case
// 71/2024 with a body (signer, attention, contact) and a person, 72/2024 with one body whose name holds
// characters HTML gives a meaning to, 73/2024 with two bodies of one name (members 1 and 3). The statements
// alone, for the tests without a window.

#include <QStringList>

inline QStringList committee_row_statements()
{
    return {
        "insert into CREDITORM (CREDITORID, ENGLISHNAME, ADDRESS1, ADDRESS2, ADDRESS3, PHONENO, ATTENTION1, "
        "ATTENTION2, ATTENTION3, CREDITORTYPE, STATUS) values ('TSC1', 'ALPHA FINANCE LIMITED', "
        "'1 Alpha Road', '2/F', 'Kowloon', '2111 1111', 'Legal Department', 'Mr Sign Alpha', "
        "'Ms Contact Alpha', 'FINANCE', 'O')",
        "insert into CREDITORM (CREDITORID, ENGLISHNAME, ADDRESS1, ADDRESS3, PHONENO, CREDITORTYPE, STATUS) "
        "values ('TSC2', 'BETA TAM', 'Flat B, 2 Beta Street', 'Tsuen Wan', '9222 2222', 'INDIVIDUAL', 'O')",
        "insert into CREDITORM (CREDITORID, ENGLISHNAME, ADDRESS1, PHONENO, CREDITORTYPE, STATUS) "
        "values ('TSC3', 'GAMMA BANK & CO <HK>', '3 Gamma Lane', '2333 3333', 'BANK', 'O')",
        "insert into CREDITORM (CREDITORID, ENGLISHNAME, ADDRESS1, CREDITORTYPE, STATUS) "
        "values ('TSC4', 'TWIN HOLDINGS LIMITED', '4 East Road', 'BANK', 'O')",
        "insert into CREDITORM (CREDITORID, ENGLISHNAME, ADDRESS1, CREDITORTYPE, STATUS) "
        "values ('TSC5', 'TWIN HOLDINGS LIMITED', '5 West Road', 'BANK', 'O')",
        "insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, CCMEMBER1, CCMEMBER2, APPOINTMENT, "
        "OROFFICER, ORCASENO, ORTEAM) values ('TSP1', 'HCB7101/2024', '71/2024', 'CHEUNG MEI KUEN', 'O', "
        "'TSC1', 'TSC2', '2024-06-18 10:00:00', 'Ms Officer One', 'OR/B/7101/2024', 'Team Seven')",
        "insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, CCMEMBER1, APPOINTMENT) values "
        "('TSP2', 'HCB7201/2024', '72/2024', 'LO SIU FUNG', 'O', 'TSC3', '2024-07-03 09:30:00')",
        "insert into JOBCASE (KEYNO, COURTNO, CASENO, CLIENTNAME, STATUS, CCMEMBER1, CCMEMBER3) values "
        "('TSP3', 'HCB7301/2024', '73/2024', 'YIP KA LOK', 'O', 'TSC4', 'TSC5')",
    };
}
