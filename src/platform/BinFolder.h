#pragma once
#include <QString>

// The Bin (freedesktop trash) a file goes to, found and made ready by the rules every file
// manager follows: the home Bin, $XDG_DATA_HOME/Trash, for files on its own drive; for a
// file on another drive that drive's $topdir/.Trash/$uid (only where .Trash is a real folder
// with the sticky bit) or else $topdir/.Trash-$uid. A file is never carried to another drive.
struct BinFolder {
    QString path;     // absolute: the Bin, with its "files" and "info" folders
    QString topdir;   // a drive Bin's drive top, which its records' paths are relative to;
                      // empty for the home Bin
    QString problem;  // empty when the Bin is usable, else which Bin could not be used and why

    // The Bin for the file at `file` (absolute, cleaned, existing): made where it is missing,
    // its folders checked to be real folders (never a link) of this user's own that this
    // user can write to and no other user can. A shared .Trash/$uid that fails the check
    // gives way to .Trash-$uid; a Bin that fails it is refused with the reason.
    static BinFolder forFile(const QString& file);
};
