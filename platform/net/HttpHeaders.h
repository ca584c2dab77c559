#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

// Header fields of one answer, in arrival order, looked up without regard to case. A name that comes
// again has its values joined with ", ", as HTTP allows for repeated fields.
class HttpHeaders {
public:
    using Field = std::pair<std::string, std::string>;

    void add(std::string_view name, std::string_view value);
    void clear() { fields_.clear(); }

    std::optional<std::string> find(std::string_view name) const;
    // The value, or an empty text when the field is absent.
    std::string value(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name).has_value(); }

    std::size_t size() const { return fields_.size(); }
    bool empty() const { return fields_.empty(); }
    std::vector<Field>::const_iterator begin() const { return fields_.begin(); }
    std::vector<Field>::const_iterator end() const { return fields_.end(); }

private:
    std::vector<Field> fields_;
};

}  // namespace net
