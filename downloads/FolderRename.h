#pragma once

#include <string>
#include <string_view>

// The move behind both ways of renaming a listed item (the rename alert and the file-name screen): the item
// named `from` in `folder` takes the name `to` in the same folder. Both names are joined to the folder as
// given, so a name holding "/" reaches into a sub-folder that exists. Nothing is ever overwritten: an item of
// the new name, an empty name, a folder moved into itself or a missing item leave everything as it was.
class FolderRename {
public:
    static bool move(std::string_view folder, std::string_view from, std::string_view to);
};
