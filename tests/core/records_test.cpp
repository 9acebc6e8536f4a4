// What a long headless run keeps in memory: the log and the stand-ins' records stay bounded and
// keep their newest entries.
#include <gtest/gtest.h>

#include "engine/core/null_backends.h"
#include "platform/log.h"
#include "platform/service_queue.h"

namespace dv::test {
namespace {

TEST(Records, ALongLogKeepsItsNewestLinesAndTheAutomationReadsWhatIsKeptInOrder) {
  Log log(false);
  const std::size_t total = Log::kMaxLines * 3 + 17;
  std::size_t next_unread = 0;
  // Reads each 1,000 lines lose nothing; the last read comes after more than the log keeps.
  auto read = [&](std::size_t written, bool lost) {
    auto fresh = log.take_new();
    ASSERT_FALSE(fresh.empty());
    const std::size_t first = std::stoul(fresh.front().text);
    if (lost)
      EXPECT_GT(first, next_unread);
    else
      EXPECT_EQ(first, next_unread);
    for (std::size_t k = 0; k < fresh.size(); ++k) {
      EXPECT_EQ(fresh[k].text, std::to_string(first + k));
      EXPECT_EQ(fresh[k].level, (first + k) % 7 ? LogLevel::info : LogLevel::error);
    }
    next_unread = first + fresh.size();
    EXPECT_EQ(next_unread, written);
  };
  for (std::size_t i = 0; i < total; ++i) {
    log.write(i % 7 ? LogLevel::info : LogLevel::error, std::to_string(i));
    ASSERT_LE(log.lines().size(), Log::kMaxLines);
    if (i + 1 <= Log::kMaxLines * 2 && (i + 1) % 1000 == 0) read(i + 1, false);
  }
  read(total, true);
  EXPECT_EQ(log.lines().back().text, std::to_string(total - 1));
  EXPECT_TRUE(log.take_new().empty());
}

// A web service's answer can be any size and lines quote it: each line is cut, between
// characters, and says how much was left out.
TEST(Records, ALongLineIsCutBetweenCharactersAndSaysSo) {
  Log log(false);
  const std::string fits(Log::kMaxLineBytes, 'a');
  log.info(fits);
  EXPECT_EQ(log.lines().back().text, fits);

  const std::string huge = "Detect Country system 1: " + std::string(1'000'000, 'x');
  log.error(huge);
  const std::string& cut = log.lines().back().text;
  EXPECT_LT(cut.size(), Log::kMaxLineBytes + 64);
  EXPECT_EQ(cut.substr(0, Log::kMaxLineBytes), huge.substr(0, Log::kMaxLineBytes));
  EXPECT_EQ(cut.substr(Log::kMaxLineBytes),
            std::string(Log::kCutMark) + std::to_string(huge.size() - Log::kMaxLineBytes) +
                " more bytes]");

  // Two-byte letters across the limit: the cut never splits one.
  std::string russian = "x";
  while (russian.size() < Log::kMaxLineBytes + 10) russian += "ш";
  log.info(russian);
  const std::string& kept = log.lines().back().text;
  const std::size_t end = kept.find(Log::kCutMark);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(end, Log::kMaxLineBytes - 1);
  EXPECT_EQ(kept.substr(0, end), russian.substr(0, end));
}

// The game retries a failed rewarded load at every answer, so on the stand-in it loads once a
// frame for as long as it runs.
TEST(Records, AnAdRetriedEveryFrameKeepsTheStandInsRecordBounded) {
  ServiceQueue results;
  NullVideoAds video(results);
  for (int i = 0; i < 20000; ++i) video.load("rewardedVideo" + std::to_string(i), {});
  EXPECT_LE(video.calls.size(), kMaxRecorded);
  EXPECT_GE(video.calls.size(), kMaxRecorded / 2);
  EXPECT_EQ(video.calls.back(), "load rewardedVideo19999");
  const std::size_t n = video.calls.size();
  EXPECT_EQ(video.calls.front(), "load rewardedVideo" + std::to_string(20000 - n));
}

}  // namespace
}  // namespace dv::test
