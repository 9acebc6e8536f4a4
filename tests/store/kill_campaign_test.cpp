// The game itself, headless, killed with SIGKILL at random moments while every frame writes a
// counter, a string that follows it and a money-for-gold exchange, with a new-game wipe now and
// then. After each kill the store must open cleanly and hold whole frames only.
//
// DV_KILLS sets the number of kills (30 by default; scripts/soak-kill runs 300), DV_KILL_SEED
// repeats a campaign.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "engine/store/sqlite_store.h"

namespace dv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kCounter = "kill_counter";
constexpr const char* kText = "kill_text";
constexpr const char* kMoney = "moneys_save";
constexpr const char* kGold = "goldparts_save";
constexpr const char* kNoRating = "no_rating_save";
constexpr std::int64_t kGoldPrice = 800;         // money for one gold part at the exchange
constexpr std::int64_t kWealth = 1'600'000'000;  // money + kGoldPrice × gold, always
constexpr int kWipeEvery = 20;                   // frames
constexpr int kFramesPerRun = 4000;              // more than a run lives
constexpr unsigned kKillWithinFrames = 120;      // a kill comes within this many frames
constexpr int kRunStride = 1'000'000;            // counters of run r start above r × this

unsigned long env_number(const char* name, unsigned long fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtoul(value, nullptr, 10) : fallback;
}

// Run r's script: each frame sets the counter, exchanges 800 money for a gold part and sets the
// string to the counter. The automation commits each setpref at once, so the counter lands one
// commit before the string, and the exchange lands with the string. Every kWipeEvery frames a new
// game wipes the store, which is seeded again with the same wealth.
std::string campaign_script(int run) {
  std::string s = "log\nload 2\nscene\n";
  for (int frame = 1; frame <= kFramesPerRun; ++frame) {
    if (frame % kWipeEvery == 0) {
      s += "load 1\nframes 1\ncall Start_game ButtonNewGame\ncall Start_game ButtonNewGameYes\n";
      s += "setpref " + std::string(kMoney) + " int " + std::to_string(kWealth) + "\n";
      s += "setpref " + std::string(kGold) + " int 0\nload 2\n";
    }
    const std::string n = std::to_string(run * kRunStride + frame);
    s += "setpref " + std::string(kCounter) + " int " + n + "\n";
    s += "call Garage_controller button_shop_change_money_to_parts\n";
    s += "setpref " + std::string(kText) + " string " + n + "\n";
    // One answer a frame, so a kill can be timed in frames whatever the build's speed.
    s += "frames 1\nscene\n";
  }
  return s;
}

class KillCampaign : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dv-kill-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    data_ = root_ / "data";
  }
  void TearDown() override { fs::remove_all(root_); }

  // Starts the game on the script with its answers on a pipe and its log in a file.
  pid_t start(const fs::path& script, int* answers) {
    const std::string log_file = (root_ / "stderr").string();
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
      const int log = ::open(log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fds[1], 1);
      dup2(log, 2);
      execl(DV_DRIVOLTA, DV_DRIVOLTA, "--headless", "--seed", "1", "--data-dir", data_.c_str(),
            "--script", script.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    *answers = fds[0];
    return child;
  }

  // Reads answers until `until` says stop, the pipe closes or the deadline passes.
  static void read_answers(int fd, std::string* out, Clock::time_point deadline,
                           const std::function<bool(const std::string&)>& until) {
    char buffer[4096];
    while (!until(*out)) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n == 0) return;
      if (n > 0) out->append(buffer, static_cast<std::size_t>(n));
    }
  }

  std::string read_file(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  bool moved_aside() const {
    for (const auto& entry : fs::directory_iterator(data_))
      if (entry.path().filename().string().find(".broken-") != std::string::npos) return true;
    return false;
  }

  fs::path root_, data_;
};

TEST_F(KillCampaign, EveryFreshStartFindsWholeFrames) {
  const unsigned long kills = env_number("DV_KILLS", 30);
  const unsigned long seed = env_number("DV_KILL_SEED", std::random_device{}());
  SCOPED_TRACE("DV_KILL_SEED=" + std::to_string(seed));
  std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));

  Log log(false);
  std::string error;
  {
    auto store = SqliteStore::open(data_, log, &error);
    ASSERT_TRUE(store) << error;
    store->set_int(kNoRating, 1);
    store->set_int(kMoney, static_cast<std::int32_t>(kWealth));
    store->set_int(kGold, 0);
  }
  const fs::path script = root_ / "campaign.script";
  // What the store held before the run: if none of the run's frames lands, it still must.
  std::int64_t last_counter = 0, gold_before = 0;
  std::string text_before;
  unsigned long killed = 0, frames_seen = 0, wipes_seen = 0;
  for (unsigned long run = 1; run <= kills; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    std::ofstream(script) << campaign_script(static_cast<int>(run));

    int answers = -1;
    const pid_t child = start(script, &answers);
    ASSERT_GT(child, 0);
    std::string out;
    const auto lines = [](std::size_t n) {
      return [n](const std::string& text) {
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= n;
      };
    };
    const auto never = [](const std::string&) { return false; };
    // Most kills land while frames run, after a drawn number of them (each answers "scene");
    // one in five anywhere from the start, the store's opening included.
    const bool early = rng() % 5 == 0;
    if (!early)
      read_answers(answers, &out, Clock::now() + std::chrono::seconds(60),
                   lines(3 + rng() % kKillWithinFrames));
    const auto delay = std::chrono::milliseconds(rng() % (early ? 150 : 20));
    read_answers(answers, &out, Clock::now() + delay, never);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    read_answers(answers, &out, Clock::now() + std::chrono::seconds(5), never);
    close(answers);
    killed += WIFSIGNALED(status);
    const std::string game_log = read_file(root_ / "stderr");
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "the game ended with " << WEXITSTATUS(status) << ":\n"
        << game_log;
    // The game's start opened the store with no error line, the script ran cleanly and every
    // write reached the file.
    EXPECT_EQ(out.find("\"error\""), std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(game_log.find("preferences:"), std::string::npos) << game_log;

    // A fresh start.
    log = Log(false);
    auto store = SqliteStore::open(data_, log, &error);
    ASSERT_TRUE(store) << error;
    for (const LogLine& line : log.lines()) ADD_FAILURE() << line.text;
    ASSERT_FALSE(moved_aside());

    // Every wipe writes the rating flag back in its own commit.
    EXPECT_TRUE(store->has_key(kNoRating));
    // The counter never goes back.
    const bool has_counter = store->has_key(kCounter), has_text = store->has_key(kText);
    const std::int64_t counter = store->get_int(kCounter), counter_before = last_counter;
    if (has_counter) {
      EXPECT_GE(counter, last_counter);
      last_counter = counter;
    }
    ASSERT_TRUE(has_counter || !has_text) << "a wipe landed in part";
    // Money and gold land together.
    const std::int64_t money = store->get_int(kMoney), gold = store->get_int(kGold);
    if (store->has_key(kMoney) || store->has_key(kGold)) {
      EXPECT_EQ(money + kGoldPrice * gold, kWealth) << money << " money, " << gold << " gold";
    } else {
      // Killed between a wipe and its seeding: the next run needs money to exchange.
      store->set_int(kMoney, static_cast<std::int32_t>(kWealth));
    }
    const std::string text = store->get_string(kText);
    const std::int64_t first = static_cast<std::int64_t>(run) * kRunStride + 1;
    const std::int64_t frame = has_text ? std::atoll(text.c_str()) - first + 1 : 0;
    if (!has_text) {
      EXPECT_EQ(gold, 0);  // wiped, and no exchange since
      ++wipes_seen;
    } else if (frame < 1) {
      // Nothing of this run landed, but perhaps its first counter.
      EXPECT_EQ(text, text_before);
      EXPECT_EQ(gold, gold_before);
      EXPECT_TRUE(counter == counter_before || counter == first) << counter;
    } else {
      // The string lands in the commit after its counter, the exchange with the string: one
      // gold part for each frame since the last seeding, the run's start or its last wipe.
      EXPECT_TRUE(text == std::to_string(counter) || text == std::to_string(counter - 1))
          << "string " << text << ", counter " << counter;
      const std::int64_t wiped_at = frame / kWipeEvery * kWipeEvery;
      EXPECT_EQ(gold, wiped_at > 0 ? frame - wiped_at + 1 : gold_before + frame)
          << "frame " << frame;
      frames_seen += static_cast<unsigned long>(frame);
      wipes_seen += wiped_at > 0;
    }
    gold_before = gold;
    text_before = text;
  }
  std::printf("%lu kills, %lu frames and %lu wipes found landed\n", killed, frames_seen,
              wipes_seen);
  // The campaign really ran frames, wipes and kills.
  EXPECT_GT(killed, kills / 2);
  EXPECT_GT(frames_seen, 0u);
  EXPECT_GT(wipes_seen, 0u);
}

}  // namespace
}  // namespace dv
