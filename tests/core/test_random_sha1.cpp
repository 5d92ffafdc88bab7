// Random numbers, stopwatches, dates and SHA-1 (checked against sha1sum).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/os.h"
#include "core/random.h"
#include "core/sha1.h"
#include "core/timers.h"
#include "support/core_state_hooks.h"
#include "support/sha_digests.h"
#include "support/temp_log.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// ---- Random numbers ----

TEST(Random, ReseedRepeatsTheSequence) {
  // The sequence depends on the seed alone, so the values are compared exactly, without a
  // tolerance.
  reseed_random(12345);
  std::vector<double> first;
  for (int i = 0; i < 50; i++) first.push_back(random_fraction());
  reseed_random(12345);
  for (int i = 0; i < 50; i++) EXPECT_EQ(random_fraction(), first[size_t(i)]) << i;
  reseed_random(12346);
  EXPECT_NE(random_fraction(), first[0]);
  // Seeds far outside 32 bits (scripts pass timer x 10^9) are still usable.
  for (double seed : {1e18, -5.0, 1e300, -1e300}) {
    // Only repeatability is asked of these seeds, not a certain value. 1e300 fits no integer type,
    // and converting it with a plain cast would be undefined.
    reseed_random(seed);
    double a = random_fraction();
    reseed_random(seed);
    EXPECT_EQ(random_fraction(), a) << seed;
  }
  reset_random_state();
}

TEST(Random, Ranges) {
  // The fixed seed makes all 20000 rounds the same in every run, so the counts of distinct values
  // at the end cannot fail by chance.
  reseed_random(7);
  std::set<int32_t> seen_below, seen_vary;
  for (int i = 0; i < 20000; i++) {
    double f = random_fraction();
    ASSERT_GE(f, 0.0);
    ASSERT_LT(f, 1.0);
    // random_below(n) gives 0 to n - 1. With n = 1 that leaves only 0, and n = 0 gives 0 as well
    // instead of failing.
    ASSERT_EQ(random_below(1), 0);
    ASSERT_EQ(random_below(0), 0);
    int32_t b = random_below(6);
    ASSERT_GE(b, 0);
    ASSERT_LE(b, 5);
    seen_below.insert(b);
    // Ten percent of 100 is a spread of 10. The low end 90 can come up and the high end 110
    // cannot, which makes 20 different values.
    int32_t v = random_vary_percent(100, 10);
    ASSERT_GE(v, 90);
    ASSERT_LE(v, 109);
    seen_vary.insert(v);
    ASSERT_EQ(random_vary_percent(5, 10), 5);   // spread round(0.5) = 0
    int32_t n = random_vary_percent(-100, 10);
    ASSERT_GE(n, -110);
    ASSERT_LE(n, -90);
    // A spread as large as the value itself reaches from 0 to nearly twice INT32_MAX. A sum that
    // wrapped round would come out negative.
    int32_t big = random_vary_percent(INT32_MAX, 100);   // clamped, never overflowing
    ASSERT_GE(big, 0);
  }
  EXPECT_EQ(seen_below.size(), 6u);
  EXPECT_EQ(seen_vary.size(), 20u);   // 90 to 109, every one
  reset_random_state();
}

TEST(Random, SimpleRandIsTheCallersOwn) {
  uint32_t seed = 0;
  // One step sets the seed to seed * 1103515245 + 12345, modulo 2^32, and returns it divided by
  // 4294967295. From seed 0 the product vanishes and 12345 is left.
  EXPECT_EQ(simple_rand(seed), 12345 / 4294967295.0);
  EXPECT_EQ(seed, 12345u);
  EXPECT_EQ(simple_rand(seed), uint32_t(12345u * 1103515245u + 12345u) / 4294967295.0);
  seed = 230538014;   // the seed before 0xFFFFFFFF: the value reaches exactly 1
  EXPECT_EQ(simple_rand(seed), 1.0);
  // The shared generator is untouched by it.
  reseed_random(3);
  double expected = random_fraction();
  reseed_random(3);
  // This call sits between the reseed and the draw on purpose: if it moved the shared generator
  // on, the next fraction would differ from expected.
  simple_rand(seed);
  EXPECT_EQ(random_fraction(), expected);
  reset_random_state();
}

// ---- Stopwatch and timer ----

TEST(Stopwatch, SmoothsOverNineSamples) {
  Stopwatch sw;
  sw.smoothed = 0.012;
  // The first eight samples, 6 to 13 ms, are only collected; smoothed changes with the ninth.
  for (int i = 0; i < 8; i++) {
    EXPECT_FALSE(stopwatch_add_sample(sw, 0.001 * (6 + i)));
    EXPECT_FALSE(sw.smoothed_updated);
  }
  EXPECT_TRUE(sw.touched);
  EXPECT_TRUE(stopwatch_add_sample(sw, 0.014));   // samples 6..14 ms: median 10
  EXPECT_TRUE(sw.smoothed_updated);
  // The new value lies 0.4 of the way from the old 12 ms to the median 10 ms: 12 - 0.4 * 2 = 11.2
  // ms.
  EXPECT_NEAR(sw.smoothed, 0.0112, 1e-12);
  // The ninth sample empties the list, so the next one starts a new round of nine and clears
  // smoothed_updated.
  EXPECT_EQ(array_length(sw.samples), 0);
  EXPECT_FALSE(stopwatch_add_sample(sw, 1));
  EXPECT_FALSE(sw.smoothed_updated);

  Stopwatch jump;
  jump.smoothed = 0.012;
  // One sample of 500 ms and eight of 20 ms have the median 20 ms, whereas their mean would be
  // about 73 ms. A single hitch therefore does not pull the result.
  for (int i = 0; i < 9; i++) stopwatch_add_sample(jump, i == 0 ? 0.5 : 0.020);
  EXPECT_DOUBLE_EQ(jump.smoothed, 0.020);   // too far from 12 ms: reset to the median
}

TEST(Stopwatch, StopMeasuresElapsedTime) {
  double t0 = timer_seconds();
  Stopwatch sw;
  stopwatch_start(sw);
  // While the watch runs, accum holds the negated start time. The start came at or after t0, so
  // accum is at most -t0.
  EXPECT_LE(sw.accum, -t0);
  stopwatch_stop(sw);
  EXPECT_GE(sw.accum, 0.0);
  // t0 was read before the start and this clock after the stop, so the measured span must fit
  // inside, with no fixed tolerance needed.
  EXPECT_LE(sw.accum, timer_seconds() - t0);
  EXPECT_TRUE(sw.touched);
  ASSERT_EQ(array_length(sw.samples), 1);
  // Stopping also files the elapsed time as a sample.
  EXPECT_EQ(static_cast<const double*>(sw.samples)[0], sw.accum);
}

// ---- Dates ----

class Dates : public TempLogTest {
 protected:
  // The log goes to a file so that the tests can read a complaint about a bad date back through
  // log().
  Dates() : TempLogTest("dates", kTempLogResetErrors | kTempLogToFile) {}
};

TEST_F(Dates, SerialsRollOverLikeTheRuntime) {
  // Day 0 is 30 December 1899, which makes 1 January 1900 day 2. Parts out of range carry over:
  // day 0 is the last day of the month before, month 13 the next January and month 0 the previous
  // December.
  EXPECT_EQ(date_serial(1899, 12, 30), 0);
  EXPECT_EQ(date_serial(1900, 1, 1), 2);
  EXPECT_EQ(date_serial(2000, 3, 1) - date_serial(2000, 2, 28), 2);   // a leap year
  EXPECT_EQ(date_serial(2024, 1, 0), date_serial(2023, 12, 31));
  EXPECT_EQ(date_serial(2023, 13, 1), date_serial(2024, 1, 1));
  EXPECT_EQ(date_serial(2024, 0, 1), date_serial(2023, 12, 1));
}

TEST_F(Dates, DaysSinceDateText) {
  // Month and day need two digits. The 0 given for bad text is also the answer for today, so only
  // the log line tells them apart.
  EXPECT_EQ(days_since_datestr("2024-1-5"), 0);
  EXPECT_NE(log().find("days_since_datestr: bad datestr 2024-1-5"), std::string::npos);
  // Read again when the clock passed noon or midnight between the calls.
  for (int tries = 0; tries < 3; tries++) {
    int32_t before = days_since_datestr("2023-12-31");
    int32_t garbled_day = days_since_datestr("2024-01-xx");   // day 0 = 31 December
    int32_t after = days_since_datestr("2023-12-31");
    if (before != after) continue;
    EXPECT_EQ(garbled_day, before);
    EXPECT_GT(before, 0);
    // 1 January is a day nearer to now than 31 December, so the count is one smaller.
    EXPECT_EQ(days_since_datestr("2024-01-01"), before - 1);
    break;
  }
}

// The local time text and the date serial read the same clock: the day in
// "%Y-%m-%d" is the whole part of now's serial (read again when midnight
// passed in between).
TEST_F(Dates, LocalTimeTextIsToday) {
  for (int tries = 0; tries < 3; tries++) {
    const std::string today = local_time_text("%Y-%m-%d");
    const double now = now_date_serial();
    if (local_time_text("%Y-%m-%d") != today) continue;
    ASSERT_EQ(today.size(), 10u);
    // In a text like 2024-03-05 the year starts at 0, the month at 5 and the day at 8.
    const double day = date_serial(std::stoi(today.substr(0, 4)), std::stoi(today.substr(5, 2)),
                                   std::stoi(today.substr(8, 2)));
    EXPECT_EQ(std::floor(now), day);
    break;
  }
  const std::string clock = local_time_text("%H:%M:%S");
  ASSERT_EQ(clock.size(), 8u);
  EXPECT_EQ(clock[2], ':');
  EXPECT_EQ(local_time_text(""), "");
}

TEST_F(Dates, FormatsDatesAndDurations) {
  // Serial 0 stands for no date and is not printed as 30 December 1899.
  EXPECT_EQ(format_date(0), "0");
  EXPECT_EQ(format_date(2), "1900 Jan 01 00:00:00");
  // The time of day is the fraction of the serial: 13:04:09 is 47049 of the day's 86400 seconds.
  double t = date_serial(2024, 3, 5) + (13 * 3600 + 4 * 60 + 9) / 86400.0;
  EXPECT_EQ(format_date(t), "2024 Mar 05 13:04:09");
  // 86399.6 s rounds to a full 86400, and the carry has to pass through the day, the month and the
  // year.
  EXPECT_EQ(format_date(date_serial(1999, 12, 31) + 86399.6 / 86400), "2000 Jan 01 00:00:00");

  // 3725400 ms is 3725.4 s, rounded to 3725, which is 1 h 2 min 5 s. Hours are not padded.
  EXPECT_EQ(ms2str(3725400), "1:02:05");
  EXPECT_EQ(ms2str(500), "0:00:00");    // halves to even
  EXPECT_EQ(ms2str(1500), "0:00:02");
  EXPECT_EQ(ms2str(36000000), "10:00:00");
}

// ---- SHA-1 ----

std::string hex_of(const std::string& data) {
  // SHA-1 gives 20 bytes. Neither call is told the size of the array, so it must be exactly right
  // here.
  uint8_t digest[20];
  sha1_bytes(data.data(), data.size(), digest);
  return sha1_hex(digest);
}

TEST(Sha1, KnownDigests) {
  EXPECT_EQ(hex_of(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(hex_of("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // These 56 bytes leave no room in a 64-byte block for the end marker and the 8-byte length, so
  // the padding takes a second block.
  EXPECT_EQ(hex_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  EXPECT_EQ(hex_of(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Sha1, PiecesGiveTheSameDigestAndFinalClears) {
  std::string data;
  for (int i = 0; i < 1000; i++) data += char(i * 7 + 3);
  const std::string whole = hex_of(data);
  // Sizes on both sides of 64 leave a partial block waiting in the context, fill it exactly or run
  // over it; 200 brings several blocks in one call.
  for (size_t piece : {1u, 3u, 55u, 63u, 64u, 65u, 200u}) {
    SHA1_CTX ctx;
    SHA1_Init(&ctx);
    for (size_t at = 0; at < data.size(); at += piece)
      SHA1_Update(&ctx, data.data() + at, std::min(piece, data.size() - at));
    uint8_t digest[20];
    SHA1_Final(digest, &ctx);
    EXPECT_EQ(sha1_hex(digest), whole) << "pieces of " << piece;
    // Viewed as raw bytes, so that leftover input and hash state would both show.
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&ctx);
    EXPECT_EQ(std::count(raw, raw + sizeof ctx, 0), long(sizeof ctx)) << "context cleared";
  }
}

// The digest sha1sum gives for a file, or "" when it cannot be run.
std::string sha1sum_of(const fs::path& file) {
  // The tool prints the digest first and then the file name, so the first 40 characters are the
  // hex digits. Cutting an empty output this way is allowed and stays empty.
  return run_command("sha1sum '" + file.string() + "'").out.substr(0, 40);
}

TEST(Sha1, MatchesSha1sum) {
  // The process number keeps runs at the same time apart, and remove_all clears what an earlier
  // process with that number may have left.
  fs::path dir = fs::temp_directory_path() / ("sha1_" + std::to_string(get_process_id()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  uint32_t seed = 99;
  auto bytes = [&](size_t n) {
    std::string s(n, '\0');
    // simple_rand can return exactly 1, and 255.999 still truncates to 255. A factor of 256 would
    // then give 256, which does not fit a byte.
    for (char& c : s) c = char(simple_rand(seed) * 255.999);
    return s;
  };
  // Lengths around the padding boundaries, and a multi-megabyte file.
  for (size_t n : {size_t(0), size_t(1), size_t(55), size_t(56), size_t(63), size_t(64),
                   size_t(65), size_t(119), size_t(120), size_t(128), size_t(5 * 1024 * 1024 + 7)}) {
    std::string data = bytes(n);
    fs::path file = dir / ("data_" + std::to_string(n));
    // The stream is a temporary that closes at the end of this statement, so the data is on file
    // before sha1sum reads it.
    std::ofstream(file, std::ios::binary).write(data.data(), std::streamsize(data.size()));
    std::string expected = sha1sum_of(file);
    // Anything but 40 characters means the tool gave no digest, which says nothing about our code,
    // so the test is skipped and not failed.
    if (expected.size() != 40) GTEST_SKIP() << "sha1sum is not available";
    EXPECT_EQ(hex_of(data), expected) << n << " bytes";
  }
  fs::remove_all(dir);
}

// The enginetool subcommand: the digest on stdout, a failure for a missing file.
TEST(Sha1, EnginetoolCommand) {
  const char* tool = std::getenv("ENGINETOOL");
  if (!tool) GTEST_SKIP() << "ENGINETOOL is not set";
  fs::path file = fs::temp_directory_path() / ("sha1_tool_" + std::to_string(get_process_id()));
  std::ofstream(file, std::ios::binary) << "abc";
  auto run = [&](const std::string& args, int& status) {
    // The error text is thrown away, so what is compared is stdout alone, line end included.
    CommandRun run = run_command(std::string("'") + tool + "' sha1 " + args + " 2>/dev/null");
    status = run.status;
    return run.out;
  };
  int status = 0;
  EXPECT_EQ(run("'" + file.string() + "'", status), "a9993e364706816aba3e25717850c26c9cd0d89d\n");
  EXPECT_EQ(status, 0);
  // A missing file must leave stdout empty, so a script cannot take an error message for a digest.
  EXPECT_EQ(run("'" + file.string() + ".missing'", status), "");
  EXPECT_NE(status, 0);
  fs::remove(file);
}

}  // namespace
