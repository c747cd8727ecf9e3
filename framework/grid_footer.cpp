/*
 * Draws one strip of texts lined up under a TKWDBGrid's columns. Texts are kept per upper-cased
 * field name and matched to columns at paint time through the grid's fieldAt, so a footer follows
 * its field wherever its column is moved, and nothing is drawn under a hidden column. Resizing,
 * moving and sideways scrolling only ask for a repaint, and every position is worked out again in
 * paintEvent.
 */
#include "framework/grid_footer.h"

#include "dataaccess/client/dataset_field.h"
#include "framework/kwdbgrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

TKWGridFooter::TKWGridFooter(TKWDBGrid *grid, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto repaint = [this] { update(); };
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, repaint);
    connect(grid->horizontalHeader(), &QHeaderView::sectionMoved, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void TKWGridFooter::setFooter(const QString &fieldName, const QString &text)
{
    m_texts.insert(fieldName.toUpper(), text);
    update();
}

QString TKWGridFooter::footer(const QString &fieldName) const
{
    return m_texts.value(fieldName.toUpper());
}

void TKWGridFooter::clear()
{
    m_texts.clear();
    update();
}

QSize TKWGridFooter::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 6);
}

void TKWGridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(TKWDBGrid::FixedColor));
    // m_grid is a QPointer, so a deleted grid leaves only the background.
    if (!m_grid)
        return;
    const QHeaderView *header = m_grid->horizontalHeader();
    // the grid's cells start after its row indicator and frame
    const int offset = m_grid->viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const TDataField *field = m_grid->fieldAt(column);
        const QString text = field ? m_texts.value(field->FieldName().toUpper()) : QString();
        if (text.isEmpty())
            continue;
        const int x = offset + header->sectionViewportPosition(column);
        // Two pixels of margin on each side, right-aligned like numbers in the column.
        painter.drawText(QRect(x + 2, 0, header->sectionSize(column) - 4, height()),
                         Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

#include "moc_grid_footer.cpp"
