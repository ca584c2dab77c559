#pragma once

#include "platform/ui/TapGestureRecognizer.h"

// The recogniser a grid attaches to its tiles. Its class is the mark: the grid selects and filters
// touches only for recognisers of this class.
class JXCollectionViewTapGestureRecognizer : public ui::TapGestureRecognizer {
public:
    std::string_view className() const override { return "JXCollectionViewTapGestureRecognizer"; }
};
