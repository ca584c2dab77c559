#pragma once

#include "platform/core/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

// A grid tile: an image view (its first subview, rounded and clipped, placed by subclasses) and the
// item it shows. Tiles are made with create(); a subclass adds its subviews in build(), after the
// inherited build(), since a view can take subviews only once a shared_ptr owns it.
class JXCollectionViewCell : public ui::View {
protected:
    struct Token {
        explicit Token() = default;
    };

public:
    JXCollectionViewCell(Token, const ui::Rect& frame);
    static std::shared_ptr<JXCollectionViewCell> create(const ui::Rect& frame = {});
    std::string_view className() const override { return "JXCollectionViewCell"; }

    // The grid pools the tile under this identifier; set by the data source that makes the tile.
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const core::Value& object() const { return object_; }
    void setObject(core::Value object) { object_ = std::move(object); }

    // Subclasses call the inherited versions first.
    virtual void prepareForReuse();
    virtual void fillViewWithObject(const core::Value& object);
    // The tile's height for the item in a column of the width; 0 in the base class.
    static float heightForViewWithObject(const core::Value& object, float columnWidth);

protected:
    template <class Cell>
    static std::shared_ptr<Cell> make(const ui::Rect& frame) {
        auto cell = std::make_shared<Cell>(Token{}, frame);
        static_cast<JXCollectionViewCell&>(*cell).build();
        return cell;
    }
    virtual void build();

private:
    std::string reuseIdentifier_;
    std::shared_ptr<ui::ImageView> imageView_;
    core::Value object_;
};
