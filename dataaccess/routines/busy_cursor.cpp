#include "dataaccess/routines/busy_cursor.h"

namespace {
CursorHandler *g_handler = nullptr;
int g_depth = 0;
} // namespace

void set_cursor_handler(CursorHandler *handler)
{
    g_handler = handler;
}

BusyCursor::BusyCursor()
    : m_handler(g_handler)
{
    // The handler that showed the hourglass also takes it away, even if another is installed meanwhile.
    if (m_handler)
        m_handler->push_busy();
    ++g_depth;
}

BusyCursor::~BusyCursor()
{
    --g_depth;
    if (m_handler)
        m_handler->pop_busy();
}

int BusyCursor::depth()
{
    return g_depth;
}
