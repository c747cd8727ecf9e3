#pragma once

#include "framework/zsimple.h"

#include <QPlainTextEdit>

class QSyntaxHighlighter;

// A text editor with the line numbers in a margin on its left.
class TLineNumberEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TLineNumberEdit(QWidget *parent = nullptr);

    int lineNumberAreaWidth() const;
    void paintLineNumbers(QPaintEvent *event);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_lineNumbers = nullptr;
};

// "Program Parameter Setup": the one text of list parameters kept in the company setup
// (setup.PGMPARAMETER), which the list screens read instead of the parameter rows when it is not empty.
// It is shown with line numbers and its markup and script coloured; only the developer, logged in as
// SUPERVISOR, may change and save it.
class Tfrm_zpgmparm : public Tfrm_zsimple
{
    Q_OBJECT
public:
    explicit Tfrm_zpgmparm(QWidget *parent = nullptr);

    TLineNumberEdit *MemoParameter = nullptr;
    QSyntaxHighlighter *Highlighter = nullptr;

    // Developer mode together with a SUPERVISOR login.
    static bool editingAllowed();

    void btn_okClick() override;

protected:
    void FormCreate() override;
};
