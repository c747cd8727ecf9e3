/*
 * A QLabel with blue text and a pointing-hand cursor; each mouse release runs the stored callback
 * through run_guarded after the base handler.
 */
#include "framework/click_label.h"

#include "framework/error_guard.h"

#include <utility>

TClickLabel::TClickLabel(const QString &text, QWidget *parent, std::function<void()> onClick)
    : QLabel(text, parent)
    , m_onClick(std::move(onClick))
{
    setStyleSheet(QStringLiteral("color: blue;"));
    setCursor(Qt::PointingHandCursor);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    run_guarded(m_onClick);
}
