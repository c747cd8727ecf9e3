/*
 * A parameter-text editor dialog. TLineNumberEdit is a plain text edit with a numbered left
 * margin, drawn by a LineNumberArea child that calls back into the editor, and
 * ParameterHighlighter colours the text line by line. Tfrm_zpgmparm loads the setup text on
 * FormCreate and writes it back on Save. Editing and the Save button both depend on
 * editingAllowed, which btn_okClick checks again.
 */
#include "shell/zpgmparm.h"

#include "shell/setup_text_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/version_info.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

class LineNumberArea : public QWidget
{
public:
    explicit LineNumberArea(TLineNumberEdit *editor)
        : QWidget(editor)
        , m_editor(editor)
    {}
    // Only the width counts; the height follows the geometry that resizeEvent sets.
    QSize sizeHint() const override { return {m_editor->lineNumberAreaWidth(), 0}; }

protected:
    // Painting is handed to the editor, which knows the block positions.
    void paintEvent(QPaintEvent *event) override { m_editor->paintLineNumbers(event); }

private:
    TLineNumberEdit *m_editor;
};

// The colours of the parameter text: the markup's tags and attribute names, quoted values, and the
// script around it (its quotes, "+" and ";").
class ParameterHighlighter : public QSyntaxHighlighter
{
public:
    explicit ParameterHighlighter(QTextDocument *document)
        : QSyntaxHighlighter(document)
    {
        QTextCharFormat tag;
        tag.setForeground(QColor(0, 0, 160));
        tag.setFontWeight(QFont::Bold);
        QTextCharFormat attribute;
        attribute.setForeground(QColor(128, 0, 128));
        QTextCharFormat value;
        value.setForeground(QColor(0, 128, 0));
        QTextCharFormat script;
        script.setForeground(QColor(160, 80, 0));
        // The rules are applied in this order, and a later setFormat over the same characters
        // wins. A quoted value therefore keeps the value colour even where the tag or attribute
        // pattern also matched inside it.
        m_rules = {{QRegularExpression(QStringLiteral("[+;]\\s*$")), script},
                   {QRegularExpression(QStringLiteral("^\\s*'|'\\s*[+;]?\\s*$")), script},
                   {QRegularExpression(QStringLiteral("</?[A-Za-z0-9_]+|/?>")), tag},
                   {QRegularExpression(QStringLiteral("\\b[A-Za-z0-9_]+(?==)")), attribute},
                   {QRegularExpression(QStringLiteral("\"[^\"]*\"")), value}};
    }

protected:
    // Each line is coloured on its own and no state is carried between blocks, so a quote opened
    // on one line does not colour the next.
    void highlightBlock(const QString &text) override
    {
        for (const auto &[pattern, format] : m_rules) {
            auto matches = pattern.globalMatch(text);
            while (matches.hasNext()) {
                const QRegularExpressionMatch m = matches.next();
                setFormat(int(m.capturedStart()), int(m.capturedLength()), format);
            }
        }
    }

private:
    QList<std::pair<QRegularExpression, QTextCharFormat>> m_rules;
};

} // namespace

TLineNumberEdit::TLineNumberEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    m_lineNumbers = new LineNumberArea(this);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // The margin is recomputed when the line count changes, because its width grows with the
    // number of digits in the count.
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            [this] { setViewportMargins(lineNumberAreaWidth(), 0, 0, 0); });
    // On a scroll the number strip moves by the same dy. Otherwise only the strip rows of the
    // changed rectangle are repainted.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        if (dy)
            m_lineNumbers->scroll(0, dy);
        else
            m_lineNumbers->update(0, rect.y(), m_lineNumbers->width(), rect.height());
    });
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
}

int TLineNumberEdit::lineNumberAreaWidth() const
{
    // The width covers the digits of the line count plus 8 pixels. With 120 lines and a 7-pixel
    // "9" that is 8 + 7*3 = 29. qMax keeps at least one digit for an empty document.
    const int digits = int(QString::number(qMax(1, blockCount())).size());
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void TLineNumberEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect r = contentsRect();
    // The strip sits over the left viewport margin and spans the full content height.
    m_lineNumbers->setGeometry(QRect(r.left(), r.top(), lineNumberAreaWidth(), r.height()));
}

void TLineNumberEdit::paintLineNumbers(QPaintEvent *event)
{
    QPainter painter(m_lineNumbers);
    painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    // Walks the blocks from the first visible one and stops once past the area being repainted.
    // With NoWrap each block is one screen line. Numbers are 1-based and right-aligned 4 pixels
    // from the strip's edge.
    while (block.isValid() && top <= event->rect().bottom()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        if (block.isVisible() && bottom >= event->rect().top())
            painter.drawText(0, top, m_lineNumbers->width() - 4, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        block = block.next();
        top = bottom;
    }
}

Tfrm_zpgmparm::Tfrm_zpgmparm(QWidget *parent)
    : Tfrm_zsimple(parent)
{
    setWindowTitle(QStringLiteral("Program Parameter Setup"));
    MemoParameter = new TLineNumberEdit(this);
    MemoParameter->setObjectName(QStringLiteral("MemoParameter"));
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    MemoParameter->setFont(mono);
    Highlighter = new ParameterHighlighter(MemoParameter->document());
    setClientBody(MemoParameter);
    resize(760, 560);
}

bool Tfrm_zpgmparm::editingAllowed()
{
    // Both conditions must hold, and the user code is compared trimmed and case-blind.
    return developer_mode() && rvglobal1().UserCode().trimmed().toUpper() == QLatin1String("SUPERVISOR");
}

void Tfrm_zpgmparm::FormCreate()
{
    Tfrm_zsimple::FormCreate();
    // Without the right, the dialog still opens and shows the text, but it is read-only and OK is
    // disabled.
    const bool editable = editingAllowed();
    SetEnableOKBtn(editable);
    MemoParameter->setReadOnly(!editable);
    MemoParameter->setPlainText(read_setup_text(QStringLiteral("pgmparameter")));
}

void Tfrm_zpgmparm::btn_okClick()
{
    // Ctrl+Enter reaches here also while the button is hidden
    if (!editingAllowed())
        return;
    Tfrm_zsimple::btn_okClick();
    store_setup_text(QStringLiteral("PGMPARAMETER"), MemoParameter->toPlainText());
    accept();
}

#include "moc_zpgmparm.cpp"
