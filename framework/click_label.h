#pragma once

#include <QLabel>
#include <QString>

#include <functional>

// A blue label with a hand cursor; a click reloads its lookup.
class TClickLabel : public QLabel
{
public:
    TClickLabel(const QString &text, QWidget *parent, std::function<void()> onClick);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onClick;
};
