// The high-resolution seconds timer, the stopwatch, and date and duration
// helpers built on the clock.
#pragma once
#include <cstdint>
#include <string>

#include "core/typedarray.h"

// Seconds since an arbitrary start, double precision, never going back. The
// debug log's clock reads the same steady clock.
double timer_seconds();

// Measures durations and keeps a smoothed figure over groups of nine samples.
// It owns its samples array; a copy holds a copy of it.
struct Stopwatch {
  double accum = 0;                 // running: minus the start time; stopped: the duration
  TypedArray samples = nullptr;     // of doubles: durations since the last smoothed update
  double smoothed = 0;              // seconds
  int32_t touched = 0;              // boolean, set by every stop or sample
  int32_t smoothed_updated = 0;     // boolean: the last sample published a new `smoothed`

  Stopwatch() = default;
  Stopwatch(const Stopwatch& other);
  Stopwatch(Stopwatch&& other) noexcept;
  Stopwatch& operator=(Stopwatch other) noexcept;
  ~Stopwatch();
};

void stopwatch_start(Stopwatch& sw);
// Adds the elapsed time as a sample; true when `smoothed` was updated.
bool stopwatch_stop(Stopwatch& sw);
bool stopwatch_add_sample(Stopwatch& sw, double duration);

// Days from a "YYYY-MM-DD" date to now (local time); logs and gives 0 for a
// text that is not 10 characters.
int32_t days_since_datestr(const std::string& text);
// Date serial: whole days since 30 December 1899 plus the time of day.
double date_serial(int year, int month, int day);
// The current local date and time as a date serial.
double now_date_serial();
// The current local date and time in a strftime format.
std::string local_time_text(const char* format);
// "yyyy mmm dd hh:mm:ss" of a date serial, "0" for 0.
std::string format_date(double datetime);
// Milliseconds as "%h:%M:%S" (3725400 gives "1:02:05").
std::string ms2str(int32_t milliseconds);
