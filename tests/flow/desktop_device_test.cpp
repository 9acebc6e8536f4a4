// The desktop device: refuses what is not a web or store address and hands an accepted one to
// the opener as its single argument, with no shell in between.
#include "engine/device/desktop_device.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dv {
namespace {

namespace fs = std::filesystem;

// Puts a fake "xdg-open" first on PATH that writes each argument it gets on its own line.
class FakeOpener : public ::testing::Test {
 protected:
  // The fake opener appends what it was given to record. The canary is a file that would appear
  // only if a shell ran the command written inside an address.
  fs::path dir, record, canary;
  std::string old_path;

  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so the template has to be a writable array and
    // not a string literal.
    char tmpl[] = "/tmp/dv_opener_XXXXXX";
    dir = mkdtemp(tmpl);
    record = dir / "argv";
    canary = dir / "pwned";
    const fs::path script = dir / "xdg-open";
    // The stream is a temporary that closes at the end of the statement, so the script is complete
    // before it is run. It writes the argument count first: an address split at a blank would show
    // as argc=2.
    std::ofstream(script) << "#!/bin/sh\n"
                             "printf 'argc=%s\\n' \"$#\" >> '"
                          << record.string()
                          << "'\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                          << record.string() << "'; done\n";
    fs::permissions(script, fs::perms::owner_all);
    old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.string() + ":" + old_path).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path.c_str(), 1);
    fs::remove_all(dir);
  }
  // Gives an empty list when the opener was not run, as the file then does not exist.
  std::vector<std::string> recorded() {
    std::vector<std::string> lines;
    std::ifstream in(record);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
};

TEST_F(FakeOpener, RefusesAnythingButWebAndStoreAddresses) {
  DesktopDevice device("English");
  // The rows cover a scheme with nothing after it, other schemes, a leading dash, blanks and
  // control characters, and a missing colon.
  const char* refused[] = {
      "",
      "https://",
      "market://",
      "ftp://example.com/file",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "-https://example.com",
      "https://example.com/a b",
      "https://example.com/\n--help",
      "https://example.com/\t",
      "HTTPS//example.com",
  };
  for (const char* url : refused) EXPECT_FALSE(device.open_url(url)) << url;
  // An opener started by mistake could still be about to write, and the check below would then
  // pass too early.
  device.wait_for_openers();
  EXPECT_FALSE(fs::exists(record));
}

TEST_F(FakeOpener, AnAcceptedAddressIsOneArgumentAndNoShellReadsIt) {
  DesktopDevice device("English");
  // A shell expands ${IFS} to a blank, so the address holds no literal space, which would get it
  // refused, and would still create the canary if a shell read it.
  const std::string tricky =
      "https://example.com/p?a=1&b=$(touch${IFS}" + canary.string() + ");c=`id`|d;e'\"f";
  const std::vector<std::string> urls = {tricky, "http://example.com/",
                                         "market://details?id=com.drivolta.city"};
  for (const auto& url : urls) {
    ASSERT_TRUE(device.open_url(url)) << url;
    EXPECT_EQ(device.wait_for_openers(), 0);
  }
  std::vector<std::string> expected;
  for (const auto& url : urls) {
    expected.push_back("argc=1");
    expected.push_back(url);
  }
  EXPECT_EQ(recorded(), expected);
  EXPECT_FALSE(fs::exists(canary));
}

TEST_F(FakeOpener, AMissingOpenerIsAFailure) {
  DesktopDevice device("English", "com.drivolta.city", "dv-no-such-opener");
  // The third argument replaces the opener's name. The failure has to come back from open_url
  // itself, with no wait.
  EXPECT_FALSE(device.open_url("https://example.com/"));
}

TEST(DesktopDevice, LanguageComesFromTheOverrideOrTheEnvironment) {
  struct Case {
    const char* override_name;
    const char* lc_all;
    const char* lang;
    const char* expected;
  };
  // A null leaves the variable unset. LC_ALL goes before LANG, so be_BY over en_US gives
  // Belarusian, and the plain C locale falls back to English.
  const Case cases[] = {
      {"Russian", "en_US.UTF-8", "en_US.UTF-8", "Russian"},
      {"", nullptr, "uk_UA.UTF-8", "Ukrainian"},
      {"", "be_BY.UTF-8", "en_US.UTF-8", "Belarusian"},
      {"", nullptr, "C", "English"},
      {"", "C.UTF-8", nullptr, "English"},
      {"", nullptr, nullptr, "English"},
  };
  const char* saved_all = std::getenv("LC_ALL");
  const char* saved_msg = std::getenv("LC_MESSAGES");
  const char* saved_lang = std::getenv("LANG");
  // Copies are needed because setenv and unsetenv may invalidate what getenv returned. Afterwards
  // the old pointers serve only to tell a set variable from an unset one.
  const std::string keep_all = saved_all ? saved_all : "", keep_msg = saved_msg ? saved_msg : "",
                    keep_lang = saved_lang ? saved_lang : "";
  auto set = [](const char* var, const char* v) { v ? setenv(var, v, 1) : unsetenv(var); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    set("LC_ALL", c.lc_all);
    // Cleared so that the locale of the machine running the test cannot decide a case.
    unsetenv("LC_MESSAGES");
    set("LANG", c.lang);
    EXPECT_EQ(DesktopDevice(c.override_name).system_language(), c.expected);
  }
  set("LC_ALL", saved_all ? keep_all.c_str() : nullptr);
  set("LC_MESSAGES", saved_msg ? keep_msg.c_str() : nullptr);
  set("LANG", saved_lang ? keep_lang.c_str() : nullptr);
  EXPECT_EQ(DesktopDevice("English", "org.example.game").package_id(), "org.example.game");
}

}  // namespace
}  // namespace dv
