#include "services/web/exchange_store.h"
#include "services/web/web_answers.h"

#include <gtest/gtest.h>

namespace quillet::web {
namespace {

struct NameCase {
    const char* identifier;
    const char* fileName;
    std::optional<std::string> stored;
};

TEST(ExchangeStoreTest, StoredNamesAreMadeOnlyFromPlainParts) {
    const NameCase cases[] = {
        {"ABC123", "C0123456789abcdef0123456789abcdef.zip.enc", "ABC123_C0123456789abcdef0123456789abcdef.zip.enc"},
        {"ABC123", "S_00ff-00ff00ff00ff00ff00ff00ff00ff.zip.enc", "ABC123_S_00ff-00ff00ff00ff00ff00ff00ff00ff.zip.enc"},
        // Names short enough to be guessed are refused.
        {"ABC123", "0_12345.zip.enc", std::nullopt},
        {"ABC123", "C0123456789abcdef0123456789abcde.zip.enc", std::nullopt},
        {"ABC123", "../etc/passwd.zip.enc", std::nullopt},
        {"ABC123", "a/b.zip.enc", std::nullopt},
        {"ABC123", ".zip.enc", std::nullopt},
        {"ABC123", "plain.txt", std::nullopt},
        {"../up", "x.zip.enc", std::nullopt},
        {"", "x.zip.enc", std::nullopt},
        {"A_B", "x.zip.enc", std::nullopt},  // the first '_' separates identifier and name
        {"ABC", "x y.zip.enc", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(StoredName(c.identifier, c.fileName), c.stored) << c.identifier << " " << c.fileName;
    EXPECT_EQ(CheckedStoredName("ABC_0_1000000000000000000000000000000001.zip.enc"),
              "ABC_0_1000000000000000000000000000000001.zip.enc");
    EXPECT_FALSE(CheckedStoredName("ABC_0_1.zip.enc"));
    EXPECT_FALSE(CheckedStoredName("ABC..zip.enc"));
    EXPECT_FALSE(CheckedStoredName("..%2F..zip.enc"));
}

TEST(WebAnswersTest, DiscoveryListMasksTheKeyAndEndsEveryField) {
    WebConfig c;
    c.discoveryKeyHex = "00112233445566778899aabbccddeeff";
    c.discovered = {{"192.168.1.20", "50000"}};
    EXPECT_EQ(DiscoveryList(c, "ff000000000000000000000000000001"),
              "1</br>ff112233445566778899aabbccddeefe</br>192.168.1.20</br>50000</br>");
    c.discoveryKeyHex.clear();
    EXPECT_EQ(DiscoveryList(c, "ff000000000000000000000000000001"), "");
}

TEST(WebAnswersTest, UnknownIdentifierGetsTheDefaultRelayOrNone) {
    WebConfig c;
    c.relays = {{"ID1", "relay1.example", "50100"}};
    EXPECT_EQ(RelayFor(c, "ID1")->address, "relay1.example");
    EXPECT_FALSE(RelayFor(c, "ID2"));
    c.defaultRelay = {"", "relay.example", "50200"};
    EXPECT_EQ(RelayFor(c, "ID2")->port, "50200");
    EXPECT_EQ(EmailFor(c, "ID1"), "Error");
}

}  // namespace
}  // namespace quillet::web
