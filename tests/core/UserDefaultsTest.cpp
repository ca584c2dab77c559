/*
 * Checks the preferences store against real files: loading and saving the property list, setting
 * unusable files aside, refusing values that cannot be stored, converting between kinds, and
 * saving at exit and from two threads. Most cases share one path, file_, which the standard
 * instance uses. They prepare that file before standard() is first called, or call
 * reloadStandard() after changing it so that the next standard() reads it afresh. Results are then
 * checked through that instance, through a second instance built on the same path, or in the raw
 * bytes. A change is visible in memory at once but reaches the file through synchronize(), a
 * destructor or the end of the process.
 */
#include "platform/core/UserDefaults.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Sandbox.h"
#include "tests/support/PeakMemory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using core::Array;
using core::Dictionary;
using core::UserDefaults;
using core::Value;

namespace {

// A file that cannot be opened reads as an empty string, so a comparison with expected bytes fails
// normally and nothing is thrown.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any earlier content. The stream is a temporary destroyed at the end of the statement,
// so the bytes are flushed and the file closed before the caller goes on.
void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Sorted because directory iteration has no specified order, while callers compare with a fixed
// list.
std::vector<std::string> folderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Opens and closes the same number of arrays, so the text is well formed and only its depth can be
// the reason for refusing it.
std::string nestedArrays(std::size_t depth) {
    std::string s;
    for (std::size_t i = 0; i < depth; ++i) s += "<array>";
    for (std::size_t i = 0; i < depth; ++i) s += "</array>";
    return s;
}

// The texts stored under each key, as a reader other than ours takes them from the file: Python's
// plistlib where python3 is installed, else libplist.
std::vector<std::pair<std::string, std::string>> readByAnotherReader(const fs::path& file) {
    std::vector<std::pair<std::string, std::string>> entries;
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) {
        auto root = core::PropertyList::decode(readAll(file));
        for (const auto& [key, value] : root ? root->dictionary() : Dictionary{})
            entries.emplace_back(key, value.text());
        return entries;
    }
    // Prints each key and text as hex, so spaces and line breaks inside a text cannot disturb the
    // splitting into words below. The leading x keeps an empty text visible as a word. The script
    // uses single quotes only, as it is placed between double quotes on the shell's command line.
    const std::string script =
        "import plistlib, sys\n"
        "for k, v in plistlib.load(open(sys.argv[1], 'rb')).items():\n"
        "    print('x' + k.encode('utf-8').hex(), 'x' + v.encode('utf-8').hex())\n";
    // Error output is merged into the pipe, so a failing script shows its message in the check on
    // pclose().
    std::FILE* out = ::popen(("python3 -c \"" + script + "\" '" + file.string() + "' 2>&1").c_str(), "r");
    std::string text;
    // An int and not a char, so that a byte 0xFF is not mistaken for EOF.
    for (int c; (c = std::fgetc(out)) != EOF;) text += char(c);
    EXPECT_EQ(::pclose(out), 0) << text;
    auto fromHex = [](std::string_view hex) {
        std::string bytes;
        // Starts at 1 to skip the x, then takes two digits at a time: "x6b31" gives 6b and 31,
        // that is "k1". A bare "x" gives an empty string.
        for (std::size_t i = 1; i + 1 < hex.size(); i += 2)
            bytes += char(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
        return bytes;
    };
    std::istringstream lines(text);
    for (std::string key, value; lines >> key >> value;) entries.emplace_back(fromHex(key), fromHex(value));
    return entries;
}

// Every case has a fresh home (FreshProcess); the standard defaults read from it and forget it afterwards.
class UserDefaultsTest : public ::testing::Test {
protected:
    const fs::path file_ = core::Sandbox::preferences() / "tovix.plist";
};

}  // namespace

TEST_F(UserDefaultsTest, MissingFileGivesEmptyDefaultsAndWritesNothingUntilAChange) {
    UserDefaults& defaults = UserDefaults::standard();
    EXPECT_EQ(defaults.path(), file_);
    EXPECT_FALSE(defaults.objectForKey("favorites"));
    EXPECT_FALSE(defaults.boolForKey("accepted_permissions"));
    EXPECT_EQ(defaults.integerForKey("x"), 0);
    EXPECT_FALSE(defaults.dictionaryForKey("favorites"));
    // With nothing changed, saving succeeds without creating a file.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_FALSE(fs::exists(file_));

    defaults.setBool("accepted_permissions", true);
    EXPECT_TRUE(defaults.boolForKey("accepted_permissions"));  // at once, before any write
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_TRUE(fs::exists(file_));
    // With a start position of 0, rfind() can only match at the very beginning, so this tests a
    // prefix without searching the whole file.
    EXPECT_EQ(readAll(file_).rfind("<?xml", 0), 0u);  // XML, for people to read
}

TEST_F(UserDefaultsTest, SavedValuesComeBackInAFreshInstance) {
    // The two VID values differ in kind, one a text and one an integer, so the comparison after
    // reloading fails if the file format loses that difference.
    Dictionary favorites{{"123", Dictionary{{"VID", "123"}, {"title", "A"}, {"viewnumber", 5}}},
                         {"-5", Dictionary{{"VID", -5}}}};
    {
        UserDefaults& defaults = UserDefaults::standard();
        EXPECT_TRUE(defaults.setObject("favorites", favorites));
        defaults.setBool("accepted_permissions", true);
        defaults.setString("server_add", "http://192.168.1.4:8080");
        defaults.setInteger("count", -42);
        defaults.setObject("gone", Array{1});
        defaults.removeObject("gone");
        ASSERT_TRUE(defaults.synchronize());
    }
    // Makes the next standard() load from disk, so what follows cannot be answered from memory.
    // The reference taken before is out of scope by now, and a new one is fetched.
    UserDefaults::reloadStandard();
    UserDefaults& again = UserDefaults::standard();
    ASSERT_TRUE(again.dictionaryForKey("favorites"));
    EXPECT_EQ(*again.dictionaryForKey("favorites"), favorites);
    // The order is that of insertion: sorted keys would put "-5" first, because the minus sign
    // comes before the digits.
    EXPECT_EQ(again.dictionaryForKey("favorites")->keys(), (std::vector<std::string>{"123", "-5"}));
    EXPECT_TRUE(again.boolForKey("accepted_permissions"));
    EXPECT_EQ(again.stringForKey("server_add"), "http://192.168.1.4:8080");
    EXPECT_EQ(again.integerForKey("count"), -42);
    EXPECT_FALSE(again.objectForKey("gone"));
    EXPECT_EQ(again.dictionaryRepresentation().keys(),
              (std::vector<std::string>{"favorites", "accepted_permissions", "server_add", "count"}));

    // A separate instance on the same file reads the same; its destructor writes what it changed.
    {
        UserDefaults other(file_);
        EXPECT_EQ(*other.dictionaryForKey("favorites"), favorites);
        // There is no synchronize() here on purpose; the end of the block has to do the saving,
        // and the new instance below reads the result.
        other.setString("server_add", "Server Off");
    }
    EXPECT_EQ(UserDefaults(file_).stringForKey("server_add"), "Server Off");
}

TEST_F(UserDefaultsTest, UnusableFileIsSetAsideWithItsBytesKept) {
    // Valid encodings to start from: cut short, they give files that begin correctly and break
    // off, which a check of the header alone would accept.
    std::string xml = *core::PropertyList::encode(Value(Dictionary{{"favorites", Dictionary{}}}),
                                                  core::PropertyList::Format::Xml);
    std::string binary = *core::PropertyList::encode(Value(Dictionary{{"a", 1}}), core::PropertyList::Format::Binary);
    struct Case { const char* name; std::string bytes; };
    // The first row passes its length, 3 control bytes + 7 letters + 1 byte = 11, because a
    // literal starting with NUL would otherwise give an empty string. The array row is a valid
    // property list, but the store needs a dictionary at the root.
    const Case cases[] = {
        {"garbage", std::string("\0\1\2garbage\xff", 11)},
        {"HTML page", "<html><body>Internal Server Error</body></html>"},
        {"truncated XML", xml.substr(0, xml.size() / 2)},
        {"truncated binary", binary.substr(0, binary.size() - 5)},
        {"array at the root", *core::PropertyList::encode(Value(Array{1}), core::PropertyList::Format::Xml)},
        {"empty file", ""},
        // Read by libplist, but past what any value may hold, so no later save could succeed.
        {"10^5 levels behind an unterminated comment in the declaration",
         "<?xml version=\"1.0\" <!-- ?><plist version=\"1.0\"><dict><key>k</key>" + nestedArrays(100000) +
             "</dict></plist>"},
        {"600 levels", "<plist version=\"1.0\"><dict><key>k</key>" + nestedArrays(600) + "</dict></plist>"},
        {"a control character that XML cannot hold",
         "<plist version=\"1.0\"><dict><key>title</key><string>bell \x07</string></dict></plist>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(file_, c.bytes);
        UserDefaults::reloadStandard();
        UserDefaults& defaults = UserDefaults::standard();
        EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
        // The set-aside copy is the only entry, so the file was moved and not copied, and loading
        // wrote no replacement of its own.
        EXPECT_EQ(folderNames(file_.parent_path()), (std::vector<std::string>{"tovix.plist.unusable-1"}));
        EXPECT_EQ(readAll(file_.string() + ".unusable-1"), c.bytes);

        // The program goes on with fresh defaults; a second bad file takes the next free name.
        defaults.setBool("accepted_permissions", true);
        ASSERT_TRUE(defaults.synchronize());
        EXPECT_TRUE(UserDefaults(file_).boolForKey("accepted_permissions"));
        // The name ending in 1 is still taken, so this file must go to 2 and leave the first one's
        // bytes untouched.
        writeAll(file_, "second bad file");
        UserDefaults::reloadStandard();
        EXPECT_FALSE(UserDefaults::standard().boolForKey("accepted_permissions"));
        EXPECT_EQ(readAll(file_.string() + ".unusable-1"), c.bytes);
        EXPECT_EQ(readAll(file_.string() + ".unusable-2"), "second bad file");
        // Empties the folder so that the next row starts at number 1 again. The names were
        // collected beforehand, so removing entries does not disturb a running directory
        // iteration.
        for (const std::string& name : folderNames(file_.parent_path())) fs::remove(file_.parent_path() / name);
    }
}

// What stands in the file's place may not be a file at all, or a file too large to read: each is set
// aside unread (a pipe without a writer would wait for ever, a link to /dev/zero never ends), while a
// link to an ordinary file is read as that file.
TEST_F(UserDefaultsTest, OnlyARegularFileOfBoundedSizeIsRead) {
    const fs::path elsewhere = core::Sandbox::home() / "kept-elsewhere.plist";
    writeAll(elsewhere, *core::PropertyList::encode(Value(Dictionary{{"n", 7}}), core::PropertyList::Format::Xml));
    struct Case {
        const char* name;
        // Puts the row's object at file_. Each row therefore needs the path to be free, which the
        // removals at the end of the loop provide.
        std::function<void()> make;
        std::optional<std::int64_t> read;  // the "n" read from it; none: set aside
        fs::file_type setAside;
    };
    const Case cases[] = {
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0); }, std::nullopt, fs::file_type::fifo},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file_); }, std::nullopt,
         fs::file_type::symlink},
        {"a file one byte larger than the bound",
         [&] {
             writeAll(file_, "");
             fs::resize_file(file_, UserDefaults::maxFileBytes + 1);  // sparse: nothing is written
         },
         std::nullopt, fs::file_type::regular},
        {"a link to an ordinary file", [&] { fs::create_symlink(elsewhere, file_); }, 7, fs::file_type::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        UserDefaults::reloadStandard();
        // Created once the file is in place, so preparing the row does not count. Reading the
        // oversized file or /dev/zero into memory would show as growth beyond the 4 MiB passed
        // below.
        PeakMemory memory;
        EXPECT_EQ(UserDefaults::standard().objectForKey("n"), c.read ? std::optional<Value>(*c.read) : std::nullopt);
        EXPECT_LT(memory.growth(), PeakMemory::allowing(std::size_t(4) << 20));
        const fs::path aside = file_.string() + ".unusable-1";
        // symlink_status() does not follow links, so the link to /dev/zero is reported as a link
        // and not as the device behind it. For a file that was read, nothing may stand under the
        // set-aside name.
        EXPECT_EQ(fs::symlink_status(aside).type(), c.read ? fs::file_type::not_found : c.setAside);
        // Whatever stood in the way, the store must be able to save again afterwards.
        UserDefaults::standard().setInteger("n", 8);
        ASSERT_TRUE(UserDefaults::standard().synchronize());
        EXPECT_EQ(UserDefaults(file_).integerForKey("n"), 8);
        fs::remove(file_);
        // Removing a path that does not exist is no error, so the row that sets nothing aside
        // needs no branch.
        fs::remove(aside);
    }
}

// A save killed midway leaves its temporary file; the next start removes it, but never one that a
// running writer holds (it keeps its temporary file locked until the rename).
TEST_F(UserDefaultsTest, TemporaryFilesOfAKilledSaveAreRemovedOnTheNextStart) {
    const fs::path folder = file_.parent_path();
    writeAll(file_, *core::PropertyList::encode(Value(Dictionary{{"n", 1}}), core::PropertyList::Format::Xml));
    writeAll(folder / "tovix.plist.tmp-Ab3dE9", std::string(100000, 'x'));  // as a kill leaves it
    writeAll(folder / "tovix.plist.tmp-Held01", "being written");
    // A flock lock belongs to the open file description, so a second open() of the same file
    // conflicts with it even within one process. That lets the test play the part of another
    // running writer.
    int held = ::open((folder / "tovix.plist.tmp-Held01").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Near misses that must survive: the first has more than six characters after "tmp-", the
    // second belongs to a different file name.
    writeAll(folder / "tovix.plist.tmp-longer-name", "not ours");
    writeAll(folder / "other.plist.tmp-Ab3dE9", "not ours");

    UserDefaults::reloadStandard();
    EXPECT_EQ(UserDefaults::standard().integerForKey("n"), 1);
    EXPECT_EQ(folderNames(folder), (std::vector<std::string>{"other.plist.tmp-Ab3dE9", "tovix.plist",
                                                             "tovix.plist.tmp-Held01", "tovix.plist.tmp-longer-name"}));
    ::close(held);
}

// What is saved reads back the same in another property-list reader, or is refused with the reason.
TEST_F(UserDefaultsTest, TextsAreSavedAsOtherReadersReadThemOrRefused) {
    struct Case { std::string text; const char* refusal; };  // refusal: none when the text is stored
    // Carriage returns are the subtle case among the accepted texts: an XML parser turns a raw CR
    // or CR LF into LF, so they only survive if written as character references. The refused texts
    // include a sequence cut after two of three bytes, an encoded surrogate, and a NUL kept in the
    // string by its explicit length of 5.
    const Case cases[] = {
        {"line\nfeed, tab\t, carriage return\r, both\r\n", nullptr},
        {"markup <&> \"quoted\" 'single' ]]>", nullptr},
        {"DEL \x7f, NEL \xc2\x85, U+FFFD \xef\xbf\xbd, an emoji \xf0\x9f\x8e\xac", nullptr},
        {"  leading and trailing spaces  ", nullptr},
        {"bell \x07", "a text holding the character U+0007 cannot be stored in an XML property list"},
        {"escape \x1b[31m", "a text holding the character U+001B cannot be stored in an XML property list"},
        {"form feed \x0c", "a text holding the character U+000C cannot be stored in an XML property list"},
        {"U+FFFE \xef\xbf\xbe", "a text holding the character U+FFFE cannot be stored in an XML property list"},
        {"Latin-1 caf\xe9", "a text that is not valid UTF-8 cannot be stored in a property list"},
        {"cut \xe2\x82", "a text that is not valid UTF-8 cannot be stored in a property list"},
        {"surrogate \xed\xa0\x80", "a text that is not valid UTF-8 cannot be stored in a property list"},
        {std::string("NUL \0", 5), "a text holding a NUL character cannot be stored in a property list"},
    };
    UserDefaults& defaults = UserDefaults::standard();
    std::vector<std::pair<std::string, std::string>> stored;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // c refers into the array, so the pointer difference is the row's index and the keys are
        // k0, k1 and so on, without repeats.
        const std::string key = "k" + std::to_string(&c - cases);
        std::string error;
        EXPECT_EQ(defaults.setObject(key, c.text, &error), c.refusal == nullptr);
        // On success the error text must stay empty, not just be ignored.
        EXPECT_EQ(error, c.refusal ? c.refusal : "");
        if (!c.refusal) stored.emplace_back(key, c.text);
    }
    std::string error;
    // Keys are held to the same character rules as texts, with a message of their own.
    EXPECT_FALSE(defaults.setObject("\x01key", "text", &error));
    EXPECT_EQ(error, "a key holding the character U+0001 cannot be stored in an XML property list");
    ASSERT_TRUE(defaults.synchronize());
    // Compares order as well as content, and so also shows that refused texts left no entry in the
    // file.
    EXPECT_EQ(readByAnotherReader(file_), stored);
}

TEST_F(UserDefaultsTest, AFolderInThePlaceOfTheFileIsSetAsideToo) {
    fs::create_directory(file_);
    writeAll(file_ / "inside", "kept");
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setInteger("n", 1);
    ASSERT_TRUE(defaults.synchronize());
    // The folder is moved as a whole, with its content, and the path becomes free for an ordinary
    // file.
    EXPECT_EQ(readAll(file_.string() + ".unusable-1/inside"), "kept");
    EXPECT_EQ(UserDefaults(file_).integerForKey("n"), 1);
}

TEST_F(UserDefaultsTest, AnUnusableFileThatCannotBeSetAsideIsNeverOverwritten) {
    // Occupies the names from 1 to 1000, which leaves no free name to move the damaged file to.
    for (int n = 1; n <= 1000; ++n) writeAll(file_.string() + ".unusable-" + std::to_string(n), "");
    writeAll(file_, "damaged but precious");
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool("accepted_permissions", true);
    EXPECT_TRUE(defaults.boolForKey("accepted_permissions"));  // memory still works
    // Saving has to fail here, since success would mean that the bytes checked below were
    // replaced.
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(readAll(file_), "damaged but precious");
}

TEST_F(UserDefaultsTest, WritesLeaveNoTemporaryFilesBehind) {
    UserDefaults& defaults = UserDefaults::standard();
    for (int i = 0; i < 5; ++i) {
        // A new value in each round gives every synchronize() something to save, so five saves
        // have passed before the folder is listed.
        defaults.setInteger("i", i);
        ASSERT_TRUE(defaults.synchronize());
    }
    EXPECT_EQ(folderNames(file_.parent_path()), (std::vector<std::string>{"tovix.plist"}));
    EXPECT_EQ(UserDefaults(file_).integerForKey("i"), 4);

    // A write that cannot happen reports failure and leaves nothing either.
    fs::path missing = core::Sandbox::home() / "no-such-folder" / "tovix.plist";
    // The parent folder does not exist. Saving reports that as a failure and does not create the
    // folder.
    UserDefaults elsewhere(missing);
    elsewhere.setInteger("i", 1);
    EXPECT_FALSE(elsewhere.synchronize());
    EXPECT_FALSE(fs::exists(missing.parent_path()));
}

TEST_F(UserDefaultsTest, RefusedValuesChangeNothing) {
    UserDefaults& defaults = UserDefaults::standard();
    Dictionary item{{"VID", "1"}, {"title", "ok"}};
    ASSERT_TRUE(defaults.setObject("favorites", Dictionary{{"1", item}}));
    ASSERT_TRUE(defaults.synchronize());

    Dictionary withNull = item;
    withNull.set("extra", Value());
    // One null inside the second entry refuses the whole dictionary. Nothing is stored in part, so
    // the valid entry "1" from the earlier call is still there afterwards.
    EXPECT_FALSE(defaults.setObject("favorites", Dictionary{{"1", item}, {"2", withNull}}));
    EXPECT_FALSE(defaults.setObject("other", Value()));
    // The explicit length 3 keeps the NUL inside the text; without it the string would end after
    // "a" and be accepted.
    EXPECT_FALSE(defaults.setObject("other", Array{std::string("a\0b", 3)}));
    EXPECT_EQ(*defaults.dictionaryForKey("favorites"), (Dictionary{{"1", item}}));
    EXPECT_FALSE(defaults.objectForKey("other"));
}

TEST_F(UserDefaultsTest, ReadsEachKindAsThePlatformDoes) {
    UserDefaults& defaults = UserDefaults::standard();
    struct Case { Value stored; bool asBool; std::int64_t asInteger; std::optional<std::string> asString; };
    // A number is true when it is not zero, so 0.5 is true although it reads as integer 0. A text
    // gives the integer it starts with, as "42abc" gives 42, and 0 when there is none. Booleans
    // read as the strings "1" and "0", while dates, dictionaries and arrays have no string form.
    const Case cases[] = {
        {true, true, 1, "1"},
        {false, false, 0, "0"},
        {0, false, 0, "0"},
        {2, true, 2, "2"},
        {-1, true, -1, "-1"},
        {0.5, true, 0, "0.5"},
        {0.0, false, 0, "0"},
        {"YES", true, 0, "YES"},
        {"yes", true, 0, "yes"},
        {"true", true, 0, "true"},
        {"TRUE", true, 0, "TRUE"},
        {"NO", false, 0, "NO"},
        {"1", true, 1, "1"},
        {"0", false, 0, "0"},
        {"42abc", true, 42, "42abc"},
        {"Y", false, 0, "Y"},  // unlike the string's own boolValue
        {"abc", false, 0, "abc"},
        {core::Date{5}, false, 0, std::nullopt},
        {Dictionary{{"a", 1}}, false, 0, std::nullopt},
        {Array{1}, false, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.description());
        // The same key is used for each row, so a value also has to replace one of another kind
        // completely.
        ASSERT_TRUE(defaults.setObject("k", c.stored));
        EXPECT_EQ(defaults.boolForKey("k"), c.asBool);
        EXPECT_EQ(defaults.integerForKey("k"), c.asInteger);
        EXPECT_EQ(defaults.stringForKey("k"), c.asString);
        EXPECT_EQ(defaults.arrayForKey("k").has_value(), c.stored.isArray());
        EXPECT_EQ(defaults.dictionaryForKey("k").has_value(), c.stored.isDictionary());
    }
    EXPECT_FALSE(defaults.boolForKey("absent"));
}

TEST_F(UserDefaultsTest, ExitWritesUnsavedChanges) {
    // The statement runs in a child process, so this process's own store never sees the two values
    // and the file is the only way they can arrive. std::exit() runs the handlers and static
    // destructors that an abrupt _exit() would skip.
    EXPECT_EXIT(
        {
            UserDefaults::standard().setBool("accepted_permissions", false);
            UserDefaults::standard().setString("server_add", "Server Off");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    UserDefaults written(file_);
    // Needed before the next check, because boolForKey() also gives false for an absent key.
    ASSERT_TRUE(written.objectForKey("accepted_permissions"));
    EXPECT_FALSE(written.boolForKey("accepted_permissions"));
    EXPECT_EQ(written.stringForKey("server_add"), "Server Off");
}

TEST_F(UserDefaultsTest, ABackgroundThreadWritesWhileTheMainThreadDoes) {
    UserDefaults& defaults = UserDefaults::standard();
    // Each thread changes a key of its own, so the final content is known whatever the
    // interleaving. Both save at i = 0, 20, ... 180, which lets saves overlap with each other and
    // with changes.
    std::thread background([&] {
        for (int i = 0; i < 200; ++i) {
            defaults.setString("server_add", "http://10.0.0." + std::to_string(i) + ":8080");
            if (i % 20 == 0) defaults.synchronize();
        }
    });
    for (int i = 0; i < 200; ++i) {
        defaults.setObject("favorites", Dictionary{{std::to_string(i), Dictionary{{"VID", i}}}});
        if (i % 20 == 0) defaults.synchronize();
        (void)defaults.stringForKey("server_add");
    }
    // Joined before the last save, so that both final values, those of i = 199, are in memory when
    // it starts.
    background.join();
    ASSERT_TRUE(defaults.synchronize());
    UserDefaults written(file_);
    EXPECT_EQ(written.stringForKey("server_add"), "http://10.0.0.199:8080");
    EXPECT_EQ(*written.dictionaryForKey("favorites"), (Dictionary{{"199", Dictionary{{"VID", 199}}}}));
}

// Needs no fixture: the conversion is a static function and does not touch the preferences file.
TEST(UserDefaults, CommandLineTextsBecomeValues) {
    struct Case { const char* text; Value expected; };
    // The whole text has to be a number to become one, so "12abc", "+7" and "0x10" stay texts, as
    // do "nan" and "inf". "-2e3" is read as a real, -2000. A 64-bit integer ends near 9.2e18, so
    // the twenty nines become the nearest real, 1e20.
    const Case cases[] = {
        {"YES", true}, {"yes", true}, {"true", true}, {"TRUE", true}, {"NO", false}, {"false", false},
        {"42", 42}, {"-7", -7}, {"007", 7}, {"1.5", 1.5}, {"-2e3", -2000.0},
        {"+7", "+7"}, {"12abc", "12abc"}, {"", ""}, {"nan", "nan"}, {"inf", "inf"}, {"0x10", "0x10"},
        {"99999999999999999999", 1e20},  // too wide for an integer: a real
        {"http://192.168.1.4:8080", "http://192.168.1.4:8080"},
    };
    for (const Case& c : cases) EXPECT_EQ(UserDefaults::valueFromCommandLine(c.text), c.expected) << c.text;
}
