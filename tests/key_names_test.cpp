// Key names: every key text the queue can hold has one name, the name reads
// back to the same key, and no other name reads as a key.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/key_names.hpp"
#include "console/keys.hpp"

namespace {

namespace keys = con::keys;

// Returns 512 texts: 256 of a single byte, the zero byte included, and 256 of keys::extended with
// each scan code.
std::vector<std::string> everyKeyText() {
    std::vector<std::string> all;
    for (int b = 0; b < 256; ++b) all.emplace_back(1, static_cast<char>(b));
    for (int s = 0; s < 256; ++s) all.push_back(keys::extended(static_cast<char>(s)));
    return all;
}

TEST(KeyNames, EveryKeyHasItsOwnNameThatReadsBack) {
    std::set<std::string> names;
    for (const std::string& key : everyKeyText()) {
        const std::string name = con::keyName(key);
        EXPECT_FALSE(name.empty());
        // A name is one unbroken word, which is why the space bar is called Space.
        EXPECT_EQ(name.find(' '), std::string::npos) << name;
        EXPECT_EQ(name.find('\n'), std::string::npos) << name;
        // The second part of what insert returns is false if the name was already in the set, that
        // is, if an earlier key has it.
        EXPECT_TRUE(names.insert(name).second) << "two keys are named " << name;
        EXPECT_EQ(con::keyFromName(name), key) << name;
    }
}

TEST(KeyNames, TheKeysOfTheGameReadAsTheyAreCalled) {
    const struct {
        std::string key;
        const char* name;
    } cases[] = {
        {"6", "6"},          {"a", "a"},           {",", ","},
        {" ", "Space"},      {keys::esc, "Esc"},   {keys::enter, "Enter"},
        {keys::backspace, "Backspace"},            {keys::up, "Up"},
        {keys::left, "Left"},                      {keys::function(1), "F1"},
        {keys::function(10), "F10"},               {keys::extended('\x86'), "F12"},
        {"\x01", "Ctrl-A"},  {"\x84", "\xC3\xA4"},  // a-umlaut by its glyph
        {"\xFF", "Byte-FF"}, {keys::extended('\x77'), "Scan-77"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(con::keyName(c.key), c.name);
        EXPECT_EQ(con::keyFromName(c.name), c.key) << c.name;
    }
}

TEST(KeyNames, NamesOfNoKeyAreRefused) {
    // Besides nonsense, the list holds second spellings: Byte-41 would be the letter A, which goes
    // by its own character. Case counts, so "up" is not Up. A lone \xC3 is half a UTF-8 character,
    // and \xE2\x82\xAC is a whole one that code page 437 lacks.
    for (const char* name : {"", "Foo", "up", "66", "Ctrl-H", "Ctrl-a", "Byte-41", "Byte-4", "Byte-GG",
                             "Scan-48", "Scan-", "F13", "\xC3", "\xE2\x82\xAC", "\xC3\xA4x", "\x01"}) {
        EXPECT_EQ(con::keyFromName(name), std::nullopt) << name;
    }
}

}  // namespace
