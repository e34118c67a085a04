#pragma once
// Telling the player that something meant to last could not be kept: a box in the current
// language that names the file or folder and, for a failed save, the cause. The program goes
// on as it would have; the box only tells.
#include <QString>

namespace support {

enum class KeptIn { Settings, DialogueLog };

// A folder path that came from bytes that are not UTF-8 (a home folder named in another
// encoding): Qt shows such bytes as U+FFFD, and the path it gives names another folder than
// the user's. Nothing is kept there, and no stray folder is made for it.
bool undecodablePath(const QString &path);

// After the settings were written on one occasion (exit, the connection dialog, the language
// choice): a box when a write failed, naming the file and the cause. Nothing when all went
// well, or when the settings folder was already reported unusable at start.
void tellIfSettingsNotSaved(bool english);

// At start: a folder where the settings (or the dialogue log) cannot be kept.
void tellFolderUnusable(KeptIn what, const QString &folder, bool english);

} // namespace support
