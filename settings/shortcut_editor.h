#pragma once

#include <QKeySequenceEdit>

// The key editor of the shortcuts dialog. It records the keys a command can take and leaves the
// dialog's own keys (isDialogKey) to the dialog, as every other field does: Esc cancels it, Enter saves
// it, Tab and Shift+Tab move to the next or the previous field. Left to QKeySequenceEdit, Esc became
// the command's key and left the dialog open, and Enter stored "Return", which then took Enter from
// the whole window.
class ShortcutEditor : public QKeySequenceEdit
{
    Q_OBJECT

public:
    explicit ShortcutEditor(const QKeySequence &sequence, QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
};
