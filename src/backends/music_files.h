// Song and sound files of a game: how a song's file is found from its number,
// the format codes told from a file's extension, the quick content check of a
// music file, song names from "songdata.bin", and the conversion of the old
// BAM songs into standard MIDI files that the mixer can play.
//
// Nothing here plays sound (backends/audio.h, backends/sfx.h). Main thread.
#pragma once
#include <cstdint>
#include <string>

// Format codes, one bit each; a set of formats is their OR. 0 is unknown.
enum MusicFormat : int32_t {
  FORMAT_BAM = 1,
  FORMAT_MIDI = 2,
  FORMAT_MOD = 4,
  FORMAT_OGG = 8,
  FORMAT_MP3 = 16,
  FORMAT_XM = 32,
  FORMAT_IT = 64,
  FORMAT_S3M = 128,
  FORMAT_WAV = 256,
  FORMAT_FLAC = 512,
  FORMAT_OPUS = 1024,
};
// MOD, XM, IT and S3M.
constexpr int32_t FORMAT_MODULES = FORMAT_MOD | FORMAT_XM | FORMAT_IT | FORMAT_S3M;
// Every format code.
constexpr int32_t FORMAT_ALL = 2047;

// The format code of an existing regular file by its lower-cased extension;
// 0 for a path that is not one. An extension that is a plain decimal number
// (the old song lumps) is BAM. An unknown extension logs "unknown format: "
// + path + " - " + extension and gives 0.
int32_t music_file_format(const std::string& path);
// The signature check: BAM files must begin "CBMF", MIDI "MThd", XM
// "Extended Module: ". Formats without a signature, and paths of format 0
// (a missing file included), pass without the file being opened.
bool valid_music_file(const std::string& path);
// The file of song n (0-based): "song<n>" in the working folder with the
// first existing extension of ogg, flac, mp3, mod, xm, s3m, it, mid, bam;
// else the old song lump (game_lump_prefix + "." + n); else "".
std::string find_music_file(int song);
// "-none-" for a negative song; else the name from "songdata.bin", after
// the decimal song number and a blank when with_number is set. A missing
// "songdata.bin" gives an empty name.
std::string getsongname(int song, bool with_number = false);

// Converts a BAM song into a format-0 MIDI file; an empty output path means
// the input path + ".mid". A file that is not a BAM logs "File " + input +
// " is not a BAM." and writes nothing. A song whose loops would play for
// ever is cut short after 1048576 commands (logged).
void bam2mid(const std::string& input, const std::string& output = "");

// What one conversion did: the BAM commands executed, the MIDI events
// written (the tempo and the end of track not counted), whether the command
// bound cut the song short, and whether the MIDI file was written.
struct Bam2MidCounts {
  int64_t commands = 0;
  int64_t events = 0;
  bool bounded = false;
  bool written = false;
};
// bam2mid, with its counts.
Bam2MidCounts bam2mid_counted(const std::string& input, const std::string& output = "");
