#pragma once

// The hourglass for the length of a routine. The framework installs a handler that sets and restores
// the application's override cursor; without one (tests, tools) the guard only keeps its count.
class CursorHandler
{
public:
    virtual ~CursorHandler() = default;
    // Shows the hourglass over whatever cursor is active.
    virtual void push_busy() = 0;
    // Goes back to the cursor that was active before the matching push_busy.
    virtual void pop_busy() = 0;
};

// Makes handler the one used (not owned); nullptr for none.
void set_cursor_handler(CursorHandler *handler);

// Holds the hourglass while it lives and restores the previous cursor when it goes, also when the
// routine leaves by an exception. Guards nest.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    // Guards alive at this moment.
    static int depth();

private:
    CursorHandler *m_handler;
};

// auto guard = busy_cursor();
[[nodiscard]] inline BusyCursor busy_cursor()
{
    return BusyCursor();
}
