#pragma once

#include "framework/zlst_n.h"

class TdbOClientDataset;

// The lines of a trustee case in the newer list (CHILDFORM "JOBCASE_N"): one row per creditor, the
// amounts and percentages shown as text in the form "%8.2n" (thousands separators, two decimals, at
// least eight characters), every column right-aligned, and their totals under the grid. The quick
// search of a case list starts on the case number, and its F12 keeps its plain caption.
class TCaseLinesView : public TListLinesView
{
public:
    void Attach(Tfrm_zlst_n &list) override;
    void Fill(Tfrm_zlst_n &list, const TdbOClientDataset &lines) override;
    QString SearchColumn() const override { return QStringLiteral("caseno"); }
    bool KeepsPlainKey(int number) const override { return number == 12; }

    // The rows shown, in the line grid; null before Attach.
    TdbOClientDataset *DisplayLines() const { return m_display; }

private:
    TdbOClientDataset *m_display = nullptr; // owned by the list
};

// Installs the trustee lines views in the newer list; called once at start.
void install_trustee_list_views();
