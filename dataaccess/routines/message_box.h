#pragma once

#include <QList>
#include <QString>

// Kinds of show_message_kind; callers pass the number (0 to 4).
enum MessageKind {
    mkInformation = 0,
    mkError = 1,
    mkConfirmation = 2, // Yes and No
    mkWarning = 3,
    mkCustom = 4, // no icon
    // Questions the program itself asks, beyond the five kinds callers pass by number:
    mkYesCancel = 5,         // Yes and Cancel, Yes the default button
    mkYesCancelKeepWork = 6, // Yes and Cancel, Cancel the default: Yes would throw away the user's work
};

// Modal results of a message box, with the values callers have always compared against.
constexpr int mrNone = 0;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrCancel = 2;

// Shows the message boxes of the whole program. The framework installs the one with real windows; without
// it the headless handler answers, and tests install a MessageBoxAnswerer.
class MessageBoxHandler
{
public:
    virtual ~MessageBoxHandler() = default;
    // A modal box with text: kind 2 has the buttons Yes and No, kinds 5 and 6 Yes and Cancel, the others
    // the one button Yes. Returns mrYes, mrNo or mrCancel.
    virtual int show(const QString &text, MessageKind kind) = 0;
};

// Makes handler the one used (not owned); nullptr goes back to the headless handler.
void set_message_box_handler(MessageBoxHandler *handler);
MessageBoxHandler *message_box_handler();

// The message box by kind: 0 information, 1 error, 2 yes/no confirmation, 3 warning, 4 custom.
// Returns the button's modal result; any other kind shows nothing and returns mrNone.
int show_message_kind(const QString &text, int kind);

// A question with the buttons Yes and Cancel; returns mrYes or mrCancel. With keep_work_default the
// default button (Enter) is Cancel, for questions whose Yes discards what the user typed.
int ask_yes_cancel(const QString &text, bool keep_work_default);

// Whether a box of this kind asks a question (answered Yes or otherwise) rather than tells something.
inline bool is_question_kind(MessageKind kind)
{
    return kind == mkConfirmation || kind == mkYesCancel || kind == mkYesCancelKeepWork;
}

// Without windows: writes the message to stderr and answers at once. A confirmation is answered with
// confirmation_answer (No unless set; Cancel for a Yes/Cancel question), so that nothing destructive goes
// ahead unattended.
class HeadlessMessageBoxHandler : public MessageBoxHandler
{
public:
    int show(const QString &text, MessageKind kind) override;
    void set_confirmation_answer(int answer) { m_confirmation_answer = answer; }
    int confirmation_answer() const { return m_confirmation_answer; }

private:
    int m_confirmation_answer = mrNo;
};
// The handler in use when no other is installed.
HeadlessMessageBoxHandler &headless_message_box_handler();

// For tests: installs itself for its lifetime (the previous handler comes back afterwards), records every
// box shown and answers confirmations from a queue of answers, then with default_answer.
class MessageBoxAnswerer : public MessageBoxHandler
{
public:
    struct Shown
    {
        QString text;
        MessageKind kind;
    };

    explicit MessageBoxAnswerer(int default_answer = mrYes);
    ~MessageBoxAnswerer() override;
    MessageBoxAnswerer(const MessageBoxAnswerer &) = delete;
    MessageBoxAnswerer &operator=(const MessageBoxAnswerer &) = delete;

    int show(const QString &text, MessageKind kind) override;

    // Answers for the next questions (kinds 2, 5 and 6), in order.
    void queue_answers(const QList<int> &answers) { m_answers += answers; }
    const QList<Shown> &shown() const { return m_shown; }
    // The text of the last box shown, empty when none was.
    QString last_text() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    void clear() { m_shown.clear(); }

private:
    MessageBoxHandler *m_previous;
    int m_default_answer;
    QList<int> m_answers;
    QList<Shown> m_shown;
};
