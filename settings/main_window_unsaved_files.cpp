#include "settings/json_file.h"
#include "settings/save_failures.h"
#include "shell/main_window.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFileInfo>
#include <QMessageBox>

QList<SaveFailure> MainWindow::unsavedFiles() const
{
    QList<SaveFailure> unsaved;
    const auto heldBack = [&](bool held, const QString &path) {
        if (held && !saveFailures.isFailing(path))
            unsaved.append({path, QString(), true, true});
    };
    heldBack(protectSettingsFile, localSettingsWritePath());
    heldBack(protectWatchlistFile, watchlistWritePath());
    unsaved.append(saveFailures.failures());
    return unsaved;
}

bool MainWindow::keptHeldBackFileAside(const QString &path, bool ownerOnly)
{
    // What is at the path now is what the save would replace: that is what must be kept.
    const QDateTime now = QDateTime::currentDateTime();
    QString kept;
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        const JsonFileRead read = readJsonObjectFile(path);
        kept = read.opened ? preserveUnreadableFile(path, read.content, now, ownerOnly)
                           : moveUnreadableFileAside(path, now);
        // Told at start; a retry that fails again says nothing new, the status bar's mark stays.
        if (kept.isEmpty())
            return false;
        // Named as the status bar's mark and the close question name it, the copy beside it likewise.
        const QString shownPath = shownSavePath(path, configDir());
        const QString shownCopy = shownSavePath(kept, configDir());
        appendEventLog(localizedText(
            QStringLiteral("%1 was kept at %2; the session's changes are now written to %1")
                .arg(shownPath, shownCopy),
            QString::fromUtf8("%1 foi mantido em %2; as alterações da sessão agora são gravadas em %1")
                .arg(shownPath, shownCopy)));
    }
    refreshSaveFailureLabel();
    return true;
}

bool MainWindow::confirmCloseWithUnsavedFiles()
{
    for (;;) {
        // The question is about the saves' outcomes: the writes in flight end first.
        flushSaves();
        const QList<SaveFailure> unsaved = unsavedFiles();
        if (unsaved.isEmpty())
            return true;
        const bool portuguese = isPortuguese();
        QMessageBox box(this);
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(appTitle());
        box.setText(localizedText(QStringLiteral("These files could not be saved:"),
                                  QString::fromUtf8("Não foi possível salvar estes arquivos:")) +
                    QLatin1Char('\n') + saveFailureList(unsaved, configDir(), portuguese));
        const QString lost = unsavedContentsList(unsaved, configDir(), portuguese);
        box.setInformativeText(localizedText(
            QStringLiteral("Try again saves them now and closes if every save succeeds. Quit without saving "
                           "loses what this session changed in %1.")
                .arg(lost),
            QString::fromUtf8(
                "Tentar de novo salva agora e fecha se todos forem salvos. Sair sem salvar perde o "
                "que esta sessão mudou em %1.")
                .arg(lost)));
        // Standard buttons with the question's own words: their roles place them as the platform does.
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Discard | QMessageBox::Cancel);
        QAbstractButton *retry = box.button(QMessageBox::Retry);
        QAbstractButton *discard = box.button(QMessageBox::Discard);
        QAbstractButton *cancel = box.button(QMessageBox::Cancel);
        retry->setText(localizedText(QStringLiteral("Try again"), QStringLiteral("Tentar de novo")));
        discard->setText(
            localizedText(QStringLiteral("Quit without saving"), QStringLiteral("Sair sem salvar")));
        cancel->setText(localizedText(QStringLiteral("Cancel"), QStringLiteral("Cancelar")));
        box.setDefaultButton(QMessageBox::Cancel);
        box.setEscapeButton(cancel);
        // A second close request while the question is open is ignored, as for the account's question.
        closeQuestionOpen = true;
        box.exec();
        closeQuestionOpen = false;
        const QAbstractButton *chosen = box.clickedButton();
        if (chosen == discard)
            return true;
        if (chosen != retry)
            return false;
        saveLocalSettings();
    }
}
