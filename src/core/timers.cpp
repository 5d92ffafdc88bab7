// The seconds timer, stopwatches, and the date helpers that work in the
// runtime's date serials (days since 30 December 1899).
#include "core/timers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>

#include "core/debuglog.h"
#include "core/numformat.h"
#include "core/strutil.h"
#include "core/typetable.h"

// Measures elapsed time and converts between calendar dates and serials. Durations come from the
// steady clock, dates from the system's local time, and the two are never mixed. A stopwatch is
// started, then stopped, and each stop feeds its duration into the group of samples behind the
// smoothed figure. Date code goes through a day count from 1970, which kSerialEpoch shifts to and
// from serials.
double timer_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// ---- Stopwatch ----

Stopwatch::Stopwatch(const Stopwatch& other)
    : accum(other.accum), smoothed(other.smoothed), touched(other.touched),
      smoothed_updated(other.smoothed_updated) {
  // Copying the pointer alone would make both destructors free the same block.
  if (other.samples) array_assign(&samples, const_cast<TypedArray*>(&other.samples));
}

Stopwatch::Stopwatch(Stopwatch&& other) noexcept
    : accum(other.accum), samples(other.samples), smoothed(other.smoothed), touched(other.touched),
      smoothed_updated(other.smoothed_updated) {
  // Without this the destructor of the moved-from stopwatch would free samples that now belong to
  // this one.
  other.samples = nullptr;
}

// The parameter is already a copy or a moved value, so swapping is enough; the old samples leave
// in `other` and are freed by its destructor.
Stopwatch& Stopwatch::operator=(Stopwatch other) noexcept {
  std::swap(accum, other.accum);
  std::swap(samples, other.samples);
  std::swap(smoothed, other.smoothed);
  std::swap(touched, other.touched);
  std::swap(smoothed_updated, other.smoothed_updated);
  return *this;
}

Stopwatch::~Stopwatch() { array_free(&samples); }

// Storing minus the start time lets the stop simply add the clock: started at 100.0 and stopped at
// 102.5, accum becomes 2.5. A second stop needs a new start first.
void stopwatch_start(Stopwatch& sw) { sw.accum = 0 - timer_seconds(); }

bool stopwatch_stop(Stopwatch& sw) {
  sw.accum += timer_seconds();
  return stopwatch_add_sample(sw, sw.accum);
}

bool stopwatch_add_sample(Stopwatch& sw, double duration) {
  sw.touched = -1;
  if (!sw.samples) array_new(&sw.samples, 0, 2, &type_table_double);
  array_append(&sw.samples, &duration);
  if (array_length(sw.samples) < 9) {
    sw.smoothed_updated = 0;
    return false;
  }
  // The median of nine ignores the odd slow frame; the blend keeps the shown
  // figure steady while it stays near the median, and jumps when it does not.
  array_sort(sw.samples, nullptr);
  double median = static_cast<const double*>(sw.samples)[4];
  // The blend applies while the old figure lies between 3/4 and 4/3 of the median. With median 16
  // that is 12 to 21.3, so an old figure of 20 becomes 0.4 * 16 + 0.6 * 20 = 18.4. The initial 0
  // is outside for a positive median, so the first group sets the figure directly.
  if (sw.smoothed >= median * 3 / 4 && sw.smoothed <= median * 4 / 3) {
    sw.smoothed = 0.4 * median + 0.6 * sw.smoothed;
  } else {
    sw.smoothed = median;
  }
  array_free(&sw.samples);
  array_new(&sw.samples, 0, 2, &type_table_double);
  sw.smoothed_updated = -1;
  return true;
}

// ---- Dates ----

namespace {

// Days from 1 January 1970 to a proleptic Gregorian date (month 1..12).
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, which puts the leap day at the very end; January and February
  // belong to the year before.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1 January 1970, y is 1969, era 4, yoe 369 and doy 306, so doe is 135080 and 4 * 146097 +
  // 135080 - 719468 gives 0.
  return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil, with the same offset and March-based years; mp is 0 for March
// and 11 for February.
void civil_from_days(int64_t z, int64_t& y, int& m, int& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

// Plain division rounds toward zero, which is wrong for negative values here: month 0 gives m0 =
// -1, and the floor of -1 moves it to December of the year before.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Negative, as the epoch lies before 1970: subtracting it turns a 1970-based day count into a
// serial, adding it does the reverse.
const int64_t kSerialEpoch = days_from_civil(1899, 12, 30);

}  // namespace

double date_serial(int year, int month, int day) {
  // Months and days out of range roll over like the runtime's DateSerial:
  // month 13 is January of the next year, day 0 the last day of the month before.
  int64_t m0 = int64_t(month) - 1;
  int64_t y = year + floor_div(m0, 12);
  int64_t m = m0 - floor_div(m0, 12) * 12 + 1;
  return double(days_from_civil(y, m, 1) + (int64_t(day) - 1) - kSerialEpoch);
}

namespace {

std::tm local_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // std::localtime shares one result buffer.
  static std::mutex localtime_mutex;
  std::lock_guard lock(localtime_mutex);
  // Copied while the lock is held, since the next call overwrites the shared buffer.
  if (const std::tm* t = std::localtime(&now)) local = *t;
  return local;
}

}  // namespace

std::string local_time_text(const char* format) {
  const std::tm local = local_now();
  char text[64] = {};
  std::strftime(text, sizeof text, format, &local);
  return text;
}

double now_date_serial() {
  const std::tm local = local_now();
  return date_serial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
}

int32_t days_since_datestr(const std::string& text) {
  if (text.size() != 10) {
    debug("days_since_datestr: bad datestr " + text);
    return 0;
  }
  // The separators are not checked, and a part that is no number counts as 0, which date_serial
  // then rolls over.
  int year = str2int(text.substr(0, 4), 0);
  int month = str2int(text.substr(5, 2), 0);
  int day = str2int(text.substr(8, 2), 0);
  // The time of day takes part in the rounding, so today's date gives 0 in the morning and 1 in
  // the evening.
  return int32_t(std::nearbyint(now_date_serial() - date_serial(year, month, day)));
}

std::string format_date(double datetime) {
  if (datetime == 0) return "0";
  static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Far outside any real date the serial would overflow the day count.
  if (!std::isfinite(datetime) || std::fabs(datetime) > 1e12) return "0";
  // Rounding to whole seconds comes before the split into day and time, so 23:59:59.7 carries into
  // the next day and never shows 60 seconds.
  int64_t total = int64_t(std::nearbyint(datetime * 86400.0));
  // The floor keeps the time of day positive before the epoch: -0.25 is -21600 seconds, which
  // becomes day -1 at 18:00.
  int64_t days = floor_div(total, 86400);
  int64_t secs = total - days * 86400;
  int64_t year;
  int month, day;
  civil_from_days(days + kSerialEpoch, year, month, day);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld %s %02d %02d:%02d:%02d", (long long)year, months[month - 1],
                day, int(secs / 3600), int(secs / 60 % 60), int(secs % 60));
  return buf;
}

std::string ms2str(int32_t milliseconds) {
  return seconds2str(int32_t(std::nearbyint(milliseconds * 0.001)), "%h:%M:%S");
}
