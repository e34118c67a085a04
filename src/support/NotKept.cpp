/*
 * Shows the boxes telling the player that the settings or the dialogue log were not kept, in
 * English or German by the flag. tellIfSettingsNotSaved takes the first write failure from
 * IniHandler, which forgets it in the same call, so each occasion gives at most one box. Failures
 * inside the folder already reported at start give no box.
 */
#include "support/NotKept.h"

#include "platform/MsgBox.h"
#include "support/IniHandler.h"

#include <QDir>

namespace support {

bool undecodablePath(const QString &path) { return path.contains(QChar::ReplacementCharacter); }

void tellIfSettingsNotSaved(bool english)
{
    // Taken even when no box follows, so the same failure does not come back on a later occasion.
    const std::optional<IniHandler::WriteFailure> failure = IniHandler::takeWriteFailure();
    if (!failure)
        return;
    // Told once at start: the saves into that folder fail silently after it.
    const QString &folder = IniHandler::SettingsFolderProblem;
    // A plain prefix test on the path text: for a folder ".../Ostrel", its file
    // ".../Ostrel/Ostrel.ini" matches.
    if (!folder.isEmpty() && failure->path.startsWith(folder))
        return;
    const QString file = QDir::toNativeSeparators(failure->path);
    platform::MsgBox(english ? QStringLiteral("The settings and high scores could not be saved in ") + file
                                   + QStringLiteral(": ") + failure->cause
                             : QStringLiteral("Die Einstellungen und Bestenliste konnten nicht in ") + file
                                   + QStringLiteral(" gespeichert werden: ") + failure->cause,
                     platform::vbOKOnly | platform::vbExclamation);
}

void tellFolderUnusable(KeptIn what, const QString &folder, bool english)
{
    QString text;
    // Every value other than Settings gets the dialogue log's text.
    if (what == KeptIn::Settings)
        text = english ? QStringLiteral("Settings and high scores cannot be kept in the folder ") + folder
                       : QStringLiteral("Einstellungen und Bestenliste können nicht im Ordner ") + folder
                             + QStringLiteral(" gespeichert werden");
    else
        text = english ? QStringLiteral("The dialogue log cannot be kept in the folder ") + folder
                       : QStringLiteral("Das Dialogprotokoll kann nicht im Ordner ") + folder
                             + QStringLiteral(" gespeichert werden");
    platform::MsgBox(text, platform::vbOKOnly | platform::vbExclamation);
}

} // namespace support
