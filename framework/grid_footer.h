#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class TKWDBGrid;

// A footer line under a grid: a text (a sum, a count) under the column of a field, following the
// column as it is resized or the grid is scrolled sideways.
class TKWGridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit TKWGridFooter(TKWDBGrid *grid, QWidget *parent = nullptr);

    // The text under the column of fieldName (matched without regard to case).
    void setFooter(const QString &fieldName, const QString &text);
    QString footer(const QString &fieldName) const;
    // Every footer emptied.
    void clear();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<TKWDBGrid> m_grid;
    QHash<QString, QString> m_texts; // field (upper case) -> text
};
