#pragma once

#include <string_view>

namespace ui {

class SearchBar;

// What a search bar tells its delegate, on the main thread. Every method is optional.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;

    // The bar became the window's first responder: typing goes to it.
    virtual void searchBarTextDidBeginEditing(SearchBar& /*searchBar*/) {}
    // It stopped being the first responder.
    virtual void searchBarTextDidEndEditing(SearchBar& /*searchBar*/) {}
    // The text changed by typing or deleting (not by setText).
    virtual void textDidChange(SearchBar& /*searchBar*/, std::string_view /*searchText*/) {}
    // The keyboard's Search key (Return).
    virtual void searchBarSearchButtonClicked(SearchBar& /*searchBar*/) {}
    virtual void searchBarCancelButtonClicked(SearchBar& /*searchBar*/) {}
};

}  // namespace ui
