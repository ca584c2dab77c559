#pragma once

#include <string_view>

// What the viewer does with a navigation, judged from its absolute address alone.
class LinkClassification {
public:
    enum class Verdict {
        Load,
        Refuse,             // refused, nothing shown
        OfferWithoutPlay,   // a file-host link: refused and offered in the link sheet without Play
        OfferWithPlay,      // a media link: refused and offered with Play
    };

    // The first rule that applies decides; every test is a case-insensitive search anywhere in the address:
    // 1. no address: load; 2. "about:blank": refuse; 3. none of ".html", ".htm", ".php", contains
    // `fileHostName` and one of ".mp4", ".mp3", ".ipa", "/files/": offer without Play; 4. ".html", ".htm"
    // or ".php": load; 5. ".m4v", ".mp4", ".mov", ".mp3", ".pdf", ".ipa" or ".m3u8": offer with Play;
    // 6. load.
    static Verdict classify(std::string_view address, std::string_view fileHostName);

    // A case-insensitive (ASCII) search for `word` anywhere in `text`; an empty word is never
    // found, so an empty `fileHostName` matches no address.
    static bool contains(std::string_view text, std::string_view word);
};
