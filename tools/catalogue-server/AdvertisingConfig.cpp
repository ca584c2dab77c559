/*
 * Builds the advertising property list and sends it in the shape a test switch asks for: XML,
 * binary, wrapped in an array, lacking a key, or not a list at all. The constructor fixes the two
 * identifiers from the seed, and respond only reads them, so they stay the same from answer to
 * answer. For modes that carry a list, respond has makeDictionary build a tree, turns it into
 * bytes, and frees the tree again.
 */
#include "tools/catalogue-server/AdvertisingConfig.h"

#include "tools/catalogue-server/Random.h"
#include "tools/catalogue-server/Response.h"
#include "tools/catalogue-server/Switches.h"

#include <plist/plist.h>

#include <cstdio>
#include <memory>
#include <type_traits>

namespace catalogue_server {

namespace {

constexpr const char* kContentType = "application/x-plist";

// Two 64-bit draws fill the 32 hex digits: the high one gives the first three groups, the low one
// the last two. A high draw of 0x0123456789ABCDEF starts the text with 01234567-89AB-CDEF. The
// buffer holds 36 characters and the closing zero.
std::string makeGuid(Random& random) {
    std::uint64_t high = random.next(), low = random.next();
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", unsigned(high >> 32), unsigned(high >> 16 & 0xFFFF),
                  unsigned(high & 0xFFFF), unsigned(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, decltype(&plist_free)>;

// A new tree for every answer: libplist 2.2 writes a broken binary list from a tree that was
// written as XML before.
PlistPtr makeDictionary(const std::string& mobClixId, const std::string& kestruneId, const ConfigSwitch& configSwitch) {
    // The dictionary takes over each node set into it, so freeing the root through PlistPtr frees
    // them all.
    PlistPtr dict(plist_new_dict(), &plist_free);
    plist_dict_set_item(dict.get(), "OrvanAppsMobClixID", plist_new_string(mobClixId.c_str()));
    plist_dict_set_item(dict.get(), "KestruneId", plist_new_string(kestruneId.c_str()));
    switch (configSwitch.mode) {
    case ConfigMode::MyIntText:
        plist_dict_set_item(dict.get(), "myInt", plist_new_string(configSwitch.myIntText.c_str()));
        break;
    case ConfigMode::MyIntNumber:
        // libplist keeps integers unsigned and writes a two's complement value back as negative.
        plist_dict_set_item(dict.get(), "myInt", plist_new_uint(static_cast<std::uint64_t>(configSwitch.myInt)));
        break;
    // The modes that change only the wrapping or drop a key come here too and carry the normal
    // value, 50.
    default:
        plist_dict_set_item(dict.get(), "myInt", plist_new_uint(AdvertisingConfig::kNormalPercentage));
        break;
    }
    // Entries the program does not read.
    plist_dict_set_item(dict.get(), "ConfigVersion", plist_new_uint(3));
    plist_dict_set_item(dict.get(), "Comment", plist_new_string("Tovix demo advertising configuration"));
    // Done last, so that it can take out whichever entry the switch names, the two unread ones
    // included.
    if (configSwitch.mode == ConfigMode::MissingKey) plist_dict_remove_item(dict.get(), configSwitch.missingKey.c_str());
    return dict;
}

// Runs one of libplist's writers and hands its buffer back to the matching free function.
template <typename Write, typename Free>
std::string serialise(plist_t root, Write write, Free free) {
    char* data = nullptr;
    std::uint32_t length = 0;
    write(root, &data, &length);
    // The length is passed because a binary list may hold zero bytes. The copy has to be made
    // before the buffer is freed; a writer that leaves data null gives an empty string.
    std::string bytes(data ? data : "", data ? length : 0);
    free(data);
    return bytes;
}

std::string toXml(plist_t root) { return serialise(root, plist_to_xml, plist_to_xml_free); }
std::string toBinary(plist_t root) { return serialise(root, plist_to_bin, plist_to_bin_free); }

}  // namespace

AdvertisingConfig::AdvertisingConfig(std::uint64_t seed) {
    // The catalogue draws from the plain seed, so mixing it here gives the identifiers a sequence
    // of their own.
    Random random(Random::mix(seed ^ 0xAD5));
    mobClixId_ = makeGuid(random);
    // Drawn again until the two differ, so a test can tell which identifier was used.
    do kestruneId_ = makeGuid(random);
    while (kestruneId_ == mobClixId_);
}

Response AdvertisingConfig::respond(const ConfigSwitch& configSwitch) const {
    switch (configSwitch.mode) {
    case ConfigMode::Html404: return Response::error(404, "Not Found");
    case ConfigMode::Empty: return Response::make(200, kContentType, "");
    case ConfigMode::NoAnswer: return Response::never();
    case ConfigMode::Binary:
        // The temporary tree lives until the end of the full expression, so the pointer from get()
        // holds while the bytes are written.
        return Response::make(200, kContentType, toBinary(makeDictionary(mobClixId_, kestruneId_, configSwitch).get()));
    case ConfigMode::ArrayRoot: {
        PlistPtr array(plist_new_array(), &plist_free);
        // The array owns its items, so the dictionary is released to it; keeping it in its own
        // pointer as well would free it twice.
        plist_array_append_item(array.get(), makeDictionary(mobClixId_, kestruneId_, configSwitch).release());
        return Response::make(200, kContentType, toXml(array.get()));
    }
    default:
        return Response::make(200, kContentType, toXml(makeDictionary(mobClixId_, kestruneId_, configSwitch).get()));
    }
}

}  // namespace catalogue_server
