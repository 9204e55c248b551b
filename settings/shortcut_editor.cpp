/*
 * Key editor that hands the dialog keys back. Tab and Shift+Tab move the focus, Esc and Enter are
 * ignored so they reach the dialog, and every other event goes to QKeySequenceEdit.
 */
#include "settings/shortcut_editor.h"

#include "settings/shortcuts.h"

#include <QKeyEvent>

ShortcutEditor::ShortcutEditor(const QKeySequence &sequence, QWidget *parent)
    : QKeySequenceEdit(sequence, parent)
{
}

bool ShortcutEditor::event(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QKeySequenceEdit::event(event);
    auto *press = static_cast<QKeyEvent *>(event);
    if (!isDialogKey(press->keyCombination()))
        return QKeySequenceEdit::event(event);
    if (press->key() == Qt::Key_Tab || press->key() == Qt::Key_Backtab) {
        // Only Tab without Shift moves forward; Backtab, or Tab with Shift held, moves back.
        focusNextPrevChild(press->key() == Qt::Key_Tab && !(press->modifiers() & Qt::ShiftModifier));
        return true;
    }
    // Ignored, the key goes on to the dialog, which cancels or saves.
    press->ignore();
    return false;
}
