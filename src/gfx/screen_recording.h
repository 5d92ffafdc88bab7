// Screen recording: every presented page is offered to the one active
// recorder. GifRecorder writes an animated GIF with the real delays between
// frames (capped by giffps) and has it compressed by gifsicle when that is
// installed; ScreenForwarder writes each page to one image file for the
// editor.
//
// The key handlers call toggle_gif_recording; setvispage calls
// video_recorder->frame (page, display palette). Main thread only.
#pragma once
#include <string>

#include "core/needs_gfx.h"   // Frame, RGBcolor
#include "gfx/gif_writer.h"

class VideoRecorder {
 public:
  virtual ~VideoRecorder() = default;
  virtual bool active() = 0;
  // Finishes the recording; the object stays, inactive.
  virtual void stop() = 0;
  // The page being presented and the palette it is shown with.
  virtual void frame(Frame* page, const RGBcolor* palette) = 0;
};

// The current recorder, or null. Whoever replaces or ends it deletes it.
extern VideoRecorder* video_recorder;

class GifRecorder : public VideoRecorder {
 public:
  // Begins the file at the current drawing page's size; on failure the
  // recorder is inactive (and says so on screen and in the log).
  GifRecorder(const std::string& filename, const std::string& extra_image_file);
  ~GifRecorder() override;
  bool active() override;
  void stop() override;
  void frame(Frame* page, const RGBcolor* palette) override;

  GifWriter writer;               // active while it has a file
  std::string filename;           // absolute path of the GIF
  std::string extra_image_file;   // stacked below each frame; "" = none
  double last_time = 0;           // frames accounted for up to here (seconds)

 private:
  void pitch_complaint(const std::string& what);
};

class ScreenForwarder : public VideoRecorder {
 public:
  explicit ScreenForwarder(const std::string& outfile) : outfile(outfile) {}
  bool active() override;
  void stop() override;
  // Writes the page last shown (not the page given) beside outfile, then
  // renames it over outfile, so that a reader finds the last whole picture
  // or the new one, never a file being written.
  void frame(Frame* page, const RGBcolor* palette) override;

  std::string outfile;   // active while not empty
  bool wrote = false;    // outfile was written by this forwarder
};

// The name a forwarder writes a picture under before renaming it over
// outfile: in the same folder (so the rename replaces in one step), hidden,
// with outfile's extension kept (it chooses the image format).
std::string forwarding_temp_name(const std::string& outfile);

// Stops and deletes an active recorder, else starts a GIF recording.
void toggle_gif_recording();
// Replaces any recorder by a GifRecorder writing to the next free
// screenshot name + ".gif".
void start_recording_gif(const std::string& extra_image_file = "");
// Stops and deletes the current recorder, if any, and forgets it.
void delete_video_recorder();

// A new Frame backed by a 32-bit Surface: page drawn through palette, with
// the image file below it; null (logged) when the file cannot be read.
Frame* combined_screen(Frame* page, const RGBcolor* palette, const std::string& image_file);
