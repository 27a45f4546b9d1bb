#pragma once

// Every command a photographer gives a browser, in the order the menus list them.
enum class BrowserCommand {
    openFolder, open, copyTo, moveTo, rename, showInFileManager, editIn, moveToBin,
    undo, redo, selectAll,
    showThumbnails, showFullView, toggleFilmstrip, toggleInfoPanel,
    previousPhoto, nextPhoto, zoomIn, zoomOut, fill, largerThumbnails, smallerThumbnails,
    sortByName, sortByCaptureTime, sortByModified, sortAscending,
    clearTag, tag1, tag2, tag3, tag4, tag5, tag6, tag7, tag8, tag9,
};

// Does what a command asks, whichever way it was given (a menu, a button, a key). The
// browser that owns the actions implements it; undo and redo are the undo stack's own.
class BrowserCommands {
public:
    virtual void perform(BrowserCommand command) = 0;

protected:
    ~BrowserCommands() = default;
};
