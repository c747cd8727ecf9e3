#pragma once

// The committees of committee_statements.h written through a screen test's session.

#include "support/screen_fixture.h"
#include "trustee/committee_statements.h"

inline void insert_committee_rows(const ScreenSession &s)
{
    for (const QString &sql : committee_row_statements())
        s.exec(sql);
}
