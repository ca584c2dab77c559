#pragma once

#include <functional>
#include <utility>

namespace ui::detail {

// The one bar that shows an item listens for its changes here; the item never knows the bar.
class ChangeNotifier {
public:
    void setChangeHandler(std::function<void()> handler) { handler_ = std::move(handler); }

protected:
    // A copy runs, so the handler may replace itself.
    void changed() const {
        if (auto handler = handler_) handler();
    }

private:
    std::function<void()> handler_;
};

}  // namespace ui::detail
