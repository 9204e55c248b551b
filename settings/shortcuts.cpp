/*
 * Holds the fixed table of commands and their default keys, and the rules for the keys a user
 * sets. isDialogKey and holdsDialogKey keep Esc, Enter and Tab away from commands. shortcutKeyText
 * resolves a command's key from the overrides or falls back to the table. The JSON pair stores the
 * overrides and reads back only the ids the table knows.
 */
#include "settings/shortcuts.h"

QList<ShortcutDefinition> defaultShortcutDefinitions()
{
    // Ids and key texts are ASCII, while the labels are read as UTF-8 for the Portuguese accents.
    auto row = [](const char *id, const char *en, const char *pt, const char *key) {
        return ShortcutDefinition{QString::fromLatin1(id), QString::fromUtf8(en), QString::fromUtf8(pt),
                                  QString::fromLatin1(key)};
    };
    return {
        row("chart_select", "Chart: Select tool", "Gráfico: ferramenta selecionar", "Alt+1"),
        row("chart_reset", "Chart: Reset zoom", "Gráfico: resetar zoom", "Alt+0"),
        row("chart_hline", "Chart: Horizontal line", "Gráfico: linha horizontal", "Alt+2"),
        row("chart_vline", "Chart: Vertical line", "Gráfico: linha vertical", "Alt+3"),
        row("chart_trend", "Chart: Trend line", "Gráfico: linha de tendência", "Alt+4"),
        row("layout_balanced", "Layout: Balanced", "Layout: balanceado", "Ctrl+Alt+1"),
        row("layout_dense", "Layout: Dense Terminal", "Layout: terminal denso", "Ctrl+Alt+2"),
        row("layout_chart", "Layout: Chart Focus", "Layout: foco no gráfico", "Ctrl+Alt+3"),
        row("layout_order_flow", "Layout: Order Flow Focus", "Layout: foco em fluxo", "Ctrl+Alt+4"),
        row("layout_next_monitor", "Layout: Move to next monitor", "Layout: mover para próximo monitor",
            "Ctrl+Alt+M"),
        row("book_raw", "Book: Raw levels", "Livro: níveis brutos", "Ctrl+1"),
        row("book_tight", "Book: Tight aggregation", "Livro: agregação estreita", "Ctrl+2"),
        row("book_normal", "Book: Normal aggregation", "Livro: agregação normal", "Ctrl+3"),
        row("book_wide", "Book: Wide aggregation", "Livro: agregação ampla", "Ctrl+4"),
    };
}

bool isDialogKey(QKeyCombination key)
{
    // The keypad flag is dropped, so the keypad's Enter counts the same as the main Return key.
    const Qt::KeyboardModifiers held = key.keyboardModifiers() & ~Qt::KeypadModifier;
    switch (key.key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Return holds Ctrl, so it is an ordinary key a command may take.
        return held == Qt::NoModifier;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: // Shift+Tab, reported with or without Shift held
        // A Backtab may arrive with Shift held or without it, so both count as Shift+Tab.
        return held == Qt::NoModifier || held == Qt::ShiftModifier;
    default:
        return false;
    }
}

bool holdsDialogKey(const QKeySequence &sequence)
{
    for (int index = 0; index < sequence.count(); ++index) {
        // Each index is one chord of the sequence, so "Ctrl+K, Esc" holds a dialog key through its
        // second chord.
        if (isDialogKey(sequence[index]))
            return true;
    }
    return false;
}

QString shortcutKeyText(const QMap<QString, QString> &overrides, const QString &id)
{
    const auto override = overrides.constFind(id);
    // The override is parsed in portable form, the same form the defaults use. One holding a
    // dialog key falls through to the default, just as a missing override does.
    if (override != overrides.constEnd() &&
        !holdsDialogKey(QKeySequence::fromString(override.value(), QKeySequence::PortableText)))
        return override.value();
    // The table is rebuilt and scanned on each call; an id not in it gives an empty string.
    for (const ShortcutDefinition &definition : defaultShortcutDefinitions()) {
        if (definition.id == id)
            return definition.defaultKey;
    }
    return QString();
}

QJsonObject shortcutOverridesToJson(const QMap<QString, QString> &overrides)
{
    QJsonObject object;
    for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

QMap<QString, QString> shortcutOverridesFromJson(const QJsonObject &object)
{
    QMap<QString, QString> overrides;
    for (const ShortcutDefinition &definition : defaultShortcutDefinitions()) {
        // Any non-string member reads as an empty string and is dropped, as is one of only spaces.
        const QString key = object.value(definition.id).toString().trimmed();
        if (!key.isEmpty())
            overrides.insert(definition.id, key);
    }
    return overrides;
}
