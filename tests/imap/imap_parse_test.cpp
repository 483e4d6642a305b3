// Tables for the IMAP store's small parsers and the CLI's .netrc lookup.

#include "platform/imap/ImapErrors.h"
#include "platform/imap/ImapFolder.h"
#include "platform/imap/ImapResponse.h"
#include "platform/imap/ImapUrl.h"
#include "platform/imap/MailboxName.h"
#include "shell/CliPassword.h"

#include <gtest/gtest.h>

#include <sstream>

namespace brisk::imap {
namespace {

TEST(ImapUrl, AddressesAndTheirTransportRule)
{
    // The address as shown, then "tls" (implicit) or "starttls" (required); "!" when refused.
    const std::pair<const char*, const char*> cases[] = {
        {"imaps://me%40example.com@mail.example.org/", "imaps://me@example.com@mail.example.org:993/ tls"},
        {"IMAPS://u@mail.example.org:1993", "imaps://u@mail.example.org:1993/ tls"},
        {"imap://u@127.0.0.1:1143/", "imap://u@127.0.0.1:1143/"},
        {"imap://u@[::1]/", "imap://u@[::1]:143/"},
        {"imap://u@mail.example.org/", "imap://u@mail.example.org:143/ starttls"},
        {"imap://u@127.0.0.2/", "imap://u@127.0.0.2:143/ starttls"},
        {"imap://u@localhost/", "imap://u@localhost:143/ starttls"},
        {"imap://mail.example.org/", "!"}, {"imap://u:secret@mail.example.org/", "!"}, {"imap://u@host:0/", "!"},
        {"imap://u@host:70000/", "!"}, {"imap://u@host:x/", "!"}, {"imap://u@host/INBOX", "!"},
        {"imap://u@/", "!"}, {"imap://u%0d%0aX@host/", "!"}, {"imap://u@ho st/", "!"},
    };
    for (const auto& [text, expected] : cases) {
        std::string got = "!";
        try {
            const ImapUrl url = parseImapUrl(text);
            got = url.display() + (url.implicitTls ? " tls" : "") + (url.startTlsRequired() ? " starttls" : "");
        } catch (const StoreError&) {
        }
        EXPECT_EQ(got, expected) << text;
    }
    EXPECT_TRUE(isImapUrl("ImAp://x"));
    EXPECT_FALSE(isImapUrl("/home/me/imap://x"));
}

// Hands out a text in pieces of `step` bytes, then reports the end.
struct Pieces : ByteSource {
    Pieces(std::string text, std::size_t step) : text(std::move(text)), step(step) {}
    std::size_t readSome(char* buffer, std::size_t size) override
    {
        if (at == text.size())
            throw StoreDisconnected("end of the test's bytes");
        const std::size_t n = text.copy(buffer, std::min(size, step), at);
        at += n;
        return n;
    }
    std::string text;
    std::size_t step, at = 0;
};

std::string render(const ImapValue& v)
{
    using K = ImapValue::Kind;
    std::string out;
    for (const auto& item : v.items)
        out += (out.empty() ? "" : " ") + render(item);
    if (v.kind != K::List)
        return v.kind == K::Nil ? "(nil)" : v.kind == K::Atom ? v.text : "'" + v.text + "'";
    return "(" + out + ")";
}

TEST(ImapResponse, ResponsesAndFaultsWholeAndInPieces)
{
    // Bytes, then the response rendered, or "!" and a part of the error.
    const std::pair<std::string, std::string> cases[] = {
        {"* LIST (\\HasNoChildren \\Sent) \"/\" \"Sent Items\"\r\n", "*|||LIST;(\\HasNoChildren \\Sent);'/';'Sent Items';"},
        {"* LIST () NIL INBOX\r\n", "*|||LIST;();(nil);INBOX;"},
        {"* 3 FETCH (UID 7 BODY[HEADER.FIELDS (DATE FROM)] {8}\r\nab\r\ncd\r\n)\r\n",
         "*|||3;FETCH;(UID 7 BODY[HEADER.FIELDS (DATE FROM)] 'ab\r\ncd\r\n');"},
        {"* 1 FETCH (BODY[] {0}\r\n)\n", "*|||1;FETCH;(BODY[] '');"},
        {"* LIST () \"/\" \"say \\\"hi\\\" \\\\ there\"\r\n", "*|||LIST;();'/';'say \"hi\" \\ there';"},
        {"b12 OK [READ-ONLY] EXAMINE done\r\n", "b12|OK|[READ-ONLY] EXAMINE done|"},
        {"* ok [UIDVALIDITY 5] fine\r\n", "*|OK|[UIDVALIDITY 5] fine|"},
        {"+ go ahead\r\n", "+||go ahead|"},
        {"* 1 FETCH (UID 7\r\n", "!ends inside a list"},
        {"* LIST () \"/\" \"open\r\n", "!ends inside a quoted string"},
        {"* 1 FETCH (BODY[] {5}\r\nab", "!end of the test's bytes"},
        {"* 1 FETCH (BODY[] {65}\r\n", "!announced 65 bytes, more than the 64 allowed"},
        {"* 1 FETCH (BODY[] {}\r\n", "!malformed literal size"},
        {"* (x)\r\n", "!malformed data"},
        {"b1 garbage\r\n", "!answered a command with \"garbage\""},
        {" OK\r\n", "!without a tag"},
        {"* " + std::string(300, 'x') + "\r\n", "!longer than 256 bytes"},
        {"* LIST " + std::string(20, '(') + "\r\n", "!nested too deeply"},
    };
    const ResponseLimits limits{.maxLineBytes = 256, .maxLiteralBytes = 64};
    for (const auto& [bytes, expected] : cases) {
        for (std::size_t step : {std::size_t(1), std::size_t(7), std::size_t(4096)}) {
            Pieces source(bytes, step);
            ResponseReader reader(source);
            std::string got = "!";
            try {
                const Response r = reader.read(limits);
                got = r.tag + "|" + r.status + "|" + r.text + "|";
                for (const auto& w : r.words)
                    got += render(w) + ";";
            } catch (const StoreError& e) {
                got += e.what();
            }
            // An error matches when the expected text is a part of its message.
            const bool found = expected[0] == '!' && got.find(expected.substr(1)) != std::string::npos;
            EXPECT_EQ(found ? expected : got, expected) << "in pieces of " << step;
        }
    }
}

TEST(ImapNames, ModifiedUtf7DatesUidSets)
{
    const std::pair<const char*, const char*> names[] = {
        {"Entw&APw-rfe", "Entwürfe"}, {"Tom &- Jerry", "Tom & Jerry"}, {"&Jjo-!", "☺!"},
        {"&2D3eAA-", "😀"},            {"&@@-", "&@@-"},                 {"&2D0-", "&2D0-"},
        {"open&AGE", "open&AGE"},      {"Sent", "Sent"},
    };
    for (const auto& [raw, text] : names)
        EXPECT_EQ(decodeMailboxName(raw), text) << raw;
    EXPECT_EQ(splitMailboxName("a.b.c", "."), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(splitMailboxName("a/b", ""), (std::vector<std::string>{"a/b"}));

    EXPECT_EQ(parseInternalDate("01-Jan-2020 00:00:00 +0000"), 1577836800);
    EXPECT_EQ(parseInternalDate(" 1-Jan-2020 00:00:00 +0130"), 1577836800 - 5400);
    EXPECT_EQ(parseInternalDate("31-Dec-2019 23:00:00 -0100"), 1577836800);
    for (const char* bad : {"01-Jax-2020 00:00:00 +0000", "01-Jan-2020 00:00:00", "01-Jan-2020 25:00:00 +0000",
                            "01-Jan-2020 00:00:00 +0000 trailing", ""})
        EXPECT_FALSE(parseInternalDate(bad)) << bad;

    EXPECT_EQ(uidSet({1, 2, 3, 5, 7, 8}) + " " + uidSet({42}), "1:3,5,7:8 42");
    EXPECT_EQ(quoteMailbox("a \"b\" \\c"), "\"a \\\"b\\\" \\\\c\"");
    EXPECT_THROW(quoteMailbox("a\r\nb"), StoreError);
}

TEST(CliPassword, NetrcEntries)
{
    const std::string netrc = "machine other.example login me password nope\n"
                              "machine mail.example.org\n  login someone password theirs\n"
                              "macdef init\ncd /\nmachine mail.example.org login me password fake\n\n"
                              "machine mail.example.org login me password mine account x\n"
                              "default password fallback\n";
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"mail.example.org", "me", "mine"},     {"mail.example.org", "someone", "theirs"},
        {"other.example", "me", "nope"},        {"unknown.example", "me", "fallback"},
        {"other.example", "you", "fallback"},
    };
    for (const auto& [machine, login, password] : cases) {
        std::istringstream in(netrc);
        EXPECT_EQ(netrcPassword(in, machine, login), std::optional<std::string>(password)) << machine << " " << login;
    }
    std::istringstream noDefault("machine a login b password c\n");
    EXPECT_EQ(netrcPassword(noDefault, "x", "b"), std::nullopt);
}

} // namespace
} // namespace brisk::imap
