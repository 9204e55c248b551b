#pragma once

#include "tests/support/price_typing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QQueue>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Answers the dialogs, question boxes and menus an operation opens, one scripted answer per window, in
// order, and records what each one showed. The answers run from a timer inside the dialog's own event
// loop, as a user's clicks would. An operation never waits on a window no one will answer: a window of
// another kind than scripted, one an answer leaves open (an OK that waits on a refused text), and one
// that opens once the newest script has no answer left are each closed at once and failed (`why`).
class DialogScript
{
public:
    struct Seen
    {
        QString kind; // "text", "number", "item", "box", "menu"
        QString title;
        QString label;  // input label, box text, or the menu's entries joined by "|"
        QString preset; // text value, number, or selected item as shown when it opened
        double minimum = 0.0;
        double maximum = 0.0;
        int decimals = 0;
        QStringList items;
        Qt::TextFormat textFormat = Qt::AutoText;
    };

    DialogScript()
    {
        alive().append(this);
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this]() { poll(); });
        m_poll.start();
    }
    ~DialogScript() { alive().removeAll(this); }
    DialogScript(const DialogScript &) = delete;
    DialogScript &operator=(const DialogScript &) = delete;

    // Accepts an input dialog with this text (a text dialog) or this item (a list dialog).
    DialogScript &text(const QString &value)
    {
        return push([value](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            if (!dialog)
                return false;
            dialog->setTextValue(value);
            dialog->accept();
            return true;
        });
    }
    // Types the value into a number dialog's box, as a user replaces it, and clicks OK. The value is
    // typed as its shortest text in fixed notation.
    DialogScript &number(double value)
    {
        return typed(QString::number(value, 'f', QLocale::FloatingPointShortest));
    }
    // The same with the text as the user types it ("." for the decimal point).
    DialogScript &typed(const QString &text)
    {
        return push([text](QWidget *w) {
            QDoubleSpinBox *box = numberBox(w);
            if (!box)
                return false;
            typeIntoBox(box, text);
            return clickOk(w);
        });
    }
    // Types `text` into a number dialog's box, notes in `waited` whether OK then waits and Enter leaves
    // the dialog open, and cancels it (Escape) when it is still open.
    DialogScript &typedAndCancelled(const QString &text)
    {
        return push([this, text](QWidget *w) {
            QDoubleSpinBox *box = numberBox(w);
            if (!box)
                return false;
            typeIntoBox(box, text);
            const bool okOff = !okEnabled(w);
            QTest::keyClick(box, Qt::Key_Return);
            waited << (okOff && w->isVisible());
            if (w->isVisible())
                QTest::keyClick(w, Qt::Key_Escape);
            return true;
        });
    }
    // Types `text` into a number dialog's box and ends the edit `way` (typeAndLeave), noting in `left`
    // what the dialog showed then.
    DialogScript &typedAndLeft(const QString &text, Leaving way)
    {
        return push([this, text, way](QWidget *w) {
            QDoubleSpinBox *box = numberBox(w);
            const LeftBox seen = typeAndLeave(w, box, text, way);
            if (seen.focused)
                left.append(seen);
            return seen.focused;
        });
    }
    // Presses `key` once in a number dialog's box, as a user steps it, then accepts the dialog with OK.
    DialogScript &stepped(Qt::Key key)
    {
        return push([key](QWidget *w) {
            QDoubleSpinBox *box = numberBox(w);
            if (!box)
                return false;
            QTest::keyClick(box, key);
            return clickOk(w);
        });
    }
    // Cancels whatever opens next: an input dialog, any other dialog or box (Escape), or a menu.
    DialogScript &cancel()
    {
        return push([](QWidget *w) {
            if (auto *dialog = qobject_cast<QInputDialog *>(w))
                dialog->reject();
            else
                QTest::keyClick(w, Qt::Key_Escape);
            return true;
        });
    }
    // Presses the box button of this standard kind.
    DialogScript &button(QMessageBox::StandardButton which)
    {
        return push([which](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->button(which))
                return false;
            box->button(which)->click();
            return true;
        });
    }
    // Chooses the menu entry of this text.
    DialogScript &menuEntry(const QString &entry)
    {
        return push([entry](QWidget *w) {
            auto *menu = qobject_cast<QMenu *>(w);
            if (!menu)
                return false;
            for (QAction *action : menu->actions()) {
                if (action->text() == entry) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return true;
                }
            }
            return false;
        });
    }
    // Runs `step` right before the next answer is given, while the window is still open.
    DialogScript &meanwhile(std::function<void()> step)
    {
        m_meanwhile.enqueue(std::move(step));
        return *this;
    }

    bool finished() const { return m_answers.isEmpty(); }
    bool failed() const { return !m_why.isEmpty(); }
    // What failed, and the window it was, once the script failed.
    QString why() const { return m_why; }
    QList<Seen> seen;
    QList<bool> waited;  // by typedAndCancelled
    QList<LeftBox> left; // by typedAndLeft

private:
    using Answer = std::function<bool(QWidget *)>;

    DialogScript &push(Answer answer)
    {
        m_answers.enqueue(std::move(answer));
        if (m_meanwhile.size() < m_answers.size())
            m_meanwhile.enqueue({});
        return *this;
    }

    // Every script alive, the newest last: windows no answer is left for are the newest one's to fail.
    static QList<DialogScript *> &alive()
    {
        static QList<DialogScript *> scripts;
        return scripts;
    }

    void poll()
    {
        QWidget *window = QApplication::activePopupWidget();
        if (!window)
            window = QApplication::activeModalWidget();
        if (!window || !window->isVisible() || window == m_last)
            return;
        if (m_answers.isEmpty()) {
            // A script made earlier in the same test is done and leaves the windows to the newest one.
            if (alive().isEmpty() || alive().last() != this)
                return;
            m_last = window;
            fail(window, QStringLiteral("opened with no answer left for it"));
            return;
        }
        m_last = window;
        seen.append(describe(window));
        const std::function<void()> step = m_meanwhile.dequeue();
        if (step)
            step();
        if (!m_answers.dequeue()(window))
            fail(window, QStringLiteral("is of another kind than the script expected"));
        else if (window->isVisible())
            fail(window, QStringLiteral("was left open by its answer"));
    }

    // Notes the first failure and closes `window`, so that the operation that opened it goes on.
    void fail(QWidget *window, const QString &what)
    {
        if (m_why.isEmpty()) {
            m_why = QStringLiteral("the window \"%1\" %2").arg(window->windowTitle(), what);
            if (auto *box = qobject_cast<QAbstractSpinBox *>(numberDialogBox(window)))
                m_why += QStringLiteral(", its box showing \"%1\" beside \"%2\"")
                             .arg(shownBoxText(box), reasonBeside(box));
        }
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->reject();
        else
            window->close();
    }

    // The box of a number dialog (askNumber's or askPrice's).
    static QDoubleSpinBox *numberBox(QWidget *window)
    {
        return qobject_cast<QDoubleSpinBox *>(numberDialogBox(window));
    }

    static Seen describe(QWidget *window)
    {
        Seen s;
        s.title = window->windowTitle();
        if (QDoubleSpinBox *box = numberBox(window)) {
            s.kind = QStringLiteral("number");
            s.label = priceDialogLabel(window);
            s.preset = QString::number(box->value(), 'f', box->decimals());
            s.minimum = box->minimum();
            s.maximum = box->maximum();
            s.decimals = box->decimals();
        } else if (auto *dialog = qobject_cast<QInputDialog *>(window)) {
            s.label = dialog->labelText();
            if (!dialog->comboBoxItems().isEmpty()) {
                s.kind = QStringLiteral("item");
                s.items = dialog->comboBoxItems();
                s.preset = dialog->textValue();
            } else {
                s.kind = QStringLiteral("text");
                s.preset = dialog->textValue();
            }
        } else if (auto *box = qobject_cast<QMessageBox *>(window)) {
            s.kind = QStringLiteral("box");
            s.label = box->text();
            s.textFormat = box->textFormat();
            for (QAbstractButton *button : box->buttons())
                s.items << button->text();
        } else if (auto *menu = qobject_cast<QMenu *>(window)) {
            s.kind = QStringLiteral("menu");
            for (QAction *action : menu->actions())
                s.items << action->text();
            s.label = s.items.join(QLatin1Char('|'));
        }
        return s;
    }

    QTimer m_poll;
    QQueue<Answer> m_answers;
    QQueue<std::function<void()>> m_meanwhile;
    QPointer<QWidget> m_last;
    QString m_why;
};
