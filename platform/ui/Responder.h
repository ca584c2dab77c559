#pragma once

#include "platform/ui/Forward.h"

#include <memory>
#include <vector>

namespace ui {

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// Something that takes part in touch handling. A touch the hit view does not handle travels up the
// responder chain: every default handler passes the touches on to nextResponder().
class Responder {
public:
    virtual ~Responder() = default;

    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual void touchesBegan(const TouchSet& touches);
    virtual void touchesMoved(const TouchSet& touches);
    virtual void touchesEnded(const TouchSet& touches);
    virtual void touchesCancelled(const TouchSet& touches);
};

}  // namespace ui
