#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace catalogue_server {

// A request target split into its decoded path and query parameters.
class Target {
public:
    // Nothing for a target that is not in origin form ("/path?query") or holds a broken escape.
    static std::optional<Target> parse(std::string_view target);

    const std::string& path() const { return path_; }
    const std::vector<std::pair<std::string, std::string>>& parameters() const { return parameters_; }
    bool has(std::string_view name) const;
    // The first value given under that name.
    std::optional<std::string> parameter(std::string_view name) const;

private:
    std::string path_;
    std::vector<std::pair<std::string, std::string>> parameters_;
};

}  // namespace catalogue_server
