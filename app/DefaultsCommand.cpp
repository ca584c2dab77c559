/*
 * Carries out one read or write on the user defaults, with results going to out and messages to
 * err. The words must have passed CommandLine::parse: anything but "read" is treated as a write,
 * whose key and value are then indexed without a check.
 */
#include "app/DefaultsCommand.h"

#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"

int runDefaultsCommand(const std::vector<std::string>& words, std::FILE* out, std::FILE* err) {
    core::UserDefaults& defaults = core::UserDefaults::standard();
    if (words.at(0) == "read") {
        if (words.size() == 1) {
            auto xml = core::PropertyList::encode(core::Value(defaults.dictionaryRepresentation()),
                                                  core::PropertyList::Format::Xml);
            std::fputs(xml ? xml->c_str() : "", out);
            return 0;
        }
        auto value = defaults.objectForKey(words[1]);
        if (!value) {
            std::fprintf(err, "tovix: the default '%s' does not exist\n", words[1].c_str());
            return 1;
        }
        std::fprintf(out, "%s\n", value->description().c_str());
        return 0;
    }
    std::string error;
    if (!defaults.setObject(words[1], core::UserDefaults::valueFromCommandLine(words[2]), &error)) {
        std::fprintf(err, "tovix: could not write the default '%s': %s\n", words[1].c_str(), error.c_str());
        return 1;
    }
    // main ends the process with this function's result, so the change is flushed here, while a
    // failure can still reach the exit status.
    if (!defaults.synchronize()) {
        std::fprintf(err, "tovix: could not write the default '%s'\n", words[1].c_str());
        return 1;
    }
    return 0;
}
