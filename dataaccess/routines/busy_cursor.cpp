#include "dataaccess/routines/busy_cursor.h"

#include <atomic>

namespace {
// Client threads hold guards too (a request sent off the GUI thread): the count and the handler are
// shared by every thread.
std::atomic<CursorHandler *> g_handler{nullptr};
std::atomic<int> g_depth{0};
} // namespace

void set_cursor_handler(CursorHandler *handler)
{
    g_handler.store(handler);
}

BusyCursor::BusyCursor()
    : m_handler(g_handler.load())
{
    // The handler that showed the hourglass also takes it away, even if another is installed meanwhile.
    if (m_handler)
        m_handler->push_busy();
    g_depth.fetch_add(1);
}

BusyCursor::~BusyCursor()
{
    g_depth.fetch_sub(1);
    if (m_handler)
        m_handler->pop_busy();
}

int BusyCursor::depth()
{
    return g_depth.load();
}
