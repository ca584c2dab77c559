/*
 * Builds the catalogue's HTML pages as strings. Each public method composes a body and passes it
 * to page(), which wraps it in the common head and style. Escaping is split: page() escapes the
 * title it is given but inserts the body as it stands, so whoever builds a body escapes the text
 * that goes into it.
 */
#include "tools/catalogue-server/Pages.h"
#include "platform/core/Html.h"

#include "tools/catalogue-server/MediaFile.h"
#include "tools/catalogue-server/Text.h"

#include "platform/server/HttpText.h"
#include "tools/catalogue-server/Video.h"

#include <cstdio>

namespace catalogue_server {

namespace {

// Sent inside every page, so a page needs no second request for its style. The class names are
// those the bodies below use.
constexpr std::string_view kStyle = R"(
body { font-family: "Helvetica Neue", Helvetica, Arial, sans-serif; margin: 0; padding: 12px;
       background: #f4f4f0; color: #222; font-size: 15px; line-height: 1.4; }
h1 { font-size: 20px; margin: 0 0 10px; color: #114; }
h2 { font-size: 16px; margin: 18px 0 6px; color: #335; }
p { margin: 0 0 10px; }
a { color: #1a5fb4; }
.meta { color: #777; font-size: 13px; }
.thumb { display: block; margin: 0 0 10px; border-radius: 3px; }
.links { list-style: none; padding: 0; margin: 0 0 12px; }
.links li { margin: 0 0 8px; padding: 8px 10px; background: #fff; border: 1px solid #ddd; border-radius: 4px; }
.small { font-size: 12px; color: #888; }
)";

// Takes the title unescaped and the body as finished HTML.
std::string page(std::string_view title, std::string_view body) {
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width\">\n<title>";
    html += core::escapeHtml(title);
    html += "</title>\n<style>";
    html += kStyle;
    html += "</style></head>\n<body>\n";
    html += body;
    html += "</body></html>\n";
    return html;
}

// Returns raw text; callers escape it, or leave that to page().
std::string shownTitle(const Video& video) { return video.title.empty() ? "Untitled video" : video.title; }

// Gives the text of a field whether the catalogue holds it as a string or a number: "12" and 12
// both give 12 without quotes, since dump() would put quotes round a string. The check for the key
// comes first because operator[] on a const JSON object requires it to exist. An absent field
// gives empty text.
std::string textOf(const nlohmann::json& item, const char* key) {
    if (!item.contains(key)) return "";
    const nlohmann::json& value = item[key];
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// Divides by 1024 * 1024, so 1572864 bytes read "1.50 MB".
std::string mebibytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

}  // namespace

std::string Pages::video(const Video& video, const Video& next, std::string_view base) {
    const std::string origin(base);
    // Escaped for use in the body only; the raw title is fetched again for page() at the end.
    const std::string title = core::escapeHtml(shownTitle(video));
    // One size serves all three links: clipPath() picks the same MP4 clip for "mp4" and "mov", and
    // the redirect link names the same key. A missing clip shows as "0.00 MB".
    const std::string size = mebibytes(MediaFile::length(video.key));
    std::string body;
    body += "<h1>" + title + "</h1>\n";
    // The width is fixed at 160 and the height comes from the video, so the layout has its final
    // size before the image arrives.
    body += "<img class=\"thumb\" src=\"" + origin + "/thumbs/" + video.key + ".jpg\" width=\"160\" height=\"" +
            std::to_string(video.thumbnailHeight) + "\" alt=\"\">\n";
    body += "<p class=\"meta\">" + core::escapeHtml(textOf(video.item, "viewnumber")) + " views &middot; " +
            core::escapeHtml(textOf(video.item, "duration")) + "</p>\n";
    body += "<ul class=\"links\">\n";
    body += "<li><a href=\"" + origin + "/media/" + video.key + ".mp4\">Watch in MP4</a> <span class=\"small\">" +
            size + "</span></li>\n";
    body += "<li><a href=\"" + origin + "/media/" + video.key + ".mov\">Watch in QuickTime</a> <span class=\"small\">" +
            size + "</span></li>\n";
    // Same key and extension as the first link, but under "/redirect/", which lets a client's
    // handling of a 302 be tried on the same media.
    body += "<li><a href=\"" + origin + "/redirect/" + video.key + ".mp4\">Mirror</a> <span class=\"small\">" + size +
            ", by way of a redirect</span></li>\n";
    body += "</ul>\n";
    // The next title needs its own escaping, as it comes from another video and goes straight into
    // the body.
    body += "<h2>Up next</h2>\n<p><a href=\"/scripts/viewVid.php?q=" + next.key + "\">" +
            core::escapeHtml(shownTitle(next)) + "</a></p>\n";
    body += "<p class=\"small\"><a href=\"" + std::string(kOutsidePage) + "\">More videos elsewhere</a></p>\n";
    // Passes the raw title because page() escapes it. With `title` instead, "A & B" would be
    // escaped twice and show as "A &amp; B".
    return page(shownTitle(video) + " - Tovix", body);
}

std::string Pages::help() {
    // The raw string ends at the first closing parenthesis followed by a double quote, so the text
    // must not contain that pair.
    return page("Tovix Help", R"(<h1>Tovix Help</h1>
<h2>Browsing</h2>
<p>The first tab shows the newest videos. Scroll down to load more, or pull the grid down to refresh it.
Scrolling hides the bars; a tap on the status bar brings them back.</p>
<h2>Explore</h2>
<p>Pick a category, or type a few letters of a title into the search bar and press Search.</p>
<h2>Favourites</h2>
<p>Tap the star under a video to keep it in the Favourites tab. Tap it again to let it go.</p>
<h2>Downloads</h2>
<p>On a video's page, tap a link to a media file and choose Download. The Downloads tab shows the
transfer while it runs; a download that stopped can be resumed with a tap on its row. Downloaded files
can be played, renamed, unzipped, saved to your photos and shared over Wi-Fi.</p>
<p class="small">Tovix demo catalogue.</p>
)");
}

std::string Pages::terms() {
    return page("Tovix Terms of Use", R"(<h1>Terms of Use</h1>
<p>Please read these terms before you use Tovix. By choosing Accept you agree to them.</p>
<h2>1. The catalogue</h2>
<p>Tovix shows a catalogue of videos made available by their publishers. We do not own the videos and
cannot promise that any of them stays available.</p>
<h2>2. Your downloads</h2>
<p>Keep downloaded copies for your own viewing only, and respect the rights of those who made them.</p>
<h2>3. Advertising</h2>
<p>Tovix is free to use and shows advertisements, chosen by our advertising partners.</p>
<h2>4. Sharing over Wi-Fi</h2>
<p>When you turn sharing on, anyone on the same network can see and fetch the files in your downloads
folder and add files to it. Turn it off when you are on a network you do not trust.</p>
<h2>5. No warranty</h2>
<p>Tovix is provided as it is, without any warranty. We are not liable for any loss that comes from
using it.</p>
<p class="small">If you do not agree, choose Exit and Tovix closes.</p>
)");
}

std::string Pages::ad(std::string_view kind) {
    // The kind is escaped here, since page() leaves the body alone.
    return page("Advertisement", "<h1>Advertisement</h1>\n<p>The demo ad of the " + core::escapeHtml(kind) +
                                     " kind.</p>\n");
}

}  // namespace catalogue_server
