// The page's messages as the server reads them: each kind, and every way a
// message is refused without changing anything.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "server/wire/protocol.hpp"

namespace {

using namespace server::protocol;

// An id is 16 lower-case hex digits: the refused messages below include one in capitals and one of
// 15 digits. The token is twice as long.
const std::string kId = "0123456789abcdef";
const std::string kToken = "0123456789abcdef0123456789abcdef";

// The parser returns a variant. Each kind is asserted before std::get, which would throw on
// another alternative and hide the text that failed.
TEST(Protocol, EachMessageKindIsRead) {
    // Each row holds the text, then the board and language expected from it. A missing board reads
    // as "" and a missing language as "fi".
    for (const auto& [text, board, language] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {R"({"type":"play"})", "", "fi"},
             {R"({"type":"play","board":"daily","language":"en"})", "daily", "en"},
             {R"({"type":"play","language":"fi"})", "", "fi"}}) {
        const auto play = parseClientMessage(text, 4096);
        ASSERT_TRUE(std::holds_alternative<Play>(play)) << text;
        EXPECT_EQ(std::get<Play>(play).board, board) << text;
        EXPECT_EQ(std::get<Play>(play).language, language) << text;
    }
    const auto keys = parseClientMessage(R"({"type":"keys","data":"\u001b[A6"})", 4096);
    ASSERT_TRUE(std::holds_alternative<Keys>(keys));
    EXPECT_EQ(std::get<Keys>(keys).data, "\x1b[A6");
    // The first raw string ends with the opening quote of the id's value, and the last begins with
    // its closing quote.
    const auto watch = parseClientMessage(R"({"type":"watch","game":")" + kId + R"("})", 4096);
    ASSERT_TRUE(std::holds_alternative<Watch>(watch));
    EXPECT_EQ(std::get<Watch>(watch).game, kId);
    const auto resume = parseClientMessage(R"({"type":"resume","game":")" + kId + R"(","token":")" + kToken + R"("})", 4096);
    ASSERT_TRUE(std::holds_alternative<Resume>(resume));
    EXPECT_EQ(std::get<Resume>(resume).token, kToken);
    const auto off = parseClientMessage(R"({"type":"spectators","allowed":false})", 4096);
    ASSERT_TRUE(std::holds_alternative<SetSpectators>(off));
    EXPECT_FALSE(std::get<SetSpectators>(off).allowed);
    // An end message may come without a token, which then reads as "". A resume message without
    // one is refused, as the bad messages below show.
    const auto own = parseClientMessage(R"({"type":"end","game":")" + kId + R"("})", 4096);
    ASSERT_TRUE(std::holds_alternative<EndRun>(own));
    EXPECT_EQ(std::get<EndRun>(own).game, kId);
    EXPECT_EQ(std::get<EndRun>(own).token, "");
    const auto byToken = parseClientMessage(R"({"type":"end","game":")" + kId + R"(","token":")" + kToken + R"("})", 4096);
    ASSERT_TRUE(std::holds_alternative<EndRun>(byToken));
    EXPECT_EQ(std::get<EndRun>(byToken).token, kToken);
}

// What a client writes is read back as the same message.
TEST(Protocol, AClientsMessagesReadBackAsWritten) {
    // The letters a and b are hex digits, so these pass the same check of form as real ids and
    // tokens.
    const std::string game(16, 'a'), token(32, 'b');
    // std::get is used here without asking for the kind first: a message read back as another kind
    // throws, and the test fails by that.
    const auto back = [](const std::string& text) { return parseClientMessage(text, 4096); };
    EXPECT_EQ(std::get<Play>(back(clientMessage(Play{}))).board, "");
    EXPECT_EQ(std::get<Play>(back(clientMessage(Play{"daily", "fi"}))).board, "daily");
    EXPECT_EQ(std::get<Play>(back(clientMessage(Play{"", "en"}))).language, "en");
    const auto resume = std::get<Resume>(back(clientMessage(Resume{game, token})));
    EXPECT_EQ(resume.game, game);
    EXPECT_EQ(resume.token, token);
    EXPECT_EQ(std::get<Continue>(back(clientMessage(Continue{game}))).game, game);
    EXPECT_EQ(std::get<Watch>(back(clientMessage(Watch{game}))).game, game);
    // Keys are any bytes a terminal sends, quotes and escapes included.
    const std::string keys = "\x1b[A\"\\\n\t\u00e4";
    // ESC, the newline, the tab, the quote and the backslash cannot stand bare in a JSON string,
    // so this holds only if the writer escapes them and the parser undoes it.
    EXPECT_EQ(std::get<Keys>(back(clientMessage(Keys{keys}))).data, keys);
    EXPECT_FALSE(std::get<SetSpectators>(back(clientMessage(SetSpectators{false}))).allowed);
    EXPECT_TRUE(std::get<SetSpectators>(back(clientMessage(SetSpectators{true}))).allowed);
    // No token has to come back as no token, although one of the wrong length, such as "short", is
    // refused.
    const auto own = std::get<EndRun>(back(clientMessage(EndRun{game, {}})));
    EXPECT_EQ(own.game, game);
    EXPECT_EQ(own.token, "");
    EXPECT_EQ(std::get<EndRun>(back(clientMessage(EndRun{game, token}))).token, token);
}

TEST(Protocol, BadMessagesAreRefusedWithAReason) {
    // The list goes from text that is no JSON object, through a wrong type and missing or mistyped
    // fields, to values of the wrong form. The first of the last three lacks its closing brace;
    // the other two name languages that are not accepted.
    const std::vector<std::string> bad = {
        "",
        "not json",
        "[1,2]",
        R"({"type":1})",
        R"({"type":"fly"})",
        R"({"type":"keys"})",
        R"({"type":"keys","data":7})",
        R"({"type":"watch","game":"../../etc/passwd"})",
        R"({"type":"watch","game":"0123456789ABCDEF"})",
        R"({"type":"watch","game":"0123456789abcde"})",
        R"({"type":"resume","game":")" + kId + R"(","token":"short"})",
        R"({"type":"resume","game":")" + kId + R"("})",
        R"({"type":"spectators","allowed":"no"})",
        R"({"type":"end"})",
        R"({"type":"end","game":")" + kId + R"(","token":"short"})",
        R"({"type":"play")",
        R"({"type":"play","language":"sv"})",
        R"({"type":"play","language":"../en"})",
    };
    for (const std::string& text : bad) {
        // Each text is far below 4096 bytes, so none is refused for its size.
        const auto message = parseClientMessage(text, 4096);
        ASSERT_TRUE(std::holds_alternative<Refused>(message)) << text;
        EXPECT_FALSE(std::get<Refused>(message).message.empty()) << text;
    }
}

TEST(Protocol, AMessageOverTheLimitIsNotEvenParsed) {
    // 23 bytes before the letters, 5000 letters and 2 bytes after them make 5025: under the limit
    // of 8192, over that of 4096. The same text passes with the first, so only the size can be the
    // reason for the refusal.
    const std::string keys = R"({"type":"keys","data":")" + std::string(5000, 'a') + R"("})";
    EXPECT_TRUE(std::holds_alternative<Keys>(parseClientMessage(keys, 8192)));
    const auto refused = parseClientMessage(keys, 4096);
    ASSERT_TRUE(std::holds_alternative<Refused>(refused));
    EXPECT_EQ(std::get<Refused>(refused).message, "message too large");
}

// The events are compared as exact text, with the fields in alphabetical order, so a change in
// their order alone fails here.
TEST(Protocol, ServerEventsAreJson) {
    EXPECT_EQ(joined(kId, true, kToken), R"({"game":")" + kId + R"(","role":"player","token":")" + kToken + R"(","type":"joined"})");
    // The token is passed in but must not appear: whoever holds it can resume the game as its
    // player, and a spectator may not.
    EXPECT_EQ(joined(kId, false, kToken), R"({"game":")" + kId + R"(","role":"spectator","type":"joined"})");
    EXPECT_EQ(ended(kId, true, "victory"), R"({"game":")" + kId + R"(","outcome":"victory","state":"finished","type":"ended"})");
    // An unfinished game is "resumable" and has no outcome field at all, not an empty one.
    EXPECT_EQ(ended(kId, false, ""), R"({"game":")" + kId + R"(","state":"resumable","type":"ended"})");
    // serverStopping is written only when it is true; the event above, without the argument, lacks
    // the field.
    EXPECT_EQ(ended(kId, false, "", true),
              R"({"game":")" + kId + R"(","serverStopping":true,"state":"resumable","type":"ended"})");
    EXPECT_EQ(error("a \"quote\""), R"({"message":"a \"quote\"","type":"error"})");
}

TEST(Protocol, ToneLinesFromTheGame) {
    // Both start at -1, which neither good line contains, so the checks show that the parser wrote
    // them.
    int hz = -1;
    double s = -1;
    ASSERT_TRUE(parseToneLine("tone 800 0.054945\n", hz, s));
    EXPECT_EQ(hz, 800);
    EXPECT_DOUBLE_EQ(s, 0.054945);
    // The newline at the end is optional, and 0 is a valid frequency though a negative one is not.
    ASSERT_TRUE(parseToneLine("tone 0 1.5", hz, s));
    EXPECT_EQ(hz, 0);
    // Missing fields, words in place of numbers, a negative frequency, a duration of 1e9 and
    // another leading word are each refused. What hz and s hold after a refusal is not checked.
    for (const char* bad : {"", "tone", "tone 800", "tone x 1", "tone 800 y", "tone -5 1", "tone 800 1e9", "beep 1 1"})
        EXPECT_FALSE(parseToneLine(bad, hz, s)) << bad;
}

}  // namespace
