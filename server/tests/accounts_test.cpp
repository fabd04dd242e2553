// Accounts through the players' routes, in memory: registration, login and
// logout with their cookies; wrong passwords, names that collide by case,
// the rate limits; no password in clear text anywhere in the data folder or
// the logs; the administrator's rights.
#include <gtest/gtest.h>

#include <boost/asio/post.hpp>

#include <ctime>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>

#include <boost/range/iterator_range.hpp>

#include "players_fixture.hpp"
#include "server/players/administrator.hpp"
#include "server/storage/sqlite_statement.hpp"

namespace {

using namespace players_test;
using http::status;
using http::verb;

// The JSON body that both /api/register and /api/login take; the library does the quoting, so a
// test can pass a name with odd characters in it.
std::string credentials(const std::string& name, const std::string& password) {
    return nlohmann::json{{"name", name}, {"password", password}}.dump();
}

// The whole file as raw bytes, so that a search also works in a binary file such as the database,
// zero bytes included.
std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Accounts, RegisterLoginLogoutWithTheirCookies) {
    PlayersFixture f;
    const auto made = f.send(verb::post, "/api/register", credentials("Alice", "correct horse"));
    ASSERT_EQ(made.result(), status::created) << made.body();
    // Registration sets more than one cookie (the limits test below picks out vimba_known);
    // operator[] gives the first of them in the order they were added.
    const std::string set(made[http::field::set_cookie]);
    EXPECT_NE(set.find("; HttpOnly"), std::string::npos) << set;
    EXPECT_NE(set.find("; SameSite=Strict"), std::string::npos) << set;
    EXPECT_NE(set.find("; Path=/"), std::string::npos) << set;
    // A browser would not send a Secure cookie back over plain HTTP, so the attribute here would
    // end every login at once.
    EXPECT_EQ(set.find("Secure"), std::string::npos) << "plain HTTP: " << set;
    const std::string cookie = cookieOf(made);
    // The body is compared whole, so the order of the keys counts, and a field added to /api/me
    // has to be added to the administrator tests below as well.
    EXPECT_EQ(f.send(verb::get, "/api/me", "", cookie).body(), R"({"administrator":false,"name":"Alice","spectators":true})");

    EXPECT_EQ(f.send(verb::post, "/api/logout", "", cookie).result(), status::ok);
    // The old cookie is sent again on purpose: logout has to end the session in the store, not
    // just ask the browser to drop its cookie.
    EXPECT_EQ(f.send(verb::get, "/api/me", "", cookie).result(), status::unauthorized) << "the session is over";

    // Registered as "Alice", logged in as "alice": accounts are looked up by a key that ignores
    // case.
    const auto again = f.send(verb::post, "/api/login", credentials("alice", "correct horse"));
    ASSERT_EQ(again.result(), status::ok) << again.body();
    EXPECT_NE(cookieOf(again), cookie) << "a new session, a new token";
    EXPECT_EQ(f.send(verb::get, "/api/me", "", cookieOf(again)).result(), status::ok);
    // The right cookie name is not enough; the token has to belong to a session in the store.
    EXPECT_EQ(f.send(verb::get, "/api/me", "", "vimba_session=" + std::string(64, 'a')).result(), status::unauthorized);

    // A session past its time lets nobody in, and is forgotten.
    const std::string token = cookieOf(again).substr(std::string("vimba_session=").size());
    // The store is handed the time, so the test can ask as if 31 days had gone by without waiting.
    // It knows a token only by its hash.
    EXPECT_FALSE(f.store->sessionAccount(server::sessionTokenHash(token), std::time(nullptr) + 31 * 24 * 3600));
    f.store->endExpiredSessions(std::time(nullptr) + 31 * 24 * 3600);
    // Asked with the present time, at which the session would still be good: finding nothing shows
    // that its row is gone, not merely that it has expired.
    EXPECT_FALSE(f.store->sessionAccount(server::sessionTokenHash(token), std::time(nullptr)));
}

// The login's password check waits on the worker pool, whose threads are
// held here; meanwhile the loop answers another request.
TEST(Accounts, ALoginLeavesTheLoopFreeWhileItsHashRuns) {
    PlayersFixture f;
    ASSERT_EQ(f.send(verb::post, "/api/register", credentials("Alice", "correct horse")).result(), status::created);
    std::promise<void> release;
    const std::shared_future<void> held = release.get_future().share();
    // One task for each thread of the pool. A thread left free could run the hash before the
    // release, and the order of events would be down to chance. The future is shared because both
    // tasks wait on it.
    for (int thread = 0; thread < 2; ++thread) boost::asio::post(*f.pool, [held] { held.wait(); });

    std::vector<std::string> events;
    // The callback writes to `events` by reference, so the test must not return before the login
    // has been answered; the loop at the end sees to that.
    f.routes.respond(f.request(verb::post, "/api/login", credentials("Alice", "correct horse")), "127.0.0.1",
                     [&events](server::Response r) { events.push_back("login " + std::to_string(r.result_int())); });
    // poll() runs what is ready and does not block: the login gets as far as the held pool. Were
    // the hash run on the loop, "login 200" would be noted here, ahead of the daily request.
    f.io.poll();
    events.push_back("daily " + std::to_string(f.send(verb::get, "/api/daily").result_int()));
    // Only now can the hash run. Its answer comes back through the loop, so run_one() is called
    // until the second event is there.
    release.set_value();
    while (events.size() < 2) f.io.run_one();
    EXPECT_EQ(events, (std::vector<std::string>{"daily 200", "login 200"}));
}

TEST(Accounts, BehindTlsTheCookieIsSecure) {
    PlayersFixture f;
    server::Request r{verb::post, "/api/register", 11};
    r.set(http::field::host, "example.org");
    // The server itself speaks plain HTTP here; this header, as a proxy in front would set it, is
    // what tells it that the browser came over TLS.
    r.set("X-Forwarded-Proto", "https");
    r.body() = credentials("Alice", "correct horse");
    // Sets Content-Length from the body, so it has to come after the body is filled in.
    r.prepare_payload();
    const server::Response answer = f.answer(r);
    EXPECT_NE(std::string(answer[http::field::set_cookie]).find("; Secure"), std::string::npos);
}

TEST(Accounts, WrongPasswordsBadNamesAndCaseCollisionsAreRefused) {
    PlayersFixture f;
    ASSERT_EQ(f.send(verb::post, "/api/register", credentials("Alice", "correct horse")).result(), status::created);
    struct Case {
        const char* path;
        std::string body;
        status expected;
    };
    // A wrong password and an unknown name get the same status, so it does not tell which names
    // exist; a password that is not a string is also just a failed login. All cases come from one
    // address under the default limits, where registrations count too: many more cases could end
    // in too_many_requests instead.
    for (const Case& c : {Case{"/api/register", credentials("ALICE", "another one"), status::conflict},
                          Case{"/api/register", credentials("alice", "another one"), status::conflict},
                          Case{"/api/register", credentials("Al", "another one"), status::bad_request},
                          Case{"/api/register", credentials("Bob'--", "another one"), status::bad_request},
                          Case{"/api/register", credentials("Bob", "short"), status::bad_request},
                          Case{"/api/register", "not json", status::bad_request},
                          Case{"/api/login", credentials("Alice", "correct horsE"), status::unauthorized},
                          Case{"/api/login", credentials("Nobody", "correct horse"), status::unauthorized},
                          Case{"/api/login", R"({"name":"Alice","password":7})", status::unauthorized}}) {
        const auto answer = f.send(verb::post, c.path, c.body);
        EXPECT_EQ(answer.result(), c.expected) << c.path << " " << c.body << ": " << answer.body();
        // A refusal must not hand out a session or a browser proof along with its error.
        EXPECT_TRUE(answer[http::field::set_cookie].empty()) << c.body;
    }
    EXPECT_EQ(f.send(verb::get, "/api/register").result(), status::method_not_allowed);
}

// The limits cannot lock the owner out: guesses from many addresses use up
// the name's share, but the owner's browser, which logged in before, shows
// its proof and gets in with the right password; one address guessing at
// one name is held back on its own.
TEST(Accounts, AttemptsAreLimitedButTheOwnerIsNeverLockedOut) {
    // Small numbers, so that each limit is reached in a few requests. The steps below share these
    // counters, so their order and their addresses matter: a request added or moved can use up a
    // share that a later step counts on.
    server::AccountLimits limits;
    limits.attemptsPerName = 3;
    limits.attemptsPerAddress = 5;
    limits.attemptsPerNameAndAddress = 2;
    PlayersFixture f(limits);
    const auto made = f.send(verb::post, "/api/register", credentials("Alice", "correct horse"), "", "10.0.0.1");
    ASSERT_EQ(made.result(), status::created);
    std::string proof;
    // The proof comes in a Set-Cookie field of its own, so all of them are walked.
    for (const auto& field : boost::make_iterator_range(made.equal_range(http::field::set_cookie))) {
        const std::string set(field.value());
        if (set.starts_with("vimba_known=")) {
            // Only name=value is kept, as a browser would send it back; the attributes after the
            // first semicolon stay behind.
            proof = set.substr(0, set.find(';'));
            EXPECT_NE(set.find("; HttpOnly"), std::string::npos) << set;
            // The narrow path keeps the proof out of requests to other routes.
            EXPECT_NE(set.find("; Path=/api/login"), std::string::npos) << set;
        }
    }
    ASSERT_EQ(proof.size(), std::string("vimba_known=").size() + 64);
    // Three wrong guesses from three addresses use up the name's share.
    for (const char* address : {"10.0.0.2", "10.0.0.3", "10.0.0.4"})
        EXPECT_EQ(f.send(verb::post, "/api/login", credentials("Alice", "guess guess"), "", address).result(),
                  status::unauthorized);
    // The right password, from an address not used before: only the name's three spent attempts
    // can refuse it. "alice" and "Alice" draw on the same share.
    const auto limited = f.send(verb::post, "/api/login", credentials("alice", "correct horse"), "", "10.0.0.5");
    EXPECT_EQ(limited.result(), status::too_many_requests);
    EXPECT_FALSE(limited[http::field::retry_after].empty());
    // The owner's browser: let in, from any address; a proof of another
    // account, or made up, is no proof.
    EXPECT_EQ(f.send(verb::post, "/api/login", credentials("Alice", "correct horse"), proof, "10.0.0.7").result(),
              status::ok);
    // The proof lifts the name's limit and nothing more: the password is still checked, so this is
    // unauthorized and not too_many_requests.
    EXPECT_EQ(f.send(verb::post, "/api/login", credentials("Alice", "guess guess"), proof, "10.0.0.8").result(),
              status::unauthorized);
    // As long as a real proof, so it is refused for its value and not for its length.
    const std::string forged = "vimba_known=" + std::string(64, 'a');
    EXPECT_EQ(f.send(verb::post, "/api/login", credentials("Alice", "correct horse"), forged, "10.0.0.9").result(),
              status::too_many_requests);
    ASSERT_EQ(f.send(verb::post, "/api/register", credentials("Bobby", "correct horse"), "", "10.0.1.1").result(),
              status::created);
    // A genuine proof, made for Bobby's account id: it shows that a proof is tied to one account.
    // The store is asked by the lower-case key.
    const std::string bobsProof = "vimba_known=" + f.players->accounts.browserProof(f.store->accountByKey("bobby")->id);
    EXPECT_EQ(f.send(verb::post, "/api/login", credentials("Alice", "correct horse"), bobsProof, "10.0.0.10").result(),
              status::too_many_requests);
    // One address at one name: two attempts, then held back there alone,
    // proof or not; the same address at another name goes on.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(f.send(verb::post, "/api/login", credentials("Bobby", "guess guess"), "", "10.0.2.1").result(),
                  status::unauthorized);
    // Bobby has had two of three attempts and this address two of five, so only the limit of two
    // for the pair can be what refuses the right password.
    EXPECT_EQ(f.send(verb::post, "/api/login", credentials("Bobby", "correct horse"), "", "10.0.2.1").result(),
              status::too_many_requests);
    // No such account, hence unauthorized; what counts is that the address is not held back at
    // another name.
    EXPECT_EQ(f.send(verb::post, "/api/login", credentials("Carol", "guess guess"), "", "10.0.2.1").result(),
              status::unauthorized);
    // One address: five attempts in its window, then refused, whatever the name.
    for (const char* name : {"Dave", "Erin", "Gina", "Hugo"})
        EXPECT_NE(f.send(verb::post, "/api/login", credentials(name, "guess guess"), "", "10.0.0.1").result(),
                  status::too_many_requests) << name;
    EXPECT_EQ(f.send(verb::post, "/api/register", credentials("Frank", "correct horse"), "", "10.0.0.1").result(),
              status::too_many_requests);
    // Created, not a conflict: the refused request left no account behind, and the limit held for
    // that address alone.
    EXPECT_EQ(f.send(verb::post, "/api/register", credentials("Frank", "correct horse"), "", "10.0.0.6").result(),
              status::created);
}

TEST(Accounts, NoPasswordInClearTextInTheDataFolderOrTheLogs) {
    PlayersFixture f;
    // Unusual enough that finding it in a file or a log can only mean that it was written there.
    const std::string password = "Salasana-7e1f-kirjain";
    std::ostringstream logs;
    // Both streams write into `logs` while the requests run; the old buffers are kept to be put
    // back.
    auto* err = std::cerr.rdbuf(logs.rdbuf());
    auto* log = std::clog.rdbuf(logs.rdbuf());
    const auto made = f.send(verb::post, "/api/register", credentials("Alice", password));
    f.send(verb::post, "/api/login", credentials("Alice", password));
    // The wrong guess contains the password, so the search also catches a log line that quotes
    // failed attempts.
    f.send(verb::post, "/api/login", credentials("Alice", password + "x"));
    // Put back before the first ASSERT, which returns from the test on failure and would leave the
    // streams pointing at a destroyed buffer.
    std::cerr.rdbuf(err);
    std::clog.rdbuf(log);
    ASSERT_EQ(made.result(), status::created);
    const std::string token = cookieOf(made).substr(std::string("vimba_session=").size());

    const auto stored = f.store->accountByKey("alice");
    ASSERT_TRUE(stored);
    // The stored text names its algorithm and version ahead of the hash, and passwordMatches works
    // from that text alone.
    EXPECT_TRUE(stored->passwordHash.starts_with("$argon2id$v=19$")) << stored->passwordHash;
    EXPECT_TRUE(server::passwordMatches(password, stored->passwordHash));
    // Walks the whole folder while the store is still open, so files SQLite keeps beside the
    // database are searched too.
    for (const auto& entry : fs::recursive_directory_iterator(f.data)) {
        if (!entry.is_regular_file()) continue;
        const std::string bytes = fileBytes(entry.path());
        EXPECT_EQ(bytes.find(password), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find(token), std::string::npos) << "the session token, in " << entry.path();
    }
    EXPECT_EQ(logs.str().find(password), std::string::npos);
    EXPECT_EQ(made.body().find(password), std::string::npos);
}

TEST(Accounts, OnlyTheNamedAdministratorModerates) {
    // The setting is in lower case and the account registers as "Boss": the administrator is
    // recognised whatever the case.
    PlayersFixture f({}, "boss");
    const std::string boss = cookieOf(f.send(verb::post, "/api/register", credentials("Boss", "correct horse")));
    const std::string alice = cookieOf(f.send(verb::post, "/api/register", credentials("Alice", "correct horse")));
    EXPECT_EQ(f.send(verb::get, "/api/me", "", boss).body(), R"({"administrator":true,"name":"Boss","spectators":true})");
    const std::string hide = R"({"name":"alice","hidden":true})";
    EXPECT_EQ(f.send(verb::post, "/api/admin/hide", hide, alice).result(), status::forbidden);
    // Without a cookie the answer is forbidden as well, the same as for a player who is logged in
    // but has no such right.
    EXPECT_EQ(f.send(verb::post, "/api/admin/hide", hide).result(), status::forbidden);
    // The status alone would not show that the refused requests changed nothing, so the store is
    // asked.
    EXPECT_FALSE(f.store->accountByKey("alice")->hidden);
    EXPECT_EQ(f.send(verb::post, "/api/admin/hide", hide, boss).result(), status::ok);
    EXPECT_TRUE(f.store->accountByKey("alice")->hidden);

    EXPECT_EQ(f.send(verb::post, "/api/admin/block", R"({"address":"10.1.2.3","blocked":true})", boss).result(),
              status::ok);
    // The text has to be an address from end to end; a good beginning does not carry the rest in.
    EXPECT_EQ(f.send(verb::post, "/api/admin/block", R"({"address":"10.1.2.3; rm","blocked":true})", boss).result(),
              status::bad_request);
    // A block is held twice, in the running server's set and in the store; the refused address
    // must be in neither.
    EXPECT_EQ(f.players->blocked, std::set<std::string>{"10.1.2.3"});
    EXPECT_EQ(f.store->blockedAddresses(), std::vector<std::string>{"10.1.2.3"});
    // The administrator passes the check of rights, so the answer is about the game, which does
    // not exist.
    EXPECT_EQ(f.send(verb::post, "/api/admin/end", R"({"game":"0123456789abcdef"})", boss).result(),
              status::not_found);

    // Without a setting there is no administrator at all.
    PlayersFixture none({}, "", "-none");
    // The name "Admin" gives no rights by itself; with an empty setting no account has them.
    const std::string first = cookieOf(none.send(verb::post, "/api/register", credentials("Admin", "correct horse")));
    EXPECT_EQ(none.send(verb::post, "/api/admin/hide", R"({"name":"admin","hidden":true})", first).result(),
              status::forbidden);
}

// The administrator named at start is an account already, or made then
// from a password file: nobody can take the name by registering it later,
// in any case of its letters.
TEST(Accounts, TheAdministratorsNameCannotBeTaken) {
    PlayersFixture f({}, "boss");
    const auto cost = server::interactiveCost();
    // Returns what is wrong, or nothing when the administrator's account is there. An empty path
    // means no password file, so a missing account cannot be made.
    const auto missing = server::administratorProblem(*f.store, "boss", {}, cost, 0);
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->find("no such account"), std::string::npos) << *missing;
    // Each of the next calls has one fault: a space in the name, a file that is not there, a
    // password too short to register with.
    EXPECT_TRUE(server::administratorProblem(*f.store, "bo ss", {}, cost, 0));
    EXPECT_TRUE(server::administratorProblem(*f.store, "boss", f.data / "no-such-file", cost, 0));
    std::ofstream(f.data / "short") << "short\n";
    EXPECT_TRUE(server::administratorProblem(*f.store, "boss", f.data / "short", cost, 0));
    // None of the failed calls may leave a half-made account that would hold the name.
    EXPECT_FALSE(f.store->accountByKey("boss"));

    // Only the first line is the password: "correct horse", without its line end and without "next
    // line".
    std::ofstream(f.data / "password") << "correct horse\nnext line\n";
    // The account keeps the spelling given here, "Boss", which /api/me shows at the end, while its
    // key is "boss".
    EXPECT_FALSE(server::administratorProblem(*f.store, "Boss", f.data / "password", cost, 0));
    const auto made = f.store->accountByKey("boss");
    ASSERT_TRUE(made);
    EXPECT_TRUE(server::passwordMatches("correct horse", made->passwordHash));
    // Once there, the file changes nothing; the name is taken in every case.
    std::ofstream(f.data / "other") << "another password\n";
    EXPECT_FALSE(server::administratorProblem(*f.store, "BOSS", f.data / "other", cost, 0));
    // The first password still fits, so a start with another file does not reset an existing
    // administrator's password.
    EXPECT_TRUE(server::passwordMatches("correct horse", f.store->accountByKey("boss")->passwordHash));
    EXPECT_EQ(f.send(verb::post, "/api/register", credentials("BOSS", "correct horse")).result(), status::conflict);
    const auto in = f.send(verb::post, "/api/login", credentials("BOSS", "correct horse"));
    EXPECT_EQ(f.send(verb::get, "/api/me", "", cookieOf(in)).body(),
              R"({"administrator":true,"name":"Boss","spectators":true})");
}

TEST(Accounts, APostFromAnotherOriginIsRefused) {
    PlayersFixture f;
    server::Request r{verb::post, "/api/register", 11};
    r.set(http::field::host, "127.0.0.1:8080");
    // Origin names another site than Host, as a browser reports when a page elsewhere sends the
    // form. A post without an Origin goes through, as in the TLS test above.
    r.set(http::field::origin, "http://evil.example");
    r.body() = credentials("Alice", "correct horse");
    r.prepare_payload();
    EXPECT_EQ(f.answer(r).result(), status::forbidden);
    // The request is turned away before it has any effect: no account was made.
    EXPECT_FALSE(f.store->accountByKey("alice"));
}

}  // namespace
