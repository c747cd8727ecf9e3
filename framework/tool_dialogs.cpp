/*
 * A desk calculator and a calendar dialog. Each calculator button calls press, which clears,
 * appends a digit to the display, or on an operator folds the display into the accumulator through
 * applyPending using the operator chosen before, then stores the new one. The display text is both
 * the number being typed and the last result; m_startNew tells whether the next digit starts a
 * fresh number. The calendar is a QCalendarWidget with a Close button.
 */
#include "framework/tool_dialogs.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

TCalculatorDialog::TCalculatorDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Calculator"));
    auto *layout = new QVBoxLayout(this);
    m_display = new QLineEdit(QStringLiteral("0"), this);
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignRight);
    layout->addWidget(m_display);

    auto *grid = new QGridLayout;
    // Five rows of four captions; null entries leave cells empty, so "C" sits alone in the last
    // row.
    const char *keys[5][4] = {{"7", "8", "9", "/"},
                              {"4", "5", "6", "*"},
                              {"1", "2", "3", "-"},
                              {"0", ".", "=", "+"},
                              {"C", nullptr, nullptr, nullptr}};
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (!keys[r][c])
                continue;
            const QString key = QString::fromLatin1(keys[r][c]);
            auto *button = new QPushButton(key, this);
            // Without this, a focused push button in a dialog becomes the default and Enter would
            // click it.
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [this, key] { press(key); });
            grid->addWidget(button, r, c);
        }
    }
    layout->addLayout(grid);
}

QString TCalculatorDialog::display() const
{
    return m_display->text();
}

// Example, 2 + 3 =: pressing + with nothing pending copies 2 into the accumulator (last branch); =
// then adds 3, giving 5. Division by zero makes NaN, shown as "Error".
void TCalculatorDialog::applyPending()
{
    const double value = m_display->text().toDouble();
    if (m_pendingOp == QLatin1String("+"))
        m_accumulator += value;
    else if (m_pendingOp == QLatin1String("-"))
        m_accumulator -= value;
    else if (m_pendingOp == QLatin1String("*"))
        m_accumulator *= value;
    else if (m_pendingOp == QLatin1String("/"))
        m_accumulator = value == 0 ? NAN : m_accumulator / value;
    else
        m_accumulator = value;
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows "0.3".
    m_display->setText(std::isnan(m_accumulator) ? QStringLiteral("Error")
                                                 : QString::number(m_accumulator, 'g', 15));
}

void TCalculatorDialog::press(const QString &key)
{
    if (key == QLatin1String("C")) {
        m_accumulator = 0;
        m_pendingOp.clear();
        m_display->setText(QStringLiteral("0"));
        m_startNew = true;
    } else if (key.size() == 1 && (key.at(0).isDigit() || key == QLatin1String("."))) {
        // After an operator, "=" or "C", the first digit replaces the display instead of being
        // appended.
        QString text = m_startNew ? QString() : m_display->text();
        if (key == QLatin1String(".") && text.contains(QLatin1Char('.')))
            return;
        text += key;
        // ".5" becomes "0.5".
        if (text.startsWith(QLatin1Char('.')))
            text.prepend(QLatin1Char('0'));
        m_display->setText(text);
        m_startNew = false;
    } else {
        // Two operators in a row only replace the pending one: "2 + *" computes nothing at the
        // "*". After "=", nothing is pending, so the shown result is copied into the accumulator
        // and the next operator continues from it.
        if (!m_startNew || m_pendingOp.isEmpty())
            applyPending();
        m_pendingOp = key == QLatin1String("=") ? QString() : key;
        m_startNew = true;
    }
}

TCalendarDialog::TCalendarDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Calendar"));
    auto *layout = new QVBoxLayout(this);
    m_calendar = new QCalendarWidget(this);
    // Fixed US English, so day and month names do not follow the system locale.
    m_calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    m_calendar->setGridVisible(true);
    layout->addWidget(m_calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

#include "moc_tool_dialogs.cpp"
